/*
 * Runs the set-up dialogs of studies as a user would and compares the settings file with what was
 * entered. A dialog blocks its caller until it closes, so each test first queues its actions with
 * Drive and then makes the call that opens the dialog; the queued code runs inside the dialog's
 * own event loop. Controls are looked up by settings key or by visible text, and driven_ records
 * that a dialog really appeared.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <functional>

#include "analysis/studies/setupoptionforms.h"
#include "analysis/studies/studycatalogue.h"
#include "core/settings/qvinifile.h"
#include "core/settings/vuzezoini.h"
#include "studyfixtures.h"
#include "support/chartboxfixture.h"

namespace {

using TDrive = std::function<void(TSetupOptionsForm&)>;

class SetupFormTest : public TChartBoxFixture {
protected:
  void SetUp() override { RegisterSetupStudyForms(); }
  // Later tests of this program run the studies without dialogs.
  void TearDown() override
  {
    // The form registrations outlast the fixture object, so each tag gets a null entry again.
    for (const TSetupFormDef& def : SetupFormDefs())
      RegisterStudyForm(def.Tag, nullptr);
  }
  // Acts on the set-up dialog once it is the modal window.
  void Drive(TDrive drive, int tries = 50)
  {
    // The first look comes as soon as the event loop runs, later ones 10 ms apart. With 50 retries
    // that makes about half a second; after that the function gives up quietly and driven_ stays
    // false, which the tests check.
    QTimer::singleShot(tries == 50 ? 0 : 10, [this, drive, tries] {
      auto* form = qobject_cast<TSetupOptionsForm*>(QApplication::activeModalWidget());
      if (!form || !form->isVisible()) {
        if (tries > 0)
          Drive(drive, tries - 1);
        return;
      }
      driven_ = true;
      drive(*form);
      // A drive can end early, for example at a failed ASSERT, which leaves only the lambda.
      // Cancelling here closes the dialog, so the blocked caller returns and the test can't hang.
      if (form->isVisible())
        form->CancelButton()->click();
    });
  }
  QByteArray VuZezo() const
  {
    QFile f(root_.FilePath("VuZezo.Ini"));
    // A file that can't be opened reads as empty, so an empty result also covers the case where no
    // file was created.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static QSpinBox* Spin(TSetupOptionsForm& f, const char* key)
  {
    // The cast gives null for a control of another type and the tests use the result directly, so
    // the key must belong to a numeric field.
    return qobject_cast<QSpinBox*>(f.Control(QString::fromLatin1(key)));
  }
  static QRadioButton* Radio(TSetupOptionsForm& f, const char* text)
  {
    // The whole text has to match, and the first button that has it is taken.
    for (QRadioButton* r : f.findChildren<QRadioButton*>())
      if (r->text() == QLatin1String(text))
        return r;
    return nullptr;
  }
  bool driven_ = false;
};

// From the Setups item: Cancel runs nothing and writes nothing; OK stores the
// field under "StudyOptions" and the study runs.
TEST_F(SetupFormTest, SetupsItemEditsStudyOptions)
{
  OpenDaily(80);
  Drive([](TSetupOptionsForm& f) {
    EXPECT_EQ(f.windowTitle(), "Narrow Range Options");
    Spin(f, "NRLength")->setValue(9);
    f.CancelButton()->click();
  });
  EXPECT_FALSE(RunSetupsItem(*box_, 3, QStringLiteral("Narrow Range - NR"), nullptr));
  EXPECT_TRUE(driven_);
  EXPECT_TRUE(VuZezo().isEmpty());

  // Cleared because the cancelled run has set it; otherwise the check after the second run would
  // pass without a dialog.
  driven_ = false;
  Drive([](TSetupOptionsForm& f) {
    EXPECT_EQ(Spin(f, "NRLength")->maximum(), 99) << "mask 99";
    Spin(f, "NRLength")->setValue(9);
    f.OkButton()->click();
  });
  EXPECT_TRUE(RunSetupsItem(*box_, 3, QStringLiteral("Narrow Range - NR"), nullptr));
  EXPECT_TRUE(driven_);
  EXPECT_EQ(TVuZezoIni().ReadText("StudyOptions", "NRLength", "?"), "9");
}

// A scan page's settings object: its section is read and written, and
// "StudyOptions" stays absent; percentages are stored without "%".
TEST_F(SetupFormTest, ScanPageSection)
{
  // Only the length is in the file, so 12 must come from the section and 25% from the default.
  root_.WriteFile("VuZezo.Ini", "[Page 2]\r\nWRRLength=12\r\n");
  TQvIniFile page(QStringLiteral("Page 2"), QStringLiteral("VuZezo.Ini"));
  // The settings object is declared before the study that receives its address, so it is destroyed
  // after it.
  std::unique_ptr<TStudy> study = CreateStudyByTag(5, &page);
  ASSERT_NE(study, nullptr);
  Drive([](TSetupOptionsForm& f) {
    EXPECT_EQ(Spin(f, "WRRLength")->value(), 12);
    EXPECT_EQ(Spin(f, "WRRPct")->text(), "25%") << "the record's default";
    Spin(f, "WRRPct")->setValue(30);
    f.OkButton()->click();
  });
  EXPECT_TRUE(study->EditOptionsIfAny(nullptr));
  EXPECT_TRUE(driven_);
  EXPECT_EQ(TVuZezoIni().ReadText("Page 2", "WRRPct", "?"), "30");
  EXPECT_EQ(TVuZezoIni().ReadText("Page 2", "WRRLength", "?"), "12");
  EXPECT_FALSE(VuZezo().contains("[StudyOptions]"));
}

// Both GP dialogs show the options group of the chosen trend method only and
// store the choice as 0 or 1 under their own prefix.
TEST_F(SetupFormTest, GpGroupRule)
{
  OpenDaily(80);
  const struct {
    int tag;
    const char* caption;
    const char* trend;
    const char* vtfLength;
  } cases[] = {{13, "Gann Pullback - GP", "GPTrend", "GPVTFLength"},
               {37, "Gann Pullback w/ Stoch RSI", "GPStoRSITrend", "GPStoRSIVTFLength"}};
  for (const auto& c : cases) {
    driven_ = false;
    Drive([&c](TSetupOptionsForm& f) {
      // A child widget counts as visible only while its parents are shown, so the group checks
      // below need the form on screen.
      f.show();
      QWidget* adx = f.GroupBox("ADX options");
      QWidget* vtf = f.GroupBox("VTF options");
      ASSERT_NE(adx, nullptr);
      ASSERT_NE(vtf, nullptr);
      EXPECT_TRUE(adx->isVisible());
      EXPECT_FALSE(vtf->isVisible());
      Radio(f, "Vantic Trend Filter")->click();
      EXPECT_FALSE(adx->isVisible());
      EXPECT_TRUE(vtf->isVisible());
      // The length belongs to the group that the click has just revealed.
      Spin(f, c.vtfLength)->setValue(34);
      f.OkButton()->click();
    });
    EXPECT_TRUE(RunSetupsItem(*box_, c.tag, QString::fromLatin1(c.caption), nullptr)) << c.tag;
    EXPECT_TRUE(driven_) << c.tag;
    EXPECT_EQ(TVuZezoIni().ReadText("StudyOptions", c.trend, "?"), "1") << c.tag;
    EXPECT_EQ(TVuZezoIni().ReadText("StudyOptions", c.vtfLength, "?"), "34") << c.tag;

    // Reopened: the VTF group shows; "ADX and DI" writes 0.
    driven_ = false;
    // The stored trend is 1 at this point, so finding 0 afterwards also proves that this second
    // dialog was shown and accepted.
    Drive([](TSetupOptionsForm& f) {
      f.show();
      EXPECT_FALSE(f.GroupBox("ADX options")->isVisible());
      Radio(f, "ADX and DI")->click();
      EXPECT_TRUE(f.GroupBox("ADX options")->isVisible());
      f.OkButton()->click();
    });
    EXPECT_TRUE(RunSetupsItem(*box_, c.tag, QString::fromLatin1(c.caption), nullptr));
    EXPECT_EQ(TVuZezoIni().ReadText("StudyOptions", c.trend, "?"), "0") << c.tag;
  }
}

// A preset of the Stochastic RSI dialog fills the four lengths it names.
TEST_F(SetupFormTest, StochRsiPreset)
{
  OpenDaily(80);
  Drive([](TSetupOptionsForm& f) {
    QPushButton* preset = nullptr;
    // The label is compared exactly, including the double spaces between the numbers.
    for (QPushButton* b : f.findChildren<QPushButton*>())
      if (b->text() == QLatin1String("13  8  5  5"))
        preset = b;
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(Spin(f, "GPStoRSIRSILength")->value(), 8) << "the record's default";
    // The numbers go to the fields in the order of the label: 13 to the RSI length, 8 to the
    // stochastic length, 5 and 5 to the two averages. The start value 8 differs from 13, so the
    // click has a visible effect.
    preset->click();
    EXPECT_EQ(Spin(f, "GPStoRSIRSILength")->value(), 13);
    EXPECT_EQ(Spin(f, "GPStoRSIStoLength")->value(), 8);
    EXPECT_EQ(Spin(f, "GPStoRSIMA1Length")->value(), 5);
    EXPECT_EQ(Spin(f, "GPStoRSIMA2Length")->value(), 5);
    f.OkButton()->click();
  });
  EXPECT_TRUE(RunSetupsItem(*box_, 37, QStringLiteral("GP/StochRSI"), nullptr));
  EXPECT_TRUE(driven_);
  const QString keys[] = {"GPStoRSIRSILength", "GPStoRSIStoLength", "GPStoRSIMA1Length",
                          "GPStoRSIMA2Length"};
  const char* want[] = {"13", "8", "5", "5"};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(TVuZezoIni().ReadText("StudyOptions", keys[i], "?"), want[i]) << i;
}

}  // namespace
