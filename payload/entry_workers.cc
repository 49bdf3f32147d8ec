#include "payload/entry_workers.h"

#include <algorithm>
#include <utility>

namespace quarix {

namespace {

// The copy's own frames are small; the inflate state and buffers live on the heap.
constexpr size_t kWorkerStack = 1 << 20;

}  // namespace

EntryWorkers::EntryWorkers(platform::Env& env, size_t window, Copy copy)
    : window_(std::max<size_t>(window, 1)), copy_(std::move(copy)) {
  std::lock_guard<std::mutex> lock(mutex_);
  running_ = env.CreateThread(&EntryWorkers::Run, this, kWorkerStack) == platform::NO_ERROR;
}

EntryWorkers::~EntryWorkers() {
  std::unique_lock<std::mutex> lock(mutex_);
  closing_ = true;
  changed_.notify_all();
  changed_.wait(lock, [this] { return !running_; });
}

void EntryWorkers::Run(void* self) { static_cast<EntryWorkers*>(self)->Work(); }

void EntryWorkers::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] {
      return closing_ || std::any_of(slots_.begin(), slots_.end(),
                                     [](const Slot& s) { return s.state == State::kWaiting; });
    });
    if (closing_) break;
    CopyOneWaiting(lock);
  }
  // The last use of this object: the destructor may return as soon as the lock is released.
  running_ = false;
  changed_.notify_all();
}

bool EntryWorkers::CopyOneWaiting(std::unique_lock<std::mutex>& lock) {
  auto waiting = std::find_if(slots_.begin(), slots_.end(),
                              [](const Slot& s) { return s.state == State::kWaiting; });
  if (waiting == slots_.end()) return false;
  waiting->state = State::kCopying;
  EntryJob* job = waiting->job.get();
  lock.unlock();
  copy_(job);
  lock.lock();
  // Slots before it may have been taken out meanwhile; the entry is found again by its job.
  for (Slot& slot : slots_) {
    if (slot.job.get() == job) slot.state = State::kDone;
  }
  changed_.notify_all();
  return true;
}

bool EntryWorkers::Full() {
  std::lock_guard<std::mutex> lock(mutex_);
  return slots_.size() >= window_;
}

bool EntryWorkers::Empty() {
  std::lock_guard<std::mutex> lock(mutex_);
  return slots_.empty();
}

void EntryWorkers::Add(std::unique_ptr<EntryJob> job) {
  bool waits = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const State state = job->copyPending ? State::kWaiting : State::kDone;
    slots_.push_back(Slot{std::move(job), state});
    waits = state == State::kWaiting;
  }
  // Outside the lock: the worker woken does not block on it at once.
  if (waits) changed_.notify_all();
}

bool EntryWorkers::Holds(const std::string& fileKey) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The key is set before the entry is added and never changed after: reading it while the entry
  // is copied elsewhere is safe.
  return std::any_of(slots_.begin(), slots_.end(),
                     [&fileKey](const Slot& s) { return s.job->fileKey == fileKey; });
}

std::unique_ptr<EntryJob> EntryWorkers::TakeWhenDone() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!slots_.empty() && slots_.front().state != State::kDone) {
    // Without a worker thread, or while it copies the oldest, this thread copies the next one.
    if (!CopyOneWaiting(lock)) {
      changed_.wait(lock, [this] {
        return slots_.front().state == State::kDone ||
               std::any_of(slots_.begin(), slots_.end(),
                           [](const Slot& s) { return s.state == State::kWaiting; });
      });
    }
  }
  if (slots_.empty()) return nullptr;
  std::unique_ptr<EntryJob> job = std::move(slots_.front().job);
  slots_.pop_front();
  return job;
}

std::unique_ptr<EntryJob> EntryWorkers::TakeUncopied() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return slots_.empty() || slots_.front().state != State::kCopying; });
  if (slots_.empty()) return nullptr;
  std::unique_ptr<EntryJob> job = std::move(slots_.front().job);
  slots_.pop_front();
  return job;
}

}  // namespace quarix
