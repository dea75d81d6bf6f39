/*
 * Converts between calendar fields and seconds since 1970, and reads and writes the fixed
 * 19-character text form. Both conversions go through a day number and count years from March,
 * which puts the leap day at the end of the year. The conversions take fields as given; Parse is
 * where dates are checked against the calendar.
 */
#include "engine/core/Clock.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace eng {
namespace {
bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
int DaysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}
// Days from 1970-01-01 to y-m-d (negative before).
int64_t DaysFromCivil(int y, int m, int d) {
    // January and February belong to the March-based year before: 2024-02-29 counts in 2023.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. Subtracting 399 makes the division round down for
    // negative years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Zero-based day of the March-based year: 1 March gives 2 / 5 = 0, 1 April gives 155 / 5 = 31.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
}  // namespace

int LocalDateTime::DayOfYear() const {
    int n = day;
    for (int m = 1; m < month; ++m) n += DaysInMonth(year, m);
    return n;
}

int64_t LocalDateTime::ToSeconds() const {
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

LocalDateTime LocalDateTime::FromSeconds(int64_t s) {
    // Rounds down so that the time of day is never negative: -1 s gives day -1 and rem 86399,
    // which is 1969-12-31T23:59:59.
    int64_t days = s >= 0 ? s / 86400 : (s - 86399) / 86400;
    int64_t rem = s - days * 86400;
    // civil_from_days, inverse of DaysFromCivil.
    int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing. The era's last day, 146096, gives 145999 / 365 =
    // 399, not 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    LocalDateTime t;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
    t.hour = static_cast<int>(rem / 3600);
    t.minute = static_cast<int>(rem / 60 % 60);
    t.second = static_cast<int>(rem % 60);
    return t;
}

std::string LocalDateTime::ToString() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute,
                  second);
    return buf;
}

std::optional<LocalDateTime> LocalDateTime::Parse(std::string_view text) {
    // Exactly YYYY-MM-DDTHH:MM:SS.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':')
        return std::nullopt;
    auto num = [&](size_t pos, size_t len, int& out) {
        auto r = std::from_chars(text.data() + pos, text.data() + pos + len, out);
        // The number must fill its field, so "7 " is refused.
        return r.ec == std::errc() && r.ptr == text.data() + pos + len;
    };
    LocalDateTime t;
    if (!num(0, 4, t.year) || !num(5, 2, t.month) || !num(8, 2, t.day) || !num(11, 2, t.hour) ||
        !num(14, 2, t.minute) || !num(17, 2, t.second))
        return std::nullopt;
    // The month is tested before the day because DaysInMonth indexes its table by month.
    // 2023-02-29 is refused, 2024-02-29 accepted.
    if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > DaysInMonth(t.year, t.month) || t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

LocalDateTime SystemClock::Now() const {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace eng
