#include "wizard/run_thread.h"

#include "actions/cleanup.h"
#include "actions/config_sys.h"
#include "actions/desktop_objects.h"
#include "actions/install_run.h"
#include "core/exit_codes.h"
#include "core/message_log.h"
#include "core/messages.h"
#include "core/product.h"
#include "resources/control_ids.h"
#include "wizard/log_section.h"
#include "wizard/window_messages.h"
#include "wizard/wizard_ui.h"
#include "wizard/worker_thread.h"

namespace quarix {

namespace {

// Yes and No, information icon, system modal, movable.
constexpr pm::ULONG kQuestionStyle =
    pm::MB_YESNO | pm::MB_INFORMATION | pm::MB_SYSTEMMODAL | pm::MB_MOVEABLE;

bool UserWantsCopiedFilesDeleted(InstallContext& ctx) {
  RecordMessage(ctx.ui(), product::kDeleteCopiedQuestion);
  const bool yes =
      pm::WinMessageBox(pm::HWND_DESKTOP, pm::HWND_DESKTOP, product::kDeleteCopiedQuestion,
                        ctx.state.header.caption.c_str(), 0, kQuestionStyle) == pm::MBID_YES;
  RecordMessage(ctx.ui(), yes ? "Answer: Yes" : "Answer: No");
  return yes;
}

}  // namespace

void StartInstallRun(PageSession& page) {
  InstallState& s = page.state();
  s.installPhase = InstallPhase::kInstalling;
  s.installRunStarted = true;
  page.runWorking = true;
  if (StartWorkerThread(InstallRunThread, &page.ctx())) return;
  page.runWorking = false;
  s.installPhase = InstallPhase::kNotStarted;
  ShowMessage(page.ctx(), "Could not start the installation!");
  EndWizard(page, ExitCode::kSystem);
}

void InstallRunThread(void* context) {
  InstallContext& ctx = *static_cast<InstallContext*>(context);
  InstallState& s = ctx.state;
  const ExitCode outcome = RunInstall(ctx);
  if (outcome == ExitCode::kNormal) return;
  s.wizardExitCode.store(outcome);
  pm::WinSendMsg(s.wizardWindow, kRunFailedMessage, 0, 0);
  ReleaseRunThreadQueue();
}

void HandleRunDone(PageSession& page) {
  InstallContext& ctx = page.ctx();
  InstallState& s = ctx.state;
  const pm::HWND window = page.window;
  EnableControl(window, kBackButton, false);
  EnableControl(window, kNextButton, false);
  s.runEndedFinished = s.installPhase == InstallPhase::kFinished;
  if (s.runEndedFinished) {
    // Each reports its own failures; the finish page follows either way. Without a working install
    // log the CONFIG.SYS changes could not be recorded for the uninstaller, so they are not made.
    CreateDesktopObjects(ctx);
    if (!s.logFile.failed()) EditConfigSys(ctx);
  } else if (UserWantsCopiedFilesDeleted(ctx)) {
    // The section ends before the clean-up reads it back.
    EndLogSectionRemoved(ctx);
    const CleanupResult cleanup = RemoveInstalledFiles(ctx);
    s.filesLeftByCleanup = cleanup.left + static_cast<uint32_t>(cleanup.notPutBack.size());
    // The files are gone: the next installation on the machine may begin.
    s.installLock.Release();
    s.filesDone = 0;
    pm::WinPostMsg(s.wizardWindow, kProgressMessage, 0, 0);
  }
  page.runWorking = false;
  page.nextHeld = false;
  EnableControl(window, kNextButton, true);
  pm::WinPostMsg(window, pm::WM_COMMAND, pm::MPFROMSHORT(kNextButton),
                 pm::MPFROM2SHORT(pm::CMDSRC_OTHER, pm::FALSE));
}

void HandleRunFailed(PageSession& page) {
  page.runWorking = false;
  EndWizard(page, page.state().wizardExitCode);
}

}  // namespace quarix
