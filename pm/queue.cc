// Anchor blocks, message queues, send, post, get and dispatch.
#include <algorithm>

#include "pm/internal.h"
#include "pm/pm.h"

namespace pm {
namespace internal {
namespace {

thread_local HAB tAnchor = 0;
thread_local ERRORID tError = PMERR_OK;

// Handles one message sent to the calling thread. Called and returns with the lock held.
void HandleSent(std::unique_lock<std::mutex>& lock, Queue* q) {
  SentMessage* sm = q->sent.front();
  q->sent.pop_front();
  lock.unlock();
  MRESULT r = CallProc(sm->hwnd, sm->msg, sm->mp1, sm->mp2);
  lock.lock();
  sm->result = r;
  sm->done = true;
  sm->wake->notify_all();
}

}  // namespace

Layer& L() {
  static Layer* layer = [] {
    auto* l = new Layer;
    std::lock_guard<std::mutex> lock(l->mu);
    // The desktop and the object window are windows of no thread.
    for (HWND h : {HWND_DESKTOP, HWND_OBJECT}) {
      auto w = std::make_unique<Window>();
      w->hwnd = h;
      w->visible = h == HWND_DESKTOP;
      l->windows[h] = std::move(w);
    }
    RegisterBuiltinClasses(*l);
    return l;
  }();
  return *layer;
}

void SetError(ERRORID error) { tError = error; }

std::shared_ptr<Queue> CurrentQueueLocked() {
  auto it = L().queues.find(std::this_thread::get_id());
  return it == L().queues.end() ? nullptr : it->second;
}

Window* FindLocked(HWND hwnd) {
  auto it = L().windows.find(hwnd);
  return it == L().windows.end() ? nullptr : it->second.get();
}

Window* FindLiveLocked(HWND hwnd) {
  Window* w = FindLocked(hwnd);
  if (w != nullptr && w->queue) return w;
  SetError(PMERR_INVALID_HWND);
  return nullptr;
}

MRESULT CallProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PFNWP proc = nullptr;
  {
    std::lock_guard<std::mutex> lock(L().mu);
    Window* w = FindLocked(hwnd);
    if (w == nullptr) {
      SetError(PMERR_INVALID_HWND);
      return 0;
    }
    proc = w->proc;
  }
  if (msg == WM_PMX_DESTROY) {
    WinDestroyWindow(hwnd);
    return 1;
  }
  return proc ? proc(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

bool GetNext(QMSG* qmsg, bool (*stopLocked)(void*), void* arg) {
  Layer& l = L();
  std::unique_lock<std::mutex> lock(l.mu);
  std::shared_ptr<Queue> q = CurrentQueueLocked();
  if (!q) {
    SetError(PMERR_NO_MSG_QUEUE);
    return false;
  }
  for (;;) {
    if (!q->sent.empty()) {
      q->waiting = false;
      HandleSent(lock, q.get());
      continue;
    }
    // Looked at under the same hold of the lock as the wait below: a stop that another thread
    // makes true after an unlocked look would notify before the wait and be lost.
    if (stopLocked != nullptr && stopLocked(arg)) {
      q->waiting = false;
      return false;
    }
    if (!q->posted.empty()) {
      q->waiting = false;
      *qmsg = q->posted.front();
      q->posted.pop_front();
      return true;
    }
    if (!q->waiting) {
      // Idle from here on: said once per spell, and the queue looked at again afterwards, since
      // anything may have arrived while the observers ran.
      q->waiting = true;
      ++q->idleSpell;
      lock.unlock();
      Notify(MakeEvent(EventKind::kIdle, NULLHANDLE, 0));
      lock.lock();
      continue;
    }
    q->cv.wait(lock);
  }
}

namespace {
// The observers whose OnEvent the calling thread is inside, innermost last.
thread_local std::vector<Observer*> tObserving;
}  // namespace

void Notify(const Event& event) {
  Layer& l = L();
  std::vector<Observer*> observers;
  {
    std::lock_guard<std::mutex> lock(l.mu);
    observers = l.observers;
  }
  for (Observer* o : observers) {
    {
      // One removed meanwhile is no longer called.
      std::lock_guard<std::mutex> lock(l.mu);
      if (std::find(l.observers.begin(), l.observers.end(), o) == l.observers.end()) continue;
      ++l.observerCalls[o];
    }
    tObserving.push_back(o);
    o->OnEvent(event);
    tObserving.pop_back();
    {
      std::lock_guard<std::mutex> lock(l.mu);
      if (--l.observerCalls[o] == 0) l.observerCalls.erase(o);
    }
    l.observerCallEnded.notify_all();
  }
}

}  // namespace internal

using namespace internal;

HAB WinInitialize(ULONG) {
  std::lock_guard<std::mutex> lock(L().mu);
  if (tAnchor == 0) tAnchor = L().nextHab++;
  return tAnchor;
}

BOOL WinTerminate(HAB hab) {
  if (hab == 0 || hab != tAnchor) {
    SetError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  tAnchor = 0;
  return TRUE;
}

HMQ WinCreateMsgQueue(HAB hab, LONG) {
  std::lock_guard<std::mutex> lock(L().mu);
  if (hab == 0 || hab != tAnchor) {
    SetError(PMERR_NOT_IN_A_PM_SESSION);
    return 0;
  }
  if (CurrentQueueLocked()) {
    SetError(PMERR_MSG_QUEUE_ALREADY_EXISTS);
    return 0;
  }
  auto q = std::make_shared<Queue>();
  q->hmq = L().nextHmq++;
  q->hab = hab;
  q->thread = std::this_thread::get_id();
  L().queues[q->thread] = q;
  return q->hmq;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
  std::vector<HWND> mine;
  {
    std::lock_guard<std::mutex> lock(L().mu);
    std::shared_ptr<Queue> q = CurrentQueueLocked();
    if (!q || q->hmq != hmq) {
      SetError(PMERR_INVALID_HMQ);
      return FALSE;
    }
    for (auto& [h, w] : L().windows) {
      if (w->queue == q) {
        Window* parent = FindLocked(w->parent);
        // Top-most windows of the thread; their children go with them.
        if (parent == nullptr || parent->queue != q) mine.push_back(h);
      }
    }
  }
  for (HWND h : mine) WinDestroyWindow(h);
  std::lock_guard<std::mutex> lock(L().mu);
  std::shared_ptr<Queue> q = CurrentQueueLocked();
  q->destroyed = true;
  for (SentMessage* sm : q->sent) {
    sm->done = true;
    sm->result = 0;
    sm->wake->notify_all();
  }
  q->sent.clear();
  DropInputLocked(q.get());
  L().queues.erase(q->thread);
  return TRUE;
}

ERRORID WinGetLastError(HAB) {
  ERRORID e = tError;
  tError = PMERR_OK;
  return e;
}

BOOL WinGetMsg(HAB, QMSG* qmsg, HWND, ULONG, ULONG) {
  if (!GetNext(qmsg, nullptr, nullptr)) {
    *qmsg = QMSG{0, WM_QUIT, 0, 0, 0};
    return FALSE;
  }
  return qmsg->msg != WM_QUIT;
}

BOOL WinPeekMsg(HAB, QMSG* qmsg, HWND, ULONG, ULONG, ULONG remove) {
  std::lock_guard<std::mutex> lock(L().mu);
  std::shared_ptr<Queue> q = CurrentQueueLocked();
  if (!q || q->posted.empty()) return FALSE;
  *qmsg = q->posted.front();
  if (remove == PM_REMOVE) q->posted.pop_front();
  return TRUE;
}

ULONG WinQueryQueueStatus(HWND) {
  std::lock_guard<std::mutex> lock(L().mu);
  std::shared_ptr<Queue> q = CurrentQueueLocked();
  if (!q) return 0;
  return (q->posted.empty() ? 0 : QS_POSTMSG) | (q->sent.empty() ? 0 : QS_SENDMSG);
}

MRESULT WinDispatchMsg(HAB, const QMSG* qmsg) {
  if (qmsg->msg == WM_PMX_INPUT) {
    CarryOutInput(qmsg->hwnd, static_cast<InputId>(qmsg->mp1));
    return 0;
  }
  if (qmsg->hwnd == 0) return 0;
  return WinSendMsg(qmsg->hwnd, qmsg->msg, qmsg->mp1, qmsg->mp2);
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Layer& l = L();
  std::unique_lock<std::mutex> lock(l.mu);
  Window* w = FindLocked(hwnd);
  if (w == nullptr) {
    SetError(PMERR_INVALID_HWND);
    return 0;
  }
  std::shared_ptr<Queue> target = w->queue;
  if (!target) return 0;  // the desktop and the object window take no messages
  if (target->thread == std::this_thread::get_id()) {
    lock.unlock();
    return CallProc(hwnd, msg, mp1, mp2);
  }
  if (target->destroyed) return 0;
  std::shared_ptr<Queue> own = CurrentQueueLocked();
  std::condition_variable privateWake;  // for a sender without a queue
  SentMessage sm;
  sm.hwnd = hwnd;
  sm.msg = msg;
  sm.mp1 = mp1;
  sm.mp2 = mp2;
  sm.wake = own ? &own->cv : &privateWake;
  target->sent.push_back(&sm);
  target->cv.notify_all();
  while (!sm.done) {
    // A thread waiting on a send still answers sends to its own windows.
    if (own && !own->sent.empty()) {
      HandleSent(lock, own.get());
      continue;
    }
    sm.wake->wait(lock);
  }
  return sm.result;
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  std::lock_guard<std::mutex> lock(L().mu);
  std::shared_ptr<Queue> q;
  if (hwnd == NULLHANDLE) {
    q = CurrentQueueLocked();
  } else {
    Window* w = FindLocked(hwnd);
    if (w == nullptr) {
      SetError(PMERR_INVALID_HWND);
      return FALSE;
    }
    q = w->queue;
  }
  if (!q || q->destroyed) {
    SetError(PMERR_NO_MSG_QUEUE);
    return FALSE;
  }
  q->posted.push_back(QMSG{hwnd, msg, mp1, mp2, 0});
  q->cv.notify_all();
  return TRUE;
}

BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
  std::lock_guard<std::mutex> lock(L().mu);
  for (auto& [t, q] : L().queues) {
    if (q->hmq == hmq) {
      q->posted.push_back(QMSG{0, msg, mp1, mp2, 0});
      q->cv.notify_all();
      return TRUE;
    }
  }
  SetError(PMERR_INVALID_HMQ);
  return FALSE;
}

bool IsWindowThreadIdle(HWND hwnd, uint64_t* spell) {
  std::lock_guard<std::mutex> lock(L().mu);
  Window* w = FindLocked(hwnd);
  if (w == nullptr || !w->queue) return false;
  const Queue& q = *w->queue;
  if (spell != nullptr) *spell = q.idleSpell;
  return q.waiting && q.sent.empty() && q.posted.empty();
}

void AddObserver(Observer* observer) {
  std::lock_guard<std::mutex> lock(L().mu);
  L().observers.push_back(observer);
}

void RemoveObserver(Observer* observer) {
  Layer& l = L();
  std::unique_lock<std::mutex> lock(l.mu);
  auto& v = l.observers;
  v.erase(std::remove(v.begin(), v.end(), observer), v.end());
  // Calls on other threads end first; those this thread is inside of (it removes the observer from
  // its own OnEvent) are left to finish after the return.
  auto own = std::count(tObserving.begin(), tObserving.end(), observer);
  l.observerCallEnded.wait(lock, [&] {
    auto it = l.observerCalls.find(observer);
    return it == l.observerCalls.end() || it->second <= own;
  });
}

}  // namespace pm
