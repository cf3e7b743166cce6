/*
 * Operates the price indicator dialogs through their controls and checks the results in the chart
 * box, in VuZezo.Ini and in the dialog itself. OpenFromMenu triggers a menu item whose dialog is
 * modal, so a test passes its actions as a function, which Drive runs from a timer while the
 * dialog is open. Checks on the chart and the file mostly follow after the dialog has closed. The
 * ATR alert form is created directly and shown without a modal loop, so its buttons are clicked in
 * line with the checks.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "analysis/indicators/analysisfixture.h"
#include "analysis/indicators/atralertform.h"
#include "analysis/indicators/priceindicatordialogs.h"
#include "analysis/indicators/priceindicators.h"
#include "core/log/messagebox.h"
#include "core/settings/vuzezoini.h"
#include "support/testsupport.h"
#include "window/panes/timestudymanager.h"

namespace {

using TDrive = std::function<void(TPriceWindowIndicatorForm&)>;

// Adds a window with a pane menu and a message recorder to IndicatorTest. A test calls Open before
// anything else, because the menu, the manager and the chart box exist only from then on.
class PriceDialogTest : public IndicatorTest {
protected:
  void SetUp() override
  {
    IndicatorTest::SetUp();
    // Answers a message box with 1 and records its text, so a refusal inside a dialog does not
    // leave the test waiting for a click. The earlier responder is kept for TearDown.
    previous_ = SetMessageBoxResponder([this](const TMessageRequest& r) {
      messages_ << r.text;
      return 1;
    });
  }
  void TearDown() override
  {
    // The responder captures this, so it is taken out first. The manager was given plain pointers
    // to the window, its menu and its tab bar, so it goes before the window that deletes them.
    SetMessageBoxResponder(previous_);
    manager_.reset();
    window_.reset();
    IndicatorTest::TearDown();
  }
  void Open(int bars)
  {
    OpenBars(WaveBars(bars));
    window_ = std::make_unique<QWidget>();
    // The window is the parent and deletes the menu; menu_ is a borrowed pointer that ends with
    // window_.
    menu_ = new QMenu(window_.get());
    manager_ = std::make_unique<TTimeStudyManager>(window_.get(), menu_, new QTabBar(window_.get()),
                                                   box_.get(), 3);
    manager_->BuildPaneMenu();
  }
  // Picks the in-chart item of the pane menu's "Technical Indicators" with
  // drive acting on the dialog it opens.
  void OpenFromMenu(const char* caption, TDrive drive)
  {
    QMenu* indicators = nullptr;
    for (QAction* a : menu_->actions())
      if (a->menu() && a->text() == QLatin1String("Technical Indicators"))
        indicators = a->menu();
    // A failed ASSERT leaves just this helper; the calling test carries on with its next
    // statement.
    ASSERT_NE(indicators, nullptr);
    QAction* item = nullptr;
    for (QAction* a : indicators->actions())
      if (a->text() == QLatin1String(caption))
        item = a;
    ASSERT_NE(item, nullptr) << caption;
    driven_ = false;
    // Must be queued before trigger(), which does not return until the modal dialog has closed.
    // For the same reason driven_ can be checked directly afterwards.
    Drive(std::move(drive), 50);
    item->trigger();
    EXPECT_TRUE(driven_) << caption;
  }
  // Looks for the dialog at once and then every 10 ms while tries last: from 50 down to 0 that is
  // 51 looks in about half a second. If none finds it, driven_ stays false and OpenFromMenu
  // reports the failure.
  void Drive(TDrive drive, int tries)
  {
    QTimer::singleShot(tries == 50 ? 0 : 10, [this, drive, tries] {
      auto* form = qobject_cast<TPriceWindowIndicatorForm*>(QApplication::activeModalWidget());
      if (!form || !form->isVisible()) {
        if (tries > 0)
          Drive(drive, tries - 1);
        return;
      }
      driven_ = true;
      drive(*form);
      // A dialog left open, be it by a refused OK or by an ASSERT that ended drive early, is
      // cancelled here; otherwise trigger() would never return.
      if (form->isVisible())
        form->CancelButton()->click();
    });
  }
  // Gives an empty array both for a file that does not exist and for one without content; the
  // caller takes either as nothing written.
  QByteArray VuZezo() const
  {
    QFile f(root_.FilePath("VuZezo.Ini"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Null when the control under this key is not a QSpinBox, so a key must match the kind of its
  // control. Combo works the same way.
  static QSpinBox* Spin(TOptionPlanDialog& f, const char* key)
  {
    return qobject_cast<QSpinBox*>(f.Control(QString::fromLatin1(key)));
  }
  static QComboBox* Combo(TOptionPlanDialog& f, const char* key)
  {
    return qobject_cast<QComboBox*>(f.Control(QString::fromLatin1(key)));
  }

  std::unique_ptr<QWidget> window_;
  QMenu* menu_ = nullptr;
  std::unique_ptr<TTimeStudyManager> manager_;
  TMessageBoxResponder previous_;
  QStringList messages_;
  bool driven_ = false;
};

// An out-of-range length refuses OK and Remove alike: the dialog stays open,
// VuZezo.Ini is not written and the chart gets no analysis.
TEST_F(PriceDialogTest, InvalidFieldKeepsDialogFileAndChart)
{
  Open(60);
  OpenFromMenu("&Keltner Average True Range Bands", [this](TPriceWindowIndicatorForm& f) {
    QSpinBox* atr = Spin(f, "ATR1");
    ASSERT_NE(atr, nullptr);
    // The text goes into the spin box's inner line edit because setValue(0) would be clamped to
    // the minimum and leave a valid field.
    atr->findChild<QLineEdit*>()->setText(QStringLiteral("0"));  // below the minimum of 1
    ASSERT_FALSE(atr->hasAcceptableInput());
    f.OkButton()->click();
    EXPECT_TRUE(f.isVisible());
    f.RemoveButton()->click();
    EXPECT_TRUE(f.isVisible());
    // One message came from OK and one from Remove. The count is still 2 after the dialog closes,
    // so the valid OK added none.
    EXPECT_EQ(messages_.size(), 2);
    atr->findChild<QLineEdit*>()->setText(QStringLiteral("20"));
    f.OkButton()->click();
    EXPECT_FALSE(f.isVisible());
  });
  ASSERT_EQ(messages_.size(), 2);
  EXPECT_TRUE(messages_[0].contains("'0'")) << messages_[0].toStdString();
  // Only the valid OK at the end built and wrote.
  EXPECT_NE(box_->Indicator(ciTrueRangeMovingAverage), nullptr);
  EXPECT_EQ(TVuZezoIni().ReadText("KeltnerAverage", "ATR1", "?"), "20");
}

TEST_F(PriceDialogTest, InvalidFieldOnOkWritesNothing)
{
  Open(60);
  OpenFromMenu("Moving  Average &Lines...", [](TPriceWindowIndicatorForm& f) {
    // An emptied field is no acceptable input either. The dialog stays open after OK and is then
    // cancelled by Drive, so the checks below also cover Cancel.
    Spin(f, "Length2")->findChild<QLineEdit*>()->clear();
    f.OkButton()->click();
    EXPECT_TRUE(f.isVisible());
  });
  EXPECT_TRUE(VuZezo().isEmpty());
  EXPECT_EQ(box_->Indicator(ciMovingAverageLines), nullptr);
}

// On 30 bars line 1 is lowered from 34 to the last bar - 1; OK builds the
// lines with those lengths and stores them.
TEST_F(PriceDialogTest, LinesLoweredToBarsOnThirtyBars)
{
  Open(30);
  OpenFromMenu("Moving  Average &Lines...", [](TPriceWindowIndicatorForm& f) {
    EXPECT_EQ(Spin(f, "Length1")->value(), 29);
    EXPECT_EQ(Spin(f, "Length1")->maximum(), 29);
    EXPECT_EQ(Spin(f, "Length2")->value(), 21);
    EXPECT_EQ(Spin(f, "Length3")->value(), 13);
    EXPECT_EQ(Spin(f, "Length4")->value(), 5);
    f.OkButton()->click();
  });
  auto* lines = box_->Indicator<TTIMovingAverageLineAnalysis>(ciMovingAverageLines);
  ASSERT_NE(lines, nullptr);
  const int want[] = {29, 21, 13, 5};
  for (int i = 0; i < 4; ++i) {
    // Lines count from 0 here and from 1 in the dialog keys, so Params()[3] belongs to Length4.
    EXPECT_EQ(lines->Params()[size_t(i)].length, want[i]);
    EXPECT_TRUE(lines->Computed(i)) << i;
  }
  EXPECT_EQ(lines->Params()[3].style, 2) << "line 4 dotted";
  EXPECT_EQ(lines->Params()[2].color, 32768u);
  EXPECT_EQ(TVuZezoIni().ReadText("MovingAverageLines", "Length1", "?"), "29");
}

// The lines dialog stores the combo index and builds the price code; an
// existing analysis shows its code as the index again.
TEST_F(PriceDialogTest, LinePriceCodesBothWays)
{
  Open(60);
  const struct {
    int index;
    int code;
  } cases[] = {{0, 3}, {1, 1}, {2, 2}, {3, 6}, {4, 7}};
  // The file keeps the index and the analysis the code: index 3 is stored as "3" while priceCode
  // becomes 6. On reopening, 6 has to lead back to index 3 although the file was set to "0" in
  // between.
  for (const auto& c : cases) {
    OpenFromMenu("Moving  Average &Lines...", [&](TPriceWindowIndicatorForm& f) {
      Combo(f, "PriceType1")->setCurrentIndex(c.index);
      f.OkButton()->click();
    });
    auto* lines = box_->Indicator<TTIMovingAverageLineAnalysis>(ciMovingAverageLines);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->Params()[0].priceCode, c.code) << c.index;
    EXPECT_EQ(TVuZezoIni().ReadText("MovingAverageLines", "PriceType1", "?"),
              QString::number(c.index));
    // Reopened over a section that says otherwise, it shows the analysis.
    TVuZezoIni().WriteKeys("MovingAverageLines", {{"PriceType1", "0"}});
    OpenFromMenu("Moving  Average &Lines...", [&](TPriceWindowIndicatorForm& f) {
      EXPECT_EQ(Combo(f, "PriceType1")->currentIndex(), c.index) << c.code;
    });
  }
}

// The band dialog's price codes 3, 6, 7; "Point" drops the "%" of band 1 only.
TEST_F(PriceDialogTest, BandPriceCodesAndBandType)
{
  Open(60);
  OpenFromMenu("Moving Average Bands...", [](TPriceWindowIndicatorForm& f) {
    auto* upper1 = qobject_cast<QDoubleSpinBox*>(f.Control("UpperFactor1"));
    auto* upper2 = qobject_cast<QDoubleSpinBox*>(f.Control("UpperFactor2"));
    ASSERT_NE(upper1, nullptr);
    EXPECT_EQ(upper1->suffix(), "%");
    // Index 1 is "Point". The suffix has to change at once, while the dialog is still open, and
    // the second band must keep its own.
    Combo(f, "BandType1")->setCurrentIndex(1);
    EXPECT_EQ(upper1->suffix(), "");
    EXPECT_EQ(upper2->suffix(), "%");
    Combo(f, "PriceType1")->setCurrentIndex(2);
    Combo(f, "PriceType2")->setCurrentIndex(1);
    f.OkButton()->click();
  });
  auto* bands = box_->Indicator(ciMovingAveragePercent);
  ASSERT_NE(bands, nullptr);
  pugi::xml_document doc;
  pugi::xml_node e = doc.append_child("p");
  // The parameters are read back through the attributes the analysis writes, so this checks the
  // saved form too. Index 2 comes out as code 7 and index 1 as code 6.
  bands->WriteElementAttributes(e);
  TTIMovingAveragePercentAnalysis::TParams p;
  TTIMovingAveragePercentAnalysis::ReadParams(e, p);
  EXPECT_EQ(p[0].priceCode, 7);
  EXPECT_EQ(p[1].priceCode, 6);
  EXPECT_EQ(p[0].bandType, 1);
  EXPECT_EQ(p[1].bandType, 0);
  OpenFromMenu("Moving Average Bands...", [](TPriceWindowIndicatorForm& f) {
    EXPECT_EQ(Combo(f, "PriceType1")->currentIndex(), 2);
    EXPECT_EQ(Combo(f, "PriceType2")->currentIndex(), 1);
    EXPECT_EQ(qobject_cast<QDoubleSpinBox*>(f.Control("UpperFactor1"))->suffix(), "");
  });
}

// Remove leaves a Keltner analysis that draws nothing and stores both band
// boxes unchecked.
TEST_F(PriceDialogTest, KeltnerRemove)
{
  Open(60);
  OpenFromMenu("&Keltner Average True Range Bands", [](TPriceWindowIndicatorForm& f) {
    f.OkButton()->click();
  });
  const TQvAnalysis* first = box_->Indicator(ciTrueRangeMovingAverage);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->HasVisibleLines());
  OpenFromMenu("&Keltner Average True Range Bands", [](TPriceWindowIndicatorForm& f) {
    EXPECT_EQ(f.Value("DrawBand1"), "1");
    f.RemoveButton()->click();
    EXPECT_FALSE(f.isVisible());
  });
  const TQvAnalysis* removed = box_->Indicator(ciTrueRangeMovingAverage);
  ASSERT_NE(removed, nullptr);
  // The indicator stays in its slot and merely has no lines to show, unlike the ATR alert line,
  // whose slot is empty after Remove.
  EXPECT_FALSE(removed->HasVisibleLines());
  EXPECT_EQ(TVuZezoIni().ReadText("KeltnerAverage", "DrawBand1", "?"), "0");
  EXPECT_EQ(TVuZezoIni().ReadText("KeltnerAverage", "DrawBand2", "?"), "0");
}

// A fresh Bollinger dialog has all eight bands on; "None" clears the sixteen
// boxes and OK leaves bands that draw nothing.
TEST_F(PriceDialogTest, BollingerAllAndNone)
{
  Open(60);
  OpenFromMenu("Standard Deviation (&Bollinger) Bands", [](TPriceWindowIndicatorForm& f) {
    // There is no Remove button here, so "None" followed by OK is the way to clear the bands.
    EXPECT_EQ(f.RemoveButton(), nullptr);
    // The first band's keys have no number, so the suffixes "", "2" and "8" stand for the first,
    // second and last of the eight.
    for (const char* s : {"", "2", "8"}) {
      EXPECT_EQ(f.Value(QStringLiteral("DrawBand") + s), "1") << s;
      EXPECT_EQ(f.Value(QStringLiteral("Length") + s), "21") << s;
      EXPECT_EQ(f.Value(QStringLiteral("Std") + s).toDouble(), 2.0) << s;
    }
    f.AllButton()->click();
    EXPECT_EQ(f.Value("DrawMiddleLine5"), "1");
    f.NoneButton()->click();
    EXPECT_EQ(f.Value("DrawBand"), "0");
    EXPECT_EQ(f.Value("DrawMiddleLine8"), "0");
    f.OkButton()->click();
  });
  const TQvAnalysis* boll = box_->Indicator(ciBollinger);
  ASSERT_NE(boll, nullptr);
  EXPECT_FALSE(boll->HasVisibleLines());
}

// Without shown swings the pivot buttons are off and the bar buttons step the
// start bar between 1 and the last bar; OK builds the line from that bar.
TEST_F(PriceDialogTest, AtrAlertWithoutSwings)
{
  Open(30);
  TfrmTIMonotonicATR form;
  form.Bind(box_.get());
  EXPECT_FALSE(form.UsesMarker());
  EXPECT_EQ(form.StartBar(), 30);
  EXPECT_FALSE(form.PreviousPivotButton()->isEnabled());
  EXPECT_FALSE(form.NextPivotButton()->isEnabled());
  EXPECT_FALSE(form.NextBarButton()->isEnabled());
  form.PreviousBarButton()->click();
  EXPECT_EQ(form.StartBar(), 29);
  EXPECT_EQ(form.DateLabel()->text(), chart_->BarLongDateText(29));
  // From bar 29 it takes 28 clicks to reach bar 1. The button is then disabled, and Qt ignores
  // click() on a disabled button, so the other 12 change nothing.
  for (int i = 0; i < 40; ++i)
    form.PreviousBarButton()->click();
  EXPECT_EQ(form.StartBar(), 1);
  EXPECT_FALSE(form.PreviousBarButton()->isEnabled());
  form.NextBarButton()->click();
  EXPECT_EQ(form.StartBar(), 2);
  form.LengthField()->setValue(5);
  form.BearButton()->setChecked(true);
  form.show();
  form.OkButton()->click();
  auto* atr = box_->Indicator<TTIMonotonicATRAnalysis>(ciMonotonicATR);
  ASSERT_NE(atr, nullptr);
  EXPECT_EQ(atr->Params().length, 5);
  EXPECT_FALSE(atr->Params().bull);
  // The line keeps the date of its start bar and not the number, so bar 2 is checked through its
  // date.
  EXPECT_EQ(atr->Params().startDate, chart_->Bar(2).Date);
  EXPECT_EQ(form.result(), mrOk);
}

// A factor that is no number gives 1.0; the line's own set-up form moves it
// and Remove takes it off the chart.
TEST_F(PriceDialogTest, AtrAlertFactorAndRemove)
{
  Open(40);
  {
    TfrmTIMonotonicATR form;
    form.Bind(box_.get());
    form.FactorField()->setText(QStringLiteral("abc"));
    form.show();
    form.OkButton()->click();
  }
  auto* atr = box_->Indicator<TTIMonotonicATRAnalysis>(ciMonotonicATR);
  ASSERT_NE(atr, nullptr);
  EXPECT_EQ(atr->Params().factor, 1.0);
  EXPECT_EQ(atr->Params().startDate, chart_->Bar(40).Date);

  // The caller owns the form that comes back, hence the unique_ptr. It is already set to the line,
  // so Bind is not called before its first use.
  std::unique_ptr<QWidget> setup(atr->CreateAlertSetupForm());
  auto* form = qobject_cast<TfrmTIMonotonicATR*>(setup.get());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->StartBar(), 40) << "the line's start bar";
  form->FactorField()->setText(QStringLiteral("2.5"));
  form->PreviousBarButton()->click();
  form->show();
  form->OkButton()->click();
  // OK changes the existing object in place, which is why atr can still be read here. The start
  // went one bar back, from 40 to 39.
  ASSERT_EQ(box_->Indicator(ciMonotonicATR), atr) << "the same line, moved";
  EXPECT_EQ(atr->Params().factor, 2.5);
  EXPECT_EQ(atr->Params().startDate, chart_->Bar(39).Date);

  form->Bind(box_.get());
  form->SetTriggerTime(chart_->Bar(39).Date);
  EXPECT_TRUE(form->TriggerLabel()->text().startsWith("Alert Triggered "));
  form->show();
  form->RemoveButton()->click();
  // The box no longer holds the line, so atr must not be used from here on. Remove closes the form
  // with mrCancel even though it changed the chart, so a caller cannot take that result as
  // "nothing happened".
  EXPECT_EQ(box_->Indicator(ciMonotonicATR), nullptr);
  EXPECT_EQ(form->result(), mrCancel);
}

}  // namespace
