// How the installer talks to its user: messages, the question before a newer file is replaced, and
// the install run's progress. The console implements it for unattended runs (ConsoleUi, the
// default); the wizard implements it with message boxes, dialog 269 and window messages to its
// page. The engine (payload/, actions/) knows only this interface.
#ifndef QUARIX_CORE_INSTALL_UI_H_
#define QUARIX_CORE_INSTALL_UI_H_

#include <string>

namespace quarix {

// Answers to the overwrite question. The values are the overwrite dialog's dismissal codes.
enum class [[nodiscard]] OverwriteAnswer{
    kYes = 0,
    kAll = 1,
    kNo = 2,
    kCancel = 3,
};

enum class MessageStyle {
  kInformation,  // ShowMessage
  kError,        // ReportError
};

// Every call may come from any of the installer's threads (the main thread, the install run, the
// update check, the viewer) and blocks that thread until the user has seen or answered.
class InstallUi {
 public:
  virtual ~InstallUi() = default;

  // Shows one message. Returns the message box's result, or the result of writing the line's
  // newline on the console.
  virtual int ShowText(const std::string& text, MessageStyle style) = 0;
  // A file newer than the archived copy is about to be replaced; `message` names it. Returns the
  // user's answer; a question that could not be shown counts as Yes.
  virtual OverwriteAnswer AskOverwrite(const std::string& message) = 0;

  // The install run begins on the calling thread, before anything else it does.
  virtual void RunStarted() = 0;
  // The run has to wait for another installation on the machine to end (core/install_lock.h);
  // said once, before the wait.
  virtual void WaitingForInstallation() = 0;
  // A selected package's extraction begins.
  virtual void PackageStarted() = 0;
  // filesDone changed: an entry was extracted or skipped, or the clean-up removed a file.
  virtual void ProgressChanged() = 0;
  // The install run is over (installPhase says how); returns once the user side has acted on it.
  // The last call of the run's thread.
  virtual void RunDone() = 0;
};

// Unattended (the default user side of an InstallContext): every message a line on standard output,
// every overwrite question answered All, no progress shown but the line "Installing files..." for
// each package, and kWaitingForInstallation as a line before a wait for another installation.
class ConsoleUi : public InstallUi {
 public:
  int ShowText(const std::string& text, MessageStyle style) override;
  OverwriteAnswer AskOverwrite(const std::string& message) override;
  void RunStarted() override {}
  void WaitingForInstallation() override;
  void PackageStarted() override;
  void ProgressChanged() override {}
  void RunDone() override {}
};

}  // namespace quarix

#endif  // QUARIX_CORE_INSTALL_UI_H_
