// Waiting for something to happen in another thread or process, with a time-out, instead of
// sleeping a fixed time and hoping it did.
#ifndef QUARIX_TESTING_WAIT_H_
#define QUARIX_TESTING_WAIT_H_

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

namespace quarix::testing {

// Polls `condition` until it holds (true) or `timeout` has passed (false).
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Waits until process `pid` executes the host file `path` (its /proc/PID/exe names that file), so
// that the file is busy from then on. False after the time-out or when the process ended.
bool WaitUntilExecuting(pid_t pid, const std::string& path,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace quarix::testing

#endif  // QUARIX_TESTING_WAIT_H_
