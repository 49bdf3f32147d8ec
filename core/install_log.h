// The install log: the exact record formats every writer uses, and the one writer.
//
// The log is the uninstaller's only record of an installation, so a record must either reach the
// file whole or be reported as failed: each record is formatted in memory and written with one
// unbuffered write to a stream opened for appending, so it is on disk (as far as the system is
// concerned) when Write returns true, and records of installers running at the same time never
// interleave inside a line. After the first failure the writer stays failed and writes nothing
// more, so the log never has a hole in the middle of a section.
//
// Threads: one writer at a time. The install run writes from its thread and the wizard from its
// own; the hand-over between them is ordered by their synchronous messages.
#ifndef QUARIX_CORE_INSTALL_LOG_H_
#define QUARIX_CORE_INSTALL_LOG_H_

#include <string>

#include "platform/errors.h"
#include "platform/file.h"

namespace quarix {

class InstallContext;

inline constexpr char kLogSectionHeader[] = "[%s]\r\n<Version>,%s\r\n<Start>\r\n";
inline constexpr char kLogUnattended[] = "<Unattended>\r\n";
inline constexpr char kLogNewDir[] = "<NewDir>,%s\r\n";
inline constexpr char kLogFileInst[] = "<FileInst>,%s\r\n";
inline constexpr char kLogFileInstRelative[] = "<FileInst>,%s%s\r\n";
// Written by the extraction engine right after a file's "<FileInst>" record, with the same path,
// when the file was deleted again because its data could not be read or written whole: the file is
// not installed. Readers that do not know the record are not misled by it: it does not begin with
// "[" and holds neither "<FileInst>" nor "<End>" (the clean-up), and it names the same path as the
// record before it (the previous-directory lookup finds the same folder).
inline constexpr char kLogFileRemoved[] = "<FileRemoved>,%s\r\n";
inline constexpr char kLogFolderAdd[] = "<WPSFolderAdd>,%s,%s,%s,%s,%s\r\n";
inline constexpr char kLogProgramAdd[] = "<WPSProgramAdd>,%s,%s,%s,%s,%s,%s\r\n";
inline constexpr char kLogShadowAdd[] = "<WPSShadowAdd>,%s,%s,%s,%s\r\n";
inline constexpr char kLogObjectAdd[] = "<WPSObjectAdd>,%s,%s,%s,%s,%s\r\n";
inline constexpr char kLogRemLine[] = "<CFRemLine>,%s,%s\r\n";
inline constexpr char kLogAddLine[] = "<CFAddLine>,%s,%s\r\n";
inline constexpr char kLogRemovedEnd[] = "<Removed>\r\n<End>\r\n";
inline constexpr char kLogEnd[] = "<End>\r\n";
// Written by the uninstaller after it undid section N (counted from 1 in file order), at the end of
// the log. The installer's own readers pass it over: it does not begin with "[" (no section header
// for the clean-up), holds neither "<FileInst>" nor "<End>" (nothing for the clean-up to delete or
// stop at), and names no file (nothing for the previous-directory lookup).
inline constexpr char kLogUninstalled[] = "<Uninstalled>,%d\r\n";

class InstallLog {
 public:
  // Opens the log at `path` (an OS/2 path) for appending. The result of the open.
  platform::ApiRet Open(const std::string& path);
  // Takes over an open stream (tests: a stream that fails on purpose).
  void Attach(platform::File file);
  bool is_open() const { return static_cast<bool>(file_); }

  // Appends one record formatted from `format` (one of the formats above) and its fields. True when
  // the whole record was written; false when the log is not open, an earlier record failed, or this
  // one could not be written whole.
  bool Write(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Appends text as it stands (several records written as one).
  bool WriteText(const std::string& text);

  // A record could not be written since the log was opened.
  bool failed() const { return failed_; }

  // Closes the log. NO_ERROR, or the code of a failure of the close itself.
  platform::ApiRet Close();

 private:
  platform::File file_;
  bool failed_ = false;
};

// Reports that the log could not be written, through ReportError (the installation counts as
// aborted): "Log file "%s" write failed! Installation aborted!" with ctx's logPath.
void ReportLogWriteFailure(InstallContext& ctx);

}  // namespace quarix

#endif  // QUARIX_CORE_INSTALL_LOG_H_
