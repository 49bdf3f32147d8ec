// The queue table behind the session service: queues of this process, their names taken system-wide
// through lock files under the machine, and the elements written into them.
#ifndef QUARIX_PLATFORM_SESSIONS_QUEUES_H_
#define QUARIX_PLATFORM_SESSIONS_QUEUES_H_

#include <cstdint>
#include <string>

#include "platform/sessions.h"

namespace platform {

// Takes `name` for this process (MACHINE/queues/NAME.lock holding the owner's pid; a lock whose
// owner no longer runs is freed) and opens an empty queue. ERROR_QUE_DUPLICATE when a live process,
// this one included, holds the name.
ApiRet OpenQueue(const std::string& name, QueueHandle* queue);
// Closes the queue, wakes readers with ERROR_QUE_INVALID_HANDLE and frees the name.
ApiRet CloseQueueHandle(QueueHandle queue);
// The handle of an open queue of this process by name (compared without regard to case), or 0.
QueueHandle FindQueue(const std::string& name);
// Appends an element (copied) to an open queue; false when the queue is gone.
bool WriteQueue(QueueHandle queue, uint32_t pid, const void* data, uint32_t length);
// Takes the first element: waits for one with DCWW_WAIT, ERROR_QUE_EMPTY without. *element is
// malloc'ed memory that the reader releases with FreeMem.
ApiRet TakeElement(QueueHandle queue, bool wait, RequestData* request, uint32_t* length,
                   void** element);

inline constexpr ApiRet ERROR_QUE_EMPTY = 342;

}  // namespace platform

#endif  // QUARIX_PLATFORM_SESSIONS_QUEUES_H_
