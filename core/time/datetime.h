#pragma once
// Desktop date-time: a double counting days from 1899-12-30, the time of day as
// the fraction. This module is the one place that converts it to and from Qt's
// date types.

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstdint>

using TDateTime = double;

constexpr double kMinutesPerDay = 1440.0;
constexpr double kSecondsPerDay = 86400.0;
constexpr double kMsecPerDay = 86400000.0;
// 1970-01-01 as a desktop date-time.
constexpr TDateTime kUnixEpochDate = 25569.0;

// The first and last day the system handles: 0001-01-01 and 9999-12-31.
constexpr TDateTime kMinDate = -693593.0;
constexpr TDateTime kMaxDate = 2958465.0;

// True for a finite date-time whose day lies in the years 1 to 9999.
bool IsValidDateTime(TDateTime t);

// Whole days from 1899-12-30 for a civil date (proleptic Gregorian).
int32_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(int32_t days, int& year, int& month, int& day);

bool IsValidDate(int year, int month, int day);
// Date part; 0 for an impossible date (callers check with IsValidDate first).
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second = 0, int msec = 0);
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0,
                         int second = 0, int msec = 0);
// Year, month and day 0 for a date-time that IsValidDateTime refuses.
void DecodeDate(TDateTime t, int& year, int& month, int& day);
// Time of day rounded to the nearest millisecond; 0 for a value that is not finite.
void DecodeTime(TDateTime t, int& hour, int& minute, int& second, int& msec);

TDateTime DateOf(TDateTime t);   // midnight of the day of t
TDateTime TimeOf(TDateTime t);   // time of day of t, 0 <= result < 1
// 1 = Sunday ... 7 = Saturday; a refused date-time counts as day 0 (7).
int DayOfTheWeek(TDateTime t);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

QDate DateTimeToQDate(TDateTime t);
QTime DateTimeToQTime(TDateTime t);
// Wall-clock conversion; the QDateTime is in UTC (no time zone rules) so that no
// daylight gap can move a bar.
QDateTime DateTimeToQDateTime(TDateTime t);
TDateTime QDateToDateTime(const QDate& d);
TDateTime QDateTimeToDateTime(const QDateTime& dt);

// Every "now" of the program: the local wall clock, or the manual clock while
// one is set (tests drive the live feeds with it).
TDateTime NowDateTime();
TDateTime TodayDate();
// localNow 0 returns to the wall clock.
void SetManualClock(TDateTime localNow);
bool ManualClockActive();
