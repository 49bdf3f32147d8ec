#include "payload/entry_time.h"

namespace quarix {

namespace {

// The offset of local time from UTC at `when`; false when the time conversion cannot say.
bool LocalOffset(time_t when, long* offset, std::tm* local) {
  if (localtime_r(&when, local) == nullptr) return false;
  *offset = local->tm_gmtoff;
  return true;
}

bool SameFields(const std::tm& a, const std::tm& b) {
  return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
         a.tm_hour == b.tm_hour && a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

}  // namespace

time_t EntryCalendarTime(const tm_unz& date) {
  std::tm local{};
  local.tm_sec = static_cast<int>(date.tm_sec);
  local.tm_min = static_cast<int>(date.tm_min);
  local.tm_hour = static_cast<int>(date.tm_hour);
  local.tm_mday = static_cast<int>(date.tm_mday);
  local.tm_mon = static_cast<int>(date.tm_mon);
  local.tm_year = static_cast<int>(date.tm_year > 1900 ? date.tm_year - 1900 : date.tm_year);
  local.tm_isdst = -1;
  // mktime looks at the time zone's file again on every call (a stat per file written). Far from
  // a change of the zone's offset, the local time names exactly one instant: the fields read as
  // UTC, less the offset there, which localtime_r gives without that look. Near a change (a day
  // either side), or where the answer does not read back as the same fields (leap seconds),
  // mktime decides as it always has.
  std::tm fields = local;
  const time_t asUtc = timegm(&fields);  // also brings fields out of range into range
  std::tm seen{};
  long offset = 0;
  long before = 0;
  long after = 0;
  if (asUtc != static_cast<time_t>(-1) && LocalOffset(asUtc, &offset, &seen)) {
    const time_t guess = asUtc - offset;
    if (LocalOffset(guess - 86400, &before, &seen) && LocalOffset(guess + 86400, &after, &seen) &&
        before == offset && after == offset && LocalOffset(guess, &offset, &seen) &&
        offset == before && SameFields(seen, fields)) {
      return guess;
    }
  }
  return std::mktime(&local);
}

bool IsExistingFileNewer(platform::Env& os, const std::string& path, time_t entryTime) {
  platform::FileStatus status;
  if (os.QueryPathInfo(path, &status) != platform::NO_ERROR) return false;
  return status.modificationTime > entryTime;
}

}  // namespace quarix
