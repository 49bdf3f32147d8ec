// The wizard's side of the installer (core/install_ui.h): message boxes for messages, dialog 269
// for the overwrite question, and the install run's reports to the page shown (wizardWindow): the
// status line, kProgressMessage and kRunDoneMessage.
#ifndef QUARIX_WIZARD_WIZARD_UI_H_
#define QUARIX_WIZARD_WIZARD_UI_H_

#include "core/install_context.h"
#include "core/install_ui.h"

namespace quarix {

// Every thread that reports through it owns a message queue of the window system: the main thread
// from start-up, the install run from RunStarted (which creates the thread's own and RunDone
// releases), the other workers from their start.
class WizardUi : public InstallUi {
 public:
  // `ctx` is the context whose user side this is; it must outlive the WizardUi.
  explicit WizardUi(InstallContext& ctx) : ctx_(ctx) {}

  // A message box with the desktop as parent and owner and the header's caption as title (the
  // system's default title before the header is loaded): OK and an information icon, movable
  // (0x4030), or OK and an error icon, system modal and movable (0x5040).
  int ShowText(const std::string& text, MessageStyle style) override;
  // Dialog 269; the question and its answer also go to the message log (core/message_log.h).
  OverwriteAnswer AskOverwrite(const std::string& message) override;
  void RunStarted() override;
  // Item 358 of the page shows kWaitingForInstallation until the run's first package begins.
  void WaitingForInstallation() override;
  // Item 358 of the page shows "Press "Exit Installation" to Abort.".
  void PackageStarted() override;
  // Sends kProgressMessage to the page and waits until it has moved its slider.
  void ProgressChanged() override;
  // Sends kRunDoneMessage to the page, waits until it has been handled, then releases the thread's
  // queue.
  void RunDone() override;

 private:
  InstallContext& ctx_;
};

// Releases the queue and anchor block that RunStarted created for the calling thread, if any: the
// end of a run thread whose run stopped without RunDone.
void ReleaseRunThreadQueue();

}  // namespace quarix

#endif  // QUARIX_WIZARD_WIZARD_UI_H_
