#include <gtest/gtest.h>

#include "core/files/directories.h"
#include "core/log/messagebox.h"
#include "core/store/pivotsrec.h"
#include "core/store/recordstore.h"
#include "platform/dataset.h"
#include "support/testsupport.h"
#include "timing/swingsfixture.h"

namespace {

// Ten daily bars alternating up and down: highs on odd bars, lows on even ones.
std::vector<THLC> ZigZag(int n)
{
  std::vector<THLC> bars;
  for (int i = 1; i <= n; ++i)
    bars.push_back(i % 2 ? THLC{20.0f + i, 18.0f + i, 19.0f + i} : THLC{12.0f + i, 10.0f + i, 11.0f + i});
  return bars;
}

struct TMessages {
  TMessages()
  {
    previous = SetMessageBoxResponder([this](const TMessageRequest& r) {
      shown.push_back(r.text);
      return mrOk;
    });
  }
  ~TMessages() { SetMessageBoxResponder(previous); }
  std::vector<QString> shown;
  TMessageBoxResponder previous;
};

// Pivots of a stored file as (date, kind), in table order.
std::vector<std::pair<double, QChar>> Stored(int32_t swingsNo)
{
  TDbSession s(GetDbDir());
  OpenStoreTable(s, kPivotsTable);
  TDataSet ds(s, kPivotsTable);
  ds.SetFilter("SwingsNo", swingsNo);
  ds.Open();
  std::vector<std::pair<double, QChar>> v;
  for (; !ds.Eof(); ds.Next())
    v.push_back({ds.AsDouble("Date"), CharField(ds, "Type")});
  return v;
}

// Every bar a pivot: H on odd bars, L on even ones.
std::unique_ptr<TSwings> ZigZagFile(TSwingChart& chart)
{
  TSwingParams p;
  p.SwingPct = 1;
  p.MinBars = 1;
  return TSwings::CreateFromDefinition(&chart, 7, QChar('D'), p);
}

}  // namespace

TEST(SwingsTest, SavesAndLoadsWithinTheChartDates)
{
  TTempRoot root;
  TSwingChart whole(ZigZag(10));
  auto file = ZigZagFile(whole);
  ASSERT_EQ(file->PivotCount(), 10);
  const int32_t key = file->SaveAs(7, "Waves");
  ASSERT_GT(key, 0);
  EXPECT_FALSE(file->Changed());

  // A chart of bars 4 .. 8 loads only the pivots on those dates.
  const std::vector<THLC> all = ZigZag(10);
  const std::vector<THLC> part(all.begin() + 3, all.begin() + 8);
  TSwingChart window(part, 'D', false, whole.Bar(4).Date);
  TSwings loaded(&window, key);
  ASSERT_EQ(loaded.PivotCount(), 5);
  EXPECT_EQ(loaded.Pivot(1)->Date(), whole.Bar(4).Date);
  EXPECT_EQ(loaded.Pivot(1)->BarNumber(), 1);
  EXPECT_EQ(loaded.Pivot(1)->Kind, QChar('L'));
  EXPECT_EQ(loaded.GetName(), "Waves");
  EXPECT_FALSE(loaded.Changed());

  // Saving it back keeps the stored pivots outside the window, in date order.
  loaded.RemovePivot(loaded.Pivot(5));
  loaded.RemovePivot(loaded.Pivot(4));  // drops bars 7 and 8
  EXPECT_TRUE(loaded.Changed());
  ASSERT_TRUE(loaded.Save());
  const auto stored = Stored(key);
  ASSERT_EQ(stored.size(), 8u);
  for (size_t i = 1; i < stored.size(); ++i) {
    EXPECT_LT(stored[i - 1].first, stored[i].first);
    EXPECT_NE(stored[i - 1].second, stored[i].second);
  }
  EXPECT_EQ(stored[2].first, whole.Bar(3).Date);
  EXPECT_EQ(stored[6].first, whole.Bar(9).Date);

  // A file whose pivots all lie before the loaded bars loads empty.
  TSwingChart later(ZigZag(3), 'D', false, whole.Bar(10).Date + 30);
  EXPECT_EQ(TSwings(&later, key).PivotCount(), 0);
}

TEST(SwingsTest, RefusesToSaveWhatDoesNotAlternate)
{
  TTempRoot root;
  TMessages messages;
  TSwingChart whole(ZigZag(10));
  auto file = ZigZagFile(whole);
  const int32_t key = file->SaveAs(7, "Waves");

  // The window's first pivot goes: its stored neighbour before the window and
  // the new first pivot are then both lows.
  const std::vector<THLC> all = ZigZag(10);
  const std::vector<THLC> part(all.begin() + 3, all.begin() + 8);
  TSwingChart window(part, 'D', false, whole.Bar(4).Date);
  TSwings loaded(&window, key);
  loaded.RemovePivot(loaded.Pivot(1));  // the low of bar 4; bar 3 (H) stays stored, bar 5 is H
  EXPECT_FALSE(loaded.Save());
  EXPECT_EQ(messages.shown, std::vector<QString>{"Pivots do not alternate. Swings not saved"});
  EXPECT_EQ(Stored(key).size(), 10u);
  EXPECT_TRUE(loaded.Changed());

  // Two highs in memory: refused by SaveAs with -1.
  messages.shown.clear();
  auto two = ZigZagFile(whole);
  two->RemovePivot(two->Pivot(2));
  EXPECT_EQ(two->SaveAs(7, "Other"), -1);
  EXPECT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(FindSwingsNo(7, "Other"), 0);

  // One pivot alternates.
  TSwingChart one({{10, 9, 9.5f}});
  auto single = ZigZagFile(one);
  ASSERT_EQ(single->PivotCount(), 1);
  EXPECT_GT(single->SaveAs(7, "One"), 0);
}

TEST(SwingsTest, SaveAsOverwritesTheChartsFileOfThatNameInAnyCase)
{
  TTempRoot root;
  TSwingChart chart(ZigZag(6));
  auto a = ZigZagFile(chart);
  const int32_t key = a->SaveAs(7, "Primary");
  auto b = ZigZagFile(chart);
  b->RemovePivot(b->Pivot(6));
  b->RemovePivot(b->Pivot(5));
  EXPECT_EQ(b->SaveAs(7, "PRIMARY"), key);
  EXPECT_EQ(Stored(key).size(), 4u);
  EXPECT_EQ(CountChartSwingSets(7), 1);
  TSwings back(&chart, key);
  EXPECT_EQ(back.GetName(), "PRIMARY");
  // The same name on another chart is another file.
  auto c = ZigZagFile(chart);
  const int32_t other = c->SaveAs(8, "Primary");
  EXPECT_GT(other, key);
  EXPECT_EQ(Stored(key).size(), 4u);
  // Keys are not reused after a delete.
  TSwingsRec rec;
  rec.SetKey(other);
  rec.Delete();
  auto d = ZigZagFile(chart);
  EXPECT_GT(d->SaveAs(8, "Again"), other);
}

TEST(SwingsTest, InsertsPivotsByDate)
{
  TTempRoot root;
  TSwingChart chart(ZigZag(10));
  TSwingParams p;
  p.SwingPct = 1;
  auto file = ZigZagFile(chart);
  file->RemovePivot(file->Pivot(5));
  file->RemovePivot(file->Pivot(4));
  file->RemovePivot(file->Pivot(3));  // pivots on bars 1, 2, 6 .. 10
  file->ClearChanged();
  // Exactly on an existing date: nothing.
  EXPECT_FALSE(file->InsertPivot(TPivot::CreateHigh(chart.Bar(6), false)));
  EXPECT_FALSE(file->Changed());
  // Bar 5: nearest is bar 6, earlier: before it. Bar 3: nearest bar 2, later: after it.
  EXPECT_TRUE(file->InsertPivot(TPivot::CreateHigh(chart.Bar(5), false)));
  EXPECT_TRUE(file->InsertPivot(TPivot::CreateHigh(chart.Bar(3), false)));
  std::vector<int32_t> bars;
  for (int32_t i = 1; i <= file->PivotCount(); ++i)
    bars.push_back(file->Pivot(i)->BarNumber());
  EXPECT_EQ(bars, (std::vector<int32_t>{1, 2, 3, 5, 6, 7, 8, 9, 10}));
  EXPECT_TRUE(file->Changed());
  EXPECT_EQ(file->Pivots().IndexOfDate(chart.Bar(5)), 4);
  EXPECT_EQ(file->Pivots().IndexOfDate(chart.Bar(4)), -1);
  file->TrimToDates(chart.Bar(3).Date, chart.Bar(8).Date);
  EXPECT_EQ(file->PivotCount(), 5);

  // Bars 3,000 days apart: a pivot more than 10,000 days from both others.
  TSwingChart sparse(ZigZag(10), 'D', false, 45292.0, 3000.0);
  auto far = ZigZagFile(sparse);
  for (int32_t i = 9; i >= 2; --i)
    far->RemovePivot(far->Pivot(i));
  ASSERT_TRUE(far->InsertPivot(TPivot::CreateHigh(sparse.Bar(5), false)));
  ASSERT_EQ(far->PivotCount(), 3);
  EXPECT_EQ(far->Pivot(2)->BarNumber(), 5);
}

TEST(SwingsTest, LoadsStoredRowsInDateOrder)
{
  TTempRoot root;
  TSwingChart chart(ZigZag(10));
  const int32_t key = ZigZagFile(chart)->SaveAs(7, "Waves");
  ASSERT_GT(key, 0);
  {
    // The same rows stored backwards.
    TDbSession s(GetDbDir());
    OpenStoreTable(s, kPivotsTable);
    std::vector<TPivotsRec> rows;
    {
      TDataSet ds(s, kPivotsTable);
      ds.SetFilter("SwingsNo", key);
      ds.Open();
      for (; !ds.Eof(); ds.Next()) {
        rows.emplace_back();
        rows.back().ReadFields(ds);
      }
    }
    ASSERT_EQ(rows.size(), 10u);
    s.DeleteWhere(kPivotsTable, "SwingsNo", key);
    TDataSet ds(s, kPivotsTable);
    ds.SetFilter("SwingsNo", key);
    ds.Open();
    for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
      ds.Append();
      r->WriteToDataSet(ds);
      ds.Post();
    }
  }
  ASSERT_GT(Stored(key).front().first, Stored(key).back().first);
  TSwings loaded(&chart, key);
  ASSERT_EQ(loaded.PivotCount(), 10);
  for (int32_t i = 1; i <= 10; ++i)
    EXPECT_EQ(loaded.Pivot(i)->BarNumber(), i);
}
