/*
 * Maps each page index to its dialog and decides, from InstallState alone, what Next records and
 * where Next and Back lead. RecordNext writes the page's choices and the next pageIndex. It
 * returns a NextStep telling the caller whether to stay, show the next page or end the wizard.
 * BackTarget only reads the state that earlier Next calls left behind.
 */
#include "wizard/page_flow.h"

#include "core/install_state.h"
#include "core/product.h"
#include "resources/page_layout.h"

namespace quarix {

bool IsWizardPage(int32_t pageIndex) { return MainControl(pageIndex) != 0; }

pm::ULONG MainControl(int32_t pageIndex) {
  if (pageIndex < 0) return 0;
  // Index 2 gives dialog 332; a negative index returns 0 before the addition can wrap around in
  // the unsigned type.
  return PageMainControl(kFirstPageDialog + static_cast<pm::ULONG>(pageIndex));
}

NextStep RecordNext(InstallState& s, int32_t page, bool waitingForm, const NextChoices& choices) {
  NextStep step;
  // The lambda returns a copy of step, so any field set before it is called, such as
  // startUpdateCheck, travels with the result.
  auto showPage = [&](int32_t next) {
    s.pageIndex = next;
    return step;
  };
  switch (page) {
    case kWelcomePage:
      return showPage(kLicencePage);
    case kLicencePage:
      s.licenseAccepted = choices.licenceChecked;
      if (!s.licenseAccepted) {
        step.kind = NextStep::kStay;
        step.message = product::kLicenceRefusal;
        return step;
      }
      return showPage(s.ftpAvailable ? kUpdateCheckPage : kInstallTypePage);
    case kUpdateCheckPage:
      if (waitingForm) {
        // The check has set 3 or 5; before it has, the command is not the check's.
        const int32_t set = s.pageIndex;
        if (set != kUpdateCheckPage + 1 && set != kUpdateCheckPage + 3) {
          step.kind = NextStep::kStay;
          return step;
        }
        // A check that set 3 leads to 4, the newer-version page; one that set 5 leads to 6, the
        // install-type page.
        return showPage(set + 1);
      }
      s.checkForUpdates = choices.firstChoice;
      if (!s.checkForUpdates) return showPage(kInstallTypePage);
      s.updateCheckRunning = true;
      step.startUpdateCheck = true;
      return showPage(kUpdateCheckPage);
    case kNewerVersionPage:
      s.keepCurrentVersion = choices.secondChoice;
      return showPage(s.keepCurrentVersion ? kInstallTypePage : kDownloadSitePage);
    case kDownloadSitePage:
      // -1, sent when no site button is checked, and any other out-of-range value keep the site
      // chosen before.
      if (choices.downloadSite >= 0 && choices.downloadSite <= 3) {
        s.downloadSite = choices.downloadSite;
      }
      return showPage(kInstallTypePage);
    case kInstallTypePage:
      s.expressInstall = choices.firstChoice;
      if (!s.expressInstall) return showPage(kDestinationPage);
      // The directory the command line named, else the default on the boot drive.
      if (s.presetUserPath) {
        s.userPath = *s.presetUserPath;
      } else {
        s.userPath = product::kDefaultUserPath;
        // Only the drive letter is replaced: boot drive "E" turns the default into "E:\VORN".
        s.userPath[0] = s.bootDrive[0];
      }
      return showPage(kReadyPage);
    case kDestinationPage:
      s.destinationEntry = choices.entryText;
      if (choices.destination.problem != DestinationProblem::kAccepted) {
        step.kind = NextStep::kStay;
        step.message = DestinationMessage(choices.destination);
        return step;
      }
      s.userPath = choices.destination.directory;
      // With the runtime module already loaded, the driver-options page is skipped and its setup
      // always runs.
      if (!choices.runtimeLoaded) return showPage(kDriverOptionsPage);
      s.runSetup = true;
      return showPage(kReadyPage);
    case kDriverOptionsPage:
      s.runSetup = choices.firstChoice;
      return showPage(kReadyPage);
    case kReadyPage:
      return showPage(kProgressPage);
    case kProgressPage:
      return showPage(kFinishPage);
    case kFinishPage:
      step.kind = NextStep::kEndWizard;
      step.reboot = choices.firstChoice;
      return step;
    default:
      step.kind = NextStep::kStay;
      return step;
  }
}

int32_t BackTarget(const InstallState& s, int32_t page, bool runtimeLoaded) {
  switch (page) {
    case kLicencePage:
      return kWelcomePage;
    case kUpdateCheckPage:
      return kLicencePage;
    case kNewerVersionPage:
      return kUpdateCheckPage;
    case kDownloadSitePage:
      return kNewerVersionPage;
    case kInstallTypePage:
      // Without FTP the update-check pages were never shown. A declined check, or one that offered
      // nothing, returns to page 332; otherwise the way came through the download-site page.
      if (!s.ftpAvailable) return kLicencePage;
      if (!s.checkForUpdates || s.noUpdateOffered) return kUpdateCheckPage;
      return kDownloadSitePage;
    case kDestinationPage:
      return kInstallTypePage;
    case kDriverOptionsPage:
      return kDestinationPage;
    case kReadyPage:
      if (s.expressInstall) return kInstallTypePage;
      return runtimeLoaded ? kDestinationPage : kDriverOptionsPage;
    default:
      return -1;
  }
}

}  // namespace quarix
