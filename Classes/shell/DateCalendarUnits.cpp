/*
 * Years and months are moved through the local civil date, so the time of day survives. Days,
 * weeks, hours, minutes and seconds add a fixed count of seconds.
 */
#include "shell/DateCalendarUnits.h"

#include <chrono>
#include <cmath>

#include "foundation/Date.h"
#include "foundation/Log.h"

namespace {

// Adds months to the local civil date of date, keeping the time of day.
double addMonths(double date, std::int64_t months) {
    using namespace std::chrono;
    const double local = date + foundation::timeZoneOffset();
    // floor, not truncation, keeps dates before the epoch on the correct day.
    const double dayStart = std::floor(local / 86400.0) * 86400.0;
    const double timeOfDay = local - dayStart;
    const year_month_day ymd{sys_days{days{static_cast<std::int64_t>(dayStart / 86400.0)}}};
    // Stepping from the first of the month never makes an invalid date; the day is clamped
    // afterwards. Example: 31 January 2023 plus one month becomes 1 February, whose last day is
    // 28, giving 28 February at the same time of day.
    year_month_day moved = year_month_day{ymd.year(), ymd.month(), day{1}} + std::chrono::months{months};
    const year_month_day_last last{moved.year(), month_day_last{moved.month()}};
    const day d = ymd.day() > last.day() ? last.day() : ymd.day();
    moved = year_month_day{moved.year(), moved.month(), d};
    const double movedDay = double(sys_days{moved}.time_since_epoch().count()) * 86400.0;
    return movedDay + timeOfDay - foundation::timeZoneOffset();
}

}  // namespace

double TC_dateByAddingCalendarUnits(double date, unsigned unit, std::int64_t amount) {
    const double n = double(amount);
    switch (unit) {
    // A year is taken as twelve months, so 29 February plus one year lands on 28 February.
    case CalendarUnit::kYear: return addMonths(date, amount * 12);
    case CalendarUnit::kMonth: return addMonths(date, amount);
    case CalendarUnit::kDay: return date + n * 86400;
    case CalendarUnit::kHour: return date + n * 3600;
    case CalendarUnit::kMinute: return date + n * 60;
    case CalendarUnit::kSecond: return date + n;
    case CalendarUnit::kWeek: return date + n * 7 * 86400;
    default:
        foundation::log("addCalendar does not support that calendarUnit!");
        return date;
    }
}
