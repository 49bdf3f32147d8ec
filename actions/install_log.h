// The install log: the exact record formats every writer uses, and the reader that proposes
// the directory of an earlier installation.
#ifndef QUARIX_ACTIONS_INSTALL_LOG_H_
#define QUARIX_ACTIONS_INSTALL_LOG_H_

#include <string>

namespace quarix {

inline constexpr char kLogSectionHeader[] = "[%s]\r\n<Version>,%s\r\n<Start>\r\n";
inline constexpr char kLogUnattended[] = "<Unattended>\r\n";
inline constexpr char kLogNewDir[] = "<NewDir>,%s\r\n";
inline constexpr char kLogFileInst[] = "<FileInst>,%s\r\n";
inline constexpr char kLogFileInstRelative[] = "<FileInst>,%s%s\r\n";
inline constexpr char kLogFolderAdd[] = "<WPSFolderAdd>,%s,%s,%s,%s,%s\r\n";
inline constexpr char kLogProgramAdd[] = "<WPSProgramAdd>,%s,%s,%s,%s,%s,%s\r\n";
inline constexpr char kLogShadowAdd[] = "<WPSShadowAdd>,%s,%s,%s,%s\r\n";
inline constexpr char kLogObjectAdd[] = "<WPSObjectAdd>,%s,%s,%s,%s,%s\r\n";
inline constexpr char kLogRemLine[] = "<CFRemLine>,%s,%s\r\n";
inline constexpr char kLogAddLine[] = "<CFAddLine>,%s,%s\r\n";
inline constexpr char kLogRemovedEnd[] = "<Removed>\r\n<End>\r\n";
inline constexpr char kLogEnd[] = "<End>\r\n";

// Returns previousDir: the boot drive's VORN directory, or the directory of the last
// "<...>" line of the log that names vxoption.exe.
const std::string& FindPreviousInstallDir();

}  // namespace quarix

#endif  // QUARIX_ACTIONS_INSTALL_LOG_H_
