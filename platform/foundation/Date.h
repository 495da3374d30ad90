#pragma once

// Dates as seconds since the Unix epoch, shown in the app's time zone.

#include <optional>
#include <string>

namespace foundation {

// The app's time zone as an offset from UTC in seconds; the system's by default.
int timeZoneOffset();
void setTimeZoneOffset(int seconds);

// Formats with the pattern letters yyyy, MM, dd, HH, mm, ss; other characters
// stand as they are.
std::string formatDate(double epochSeconds, const std::string& pattern);
// Reads a text written in such a pattern; nothing when it does not match.
std::optional<double> parseDate(const std::string& text, const std::string& pattern);

}  // namespace foundation
