// The shared bar record's byte layout and the frames a sender writes to the
// endpoint: whole, split, broken and cut short.

#include <gtest/gtest.h>

#include <QByteArray>
#include <cmath>
#include <cstring>

#include "platform/sharedbarframes.h"

namespace {

void PutLe(QByteArray& b, int at, const void* value, int size)
{
  std::memcpy(b.data() + at, value, size_t(size));   // the test machine is little-endian
}

std::vector<TSharedBarFrameEvent> FeedAll(TSharedBarFrameReader& reader, const QByteArray& bytes, int step)
{
  std::vector<TSharedBarFrameEvent> out;
  for (int at = 0; at < bytes.size(); at += step)
    reader.Feed(bytes.constData() + at, size_t(std::min<qsizetype>(step, bytes.size() - at)), out);
  return out;
}

QByteArray Record(char fill) { return QByteArray(kSharedBarRecordSize, fill); }

}  // namespace

// Every field is read from its own offset: bytes placed by hand come back.
TEST(SharedBarRecord, FieldsComeFromTheirOffsets)
{
  QByteArray b(kSharedBarRecordSize, '\x7f');   // the unread bytes hold junk
  std::memcpy(b.data() + 4, "ES                        ", 26);
  std::memcpy(b.data() + 30, "5     ", 6);
  std::memcpy(b.data() + 36, "ES 5 MIN                  ", 26);
  const float prices[4] = {1200.25f, 1201.5f, 1199.0f, 1200.75f};
  for (int i = 0; i < 4; ++i)
    PutLe(b, 64 + 4 * i, &prices[i], 4);
  const int32_t ints[4] = {1234, -5, 1050304, 1435};
  for (int i = 0; i < 4; ++i)
    PutLe(b, 80 + 4 * i, &ints[i], 4);
  const double when = 38415.6076388889;
  PutLe(b, 96, &when, 8);

  const TSharedBarRecord r = DecodeSharedBarRecord(reinterpret_cast<const unsigned char*>(b.constData()));
  EXPECT_EQ(r.Symbol, QByteArray("ES                        "));
  EXPECT_EQ(r.Interval, QByteArray("5     "));
  EXPECT_EQ(r.SeriesName, QByteArray("ES 5 MIN                  "));
  EXPECT_EQ(r.Open, 1200.25f);
  EXPECT_EQ(r.High, 1201.5f);
  EXPECT_EQ(r.Low, 1199.0f);
  EXPECT_EQ(r.Close, 1200.75f);
  EXPECT_EQ(r.Volume, 1234);
  EXPECT_EQ(r.OpenInterest, -5);
  EXPECT_EQ(r.TsDate, 1050304);
  EXPECT_EQ(r.TsTime, 1435);
  EXPECT_EQ(r.DateTime, when);

  // Written back, the read fields land where they were; the others are zero.
  const QByteArray again = EncodeSharedBarRecord(r);
  ASSERT_EQ(again.size(), kSharedBarRecordSize);
  EXPECT_EQ(again.mid(4, 58), b.mid(4, 58));
  EXPECT_EQ(again.mid(64), b.mid(64));
  EXPECT_EQ(again.left(4), QByteArray(4, '\0'));
  EXPECT_EQ(again.mid(62, 2), QByteArray(2, '\0'));
}

TEST(SharedBarRecord, LongTextsAreCutShortOnesPadded)
{
  TSharedBarRecord r;
  r.Symbol = QByteArray(40, 'A');
  r.Interval = "15";
  const QByteArray b = EncodeSharedBarRecord(r);
  ASSERT_EQ(b.size(), kSharedBarRecordSize);
  EXPECT_EQ(b.mid(4, 26), QByteArray(26, 'A'));
  EXPECT_EQ(b.mid(30, 6), QByteArray("15    "));
  EXPECT_EQ(b.mid(36, 26), QByteArray(26, ' '));
}

// Whatever pieces the bytes arrive in, the same frames come out.
TEST(SharedBarFrames, BarFramesSurviveAnySplitting)
{
  const QByteArray bytes = EncodeSharedBarFrame(11, 50, Record('a')) + EncodeSharedBarFrame(0, 3, Record('b'));
  for (int step : {1, 3, 4, 5, 111, 112, 116, 232}) {
    TSharedBarFrameReader reader;
    const auto events = FeedAll(reader, bytes, step);
    ASSERT_EQ(events.size(), 2u) << "step " << step;
    EXPECT_TRUE(events[0].Bar);
    EXPECT_EQ(events[0].Kind, 11);
    EXPECT_EQ(events[0].Index, 50);
    EXPECT_EQ(events[0].Record, Record('a'));
    EXPECT_TRUE(events[1].Bar);
    EXPECT_EQ(events[1].Kind, 0);
    EXPECT_EQ(events[1].Index, 3);
    EXPECT_EQ(events[1].Record, Record('b'));
    EXPECT_FALSE(reader.InFrame());
  }
}

// A broken frame is dropped whole with its reason, and the frame after it is
// read as if nothing had happened. The index is not the reader's business.
TEST(SharedBarFrames, BrokenFramesAreDroppedAndTheNextOneRead)
{
  struct TCase {
    const char* name;
    QByteArray frame;
    const char* reason;
  };
  QByteArray noPayload(4, '\0');
  const TCase cases[] = {
      {"short", EncodeSharedBarFrame(11, 0, Record('x').left(60)), "short frame of 68 bytes"},
      {"empty", noPayload, "short frame of 0 bytes"},
      {"long", EncodeSharedBarFrame(11, 0, Record('x') + Record('y')), "frame of 216 bytes dropped: too long"},
      {"kind 12", EncodeSharedBarFrame(12, 0, Record('x')), "unknown kind 12"},
      {"kind -1", EncodeSharedBarFrame(-1, 0, Record('x')), "unknown kind -1"},
  };
  for (const TCase& c : cases) {
    TSharedBarFrameReader reader;
    const auto events = FeedAll(reader, c.frame + EncodeSharedBarFrame(2, -1, Record('z')), 7);
    ASSERT_EQ(events.size(), 2u) << c.name;
    EXPECT_FALSE(events[0].Bar) << c.name;
    EXPECT_TRUE(events[0].Reason.contains(QLatin1String(c.reason))) << c.name << ": "
                                                                     << events[0].Reason.toStdString();
    EXPECT_TRUE(events[1].Bar) << c.name;
    EXPECT_EQ(events[1].Index, -1) << c.name;
    EXPECT_EQ(events[1].Record, Record('z')) << c.name;
  }
}

// A huge length is skipped by counting, never by holding the bytes.
TEST(SharedBarFrames, AHugeLengthIsSkippedAsItArrives)
{
  TSharedBarFrameReader reader;
  QByteArray head(4, '\xff');
  std::vector<TSharedBarFrameEvent> out;
  reader.Feed(head.constData(), 4, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_FALSE(out[0].Bar);
  const QByteArray junk(1 << 20, '\x01');
  reader.Feed(junk.constData(), size_t(junk.size()), out);
  EXPECT_EQ(out.size(), 1u);
  EXPECT_TRUE(reader.InFrame());
  EXPECT_TRUE(reader.CutShortReason().contains(QLatin1String("missing")));
}

TEST(SharedBarFrames, AFrameCutShortIsSeen)
{
  const QByteArray frame = EncodeSharedBarFrame(11, 1, Record('q'));
  for (int keep : {2, 4, 50, int(frame.size()) - 1}) {
    TSharedBarFrameReader reader;
    const auto events = FeedAll(reader, frame.left(keep), 16);
    EXPECT_TRUE(events.empty()) << keep;
    EXPECT_TRUE(reader.InFrame()) << keep;
  }
}
