// Entry dates of a package archive against files on disk.
#ifndef QUARIX_PAYLOAD_ENTRY_TIME_H_
#define QUARIX_PAYLOAD_ENTRY_TIME_H_

#include <ctime>
#include <string>

#include "platform/env.h"
#include "unzip.h"

namespace quarix {

// The entry date as local calendar time (years above 1900 are taken as full years; daylight saving
// left to the time conversion): what mktime gives for it. Any thread.
time_t EntryCalendarTime(const tm_unz& date);

// True when a file of that path exists in `os` and its modification time is strictly later than
// `entryTime` (EntryCalendarTime of the entry's date).
bool IsExistingFileNewer(platform::Env& os, const std::string& path, time_t entryTime);

}  // namespace quarix

#endif  // QUARIX_PAYLOAD_ENTRY_TIME_H_
