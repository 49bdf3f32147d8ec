#include "core/install_ui.h"

#include <cstdio>

#include "core/install_lock.h"
#include "core/message_log.h"

namespace quarix {

int ConsoleUi::ShowText(const std::string& text, MessageStyle) {
  // One line per message, flushed at once so that the order with a child session's output and with
  // the process end is kept.
  std::fwrite(text.data(), 1, text.size(), stdout);
  const int result = std::fputc('\n', stdout);
  std::fflush(stdout);
  return result;
}

// Nobody is there to ask: the newer file is replaced, and so is every later one.
OverwriteAnswer ConsoleUi::AskOverwrite(const std::string&) { return OverwriteAnswer::kAll; }

// As every message, these lines go to the message log too (core/messages.h).
void ConsoleUi::WaitingForInstallation() {
  RecordMessage(*this, kWaitingForInstallation);
  ShowText(kWaitingForInstallation, MessageStyle::kInformation);
}

void ConsoleUi::PackageStarted() {
  RecordMessage(*this, "Installing files...");
  ShowText("Installing files...", MessageStyle::kInformation);
}

}  // namespace quarix
