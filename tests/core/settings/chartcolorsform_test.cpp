// The "Chart Colors" dialog over QV.INI.

#include "core/settings/chartcolorsform.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>

#include "core/log/messages.h"
#include "core/widgets/colorcombo.h"
#include "platform/inifile.h"
#include "support/testsupport.h"

namespace {

// A file that cannot be opened reads as empty, so comparing two results means something only when
// the file is known to exist.
QByteArray FileBytes(const QString& path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ChartColorsFormTest, WithoutSectionsShowsTheDefaultsAndOkWritesAllKeys)
{
  const TTempRoot root;
  // An unrelated section, to show that saving the colours leaves other entries alone.
  root.WriteFile("QV.INI", "[Other]\nx=1\n");
  TChartColorsForm form;
  form.show();
  EXPECT_EQ(form.windowTitle(), "Chart Colors");
  EXPECT_EQ(form.Combo("SwingDownColorCombo")->Color(), clRed);
  EXPECT_EQ(form.Combo("W2_1_ColorCombo")->Color(), clAqua);
  EXPECT_EQ(form.Combo("ColorBarBackgroundCombo")->Color(), clSilver);
  // OK stores every colour, including those nobody touched, which turns defaults into stored
  // values.
  form.OkButton()->click();
  EXPECT_EQ(form.result(), mrOk);

  const TIniFile ini(root.FilePath("QV.INI"));
  EXPECT_EQ(ini.ReadSection("Colors").size(), 12);
  EXPECT_EQ(ini.ReadSection("WaveBand").size(), 13);
  // -1 is the fallback for an absent key, so a key that was skipped does not read as its default.
  for (const TChartColorKey& k : ChartColorKeys())
    EXPECT_EQ(ini.ReadInteger(k.section, k.key, -1), k.missing) << k.key;
  EXPECT_EQ(ini.ReadInteger("Other", "x", 0), 1);
}

TEST(ChartColorsFormTest, DefaultsThenCancelWritesNothing)
{
  const TTempRoot root;
  // 65280 is 0x00FF00, which is clLime. Section and key differ in case from the names the form
  // uses and are still found.
  root.WriteFile("QV.INI", "[colors]\nswingdown=65280\nChartBackground=0\n[WaveBand]\nw2color1=255\n");
  const QByteArray before = FileBytes(root.FilePath("QV.INI"));
  TChartColorsForm form;
  form.show();
  EXPECT_EQ(form.Combo("SwingDownColorCombo")->Color(), clLime) << "keys compare without case";
  EXPECT_EQ(form.Combo("BackgroundCombobox")->Color(), clBlack);
  form.findChild<QPushButton*>("DefaultsButton")->click();
  EXPECT_EQ(form.Combo("SwingDownColorCombo")->Color(), clRed);
  EXPECT_EQ(form.Combo("BackgroundCombobox")->Color(), clWhite);
  // This combo has two defaults: aqua when the key is missing, as in the test above, and yellow
  // from the Defaults button.
  EXPECT_EQ(form.Combo("W2_1_ColorCombo")->Color(), clYellow) << "the button's own default";
  EXPECT_EQ(form.Combo("Butterfly_1_ColorCombo")->Color(), clYellow);
  EXPECT_EQ(FileBytes(root.FilePath("QV.INI")), before) << "Defaults writes nothing";
  form.CancelButton()->click();
  EXPECT_EQ(form.result(), mrCancel);
  EXPECT_EQ(FileBytes(root.FilePath("QV.INI")), before);
}

TEST(ChartColorsFormTest, AChosenColourIsShownTheNextTime)
{
  const TTempRoot root;
  {
    TChartColorsForm form;
    form.show();
    TColorComboBox* down = form.Combo("SwingDownColorCombo");
    // Takes the place of the colour dialog; returning true accepts the colour written to the
    // reference.
    down->AskColor = [](TColor& c) {
      c = 0x4080C0;
      return true;
    };
    // Emitted by hand, because setting the index from code would not count as a user's choice.
    emit down->activated(down->CustomIndex());
    form.OkButton()->click();
  }
  // Built after the first form is gone, so the colour can only come from the file.
  TChartColorsForm again;
  again.show();
  EXPECT_EQ(again.Combo("SwingDownColorCombo")->Color(), 0x4080C0);
  EXPECT_EQ(again.Combo("SwingUpColorCombo")->Color(), clGreen);
}

}  // namespace
