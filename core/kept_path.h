// Where an installation keeps the files it replaces: one keep folder at the root of each drive,
// "X:\QUARIX.KPT", holding the originals under names RUNID.N (RUNID from the section's "<Keeping>"
// record, N counted from 1 per run), and, while a new file is being written, its data under
// RUNID.N.NEW until it is whole and checked. Kept files are moved there by a rename, so they take
// no extra space; they stay until their installation is undone (they are then put back) or rolled
// back, and the folder goes once it is empty.
#ifndef QUARIX_CORE_KEPT_PATH_H_
#define QUARIX_CORE_KEPT_PATH_H_

#include <string>

namespace quarix {

inline constexpr char kKeepFolderName[] = "QUARIX.KPT";
inline constexpr char kNewDataSuffix[] = ".NEW";

// "X:\QUARIX.KPT" for the drive of `original` (a full path with a drive letter); empty when it has
// none.
std::string KeepFolderOf(const std::string& original);

// The kept file of `original` named `name` ("X:\QUARIX.KPT\name"); empty without a drive.
std::string KeptPath(const std::string& original, const std::string& name);

// The file the new data of `original` is written to before it takes the original's place.
std::string NewDataPath(const std::string& original, const std::string& name);

}  // namespace quarix

#endif  // QUARIX_CORE_KEPT_PATH_H_
