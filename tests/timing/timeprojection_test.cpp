/*
 * Checks the time projection report and its ratio-set files against hand-worked dates. The fixture
 * builds a small daily chart with six known pivots, and the report tests write set tables to disk,
 * register their paths, choose a date window, call Run and compare the hits. A set row gives a
 * value, a distance and a weight per column; in the checked hits the score is ten times the
 * weight. Two further tests need no chart and cover the set files alone: separators, quoting, cell
 * validation and the remembered last set. Sets must be written before Run, and Hits reflects the
 * latest run.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "core/files/directories.h"
#include "support/testsupport.h"
#include "timing/reports/timeprojection.h"
#include "timing/swingsfixture.h"

namespace {

// Pivots are numbered backwards in the sets: pivot 1 is bar 20, pivot 2 bar 16, pivot 3 bar 11,
// down to pivot 6 at bar 1.
class TReportFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    QDir().mkpath(GetSetsDir());
    root.WriteFile("Holidays.Qv", "");
    chart = std::make_unique<TSwingChart>(Turns(), 'D', true, 45294.0);
    TSwingParams p;
    p.SwingPct = 5;
    p.MinBars = 1;
    manager.primary = TSwings::CreateFromDefinition(chart.get(), 0, QChar('D'), p);
    manager.AttachChart(chart.get());
    std::vector<int32_t> bars;
    for (int32_t i = 1; i <= manager.primary->PivotCount(); ++i)
      bars.push_back(manager.primary->Pivot(i)->BarNumber());
    // The expected dates below rest on these six bars. A failed assertion in SetUp keeps the test
    // body from running, so a changed swing calculation shows up here first.
    ASSERT_EQ(bars, (std::vector<int32_t>{1, 4, 9, 11, 16, 20}));
    report.markerBar = chart->Bar(20);
    report.SetAllSwitches();
  }

  // Saves the table under the extension of its kind and points the report at it, so a later Run
  // reads this file. A second call with the same kind replaces the registered path.
  QString WriteSet(int kind, const QString& name, const TSetTable& t)
  {
    const QString path = GetSetsDir() + name + SetKindInfo(kind).extension;
    WriteSetFile(path, t);
    report.setPaths[size_t(kind)] = path;
    return path;
  }

  // Header and data rows of a set: label, value, dist, weights.
  static TSetTable Set(const QStringList& header, const std::vector<QStringList>& rows)
  {
    TSetTable t{header};
    // Data rows get their label from their position, starting at 1, so callers list cells from the
    // value column on; the header brings its own empty first cell.
    for (size_t i = 0; i < rows.size(); ++i)
      t.push_back(QStringList{QString::number(i + 1)} + rows[i]);
    return t;
  }

  TTempRoot root;
  // Declared before the manager and the report, which are given pointers into it: members are
  // destroyed in reverse order, so the chart goes after both.
  std::unique_ptr<TSwingChart> chart;
  TTestSwingsManager manager;
  TTimeProjectionReport report;
};

}  // namespace

TEST_F(TReportFixture, VanticTimeHitsAndScoresByHand)
{
  const QStringList tcrHead = {"", "Ratio", "Dist", "TR.1", "TR.3", "TR.5", "ATP1", "ATP2", "C:C", "C", "C:DC", "DC:C"};
  // Row 2 writes its ratio with a decimal comma. Rows 3 and 4 have a zero and an empty ratio;
  // despite full weights they must give no hit.
  WriteSet(skTCR, "t", Set(tcrHead, {{"1.0", "1", "2", "0", "0", "0", "0", "0", "0", "0", "0"},
                                     {"0,3", "2", "0", "0", "0", "3", "0", "0", "0", "0", "0"},
                                     {"0", "1", "3", "3", "3", "3", "3", "3", "3", "3", "3"},
                                     {"", "1", "3", "3", "3", "3", "3", "3", "3", "3", "3"}}));
  const QStringList countHead = {"", "Count", "Dist", "P7", "P6", "P5", "P4", "P3", "P2", "P1"};
  // Count 3 from pivot 1 (column 9) and from pivot 3 (column 7); a zero Dist row.
  WriteSet(skTD, "t", Set(countHead, {{"3", "1", "0", "0", "0", "0", "2", "0", "1"},
                                      {"4", "0", "0", "0", "0", "0", "0", "0", "3"}}));
  // CD counts calendar days where TD counts bars, so 7 from Monday is the next Monday.
  WriteSet(skCD, "t", Set(countHead, {{"7", "1", "0", "0", "0", "0", "0", "0", "1"}}));

  const TDateTime monday = chart->Bar(20).Date;
  ASSERT_EQ(monday, 45313.0);
  ASSERT_EQ(chart->Bar(23).Date, monday + 3);  // Tuesday, Wednesday, Thursday
  report.beginDate = monday + 1;
  report.endDate = monday + 10;
  QString message;
  ASSERT_TRUE(report.Run(*chart, manager, message)) << message.toStdString();

  // In date order. The TD weight under P3 gives nothing here: pivot 3 is bar 11, and three bars on
  // is bar 14, before the window. For ATP1 it is the whole date that gets rounded: 45313 + 1.5 =
  // 45314.5 goes to the even 45314, Tuesday, while rounding 1.5 alone would give Wednesday.
  struct {
    TDateTime date;
    int score;
    const char* value;
    const char* type;
    int dist;
  } want[] = {
      // ATP1 0.3 over bars 11 -> 16 (5 days): 1.5 days after pivot 1, halves to even.
      {monday + 1, 30, "0.300", "ATP1", 2},
      // TD 3 from pivot 1: the third bar after it.
      {monday + 3, 10, "3", "TD", 1},
      // TR.1 1.0 over bars 16 -> 20 (4 days).
      {monday + 4, 20, "1.000", "TR.1", 1},
      // CD 7 from pivot 1.
      {monday + 7, 10, "7", "CD", 1},
  };
  ASSERT_EQ(report.Hits().size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    const TTimeHit& h = report.Hits()[i];
    EXPECT_EQ(h.date, want[i].date) << i;
    EXPECT_EQ(h.score, want[i].score) << i;
    EXPECT_EQ(h.cells[hcScore], QString::number(want[i].score));
    EXPECT_EQ(h.cells[hcRatio], want[i].value) << i;
    EXPECT_EQ(h.cells[hcType], want[i].type) << i;
    EXPECT_EQ(h.dist, want[i].dist);
    EXPECT_EQ(h.cells[hcProjFrom], "1/22/2024");
    EXPECT_EQ(h.cells[hcProjFromHL], "H");
  }
  EXPECT_EQ(report.Hits()[0].cells[hcTargetDate], "1/23/2024");
  EXPECT_EQ(report.Hits()[0].cells[hcFirstDate], "1/13/2024");
  EXPECT_EQ(report.Hits()[0].cells[hcFirstHL], "H");
  EXPECT_EQ(report.Hits()[0].cells[hcSecondHL], "L");
  // A count starts from a single pivot, so there is no first swing date to show; a ratio hit has
  // two swing ends.
  EXPECT_TRUE(report.Hits()[1].cells[hcFirstDate].isEmpty());
  EXPECT_EQ(report.Hits()[1].cells[hcTargetBar], "23");

  // Ends of the range are inside; nothing inside gives the message.
  report.beginDate = monday + 4;
  // A window of one day, holding just the TR.1 hit.
  report.endDate = monday + 4;
  ASSERT_TRUE(report.Run(*chart, manager, message));
  EXPECT_EQ(report.Hits().size(), 1u);
  report.beginDate = monday + 5;
  // Falls in the gap between the hits on days 4 and 7.
  report.endDate = monday + 6;
  EXPECT_FALSE(report.Run(*chart, manager, message));
  EXPECT_EQ(message, "No hits within projection range.");

  // A missing set stops the run with its error.
  report.setPaths[skTD] = GetSetsDir() + "none.td";
  // With day 10 as the end again, the CD hit on day 7 would be in range, so the empty result comes
  // from the failed read and not from the window.
  report.endDate = monday + 10;
  EXPECT_FALSE(report.Run(*chart, manager, message));
  EXPECT_EQ(message, "Cannot open file " + GetSetsDir() + "none.td");
  EXPECT_TRUE(report.Hits().empty());
}

TEST_F(TReportFixture, FibTimeBlitzPairsAmongTheExistingPivots)
{
  // Ratio 1 with weight in the Pairs column alone; the other two columns are zero and add nothing.
  WriteSet(skBLR, "b", Set({"", "Ratio", "Dist", "Pairs", "P5-P4", "P3-P2"}, {{"1", "1", "1", "0", "0"}}));
  const QStringList head = {"", "Count", "Dist", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
  // Both count sets carry full weights but a count of 0, so they must stay silent; the type check
  // on the hits below proves it.
  WriteSet(skBLC, "b", Set(head, {{"0", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"}}));
  WriteSet(skBLT, "b", Set(head, {{"0", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"}}));
  report.reportType = trFibTimeBlitz;
  // The window opens at the first bar because old pivots project onto existing bars: bar 4 over
  // the span from bar 1 lands on bar 7.
  report.beginDate = chart->Bar(1).Date;
  report.endDate = chart->LastSlotDate();
  QString message;
  ASSERT_TRUE(report.Run(*chart, manager, message));
  // Six pivots: 15 pairs, each from pivot i over the span pivot j -> i, on bars.
  ASSERT_EQ(report.Hits().size(), 15u);
  for (const TTimeHit& h : report.Hits())
    EXPECT_EQ(h.cells[hcType], "Pairs");
  // Pivot 1 (bar 20) over pivot 6 (bar 1) -> bar 39.
  EXPECT_EQ(report.Hits().back().targetBar, 39);
  EXPECT_EQ(report.Hits().back().date, chart->Bar(39).Date);
}

// Whatever the cells hold, a written set reads back as the same table: cells
// with another separator character or with quotes in a one-column set included.
TEST(RatioSetsTest, WrittenSetsReadBackTheSameTable)
{
  TTempRoot root;
  QDir().mkpath(GetSetsDir());
  // Cells that could mislead the separator search or the line split: semicolons in a single
  // column, pipes beside a real second column, quotes, a tab, a line break inside a cell and an
  // empty last cell.
  const TSetTable tables[] = {
      {{"a;b"}, {"c;d"}},
      {{"a|b|c", "d"}, {"e|f|g", "h"}},
      {{"\"quoted\""}, {"plain"}},
      {{"tab\there", "x#y"}, {"line\r\nbreak", ""}},
  };
  const QString path = GetSetsDir() + "cells.tcr";
  for (const TSetTable& t : tables) {
    WriteSetFile(path, t);
    EXPECT_EQ(ReadSetFile(path), t) << t[0][0].toStdString();
  }
  // A quote opens a quoted stretch wherever it stands, as the separator search counts it.
  root.WriteFile("sets/mid.td", "a\"x,y\"b,c\r\nd,e\r\n");
  // The comma between the quotes is text, the one after b separates, and the quote marks
  // themselves are dropped.
  EXPECT_EQ(ReadSetFile(GetSetsDir() + "mid.td"), (TSetTable{{"ax,yb", "c"}, {"d", "e"}}));
}

TEST(RatioSetsTest, FilesRoundTripAndNamesStayInTheSetsFolder)
{
  TTempRoot root;
  QDir().mkpath(GetSetsDir());
  // The decimal comma and the cell with both comma and quotes must be quoted on writing, or they
  // would come back as extra cells.
  const TSetTable t = {{"", "Ratio", "Dist", "TR.1"}, {"1", "0,618", "1", "3"}, {"2", "a,\"b\"", "", "0"}};
  const QString path = GetSetsDir() + "mine.tcr";
  WriteSetFile(path, t);
  EXPECT_EQ(ReadSetFile(path), t);
  // Semicolons and tabs are found from the first two lines.
  root.WriteFile("sets/semi.td", "x;Count;Dist\r\n1;5;2\r\n");
  EXPECT_EQ(ReadSetFile(GetSetsDir() + "semi.td"), (TSetTable{{"x", "Count", "Dist"}, {"1", "5", "2"}}));
  // Without a separator in the lines, a whole line is one cell, spaces included.
  root.WriteFile("sets/one.td", "no separator here\r\nnor here\r\n");
  EXPECT_EQ(ReadSetFile(GetSetsDir() + "one.td")[1], QStringList{"nor here"});
  // The reader throws for a missing file, whereas Run reports it by returning false with a
  // message.
  EXPECT_THROW(ReadSetFile(GetSetsDir() + "missing.td"), ESetFileError);

  QString message;
  // A name that climbs out of the folder is refused with an empty path and a reason in the
  // message.
  EXPECT_TRUE(SetPathForName(skTCR, "../x", message).isEmpty());
  EXPECT_FALSE(message.isEmpty());
  EXPECT_EQ(SetPathForName(skTCR, "Wave 3", message), GetSetsDir() + "Wave 3.TCR");
  for (const char* name : {"default", "Default", "DEFAULT"})
    EXPECT_TRUE(IsDefaultSetName(name));

  // Validation: the first failing cell of the data rows.
  struct {
    // Row 0 is the header and column 0 the label, so the first case points at the Dist of the
    // second data row: 5 fails where the 4 above it passes. Weights pass at 3 and fail at 4.
    TSetTable table;
    int row, col;
  } bad[] = {
      {{{"", "R", "D", "W"}, {"1", "1.5", "4", "3"}, {"2", "1", "5", "0"}}, 2, 2},
      {{{"", "R", "D", "W"}, {"1", "1.5", "4", "4"}}, 1, 3},
      {{{"", "R", "D", "W"}, {"1", "-1", "1", "1"}}, 1, 1},
      {{{"", "R", "D", "W"}, {"1", "1", "", "1"}}, 1, 2},
  };
  for (const auto& b : bad) {
    int row = 0, col = 0;
    TSetTable full = b.table;
    // Fills rows up to the twelve columns of this kind, so the cell under test is the one that
    // fails. An empty first cell marks the header, which gets text; data rows get valid zeros.
    for (QStringList& r : full)
      while (r.size() < 12)
        r << (r[0].isEmpty() ? "h" : "0");
    ASSERT_TRUE(FindInvalidSetCell(skTCR, full, row, col));
    EXPECT_EQ(row, b.row);
    EXPECT_EQ(col, b.col);
  }
  int row = 0, col = 0;
  // Dist 4 and weight 3 are the highest values accepted, a decimal comma is allowed, and header
  // cells may be blank.
  TSetTable good = {{"", "R", "D", "W"}, {"1", "2,5", "4", "3"}};
  good[0] << "" << "" << "" << "" << "" << "" << "" << "";
  good[1] << "0" << "0" << "0" << "0" << "0" << "0" << "0" << "0";
  EXPECT_FALSE(FindInvalidSetCell(skTCR, good, row, col));

  // Bookkeeping: defaults in the sets folder, then what was written.
  EXPECT_EQ(ReadLastSetFile(skTCR), GetSetsDir() + "default.tcr");
  // Must be read before the write below, which stores the kind along with the path.
  EXPECT_EQ(ReadLastSetType(), 0);
  WriteLastSetFile(skBLT, path);
  EXPECT_EQ(ReadLastSetFile(skBLT), path);
  EXPECT_EQ(ReadLastSetType(), skBLT);
  EXPECT_EQ(ReportTypeCode(1), "FTB");
  EXPECT_EQ(ReportTypeCode(3), "");
}

TEST_F(TReportFixture, CustomRowsAndInternalRatios)
{
  const QStringList head = {"", "V", "Dist", "W1", "W2", "W3", "W4", "W5", "W6", "W7", "W8", "W9"};
  // Header-only sets: the files can be read but have no rows to project, so the hits come from the
  // two custom rows.
  WriteSet(skTCR, "c", {head});
  WriteSet(skTD, "c", {head});
  WriteSet(skCD, "c", {head});
  // Fourteen equal rows all target bar 24 (20 + 1 * 4) with score 20. Equal hits are not merged,
  // so their number tells how many rows were used.
  TSetTable ct2 = {{"", "Ratio", "Dist", "Weight"}};
  for (int r = 1; r <= 14; ++r)
    ct2.push_back({QString::number(r), "1", "1", "2"});
  WriteLastSetFile(skCT2, GetSetsDir() + "c.ct2");
  WriteSetFile(GetSetsDir() + "c.ct2", ct2);
  WriteLastSetFile(skCTC, GetSetsDir() + "c.ctc");
  // The fractional count is rounded: 6.4 becomes 6, in the date and in the displayed value.
  WriteSetFile(GetSetsDir() + "c.ctc", {{"", "Count", "Dist", "Weight"}, {"1", "6.4", "3", "1"}});

  report.reportType = trCustomTime;
  report.AddCustomTimeRow(16, 20, skCT2, 20);  // span 4 bars from bar 20: bar 24
  report.AddCustomTimeRow(0, 0, skCTC, 20);    // 6 calendar days after bar 20
  report.beginDate = chart->Bar(21).Date;
  report.endDate = chart->LastSlotDate();
  QString message;
  // Reads the hits at the time of the call, so it can be used again after a new Run.
  auto count = [&](const char* type) {
    int n = 0;
    for (const TTimeHit& h : report.Hits())
      n += h.cells[hcType] == type;
    return n;
  };
  ASSERT_TRUE(WriteCT2RatiosFromTable(ct2, false));
  ASSERT_TRUE(report.Run(*chart, manager, message));
  EXPECT_EQ(count("CT2"), 14);
  // Of the fourteen rows, 13 and 14 fall among the internal ones and drop out, leaving 12.
  ASSERT_TRUE(WriteCT2RatiosFromTable(ct2, true));  // rows 13 .. 18 are internal ratios
  ASSERT_TRUE(report.Run(*chart, manager, message));
  EXPECT_EQ(count("CT2"), 12);
  for (const TTimeHit& h : report.Hits()) {
    if (h.cells[hcType] == "CT2") {
      EXPECT_EQ(h.targetBar, 24);
      EXPECT_EQ(h.date, chart->Bar(24).Date);
      EXPECT_EQ(h.score, 20);
    } else {
      EXPECT_EQ(h.cells[hcType], "CTC");
      EXPECT_EQ(h.date, chart->Bar(20).Date + 6);
      EXPECT_EQ(h.cells[hcRatio], "6");
    }
  }
  EXPECT_EQ(count("CTC"), 1);
  // With no custom rows there is nothing to project, and Run fails as it does for an empty window.
  report.ClearCustomTimeRows();
  EXPECT_FALSE(report.Run(*chart, manager, message));
}
