/*
 * Appends formatted records to the install log. Open or Attach installs an appending stream and
 * clears the failure flag. Write formats a record in memory and hands it to WriteText, which
 * writes it and flushes it. After any failure, failed_ stays set until the next Attach, and every
 * later write returns false without touching the file.
 */
#include "core/install_log.h"

#include <cstdarg>
#include <cstdio>

#include "core/install_context.h"
#include "core/messages.h"
#include "platform/env.h"

namespace quarix {

platform::ApiRet InstallLog::Open(const std::string& path) {
  platform::File file;
  const platform::ApiRet rc = platform::Os().OpenFile(path, "ab", &file);
  if (rc != platform::NO_ERROR) return rc;
  Attach(std::move(file));
  return platform::NO_ERROR;
}

void InstallLog::Attach(platform::File file) {
  file_ = std::move(file);
  failed_ = false;
  // Unbuffered: each record goes out in the one write of WriteText.
  if (file_) file_.SetBuffer(nullptr, 0);
}

bool InstallLog::Write(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf consumes args to measure the record, so the second pass, which fills the
  // buffer, needs this copy.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string record;
  if (length > 0) {
    // One extra byte for the NUL that vsnprintf writes; the resize below drops it again.
    record.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(record.data(), record.size(), format, again);
    record.resize(static_cast<size_t>(length));
  }
  va_end(again);
  if (length < 0) {
    failed_ = true;
    return false;
  }
  return WriteText(record);
}

bool InstallLog::WriteText(const std::string& text) {
  if (!file_ || failed_) return false;
  if (file_.Write(text.data(), text.size()) != platform::NO_ERROR ||
      file_.Flush() != platform::NO_ERROR) {
    failed_ = true;
    return false;
  }
  return true;
}

platform::ApiRet InstallLog::Close() { return file_.Close(); }

void ReportLogWriteFailure(InstallContext& ctx) {
  ReportError(ctx, "Log file \"%s\" write failed! Installation aborted!",
              ctx.state.logPath.c_str());
}

}  // namespace quarix
