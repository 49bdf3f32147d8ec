#include "app/wizard_loop.h"

#include <cstdio>
#include <string>

#include "app/display_choice.h"
#include "core/message_log.h"
#include "platform/env.h"
#include "pm/pm.h"
#include "resources/resources.h"
#include "wizard/wizard_dlg_proc.h"
#include "wizard/wizard_ui.h"

namespace quarix {

bool StartWindowSystem(InstallContext& ctx) {
  std::string error;
  if (!AttachDisplay(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    RecordMessage(ctx.ui(), error);
    return false;
  }
  // The installer starts as a text-mode program; it marks itself as a window-system process before
  // it creates its message queue.
  platform::ProcessInfoBlock* process = nullptr;
  platform::Os().GetInfoBlocks(&process);
  process->type = platform::PT_PM;
  RegisterInstallerResources();
  InstallState& state = ctx.state;
  state.anchorBlock = pm::WinInitialize(0);
  state.messageQueue = pm::WinCreateMsgQueue(state.anchorBlock, 0);
  // Lives until the process ends, as the process's one context does: every thread reports through
  // it, the workers that may outlive the wizard too.
  static WizardUi* const wizard = new WizardUi(ctx);
  ctx.SetUi(wizard);
  return true;
}

ExitCode RunWizardLoop(InstallContext& ctx) {
  InstallState& state = ctx.state;
  Wizard wizard(ctx);
  const ExitCode outcome = RunWizardPages(wizard);
  pm::WinDestroyMsgQueue(state.messageQueue);
  pm::WinTerminate(state.anchorBlock);
  return outcome;
}

}  // namespace quarix
