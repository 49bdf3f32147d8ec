// The copying of entries' data on both cores, handed back in the order the entries were handed in.
//
// The thread that walks the archive prepares each entry in archive order (its log records written
// ahead of its data) and adds it here; a worker thread of its own copies the data of the entries
// that wait for a copy, oldest first, while the walking thread prepares the next ones. The walking
// thread takes the entries back out oldest first, and while the oldest is not done it copies a
// waiting one itself rather than wait: two entries are copied at once, and what the user and the
// log see next keeps the archive's order.
//
// Threads: every call from the walking thread; the copy function runs on the worker thread or on
// the walking thread, never twice for one entry. Memory: at most `window` entries in flight, each
// holding its open file.
#ifndef QUARIX_PAYLOAD_ENTRY_WORKERS_H_
#define QUARIX_PAYLOAD_ENTRY_WORKERS_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "payload/entry_job.h"
#include "platform/env.h"

namespace quarix {

class EntryWorkers {
 public:
  using Copy = std::function<void(EntryJob*)>;

  // Starts the worker thread through `env` (when the system refuses it, the walking thread copies
  // every entry itself). `copy` must be safe to run on the worker thread while the walking thread
  // prepares other entries.
  EntryWorkers(platform::Env& env, size_t window, Copy copy);
  // Ends the worker thread and waits until it no longer uses this object. Every entry added must
  // have been taken out.
  ~EntryWorkers();
  EntryWorkers(const EntryWorkers&) = delete;
  EntryWorkers& operator=(const EntryWorkers&) = delete;

  // `window` entries are in flight: take the oldest out before adding another.
  bool Full();
  bool Empty();
  // Adds the next entry in archive order; job->copyPending says whether it waits for a copy.
  void Add(std::unique_ptr<EntryJob> job);
  // Whether an entry in flight writes the file `fileKey` names (EntryJob::fileKey).
  bool Holds(const std::string& fileKey);
  // The oldest entry once its copy is done, copying waiting entries on this thread meanwhile; null
  // when none is in flight.
  std::unique_ptr<EntryJob> TakeWhenDone();
  // The oldest entry as it is: a copy that has not started never will (job->copyPending stays set);
  // one that runs is waited for. Null when none is in flight.
  std::unique_ptr<EntryJob> TakeUncopied();

 private:
  enum class State { kWaiting, kCopying, kDone };
  struct Slot {
    std::unique_ptr<EntryJob> job;
    State state;
  };

  static void Run(void* self);
  void Work();
  // Copies the oldest waiting entry on this thread; false when none waits. Holds `lock` on entry
  // and on return, not during the copy.
  bool CopyOneWaiting(std::unique_lock<std::mutex>& lock);

  const size_t window_;
  const Copy copy_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Slot> slots_;
  bool closing_ = false;
  bool running_ = false;  // the worker thread runs and may use this object
};

}  // namespace quarix

#endif  // QUARIX_PAYLOAD_ENTRY_WORKERS_H_
