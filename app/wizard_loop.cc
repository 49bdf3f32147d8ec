#include "app/wizard_loop.h"

#include <cstdio>
#include <string>

#include "app/display_choice.h"
#include "core/install_state.h"
#include "core/install_ui.h"
#include "core/message_log.h"
#include "platform/env.h"
#include "pm/pm.h"
#include "resources/resources.h"
#include "wizard/wizard_dlg_proc.h"
#include "wizard/wizard_ui.h"

namespace quarix {

bool StartWindowSystem() {
  std::string error;
  if (!AttachDisplay(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    RecordMessage(error);
    return false;
  }
  // The installer starts as a text-mode program; it marks itself as a window-system process before
  // it creates its message queue.
  platform::ProcessInfoBlock* process = nullptr;
  platform::Os().GetInfoBlocks(&process);
  process->type = platform::PT_PM;
  RegisterInstallerResources();
  InstallState& state = State();
  state.anchorBlock = pm::WinInitialize(0);
  state.messageQueue = pm::WinCreateMsgQueue(state.anchorBlock, 0);
  static WizardUi wizard;  // lives until the process ends: every thread reports through it
  SetInstallUi(&wizard);
  return true;
}

int RunWizardLoop() {
  InstallState& state = State();
  const int exitCode = RunWizardPages();
  pm::WinDestroyMsgQueue(state.messageQueue);
  pm::WinTerminate(state.anchorBlock);
  return exitCode;
}

}  // namespace quarix
