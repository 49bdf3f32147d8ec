// The free space of a drive, as start-up and the destination page's drive list see it.
#ifndef QUARIX_CORE_FREE_SPACE_H_
#define QUARIX_CORE_FREE_SPACE_H_

#include <cstdint>

namespace quarix {

// Free space of a drive by number (1 = A:, 3 = C:) in whole MiB (1,048,576 bytes), 0 when it cannot
// be queried. Hard-error pop-ups are off during the query. Any thread.
uint32_t QueryFreeMegabytes(uint32_t drive);

}  // namespace quarix

#endif  // QUARIX_CORE_FREE_SPACE_H_
