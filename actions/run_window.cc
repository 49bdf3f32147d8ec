#include "actions/run_window.h"

#include "actions/install_run.h"
#include "core/install_state.h"
#include "pm/pm.h"

namespace quarix {

namespace {

// The run thread's own anchor block and queue (one run thread at a time).
thread_local pm::HAB t_anchor = 0;
thread_local pm::HMQ t_queue = 0;

// Item of the progress page that shows the run's status text.
constexpr pm::ULONG kStatusText = 358;

}  // namespace

void BeginRunThread() {
  t_anchor = pm::WinInitialize(0);
  t_queue = pm::WinCreateMsgQueue(t_anchor, 0);
}

void ShowRunStatus() {
  pm::WinSetDlgItemText(State().wizardWindow, kStatusText,
                        "Press \"Exit Installation\" to Abort.");
}

void EndRunThread() {
  pm::WinSendMsg(State().wizardWindow, UM_RUN_DONE, 0, 0);
  if (t_queue != 0) pm::WinDestroyMsgQueue(t_queue);
  if (t_anchor != 0) pm::WinTerminate(t_anchor);
  t_queue = 0;
  t_anchor = 0;
}

}  // namespace quarix
