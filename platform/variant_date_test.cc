/*
 * Checks breakDownDate in two tables: dates with the fields they must give, and values it must
 * refuse. Each accepted date is flattened to one line of text, so a single comparison covers all
 * eight fields. The tables meet at the ends of the range: -657434 and 2958465 are the first and
 * last accepted days, and their outer neighbours are refused.
 */
#include "platform/variant_date.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Gives a fraction of a day, not a count: 10:05:09 is 36309 / 86400.0, about 0.42. A negative date
// needs it subtracted, because the time is the fraction's absolute value.
constexpr double secondsOfDay(int hour, int minute, int second) {
  return (hour * 3600 + minute * 60 + second) / 86400.0;
}

std::string fieldsText(const BrokenDownDate& fields) {
  return std::to_string(fields.year) + "-" + std::to_string(fields.month) + "-" +
         std::to_string(fields.day) + " " + std::to_string(fields.hour) + ":" +
         std::to_string(fields.minute) + ":" + std::to_string(fields.second) + " weekday " +
         std::to_string(fields.dayOfWeek) + " yearday " + std::to_string(fields.dayOfYear);
}

TEST(VariantDateTest, BreaksDownDates) {
  struct Case {
    DATE date;
    const char* expected;
  };
  const Case cases[] = {
      {42822 + secondsOfDay(10, 5, 9), "2017-3-28 10:5:9 weekday 2 yearday 87"},
      {0, "1899-12-30 0:0:0 weekday 6 yearday 364"},
      {42735 + secondsOfDay(23, 59, 59), "2016-12-31 23:59:59 weekday 6 yearday 366"},
      {61, "1900-3-1 0:0:0 weekday 4 yearday 60"},
      // Before 1900 the integer part is the day, the fraction the time.
      {-45103 - secondsOfDay(12, 30, 0), "1776-7-4 12:30:0 weekday 4 yearday 186"},
      {-1.25, "1899-12-29 6:0:0 weekday 5 yearday 363"},
      {-0.5, "1899-12-30 12:0:0 weekday 6 yearday 364"},
      // Times round to the nearest second, midnight into the next day.
      {42822 + secondsOfDay(10, 5, 9) + 0.4 / 86400, "2017-3-28 10:5:9 weekday 2 yearday 87"},
      {42822.9999999, "2017-3-29 0:0:0 weekday 3 yearday 88"},
      {-657434, "100-1-1 0:0:0 weekday 5 yearday 1"},
      {2958465 + secondsOfDay(23, 59, 59), "9999-12-31 23:59:59 weekday 5 yearday 365"},
  };
  for (const Case& c : cases) {
    BrokenDownDate fields;
    // Stops at the first refused date, whose fields would still hold their defaults.
    ASSERT_TRUE(breakDownDate(c.date, fields)) << c.date;
    EXPECT_EQ(fieldsText(fields), c.expected) << c.date;
  }
}

TEST(VariantDateTest, RejectsDatesOutOfRange) {
  // NaN, the infinities and 1e300 fail the magnitude check; 2958466 and -657435 pass it and are
  // refused by year, 10000 and 99.
  const DATE dates[] = {std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(),
                        2958466,
                        -657435,
                        1e300};
  for (const DATE date : dates) {
    BrokenDownDate fields;
    EXPECT_FALSE(breakDownDate(date, fields)) << date;
  }
}

}  // namespace
