/*
 * Finds a page's wizard and session from its window, and ends the shown page by dismissing it with
 * 1 to end the wizard or 0 to move on.
 */
#include "wizard/page_session.h"

namespace quarix {

Wizard* WizardOf(pm::HWND page) {
  return page == pm::NULLHANDLE ? nullptr
                                : static_cast<Wizard*>(pm::WinQueryWindowPtr(page, pm::QWL_USER));
}

PageSession* SessionOf(Wizard* wizard, pm::HWND page) {
  if (wizard == nullptr) return nullptr;
  PageSession& current = wizard->page;
  // A message for a page that has since been replaced finds a session with another window, so it
  // gets null.
  return current.window == page && page != pm::NULLHANDLE ? &current : nullptr;
}

void EndWizard(PageSession& page, ExitCode outcome) {
  // kNormal is never stored, so an exit code set earlier stays.
  if (outcome != ExitCode::kNormal) page.state().wizardExitCode.store(outcome);
  page.leaving = true;
  pm::WinDismissDlg(page.window, 1);
}

void ShowNextPage(PageSession& page) {
  page.leaving = true;
  pm::WinDismissDlg(page.window, 0);
}

void EnableControl(pm::HWND page, pm::ULONG id, bool enable) {
  const pm::HWND control = pm::WinWindowFromID(page, id);
  if (control != pm::NULLHANDLE) pm::WinEnableWindow(control, enable ? pm::TRUE : pm::FALSE);
}

}  // namespace quarix
