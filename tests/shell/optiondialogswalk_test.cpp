// The option dialogs on the demo installation as shipped, the way a user
// meets them: a right press on each ratio tool's button, levels ticked that
// the demo does not draw, OK, the tool drawn on the daily chart; the dialog
// reopens with those levels. A Gann set saved in its dialog and picked from
// its button draws the next fan. The pane menu turns the Qv oscillator pane
// into an ADX, cancels RSI's "Properties..." and sets Keltner bands; the
// trailing ATR line is moved and removed in its alert dialog; GP runs with
// new options.

#include <QAction>
#include <QCheckBox>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QImage>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <gtest/gtest.h>

#include "analysis/indicators/atralertform.h"
#include "analysis/indicators/priceindicators.h"
#include "analysis/hits.h"
#include "analysis/qvanalysis.h"
#include "chart/box/chartbox.h"
#include "chart/box/timestudybox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/files/directories.h"
#include "core/settings/vuzezoini.h"
#include "drawing/dialogs/tooldialogs.h"
#include "drawing/linetool.h"
#include "drawing/lineset.h"
#include "drawing/ratios/ratiossetup.h"
#include "drawing/tools/setbuttons.h"
#include <pugixml.hpp>
#include "window/panes/panearea.h"
#include "window/panes/timestudymanager.h"
#include "tests/shell/demofixture.h"

namespace {

int Leaves(const TLine* line)
{
  const auto* set = dynamic_cast<const TLineSet*>(line);
  if (!set)
    return 1;
  int n = 0;
  for (int i = 0; i < set->Count(); ++i)
    n += Leaves(set->Item(i));
  return n;
}

QList<int> Ticked(const TQvRatiosSetup& e)
{
  QList<int> rows;
  for (int i = 0; i < e.RatioCount(); ++i)
    if (e.RowSelected(i))
      rows << i;
  return rows;
}

class OptionDialogsWalkTest : public ::testing::Test, public TDemoFixture {
protected:
  void SetUp() override
  {
    QString why;
    if (!MakeDemo(why))
      GTEST_SKIP() << why.toStdString();
  }

  // Right-presses the button away from its corner; act gets the dialog and closes it.
  static QString Press(QWidget* button, const std::function<void(TOptionPlanDialog&)>& act)
  {
    QString name;
    QTimer::singleShot(0, [&] {
      if (auto* d = qobject_cast<TOptionPlanDialog*>(QApplication::activeModalWidget())) {
        name = d->objectName();
        act(*d);
        if (d->isVisible())
          d->reject();
      }
    });
    QTest::mousePress(button, Qt::RightButton, Qt::NoModifier, QPoint(4, 4));
    Settle();
    return name;
  }
  // Clicks the chart until the tool is done (at most four points); the levels added.
  int Draw(TQvChartBox* box)
  {
    const int before = Leaves(box->MainLineSet());
    const int last = box->View()->LastVisibleBar();
    const TChart& chart = *box->Chart();
    const int bars[4] = {last - 40, last - 25, last - 12, last - 4};
    for (int i = 0; i < 4 && CurrentLineTool(); ++i) {
      const float price = i % 2 ? chart.High(bars[i]) : chart.Low(bars[i]);
      const QPoint p(box->View()->BarToPixel(bars[i]), box->View()->PriceToPixel(price));
      QTest::mouseMove(box, p);
      QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, p);
      Settle();
    }
    if (CurrentLineTool())
      windows->Main->CancelTool();
    Settle();
    return Leaves(box->MainLineSet()) - before;
  }
  static void Shot(QWidget* w, const QString& name)
  {
    if (qEnvironmentVariableIsSet("TESS_SHOT_DIR"))  // for a look by eye
      w->grab().save(qEnvironmentVariable("TESS_SHOT_DIR") + "/" + name + ".png");
  }
  // The daily chart, maximized in a main window of a desktop's size.
  TQvChartBox* DailyBox(TTessalineMainForm& main)
  {
    main.resize(1600, 1000);
    Settle();
    for (TChartChildWindow* w : main.ScreenManager()->ChartWindows())
      if (w->ChartBox() && w->ChartBox()->IntervalLetter() == 'D') {
        main.ScreenManager()->BringWindowToFront(w);
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
          frame->showMaximized();
        else
          w->showMaximized();
        Settle();
        return main.ActiveChartBox();
      }
    return nullptr;
  }
};

TEST_F(OptionDialogsWalkTest, TickedLevelsAreDrawnAndTheDialogReopensWithThem)
{
  TTessalineMainForm& main = Start();
  TQvChartBox* box = DailyBox(main);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->IntervalLetter(), 'D');

  const struct {
    const char* button;
    const char* dialog;
  } tools[] = {{"cmdRETup", "TfrmPriceRatioRet"},
               {"cmdAPPup", "TfrmPriceRatioApp"},
               {"cmdEXPup", "TfrmPriceRatioExp"},
               {"xcmdPctPrice", "TfrmPctPrice"},
               {"xcmdFibTime2", "TfrmTratio2dates"},
               {"xcmdFibTime3", "TfrmTratio3dates"},
               {"FastFibTButton", "TFastFibTProjectionsForm"},
               {"xcmdGannAngles", "TfrmGannAngles"},
               {"xcmdAndrewsLine", "TfrmAndrewsOptions"},
               {"xcmdBabsonLine", "TfrmBabsonOptions"},
               {"xcmdRetAngles", "TfrmRaoptions"},
               {"xcmdPTSquares", "TfrmPTSqOptions"}};
  for (const auto& t : tools) {
    SCOPED_TRACE(t.button);
    QWidget* button = SetButtonOf(&main, QLatin1String(t.button));
    if (!button) {
      QAction* a = main.DocLeft()->findChild<QAction*>(QLatin1String(t.button));
      button = a ? main.DocLeft()->widgetForAction(a) : nullptr;
    }
    ASSERT_NE(button, nullptr);

    // Only levels the demo leaves unticked: the first such row, later a second.
    QList<int> fresh;
    auto tickFresh = [&](TOptionPlanDialog& d, int howMany) {
      TQvRatiosSetup* e = d.findChild<TQvRatiosSetup*>();
      ASSERT_NE(e, nullptr);
      if (fresh.isEmpty())
        for (int i = 0; i < e->RatioCount(); ++i)
          if (!e->RowSelected(i) && e->FieldValue(i) > 0)
            fresh << i;
      ASSERT_GE(fresh.size(), 2);
      for (int i : Ticked(*e))
        e->RowCheckBox(i)->click();
      for (int k = 0; k < howMany; ++k)
        e->RowCheckBox(fresh[k])->click();
      Shot(&d, QStringLiteral("%1-dialog-%2").arg(t.dialog).arg(howMany));
      d.OkButton()->click();
    };
    // The Fibonacci panel's buttons only show their dialog on a right press; a
    // click then starts the tool. The dock's buttons start it on OK.
    const bool panel = QByteArray(t.button).startsWith("cmd") || QByteArray(t.button) == "FastFibTButton";
    auto startTool = [&] {
      if (panel)
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    };
    FreeCurrentLineTool();
    EXPECT_EQ(Press(button, [&](TOptionPlanDialog& d) { tickFresh(d, 1); }), QLatin1String(t.dialog));
    startTool();
    ASSERT_NE(CurrentLineTool(), nullptr) << "OK starts the tool";
    const int one = Draw(box);
    Shot(box, QStringLiteral("%1-one").arg(t.dialog));

    // The dialog reopens with just that level; a second one draws more.
    QList<int> reopened;
    Press(button, [&](TOptionPlanDialog& d) {
      if (TQvRatiosSetup* e = d.findChild<TQvRatiosSetup*>())
        reopened = Ticked(*e);
      tickFresh(d, 2);
    });
    startTool();
    EXPECT_EQ(reopened, QList<int>{fresh.value(0)});
    const int two = Draw(box);
    Shot(box, QStringLiteral("%1-two").arg(t.dialog));
    EXPECT_GT(one, 0) << "the tool drew";
    // The second level adds its line (and its label where the tool labels levels), nothing else.
    EXPECT_GE(two - one, 1);
    EXPECT_LE(two - one, 2);
    box->MainLineSet()->Clear();
    box->Invalidate();
    Settle();
  }
}

TEST_F(OptionDialogsWalkTest, AGannSetSavedInItsDialogIsPickedFromItsButton)
{
  TTessalineMainForm& main = Start();
  TQvChartBox* box = DailyBox(main);
  ASSERT_NE(box, nullptr);
  auto* gann = SetButtonOf(main.DocLeft(), QStringLiteral("xcmdGannAngles"));
  ASSERT_NE(gann, nullptr);
  const QString path = GetQvSetsDir() + "Steep.ga";

  // Three angles ticked and saved as "Steep"; then Cancel, so the section keeps the demo's fan.
  Press(gann, [&](TOptionPlanDialog& d) {
    auto* e = qobject_cast<TQvRatiosWithSetsSetup*>(d.findChild<TQvRatiosSetup*>());
    ASSERT_NE(e, nullptr);
    for (int i = 0; i < 3; ++i)
      if (!e->RowSelected(i))
        e->RowCheckBox(i)->click();
    e->AskSetFile = [&](bool) { return path; };
    e->SaveSetButton()->click();
    d.CancelButton()->click();
  });
  ASSERT_TRUE(QFileInfo::exists(path));
  FreeCurrentLineTool();
  main.CancelTool();
  const int demoFan = (gann->defaultAction()->trigger(), Draw(box));

  // Picked from the button's corner: the set is copied and the fan starts at once.
  QTest::mousePress(gann, Qt::RightButton, Qt::NoModifier, gann->Corner().center());
  ASSERT_TRUE(gann->SetMenu()->isVisible());
  QAction* steep = nullptr;
  for (QAction* a : gann->SetMenu()->actions())
    if (a->text() == QLatin1String("Steep"))
      steep = a;
  ASSERT_NE(steep, nullptr);
  steep->trigger();
  gann->SetMenu()->hide();
  EXPECT_EQ(gann->Hint(), QStringLiteral("Steep"));
  EXPECT_EQ(TVuZezoIni().ReadText("GannOptions", "CurrentSet"), QStringLiteral("Steep"));
  ASSERT_NE(CurrentLineTool(), nullptr);
  const int steepFan = Draw(box);
  Shot(box, QStringLiteral("gann-steep"));
  const TRatioList list = TRatioList::CreateGann();
  int selected = 0;
  for (const TRatio& r : list.Rows)
    selected += r.Selected ? 1 : 0;
  EXPECT_GE(selected, 3);
  EXPECT_GT(steepFan, demoFan) << "the next fan has the set's angles";
}

// Acts on the modal dialog of class T once it shows (tries again until it does).
template <class T>
void DriveModal(std::function<void(T&)> act, bool* done, int tries = 100)
{
  QTimer::singleShot(10, [act, done, tries] {
    auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible()) {
      if (tries > 0)
        DriveModal<T>(act, done, tries - 1);
      return;
    }
    *done = true;
    act(*d);
    if (d->isVisible())
      d->reject();
  });
}

QString Attributes(const TQvAnalysis* a)
{
  if (!a)
    return QString();
  pugi::xml_document doc;
  pugi::xml_node e = doc.append_child("a");
  a->WriteElementAttributes(e);
  QString out = a->ElementName();
  for (const pugi::xml_attribute& at : e.attributes())
    out += QStringLiteral(" %1=%2").arg(QString::fromUtf8(at.name()), QString::fromUtf8(at.value()));
  return out;
}

QAction* FindItem(QMenu* menu, const QString& text)
{
  for (QAction* a : menu->actions()) {
    if (a->text() == text)
      return a;
    if (QMenu* sub = a->menu())
      if (QAction* found = FindItem(sub, text))
        return found;
  }
  return nullptr;
}

TEST_F(OptionDialogsWalkTest, PaneMenuIndicatorsTheAtrAlertAndGpOptions)
{
  TTessalineMainForm& main = Start();
  TQvChartBox* box = DailyBox(main);
  ASSERT_NE(box, nullptr);
  TChartChildWindow* window = main.ActiveChartWindow();
  auto* area = dynamic_cast<TTimeStudyPaneArea*>(window->PaneArea());
  ASSERT_NE(area, nullptr);
  TTimeStudyManager& panes = area->Manager();
  auto paneOf = [&](const char* element) -> TQvTimeStudyBox* {
    for (int i = 0; i < panes.PaneCount(); ++i)
      if (const TQvAnalysis* a = panes.Pane(i)->Analysis(); a && a->ElementName() == QLatin1String(element))
        return panes.Pane(i);
    return nullptr;
  };
  TQvTimeStudyBox* qv = paneOf("qvOscillator");
  TQvTimeStudyBox* rsi = paneOf("rsi");
  ASSERT_TRUE(qv && rsi) << "the demo's two panes";

  // The Qv oscillator pane becomes an ADX.
  bool done = false;
  panes.PreparePaneMenu(qv);
  QAction* adx = nullptr;
  for (QAction* a : panes.IndicatorActions())
    if (a->data().toString() == QLatin1String("adx"))
      adx = a;
  ASSERT_NE(adx, nullptr);
  DriveModal<TOptionPlanDialog>([](TOptionPlanDialog& d) { d.OkButton()->click(); }, &done);
  adx->trigger();
  Settle();
  EXPECT_TRUE(done);
  ASSERT_NE(qv->Analysis(), nullptr);
  EXPECT_EQ(qv->Analysis()->ElementName(), QStringLiteral("adx"));

  // RSI's "Properties...": a change previews, Cancel puts the RSI back as it was.
  const QString rsiBefore = Attributes(rsi->Analysis());
  done = false;
  panes.PreparePaneMenu(rsi);
  DriveModal<TOptionPlanDialog>(
      [](TOptionPlanDialog& d) {
        for (QSpinBox* spin : d.findChildren<QSpinBox*>())
          if (spin->isEnabled()) {
            spin->setValue(spin->value() + 1);
            break;
          }
        d.CancelButton()->click();
      },
      &done);
  panes.PropertiesAction()->trigger();
  Settle();
  EXPECT_TRUE(done);
  EXPECT_EQ(Attributes(rsi->Analysis()), rsiBefore);

  // Keltner bands from the pane menu's in-chart items.
  QMenu* menu = nullptr;
  for (QObject* o : panes.PropertiesAction()->associatedObjects())
    if (auto* m = qobject_cast<QMenu*>(o))
      menu = m;
  ASSERT_NE(menu, nullptr);
  QAction* keltner = FindItem(menu, QStringLiteral("&Keltner Average True Range Bands"));
  ASSERT_NE(keltner, nullptr);
  done = false;
  const QImage beforeBands = box->grab().toImage();
  DriveModal<TOptionPlanDialog>(
      [](TOptionPlanDialog& d) {
        d.SetValue(QStringLiteral("DrawBand1"), QStringLiteral("1"));
        d.OkButton()->click();
      },
      &done);
  keltner->trigger();
  Settle();
  EXPECT_TRUE(done);
  const TQvAnalysis* bands = box->Indicator(ciTrueRangeMovingAverage);
  ASSERT_NE(bands, nullptr);
  EXPECT_TRUE(bands->HasVisibleLines());
  EXPECT_EQ(TVuZezoIni().ReadText("KeltnerAverage", "DrawBand1"), QStringLiteral("1"));
  EXPECT_NE(box->grab().toImage(), beforeBands) << "the bands are drawn";
  Shot(window, QStringLiteral("panes-adx-keltner"));

  // "ATR Alert": the trailing ATR line moves one bar back, then goes.
  auto* atr = box->Indicator<TTIMonotonicATRAnalysis>(ciMonotonicATR);
  ASSERT_NE(atr, nullptr) << "the demo's trailing ATR line";
  const TDateTime start = atr->Params().startDate;
  TfrmTIMonotonicATR alert(&main);
  const QImage beforeMove = box->grab().toImage();
  done = false;
  DriveModal<TfrmTIMonotonicATR>(
      [](TfrmTIMonotonicATR& f) {
        f.FactorField()->setText(QStringLiteral("2.5"));
        f.PreviousBarButton()->click();
        f.OkButton()->click();
      },
      &done);
  alert.ShowForChart(box);
  Settle();
  EXPECT_TRUE(done);
  ASSERT_EQ(box->Indicator(ciMonotonicATR), atr) << "the same line, moved";
  EXPECT_EQ(atr->Params().factor, 2.5);
  EXPECT_LT(atr->Params().startDate, start);
  const QImage moved = box->grab().toImage();
  EXPECT_NE(moved, beforeMove) << "the chart shows the moved line";
  done = false;
  DriveModal<TfrmTIMonotonicATR>([](TfrmTIMonotonicATR& f) { f.RemoveButton()->click(); }, &done);
  alert.ShowForChart(box);
  Settle();
  EXPECT_TRUE(done);
  EXPECT_EQ(box->Indicator(ciMonotonicATR), nullptr);
  EXPECT_NE(box->grab().toImage(), moved) << "the chart shows the line gone";

  // GP from the Setups menu with a new ADX length; the dialog reopens with it.
  QAction* gp = nullptr;
  for (QAction* a : main.Command(cmd::Setups)->menu()->actions())
    if (a->data().toInt() == 13)
      gp = a;
  ASSERT_NE(gp, nullptr);
  box->View()->SetRange(1, box->Chart()->BarCount());
  done = false;
  DriveModal<TOptionPlanDialog>([](TOptionPlanDialog& d) { d.OkButton()->click(); }, &done);
  gp->trigger();
  Settle();
  ASSERT_TRUE(done);
  ASSERT_NE(box->Hits(), nullptr);
  const int demoHits = box->Hits()->Count();
  done = false;
  DriveModal<TOptionPlanDialog>(
      [](TOptionPlanDialog& d) {
        if (auto* spin = qobject_cast<QSpinBox*>(d.Control(QStringLiteral("GPADXLength"))))
          spin->setValue(10);
        else
          d.SetValue(QStringLiteral("GPADXLength"), QStringLiteral("10"));
        d.OkButton()->click();
      },
      &done);
  gp->trigger();
  Settle();
  EXPECT_TRUE(done);
  EXPECT_EQ(box->StudyName(), QStringLiteral("GP"));
  ASSERT_NE(box->Hits(), nullptr);
  EXPECT_NE(box->Hits()->Count(), demoHits) << "the new ADX length finds other set-ups";
  QString reopened;
  done = false;
  DriveModal<TOptionPlanDialog>(
      [&reopened](TOptionPlanDialog& d) {
        reopened = d.Value(QStringLiteral("GPADXLength"));
        d.CancelButton()->click();
      },
      &done);
  gp->trigger();
  Settle();
  EXPECT_TRUE(done);
  EXPECT_EQ(reopened, QStringLiteral("10"));
  Shot(window, QStringLiteral("gp"));
}

}  // namespace
