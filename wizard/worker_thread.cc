/*
 * Starts detached worker threads and counts those still running, so the program can wait for them
 * to end. A heap Start record carries the entry and argument to the new thread, which copies it,
 * frees it and then runs the entry. One mutex guards the count. It goes up before the thread is
 * created and goes down, with a notify, after the entry returns.
 */
#include "wizard/worker_thread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>

#include "platform/env.h"

namespace quarix {

namespace {

struct Workers {
  std::mutex mu;
  std::condition_variable ended;
  int running = 0;
};

Workers& TheWorkers() {
  static Workers* workers = new Workers;  // lives until the process ends, like its threads
  return *workers;
}

struct Start {
  WorkerEntry entry;
  void* argument;
};

void RunWorker(void* start) {
  // Copied first because the record is freed before the entry runs.
  const Start s = *static_cast<Start*>(start);
  delete static_cast<Start*>(start);
  s.entry(s.argument);
  Workers& w = TheWorkers();
  std::lock_guard<std::mutex> lock(w.mu);
  --w.running;
  w.ended.notify_all();
}

}  // namespace

bool StartWorkerThread(WorkerEntry entry, void* argument) {
  auto* start = new (std::nothrow) Start{entry, argument};
  if (start == nullptr) return false;
  Workers& w = TheWorkers();
  {
    std::lock_guard<std::mutex> lock(w.mu);
    // Counted before creation so that WaitForWorkers cannot see zero while the new thread is
    // pending.
    ++w.running;
  }
  if (platform::Os().CreateThread(RunWorker, start, kWorkerStackBytes) != platform::NO_ERROR) {
    std::lock_guard<std::mutex> lock(w.mu);
    --w.running;
    // The thread never started, so the record is still owned here.
    delete start;
    return false;
  }
  return true;
}

int RunningWorkers() {
  Workers& w = TheWorkers();
  std::lock_guard<std::mutex> lock(w.mu);
  return w.running;
}

bool WaitForWorkers(std::chrono::milliseconds timeout) {
  Workers& w = TheWorkers();
  std::unique_lock<std::mutex> lock(w.mu);
  // Returns true at once when no worker runs.
  return w.ended.wait_for(lock, timeout, [&] { return w.running == 0; });
}

}  // namespace quarix
