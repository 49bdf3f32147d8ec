/*
 * Runs posted actions in order on a detached worker, with the queue, the pending set and the
 * worker state all under one mutex. Each action runs with the lock released. A generation number
 * lets StartWorkerLocked hand the queue to a new worker while a stalled one finishes its action
 * and then ends.
 */
#include "display/x11/input_queue.h"

#include <thread>

namespace quarix_display::x11 {

InputQueue::InputQueue(std::chrono::milliseconds stall, std::function<void()> onDone)
    : stall_(stall), onDone_(std::move(onDone)) {
  // The lock is taken because StartWorkerLocked expects it held.
  std::lock_guard<std::mutex> lock(mu_);
  StartWorkerLocked();
}

uint64_t InputQueue::Post(Action action) {
  uint64_t seq;
  {
    std::lock_guard<std::mutex> lock(mu_);
    seq = nextSeq_++;
    queue_.emplace_back(seq, std::move(action));
    pending_.insert(seq);
  }
  cv_.notify_all();
  CheckStall();
  return seq;
}

bool InputQueue::Done(uint64_t seq) {
  std::lock_guard<std::mutex> lock(mu_);
  return pending_.count(seq) == 0;
}

void InputQueue::CheckStall() {
  std::lock_guard<std::mutex> lock(mu_);
  // Only a running action with others waiting behind it counts as a stall.
  if (busy_ && !queue_.empty() && Clock::now() - busySince_ >= stall_) StartWorkerLocked();
}

void InputQueue::StartWorkerLocked() {
  uint64_t generation = ++generation_;
  busy_ = false;
  std::thread([this, generation] { Work(generation); }).detach();
  cv_.notify_all();
}

void InputQueue::Work(uint64_t generation) {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    cv_.wait(lock, [&] { return !queue_.empty() || generation_ != generation; });
    if (generation_ != generation) return;
    auto [seq, action] = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    busySince_ = Clock::now();
    lock.unlock();
    action();
    lock.lock();
    pending_.erase(seq);
    // A replaced worker still erases its seq and calls onDone_, but leaves busy_ to the newer
    // worker.
    bool current = generation_ == generation;
    if (current) busy_ = false;
    lock.unlock();
    onDone_();
    if (!current) return;  // a newer worker took over while this action stalled
    lock.lock();
  }
}

}  // namespace quarix_display::x11
