#include <gtest/gtest.h>

#include <QImage>
#include <QMdiArea>
#include <memory>

#include "chart/box/pricebox.h"
#include "chart/box/pricestudybox.h"
#include "chart/box/pricelabelbox.h"
#include "chart/box/timebox.h"
#include "chart/view/chartview.h"
#include "window/chartchildwindow.h"
#include "window/undomanager.h"
#include "shell/mdi/mdihost.h"
#include "core/data/chart.h"
#include "core/settings/qvinifile.h"
#include "drawing/line.h"
#include "drawing/lineset.h"
#include "core/files/xmlattr.h"
#include "core/log/messagebox.h"
#include "core/widgets/postedmessage.h"
#include <QCoreApplication>
#include <QTimer>
#include "support/chartfixtures.h"
#include "timing/swingsfixture.h"

namespace {

class ChartWindowTest : public ::testing::Test {
protected:
  void SetUp() override { SetUndoDir(root_.FilePath(QStringLiteral("undo"))); }
  void TearDown() override
  {
    // The windows go first, while the undo folder they were opened with is still set.
    area_.reset();
    SetUndoDir(QString());
  }

  int32_t AddChart(int bars, const QString& name = QStringLiteral("Demo Corn"))
  {
    // The file name is the chart name in lower case without spaces, so "Demo Corn" gives
    // democorn.csv. Charts with different names therefore keep separate files in one root.
    const QString file = name.toLower().remove(QLatin1Char(' ')) + QStringLiteral(".csv");
    root_.WriteFile(file, PriceFileText(DailyBars(Weekdays(40000.0, bars)), false));
    return AddChartRecord(root_, name, file);
  }

  TChartChildWindow* NewWindow()
  {
    if (!area_) {
      area_ = std::make_unique<QMdiArea>();
      area_->resize(900, 600);
      area_->show();
    }
    auto* w = new TChartChildWindow;
    // The area takes ownership, which is why the tests hold plain pointers and never delete a
    // window.
    area_->addSubWindow(w);
    w->resize(640, 420);
    w->show();
    return w;
  }

  TChartChildWindow* OpenWindow(int32_t chartNo)
  {
    TChartChildWindow* w = NewWindow();
    TOpenChartRequest r;
    r.ChartNumber = chartNo;
    r.ChartType = QChar('D');
    // A failed open is recorded but the window is still returned, as ASSERT cannot be used in a
    // function with a result.
    EXPECT_TRUE(w->OpenChart(r));
    return w;
  }

  TTempRoot root_;
  std::unique_ptr<QMdiArea> area_;
};

TEST_F(ChartWindowTest, OpensChartRecordWithTitleBoxesAndFirstPaint)
{
  TChartChildWindow* w = OpenWindow(AddChart(300));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Demo Corn-D"));
  EXPECT_TRUE(w->Ready());
  EXPECT_EQ(w->BarCount(), 300);
  // Default view: bar count minus the 263 bars to show.
  EXPECT_EQ(w->ChartBox()->View()->FirstVisibleBar(), 37);
  EXPECT_EQ(w->ChartBox()->View()->LastVisibleBar(), 300);

  // Top panel hidden: the chart box starts at the top, the time axis under it
  // and the price axis at its right.
  const QRect box = w->ChartBox()->geometry();
  EXPECT_EQ(box.top(), 0);
  EXPECT_EQ(w->TimeBox()->geometry().top(), box.bottom() + 1);
  EXPECT_EQ(w->TimeBox()->height(), 18);
  EXPECT_EQ(w->PriceBox()->geometry().left(), box.right() + 1);
  // The chart and the 18 pixel time axis together fill the client height, so no hidden panel or
  // pane keeps any room.
  EXPECT_EQ(box.height() + 18, w->Client()->height());

  const QImage shot = w->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(w->ChartBox()->grab().toImage().pixelColor(box.width() / 2, box.height() / 2).isValid());
  EXPECT_FALSE(w->ChartBox()->Picture().isNull());
  // The picture is written to disk only when this variable names a file; a normal run leaves
  // nothing behind.
  const QString out = qEnvironmentVariable("TESS_CHART_WINDOW_SHOT");
  if (!out.isEmpty())
    area_->grab().save(out);
}

TEST_F(ChartWindowTest, TopPanelShowsLastBarFiguresAndMovesTheChartDown)
{
  TChartChildWindow* w = OpenWindow(AddChart(50));
  w->SetTopPanelVisible(true);
  // The panel takes 18 pixels at the top, so the chart box starts at 18 instead of 0.
  EXPECT_EQ(w->ChartBox()->geometry().top(), 18);
  const QStringList texts = w->LastBarTexts();
  ASSERT_EQ(texts.size(), 6);
  // Index 4 is the close, in the same text form the chart itself gives.
  EXPECT_EQ(texts[4], w->Chart()->CloseText(50));
  EXPECT_FALSE(texts[0].isEmpty());
  const QString out = qEnvironmentVariable("TESS_CHART_WINDOW_PANEL_SHOT");
  if (!out.isEmpty())
    w->grab().save(out);
}

TEST_F(ChartWindowTest, UnknownChartNumberOpensNothing)
{
  // Has to exist before OpenChart, since it must catch the message logged during the failing call.
  TLogCapture log;
  TChartChildWindow* w = NewWindow();
  TOpenChartRequest r;
  r.ChartNumber = 4711;
  EXPECT_FALSE(w->OpenChart(r));
  EXPECT_EQ(w->Chart(), nullptr);
  EXPECT_FALSE(w->Ready());
  EXPECT_TRUE(log.Contains(QStringLiteral("Unable to open file")));
}

// Adds a trend line between two bars of the window's chart. The points hold dates, not bar
// numbers, so the view converts each bar first. The line set takes ownership; the returned pointer
// is good only as long as the set keeps the line.
TLine* AddLine(TChartChildWindow* w, int32_t bar1, float price1, int32_t bar2, float price2)
{
  TChartView* view = w->ChartBox()->View();
  TChartPoint p1;
  p1.Date = view->BarDate(bar1);
  p1.Price = price1;
  TChartPoint p2;
  p2.Date = view->BarDate(bar2);
  p2.Price = price2;
  auto line = std::make_unique<TLine>(view, p1);
  line->SetPoint2(p2);
  TLine* raw = line.get();
  w->ChartBox()->MainLineSet()->Add(std::move(line));
  return raw;
}

TEST_F(ChartWindowTest, UndoAfterAChangeRestoresTheChartObjectsBeforeIt)
{
  TChartChildWindow* w = OpenWindow(AddChart(120));
  TLineSet* lines = w->ChartBox()->MainLineSet();
  AddLine(w, 10, 15.0f, 40, 45.0f);
  AddLine(w, 50, 55.0f, 90, 95.0f);
  // The snapshot has to be taken before the change: it holds the two lines, and Undo puts these
  // back in place of the single line added later.
  w->PushUndo();
  lines->Clear();
  AddLine(w, 100, 1.0f, 110, 2.0f);
  ASSERT_EQ(lines->Count(), 1);

  w->Undo();
  // The set itself is the same object after Undo, so this pointer can still be used; only its
  // lines are replaced.
  ASSERT_EQ(lines->Count(), 2);
  EXPECT_DOUBLE_EQ(lines->Item(0)->Date1(), w->ChartBox()->View()->BarDate(10));
  EXPECT_FLOAT_EQ(lines->Item(1)->Point2().Price, 95.0f);
  // One push allows one undo.
  EXPECT_FALSE(w->CanUndo());
}

TEST_F(ChartWindowTest, WorkspaceElementWrittenAndReadBackGivesTheSameWindow)
{
  const int32_t chartNo = AddChart(400);
  TChartChildWindow* w = OpenWindow(chartNo);
  // The arguments are left, width, title, state, height and top, not the order of a QRect. The
  // geometry read back below is QRect(20, 10, 500, 330).
  w->SetPlacement(20, 500, QStringLiteral("Corn study"), wsNormal, 330, 10);
  w->SetNotes(QStringLiteral("watch the lows"));
  w->ChartBox()->View()->SetRange(200, 400);
  w->ChartBox()->SetGrid(true);
  w->ChartBox()->SetLogScale(true);
  w->ChartBox()->State().SetBarType(0);
  w->ChartBox()->State().HideSwings();
  AddLine(w, 120, 130.0f, 200, 210.0f);
  w->SetAutoUpdate(true);

  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("workspace");
  // This only fills the document in memory. The modified mark stays until WorkspaceSaved is
  // called, so a caller must call that once the workspace is really stored.
  ASSERT_TRUE(w->SaveToXml(root));
  EXPECT_TRUE(w->IsModified()) << "written is not yet saved";
  w->WorkspaceSaved();
  EXPECT_FALSE(w->IsModified());
  const pugi::xml_node e = root.child("chart");
  ASSERT_TRUE(e);
  QStringList children;
  for (pugi::xml_node c : e.children())
    children << QString::fromUtf8(c.name());
  // The order of the children is part of the check, not just their presence.
  EXPECT_EQ(children, QStringList({"chartbox", "indicators", "update", "state"}));
  EXPECT_EQ(XmlAttrInt(e, "windowType", -1), 0);

  TChartChildWindow* back = NewWindow();
  QString reason;
  ASSERT_TRUE(back->LoadFromXml(e, false, reason)) << reason.toStdString();
  EXPECT_EQ(back->ChartNumber(), chartNo);
  EXPECT_EQ(back->BarCount(), 400);
  EXPECT_EQ(back->ChartBox()->View()->FirstVisibleBar(), 200);
  EXPECT_EQ(back->ChartBox()->View()->LastVisibleBar(), 400);
  EXPECT_TRUE(back->ChartBox()->Grid());
  EXPECT_TRUE(back->ChartBox()->LogScale());
  // Bar type 0, set above, is the candle type.
  EXPECT_TRUE(back->ChartBox()->State().IsCandles());
  EXPECT_TRUE(back->ChartBox()->State().SwingsHidden());
  EXPECT_EQ(back->ChartBox()->MainLineSet()->Count(), 1);
  EXPECT_EQ(back->geometry(), QRect(20, 10, 500, 330));
  EXPECT_EQ(back->windowTitle(), QStringLiteral("Corn study"));
  EXPECT_EQ(back->Notes(), QStringLiteral("watch the lows"));
  // The id travels with the element, so the loaded window carries the same id as the window that
  // was saved.
  EXPECT_EQ(back->WindowId(), w->WindowId());
  EXPECT_TRUE(back->AutoUpdateOn());
  // The frequency of 10 times a unit of 1 second, in milliseconds: 10,000.
  EXPECT_EQ(back->AutoUpdateTimer()->interval(), 10 * 1 * 1000);
  EXPECT_TRUE(back->AutoUpdateTimer()->isActive());
  // Filling a window from its element does not count as a change by the user.
  EXPECT_FALSE(back->IsModified());
}

// Manual swings whose degrees are set by the test.
class TManualTestSwings : public TTestSwingsManager {
public:
  using TTestSwingsManager::TTestSwingsManager;
  // The saved element takes its "swings" attribute from this kind, which is why the test below
  // expects "manual".
  int Kind() const override { return kManualKind; }
  using TSwingsManager::SetPrimarySeries;
  using TSwingsManager::SetReferenceSeries;
  bool HasPrimary() const override { return true; }
  // The flag plays the part of swing edits not yet stored; the window's IsModified looks at it
  // besides its own mark.
  bool PrimaryChanged() const override { return changed; }
  void ClearChanged() override { changed = false; }
  bool changed = false;
};

TEST_F(ChartWindowTest, SwingsTravelWithTheWorkspaceElement)
{
  TChartChildWindow* w = OpenWindow(AddChart(200));
  auto manager = std::make_unique<TManualTestSwings>(w->ChartBox(), &w->ChartBox()->State());
  TManualTestSwings* swings = manager.get();
  // The box now owns the manager; the raw pointer taken before the move lets the test go on
  // changing it.
  w->ChartBox()->SetSwingsManager(std::move(manager));
  swings->SetPrimarySeries(1);
  swings->SetReferenceSeries(2);
  w->ChartBox()->State().ShowSwings();
  // Clears the window's own mark after the setup calls, so the IsModified check below can only
  // succeed through the swings' flag.
  w->SetModified(false);
  swings->changed = true;
  EXPECT_TRUE(w->IsModified()) << "an unsaved swing file counts as a change";

  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("workspace");
  ASSERT_TRUE(w->SaveToXml(root));
  // Writing the element leaves the flag alone; WorkspaceSaved clears it together with the window's
  // mark.
  EXPECT_TRUE(swings->changed);
  w->WorkspaceSaved();
  EXPECT_FALSE(swings->changed);
  EXPECT_FALSE(w->IsModified());
  const pugi::xml_node box = root.child("chart").child("chartbox");
  EXPECT_STREQ(box.attribute("swings").value(), "manual");
  QStringList children;
  for (pugi::xml_node c : box.children())
    children << QString::fromUtf8(c.name());
  EXPECT_EQ(children, QStringList({"gentick", "swings", "lineSet", "MatrixCycles", "waveBands", "chartOverlays"}));

  TChartChildWindow* back = NewWindow();
  auto other = std::make_unique<TManualTestSwings>(back->ChartBox(), &back->ChartBox()->State());
  TManualTestSwings* loaded = other.get();
  // Installed before the load, so the window fills this manager, and `loaded` can be inspected
  // afterwards.
  back->ChartBox()->SetSwingsManager(std::move(other));
  QString reason;
  ASSERT_TRUE(back->LoadFromXml(root.child("chart"), false, reason));
  EXPECT_EQ(loaded->PrimarySeries(), 1);
  EXPECT_EQ(loaded->ReferenceSeries(), 2);
  EXPECT_TRUE(back->ChartBox()->State().SwingsShown());
}

// The range 100 to 250 keeps its width of 150 bars and moves to the end of the 300 bars, giving
// 150 to 300. With equal ends there is no width to keep, so the default view applies: 300 - 263 =
// 37 to 300.
TEST_F(ChartWindowTest, SavedRangeFollowsAChartThatGrewAndEqualEndsGiveTheDefaultView)
{
  const int32_t chartNo = AddChart(300);
  struct Case {
    int first, last, wantFirst, wantLast;
  } cases[] = {{100, 250, 150, 300}, {40, 40, 37, 300}, {0, 0, 37, 300}};
  for (const Case& c : cases) {
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("chart");
    pugi::xml_node box = e.append_child("chartbox");
    XmlSetAttrInt(box, "chartNumber", chartNo);
    XmlSetAttrInt(box, "firstVisibleBar", c.first);
    XmlSetAttrInt(box, "lastVisibleBar", c.last);
    // Saved when the chart had 250 bars.
    TChartChildWindow* w = NewWindow();
    QString reason;
    ASSERT_TRUE(w->LoadFromXml(e, false, reason));
    EXPECT_EQ(w->ChartBox()->View()->FirstVisibleBar(), c.wantFirst) << c.first;
    EXPECT_EQ(w->ChartBox()->View()->LastVisibleBar(), c.wantLast) << c.first;
    // An "update" element without frequency gives 1, not a new window's 10.
    EXPECT_EQ(w->UpdateFrequency(), 1);
  }
}

TEST_F(ChartWindowTest, DamagedOrUnknownElementsOpenNothing)
{
  // A valid record exists, so the cases fail because of their own element and not because there
  // are no charts.
  const int32_t chartNo = AddChart(60);
  // Each case pairs an element with a piece of the reason it must give. The number "abc" reads as
  // 0 and is refused as chart 0, and a live chart needs both a symbol and an interval before it
  // can be tried.
  struct Case {
    const char* xml;
    const char* reason;
  } cases[] = {
      {"<chart left=\"x\"/>", "no chart"},
      {"<chart><chartbox chartNumber=\"999\"/></chart>", "chart 999 cannot be opened"},
      {"<chart><chartbox chartNumber=\"abc\"/></chart>", "chart 0 cannot be opened"},
      {"<chart><chartbox live=\"1\" symbol=\"ES\" interval=\"5\"/></chart>", "ES"},
      {"<chart><chartbox live=\"1\" interval=\"5\"/></chart>", "without symbol or interval"},
      {"<chart><chartbox live=\"1\" symbol=\"ES\"/></chart>", "without symbol or interval"},
  };
  for (const Case& c : cases) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(c.xml));
    TLogCapture log;
    TChartChildWindow* w = NewWindow();
    QString reason;
    EXPECT_FALSE(w->LoadFromXml(doc.document_element(), false, reason)) << c.xml;
    EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << reason.toStdString();
    // A refused element leaves the window as it was, with no chart and not ready.
    EXPECT_EQ(w->Chart(), nullptr);
    EXPECT_FALSE(w->Ready());
  }
  static_cast<void>(chartNo);
}

TEST_F(ChartWindowTest, TrainingStepsWithinTheLastBarsTheChartLoaded)
{
  // The limit has to be in the settings before the chart is opened. Of the 5000 records only 4501
  // to 5000 are loaded, and chart bar 1 is file record 4501.
  WriteGlobalInt(QStringLiteral("Cutoff"), QStringLiteral("Auto"), 500);
  TChartChildWindow* w = OpenWindow(AddChart(5000));
  ASSERT_EQ(w->BarCount(), 500);
  const TDateTime firstLoaded = w->Chart()->Bar(1).Date;
  const TDateTime lastLoaded = w->Chart()->Bar(500).Date;
  // The last 500 records of the file: closes 4510 to 5009.
  ASSERT_FLOAT_EQ(w->Chart()->Close(1), 4510.0f);
  // A modified window would ask before entering training mode, so the mark is cleared first.
  w->SetModified(false);
  w->SetTrainingMode(true);
  ASSERT_TRUE(w->InTrainingMode());
  EXPECT_EQ(w->ChartBox()->TrainingLastBar(), 500);

  // Stepping back drops the newest bar, 500 to 499, while the first bar stays where it was.
  ASSERT_TRUE(w->TrainingPreviousBar());
  EXPECT_EQ(w->BarCount(), 499);
  EXPECT_DOUBLE_EQ(w->Chart()->Bar(1).Date, firstLoaded);
  EXPECT_LT(w->Chart()->Bar(499).Date, lastLoaded);
  // The cutoff counts the chart's own bars, not file records: bar 200 is record 4700 of the file.
  ASSERT_TRUE(w->TakeTrainingCutoff(200));
  EXPECT_EQ(w->BarCount(), 200);
  EXPECT_DOUBLE_EQ(w->Chart()->Bar(1).Date, firstLoaded);
  // Still the chart's own first bar, not the file's first record.
  EXPECT_FLOAT_EQ(w->Chart()->Close(1), 4510.0f);
  ASSERT_TRUE(w->TrainingNextBar());
  EXPECT_EQ(w->BarCount(), 201);
  // Bar 201 is file record 4701. Closes rise by one per record from 4510 at bar 1, so this one is
  // 4510 + 200 = 4710.
  EXPECT_FLOAT_EQ(w->Chart()->Close(201), 4710.0f);
  EXPECT_EQ(w->ChartBox()->View()->LastVisibleBar(), 201);

  // Saved and reopened, the training chart keeps its own bars.
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("workspace");
  ASSERT_TRUE(w->SaveToXml(root));
  TChartChildWindow* back = NewWindow();
  QString reason;
  ASSERT_TRUE(back->LoadFromXml(root.child("chart"), false, reason)) << reason.toStdString();
  EXPECT_TRUE(back->InTrainingMode());
  // The element carries the training position, so the new window stops at bar 201 too instead of
  // loading all 500.
  EXPECT_EQ(back->BarCount(), 201);
  EXPECT_FLOAT_EQ(back->Chart()->Close(1), 4510.0f);
  EXPECT_FLOAT_EQ(back->Chart()->Close(201), 4710.0f);

  // Leaving training mode brings back every bar the chart loaded.
  w->SetModified(false);
  w->SetTrainingMode(false);
  EXPECT_FALSE(w->InTrainingMode());
  EXPECT_EQ(w->BarCount(), 500);
  // Bar 500 has close 4510 + 499 = 5009, the last record of the file.
  EXPECT_FLOAT_EQ(w->Chart()->Close(500), 5009.0f);
}

TEST_F(ChartWindowTest, OlderElementWithADateTextOpensFromThatDate)
{
  const int32_t chartNo = AddChart(300);
  TChartChildWindow* probe = OpenWindow(chartNo);
  // The probe window supplies a date that surely has a bar, so the test need not work out which
  // days are weekdays.
  const TDateTime from = probe->Chart()->Bar(101).Date;
  int y, m, d;
  DecodeDate(from, y, m, d);
  pugi::xml_document doc;
  pugi::xml_node e = doc.append_child("chart");
  pugi::xml_node box = e.append_child("chartbox");
  XmlSetAttrInt(box, "chartNumber", chartNo);
  XmlSetAttrStr(box, "chartType", QStringLiteral("D"));
  // The start is given as year-month-day text in "firstBar", with no "firstBarF" number beside it.
  XmlSetAttrStr(box, "firstBar", QString::asprintf("%04d-%02d-%02d", y, m, d));
  TChartChildWindow* w = NewWindow();
  QString reason;
  ASSERT_TRUE(w->LoadFromXml(e, false, reason)) << reason.toStdString();
  EXPECT_DOUBLE_EQ(w->Chart()->Bar(1).Date, from);
  // Bars 101 to 300 remain, 200 in all.
  EXPECT_EQ(w->BarCount(), 200);
}

TEST_F(ChartWindowTest, SpreadChartComesBackWithItsSecondSeriesOperationAndFactors)
{
  const int32_t own = AddChart(80, QStringLiteral("Gold"));
  // The record's number is not needed; this writes silver.csv, which the request below names as
  // its second series.
  AddChart(80, QStringLiteral("Silver"));
  TChartChildWindow* w = NewWindow();
  TOpenChartRequest r;
  r.ChartNumber = own;
  r.ChartType = QChar('D');
  r.Spread.IsSpread = true;
  r.Spread.Dir = root_.Path();
  r.Spread.File = QStringLiteral("silver.csv");
  r.Spread.ChartName = QStringLiteral("Silver");
  r.Spread.Vendor = QStringLiteral("QVI");
  r.Spread.Operation = QChar('/');
  r.Spread.Factor1 = 1.0;
  r.Spread.Factor2 = 2.5;
  r.Spread.Factor3 = 0.5;
  ASSERT_TRUE(w->OpenChart(r));
  // Compared after the reload, so the operation and factors are checked by their effect on the
  // prices as well as by the stored settings.
  const float close = w->Chart()->Close(10);

  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("workspace");
  ASSERT_TRUE(w->SaveToXml(root));
  TChartChildWindow* back = NewWindow();
  QString reason;
  ASSERT_TRUE(back->LoadFromXml(root.child("chart"), false, reason)) << reason.toStdString();
  const TChartBoxSettings& s = back->ChartBox()->Settings();
  EXPECT_TRUE(s.IsSpread);
  EXPECT_EQ(s.SpreadFile, QStringLiteral("silver.csv"));
  EXPECT_EQ(s.SpreadChartName, QStringLiteral("Silver"));
  EXPECT_EQ(s.SpreadOperation, QChar('/'));
  EXPECT_DOUBLE_EQ(s.SpreadFactor2, 2.5);
  EXPECT_DOUBLE_EQ(s.SpreadFactor3, 0.5);
  EXPECT_FLOAT_EQ(back->Chart()->Close(10), close);
  EXPECT_EQ(back->windowTitle(), w->windowTitle());
  // The operation '/' makes the title start with "Ratio".
  EXPECT_TRUE(back->windowTitle().startsWith(QStringLiteral("Ratio - ")));
}

TEST_F(ChartWindowTest, EnteringTrainingModeAsksOnlyWhenModified)
{
  TChartChildWindow* w = OpenWindow(AddChart(80));
  int asked = 0;
  // The responder answers in place of a dialog, which would otherwise wait for a user. Answering
  // Cancel must leave the window out of training mode.
  const TMessageBoxResponder previous = SetMessageBoxResponder([&](const TMessageRequest& r) {
    ++asked;
    EXPECT_TRUE(r.text.contains(QStringLiteral("before entering training mode?")));
    return mrCancel;
  });
  // A freshly opened chart already counts as modified, so the first attempt has to ask.
  ASSERT_TRUE(w->IsModified());
  w->SetTrainingMode(true);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(w->InTrainingMode());
  w->SetModified(false);
  w->SetTrainingMode(true);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(w->InTrainingMode());
  // The lambda refers to the local counter, so it must not stay installed after the test returns.
  SetMessageBoxResponder(previous);
}

TEST_F(ChartWindowTest, PostedMessagesReattachThePopupAndFinishTheOpen)
{
  TChartChildWindow* w = OpenWindow(AddChart(40));
  w->DetachPopup();
  // Posting only queues the message; nothing changes until the events for this window are
  // delivered.
  PostMessageTo(w, kMsgReattachPopup);
  EXPECT_FALSE(w->PopupAttached()) << "delivered after the current event";
  QCoreApplication::sendPostedEvents(w);
  EXPECT_TRUE(w->PopupAttached());

  // A chart whose bars came later (as a live history does) is finished by message.
  TChartChildWindow* late = NewWindow();
  // Opens the chart on the box alone, where 0 means success. The window does not take part, so it
  // is not ready until the message makes it set the title and view.
  ASSERT_EQ(late->ChartBox()->OpenChart(false, AddChart(30, QStringLiteral("Late")), QChar('D')), 0);
  EXPECT_FALSE(late->Ready());
  PostMessageTo(late, kMsgHistoryComplete);
  QCoreApplication::sendPostedEvents(late);
  EXPECT_TRUE(late->Ready());
  EXPECT_EQ(late->windowTitle(), QStringLiteral("Late-D"));
  EXPECT_EQ(late->ChartBox()->View()->LastVisibleBar(), 30);
}

TEST_F(ChartWindowTest, PriceStripsNarrowTheChartAndStandLeftOfThePriceAxis)
{
  TChartChildWindow* w = OpenWindow(AddChart(60));
  const int wide = w->ChartBox()->width();
  w->PrzBox()->show();
  w->CppBox()->show();
  // The strips get their places here: together they take 50 pixels from the chart's width, and
  // from left to right come chart, the two strips and the price axis.
  w->LayoutBoxes();
  EXPECT_EQ(w->ChartBox()->width(), wide - 50);
  EXPECT_EQ(w->PrzBox()->geometry().left(), w->ChartBox()->geometry().right() + 1);
  EXPECT_EQ(w->CppBox()->geometry().left(), w->PrzBox()->geometry().right() + 1);
  EXPECT_EQ(w->PriceBox()->geometry().left(), w->CppBox()->geometry().right() + 1);
}

// A chart object with a label on the price strip.
class TPriceLevel : public TLine {
public:
  using TLine::TLine;
  // One object in the line set that answers true is enough for LayoutBoxes to show the label
  // strip.
  bool HasPriceLabel() const override { return true; }
};

TEST_F(ChartWindowTest, LabelStripShowsWhileAPriceLineIsOnTheChart)
{
  TChartChildWindow* w = OpenWindow(AddChart(60));
  const int wide = w->ChartBox()->width();
  EXPECT_TRUE(w->PriceLabelBox()->isHidden());
  auto level = std::make_unique<TPriceLevel>(w->ChartBox()->View());
  TLine* raw = level.get();
  w->ChartBox()->MainLineSet()->Add(std::move(level));
  // The strip's visibility is decided during layout, so LayoutBoxes has to run after the line is
  // added and again after it is removed.
  w->LayoutBoxes();
  ASSERT_FALSE(w->PriceLabelBox()->isHidden());
  EXPECT_EQ(w->ChartBox()->width(), wide - w->PriceLabelBox()->width());
  EXPECT_EQ(w->PriceLabelBox()->geometry().left(), w->ChartBox()->geometry().right() + 1);
  EXPECT_EQ(w->PriceBox()->geometry().left(), w->PriceLabelBox()->geometry().right() + 1);
  w->ChartBox()->MainLineSet()->Remove(raw);
  w->LayoutBoxes();
  EXPECT_TRUE(w->PriceLabelBox()->isHidden());
  // The chart gets back exactly the width the strip had taken.
  EXPECT_EQ(w->ChartBox()->width(), wide);
}

// Panes of a fixed height that keep what they read.
class TFixedPanes : public TChartPaneArea {
public:
  // Claims 80 pixels ending just above `bottom`, the first row below the area, and returns that
  // height so the window can shorten the chart by it.
  int Layout(int left, int bottom, int width, int) override
  {
    laidOut = QRect(left, bottom - 80, width, 80);
    return 80;
  }
  void SaveToXml(pugi::xml_node& parent) override
  {
    pugi::xml_node e = parent.append_child("timeStudies");
    XmlSetAttrInt(e, "count", count);
  }
  void LoadFromXml(const pugi::xml_node& element) override
  {
    // A missing count reads as -1, which differs from both the initial 0 and the saved 2, so a
    // lost attribute shows up in the check.
    count = XmlAttrInt(element, "count", -1);
  }
  void SetTabbed(bool on) override { tabbed = on; }
  QRect laidOut;
  int count = 0;
  bool tabbed = false;
};

TEST_F(ChartWindowTest, PaneAreaTakesRoomBelowTheChartAndTravelsWithTheWorkspace)
{
  TChartChildWindow* w = OpenWindow(AddChart(60));
  const int tall = w->ChartBox()->height();
  auto panes = std::make_unique<TFixedPanes>();
  TFixedPanes* area = panes.get();
  area->count = 2;
  // Setting the panes lays the window out at once; the test calls no LayoutBoxes before measuring.
  w->SetPaneArea(std::move(panes));
  EXPECT_EQ(w->ChartBox()->height(), tall - 80);
  // The time axis stays directly under the chart, and the panes begin in the row below it.
  EXPECT_EQ(w->TimeBox()->geometry().bottom() + 1, area->laidOut.top());
  EXPECT_EQ(area->laidOut.width(), w->ChartBox()->width());

  // The tabbed state belongs to the chart box's state, not to the panes' own element. The load
  // hands it on through SetTabbed.
  w->ChartBox()->State().SetPanesTabbed();
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("workspace");
  ASSERT_TRUE(w->SaveToXml(root));
  QStringList children;
  for (pugi::xml_node c : root.child("chart").children())
    children << QString::fromUtf8(c.name());
  EXPECT_EQ(children, QStringList({"chartbox", "timeStudies", "indicators", "update", "state"}));

  TChartChildWindow* back = NewWindow();
  auto other = std::make_unique<TFixedPanes>();
  TFixedPanes* loaded = other.get();
  // The panes must be in place before the load, as they read their own "timeStudies" element.
  back->SetPaneArea(std::move(other));
  QString reason;
  ASSERT_TRUE(back->LoadFromXml(root.child("chart"), false, reason));
  EXPECT_EQ(loaded->count, 2);
  EXPECT_TRUE(loaded->tabbed);
}

// A host that records what the window asks of it.
class TRecordingHost : public TMdiHost {
public:
  void SetActiveChartBox(TQvChartBox* box) override { active = box; }
  TQvChartBox* ActiveChartBox() const override { return active; }
  // Replaces the default of 263 bars: a chart of 120 bars then starts its view at 120 - 50 = 70.
  int32_t BarsToShow() const override { return 50; }
  // Answering false stops the whole close of the chart window.
  bool CloseReportWindow() override { return reportCloses; }
  void RemoveWindowTab(TQvMDIBaseForm* window) override { removed = window; }
  TQvChartBox* active = nullptr;
  bool reportCloses = true;
  TQvMDIBaseForm* removed = nullptr;
};

TEST_F(ChartWindowTest, HostGetsTheActiveChartAndCanRefuseTheClose)
{
  TRecordingHost host;
  TChartChildWindow* w = NewWindow();
  // Set before the open, because OpenChart reports the active chart box to the host and takes the
  // number of bars to show from it.
  w->SetScreenManager(&host);
  TOpenChartRequest r;
  r.ChartNumber = AddChart(120);
  ASSERT_TRUE(w->OpenChart(r));
  EXPECT_EQ(host.active, w->ChartBox());
  EXPECT_EQ(w->ChartBox()->View()->FirstVisibleBar(), 70);

  host.reportCloses = false;
  EXPECT_FALSE(w->close());
  EXPECT_TRUE(w->isVisible());
  // After a refusal the window is still shown and keeps its tab, since the host was not asked to
  // remove it.
  EXPECT_EQ(host.removed, nullptr);
  host.reportCloses = true;
  EXPECT_TRUE(w->close());
  EXPECT_EQ(host.removed, w);
  // The closed window is deleted by a posted event, so it is flushed here; deletion takes the
  // chart box back from the host. From this point w must not be used, and the local host can go
  // out of scope with no window left pointing to it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(host.active, nullptr);
}

}  // namespace
