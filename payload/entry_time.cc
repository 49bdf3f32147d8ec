#include "payload/entry_time.h"

#include "platform/env.h"

namespace quarix {

time_t EntryCalendarTime(const tm_unz& date) {
  std::tm local{};
  local.tm_sec = static_cast<int>(date.tm_sec);
  local.tm_min = static_cast<int>(date.tm_min);
  local.tm_hour = static_cast<int>(date.tm_hour);
  local.tm_mday = static_cast<int>(date.tm_mday);
  local.tm_mon = static_cast<int>(date.tm_mon);
  local.tm_year = static_cast<int>(date.tm_year > 1900 ? date.tm_year - 1900 : date.tm_year);
  local.tm_isdst = -1;
  return std::mktime(&local);
}

bool IsExistingFileNewer(const std::string& path, const tm_unz& date) {
  platform::FileStatus status;
  if (platform::Os().QueryPathInfo(path, &status) != platform::NO_ERROR) return false;
  return status.modificationTime > EntryCalendarTime(date);
}

platform::ApiRet CloseWithEntryTime(platform::File* file, const tm_unz& date) {
  const time_t when = EntryCalendarTime(date);
  return file->CloseWithTimes(when, when);
}

}  // namespace quarix
