#include "wizard/page_session.h"

#include "core/install_state.h"

namespace quarix {

PageSession& CurrentPage() {
  static PageSession* page = new PageSession;  // wizard thread only
  return *page;
}

PageSession* SessionOf(pm::HWND page) {
  PageSession& current = CurrentPage();
  return current.window == page && page != pm::NULLHANDLE ? &current : nullptr;
}

void EndWizard(PageSession& page, int exitCode) {
  if (exitCode != 0) State().wizardExitCode = exitCode;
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
