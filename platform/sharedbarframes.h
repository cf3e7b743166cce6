#pragma once
// Bars shared by another program: the 104-byte bar record of the shared array
// and the frames in which a sender hands one record to the program's endpoint.
//
// A frame is a 4-byte little-endian length N followed by N bytes: the record
// kind (int32), the array index (int32) and the 104-byte record. Only N = 112
// with a kind from 0 to 11 is a bar; any other frame is skipped whole.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kSharedBarRecordSize = 104;
constexpr int kSharedBarArrayCount = 51;   // indexes 0 to 50
constexpr int kSharedBarMaxKind = 11;
constexpr uint32_t kSharedBarPayloadSize = 8 + kSharedBarRecordSize;

// One record as laid out in the shared array; the texts are Latin-1 as stored
// (blank padded), the numbers little-endian.
struct TSharedBarRecord {
  QByteArray Symbol;       // offset 4, 26 bytes
  QByteArray Interval;     // offset 30, 6 bytes
  QByteArray SeriesName;   // offset 36, 26 bytes
  float Open = 0.0f;       // 64
  float High = 0.0f;       // 68
  float Low = 0.0f;        // 72
  float Close = 0.0f;      // 76
  int32_t Volume = 0;      // 80
  int32_t OpenInterest = 0;  // 84
  int32_t TsDate = 0;      // 88: (year - 1900) * 10000 + month * 100 + day
  int32_t TsTime = 0;      // 92: hours * 100 + minutes
  double DateTime = 0.0;   // 96: days since 1899-12-30
};

// Reads exactly kSharedBarRecordSize bytes.
TSharedBarRecord DecodeSharedBarRecord(const unsigned char* bytes);
// The record's bytes; texts are cut or blank padded to their width, the bytes
// that are not read are zero.
QByteArray EncodeSharedBarRecord(const TSharedBarRecord& record);

// A whole frame around a record of any size (so tests can make broken ones).
QByteArray EncodeSharedBarFrame(int32_t kind, int32_t index, const QByteArray& record);

struct TSharedBarFrameEvent {
  bool Bar = false;        // a bar frame; otherwise a dropped one with its reason
  int32_t Kind = 0;
  int32_t Index = 0;
  QByteArray Record;       // kSharedBarRecordSize bytes of a bar frame
  QString Reason;
};

// Splits the bytes of one connection into frames. Frames of the wrong length
// or kind are skipped without being kept in memory.
class TSharedBarFrameReader {
public:
  void Feed(const char* data, size_t size, std::vector<TSharedBarFrameEvent>& out);
  // True while a frame has begun and not ended (the sender stopped mid-frame).
  bool InFrame() const { return header_.size() > 0 || remaining_ > 0; }
  // The reason for a connection that ended mid-frame.
  QString CutShortReason() const;

private:
  QByteArray header_;      // length bytes read so far
  QByteArray payload_;     // bytes of a bar frame read so far
  uint32_t length_ = 0;
  uint32_t remaining_ = 0;  // payload bytes still to come
  bool skipping_ = false;
};
