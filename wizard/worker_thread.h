// The wizard's worker threads: the install run, the update check and the text viewer, each on a new
// thread of its own with a small fixed stack, as the system the installer comes from starts them.
#ifndef QUARIX_WIZARD_WORKER_THREAD_H_
#define QUARIX_WIZARD_WORKER_THREAD_H_

#include <chrono>
#include <cstddef>

namespace quarix {

// The stack every worker starts with (platform::Env::CreateThread gives sanitizer builds more); the
// worker code itself keeps its buffers on the heap.
inline constexpr std::size_t kWorkerStackBytes = 32768;

using WorkerEntry = void (*)(void* argument);

// Starts entry(argument) on a new detached thread with a stack of kWorkerStackBytes. False when the
// system refused the thread (entry then never runs). Any thread.
bool StartWorkerThread(WorkerEntry entry, void* argument);

// Workers started that have not returned yet. A process that ends while one still runs must end
// without running static destructors, which the worker may still use.
int RunningWorkers();

// Waits until no worker runs; false when one still runs after `timeout` (tests, and the program's
// end).
bool WaitForWorkers(std::chrono::milliseconds timeout);

}  // namespace quarix

#endif  // QUARIX_WIZARD_WORKER_THREAD_H_
