// Internal state of the window-system layer, shared by its implementation files only.
//
// One lock guards the window table, the queues and the classes. Window procedures are always called
// without the lock held, on the thread that owns the window. A window's control state is touched
// only by that thread, so control procedures use it without the lock.
#ifndef QUARIX_PM_INTERNAL_H_
#define QUARIX_PM_INTERNAL_H_

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pm/display.h"
#include "pm/input.h"
#include "pm/pm.h"

namespace pm::internal {

struct ControlState {
  virtual ~ControlState() = default;
};

struct Queue;

struct SentMessage {
  HWND hwnd = 0;
  ULONG msg = 0;
  MPARAM mp1 = 0, mp2 = 0;
  MRESULT result = 0;
  bool done = false;
  std::condition_variable* wake = nullptr;  // notified when done
};

struct Queue {
  HMQ hmq = 0;
  HAB hab = 0;
  std::thread::id thread;
  std::deque<QMSG> posted;
  std::deque<SentMessage*> sent;
  std::condition_variable cv;
  bool waiting = false;    // in the message loop with nothing to handle
  uint64_t idleSpell = 0;  // grows each time the thread becomes idle (kIdle)
  bool destroyed = false;
};

enum class WindowKind { kPlain, kFrame, kDialog, kMessageBox };

struct Window {
  HWND hwnd = 0;
  HWND parent = 0;
  HWND owner = 0;
  ULONG id = 0;
  std::string className;
  ULONG style = 0;
  LONG x = 0, y = 0, cx = 0, cy = 0;
  bool visible = false;
  bool enabled = true;
  bool maximized = false;
  std::string text;
  std::string font;
  PFNWP proc = nullptr;
  std::shared_ptr<Queue> queue;  // null for the desktop and the object window
  std::vector<HWND> children;    // creation order
  std::unique_ptr<ControlState> control;
  std::vector<uint8_t> words;
  uintptr_t user = 0;
  HPOINTER icon = 0;
  WindowKind kind = WindowKind::kPlain;
  ULONG frameFlags = 0;       // FCF_* of a frame
  ULONG messageBoxStyle = 0;  // MB_* of a message box
  // A copy of the control's state for displays (QueryControlView), written by the control's thread
  // through PublishView.
  ControlView view;
  // Dialogs.
  bool dismissed = false;
  bool inModalLoop = false;
  ULONG result = 0;
};

struct ClassInfo {
  PFNWP proc = nullptr;
  ULONG style = 0;
  ULONG windowBytes = 0;
};

// Input queued for a window's thread (pm/input.h), carried out when its message is dispatched.
struct PendingInput {
  Queue* queue = nullptr;  // the thread's queue; the input is dropped when the queue goes
  Input input;
};

struct Layer {
  std::mutex mu;
  std::map<HWND, std::unique_ptr<Window>> windows;
  std::vector<HWND> zorder;  // top-level windows, top first
  std::map<std::thread::id, std::shared_ptr<Queue>> queues;
  std::map<std::string, ClassInfo> classes;
  std::vector<Observer*> observers;
  // Calls of OnEvent in progress, per observer; RemoveObserver waits until they are over.
  std::map<Observer*, int> observerCalls;
  std::condition_variable observerCallEnded;
  std::map<InputId, PendingInput> inputs;
  InputId nextInput = 1;
  HWND nextHwnd = 0x100;
  HMQ nextHmq = 1;
  HAB nextHab = 1;
  HWND focus = 0;
  LONG charWidth = 8, charHeight = 16;
  LONG screenCx = 0, screenCy = 0;  // set by a display; 0: the machine's setting
};

// The one layer of the process; never destroyed, so threads still running at process exit never see
// it go away.
Layer& L();

// Lock-held helpers.
Window* FindLocked(HWND hwnd);
// FindLocked for a window that still belongs to a queue; otherwise records PMERR_INVALID_HWND for
// the calling thread and returns null.
Window* FindLiveLocked(HWND hwnd);
std::shared_ptr<Queue> CurrentQueueLocked();
void SetError(ERRORID error);

// Calls the window's procedure on the calling thread (which must own it), without the lock.
MRESULT CallProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Waits for the next posted message of the calling thread, handling sent messages meanwhile.
// Returns false without a message as soon as stopLocked(arg) is true; a null stop never stops.
// False also when the thread has no queue. stopLocked runs with the lock held, in the same hold as
// the wait that follows it, so a stop made true (under the lock, with the queue's cv notified) by
// another thread between the look and the wait cannot go unseen.
bool GetNext(QMSG* qmsg, bool (*stopLocked)(void*), void* arg);

// Events to observers, outside the lock.
void Notify(const Event& event);
inline Event MakeEvent(EventKind kind, HWND hwnd, ULONG id, std::string text = {},
                       std::string caption = {}, LONG value = 0) {
  Event e;
  e.kind = kind;
  e.hwnd = hwnd;
  e.id = id;
  e.text = std::move(text);
  e.caption = std::move(caption);
  e.value = value;
  return e;
}

// Built-in classes; each control file provides its registration.
void RegisterBuiltinClasses(Layer& layer);
MRESULT FrameProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT TitleBarProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT ButtonProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT StaticProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EntryFieldProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT MleProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT SliderProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT ComboBoxProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT ContainerProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT MessageBoxProc(HWND, ULONG, MPARAM, MPARAM);

// The control state of a window of the calling thread (null when it has none yet).
template <typename T>
T* Control(HWND hwnd) {
  std::lock_guard<std::mutex> lock(L().mu);
  Window* w = FindLocked(hwnd);
  return w ? dynamic_cast<T*>(w->control.get()) : nullptr;
}
void SetControl(HWND hwnd, std::unique_ptr<ControlState> state);
// Replaces the control's view (pm/display.h) and reports kInvalidated when it changed. Called by
// the control's thread after each change of its state.
void PublishView(HWND hwnd, ControlView view);

// Sends WM_CONTROL (the control's id and code; mp2 as given) to the control's owner, when it has a
// real one.
void NotifyOwner(HWND control, USHORT code, MPARAM mp2);
inline void NotifyOwner(HWND control, USHORT code) {
  NotifyOwner(control, code, MPFROMHWND(control));
}

// Stores the text and reports it (the default WM_SETWINDOWPARAMS processing).
void StoreWindowText(HWND hwnd, const std::string& text);

// Internal message: destroy the window on its own thread (WinDestroyWindow from another).
inline constexpr ULONG WM_PMX_DESTROY = 0x0FF0;
// Internal message: carry out the user's input mp1 (pm/input.h) when dispatched.
inline constexpr ULONG WM_PMX_INPUT = 0x0FF1;

// Carries out the queued input on the calling thread (the window's) and marks it done; an input
// whose window has gone is only marked done.
void CarryOutInput(HWND hwnd, InputId id);
// Drops the input queued for a queue that goes away. Lock held.
void DropInputLocked(const Queue* queue);

// Runs the modal loop of a dialog or message box on the calling thread: shows it on top, handles
// messages until it is dismissed or destroyed; returns the dismissal code.
ULONG RunModalLoop(HWND dialog);

// Frames: places the title bar and client after a size change.
void FormatFrame(HWND frame);
// Creates the title bar (and system menu) of a frame.
void CreateFrameControls(HWND frame, ULONG frameFlags);

}  // namespace pm::internal

#endif  // QUARIX_PM_INTERNAL_H_
