// The install run's contact with the wizard window. Used only in wizard mode:
// unattended runs never touch the window system (they need no display at all).
#ifndef QUARIX_ACTIONS_RUN_WINDOW_H_
#define QUARIX_ACTIONS_RUN_WINDOW_H_

namespace quarix {

// Gives the calling thread its own anchor block and message queue.
void BeginRunThread();
// Sets the progress page's status text (item 358) to the abort hint.
void ShowRunStatus();
// Sends UM_RUN_DONE to wizardWindow, waits until it has been handled, then
// releases the thread's queue and anchor block.
void EndRunThread();

}  // namespace quarix

#endif  // QUARIX_ACTIONS_RUN_WINDOW_H_
