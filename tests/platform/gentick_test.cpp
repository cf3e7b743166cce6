// GenTick tick files: bars made of ticks by the request's settings.

#include <gtest/gtest.h>

#include <QDir>
#include <QtGlobal>
#include <string>
#include <vector>

#include "core/time/datetime.h"
#include "platform/mktreader.h"
#include "platform/mktreader/gentick.h"
#include "support/testsupport.h"
#include "tools/pricegen/metastockwriter.h"

namespace {

// Ticks of one day, one a minute from the first to the last minute of the day
// (inclusive), priced 100 + the minutes from `from`, volume 1.
std::string MinuteTicks(const char* date, int from, int to, int priceFrom)
{
  // Yields to - from + 1 lines, such as "2024-01-02,09:30:00,100,1". The price depends on
  // priceFrom, so the tick at that minute costs 100 and the price tells how many minutes later any
  // other tick came.
  std::string text;
  for (int m = from; m <= to; ++m) {
    char line[64];
    std::snprintf(line, sizeof line, "%s,%02d:%02d:00,%d,1\n", date, m / 60, m % 60, 100 + m - priceFrom);
    text += line;
  }
  return text;
}

// By default only the day session is asked for. The meaning of bars follows barsPerDay: true makes
// it a number of bars in the day, false a bar length in minutes.
TGenTickParams Params(bool barsPerDay, int32_t bars, int32_t extendPct, bool day = true, bool evening = false)
{
  TGenTickParams p;
  p.isDay = day;
  p.isEvening = evening;
  p.isBarsPerDay = barsPerDay;
  p.bars = bars;
  p.extendPct = extendPct;
  return p;
}

TGenTickResult Build(const std::string& text, const TGenTickParams& p)
{
  return BuildGenTickBars(text.data(), text.size(), p);
}

struct TWant {
  TDateTime date;
  float open, high, low, close, volume;
};

void ExpectBars(const TGenTickResult& r, const std::vector<TWant>& want, const char* what)
{
  // These two checks leave the helper at once, so the loop below never reads past the end of a
  // shorter result.
  ASSERT_EQ(r.result, mktSuccessful) << what;
  ASSERT_EQ(r.bars.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    const TMktBarRecord& b = r.bars[i];
    const TWant& w = want[i];
    // Times are fractions of a day, and 1e-7 of a day is about 9 milliseconds. The prices and
    // volumes are small whole numbers, which floats hold exactly, so they are compared without a
    // tolerance.
    EXPECT_NEAR(b.date, w.date, 1e-7) << what << " bar " << i;
    EXPECT_EQ(b.open, w.open) << what << " bar " << i;
    EXPECT_EQ(b.high, w.high) << what << " bar " << i;
    EXPECT_EQ(b.low, w.low) << what << " bar " << i;
    EXPECT_EQ(b.close, w.close) << what << " bar " << i;
    EXPECT_EQ(b.volume, w.volume) << what << " bar " << i;
    EXPECT_EQ(b.openInterest, 0.0f) << what << " bar " << i;
  }
}

constexpr int k0930 = 9 * 60 + 30;
constexpr int k1600 = 16 * 60;

TDateTime At(int y, int m, int d, int minutes)
{
  // A day has 1440 minutes, so 720 minutes give the date plus 0.5.
  return EncodeDate(y, m, d) + minutes / 1440.0;
}

TEST(GenTickTest, TenBarsADay)
{
  // 09:30 to 16:00: ten slots of 39 minutes, each stamped with its end; the
  // tick at 16:00 closes the last one. A full last bar stays at 99 %.
  const std::string text = "Date,Time,Price,Volume\nsession,09:30,16:00\n" +
                           MinuteTicks("2024-01-02", k0930, k1600, k0930) +
                           MinuteTicks("2024-01-03", k0930, k1600, k0930);
  std::vector<TWant> want;
  for (int day = 2; day <= 3; ++day)
    for (int k = 0; k < 10; ++k) {
      // Slot k starts 39 * k minutes into the session. Slot 0 runs from 100 to 138 with 39 ticks;
      // slot 9 runs from 451 to 490 with 40, since the tick at minute 390 has no slot of its own.
      const float open = 100.0f + 39 * k;
      const float close = k < 9 ? open + 38 : open + 39;
      want.push_back({At(2024, 1, day, k0930 + 39 * (k + 1)), open, close, open, close, k < 9 ? 39.0f : 40.0f});
    }
  ExpectBars(Build(text, Params(true, 10, 99)), want, "ten a day");
}

TEST(GenTickTest, ShortLastBarJoinsThePreviousBelowThePercent)
{
  // 09:30 to 10:02 in five-minute bars: the last is two minutes long, 40 %.
  const std::string text = "session,09:30,10:02\n" + MinuteTicks("2024-01-02", k0930, k0930 + 32, k0930);
  std::vector<TWant> kept;
  // Six full bars end at 10:00; the ticks at 10:00, 10:01 and 10:02 are left for a seventh.
  for (int k = 0; k < 6; ++k)
    kept.push_back({At(2024, 1, 2, k0930 + 5 * (k + 1)), 100.0f + 5 * k, 104.0f + 5 * k, 100.0f + 5 * k,
                    104.0f + 5 * k, 5.0f});
  std::vector<TWant> joined = kept;
  kept.push_back({At(2024, 1, 2, k0930 + 32), 130, 132, 130, 132, 3});
  // The joined bar keeps the open of the 09:55 bar, takes close and stamp from the short one, and
  // adds the volumes: 5 + 3 = 8.
  joined.back() = {At(2024, 1, 2, k0930 + 32), 125, 132, 125, 132, 8};
  ExpectBars(Build(text, Params(false, 5, 10)), kept, "10 %");
  ExpectBars(Build(text, Params(false, 5, 0)), kept, "never");
  ExpectBars(Build(text, Params(false, 5, 40)), kept, "40 % is not below 40 %");
  ExpectBars(Build(text, Params(false, 5, 41)), joined, "41 %");
  ExpectBars(Build(text, Params(false, 5, 90)), joined, "90 %");
}

TEST(GenTickTest, PartDayAtNinetyNinePercent)
{
  // A full day keeps its ten bars; a day whose ticks end at 12:00 has its last
  // bar (11:27 to 12:00 of a 39-minute slot) joined into the one before.
  const std::string text = "session,09:30,16:00\n" + MinuteTicks("2024-01-02", k0930, k1600, k0930) +
                           MinuteTicks("2024-01-03", k0930, 12 * 60, k0930);
  const TGenTickResult r = Build(text, Params(true, 10, 99));
  ASSERT_EQ(r.result, mktSuccessful);
  // Ten bars for the full day and three for the short one. Its fourth slot holds 33 of 39 minutes,
  // about 85 %, and is joined into the third.
  ASSERT_EQ(r.bars.size(), 13u);
  const TMktBarRecord& last = r.bars.back();
  // The stamp is the end of the joined slot, 156 minutes after 09:30, and not the time of the last
  // tick.
  EXPECT_NEAR(last.date, At(2024, 1, 3, 12 * 60 + 6), 1e-7);
  EXPECT_EQ(last.open, 100.0f + 78);
  EXPECT_EQ(last.close, 100.0f + 150);
  EXPECT_EQ(last.high, 100.0f + 150);
  // The third slot has 39 ticks, and minutes 117 to 150 add 34 more.
  EXPECT_EQ(last.volume, 39.0f + 34.0f);
  EXPECT_NEAR(r.bars[11].date, At(2024, 1, 3, 10 * 60 + 48), 1e-7);
}

TEST(GenTickTest, DayAndEveningSessions)
{
  // Evenings run from the session's end to the next day's start.
  const std::string text =
      "Date,Time,Price,Volume\nsession,09:30,16:00\n"
      "2024-01-02,08:00,1,10\n2024-01-02,09:45,2,20\n2024-01-02,17:00,3,30\n"
      "2024-01-02,18:30,4,40\n2024-01-03,07:00,5,50\n2024-01-03,10:00,6,60\n";
  // Evening slots are counted from 16:00 in steps of an hour, across midnight. The tick at 08:00
  // therefore opens the slot that ends at 09:00.
  const TWant d1Morning{At(2024, 1, 2, 9 * 60), 1, 1, 1, 1, 10};
  // Day slots are counted from 09:30, so the tick at 09:45 gets the stamp 10:30.
  const TWant d1Day{At(2024, 1, 2, 10 * 60 + 30), 2, 2, 2, 2, 20};
  const TWant d1Evening1{At(2024, 1, 2, 18 * 60), 3, 3, 3, 3, 30};
  const TWant d1Evening2{At(2024, 1, 2, 19 * 60), 4, 4, 4, 4, 40};
  const TWant d2Morning{At(2024, 1, 3, 8 * 60), 5, 5, 5, 5, 50};
  const TWant d2Day{At(2024, 1, 3, 10 * 60 + 30), 6, 6, 6, 6, 60};
  ExpectBars(Build(text, Params(false, 60, 0, true, false)), {d1Day, d2Day}, "day");
  ExpectBars(Build(text, Params(false, 60, 0, false, true)), {d1Morning, d1Evening1, d1Evening2, d2Morning},
             "evening");
  // With both sessions the bars come in order of time and are not grouped by session.
  ExpectBars(Build(text, Params(false, 60, 0, true, true)),
             {d1Morning, d1Day, d1Evening1, d1Evening2, d2Morning, d2Day}, "both");
  // With neither session chosen no tick qualifies, which counts as no records and not as a bad
  // parameter.
  EXPECT_EQ(Build(text, Params(false, 60, 0, false, false)).result, mktRecordNotFound);
}

TEST(GenTickTest, EmptySlotsAndTheSessionLine)
{
  const std::string ticks = "2024-01-02,09:30:10,10.5,100\n2024-01-02,09:31,10.25,50\n"
                            "2024-01-02,09:52:00,11,7\n";
  // Without a session line: 09:30:10 to 09:52, so the second bar's slot is cut
  // at 09:52. No bar for the empty slots between.
  const TGenTickResult plain = Build("Date,Time,Price,Volume\n" + ticks, Params(false, 5, 0));
  ASSERT_EQ(plain.result, mktSuccessful);
  ASSERT_EQ(plain.bars.size(), 2u);
  // Slots start at the first tick with its seconds, so the first one ends at 09:35:10.
  EXPECT_NEAR(plain.bars[0].date, At(2024, 1, 2, k0930 + 5) + 10 / 86400.0, 1e-7);
  EXPECT_EQ(plain.bars[0].open, 10.5f);
  EXPECT_EQ(plain.bars[0].low, 10.25f);
  EXPECT_EQ(plain.bars[0].volume, 150.0f);
  EXPECT_NEAR(plain.bars[1].date, At(2024, 1, 2, 9 * 60 + 52), 1e-7);
  // The longest fraction in the text is that of 10.25, two decimals.
  EXPECT_EQ(plain.priceFormat, 2);
  // With one: slots from 09:00.
  const TGenTickResult session = Build("session,09:00,10:00\n" + ticks, Params(false, 5, 0));
  ASSERT_EQ(session.bars.size(), 2u);
  EXPECT_NEAR(session.bars[0].date, At(2024, 1, 2, 9 * 60 + 35), 1e-7);
  // The session reaches to 10:00, so the slot from 09:50 is not cut and keeps its full end.
  EXPECT_NEAR(session.bars[1].date, At(2024, 1, 2, 9 * 60 + 55), 1e-7);
}

TEST(GenTickTest, FilesThatDoNotRead)
{
  const std::string good = "2024-01-02,09:30,10.12345,1\n2024-01-02,09:31,10,1\n";
  EXPECT_EQ(Build(good, Params(false, 5, 0)).priceFormat, 4);   // at most 4
  // Back in time: the whole file is refused.
  const TGenTickResult back = Build(good + "2024-01-02,09:30:59,10,1\n", Params(false, 5, 0));
  EXPECT_EQ(back.result, mktFileRead);
  // Lines are counted from 1; the two good lines come first.
  EXPECT_EQ(back.badLine, 3u);
  EXPECT_EQ(Build("2024-01-03,09:30,1\n" + good, Params(false, 5, 0)).result, mktFileRead);
  // A bad line ends the read, the ticks before it kept (the session then
  // ends at 09:31, whose tick closes the one slot).
  const TGenTickResult cut = Build(good + "2024-01-02,09:40,x\n2024-01-02,09:45,10,1\n", Params(false, 1, 0));
  EXPECT_EQ(cut.result, mktSuccessful);
  ASSERT_EQ(cut.bars.size(), 1u);
  EXPECT_EQ(cut.bars[0].volume, 2.0f);
  EXPECT_EQ(cut.badLine, 3u);
  // A price file is no tick file; a session line must read and end after it starts.
  EXPECT_EQ(Build("Date,Time,O,H,L,C\n2024-01-02,09:30,1,2,0,1\n", Params(false, 5, 0)).result, mktFileRead);
  EXPECT_EQ(Build("session,16:00,09:30\n" + good, Params(false, 5, 0)).result, mktFileRead);
  EXPECT_EQ(Build("session,9.30\n" + good, Params(false, 5, 0)).result, mktFileRead);
  EXPECT_EQ(Build("", Params(false, 5, 0)).result, mktRecordNotFound);
  EXPECT_EQ(Build("Date,Time,Price\n", Params(false, 5, 0)).result, mktRecordNotFound);
  EXPECT_EQ(Build(good, Params(false, 0, 0)).result, mktInvalidParam);
  EXPECT_EQ(Build(good, Params(true, -3, 0)).result, mktInvalidParam);

  // A tick text is recognised both bare and with a header and session line in front.
  EXPECT_TRUE(IsGenTickText(good.data(), good.size()));
  const std::string headed = "Date,Time,Price\nsession,09:30,16:00\n" + good;
  EXPECT_TRUE(IsGenTickText(headed.data(), headed.size()));
  const std::string prices = "Date,Time,O,H,L,C\n2024-01-02,09:30,1,2,0,1\n";
  EXPECT_FALSE(IsGenTickText(prices.data(), prices.size()));
}

class GenTickFileTest : public ::testing::Test {
protected:
  // Runs even when an ASSERT leaves the test early, so a file left open does not reach the next
  // test.
  void TearDown() override { MktFileClose(); }
  TTempRoot root_;
};

TEST_F(GenTickFileTest, ReaderCallsAndListing)
{
  root_.WriteFile("ticks.csv", QByteArray::fromStdString("session,09:30,10:02\n" +
                                                          MinuteTicks("2024-01-02", k0930, k0930 + 32, k0930)));
  root_.WriteFile("prices.csv", "Date,Time,O,H,L,C\n2024-01-02,09:30,1,2,0,1\n");
  root_.WriteFile("junk.txt", "nothing here\n");
  TTickGenOptions gen;
  gen.ticksPerDay = 50;
  root_.WriteFile("gen.txt", QByteArray::fromStdString(GenerateTickText(gen)));
  const std::string dir = root_.Path().toStdString();

  // Everything not set below stays zero, so the request means five-minute bars of the day session
  // only.
  TMktRequest req{};
  req.barCount = 5;
  req.genTickIsDay = 1;
  req.genTickExtendPct = 90;
  ASSERT_EQ(MktFileOpen("GT", dir.c_str(), "TICKS.CSV", &req), 1);   // any case
  EXPECT_EQ(req.interval, 'T');
  // The request is also the answer: barCount went in as 5 minutes and comes back as the number of
  // bars, 6 because the 40 % remainder is below 90 % and is joined.
  EXPECT_EQ(req.barCount, 6);
  EXPECT_EQ(req.priceFormat, 0);
  TMktBarRecord bar{};
  int n = 0;
  while (MktReadBar(&bar))
    ++n;
  EXPECT_EQ(n, 6);
  // The read that reports the end leaves the record alone, so it still holds the last bar.
  EXPECT_EQ(bar.close, 132.0f);
  MktFileClose();

  // Opening has overwritten the request, so it is built again; barCount is now 0.
  req = TMktRequest{};
  req.genTickIsDay = 1;
  EXPECT_EQ(MktFileOpen("GT", dir.c_str(), "ticks.csv", &req), mktInvalidParam);   // no bars asked
  req.barCount = 10;
  EXPECT_EQ(MktFileOpen("GT", dir.c_str(), "prices.csv", &req), mktFileRead);
  EXPECT_EQ(MktFileOpen("GT", dir.c_str(), "none.csv", &req), mktFileNotFound);

  std::vector<std::string> files;
  const int32_t count = MktGetItemList(
      "GT", dir.c_str(),
      [](const TMktItem& item, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(item.file); },
      &files);
  EXPECT_EQ(count, 2);
  // The price file and the text without ticks are left out, and the names are expected in
  // alphabetical order.
  EXPECT_EQ(files, (std::vector<std::string>{"gen.txt", "ticks.csv"}));
}

}  // namespace
