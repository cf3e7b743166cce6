#pragma once
// One price bar. Bars are plain values kept contiguously by their lists.

#include <cstdint>

#include "core/time/datetime.h"

class TBar {
public:
  int32_t Number = 0;       // 1-based position in its list
  TDateTime Date = 0.0;     // date and time
  float Open = 0.0f;
  float High = 0.0f;
  float Low = 0.0f;
  float Close = 0.0f;
  float Volume = 0.0f;
  float OpenInterest = 0.0f;

  int Day() const;
  int Month() const;
  int Year() const;
  int DayOfWeek() const;   // 1 = Sunday ... 7 = Saturday
  float Range() const { return High - Low; }
  float GetOpen() const { return Open; }
  float GetHigh() const { return High; }
  float GetLow() const { return Low; }
  float GetClose() const { return Close; }

  void Assign(const TBar& src);
  // Sets Number and rounds the time of Date to the whole minute (30 s and more
  // round up; 23:59:30 and later become midnight of the next day).
  void SetNumber(int32_t n);
};

// The one bar handed out for bar numbers that do not exist: dated at program
// start, every other field 0.
const TBar& DummyBar();
