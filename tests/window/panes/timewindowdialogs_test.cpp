/*
 * Drives the modal indicator dialogs of the time-study panes the way a user would, from the menu
 * item to OK, Cancel or the close box. A test passes a function that acts on the open dialog;
 * Drive schedules it on a timer before the menu action is triggered, because the trigger returns
 * only once the dialog has closed. Results are then read from the pane's analysis, from the
 * VuZezo.Ini file in the temporary root and from the collected messages. Limits in the dialogs
 * depend on the number of bars, 50 unless a test opens others.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "analysis/indicators/analysisfixture.h"
#include "analysis/indicators/paneindicators.h"
#include "core/log/messagebox.h"
#include "core/settings/vuzezoini.h"
#include "support/testsupport.h"
#include "window/panes/timestudymanager.h"
#include "window/panes/timewindowdialogs.h"

namespace {

using TDrive = std::function<void(TTimeWindowIndicatorBaseForm&)>;

// Extends IndicatorTest with a pane manager, the registered dialogs and the helpers that operate
// them. The window is never shown; the dialogs are real and become modal.
class TimeWindowDialogTest : public IndicatorTest {
protected:
  void SetUp() override
  {
    IndicatorTest::SetUp();
    OpenBars(WaveBars(50));
    window_ = std::make_unique<QWidget>();
    window_->resize(600, 700);
    menu_ = new QMenu(window_.get());
    tabs_ = new QTabBar(window_.get());
    manager_ = std::make_unique<TTimeStudyManager>(window_.get(), menu_, tabs_, box_.get(), 3);
    manager_->SetScreenHeight(600);
    manager_->BuildPaneMenu();
    // Counts how often the manager ends the crosshair, which is expected once per opened dialog.
    manager_->OnEndCrosshair = [this] { ++crosshairEnds_; };
    RegisterTimeWindowIndicatorDialogs();
    // Message boxes are answered at once with 1. A real one would open on top of the dialog being
    // driven and wait for a user.
    previous_ = SetMessageBoxResponder([this](const TMessageRequest& r) {
      messages_ << r.text;
      return 1;
    });
  }
  void TearDown() override
  {
    // The responder captures this fixture, so it is replaced before anything is destroyed. The
    // manager goes before the window that owns its menu and tab bar.
    SetMessageBoxResponder(previous_);
    manager_.reset();
    window_.reset();
    IndicatorTest::TearDown();
  }

  // Picks the item of "Technical Indicators" for the pane under the menu (none:
  // a new pane), with the dialog driven by drive while it is open.
  void OpenFromMenu(const QString& key, TQvTimeStudyBox* pane, TDrive drive)
  {
    // Sets the pane that the chosen indicator will apply to, so it has to come before the trigger.
    manager_->PreparePaneMenu(pane);
    QAction* item = nullptr;
    // Menu items carry the indicator's key as their data, which keeps the search independent of
    // their captions.
    for (QAction* a : manager_->IndicatorActions())
      if (a->data().toString() == key)
        item = a;
    ASSERT_NE(item, nullptr) << key.toStdString();
    // Must be scheduled first: trigger() runs the dialog's own event loop, and the timer fires
    // inside it.
    Drive(std::move(drive));
    item->trigger();
  }
  void OpenProperties(TQvTimeStudyBox* pane, TDrive drive)
  {
    manager_->PreparePaneMenu(pane);
    Drive(std::move(drive));
    manager_->PropertiesAction()->trigger();
  }
  // Acts on the dialog once it is the modal window (tries again until it is).
  void Drive(TDrive drive, int tries = 50)
  {
    // Cleared on each attempt and set only when the dialog was found. Tests check it afterwards,
    // since otherwise the expectations inside an unused drive would be skipped in silence.
    driven_ = false;
    // The first attempt runs as soon as the event loop does, later ones 10 ms apart. With 50
    // retries the search lasts about half a second before it gives up. The function is captured by
    // copy because it outlives this call and is passed on to the next attempt.
    QTimer::singleShot(tries == 50 ? 0 : 10, [this, drive, tries] {
      // The cast gives null for a modal window of another kind, which counts as not found yet.
      auto* form = qobject_cast<TTimeWindowIndicatorBaseForm*>(QApplication::activeModalWidget());
      if (!form || !form->isVisible()) {
        if (tries > 0)
          Drive(drive, tries - 1);
        return;
      }
      driven_ = true;
      drive(*form);
      // Without this the dialog's event loop would go on and trigger() would never return.
      if (form->isVisible())
        form->CancelButton()->click();  // a drive that left it open
    });
  }
  static QSpinBox* Spin(TTimeWindowIndicatorBaseForm& f, const QString& key)
  {
    // Gives null when the key has no control or the control is not a spin box, so callers must use
    // keys of spin boxes.
    return qobject_cast<QSpinBox*>(f.Control(key));
  }
  QByteArray VuZezo() const
  {
    QFile f(root_.FilePath("VuZezo.Ini"));
    // A missing file gives an empty array, so isEmpty() serves as the test that nothing was
    // written.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  TTiRSIAnalysis* AddRsi()
  {
    // The returned pointer does not own the indicator; the pane does. Tests use it to recognise
    // the same object later.
    TQvTimeStudyBox* pane = manager_->AddPane();
    auto rsi = std::make_unique<TTiRSIAnalysis>(&View(), TRSIParams{5, 3, 70, 30, true, true}, pane);
    TTiRSIAnalysis* raw = rsi.get();
    pane->SetAnalysis(std::move(rsi));
    return raw;
  }

  std::unique_ptr<QWidget> window_;
  QMenu* menu_ = nullptr;
  QTabBar* tabs_ = nullptr;
  std::unique_ptr<TTimeStudyManager> manager_;
  TMessageBoxResponder previous_;
  QStringList messages_;
  int crosshairEnds_ = 0;
  bool driven_ = false;
};

TEST_F(TimeWindowDialogTest, AdxLengthStopsBelowTheBarCountAndOkKeepsTheIndicator)
{
  OpenFromMenu("adx", nullptr, [](TTimeWindowIndicatorBaseForm& f) {
    QSpinBox* length = Spin(f, "Length");
    // The upper limit is one less than the 50 bars.
    EXPECT_EQ(length->maximum(), 49);
    EXPECT_EQ(length->minimum(), 2) << "the minimum stays";
    // A spin box clamps to its range, so 60 becomes 49, and this clamped value is what OK must
    // pass on and store.
    length->setValue(60);
    EXPECT_EQ(length->value(), 49);
    f.OkButton()->click();
  });
  ASSERT_TRUE(driven_);
  EXPECT_EQ(crosshairEnds_, 1);
  ASSERT_EQ(manager_->PaneCount(), 1);
  auto* adx = dynamic_cast<TTIADXAnalysis*>(manager_->Pane(0)->Analysis());
  ASSERT_NE(adx, nullptr);
  EXPECT_EQ(adx->Params().length, 49);
  // The reference level was not edited, yet it has to reach both the indicator and the file with
  // its default of 30.
  EXPECT_EQ(adx->Params().reference, 30);
  EXPECT_TRUE(VuZezo().contains("[ADX]"));
  EXPECT_EQ(TVuZezoIni().ReadText("ADX", "Length", ""), "49");
  EXPECT_EQ(TVuZezoIni().ReadText("ADX", "Reference", ""), "30");
}

TEST_F(TimeWindowDialogTest, QvOscillatorChecksSetTwoEvenWhenItIsNotDrawn)
{
  // Records whether the dialog stayed open after OK. It is read inside the drive, because the
  // dialog is gone when OpenFromMenu returns.
  bool stayed = false;
  OpenFromMenu("qvOscillator", nullptr, [&](TTimeWindowIndicatorBaseForm& f) {
    f.SetValue("DrawStochRSI2", "0");
    // Discards messages from before the click, so the first one left is the answer to OK.
    messages_.clear();
    f.OkButton()->click();
    stayed = f.isVisible();
    f.CancelButton()->click();
  });
  ASSERT_TRUE(driven_);
  EXPECT_TRUE(stayed);
  // value(0) gives an empty string when there is no message, so a missing one fails the check
  // without an invalid index.
  EXPECT_EQ(messages_.value(0), "Settings exceeds number of bars.");
  EXPECT_EQ(manager_->PaneCount(), 0) << "the pane made for the dialog is gone";
  EXPECT_TRUE(VuZezo().isEmpty()) << "nothing written";
}

TEST_F(TimeWindowDialogTest, QvOscillatorPresetFillsTheChosenSet)
{
  OpenFromMenu("qvOscillator", nullptr, [&](TTimeWindowIndicatorBaseForm& f) {
    // Switches the presets to the second set. The property is set by name, so the test does not
    // depend on the class of the control.
    f.findChild<QWidget*>("PresetSet2")->setProperty("checked", true);
    // The caption is matched exactly, double spaces included. Its four numbers go to the RSI,
    // stochastic and two average lengths in that order.
    for (QPushButton* b : f.findChildren<QPushButton*>())
      if (b->text() == "8  5  3  3")
        b->click();
    EXPECT_EQ(f.Value("RSILength2"), "8");
    EXPECT_EQ(f.Value("StochasticLength2"), "5");
    EXPECT_EQ(f.Value("MA1Length2"), "3");
    EXPECT_EQ(f.Value("MA2Length2"), "3");
    EXPECT_EQ(f.Value("RSILength"), "13") << "set 1 as it was";
    if (qEnvironmentVariableIsSet("TESS_SHOT_DIR"))  // for a look by eye
      f.grab().save(qEnvironmentVariable("TESS_SHOT_DIR") + "/qvoscillator.png");
    f.OkButton()->click();
  });
  ASSERT_EQ(manager_->PaneCount(), 1);
  auto* osc = dynamic_cast<TTiStochRSIAnalysis*>(manager_->Pane(0)->Analysis());
  ASSERT_NE(osc, nullptr);
  // OK hands the preset on to the indicator, so the values are more than text in the dialog's
  // fields.
  EXPECT_EQ(osc->Params().rsiLength2, 8);
  EXPECT_EQ(osc->Params().stochLength2, 5);
}

// Cancel and the close box put back what the pane showed, of any kind.
TEST_F(TimeWindowDialogTest, CancelOrCloseRestoresThePanesIndicator)
{
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "Cancel");
    // The second round starts without the pane of the first, so both ways of closing meet the same
    // state.
    manager_->RemoveAllPanes();
    TTiRSIAnalysis* rsi = AddRsi();
    TQvTimeStudyBox* pane = manager_->Pane(0);
    auto finish = [closeBox](TTimeWindowIndicatorBaseForm& f) {
      if (closeBox)
        f.close();
      else
        f.CancelButton()->click();
    };
    OpenProperties(pane, [&](TTimeWindowIndicatorBaseForm& f) {
      // The pane's RSI was made with lengths 5 and 3, so these values come from the indicator.
      EXPECT_EQ(f.Value("RSILength"), "5") << "the indicator's own parameters";
      EXPECT_EQ(f.Value("EMALength"), "3");
      Spin(f, "RSILength")->setValue(9);
      // The change takes effect in the pane at once, while the dialog is still open. The preview
      // is a separate object, so the original keeps its length of 5.
      auto* preview = dynamic_cast<TTiRSIAnalysis*>(pane->Analysis());
      ASSERT_NE(preview, nullptr);
      EXPECT_NE(preview, rsi);
      EXPECT_EQ(preview->Params().length, 9);
      finish(f);
    });
    ASSERT_TRUE(driven_);
    ASSERT_EQ(manager_->PaneCount(), 1);
    // Compares addresses: the very same object has to return to the pane, not a new one with equal
    // parameters. The manager must therefore keep it alive during the preview.
    EXPECT_EQ(pane->Analysis(), rsi);
    EXPECT_EQ(rsi->Params().length, 5);

    // Another indicator's dialog on the same pane previews an ADX; RSI comes back.
    OpenFromMenu("adx", pane, [&](TTimeWindowIndicatorBaseForm& f) {
      EXPECT_NE(dynamic_cast<TTIADXAnalysis*>(pane->Analysis()), nullptr);
      finish(f);
    });
    ASSERT_EQ(manager_->PaneCount(), 1);
    EXPECT_EQ(pane->Analysis(), rsi);
  }
  // Four dialogs were opened and none confirmed, so the settings file must not have come into
  // being.
  EXPECT_TRUE(VuZezo().isEmpty());
}

TEST_F(TimeWindowDialogTest, VolumeAndOpenInterestShareTheirSection)
{
  // Stores a length of 30 through the volume dialog. The open interest dialog must then show it,
  // although that indicator was never configured.
  OpenFromMenu("vol", nullptr, [](TTimeWindowIndicatorBaseForm& f) {
    Spin(f, "Length")->setValue(30);
    f.OkButton()->click();
  });
  ASSERT_EQ(manager_->PaneCount(), 1);
  QString shown;
  OpenFromMenu("opInt", nullptr, [&](TTimeWindowIndicatorBaseForm& f) {
    shown = f.Value("Length");
    f.CancelButton()->click();
  });
  EXPECT_EQ(shown, "30");
  // The pane made for the cancelled second dialog is gone and the volume pane remains.
  EXPECT_EQ(manager_->PaneCount(), 1);
}

TEST_F(TimeWindowDialogTest, SectionsAfterOk)
{
  // One dialog per case: what to edit, and which entries must then stand in the section. The lists
  // include values that were not edited, because OK writes those as well.
  struct TCase {
    const char* key;
    std::function<void(TTimeWindowIndicatorBaseForm&)> edit;
    const char* section;
    std::vector<std::pair<const char*, const char*>> stored;
  };
  // Entries have a fixed text form: a scaler entered as 0.35 is stored as "0.350", and colours are
  // stored as decimal numbers.
  const std::vector<TCase> cases = {
      {"macd",
       [](TTimeWindowIndicatorBaseForm& f) {
         Spin(f, "Fast")->setValue(6);
         f.SetValue("PriceType", "2");
       },
       "MACD",
       {{"Fast", "6"}, {"Slow", "34"}, {"Signal", "5"}, {"PriceType", "2"}, {"MovAvType", "1"}}},
      {"cci",
       [](TTimeWindowIndicatorBaseForm& f) {
         f.SetValue("CCI2Thick", "1");
         f.SetValue("DrawEMA", "1");
       },
       "CCI",
       {{"CCILength1", "13"}, {"DrawEMA", "1"}, {"EMAColor", "32768"}, {"CCI2Thick", "1"},
        {"CCI3Color", "16776960"}, {"Line300Color", "12632256"}}},
      {"vtf", [](TTimeWindowIndicatorBaseForm& f) { f.SetValue("Scaler", "0.35"); }, "VTF",
       {{"Length", "21"}, {"Min", "2"}, {"Scaler", "0.350"}}},
      {"maosc", [](TTimeWindowIndicatorBaseForm& f) { f.SetValue("DrawMAlines", "1"); }, "MAOSC",
       {{"Fast", "5"}, {"DrawMAlines", "1"}, {"DrawSignal", "0"}}},
  };
  // Every case opens in a new pane, so the pane index afterwards equals the position here: macd 0,
  // cci 1, vtf 2, maosc 3.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.key);
    OpenFromMenu(c.key, nullptr, [&](TTimeWindowIndicatorBaseForm& f) {
      c.edit(f);
      f.OkButton()->click();
    });
    ASSERT_TRUE(driven_);
    // The fallback "?" matches none of the expected values, so a missing entry fails instead of
    // passing as a default.
    for (const auto& [key, value] : c.stored)
      EXPECT_EQ(TVuZezoIni().ReadText(c.section, key, "?"), value) << key;
  }
  ASSERT_EQ(manager_->PaneCount(), 4);
  auto* cci = dynamic_cast<TTiCCIAnalysis*>(manager_->Pane(1)->Analysis());
  ASSERT_NE(cci, nullptr);
  // The thick setting becomes a line width, 3 when on and 1 when off. Only the second CCI line was
  // changed.
  EXPECT_EQ(cci->Params().cci2Width, 3);
  EXPECT_EQ(cci->Params().cci1Width, 1);
  EXPECT_TRUE(cci->Params().drawEMA);
  auto* maosc = dynamic_cast<TTiMAOSCAnalysis*>(manager_->Pane(3)->Analysis());
  ASSERT_NE(maosc, nullptr);
  EXPECT_TRUE(maosc->Params().maLines);

  // Reopened on the CCI, the thick line shows thick.
  OpenProperties(manager_->Pane(1), [](TTimeWindowIndicatorBaseForm& f) {
    EXPECT_EQ(f.Value("CCI2Thick"), "1");
    EXPECT_EQ(f.Value("CCI1Thick"), "0");
    EXPECT_EQ(f.Value("EMAColor"), "32768");
    if (qEnvironmentVariableIsSet("TESS_SHOT_DIR"))
      f.grab().save(qEnvironmentVariable("TESS_SHOT_DIR") + "/cci.png");
    f.CancelButton()->click();
  });
  // Cancelling puts the same analysis object back, so the pointer taken before the dialog still
  // matches.
  EXPECT_EQ(manager_->Pane(1)->Analysis(), cci);
}

TEST_F(TimeWindowDialogTest, EveryDialogCancelsWithoutWriting)
{
  // A length of 300 does not fit 50 bars, so a dialog may have to adjust it for display. That must
  // not reach the file, which is compared byte for byte.
  root_.WriteFile("VuZezo.Ini", "[RSI]\r\nRSILength=300\r\n");
  const QByteArray before = VuZezo();
  // Runs through the dialog definitions themselves, so a newly defined dialog is covered without
  // changing the test. Each must also remove the pane it was given.
  for (const TTimeWindowDialogDef& def : TimeWindowDialogDefs()) {
    SCOPED_TRACE(def.Element.toStdString());
    OpenFromMenu(def.Element, nullptr, [](TTimeWindowIndicatorBaseForm& f) { f.close(); });
    ASSERT_TRUE(driven_);
    EXPECT_EQ(manager_->PaneCount(), 0);
  }
  EXPECT_EQ(VuZezo(), before);
}

TEST_F(TimeWindowDialogTest, QvStochasticLengthsStopTwoBelowTheBars)
{
  OpenBars(WaveBars(10));
  // Built anew once the 10 bars are open, so that it gets box_ as it stands after OpenBars. The
  // pane menu is built again because it belongs to the manager.
  manager_ = std::make_unique<TTimeStudyManager>(window_.get(), menu_, tabs_, box_.get(), 3);
  manager_->BuildPaneMenu();
  OpenFromMenu("qvstoch", nullptr, [](TTimeWindowIndicatorBaseForm& f) {
    // Ten bars less two gives 8. The ADX dialog allows one below the count, so the margin depends
    // on the indicator.
    for (const char* key : {"LengthA", "SmoothB1", "MovAvgB"})
      EXPECT_EQ(Spin(f, key)->maximum(), 8) << key;
    // A band is a level and not a length, so its limit stays 99 however few bars there are.
    EXPECT_EQ(Spin(f, "UpperBand")->maximum(), 99);
    f.CancelButton()->click();
  });
  EXPECT_TRUE(driven_);
}

}  // namespace
