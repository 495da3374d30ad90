#pragma once

// Moving a date by calendar units in the Gregorian calendar, in the app's
// time zone. Dates are seconds since the Unix epoch (foundation/Date.h).

#include <cstdint>

namespace CalendarUnit {
constexpr unsigned kYear = 4;
constexpr unsigned kMonth = 8;
constexpr unsigned kDay = 16;
constexpr unsigned kHour = 32;
constexpr unsigned kMinute = 64;
constexpr unsigned kSecond = 128;
constexpr unsigned kWeek = 256;
}  // namespace CalendarUnit

// The date moved by amount units. A month or year step that lands past the
// end of a month ends on its last day (31 January + 1 month: the last day of
// February). Any other unit logs "addCalendar does not support that
// calendarUnit!" and returns the date unchanged.
double TC_dateByAddingCalendarUnits(double date, unsigned unit, std::int64_t amount);
