/*
 * Carries out the wizard page's button commands on the wizard thread by joining the page window to
 * the page-flow rules. PageNext reads the page's controls into NextChoices and lets RecordNext
 * update InstallState and pick a step. It then shows a message, starts the update check, moves to
 * the next page or ends the wizard. PageBack and PageExit decide from the state alone, and
 * PageReleaseNotes starts the viewer thread, whose end comes back through PageViewerClosed.
 */
#include "wizard/page_commands.h"

#include <string>

#include "actions/install_run.h"
#include "actions/reboot.h"
#include "core/destination_check.h"
#include "core/exit_codes.h"
#include "core/messages.h"
#include "core/product.h"
#include "payload/extract.h"
#include "pm/controls.h"
#include "resources/control_ids.h"
#include "update/update_check.h"
#include "wizard/choices_record.h"
#include "wizard/destination_page.h"
#include "wizard/page_flow.h"
#include "wizard/text_viewer.h"
#include "wizard/worker_thread.h"

namespace quarix {

namespace {

bool IsChecked(pm::HWND page, pm::ULONG id) {
  return pm::WinSendDlgItemMsg(page, id, pm::BM_QUERYCHECK, 0, 0) == 1;
}

NextChoices ReadChoices(const PageSession& page) {
  const pm::HWND window = page.window;
  NextChoices choices;
  switch (page.index) {
    case kLicencePage:
      choices.licenceChecked = IsChecked(window, kLicenceCheck);
      break;
    case kNewerVersionPage:
      choices.secondChoice = IsChecked(window, kSecondChoice);
      break;
    case kDownloadSitePage:
      // Radio buttons 362 to 365 are read in order and the last checked one wins; with none
      // checked, downloadSite stays -1, which RecordNext ignores.
      for (int k = 0; k < 4; ++k) {
        if (IsChecked(window, kFirstChoice + static_cast<pm::ULONG>(k))) choices.downloadSite = k;
      }
      break;
    case kDestinationPage:
      choices.entryText = DestinationEntryText(window);
      choices.destination = CheckDestination(choices.entryText);
      choices.runtimeLoaded = IsProductRuntimeLoaded();
      break;
    default:
      // The waiting form's controls are not read, so firstChoice stays false there.
      choices.firstChoice = !page.waitingForm && IsChecked(window, kFirstChoice);
      break;
  }
  return choices;
}

void StartUpdateCheck(PageSession& page) {
  InstallState& s = page.state();
  EnableControl(page.window, kBackButton, false);
  EnableControl(page.window, kNextButton, false);
  s.updateCheckPending = true;
  if (!StartWorkerThread(UpdateCheckThread, &page.ctx())) {
    // No thread for the check: it ends at once without offering a release, as a failed check does.
    s.updateCheckRunning = false;
    // 5 is the value a check that found nothing sets, so the waiting form's Next leads on to page
    // 336 (index 6).
    s.pageIndex = kUpdateCheckPage + 3;
  }
}

// The waiting form moves on from the check's end: the outcome as the check records it.
void RecordUpdateCheckOutcome(InstallState& s) {
  // RecordNext has already moved pageIndex to the check's value plus one. A check that set 3
  // leaves 4 here and counts as a newer version found; one that set 5 leaves 6 and counts as none
  // offered.
  const bool newer = s.pageIndex == kNewerVersionPage;
  s.newerVersionFound = newer;
  s.noUpdateOffered = !newer;
  s.updateCheckRunning = false;
  s.updateCheckPending = false;
}

}  // namespace

void PageNext(PageSession& page) {
  if (page.leaving) return;
  InstallContext& ctx = page.ctx();
  const NextStep step = RecordNext(ctx.state, page.index, page.waitingForm, ReadChoices(page));
  if (!step.message.empty()) ShowMessage(ctx, "%s", step.message.c_str());
  if (step.startUpdateCheck) StartUpdateCheck(page);
  switch (step.kind) {
    case NextStep::kStay:
      return;
    case NextStep::kShowPage:
      if (page.waitingForm) RecordUpdateCheckOutcome(ctx.state);
      ShowNextPage(page);
      return;
    case NextStep::kEndWizard: {
      // Written before the restart, which does not return when it succeeds.
      const ExitCode outcome = RecordChoices(ctx, step.reboot);
      if (step.reboot) RebootSystem();
      EndWizard(page, outcome);
      return;
    }
  }
}

void PageBack(PageSession& page) {
  if (page.leaving || page.waitingForm) return;
  // The runtime module is asked about only on the ready page, the only page whose Back target
  // depends on it.
  const bool runtimeLoaded = page.index == kReadyPage && IsProductRuntimeLoaded();
  const int32_t target = BackTarget(page.state(), page.index, runtimeLoaded);
  if (target < 0) return;
  // A directory typed on the destination page is there again when the page opens again.
  if (page.index == kDestinationPage) {
    page.state().destinationEntry = DestinationEntryText(page.window);
  }
  page.state().pageIndex = target;
  ShowNextPage(page);
}

void PageExit(PageSession& page) {
  if (page.leaving) return;
  InstallState& s = page.state();
  InstallPhase expected = InstallPhase::kInstalling;
  // This is one atomic step: only a run still in its installing phase is turned into an abort, and
  // a phase the run changed meanwhile is left as it is.
  if (s.installPhase.compare_exchange_strong(expected, InstallPhase::kAborted)) {
    s.cancelRequested = true;
    return;
  }
  if (page.runWorking) return;
  // Closing the finish page ends the wizard as Finish does, without the restart.
  EndWizard(page, page.index == kFinishPage ? RecordChoices(page.ctx(), false) : ExitCode::kNormal);
}

void PageReleaseNotes(PageSession& page) {
  if (page.leaving) return;
  InstallContext& ctx = page.ctx();
  InstallState& s = ctx.state;
  if (ExtractSingleFile(ctx, product::kReadmeFile) == SingleFileResult::kNoArchive) {
    EndWizard(page, ExitCode::kNoMarker);
    return;
  }
  EnableControl(page.window, kReleaseNotesButton, false);
  EnableControl(page.window, kNextButton, false);
  s.viewerOpen = true;
  // Allocated for the viewer thread; this function frees it only when the thread could not be
  // started.
  auto* request = new ViewerRequest{&ctx, product::kReadmeFile};
  if (!StartWorkerThread(ViewerThread, request)) {
    delete request;
    s.viewerOpen = false;
    // With no viewer, the flag is cleared and the buttons are enabled again as if the viewer had
    // closed.
    PageViewerClosed(page);
  }
}

void PageViewerClosed(PageSession& page) {
  EnableControl(page.window, kReleaseNotesButton, true);
  if (!page.nextHeld) EnableControl(page.window, kNextButton, true);
}

}  // namespace quarix
