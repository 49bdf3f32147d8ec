#include "wizard/log_section.h"

#include "core/install_context.h"
#include "core/install_log.h"
#include "platform/errors.h"

namespace quarix {

namespace {

void WriteLastRecord(InstallContext& ctx, const char* record) {
  InstallLog& log = ctx.state.logFile;
  if (!log.is_open()) return;
  const bool written = log.Write("%s", record);
  const bool closed = log.Close() == platform::NO_ERROR;
  if (!written || !closed) ReportLogWriteFailure(ctx);
}

}  // namespace

void EndLogSection(InstallContext& ctx) {
  if (!ctx.state.cleanupDone) WriteLastRecord(ctx, kLogEnd);
  // The section is closed, and the run's desktop objects and CONFIG.SYS lines are made: the next
  // installation on the machine may begin.
  ctx.state.installLock.Release();
}

void EndLogSectionRemoved(InstallContext& ctx) { WriteLastRecord(ctx, kLogRemovedEnd); }

}  // namespace quarix
