#pragma once
// Date-time as the system keeps it: days since 30.12.1899 00:00 local time,
// the time of day as the fraction.
#include <cstdint>
#include <ctime>
#include <string>

using TDateTime = double;

namespace platform {

// The seven fields the engine keeps of a decoded date-time.
struct DecodedDateTime {
  uint16_t year = 1899, month = 12, day = 30;
  uint16_t hour = 0, minute = 0, second = 0, msec = 0;
};

constexpr double kMSecsPerDay = 86400000.0;

// The dates the system keeps: 01.01.0001 00:00 up to, not including,
// 01.01.10000 (31.12.9999 is the last day).
constexpr TDateTime kMinDateTime = -693593.0;
constexpr TDateTime kEndDateTime = 2958466.0;

// Civil date to days since 30.12.1899 (no check of the fields).
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec = 0);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec = 0);
bool IsValidDate(int year, int month, int day);
int DaysInMonth(int year, int month);

// Decoded to the nearest millisecond; a time that rounds to 24:00 is the next
// day. A value outside the dates the system keeps (a damaged file, an
// overflowed sum) decodes as the nearest end of them, NaN as 30.12.1899.
DecodedDateTime DecodeDateTime(TDateTime dt);

// Whole days (the date part, rounded toward minus infinity).
TDateTime DateOf(TDateTime dt);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime dt);

// The station's time: the machine's local time unless QEN_CLOCK sets
// another clock (StationClock.h).
TDateTime Now();
TDateTime FromTimeT(std::time_t t);
std::time_t ToTimeT(TDateTime dt);

// "dd.mm.yyyy", "hh:nn:ss", "hh:nn", "dd.mm.yy", "mmdd".
std::string FormatDate(TDateTime dt);
std::string FormatTime(TDateTime dt);
std::string FormatHourMinute(TDateTime dt);
std::string FormatShortDate(TDateTime dt);
std::string FormatMonthDay(TDateTime dt);

// A format of the tokens yyyy, yy, mm, m, dd, d, hh, h, nn, n, ss, s, zzz;
// any other character, or text in double quotes, is copied as it stands.
std::string FormatDateTime(const std::string& format, TDateTime dt);

}  // namespace platform
