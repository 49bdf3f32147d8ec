#include "core/install_ui.h"

#include <atomic>
#include <cstdio>

#include "core/install_lock.h"
#include "core/messages.h"

namespace quarix {

namespace {
std::atomic<InstallUi*> g_ui{nullptr};
}  // namespace

int ConsoleUi::ShowText(const std::string& text, MessageStyle) {
  // One line per message, flushed at once so that the order with a child session's output and with
  // the process end is kept.
  std::fwrite(text.data(), 1, text.size(), stdout);
  const int result = std::fputc('\n', stdout);
  std::fflush(stdout);
  return result;
}

// Nobody is there to ask: the newer file is replaced, and so is every later one.
int ConsoleUi::AskOverwrite(const std::string&) { return OVERWRITE_ALL; }

void ConsoleUi::WaitingForInstallation() { ShowMessage("%s", kWaitingForInstallation); }

void ConsoleUi::PackageStarted() { ShowMessage("Installing files..."); }

InstallUi& Ui() {
  static ConsoleUi console;
  InstallUi* ui = g_ui.load(std::memory_order_acquire);
  return ui != nullptr ? *ui : console;
}

void SetInstallUi(InstallUi* ui) { g_ui.store(ui, std::memory_order_release); }

}  // namespace quarix
