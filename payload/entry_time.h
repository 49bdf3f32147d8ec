// Entry dates of a package archive against files on disk.
#ifndef QUARIX_PAYLOAD_ENTRY_TIME_H_
#define QUARIX_PAYLOAD_ENTRY_TIME_H_

#include <ctime>
#include <string>

#include "platform/file.h"
#include "unzip.h"

namespace quarix {

// The entry date as local calendar time (years above 1900 are taken as full years; daylight saving
// left to the time conversion).
time_t EntryCalendarTime(const tm_unz& date);

// True when a file of that path exists and its modification time is strictly later than the entry's
// date.
bool IsExistingFileNewer(const std::string& path, const tm_unz& date);

// Closes the file just written for an entry, setting its access and modification times to the
// entry's date first (File::CloseWithTimes): the result of the close.
platform::ApiRet CloseWithEntryTime(platform::File* file, const tm_unz& date);

}  // namespace quarix

#endif  // QUARIX_PAYLOAD_ENTRY_TIME_H_
