// The message log that "/L1:file" asks for: every message the installer gives (each console line
// of an unattended run, each message box's text and each question with its answer in the wizard),
// one line each with its local time, then the exit code; appended to the file, so that many runs
// can share one log.
//
//   2024-05-06 14:03:11 Started: vorn-setup.exe /U /L1:C:\VORN.LOG
//   2024-05-06 14:03:11 Installing files...
//   2024-05-06 14:03:12 Installation finished. Please reboot to activate new driver.
//   2024-05-06 14:03:12 Exit code 0
//
// A log that cannot be written never stops the installation: opening it reports the failure to
// the caller, and the first failed write of a line reports it once, as an information message
// through the user side the line came from; the log is not written after that.
//
// Threads: any. One log per process; lines from different threads never mix.
#ifndef QUARIX_CORE_MESSAGE_LOG_H_
#define QUARIX_CORE_MESSAGE_LOG_H_

#include <ctime>
#include <string>
#include <string_view>

#include "core/install_ui.h"
#include "platform/errors.h"

namespace quarix {

// Opens `os2Path` of the machine for appending and writes the start line with `commandLine`.
// NO_ERROR, or the code of the failure (no log is kept then). Call once, at start-up.
[[nodiscard]] platform::ApiRet OpenMessageLog(const std::string& os2Path,
                                              std::string_view commandLine);

// Appends `text`, one log line per line of the text, when a log is open. A failed write is reported
// through `ui` (which says it as its messages are said).
void RecordMessage(InstallUi& ui, std::string_view text);

// Appends the exit code line and closes the log, when one is open. Call as the process ends.
void CloseMessageLog(int exitCode);

// The log lines of `text` at local time `when`: each line of the text after the time stamp
// ("YYYY-MM-DD HH:MM:SS "), each ending in CR LF.
std::string MessageLogLines(time_t when, std::string_view text);

}  // namespace quarix

#endif  // QUARIX_CORE_MESSAGE_LOG_H_
