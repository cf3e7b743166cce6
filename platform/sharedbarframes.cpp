/*
 * Converts bar records between a fixed byte layout and a struct, and cuts the byte stream of a
 * connection into frames. Numbers are put together byte by byte, lowest first, so the layout does
 * not depend on the host's byte order. Feed() keeps its place between calls in header_, payload_,
 * length_ and remaining_, so a frame may arrive in pieces of any size. A dropped frame also yields
 * an event, with a reason in place of a bar.
 */
#include "platform/sharedbarframes.h"

#include <cstring>

namespace {

uint32_t ReadU32(const unsigned char* p)
{
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

int32_t ReadI32(const unsigned char* p) { return int32_t(ReadU32(p)); }

float ReadF32(const unsigned char* p)
{
  const uint32_t bits = ReadU32(p);
  float value;
  // Copies the bit pattern; reading the integer through a float pointer would break the language's
  // aliasing rules.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

double ReadF64(const unsigned char* p)
{
  const uint64_t bits = uint64_t(ReadU32(p)) | (uint64_t(ReadU32(p + 4)) << 32);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void PutU32(unsigned char* p, uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void PutF32(unsigned char* p, float value)
{
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PutU32(p, bits);
}

void PutF64(unsigned char* p, double value)
{
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PutU32(p, uint32_t(bits));
  PutU32(p + 4, uint32_t(bits >> 32));
}

void PutText(unsigned char* p, int width, const QByteArray& text)
{
  // Blanks go in first and the text over them: "ABC" in a width of 6 is followed by three blanks.
  // A text of full width has no terminating zero.
  std::memset(p, ' ', size_t(width));
  std::memcpy(p, text.constData(), size_t(std::min<qsizetype>(width, text.size())));
}

QByteArray TakeText(const unsigned char* p, int width)
{
  // The padding stays: an Interval of "5" that was encoded and decoded again is six bytes long.
  return QByteArray(reinterpret_cast<const char*>(p), width);
}

}  // namespace

// No field covers bytes 0 to 3 or 62 to 63: SeriesName ends at 36 + 26 = 62 and Open starts at 64.
// An offset changed here must change in EncodeSharedBarRecord() too.
TSharedBarRecord DecodeSharedBarRecord(const unsigned char* b)
{
  TSharedBarRecord r;
  r.Symbol = TakeText(b + 4, 26);
  r.Interval = TakeText(b + 30, 6);
  r.SeriesName = TakeText(b + 36, 26);
  r.Open = ReadF32(b + 64);
  r.High = ReadF32(b + 68);
  r.Low = ReadF32(b + 72);
  r.Close = ReadF32(b + 76);
  r.Volume = ReadI32(b + 80);
  r.OpenInterest = ReadI32(b + 84);
  r.TsDate = ReadI32(b + 88);
  r.TsTime = ReadI32(b + 92);
  r.DateTime = ReadF64(b + 96);
  return r;
}

QByteArray EncodeSharedBarRecord(const TSharedBarRecord& r)
{
  QByteArray out(kSharedBarRecordSize, '\0');
  auto* b = reinterpret_cast<unsigned char*>(out.data());
  PutText(b + 4, 26, r.Symbol);
  PutText(b + 30, 6, r.Interval);
  PutText(b + 36, 26, r.SeriesName);
  PutF32(b + 64, r.Open);
  PutF32(b + 68, r.High);
  PutF32(b + 72, r.Low);
  PutF32(b + 76, r.Close);
  PutU32(b + 80, uint32_t(r.Volume));
  PutU32(b + 84, uint32_t(r.OpenInterest));
  PutU32(b + 88, uint32_t(r.TsDate));
  PutU32(b + 92, uint32_t(r.TsTime));
  PutF64(b + 96, r.DateTime);
  return out;
}

QByteArray EncodeSharedBarFrame(int32_t kind, int32_t index, const QByteArray& record)
{
  QByteArray out(12, '\0');
  auto* b = reinterpret_cast<unsigned char*>(out.data());
  // The length counts the kind and the index but not itself: 8 + 104 = 112 for a regular record. A
  // record of 3 bytes gives 11, which the reader drops as short.
  PutU32(b, uint32_t(8 + record.size()));
  PutU32(b + 4, uint32_t(kind));
  PutU32(b + 8, uint32_t(index));
  return out + record;
}

void TSharedBarFrameReader::Feed(const char* data, size_t size, std::vector<TSharedBarFrameEvent>& out)
{
  size_t at = 0;
  while (at < size) {
    // With no payload outstanding the next bytes belong to a length, which may itself be split:
    // header_ then holds one to three bytes until the next call.
    if (remaining_ == 0 && header_.size() < 4) {
      const size_t take = std::min<size_t>(4 - size_t(header_.size()), size - at);
      header_.append(data + at, qsizetype(take));
      at += take;
      if (header_.size() < 4)
        return;
      length_ = ReadU32(reinterpret_cast<const unsigned char*>(header_.constData()));
      header_.clear();
      remaining_ = length_;
      skipping_ = length_ != kSharedBarPayloadSize;
      payload_.clear();
      // Reported as soon as the length is known; the bytes themselves are then counted off without
      // being stored.
      if (skipping_) {
        TSharedBarFrameEvent dropped;
        dropped.Reason = length_ < kSharedBarPayloadSize
                             ? QStringLiteral("short frame of %1 bytes dropped").arg(length_)
                             : QStringLiteral("frame of %1 bytes dropped: too long").arg(length_);
        out.push_back(std::move(dropped));
      }
      // A length of 0 has no payload, so the next byte already starts another length.
      if (remaining_ == 0)
        continue;
    }
    // Stops at the end of the frame or of the data, whichever comes first: with 112 bytes to come
    // and 40 at hand, 72 remain for the next call.
    const size_t take = std::min<size_t>(remaining_, size - at);
    if (!skipping_)
      payload_.append(data + at, qsizetype(take));
    at += take;
    remaining_ -= uint32_t(take);
    if (remaining_ > 0 || skipping_)
      continue;
    const auto* p = reinterpret_cast<const unsigned char*>(payload_.constData());
    TSharedBarFrameEvent e;
    e.Kind = ReadI32(p);
    e.Index = ReadI32(p + 4);
    // The frame has been read to its end, so a wrong kind costs this frame alone and the next one
    // is still found. Index is passed on as sent, whatever its value.
    if (e.Kind < 0 || e.Kind > kSharedBarMaxKind) {
      e.Reason = QStringLiteral("frame of unknown kind %1 dropped").arg(e.Kind);
    } else {
      e.Bar = true;
      e.Record = payload_.mid(8);
    }
    payload_.clear();
    out.push_back(std::move(e));
  }
}

QString TSharedBarFrameReader::CutShortReason() const
{
  // Means something only while InFrame() is true. After 2 of the 4 length bytes remaining_ is
  // still 0, which leads to the second text.
  if (remaining_ > 0)
    return QStringLiteral("frame cut short: %1 of %2 bytes missing").arg(remaining_).arg(length_);
  return QStringLiteral("frame cut short in its length");
}
