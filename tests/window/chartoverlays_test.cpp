// Chart overlays through the "+" button's dialog, the workspace element and
// the chart's painting.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "chart/box/chartbox.h"
#include "chart/box/chartoverlay.h"
#include "chart/view/chartview.h"
#include "core/files/xmlattr.h"
#include "core/log/messagebox.h"
#include "support/chartfixtures.h"
#include "support/testsupport.h"
#include "window/chartboxelement.h"
#include "window/chartchildwindow.h"
#include "window/chartoverlaysform.h"
#include "window/undomanager.h"

namespace {

// Draws the chart afresh (not its kept picture).
void Paint(TQvChartBox* box)
{
  box->Invalidate();
  // grab() paints at once without the event loop, so whatever painting works out, such as an
  // overlay's scale, is ready when this returns.
  box->grab();
}

// Each test gets two price files with chart records: Corn, which every window from NewWindow
// opens, and Wheat, a much longer history to lay over it. Message boxes are answered by a
// responder that keeps their text, so none can block a test.
class ChartOverlaysTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    SetUndoDir(root_.FilePath(QStringLiteral("undo")));
    root_.WriteFile(QStringLiteral("corn.csv"), PriceFileText(DailyBars(Weekdays(40000.0, 300)), false));
    // 30,000 weekdays from 1902 to 2017: the corn dates lie in its last 11,000.
    root_.WriteFile(QStringLiteral("wheat.csv"),
                    PriceFileText(DailyBars(Weekdays(1000.0, 30000), 100.0f), false));
    cornNo_ = AddChartRecord(root_, QStringLiteral("Corn"), QStringLiteral("corn.csv"));
    wheatNo_ = AddChartRecord(root_, QStringLiteral("Wheat"), QStringLiteral("wheat.csv"));
    area_ = std::make_unique<QMdiArea>();
    area_->resize(900, 700);
    area_->show();
    previous_ = SetMessageBoxResponder([this](const TMessageRequest& r) {
      messages_ << r.text;
      return 1;
    });
  }
  void TearDown() override
  {
    // The responder captures the fixture, so the earlier one is put back before the fixture goes.
    // The windows are then destroyed while the undo folder is still set.
    SetMessageBoxResponder(previous_);
    area_.reset();
    SetUndoDir(QString());
  }

  TChartChildWindow* NewWindow()
  {
    auto* w = new TChartChildWindow;
    area_->addSubWindow(w);
    w->resize(700, 600);
    w->show();
    TOpenChartRequest r;
    r.ChartNumber = cornNo_;
    r.ChartType = QChar('D');
    EXPECT_TRUE(w->OpenChart(r));
    return w;
  }

  // Clicks "+" and runs `work` on the dialog while it is open.
  void WithDialog(TChartChildWindow* w, std::function<void(TEditChartOverlays*)> work)
  {
    bool ran = false;
    // Queued before the click, since click() returns only after the dialog is closed; the timer
    // runs in the dialog's event loop. The locals captured by reference are therefore still alive
    // when it fires.
    QTimer::singleShot(0, [&] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<TEditChartOverlays*>(top); d && d->isVisible()) {
          // An ASSERT that fails in `work` leaves just that function, so the dialog is still
          // rejected below and the click can return.
          work(d);
          ran = true;
          d->reject();
          return;
        }
    });
    w->OverlaysButton()->click();
    EXPECT_TRUE(ran) << "the dialog did not open";
  }

  // Answers "Open Chart" with the chart and vendor.
  static void Pick(TEditChartOverlays* d, int32_t chartNo, const QString& vendor)
  {
    // The hook stays on the dialog after Pick has returned, so it holds copies of the chart number
    // and vendor. Returning true stands for a choice that was confirmed.
    d->PickChart = [chartNo, vendor](int32_t& no, QChar& period, QString& v) {
      no = chartNo;
      period = QChar('D');
      v = vendor;
      return true;
    };
    d->OpenChartButton()->click();
  }

  TTempRoot root_;
  int32_t cornNo_ = 0, wheatNo_ = 0;
  std::unique_ptr<QMdiArea> area_;
  TMessageBoxResponder previous_;
  QStringList messages_;
};

TEST_F(ChartOverlaysTest, PlusAddsAnOverlayOverTheChartDatesThatShiftsAndResets)
{
  TChartChildWindow* w = NewWindow();
  TQvChartBox* box = w->ChartBox();
  WithDialog(w, [&](TEditChartOverlays* d) {
    EXPECT_EQ(d->windowTitle(), "Overlays");
    Pick(d, wheatNo_, QStringLiteral("QVI"));
    ASSERT_EQ(d->Rows().size(), 1u);
    Paint(box);  // the chart paints the overlay once, which gives it its scale
    TChartOverlayEdit* row = d->Rows()[0];
    TChartOverlay* o = row->Overlay();
    EXPECT_EQ(row->VisibleCheck()->text(), "Wheat");
    EXPECT_TRUE(row->VisibleCheck()->isChecked());
    EXPECT_EQ(row->BarTypeList()->currentText(), "OHLC");
    EXPECT_FALSE(row->ResetButton()->isEnabled());

    // Two steps up and two down have to end at exactly 0, because the reset button is enabled by
    // any shift that is left.
    row->UpButton()->click();
    EXPECT_GT(o->PriceShift(), 0);
    EXPECT_TRUE(row->ResetButton()->isEnabled());
    row->UpButton()->click();
    row->DownButton()->click();
    row->DownButton()->click();
    EXPECT_EQ(o->PriceShift(), 0);
    EXPECT_FALSE(row->ResetButton()->isEnabled());

    row->RightButton()->click();
    row->VisibleCheck()->setChecked(false);
    EXPECT_FALSE(o->Visible());
    // The step to the right was made before hiding. It is also why the reset button is enabled
    // again once the overlay is shown, though the price shift is 0.
    EXPECT_EQ(o->TimeShift(), 1) << "a hidden overlay keeps its shifts";
    for (QWidget* c : std::initializer_list<QWidget*>{row->UpButton(), row->BarTypeList(), row->ResetButton()})
      EXPECT_FALSE(c->isEnabled());
    row->VisibleCheck()->setChecked(true);
    EXPECT_TRUE(row->ResetButton()->isEnabled());
    // List positions and bar type numbers differ, so the position must not be stored as the type:
    // position 1 gives type 0.
    row->BarTypeList()->setCurrentIndex(1);
    EXPECT_EQ(o->BarType(), 0) << "list position 1 is candlesticks";
  });
  // The dialog was closed with reject(), yet the overlay stays: its changes take effect at once
  // and closing does not undo them.
  ASSERT_EQ(box->ChartOverlays()->Count(), 1);
  const TChart* main = box->Chart();
  const TChart* wheat = box->ChartOverlays()->Items(0)->OverlayChart();
  EXPECT_LE(wheat->BarCount(), TChartOverlay::kMaxBars);
  // The overlay starts a year before the chart's first bar. That day may fall on a weekend, so its
  // first bar may be up to five days later, but not earlier.
  EXPECT_GE(wheat->Bar(1).Date, main->Bar(1).Date - 365.0);
  EXPECT_LE(wheat->Bar(1).Date, main->Bar(1).Date - 360.0);
  EXPECT_GE(wheat->LastBar().Date, main->LastBar().Date);
  EXPECT_EQ(w->OverlaysButton()->palette().color(QPalette::ButtonText), QColor(Qt::darkGreen));
}

TEST_F(ChartOverlaysTest, GenTickIsRefusedAndRemoveWaitsForItsMessage)
{
  TChartChildWindow* w = NewWindow();
  TChartOverlayList* list = w->ChartBox()->ChartOverlays();
  WithDialog(w, [&](TEditChartOverlays* d) {
    Pick(d, wheatNo_, QStringLiteral("GT"));
    EXPECT_EQ(list->Count(), 0);
    EXPECT_TRUE(messages_.contains("GenTick data is not supported for Overlays"));
    Pick(d, wheatNo_, QStringLiteral("QVI"));
    Pick(d, wheatNo_, QStringLiteral("QVI"));
    ASSERT_EQ(d->Rows().size(), 2u);
    // Kept so that the check after the removal can tell that the first overlay went and the second
    // stayed.
    TChartOverlay* second = list->Items(1);
    d->Rows()[0]->RemoveButton()->click();
    EXPECT_EQ(list->Count(), 2) << "removed only when the message arrives";
    // The click only posts the removal, so the row and its button outlive their own click handler.
    // This delivers the messages waiting for the dialog and no others.
    QCoreApplication::sendPostedEvents(d);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->Items(0), second);
    EXPECT_EQ(d->Rows().size(), 1u);
  });
  EXPECT_EQ(w->OverlaysButton()->palette().color(QPalette::ButtonText), QColor(Qt::darkGreen));
}

TEST_F(ChartOverlaysTest, WorkspaceElementRoundTripLoadsFromTheStartDate)
{
  TChartChildWindow* w = NewWindow();
  TChartOverlayList* list = w->ChartBox()->ChartOverlays();
  ASSERT_TRUE(list->AddChart(wheatNo_, QChar('D')));
  TChartOverlay* o = list->Items(0);
  o->ShiftTime(-3);
  o->SetBarType(3);
  o->SetVisible(false);
  // Painted once hidden and once visible. The price shift comes after the visible painting, as a
  // step is measured on the overlay's scale.
  Paint(w->ChartBox());
  o->SetVisible(true);
  Paint(w->ChartBox());
  o->ShiftPrice(5);
  const float shift = o->PriceShift();
  // With a shift of 0 the comparison after loading would pass even if the shift were not saved.
  ASSERT_NE(shift, 0);

  pugi::xml_document doc;
  pugi::xml_node chart = doc.append_child("chart");
  SaveChartBoxElement(*w->ChartBox(), chart);
  const pugi::xml_node box = chart.child("chartbox");
  EXPECT_STREQ(box.last_child().name(), "chartOverlays");
  const pugi::xml_node e = box.child("chartOverlays").child("chartOverlay");
  // True is written as -1; the spellings accepted on reading are tested below.
  EXPECT_STREQ(e.attribute("visible").value(), "-1");
  EXPECT_STREQ(e.attribute("chartType").value(), "D");

  auto* back = new TChartChildWindow;
  area_->addSubWindow(back);
  QString reason;
  ASSERT_TRUE(back->LoadFromXml(chart, false, reason)) << reason.toStdString();
  TChartOverlayList* again = back->ChartBox()->ChartOverlays();
  ASSERT_EQ(again->Count(), 1);
  const TChartOverlay* r = again->Items(0);
  // The loaded overlay must belong to the new window's chart and not to the one it was saved from.
  EXPECT_EQ(r->MainChart(), back->ChartBox()->Chart());
  EXPECT_FLOAT_EQ(r->PriceShift(), shift);
  EXPECT_EQ(r->TimeShift(), -3);
  EXPECT_EQ(r->BarType(), 3);
  // Equal first bars and equal counts show that the load began at the same date as the saved
  // overlay.
  EXPECT_EQ(r->OverlayChart()->Bar(1).Date, o->OverlayChart()->Bar(1).Date);
  EXPECT_EQ(r->OverlayChart()->BarCount(), o->OverlayChart()->BarCount());
  EXPECT_EQ(back->OverlaysButton()->palette().color(QPalette::ButtonText), QColor(Qt::darkGreen));
}

TEST_F(ChartOverlaysTest, ElementDefaultsAndVisibleSpellings)
{
  struct Case {
    const char* visible;
    bool expected;
  };
  // The null entry leaves the attribute out, and a missing one counts as visible.
  for (const Case c : {Case{"0", false}, Case{"-1", true}, Case{"True", true}, Case{"False", false},
                       Case{nullptr, true}}) {
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("chartOverlay");
    XmlSetAttrInt(e, "chartNumber", wheatNo_);
    if (c.visible)
      XmlSetAttrStr(e, "visible", QString::fromLatin1(c.visible));
    // No main chart is given, so there are no chart dates to limit the load; the bar count must
    // still keep to kMaxBars.
    auto o = TChartOverlay::CreateFromXml(nullptr, e);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->Visible(), c.expected) << (c.visible ? c.visible : "missing");
    EXPECT_EQ(o->BarType(), 2);
    EXPECT_EQ(o->TimeShift(), 0);
    EXPECT_LE(o->OverlayChart()->BarCount(), TChartOverlay::kMaxBars);
  }
  pugi::xml_document doc;
  pugi::xml_node e = doc.append_child("chartOverlay");
  EXPECT_FALSE(TChartOverlay::CreateFromXml(nullptr, e)) << "no chart number: nothing to load";
}

TEST_F(ChartOverlaysTest, OnALogChartTheOverlayHighAndLowMeetTheAreaEdges)
{
  TChartChildWindow* w = NewWindow();
  TQvChartBox* box = w->ChartBox();
  ASSERT_TRUE(box->ChartOverlays()->AddChart(wheatNo_, QChar('D')));
  box->SetLogScale(true);
  // The scale is worked out while painting, so the log setting has to come before this and the
  // reads of the scale after it.
  Paint(box);
  TChartOverlay* o = box->ChartOverlays()->Items(0);
  float high = 0, low = 0;
  o->GetHighLow(high, low);
  // A logarithm needs a price above zero, so the pixel checks below would mean nothing otherwise.
  ASSERT_GT(low, 0);
  const TChartScaleContext& sc = o->ScaleContext();
  EXPECT_TRUE(sc.LogScale);
  // The drawing area is the paint area less the view's margins. High and low each map to one pixel
  // above its edge, so they lie exactly bottom - top pixels apart.
  const int32_t top = box->PaintTop() + box->View()->TopMarginPixels();
  const int32_t bottom = box->PaintTop() + box->PaintHeight() - box->View()->BottomMarginPixels();
  EXPECT_EQ(sc.PriceToPixel(high), top - 1);
  EXPECT_EQ(sc.PriceToPixel(low), bottom - 1);
  // The shift is a price on either scale: one row of the overlay's price range.
  o->ShiftPrice(1);
  // The step is the price range divided by the height in pixels. It does not depend on the log
  // scale, where equal pixel distances are not equal price distances.
  EXPECT_FLOAT_EQ(o->PriceShift(), (high - low) / float(sc.Height));
}

}  // namespace
