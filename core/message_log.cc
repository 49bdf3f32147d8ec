#include "core/message_log.h"

#include <cstdio>
#include <mutex>

#include "core/file_error_text.h"
#include "platform/env.h"

namespace quarix {

namespace {

struct MessageLog {
  std::mutex mutex;
  platform::File file;  // open while the log is kept
  std::string path;
};

MessageLog& Log() {
  static auto* log = new MessageLog;  // lives until the process ends: any thread may still log
  return *log;
}

// Appends the lines of `text` now. The failure's code when a write fails, which also ends the
// log; NO_ERROR when it worked or no log is open.
platform::ApiRet Append(MessageLog& log, std::string_view text) {
  if (!log.file) return platform::NO_ERROR;
  const std::string lines = MessageLogLines(std::time(nullptr), text);
  platform::ApiRet rc = log.file.Write(lines.data(), lines.size());
  // Each line reaches the file at once: a run that ends abruptly keeps what it said.
  if (rc == platform::NO_ERROR) rc = log.file.Flush();
  if (rc != platform::NO_ERROR) log.file.Close();
  return rc;
}

void ReportWriteFailure(InstallUi& ui, const std::string& path, platform::ApiRet rc) {
  const std::string text = "The log file " + path + " could not be written (" + FileErrorText(rc) +
                           "); the installation goes on without it.";
  RecordMessage(ui, text);  // as every message; the log is closed by now and keeps nothing
  ui.ShowText(text, MessageStyle::kInformation);
}

}  // namespace

platform::ApiRet OpenMessageLog(const std::string& os2Path, std::string_view commandLine) {
  MessageLog& log = Log();
  std::lock_guard<std::mutex> lock(log.mutex);
  log.path = os2Path;
  if (const platform::ApiRet rc = platform::Os().OpenFile(os2Path, "ab", &log.file);
      rc != platform::NO_ERROR) {
    return rc;
  }
  return Append(log, "Started: " + std::string(commandLine));
}

void RecordMessage(InstallUi& ui, std::string_view text) {
  MessageLog& log = Log();
  platform::ApiRet rc;
  {
    std::lock_guard<std::mutex> lock(log.mutex);
    rc = Append(log, text);
  }
  // Outside the lock: the report is a message, which comes here again and finds the log closed.
  if (rc != platform::NO_ERROR) ReportWriteFailure(ui, log.path, rc);
}

void CloseMessageLog(int exitCode) {
  MessageLog& log = Log();
  std::lock_guard<std::mutex> lock(log.mutex);
  if (!log.file) return;
  // Nothing is left to report a failure to: the process ends with this code either way.
  if (Append(log, "Exit code " + std::to_string(exitCode)) == platform::NO_ERROR) log.file.Close();
}

std::string MessageLogLines(time_t when, std::string_view text) {
  char stamp[32] = "0000-00-00 00:00:00";
  struct tm local;
  if (localtime_r(&when, &local) != nullptr) {
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  }
  // A final line end ends the last line; it does not start an empty one.
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  std::string lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines += stamp;
    lines += ' ';
    lines += line;
    lines += "\r\n";
    if (end == text.size()) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace quarix
