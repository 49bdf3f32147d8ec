// InstallContext: what the installer's engine works on. The install state, the user side the
// engine reports to (core/install_ui.h) and the Env it reaches the system through, handed as one
// parameter to every entry point of core/, payload/, actions/, hardware/, update/ and wizard/.
//
// Ownership: app/ owns the one context of the installer process (app/main.cc) and keeps it alive
// until the process ends; the wizard's pages find it in their window's words
// (wizard/page_session.h). Tests make a fresh one for each case.
//
// Threads: the threads of one installation (main or wizard thread, install run, update check, text
// viewer) share one context; what they share in its state follows the rules in
// core/install_state.h. The user side is set before those threads start.
#ifndef QUARIX_CORE_INSTALL_CONTEXT_H_
#define QUARIX_CORE_INSTALL_CONTEXT_H_

#include <atomic>

#include "core/install_state.h"
#include "core/install_ui.h"
#include "platform/env.h"

namespace quarix {

class InstallContext {
 public:
  // `ui` and `env` are not owned and must outlive the context (or be replaced before they go):
  // null means the console for the user side and platform::Os() (looked up at each use, so a
  // test's ScopedEnv applies) for the Env.
  explicit InstallContext(InstallUi* ui = nullptr, platform::Env* env = nullptr)
      : ui_(ui), env_(env) {}
  InstallContext(const InstallContext&) = delete;
  InstallContext& operator=(const InstallContext&) = delete;

  InstallState state;

  // The user side: the one set last, else a console.
  InstallUi& ui() {
    InstallUi* ui = ui_.load(std::memory_order_acquire);
    return ui != nullptr ? *ui : console_;
  }
  // Replaces the user side (null: the console again). Before the threads that report start.
  void SetUi(InstallUi* ui) { ui_.store(ui, std::memory_order_release); }

  platform::Env& env() { return env_ != nullptr ? *env_ : platform::Os(); }

 private:
  std::atomic<InstallUi*> ui_;
  ConsoleUi console_;
  platform::Env* env_;
};

}  // namespace quarix

#endif  // QUARIX_CORE_INSTALL_CONTEXT_H_
