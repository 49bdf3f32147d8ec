// Reading the install log back: its sections, their records, and which sections were undone.
//
// The reader is strict where the installer's own readers are lenient: it is made for undoing an
// installation, which must act only on a log it understands whole. Any line that the writers
// (core/install_log.h) could not have produced is damage, reported with its line number, and the
// caller then changes nothing. One exception: a last line without its line end is the trace of a
// write that failed (a full disk); it is set aside, not used, and named in cutLine.
//
// Shapes the reader accepts, each line ending with CR LF (a bare LF is taken too):
//   [product]            section header, then <Version>,text and <Start>, then <Unattended>
//                        for an unattended run
//   <NewDir>,path  <FileInst>,path  <FileRemoved>,path  <WPS...Add>,fields
//   <Keeping>,runid  <FileKept>,path,name,crc,size  <FilePutBack>,path  <DirMade>,path
//   <CFRemLine>,file,line  <CFAddLine>,...
//   <Removed> <End>      the end of a wizard section (<Removed> always followed by <End>)
//   <Uninstalled>,N      anywhere outside a section header: section N was undone
#ifndef QUARIX_CORE_INSTALL_LOG_READER_H_
#define QUARIX_CORE_INSTALL_LOG_READER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"

namespace quarix {

// The longest line the writers can produce is a CONFIG.SYS record: one read of the editor (8,195
// characters) after its tag and file. A longer line is damage.
inline constexpr size_t kMaxLogLineChars = 16384;

enum class LogTag {
  kNewDir,       // fields: path (absolute, or relative to the run's base directory)
  kFileInst,     // fields: path
  kFolderAdd,    // fields: title, icon file, location, object ID, setup
  kProgramAdd,   // fields: title, program, icon file, location, object ID, setup
  kShadowAdd,    // fields: title, target, location, object ID
  kObjectAdd,    // fields: title, class, location, object ID, setup
  kRemLine,      // fields: configuration file, the line taken out
  kAddLine,      // fields: configuration file, the line put in
  kFileRemoved,  // fields: path; the file its earlier "<FileInst>" records name was deleted again
  kKeeping,      // fields: run id; the section keeps what it replaces (core/kept_path.h)
  kFileKept,     // fields: path, kept name, CRC-32 (8 hex digits) and size of the file written
  kFilePutBack,  // fields: path; the original its "<FileKept>" record names was put back
  kDirMade,      // fields: full path of a folder the run created
};

struct LogRecord {
  LogTag tag;
  int line = 0;  // line number in the file, counted from 1
  std::vector<std::string> fields;
};

enum class SectionEnd { kOpen, kEnd, kRemoved };

struct LogSection {
  int number = 0;  // counted from 1 in file order
  int line = 0;    // line of the "[...]" header
  std::string product, version;
  bool unattended = false;
  SectionEnd end = SectionEnd::kOpen;
  bool undone = false;  // an "<Uninstalled>" record names the section
  std::vector<LogRecord> records;

  // Ended by its end record, or unattended (such a section never gets one). An open wizard section
  // is still running, or its run broke off.
  bool complete() const { return end != SectionEnd::kOpen || unattended; }
};

struct InstallLogContents {
  std::vector<LogSection> sections;
  int cutLine = 0;  // number of a last line without its line end, set aside; 0 when none
};

struct LogDamage {
  int line = 0;
  std::string reason;  // "<FileInst> record without its comma", ...
};

// Parses the text of a log. True with *contents filled; false with *damage naming the first damaged
// line (contents are then unspecified).
bool ParseInstallLog(std::string_view text, InstallLogContents* contents, LogDamage* damage);

// The whole file at an OS/2 path, read through the platform layer. NO_ERROR, or the code of the
// open or read that failed (ERROR_FILE_NOT_FOUND and ERROR_PATH_NOT_FOUND: there is no log).
platform::ApiRet ReadInstallLogText(const std::string& path, std::string* text);

// The index in LogRecord::fields of the object ID of a desktop-object record; -1 for other tags.
int ObjectIdField(LogTag tag);

}  // namespace quarix

#endif  // QUARIX_CORE_INSTALL_LOG_READER_H_
