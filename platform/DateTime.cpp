/*
 * Converts between TDateTime (days since 30.12.1899 as a double, the fraction being the time of
 * day) and calendar fields, time_t values and text. DaysFromCivil and CivilFromDays count days
 * from 1970-01-01 in a year that starts in March. Every conversion then shifts by
 * DaysFromCivil(1899, 12, 30). DecodeDateTime is the one way from a TDateTime to fields, and
 * DateOf, DayOfWeek, ToTimeT and every formatter go through it.
 */
#include "platform/DateTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/StationClock.h"

namespace platform {
namespace {

// Days of the civil date since 1970-01-01 (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Counting years from March puts the leap day at the end of the year, so January and February
  // belong to the year before.
  y -= m <= 2;
  // Floor division, so negative years fall into the era below.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day within the March-based year: 1 March gives 0, and 1 January gives (153*10+2)/5 = 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01: y = 1969, era = 4, doe = 135080, and 4*146097 + 135080 = 719468, so the result
  // is 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes away the leap days within the 400-year era to find the year in it.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  // Turns the March-based month index back into 1..12.
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

std::string Two(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

}  // namespace

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  // 1900 is not a leap year, but 2000 is.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

TDateTime EncodeDate(int year, int month, int day) {
  // The fields are not checked; 31.12.1899 gives 1.
  return static_cast<double>(DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 30));
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
  // The time of day as a fraction of a day: its milliseconds over kMSecsPerDay.
  return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / kMSecsPerDay;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
  return EncodeDate(year, month, day) + EncodeTime(hour, minute, second, msec);
}

DecodedDateTime DecodeDateTime(TDateTime dt) {
  // NaN decodes as 30.12.1899 00:00. The upper bound is one millisecond short of kEndDateTime, so
  // rounding cannot reach it.
  if (std::isnan(dt)) dt = 0;
  dt = std::clamp(dt, kMinDateTime, kEndDateTime - 1 / kMSecsPerDay);
  const auto total = static_cast<int64_t>(std::llround(dt * kMSecsPerDay));
  const auto msPerDay = static_cast<int64_t>(kMSecsPerDay);
  int64_t days = total / msPerDay;
  int64_t ms = total % msPerDay;
  // Days are floored, so -0.25 decodes as 29.12.1899 18:00.
  if (ms < 0) {
    ms += msPerDay;
    --days;
  }
  DecodedDateTime r;
  int y = 0;
  unsigned m = 0, d = 0;
  CivilFromDays(days + DaysFromCivil(1899, 12, 30), y, m, d);
  r.year = static_cast<uint16_t>(y);
  r.month = static_cast<uint16_t>(m);
  r.day = static_cast<uint16_t>(d);
  r.hour = static_cast<uint16_t>(ms / 3600000);
  r.minute = static_cast<uint16_t>(ms / 60000 % 60);
  r.second = static_cast<uint16_t>(ms / 1000 % 60);
  r.msec = static_cast<uint16_t>(ms % 1000);
  return r;
}

TDateTime DateOf(TDateTime dt) {
  const DecodedDateTime d = DecodeDateTime(dt);
  return EncodeDate(d.year, d.month, d.day);
}

int DayOfWeek(TDateTime dt) {
  // 30.12.1899 was a Saturday.
  const auto days = static_cast<int64_t>(std::floor(DateOf(dt)));
  // Saturday (days = 0) gives 7, so 1 is Sunday. The second modulo keeps negative day counts in
  // 0..6.
  return static_cast<int>(((days + 6) % 7 + 7) % 7) + 1;
}

TDateTime FromTimeT(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec);
}

std::time_t ToTimeT(TDateTime dt) {
  const DecodedDateTime d = DecodeDateTime(dt);
  std::tm local{};
  local.tm_year = d.year - 1900;
  local.tm_mon = d.month - 1;
  local.tm_mday = d.day;
  local.tm_hour = d.hour;
  local.tm_min = d.minute;
  local.tm_sec = d.second;
  // -1 lets mktime decide whether daylight saving time applies.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

TDateTime Now() { return StationClock().Now(); }

// Quoted text is copied as it stands, and an unclosed quote runs to the end. "m" is always the
// month and "n" the minute. A single letter is unpadded and a doubled one gives two digits, so
// "d.m.yy" on 5.3.2024 gives "5.3.24".
std::string FormatDateTime(const std::string& format, TDateTime dt) {
  const DecodedDateTime d = DecodeDateTime(dt);
  std::string out;
  std::size_t i = 0;
  auto starts = [&](const char* token) { return format.compare(i, std::char_traits<char>::length(token), token) == 0; };
  while (i < format.size()) {
    if (format[i] == '"') {
      const std::size_t close = format.find('"', i + 1);
      const std::size_t stop = close == std::string::npos ? format.size() : close;
      out.append(format, i + 1, stop - i - 1);
      i = stop + 1;
    } else if (starts("yyyy")) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%04d", d.year);
      out += buf;
      i += 4;
    } else if (starts("yy")) {
      out += Two(d.year % 100);
      i += 2;
    } else if (starts("zzz")) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%03d", d.msec);
      out += buf;
      i += 3;
    } else if (format[i] == 'm' || format[i] == 'd' || format[i] == 'h' || format[i] == 'n' || format[i] == 's') {
      const char c = format[i];
      const int v = c == 'm' ? d.month : c == 'd' ? d.day : c == 'h' ? d.hour : c == 'n' ? d.minute : d.second;
      // Only pairs are taken, so "mmm" gives a two-digit month followed by an unpadded one.
      const bool pair = i + 1 < format.size() && format[i + 1] == c;
      out += pair ? Two(v) : std::to_string(v);
      i += pair ? 2 : 1;
    } else {
      out += format[i++];
    }
  }
  return out;
}

// The fixed formats, written digit by digit: every report slot carries two
// of them.
namespace {

// Two-digit fields (four for the one at `fullYear`) joined by `between`
// (nothing when it is 0).
std::string Fields(std::initializer_list<int> fields, char between, int fullYear = -1) {
  // The widest output is three fields with a four-digit year and two separators: 10 characters.
  char buf[16];
  char* at = buf;
  int i = 0;
  for (const int v : fields) {
    if (i > 0 && between != 0) *at++ = between;
    // Only the field at fullYear gets its thousands and hundreds digits; the others keep their
    // last two digits.
    if (i++ == fullYear) {
      *at++ = static_cast<char>('0' + v / 1000);
      *at++ = static_cast<char>('0' + v / 100 % 10);
    }
    *at++ = static_cast<char>('0' + v / 10 % 10);
    *at++ = static_cast<char>('0' + v % 10);
  }
  return std::string(buf, at);
}

}  // namespace

std::string FormatDate(TDateTime dt) {
  const DecodedDateTime d = DecodeDateTime(dt);
  // 5.3.2024 gives "05.03.2024".
  return Fields({d.day, d.month, d.year}, '.', 2);
}

std::string FormatTime(TDateTime dt) {
  const DecodedDateTime d = DecodeDateTime(dt);
  return Fields({d.hour, d.minute, d.second}, ':');
}

std::string FormatHourMinute(TDateTime dt) {
  const DecodedDateTime d = DecodeDateTime(dt);
  return Fields({d.hour, d.minute}, ':');
}

std::string FormatShortDate(TDateTime dt) {
  const DecodedDateTime d = DecodeDateTime(dt);
  return Fields({d.day, d.month, d.year % 100}, '.');
}

std::string FormatMonthDay(TDateTime dt) {
  const DecodedDateTime d = DecodeDateTime(dt);
  // With no separator, 5 March gives "0305".
  return Fields({d.month, d.day}, 0);
}

}  // namespace platform
