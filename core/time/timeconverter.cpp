/*
 * Converts between Unix seconds and day-count times while holding one moment in three forms: base
 * time, its Unix seconds and the time with the offset added. Each setter refreshes all three,
 * whichever form it is given.
 */
#include "core/time/timeconverter.h"

#include <atomic>
#include <cmath>

namespace {
std::atomic<int32_t> gOffsetMinutes{0};

int64_t DateTimeToUnix(TDateTime t)
{
  // Day fractions are rarely exact in a double, so rounding restores the whole second.
  return std::llround((t - kUnixEpochDate) * kSecondsPerDay);
}

TDateTime UnixToDateTime(int64_t seconds)
{
  return kUnixEpochDate + static_cast<double>(seconds) / kSecondsPerDay;
}
}  // namespace

int32_t GlobalOffsetMinutes() { return gOffsetMinutes.load(); }
void SetGlobalOffsetMinutes(int32_t minutes) { gOffsetMinutes.store(minutes); }

// The global offset is copied here; a later change does not reach this converter.
TTimeConverter::TTimeConverter() : TTimeConverter(GlobalOffsetMinutes()) {}

TTimeConverter::TTimeConverter(int32_t offsetMinutes)
    : offsetMinutes_(offsetMinutes),
      offset_(offsetMinutes / kMinutesPerDay),
      offsetSeconds_(static_cast<int64_t>(offsetMinutes) * 60)
{
}

TTimeConverter TTimeConverter::CreateWithOffset(int32_t hours)
{
  return TTimeConverter(hours * 60);
}

TTimeConverter TTimeConverter::CreateWithOffsetMinutes(int32_t minutes)
{
  return TTimeConverter(minutes);
}

int64_t TTimeConverter::SetDateTime(TDateTime t)
{
  dateTime_ = t;
  unixSeconds_ = DateTimeToUnix(t);
  offsetDateTime_ = t + offset_;
  return unixSeconds_;
}

void TTimeConverter::SetUnixTime(int64_t seconds)
{
  unixSeconds_ = seconds;
  dateTime_ = UnixToDateTime(seconds);
  offsetDateTime_ = dateTime_ + offset_;
}

int64_t TTimeConverter::SetOffsetTime(TDateTime t)
{
  // With an offset of two hours, 01:00 is raised to 25:00, and the base becomes 23:00.
  if (t < offset_)
    t += 1.0;
  return SetDateTime(t - offset_);
}

int64_t TTimeConverter::SetOffsetUnixTime(int64_t seconds)
{
  return SetDateTime(UnixToDateTime(seconds - offsetSeconds_));
}

int64_t TTimeConverter::OffsetUnixTime() const
{
  return DateTimeToUnix(offsetDateTime_);
}
