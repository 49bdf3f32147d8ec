// The files and folders one install-log section stands for.
//
// Folders come from three sources, because the log records only some of the folders a run makes:
// the folder of each recorded file; each "<NewDir>" record (the extraction engine records every
// folder on the way to a file's folder, also one that was there before, and a relative one
// relative to the run's base directory); and every folder above those, up to the drive root,
// since folders made from an archive's directory entries are not recorded at all.
//
// A section that keeps what it replaces ("<Keeping>") records each folder it made with "<DirMade>":
// those, and only those, are its folders, all its own; a folder that was there before is never
// one of them.
//
// Otherwise a folder is the installation's own when it held one of its files or is the deepest of
// the folders its records name there: undoing the section means removing it, so one that must stay
// is left. The others only lie on the way (and may well have been there before the installation):
// they go when they end up empty and otherwise stay without a word.
#ifndef QUARIX_TOOLS_UNINSTALL_SECTION_PATHS_H_
#define QUARIX_TOOLS_UNINSTALL_SECTION_PATHS_H_

#include <string>
#include <vector>

#include "core/install_log_reader.h"
#include "payload/file_keeper.h"

namespace quarix {

struct SectionFile {
  std::string path;  // full path
  int line = 0;      // of its "<FileInst>" record
};

struct SectionFolder {
  std::string path;  // full path
  bool own = false;
  int line = 0;  // of the record that brought it in
};

// An original the section kept ("<FileKept>") and did not put back during its run.
struct SectionKept {
  KeptRecord record;  // record.original is a full path
  int line = 0;
};

struct SectionPaths {
  std::vector<SectionFile> files;      // in log order
  std::vector<SectionKept> kept;       // in log order
  std::vector<SectionFolder> folders;  // each once, in no particular order
  // Relative "<NewDir>" records whose base directory the section does not show: the base is
  // learned from a relative folder record followed by the record of the file written into it.
  std::vector<const LogRecord*> unplaced;
};

// Needs the machine loaded (full paths are made through the platform layer). The section must
// outlive the result (unplaced points into it).
SectionPaths PathsOf(const LogSection& section);

}  // namespace quarix

#endif  // QUARIX_TOOLS_UNINSTALL_SECTION_PATHS_H_
