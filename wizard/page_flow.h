// The wizard's pages and the way between them: which page follows which, and what each page records
// in InstallState on Next. It reads and writes InstallState only, and takes what it needs of the
// windows and of the system as arguments, so it runs without the window system.
//
// Threads: the wizard thread. It writes pageIndex, which the update check also writes; the order of
// the two is kept by the wizard (see RecordNext for page 332).
#ifndef QUARIX_WIZARD_PAGE_FLOW_H_
#define QUARIX_WIZARD_PAGE_FLOW_H_

#include <cstdint>
#include <string>

#include "core/destination_check.h"
#include "core/install_state.h"
#include "pm/pm.h"

namespace quarix {

// pageIndex of each page; its dialog is kFirstPageDialog + pageIndex. Index 3 has no page.
enum WizardPage : int32_t {
  kWelcomePage = 0,
  kLicencePage = 1,
  kUpdateCheckPage = 2,
  kNewerVersionPage = 4,
  kDownloadSitePage = 5,
  kInstallTypePage = 6,
  kDestinationPage = 7,
  kDriverOptionsPage = 8,
  kReadyPage = 9,
  kProgressPage = 10,
  kFinishPage = 11,
};
inline constexpr pm::ULONG kFirstPageDialog = 330;

// True for the indices that have a page.
bool IsWizardPage(int32_t pageIndex);
// The page's main control: the one the layout stretches vertically. 0 for an index without a page.
pm::ULONG MainControl(int32_t pageIndex);

// What the controls of the page showed when Next was pressed, as far as the page reads them.
struct NextChoices {
  bool licenceChecked = false;   // 331: check box 361
  bool firstChoice = false;      // radio button 362: 332, 336, 338, and reboot now on 341
  bool secondChoice = false;     // radio button 363: 334
  int downloadSite = -1;         // 335: k of the checked radio button 362 + k; -1 when none is
  std::string entryText;         // 337: the text of entry field 367
  DestinationCheck destination;  // 337: CheckDestination of entryText
  bool runtimeLoaded = false;    // 337: the product's runtime module is loaded
};

// What the page does after RecordNext.
struct NextStep {
  enum Kind {
    kShowPage,   // dismiss the page with 0: the loop shows the page pageIndex names
    kStay,       // the page stays open
    kEndWizard,  // dismiss the page with 1: the wizard ends
  };
  Kind kind = kShowPage;
  // Shown as an information message when not empty: why the page stays (331: the licence not
  // accepted; 337: a destination the check refused).
  std::string message;
  bool startUpdateCheck = false;  // 332: disable Back and Next and start the update check
  bool reboot = false;            // 341: restart the system, then end the wizard
};

// Next on page `page`: records the page's choices in `state` and sets its pageIndex.
//
// On page 336, Express takes the directory the command line named (presetUserPath), else
// "C:\VORN" on the boot drive.
//
// On page 337 the entry text is kept for the page's next opening (destinationEntry); only a
// destination the check accepted becomes userPath, anything else keeps the page with the check's
// message.
//
// On page 332 in its normal form with the check chosen, updateCheckRunning and pageIndex (2, the
// page again, in its waiting form) are set here, before the caller starts the check, so that the
// check's own change of pageIndex can never be overwritten. In the waiting form the Next command
// comes from the check, which has set pageIndex to 3 (a different release found) or 5; it moves on
// to pageIndex + 1. A waiting-form Next while pageIndex is still 2 (the check has not ended) does
// nothing.
NextStep RecordNext(InstallState& state, int32_t page, bool waitingForm,
                    const NextChoices& choices);

// Back on page `page`: the page it leads to, with `runtimeLoaded` telling whether the product's
// runtime module is loaded (page 339). -1 where the page has no Back (330, 340, 341).
int32_t BackTarget(const InstallState& state, int32_t page, bool runtimeLoaded);

}  // namespace quarix

#endif  // QUARIX_WIZARD_PAGE_FLOW_H_
