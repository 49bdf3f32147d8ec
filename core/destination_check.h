// The check every destination directory passes before the installer takes it as userPath: the
// entry field of the destination page, and any other way a directory reaches the installer. The
// directory becomes the install log's records, the desktop objects' program paths and their
// STARTUPDIR, so it must be a full path on a drive that can take the product; a directory that
// cannot be made is refused here, while the user can still choose another, rather than during the
// installation.
//
// Threads: any. It reads the machine through platform::Os() (the drives' free space, whether a name
// on the path is a file) and writes nothing.
#ifndef QUARIX_CORE_DESTINATION_CHECK_H_
#define QUARIX_CORE_DESTINATION_CHECK_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace quarix {

// A drive is offered for the installation when it has at least this many MiB free.
inline constexpr uint32_t kMinimumDriveMegabytes = 15;

// True when drive `drive` (3 = C: up to 26 = Z:) has at least kMinimumDriveMegabytes free: the
// drives the destination page lists and the only ones a destination may name. A: and B: never are.
bool IsOfferedDrive(uint32_t drive);

// Why a destination is refused. The values are not stored anywhere.
enum class DestinationProblem {
  kAccepted,
  kEmpty,         // nothing but an empty text
  kNotFullPath,   // not a letter, a colon and a backslash at its start ("VORN", "C:VORN", "\VORN")
  kTooLong,       // more than 399 characters once one trailing backslash is dropped
  kBadCharacter,  // a control character or one of " * / : < > ? | after the drive
  kBadName,       // an empty name (two backslashes in a row), "." or ".."
  kUnknownDrive,  // a drive the installation is not offered on (IsOfferedDrive)
  kNameIsFile,    // a name on the path is an existing file, so the directory cannot be made
};

struct [[nodiscard]] DestinationCheck {
  DestinationProblem problem = DestinationProblem::kAccepted;
  // kAccepted: the directory to install into, the text less one trailing backslash with its drive
  // letter in upper case ("D:\" gives "D:", the drive's root). Otherwise empty.
  std::string directory;
  // What the message names: the text itself (kNotFullPath), the drive ("Q:", kUnknownDrive), the
  // path of the file in the way (kNameIsFile). Empty for the other problems.
  std::string detail;
};

// Checks `text` as a destination directory, in this order: empty, not a full path, too long, a bad
// character, a bad name, a drive that is not offered, a file in the way. A directory that does not
// exist yet, wholly or in part, is accepted: the install run creates it.
[[nodiscard]] DestinationCheck CheckDestination(std::string_view text);

// The sentence that tells the user what is wrong with a refused destination, in words that fit both
// a message box and a console line. Empty for kAccepted.
std::string DestinationMessage(const DestinationCheck& check);

}  // namespace quarix

#endif  // QUARIX_CORE_DESTINATION_CHECK_H_
