// The end of the install log's section in the wizard: the install run opens the log and writes its
// records; the wizard writes the section's last record and closes the log.
#ifndef QUARIX_WIZARD_LOG_SECTION_H_
#define QUARIX_WIZARD_LOG_SECTION_H_

#include "core/install_context.h"

namespace quarix {

// Appends "<End>" and closes ctx's log, unless the clean-up has ended the section already
// (cleanupDone) or no log is open. A record or a close that fails is reported
// (ReportLogWriteFailure): the uninstaller would otherwise read a section that never ends. Then
// gives back the installation lock (installLock). Wizard thread, while no install run writes.
void EndLogSection(InstallContext& ctx);

// Appends "<Removed>" and "<End>" and closes the log, before the clean-up deletes the files the
// section records; failures are reported as above. Wizard thread.
void EndLogSectionRemoved(InstallContext& ctx);

}  // namespace quarix

#endif  // QUARIX_WIZARD_LOG_SECTION_H_
