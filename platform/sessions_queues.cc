/*
 * Keeps this process's queues in one table guarded by a mutex, with one condition variable that
 * writers and closers signal. OpenQueue claims a name machine-wide by writing this pid into a lock
 * file under the machine's queues folder, while a flock on a shared guard file serialises the
 * check and claim across processes. WriteQueue appends copies, TakeElement hands out the first in
 * malloc'ed memory, and CloseQueueHandle drops the queue, gives back its name and wakes waiting
 * readers.
 */
#include "platform/sessions_queues.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/machine.h"
#include "platform/object_names.h"
#include "platform/text.h"

namespace platform {
namespace {

struct Element {
  uint32_t pid = 0;
  std::vector<char> data;
};

struct Queue {
  std::string name;      // as given
  std::string lockPath;  // host path of the name's lock file
  std::deque<Element> elements;
  // Set by CloseQueueHandle before it erases the entry, so a reader still holding the shared
  // pointer leaves its wait.
  bool closed = false;
};

struct QueueTable {
  std::mutex mutex;
  // One for all queues: each notify_all wakes every waiting reader, and each rechecks its own
  // queue.
  std::condition_variable arrived;
  std::map<QueueHandle, std::shared_ptr<Queue>> queues;
  // Starts at 1, so 0 is never a handle and FindQueue can return it for none.
  QueueHandle next = 1;
};

QueueTable& Table() {
  static auto* table = new QueueTable;
  return *table;
}

// Signal 0 only tests that the process exists, and EPERM means it exists under another user. Pids
// of 0 or less count as not running, since kill would address process groups for them.
bool ProcessRuns(pid_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

// Serialises the check-free-create sequence of every process of the machine, so that two processes
// never both take a stale name.
class QueuesGuard {
 public:
  explicit QueuesGuard(const std::string& folder) {
    fd_ = open((folder + "/.guard").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~QueuesGuard() {
    if (fd_ >= 0) close(fd_);  // releases the lock
  }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

pid_t ReadOwner(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char text[32] = {};
  ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  // A missing or empty file gives -1, and text that isn't a number gives 0; ProcessRuns treats
  // both as no owner.
  if (got <= 0) return -1;
  return static_cast<pid_t>(std::strtol(text, nullptr, 10));
}

}  // namespace

ApiRet OpenQueue(const std::string& name, QueueHandle* queue) {
  QueueTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  const std::string upper = UpperAscii(name);
  for (const auto& [handle, q] : table.queues) {
    if (UpperAscii(q->name) == upper) return ERROR_QUE_DUPLICATE;
  }
  const std::string folder = CurrentMachine().root + "/queues";
  if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return FromErrno(errno);
  // Held from reading the owner to the rename, so two processes can't both find a stale name free.
  QueuesGuard guard(folder);
  if (!guard.ok()) return FromErrno(errno);
  const std::string path = folder + "/" + ObjectLockFileName(name);
  const pid_t owner = ReadOwner(path);
  // This process's own name is in the table above; a lock with its pid is left from an earlier
  // process that had the same number.
  if (owner != getpid() && ProcessRuns(owner)) return ERROR_QUE_DUPLICATE;
  const std::string tmp = path + ".new";
  // Written to a side file and then renamed over the lock, so another process reads the old pid or
  // the new one, never a partial one. The rename also replaces a stale owner's file.
  int fd = open(tmp.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) return FromErrno(errno);
  const std::string pid = std::to_string(getpid()) + "\n";
  const bool written = write(fd, pid.data(), pid.size()) == static_cast<ssize_t>(pid.size());
  close(fd);
  if (!written || rename(tmp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(tmp.c_str());
    return FromErrno(written ? error : EIO);
  }
  auto q = std::make_shared<Queue>();
  q->name = name;
  q->lockPath = path;
  *queue = table.next++;
  table.queues[*queue] = q;
  return NO_ERROR;
}

ApiRet CloseQueueHandle(QueueHandle queue) {
  QueueTable& table = Table();
  std::shared_ptr<Queue> q;
  {
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.queues.find(queue);
    if (it == table.queues.end()) return ERROR_QUE_INVALID_HANDLE;
    q = it->second;
    q->closed = true;
    table.queues.erase(it);
    QueuesGuard guard(CurrentMachine().root + "/queues");
    // Done under the guard and only when the file still holds this pid, so a name another process
    // has since taken stays its own.
    if (ReadOwner(q->lockPath) == getpid()) unlink(q->lockPath.c_str());
  }
  table.arrived.notify_all();
  return NO_ERROR;
}

QueueHandle FindQueue(const std::string& name) {
  QueueTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  const std::string upper = UpperAscii(name);
  for (const auto& [handle, q] : table.queues) {
    if (UpperAscii(q->name) == upper) return handle;
  }
  return 0;
}

bool WriteQueue(QueueHandle queue, uint32_t pid, const void* data, uint32_t length) {
  QueueTable& table = Table();
  {
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.queues.find(queue);
    if (it == table.queues.end()) return false;
    Element element;
    element.pid = pid;
    element.data.assign(static_cast<const char*>(data), static_cast<const char*>(data) + length);
    it->second->elements.push_back(std::move(element));
  }
  table.arrived.notify_all();
  return true;
}

ApiRet TakeElement(QueueHandle queue, bool wait, RequestData* request, uint32_t* length,
                   void** element) {
  QueueTable& table = Table();
  std::unique_lock<std::mutex> lock(table.mutex);
  auto it = table.queues.find(queue);
  if (it == table.queues.end()) return ERROR_QUE_INVALID_HANDLE;
  std::shared_ptr<Queue> q = it->second;
  if (q->elements.empty() && !wait) return ERROR_QUE_EMPTY;
  table.arrived.wait(lock, [&] { return q->closed || !q->elements.empty(); });
  // Reached empty only after a close; a closed queue with elements left still hands them out.
  if (q->elements.empty()) return ERROR_QUE_INVALID_HANDLE;
  Element first = std::move(q->elements.front());
  q->elements.pop_front();
  // At least one byte, so an empty element still yields a non-null pointer that FreeMem accepts.
  void* memory = std::malloc(first.data.empty() ? 1 : first.data.size());
  if (memory == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  if (!first.data.empty()) std::memcpy(memory, first.data.data(), first.data.size());
  request->pid = first.pid;
  request->data = 0;
  *length = static_cast<uint32_t>(first.data.size());
  *element = memory;
  return NO_ERROR;
}

}  // namespace platform
