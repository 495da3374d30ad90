/*
 * Converts between epoch seconds and date texts in the app's time zone, an offset held in an
 * atomic that starts as the system's. formatDate shifts the time by the offset, splits it into
 * whole days and seconds of the day, and turns the days into year, month and day; parseDate reads
 * the fields by the same pattern letters and runs the arithmetic backwards, subtracting the
 * offset. Both walk the pattern left to right, matching a letter group or else one literal
 * character.
 */
#include "Date.h"

#include <atomic>
#include <cmath>
#include <ctime>

namespace foundation {

namespace {

int systemOffset() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Seconds east of UTC, including any daylight time in force when it is first read.
    return int(local.tm_gmtoff);
}

std::atomic<int>& offsetSlot() {
    // Made on first use, whether by a read or a set.
    static std::atomic<int> offset{systemOffset()};
    return offset;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March, so the leap day ends the year: 2000-03-01 gives era 5, yoe 0,
    // doy 0, so 5 × 146097 − 719468 = 11017 days.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}

void civilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = (long long)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
}

std::string twoDigits(long long n) {
    std::string s = std::to_string(n);
    return s.size() < 2 ? "0" + s : s;
}

}  // namespace

int timeZoneOffset() { return offsetSlot().load(); }
void setTimeZoneOffset(int seconds) { offsetSlot().store(seconds); }

std::string formatDate(double epochSeconds, const std::string& pattern) {
    const long long t = (long long)std::floor(epochSeconds) + timeZoneOffset();
    long long days = t / 86400;
    // A time before the epoch leaves a negative remainder: t = −1 gives days 0 and rest −1,
    // corrected to day −1 at 86399 seconds, 23:59:59 on 1969-12-31.
    long long rest = t % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    long long y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        auto starts = [&](const char* p) { return pattern.compare(i, std::char_traits<char>::length(p), p) == 0; };
        // Groups are tried in this order; a letter that starts no group, such as a lone M, is
        // copied as it stands.
        if (starts("yyyy")) { out += std::to_string(y); i += 4; }
        else if (starts("MM")) { out += twoDigits(m); i += 2; }
        else if (starts("dd")) { out += twoDigits(d); i += 2; }
        else if (starts("HH")) { out += twoDigits(rest / 3600); i += 2; }
        else if (starts("mm")) { out += twoDigits(rest / 60 % 60); i += 2; }
        else if (starts("ss")) { out += twoDigits(rest % 60); i += 2; }
        else out += pattern[i++];
    }
    return out;
}

std::optional<double> parseDate(const std::string& text, const std::string& pattern) {
    long long y = 1970, mo = 1, d = 1, h = 0, mi = 0, s = 0;
    std::size_t t = 0;
    auto number = [&](std::size_t digits, long long& out) {
        // t never passes text.size(): a literal moves it past one character only when the match
        // succeeds, otherwise the parse stops, so this subtraction cannot wrap.
        if (text.size() - t < digits) return false;
        long long n = 0;
        for (std::size_t k = 0; k < digits; ++k) {
            const char c = text[t + k];
            // A field takes exactly its width in digits: "5" for MM fails, "05" is read.
            if (c < '0' || c > '9') return false;
            n = n * 10 + (c - '0');
        }
        t += digits;
        out = n;
        return true;
    };
    for (std::size_t i = 0; i < pattern.size();) {
        auto starts = [&](const char* p) { return pattern.compare(i, std::char_traits<char>::length(p), p) == 0; };
        bool ok = true;
        if (starts("yyyy")) { ok = number(4, y); i += 4; }
        else if (starts("MM")) { ok = number(2, mo); i += 2; }
        else if (starts("dd")) { ok = number(2, d); i += 2; }
        else if (starts("HH")) { ok = number(2, h); i += 2; }
        else if (starts("mm")) { ok = number(2, mi); i += 2; }
        else if (starts("ss")) { ok = number(2, s); i += 2; }
        else {
            ok = t < text.size() && text[t] == pattern[i];
            ++t;
            ++i;
        }
        if (!ok) return std::nullopt;
    }
    // The whole text must be used up, so characters left after the pattern make it fail.
    if (t != text.size() || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
    const long long days = daysFromCivil(y, unsigned(mo), unsigned(d));
    // Subtracting the offset turns local time back into UTC: at an offset of 3600, "1970-01-01
    // 01:00:00" gives 0.
    return double(days * 86400 + h * 3600 + mi * 60 + s - timeZoneOffset());
}

}  // namespace foundation
