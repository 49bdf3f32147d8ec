// Entry dates of a package archive against files on disk.
#ifndef QUARIX_PAYLOAD_ENTRY_TIME_H_
#define QUARIX_PAYLOAD_ENTRY_TIME_H_

#include <ctime>
#include <string>

#include "unzip.h"

namespace quarix {

// The entry date as local calendar time (years above 1900 are taken as full years; daylight saving
// left to the time conversion).
time_t EntryCalendarTime(const tm_unz& date);

// True when a file of that path exists and its modification time is strictly later than the entry's
// date.
bool IsExistingFileNewer(const std::string& path, const tm_unz& date);

// Sets the file's access and modification times to the entry's date; 0, or the OS/2 code of the
// failure.
int SetFileTimeFromEntry(const std::string& path, const tm_unz& date);

}  // namespace quarix

#endif  // QUARIX_PAYLOAD_ENTRY_TIME_H_
