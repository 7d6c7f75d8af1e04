#include "platform/variant_date.h"

#include <chrono>
#include <cmath>
#include <cstdint>

namespace {

constexpr int64_t kSecondsPerDay = 24 * 60 * 60;
// Days from 1 January 1970, the calendar epoch of std::chrono, back to the
// variant date epoch of 30 December 1899.
constexpr int64_t kEpochOffsetDays = 25569;
// Larger magnitudes are far outside the supported years; rejecting them
// first keeps the conversions to integers defined.
constexpr double kMaxMagnitude = 1e7;

}  // namespace

bool breakDownDate(DATE date, BrokenDownDate& out) {
  if (!(std::fabs(date) < kMaxMagnitude)) {
    return false;
  }
  const double wholeDays = std::trunc(date);
  int64_t dayNumber = static_cast<int64_t>(wholeDays);
  int64_t secondOfDay = std::llround(std::fabs(date - wholeDays) * kSecondsPerDay);
  if (secondOfDay >= kSecondsPerDay) {
    // Rounded up to midnight: the next calendar day.
    secondOfDay -= kSecondsPerDay;
    ++dayNumber;
  }

  using namespace std::chrono;
  const sys_days calendarDay{days{dayNumber - kEpochOffsetDays}};
  const year_month_day ymd{calendarDay};
  const int yearNumber = static_cast<int>(ymd.year());
  if (yearNumber < 100 || yearNumber > 9999) {
    return false;
  }
  out.second = static_cast<int>(secondOfDay % 60);
  out.minute = static_cast<int>(secondOfDay / 60 % 60);
  out.hour = static_cast<int>(secondOfDay / 3600);
  out.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  out.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  out.year = yearNumber;
  out.dayOfWeek = static_cast<int>(weekday{calendarDay}.c_encoding());
  out.dayOfYear = static_cast<int>((calendarDay - sys_days{ymd.year() / January / 1}).count()) + 1;
  return true;
}
