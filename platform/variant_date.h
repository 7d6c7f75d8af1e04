// Variant dates broken down into calendar fields.
#pragma once

#include "platform/variant.h"

struct BrokenDownDate {
  int second = 0;     // 0 to 59
  int minute = 0;     // 0 to 59
  int hour = 0;       // 0 to 23
  int day = 0;        // day of the month, 1 to 31
  int month = 0;      // 1 to 12
  int year = 0;       // 100 to 9999
  int dayOfWeek = 0;  // 0 to 6, Sunday is 0
  int dayOfYear = 0;  // 1 to 366
};

// Breaks down `date` (days since 30 December 1899 in the Gregorian calendar,
// the fraction the time of day rounded to the second). For a negative date
// the integer part is the day and the fraction's absolute value the time, so
// -1.25 is 29 December 1899, 06:00. False for NaN and for dates outside the
// years 100 to 9999.
bool breakDownDate(DATE date, BrokenDownDate& out);
