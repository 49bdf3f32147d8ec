#include "wizard/worker_thread.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>

namespace quarix {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kStackFactor = 16;
#else
constexpr std::size_t kStackFactor = 1;
#endif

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

void* RunWorker(void* start) {
  const Start s = *static_cast<Start*>(start);
  delete static_cast<Start*>(start);
  s.entry(s.argument);
  Workers& w = TheWorkers();
  std::lock_guard<std::mutex> lock(w.mu);
  --w.running;
  w.ended.notify_all();
  return nullptr;
}

}  // namespace

bool StartWorkerThread(WorkerEntry entry, void* argument) {
  auto* start = new (std::nothrow) Start{entry, argument};
  if (start == nullptr) return false;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) {
    delete start;
    return false;
  }
  bool ok = pthread_attr_setstacksize(&attr, kWorkerStackBytes * kStackFactor) == 0 &&
            pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0;
  Workers& w = TheWorkers();
  if (ok) {
    std::lock_guard<std::mutex> lock(w.mu);
    ++w.running;
  }
  pthread_t thread;
  if (ok && pthread_create(&thread, &attr, RunWorker, start) != 0) {
    std::lock_guard<std::mutex> lock(w.mu);
    --w.running;
    ok = false;
  }
  pthread_attr_destroy(&attr);
  if (!ok) delete start;
  return ok;
}

int RunningWorkers() {
  Workers& w = TheWorkers();
  std::lock_guard<std::mutex> lock(w.mu);
  return w.running;
}

bool WaitForWorkers(std::chrono::milliseconds timeout) {
  Workers& w = TheWorkers();
  std::unique_lock<std::mutex> lock(w.mu);
  return w.ended.wait_for(lock, timeout, [&] { return w.running == 0; });
}

}  // namespace quarix
