#include "wizard/log_section.h"

#include "core/install_log.h"
#include "core/install_state.h"
#include "platform/errors.h"

namespace quarix {

namespace {

void WriteLastRecord(const char* record) {
  InstallLog& log = State().logFile;
  if (!log.is_open()) return;
  const bool written = log.Write("%s", record);
  const bool closed = log.Close() == platform::NO_ERROR;
  if (!written || !closed) ReportLogWriteFailure();
}

}  // namespace

void EndLogSection() {
  if (!State().cleanupDone) WriteLastRecord(kLogEnd);
  // The section is closed, and the run's desktop objects and CONFIG.SYS lines are made: the next
  // installation on the machine may begin.
  State().installLock.Release();
}

void EndLogSectionRemoved() { WriteLastRecord(kLogRemovedEnd); }

}  // namespace quarix
