#pragma once
// Unix seconds to and from the desktop date-time, with a signed offset between
// the local time and the feed's time. Offsets are kept in minutes so that
// half-hour zones convert exactly; Unix seconds are 64-bit.

#include <cstdint>

#include "core/time/datetime.h"

// Program-wide offset (minutes, 0 at start) taken by a default-made converter;
// set by the eSignal connection.
int32_t GlobalOffsetMinutes();
void SetGlobalOffsetMinutes(int32_t minutes);

class TTimeConverter {
public:
  // A converter with the global offset.
  TTimeConverter();
  static TTimeConverter CreateWithOffset(int32_t hours);
  static TTimeConverter CreateWithOffsetMinutes(int32_t minutes);

  // Base := t; returns its Unix seconds.
  int64_t SetDateTime(TDateTime t);
  void SetUnixTime(int64_t seconds);
  // Base := t - offset (a bare time of day below the offset is first raised by a
  // day); returns the base's Unix seconds.
  int64_t SetOffsetTime(TDateTime t);
  // Base := the date-time of seconds - offset; returns the base's Unix seconds.
  int64_t SetOffsetUnixTime(int64_t seconds);

  TDateTime OffsetTime() const { return offsetDateTime_; }
  int64_t OffsetUnixTime() const;
  // Whole hours of the offset (toward zero).
  int32_t HourOffset() const { return offsetMinutes_ / 60; }
  int32_t MinuteOffset() const { return offsetMinutes_; }

private:
  explicit TTimeConverter(int32_t offsetMinutes);

  int32_t offsetMinutes_ = 0;
  double offset_ = 0.0;           // days
  int64_t offsetSeconds_ = 0;
  int64_t unixSeconds_ = 0;
  TDateTime offsetDateTime_ = 0.0;
  TDateTime dateTime_ = 0.0;
};
