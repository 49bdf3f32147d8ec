#include "wizard/page_open.h"

#include <string>

#include "core/exit_codes.h"
#include "core/product.h"
#include "core/variables.h"
#include "hardware/pci_check.h"
#include "payload/extract.h"
#include "platform/env.h"
#include "pm/controls.h"
#include "resources/control_ids.h"
#include "resources/page_layout.h"
#include "wizard/destination_page.h"
#include "wizard/finish_page.h"
#include "wizard/log_section.h"
#include "wizard/mle_import.h"
#include "wizard/page_flow.h"
#include "wizard/page_session.h"
#include "wizard/run_thread.h"

namespace quarix {

namespace {

void Check(pm::HWND page, pm::ULONG id) {
  pm::WinSendDlgItemMsg(page, id, pm::BM_SETCHECK, pm::MPFROMSHORT(1), 0);
}

// Checks `first` when `isFirst`, else `second`.
void CheckOne(pm::HWND page, bool isFirst, pm::ULONG first, pm::ULONG second) {
  Check(page, isFirst ? first : second);
}

void SetExpanded(const InstallState& s, pm::HWND page, pm::ULONG id, const char* text) {
  pm::WinSetDlgItemText(page, id, ExpandVariables(s, text).c_str());
}

void EnableBackAndNext(pm::HWND page) {
  EnableControl(page, kBackButton, true);
  EnableControl(page, kNextButton, true);
}

// While the viewer is open, its button stays disabled and so does Next, as when it was opened.
void KeepViewerButtons(const InstallState& s, pm::HWND page) {
  if (!s.viewerOpen) return;
  EnableControl(page, kReleaseNotesButton, false);
  EnableControl(page, kNextButton, false);
}

std::string BootRootFile(const InstallState& s, const char* name) {
  return s.bootDrive + ":\\" + name;
}

// 331: the licence text from package 0; a missing or unreadable file leaves the text empty.
bool OpenLicencePage(PageSession& session) {
  InstallContext& ctx = session.ctx();
  const pm::HWND page = session.window;
  if (ctx.state.licenseAccepted) Check(page, kLicenceCheck);
  if (ExtractSingleFile(ctx, product::kLicenceFile) == SingleFileResult::kNoArchive) {
    EndWizard(session, ExitCode::kNoMarker);
    return false;
  }
  const std::string path = BootRootFile(ctx.state, product::kLicenceFile);
  if (ImportFileIntoMle(pm::WinWindowFromID(page, kLicenceText), path)) {
    ctx.env().DeleteFile(path);
  }
  EnableBackAndNext(page);
  return true;
}

// 332: the choice, or the waiting form while the update check runs.
void OpenUpdateCheckPage(PageSession& session) {
  InstallState& s = session.state();
  const pm::HWND page = session.window;
  CheckOne(page, s.checkForUpdates, kFirstChoice, kSecondChoice);
  if (!s.updateCheckPending) {
    EnableBackAndNext(page);
    return;
  }
  session.waitingForm = true;
  for (pm::ULONG id : {kChoiceGroup, kFirstChoice, kSecondChoice, kLeadText, kBodyText}) {
    const pm::HWND control = pm::WinWindowFromID(page, id);
    if (control == pm::NULLHANDLE) continue;
    pm::WinSetParent(control, pm::HWND_OBJECT, pm::FALSE);
    session.hidden.push_back(control);
  }
  pm::WinSetDlgItemText(page, kNoteText, product::kUpdateWaitText);
  pm::WinSetDlgItemText(page, kPageTitle, product::kUpdateWaitTitle);
  EnableControl(page, kBackButton, false);
  EnableControl(page, kNextButton, false);
  session.nextHeld = true;
  // A check that has ended before this page could open has sent its Next to the page before: the
  // changed pageIndex tells, and the page moves on by itself.
  if (s.pageIndex != kUpdateCheckPage) {
    pm::WinPostMsg(page, pm::WM_COMMAND, pm::MPFROMSHORT(kNextButton),
                   pm::MPFROM2SHORT(pm::CMDSRC_OTHER, pm::FALSE));
  }
}

void FillPage(PageSession& session) {
  InstallState& s = session.state();
  const pm::HWND page = session.window;
  switch (session.index) {
    case kWelcomePage:
      SetExpanded(s, page, kPageTitle, product::kWelcomeTitle);
      EnableControl(page, kNextButton, true);
      EnableControl(page, kExitButton, true);
      KeepViewerButtons(s, page);
      s.packageSelected[1] = true;
      if (CheckDisplayAdapter(session.ctx()) != ExitCode::kNormal)
        EndWizard(session, ExitCode::kNoMarker);
      break;
    case kLicencePage:
      OpenLicencePage(session);
      break;
    case kUpdateCheckPage:
      OpenUpdateCheckPage(session);
      break;
    case kNewerVersionPage:
      CheckOne(page, !s.keepCurrentVersion, kFirstChoice, kSecondChoice);
      SetExpanded(s, page, kLeadText, product::kNewerVersionText);
      SetExpanded(s, page, kBodyText, product::kNewerVersionHint);
      EnableBackAndNext(page);
      KeepViewerButtons(s, page);
      break;
    case kDownloadSitePage:
      Check(page, kFirstChoice + static_cast<pm::ULONG>(s.downloadSite));
      // Top to bottom: 362, 363, 365, 364.
      SetExpanded(s, page, kFirstChoice, product::kDownloadSiteLabels[0]);
      SetExpanded(s, page, kSecondChoice, product::kDownloadSiteLabels[1]);
      SetExpanded(s, page, kThirdSite, product::kDownloadSiteLabels[2]);
      SetExpanded(s, page, kFourthSite, product::kDownloadSiteLabels[3]);
      EnableBackAndNext(page);
      break;
    case kInstallTypePage:
      CheckOne(page, s.expressInstall, kFirstChoice, kSecondChoice);
      EnableBackAndNext(page);
      break;
    case kDestinationPage:
      session.destinationOpen = true;
      OpenDestinationPage(session);
      EnableBackAndNext(page);
      break;
    case kDriverOptionsPage:
      CheckOne(page, s.runSetup, kFirstChoice, kSecondChoice);
      EnableBackAndNext(page);
      break;
    case kReadyPage:
      EnableBackAndNext(page);
      break;
    case kProgressPage:
      EnableControl(page, kBackButton, false);
      EnableControl(page, kNextButton, false);
      session.nextHeld = true;
      StartInstallRun(session);
      break;
    case kFinishPage:
      EnableControl(page, kBackButton, false);
      EnableControl(page, kNextButton, true);
      EndLogSection(session.ctx());
      // After the end record, whose failure would leave the installation incomplete too.
      ShowRunOutcome(s, page);
      // The restart the command line asked for, but only where a restart is needed: after a run
      // that did not finish, the page says the driver was not changed.
      if (s.presetReboot && EndOfRun(s) == RunEnd::kFinished) {
        Check(page, *s.presetReboot ? kFirstChoice : kRebootLater);
      }
      break;
    default:
      break;
  }
}

}  // namespace

void InitializePage(Wizard& wizard, pm::HWND page) {
  InstallState& s = wizard.ctx.state;
  PageSession& session = wizard.page;
  session = PageSession{};
  session.context = &wizard.ctx;
  session.window = page;
  session.index = static_cast<int32_t>(pm::WinQueryWindowUShortId(page) - kFirstPageDialog);
  s.wizardWindow = page;

  LayoutPage(page, MainControl(session.index), s.header.pictureWidth, s.header.pictureHeight);

  pm::WinSetWindowText(page, s.header.caption.c_str());
  session.icon = pm::WinLoadPointer(pm::HWND_DESKTOP, 0, kInstallerIcon);
  pm::WinSendMsg(page, pm::WM_SETICON, session.icon, 0);

  EnableControl(page, kBackButton, false);
  pm::RECTL rect;
  pm::WinQueryWindowRect(page, &rect);
  pm::WinInvalidateRect(page, &rect, pm::TRUE);

  FillPage(session);
}

}  // namespace quarix
