// Chart templates through the window's dialogs, and the GenTick setup asked
// when a tick-data chart opens.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <functional>
#include <memory>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/files/directories.h"
#include "core/log/messages.h"
#include "support/chartfixtures.h"
#include "support/testsupport.h"
#include "window/chartboxelement.h"
#include "window/chartchildwindow.h"
#include "window/gentickform.h"
#include "window/panes/panearea.h"
#include "window/panes/timestudymanager.h"
#include "window/undomanager.h"

namespace {

// Runs `answer` on the first visible top-level widget of class T once the
// modal loop has started.
template <class T>
void AnswerDialog(std::function<void(T*)> answer)
{
  QTimer::singleShot(0, [answer] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<T*>(top); d && d->isVisible()) {
        answer(d);
        return;
      }
    // Reached when no dialog of the class is visible at the first turn of the event loop. The test
    // is marked as failed but runs on.
    ADD_FAILURE() << "no dialog";
  });
}

// Serves both the save and the load dialog and must be called before either opens. It also checks
// that the dialog starts in the templates folder.
void ChooseFile(const QString& path)
{
  AnswerDialog<QFileDialog>([path](QFileDialog* d) {
    EXPECT_EQ(QDir(d->directory()).canonicalPath(), QDir(GetTemplatesDir()).canonicalPath());
    d->selectFile(path);
    QMetaObject::invokeMethod(d, "accept");
  });
}

class ChartTemplateTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    SetUndoDir(root_.FilePath(QStringLiteral("undo")));
    RegisterChartIndicatorKinds();
    root_.WriteFile(QStringLiteral("corn.csv"), PriceFileText(DailyBars(Weekdays(40000.0, 300)), false));
    chartNo_ = AddChartRecord(root_, QStringLiteral("Corn"), QStringLiteral("corn.csv"));
    area_ = std::make_unique<QMdiArea>();
    area_->resize(900, 700);
    area_->show();
    // Every message is kept for the tests to compare and answered with 1. The responder found here
    // is put back in TearDown, since this one refers to the fixture.
    previous_ = SetMessageBoxResponder([this](const TMessageRequest& r) {
      messages_ << r.text;
      return 1;
    });
  }
  void TearDown() override
  {
    SetMessageBoxResponder(previous_);
    area_.reset();
    SetUndoDir(QString());
  }

  // Opens the daily corn chart in a window owned by the MDI area. The pane area is installed but
  // holds no panes, so tests can count from 0.
  TChartChildWindow* NewWindow()
  {
    auto* w = new TChartChildWindow;
    area_->addSubWindow(w);
    w->resize(700, 600);
    w->show();
    InstallTimeStudyPanes(*w);
    TOpenChartRequest r;
    r.ChartNumber = chartNo_;
    r.ChartType = QChar('D');
    EXPECT_TRUE(w->OpenChart(r));
    return w;
  }
  static TTimeStudyManager& Panes(TChartChildWindow* w)
  {
    // The cast holds only for windows that went through InstallTimeStudyPanes, as those from
    // NewWindow() have.
    return static_cast<TTimeStudyPaneArea*>(w->PaneArea())->Manager();
  }
  static void AddPanes(TChartChildWindow* w, const QStringList& names)
  {
    // Builds the element in memory, for example a timeStudies node with the children rsi and macd,
    // and loads it in the same way as saved panes.
    pugi::xml_document doc;
    pugi::xml_node ts = doc.append_child("timeStudies");
    for (const QString& n : names)
      ts.append_child(n.toUtf8().constData());
    Panes(w).LoadFromXml(ts, w->ChartBox()->View());
  }
  // A template of two panes, a moving average and candlesticks, saved from a window.
  QString SavedTemplate()
  {
    TChartChildWindow* w = NewWindow();
    AddPanes(w, {"rsi", "macd"});
    pugi::xml_document ind;
    ind.load_string("<indicators><ma/></indicators>");
    w->LoadIndicators(ind.first_child());
    w->ChartBox()->State().SetBarType(0);
    const QString path = GetTemplatesDir() + QStringLiteral("/look.tpl");
    // The answer is queued first, since SaveTemplateAsDialog blocks until its file dialog closes.
    ChooseFile(path);
    w->SaveTemplateAsDialog();
    EXPECT_TRUE(QFile::exists(path));
    return path;
  }

  TTempRoot root_;
  int32_t chartNo_ = 0;
  std::unique_ptr<QMdiArea> area_;
  TMessageBoxResponder previous_;
  QStringList messages_;
};

TEST_F(ChartTemplateTest, SavedTemplateAppliesToAnotherChartAndAddsItsPanes)
{
  const QString path = SavedTemplate();
  TChartChildWindow* other = NewWindow();
  // The second window must start without panes and without the moving average, or the checks after
  // loading would prove nothing.
  ASSERT_EQ(Panes(other).PaneCount(), 0);
  ASSERT_EQ(other->ChartBox()->IndicatorLayer(ciMovingAverageLines), nullptr);
  ChooseFile(path);
  other->LoadTemplateDialog();
  EXPECT_EQ(Panes(other).PaneCount(), 2);
  EXPECT_NE(other->ChartBox()->IndicatorLayer(ciMovingAverageLines), nullptr);
  EXPECT_EQ(other->ChartBox()->State().BarTypeNumber(), 0);
  // Twice doubles the panes.
  other->ApplyTemplate(path);
  // A template's panes are added to those already there, not put in their place: 2 + 2 = 4.
  EXPECT_EQ(Panes(other).PaneCount(), 4);
  EXPECT_TRUE(messages_.isEmpty());

  // Eight panes and two more: nine, and the refusal once.
  TChartChildWindow* full = NewWindow();
  // Eight panes leave room for one more, so the template's first pane fits and its second is
  // refused.
  AddPanes(full, {"rsi", "rsi", "rsi", "rsi", "rsi", "rsi", "rsi", "rsi"});
  ASSERT_EQ(Panes(full).PaneCount(), 8);
  full->ApplyTemplate(path);
  EXPECT_EQ(Panes(full).PaneCount(), 9);
  // The whole list is compared, so a second copy of the message would fail too.
  EXPECT_EQ(messages_, QStringList({"Unable to open a new window. Close an existing time study "
                                    "window and try again."}));
}

TEST_F(ChartTemplateTest, UnreadableTemplateIsLoggedAndChangesNothing)
{
  TChartChildWindow* w = NewWindow();
  // One pane and bar type 1 are the state that a failed template has to leave as it was.
  AddPanes(w, {"rsi"});
  w->ChartBox()->State().SetBarType(1);
  // One text breaks off inside an open element, the other is an empty file. Both must be refused
  // before anything is applied.
  for (const QByteArray& text : {QByteArray("<template><timeStudies><rsi/>"), QByteArray("")}) {
    const QString path = GetTemplatesDir() + QStringLiteral("/bad.tpl");
    root_.WriteFile(QStringLiteral("templates/bad.tpl"), text);
    TLogCapture log;
    EXPECT_FALSE(w->ApplyTemplate(path));
    EXPECT_TRUE(log.Contains(QStringLiteral("Unable to open \"%1\"").arg(path)));
    EXPECT_EQ(Panes(w).PaneCount(), 1);
    EXPECT_EQ(w->ChartBox()->State().BarTypeNumber(), 1);
  }
  // A template named at opening that does not exist: logged, the chart opens.
  TOpenChartRequest r;
  r.ChartNumber = chartNo_;
  r.ChartType = QChar('D');
  // Given without folder or extension; the logged path shows that the templates folder and .tpl
  // are added.
  r.TemplateName = QStringLiteral("missing");
  auto* other = new TChartChildWindow;
  area_->addSubWindow(other);
  other->show();
  TLogCapture log;
  EXPECT_TRUE(other->OpenChart(r));
  EXPECT_TRUE(log.Contains("Unable to open \"" + GetTemplatesDir() + "/missing.tpl\""));
  // All 300 bars of the price file are there, so the failed template did not cut the opening
  // short.
  EXPECT_EQ(other->BarCount(), 300);
}

// ---- GenTick

class GenTickSetupTest : public ChartTemplateTest {
protected:
  void SetUp() override
  {
    // The base set-up comes first because the temporary root and the MDI area are needed here.
    ChartTemplateTest::SetUp();
    QByteArray ticks = "Date,Time,Price,Volume\nsession,09:30,16:00\n";
    // Three days with a tick every 7 minutes from 09:30:05, 56 a day. For m = 385 the hour is 9 +
    // 415 / 60 = 15 and the minute 415 % 60 = 55, so the last tick falls at 15:55:05, inside the
    // session.
    for (int day = 2; day <= 4; ++day)
      for (int m = 0; m < 390; m += 7)
        ticks += QStringLiteral("2024-01-0%1,%2:%3:05,%4,1\n")
                     .arg(day)
                     .arg(9 + (30 + m) / 60, 2, 10, QChar('0'))
                     .arg((30 + m) % 60, 2, 10, QChar('0'))
                     .arg(4300 + m % 13)
                     .toLatin1();
    root_.WriteFile(QStringLiteral("ticks.csv"), ticks);
    // The type and vendor given here are repeated in the request that opens the chart in
    // OpenTicks.
    gtNo_ = AddChartRecord(root_, QStringLiteral("Ticks"), QStringLiteral("ticks.csv"), QChar('I'),
                           QStringLiteral("GT"));
  }
  // Opens the tick chart, answering the dialog with `answer` (nullptr: Cancel).
  bool OpenTicks(std::function<void(TfrmGenTick*)> answer, TChartChildWindow*& w)
  {
    // The window is handed back through w even when the opening fails, so that a test can examine
    // what the cancelled dialog left.
    w = new TChartChildWindow;
    area_->addSubWindow(w);
    w->show();
    AnswerDialog<TfrmGenTick>([answer](TfrmGenTick* d) {
      // An empty function stands for Cancel. Otherwise the answer only fills in the fields and the
      // dialog is accepted here.
      if (answer) {
        answer(d);
        d->accept();
      } else {
        d->reject();
      }
    });
    TOpenChartRequest r;
    r.ChartNumber = gtNo_;
    r.ChartType = QChar('I');
    r.Vendor = QStringLiteral("GT");
    return w->OpenChart(r);
  }
  int32_t gtNo_ = 0;
};

TEST_F(GenTickSetupTest, DialogChoicesBecomeTheRequestAndAreRemembered)
{
  TChartChildWindow* w = nullptr;
  // First run: the defaults, then bars per day (the percent becomes 99).
  ASSERT_TRUE(OpenTicks([](TfrmGenTick* d) {
    EXPECT_EQ(d->windowTitle(), "GenTick Setup");
    EXPECT_TRUE(d->optBarsPerDay->isChecked());
    EXPECT_EQ(d->inpBarsPerDay->value(), 10);
    EXPECT_EQ(d->inpMinutesPerBar->value(), 10);
    EXPECT_TRUE(d->chkExtendLastBar->isChecked());
    EXPECT_EQ(d->inpExtendPct->value(), 10);
    // The number field of the choice that is not selected is disabled.
    EXPECT_FALSE(d->inpMinutesPerBar->isEnabled());
    EXPECT_EQ(d->inpBarsPerDay->minimum(), 1);
    EXPECT_EQ(d->inpExtendPct->minimum(), 0);
    d->inpBarsPerDay->setValue(6);
  }, w));
  TChartBoxSettings s = w->ChartBox()->Settings();
  EXPECT_TRUE(s.GenTickIsDay);
  EXPECT_TRUE(s.GenTickIsBarsPerDay);
  EXPECT_EQ(s.GenTickBars, 6);
  // Bars per day always end up with 99 here, although the percent field was left showing 10.
  EXPECT_EQ(s.GenTickExtendPct, 99);
  EXPECT_TRUE(w->ChartBox()->IsGenTick());
  EXPECT_TRUE(w->DefaultCaption().endsWith(" (6 bpd)")) << w->DefaultCaption().toStdString();

  // Minutes per bar with the merge box cleared: percent 0; the dialog shows
  // what was chosen last.
  ASSERT_TRUE(OpenTicks([](TfrmGenTick* d) {
    // The 6 comes from the previous run, not from the default of 10, so accepted values are kept
    // between dialogs.
    EXPECT_EQ(d->inpBarsPerDay->value(), 6);
    d->optMinutesPerBar->setChecked(true);
    EXPECT_TRUE(d->inpMinutesPerBar->isEnabled());
    EXPECT_FALSE(d->inpBarsPerDay->isEnabled());
    d->inpMinutesPerBar->setValue(30);
    d->chkExtendLastBar->setChecked(false);
    // Set on purpose while the merge box is off: the 40 must not reach the settings, which get 0.
    d->inpExtendPct->setValue(40);
  }, w));
  s = w->ChartBox()->Settings();
  EXPECT_FALSE(s.GenTickIsBarsPerDay);
  EXPECT_EQ(s.GenTickBars, 30);
  EXPECT_EQ(s.GenTickExtendPct, 0);
  EXPECT_TRUE(w->DefaultCaption().endsWith(" (30 min)"));
  // Minutes with the merge box ticked: the percent field.
  ASSERT_TRUE(OpenTicks([](TfrmGenTick* d) {
    EXPECT_TRUE(d->optMinutesPerBar->isChecked());
    // The box has to be ticked again because the dialog remembers that the last run cleared it.
    d->chkExtendLastBar->setChecked(true);
    d->inpExtendPct->setValue(40);
  }, w));
  EXPECT_EQ(w->ChartBox()->Settings().GenTickExtendPct, 40);

  // Cancel: the chart does not open.
  EXPECT_FALSE(OpenTicks(nullptr, w));
  // This looks at the new window made for the cancelled opening, not at the earlier one, which
  // keeps its chart.
  EXPECT_EQ(w->Chart(), nullptr);
}

TEST_F(GenTickSetupTest, EmptyGentickElementGivesItsDefaults)
{
  TChartChildWindow* w = nullptr;
  // Accepts the dialog as it stands; the values do not matter because the element holding them is
  // replaced below.
  ASSERT_TRUE(OpenTicks([](TfrmGenTick*) {}, w));
  pugi::xml_document doc;
  pugi::xml_node chart = doc.append_child("chart");
  SaveChartBoxElement(*w->ChartBox(), chart);
  pugi::xml_node box = chart.child("chartbox");
  // Swaps the filled element for an empty one of the same name, so that every value has to come
  // from the loader's defaults.
  box.remove_child("gentick");
  box.append_child("gentick");
  auto* back = new TChartChildWindow;
  area_->addSubWindow(back);
  QString reason;
  // No dialog answer is queued here: loading from XML is expected to go through without asking for
  // the GenTick set-up.
  ASSERT_TRUE(back->LoadFromXml(chart, false, reason)) << reason.toStdString();
  const TChartBoxSettings& s = back->ChartBox()->Settings();
  EXPECT_TRUE(s.GenTickIsDay);
  EXPECT_FALSE(s.GenTickIsEvening);
  // These defaults differ from the dialog's: one minute per bar and 90 percent, against 10 bars
  // per day.
  EXPECT_FALSE(s.GenTickIsBarsPerDay);
  EXPECT_EQ(s.GenTickBars, 1);
  EXPECT_EQ(s.GenTickExtendPct, 90);
}

}  // namespace
