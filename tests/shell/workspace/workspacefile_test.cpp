/*
 * Saves workspaces through the screen manager, changes what they depend on, and opens them again
 * to see what survives. The changes are a shortened price file, a deleted one, extreme nesting and
 * extreme numbers. Content that cannot be shown is held and written back in its place, except for
 * nesting beyond the bound, which is dropped with a message. Tests compare the XML elements before
 * and after, so the order is to write, take the elements, change the files, reopen, and write
 * again.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <climits>
#include <sstream>

#include "chart/view/chartview.h"
#include "core/files/xmlattr.h"
#include "drawing/lineset.h"
#include "tests/shell/shellfixture.h"

namespace {

// Adds helpers for drawing, reading and reopening to the shell fixture, which supplies the screen
// manager, the price files and the collected messages.
class WorkspaceFileTest : public ::testing::Test, public TShellFixture {
protected:
  // Returns a path without making the file, but makes its folder, so that a following write has a
  // place to go.
  QString Group(const QString& name)
  {
    QDir().mkpath(root.FilePath("Groups/G"));
    return root.FilePath("Groups/G/" + name + ".qvw");
  }

  // A trend from bar1 to bar2 on the chart of the window.
  static void AddTrend(TChartChildWindow* w, int32_t bar1, int32_t bar2, float price)
  {
    TChartView* view = w->ChartBox()->View();
    TChartPoint p1;
    // The points are stored by date, not by bar number, so both bars have to exist in the view
    // now. Those dates decide later whether the line still fits a changed price file.
    p1.Date = view->BarDate(bar1);
    p1.Price = price;
    TChartPoint p2 = p1;
    p2.Date = view->BarDate(bar2);
    auto line = std::make_unique<TLine>(view, p1);
    line->SetPoint2(p2);
    // The line set takes ownership of the line.
    w->ChartBox()->MainLineSet()->Add(std::move(line));
  }

  // The text of every element of the file found by name, in document order.
  static QStringList Elements(const QString& file, const char* name)
  {
    pugi::xml_document doc;
    EXPECT_TRUE(XmlLoadFile(file, doc)) << file.toStdString();
    QStringList list;
    for (pugi::xpath_node n : doc.select_nodes((std::string("//") + name).c_str())) {
      std::ostringstream out;
      // Raw format drops indentation, so elements compare by content and not by how deep they were
      // laid out. The text includes the children of the element.
      n.node().print(out, "", pugi::format_raw);
      list << QString::fromStdString(out.str());
    }
    return list;
  }

  void Reopen(const QString& file)
  {
    ASSERT_TRUE(Screen().CloseWorkspace());
    Settle();
    // Cleared after closing, so that what is left comes from the new opening.
    messages.clear();
    ASSERT_TRUE(Screen().OpenWorkspaceFile(file, true));
    Settle();
  }
};

// The daily file is cut short: the drawings after its new end are not shown,
// but a save writes them back as they were, in their places.
TEST_F(WorkspaceFileTest, DrawingsBeyondAShortPriceFileAreWrittenBack)
{
  TScreenManager& sm = Screen();
  ASSERT_TRUE(sm.OpenChartNumber(daily, QChar('D')));
  TChartChildWindow* w = sm.ChartWindows().front();
  // With 200 bars left, the lines at 250-290 and 270-280 fall behind the end while 20-60 stays.
  // The visible one is added between the two others, so a save that put held drawings all first or
  // all last would change the order.
  AddTrend(w, 250, 290, 40.0f);
  AddTrend(w, 20, 60, 25.0f);
  AddTrend(w, 270, 280, 50.0f);
  const QString file = Group("Short");
  ASSERT_TRUE(sm.WriteWorkspaceFile(file));
  const QStringList before = Elements(file, "lineSet");
  ASSERT_EQ(before.size(), 1);

  // The dates start on the same day as in the full file below, so the first 200 bars keep their
  // dates and the line at 20-60 still finds its bars.
  root.WriteFile("Daily.csv", PriceFileText(DailyBars(Weekdays(EncodeDate(2023, 1, 2), 200)), false));
  Reopen(file);
  w = sm.ChartWindows().front();
  ASSERT_EQ(w->BarCount(), 200);
  EXPECT_EQ(w->ChartBox()->MainLineSet()->Count(), 1) << "only the drawing within the bars shows";
  EXPECT_EQ(w->ChartBox()->MainLineSet()->HeldCount(), 2);
  EXPECT_TRUE(messages.isEmpty());
  w->SetModified(true);
  ASSERT_TRUE(sm.SaveWorkspace());
  EXPECT_EQ(Elements(file, "lineSet"), before);

  root.WriteFile("Daily.csv", PriceFileText(DailyBars(Weekdays(EncodeDate(2023, 1, 2), 300)), false));
  Reopen(file);
  // With 300 bars again all three lines show, so the save in between lost none.
  EXPECT_EQ(sm.ChartWindows().front()->ChartBox()->MainLineSet()->Count(), 3);
}

// The intraday file is deleted: its window cannot open; the user is told once,
// and its element is written back unchanged between the other two.
TEST_F(WorkspaceFileTest, AChartThatCannotOpenKeepsItsElementInItsPlace)
{
  TScreenManager& sm = Screen();
  ASSERT_TRUE(sm.OpenChartNumber(daily, QChar('D')));
  ASSERT_TRUE(sm.OpenChartNumber(intraday, QChar('I')));
  // The drawing gives the chart that will fail some nested content, which has to survive as well.
  AddTrend(sm.ChartWindows().back(), 20, 40, 50.0f);
  ASSERT_TRUE(sm.OpenChartNumber(daily, QChar('D')));
  // The first and third windows show the same daily chart, so the title is what tells them apart
  // after the reopening.
  sm.SetUserTitle(sm.WindowOfTab(2), QStringLiteral("Third"));
  const QString file = Group("Gone");
  ASSERT_TRUE(sm.WriteWorkspaceFile(file));
  const QStringList before = Elements(file, "chart");
  ASSERT_EQ(before.size(), 3);

  ASSERT_TRUE(QFile::remove(root.FilePath("Intra.csv")));
  Reopen(file);
  EXPECT_EQ(sm.TabCount(), 2);
  // Two open windows and one kept element make up the three charts of the file.
  EXPECT_EQ(sm.KeptChartCount(), 1);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("\"Test Intraday\"")) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains(root.FilePath("Intra.csv"))) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains(file)) << messages[0].toStdString();

  ASSERT_TRUE(sm.WriteWorkspaceFile(file));
  const QStringList after = Elements(file, "chart");
  ASSERT_EQ(after.size(), 3);
  EXPECT_EQ(after[1], before[1]) << "the element as it was read";
  EXPECT_TRUE(after[2].contains("userTitle=\"Third\"")) << "the tab order holds";
  EXPECT_TRUE(messages.size() == 1) << "saving tells nothing more";

  // Closing the workspace forgets the element.
  ASSERT_TRUE(sm.CloseWorkspace());
  EXPECT_EQ(sm.KeptChartCount(), 0);
}

// Line sets nested 25,000 deep (about 400 KB): the sets beyond the bound are
// refused with a message naming the file, the chart and its shallow objects open.
TEST_F(WorkspaceFileTest, DeeplyNestedLineSetsAreRefusedAndTheRestOpens)
{
  TScreenManager& sm = Screen();
  ASSERT_TRUE(sm.OpenChartNumber(daily, QChar('D')));
  AddTrend(sm.ChartWindows().front(), 20, 60, 25.0f);
  const QString file = Group("Deep");
  ASSERT_TRUE(sm.WriteWorkspaceFile(file));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QByteArray text = f.readAll();
  f.close();
  const int depth = 25000;
  // The blank in "<line " matters: without it the search would stop at "<lineSet". The nest is
  // thus put inside the existing set, ahead of the trend.
  const int at = text.indexOf("<line ");
  ASSERT_GT(at, 0);
  QByteArray deep = QByteArray("<lineSet>").repeated(depth) + QByteArray("</lineSet>").repeated(depth);
  text.insert(at, deep);
  // A chart that cannot open, its element as deep: not kept, so a save never
  // writes its indented levels back.
  text.replace("</Workspace>", "<chart><chartbox chartNumber=\"999\">" + deep + "</chartbox></chart></Workspace>");
  root.WriteFile("Groups/G/Deep.qvw", text);

  Reopen(file);
  ASSERT_EQ(sm.TabCount(), 1);
  const TLineSet* lines = sm.ChartWindows().front()->ChartBox()->MainLineSet();
  // The main set holds the outermost inserted set as one object beside the trend. Shown and held
  // objects are added up because either may be counted in either group.
  EXPECT_EQ(lines->Count() + lines->HeldCount(), 2) << "the trend and the outer set";
  // The refusal is counted once, where the nesting is cut, and not for each of the thousands of
  // sets below.
  EXPECT_EQ(lines->RefusedDeepSets(), 1);
  EXPECT_EQ(sm.KeptChartCount(), 0);
  ASSERT_EQ(messages.size(), 1) << "told once";
  EXPECT_TRUE(messages[0].contains(file)) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains("nested more than 64 deep")) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains("chart 999")) << messages[0].toStdString();
  ASSERT_TRUE(sm.WriteWorkspaceFile(file));
  // One nest is 25,000 times 19 characters, or 475,000. A file below 100,000 bytes therefore holds
  // neither of the two.
  EXPECT_LT(QFileInfo(file).size(), 100000);
}

// Numbers of a hand-edited workspace at the ends of their type: the window
// opens, paints, and every value it uses and writes back is within bounds.
TEST_F(WorkspaceFileTest, NumbersAtTheEndsOfTheirTypeAreBoundedOnLoad)
{
  // These fill %1 and %2 in the text below, and %3 takes the number of the daily chart, the one
  // value that has to be valid for the window to open.
  const QString big = QString::number(INT_MAX), small = QString::number(INT_MIN);
  const QString file = Group("Numbers");
  root.WriteFile(
      "Groups/G/Numbers.qvw",
      QStringLiteral(
          "<?xml version=\"1.0\"?><Qv5><Workspace><chart windowType=\"0\" windowStatus=\"0\" left=\"%1\" "
          "top=\"%1\" width=\"12000\" height=\"%1\"><chartbox live=\"0\" chartNumber=\"%3\" chartType=\"D\" "
          "firstVisibleBar=\"%2\" lastVisibleBar=\"2000000000\" topMargin=\"%1\" bottomMargin=\"%2\" "
          "isTraining=\"1\" trainingLastBar=\"0\"><swings primaryDegree=\"%1\" referenceDegree=\"%2\"/>"
          "<lineSet><line time1F=\"1e300\" price1=\"3e38\" time2F=\"-1e300\" price2=\"-3e38\" width=\"%1\"/>"
          "</lineSet></chartbox><timeStudies><roc length=\"%1\"/></timeStudies><indicators>"
          "<ma drawLine1=\"1\" length1=\"%1\" offset1=\"%2\"/><monotonicATR length=\"%1\" factor=\"1e30\"/>"
          "</indicators><update autoUpdate=\"1\" frequency=\"%1\" interval=\"%1\"/></chart></Workspace></Qv5>")
          .arg(big, small)
          .arg(daily)
          .toUtf8());
  TScreenManager& sm = Screen();
  ASSERT_TRUE(sm.OpenWorkspaceFile(file, true));
  Settle();
  ASSERT_EQ(sm.TabCount(), 1);
  TChartChildWindow* w = sm.ChartWindows().front();
  const TChartView* view = w->ChartBox()->View();
  EXPECT_LE(w->width(), kMaxWindowWidth);
  EXPECT_LE(w->height(), kMaxWindowHeight);
  EXPECT_LE(view->LastVisibleBar(), view->TotalBarCount()) << "the range stays within the bars";
  // The stored frequency is cut to 9999 minutes, which is 599,940,000 ms and fits an int. INT_MAX
  // minutes in milliseconds would overflow it.
  EXPECT_EQ(w->AutoUpdateTimer()->interval(), 9999 * 60 * 1000);
  // The stored 0 is no usable last training bar, so it becomes the bar count, and the step back
  // below has room to move by one.
  EXPECT_EQ(w->ChartBox()->TrainingLastBar(), w->BarCount());
  const int32_t before = w->ChartBox()->TrainingLastBar();
  EXPECT_TRUE(w->TrainingPreviousBar());
  EXPECT_EQ(w->ChartBox()->TrainingLastBar(), before - 1) << "a training step moves";
  // grab() renders the widget into a pixmap, so the painting code runs with the bounded values.
  EXPECT_FALSE(w->grab().isNull());

  ASSERT_TRUE(sm.WriteWorkspaceFile(file));
  pugi::xml_document doc;
  ASSERT_TRUE(XmlLoadFile(file, doc));
  const pugi::xml_node chart = doc.select_node("//chart").node();
  const pugi::xml_node box = chart.child("chartbox");
  EXPECT_LE(XmlAttrInt(chart, "width", -1), kMaxWindowWidth);
  EXPECT_LE(std::abs(XmlAttrInt(box, "topMargin", INT_MAX)), kMaxWindowHeight);
  EXPECT_LE(std::abs(XmlAttrInt(box, "bottomMargin", INT_MAX)), kMaxWindowHeight);
  // From here on the default for a missing attribute lies outside the bound, so a value that was
  // not written back fails the check just as one that is too large.
  EXPECT_LE(XmlAttrInt(box.child("swings"), "primaryDegree", INT_MAX), 100);
  EXPECT_LE(XmlAttrInt(chart.child("timeStudies").first_child(), "length", INT_MAX), 100000);
  EXPECT_GE(XmlAttrInt(chart.child("indicators").child("ma"), "offset1", INT_MIN), -100000);
  EXPECT_LE(XmlAttrFloat(chart.child("indicators").child("monotonicATR"), "factor", 1e30), 1000);
  EXPECT_LE(XmlAttrInt(chart.child("update"), "frequency", INT_MAX), 9999);
  EXPECT_LE(XmlAttrInt(chart.child("update"), "interval", INT_MAX), 60);
}

}  // namespace
