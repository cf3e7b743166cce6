// The tool option dialogs: what OK writes, what Cancel and the close box keep,
// their rules and checks, and the right presses of the main window's buttons.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "core/settings/vuzezoini.h"
#include "core/widgets/colorbutton.h"
#include "drawing/dialogs/tooldialogs.h"
#include "drawing/ratios/ratiossetup.h"
#include "drawing/tools/lines/linetools.h"
#include "drawing/tools/timetools.h"
#include "tests/shell/shellfixture.h"

namespace {

// Looks the button up by its caption inside the control stored under key. The text must match
// exactly, with the mnemonic ampersand ("&% Chg") and leading blanks (" Line Segment"). An unknown
// key or caption gives nullptr.
QRadioButton* Radio(TOptionPlanDialog& d, const char* key, const char* caption)
{
  QWidget* box = d.Control(QLatin1String(key));
  if (!box)
    return nullptr;
  for (QRadioButton* r : box->findChildren<QRadioButton*>())
    if (r->text() == QLatin1String(caption))
      return r;
  return nullptr;
}

// The cast gives nullptr both for a key without a control and for a control of another kind, so
// the key must name a real check box.
QCheckBox* Check(TOptionPlanDialog& d, const char* key) { return qobject_cast<QCheckBox*>(d.Control(key)); }
QSpinBox* Spin(TOptionPlanDialog& d, const char* key) { return qobject_cast<QSpinBox*>(d.Control(key)); }

// The keys of a section as "key=value", in file order.
QStringList SectionOf(const char* section)
{
  return TVuZezoIni().Ini().ReadSectionValues(QLatin1String(section));
}

// Only the entries of the section that are not table rows.
QStringList OptionsOf(const char* section)
{
  // A row line needs digits right after its prefix, so "R5=0,0.5" and "Color4=255" are dropped
  // while "Line Color=255" stays among the options.
  QStringList out;
  for (const QString& line : SectionOf(section))
    if (!QRegularExpression(QStringLiteral("^(R|Width|Color)\\d+=")).match(line).hasMatch())
      out << line;
  return out;
}

// The default "none" tells a row that was never written from one stored empty. Rows count from 1
// here, while the editor's RowCheckBox counts from 0.
QString Row(const char* section, int row)
{
  return TVuZezoIni().ReadText(QLatin1String(section), QStringLiteral("R%1").arg(row), QStringLiteral("none"));
}

class ToolDialogTest : public ::testing::Test {
protected:
  // Reads the raw bytes past the ini reader, so changed line ends or a lost comment show up in a
  // comparison. A file that can't be opened gives "missing", which differs from an empty file.
  QByteArray File() const
  {
    QFile f(root.FilePath("VuZezo.Ini"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
  }
  TTempRoot root;
  TLogCapture log;
};

// One round of the write test: seed the file, open the dialog, make the edit, press OK, then
// compare the section. An empty readBack is skipped.
struct TWriteCase {
  const char* dialog;
  const char* seed;  // the file before
  std::function<void(TOptionPlanDialog&)> edit;
  const char* section;
  QStringList options;  // every key but the rows, in the order written
  int row;              // a table row to look at, 0 for none
  const char* rowText;
  std::function<void()> readBack = nullptr;  // what the tool reads
};

// Each dialog writes its whole section, rows after the options.
TEST_F(ToolDialogTest, OkWritesTheSectionsAsTheToolsReadThem)
{
  const TWriteCase cases[] = {
    {"TfrmGannAngles", "[GannOptions]\nR1=0,4x1\n",
     [](TOptionPlanDialog& d) {
       // This click has to come first: the direction group is disabled while the stored choice is
       // the default "Draw", and click() on a disabled button does nothing.
       Radio(d, "Define1x1", "Ticks per bar:")->click();
       Spin(d, "TicsPerBar")->setValue(8);
       Radio(d, "DrawDir", "Down")->click();
       Check(d, "Extend")->click();
       // Editor row 0 is R1 in the file, so this tick turns the seed "0,4x1" into "1,4x1".
       ToolDialogEditor(d)->RowCheckBox(0)->click();
     },
     "GannOptions",
     {"CurrentSet=", "Define1x1=UseTics", "TicsPerBar=8", "DrawDir=Down", "Extend=1"},
     1,
     "1,4x1",
     [] {
       const TRatioList gann = TRatioList::CreateGann();
       EXPECT_TRUE(gann.UseTics);
       EXPECT_FALSE(gann.DrawUp);
       EXPECT_EQ(gann.TicsPerBar, 8);
       EXPECT_TRUE(gann.Row(1).Selected);
       EXPECT_FLOAT_EQ(gann.Row(1).Value, 4.0f);
     }},
    {"TfrmRaoptions", "[RetAngleRatios]\nR5=0,0.5\n",
     [](TOptionPlanDialog& d) {
       // Automatic is left alone on purpose, since ticking it clears and disables "Use Closes".
       // That is why Automatic=0 is expected next to Use Closes=1.
       Check(d, "Use Closes")->click();
       Check(d, "Snap")->click();
       ToolDialogEditor(d)->RowCheckBox(4)->click();
     },
     "RetAngleRatios",
     {"CurrentSet=", "Automatic=0", "Use Closes=1", "Snap=1"},
     5,
     "1,0.5"},
    {"TfrmPctPrice", "[PricePctRatios]\nR2=0,25.0\n",
     [](TOptionPlanDialog& d) {
       static_cast<TWin95ColorButton*>(d.Control("Line Color"))->SetColor(255);
       // Row 1 is R2. Its seed value 25.0 is expected back as 25, so the number is formatted anew
       // on writing and not copied from the old text.
       ToolDialogEditor(d)->RowCheckBox(1)->click();
     },
     "PricePctRatios",
     {"CurrentSet=", "Line Color=255"},
     2,
     "1,25"},
    {"TfrmPriceRatioRet", "",
     [](TOptionPlanDialog& d) {
       // The stored words differ from the captions: "&% Chg" becomes Percent and "&Closes" becomes
       // Close. With an empty seed the three Show boxes start ticked, so one click on
       // ShowReferenceLines stores 0.
       Radio(d, "Option", "&% Chg")->click();
       Radio(d, "Prices", "&Closes")->click();
       Check(d, "ShowReferenceLines")->click();
     },
     "FibPriceRetRatios",
     {"CurrentSet=", "Option=Percent", "Prices=Close", "ShowLabels=1", "ShowAllProjections=1",
      "ShowReferenceLines=0"},
     0,
     ""},
    {"TfrmTratio3dates", "[Time3Ratios]\nR3=0,0.618\n",
     [](TOptionPlanDialog& d) {
       // This section keeps its flags as True and False where the dialogs above use 1 and 0, so
       // the expected text must follow the section's own form.
       Check(d, "UseLongLines")->click();
       ToolDialogEditor(d)->RowCheckBox(2)->click();
     },
     "Time3Ratios",
     {"CurrentSet=", "ShowLabels=True", "UseLongLines=True", "Line Color=0"},
     3,
     "1,0.618"},
    {"TfrmTrendLineType", "", [](TOptionPlanDialog& d) { Radio(d, "Extension", "Arrow")->click(); }, "TrendOptions",
     {"Extension=Arrow", "Line Color=255"}, 0, ""},
    {"TfrmPTSqOptions", "",
     [](TOptionPlanDialog& d) {
       // "User defined" is stored as Spec and "Ticks" as Tics. The Price field belongs to this
       // choice. Unlike the other ratio sections here, CurrentSet is expected last.
       Radio(d, "Define1x1", "User defined")->click();
       Spin(d, "Price")->setValue(250);
       Radio(d, "Units", "Ticks")->click();
     },
     "PTSquareOptions",
     {"Units=Tics", "Define1x1=Spec", "Price=250", "Time=100", "PricePerTick=1", "Reflect=0",
      "DrawDirection=Up", "Snap=0", "BoxColor=8421504", "DrawBorder=1", "Repeat=0", "ShowLabels=1",
      "CurrentSet="},
     0,
     "",
     [] {
       // Reads the section back through the tool's own loader: Spec has to arrive as DefineBySize,
       // Tics as UseTics and Price=250 as PriceUnits.
       const TRatioList square = TRatioList::CreatePTSquare();
       EXPECT_TRUE(square.DefineBySize);
       EXPECT_TRUE(square.UseTics);
       EXPECT_EQ(square.PriceUnits, 250);
     }},
  };
  // The file is replaced for each case, so an expected list holds only what this dialog wrote plus
  // its own seed.
  for (const TWriteCase& c : cases) {
    root.WriteFile("VuZezo.Ini", c.seed);
    std::unique_ptr<TOptionPlanDialog> d = CreateToolDialog(QLatin1String(c.dialog));
    ASSERT_NE(d, nullptr) << c.dialog;
    d->show();
    c.edit(*d);
    d->OkButton()->click();
    EXPECT_EQ(d->result(), mrOk) << c.dialog;
    // Comparing whole lists makes a missing key, an extra key and a changed order fail alike.
    EXPECT_EQ(OptionsOf(c.section), c.options) << c.dialog;
    if (c.row) {
      EXPECT_EQ(Row(c.section, c.row), QLatin1String(c.rowText)) << c.dialog;
    }
    if (c.readBack)
      c.readBack();
  }
}

// Every dialog: Cancel and the close box leave the file as it was, byte for byte.
TEST_F(ToolDialogTest, CancelAndTheCloseBoxWriteNothing)
{
  // The comment line and the CRLF ends are there to catch a rewrite that keeps the values but
  // drops the comment or changes the line ends.
  const QByteArray seed = "; kept\r\n[GannOptions]\r\nTicsPerBar=12\r\n[TrendOptions]\r\nExtension=Left\r\n";
  for (const TOptionDialogPlan& plan : ToolDialogPlans()) {
    for (bool closeBox : {false, true}) {
      root.WriteFile("VuZezo.Ini", seed);
      std::unique_ptr<TOptionPlanDialog> d = CreateToolDialog(plan.Name);
      ASSERT_NE(d, nullptr);
      d->show();
      // Dialogs without a ratio table have no editor. Ticking all the rows and then flipping the
      // check boxes gives the dialog changes it could wrongly save.
      if (TQvRatiosSetup* e = ToolDialogEditor(*d))
        e->CheckAll(true);
      for (QCheckBox* box : d->findChildren<QCheckBox*>())
        box->click();
      if (closeBox)
        d->close();
      else
        d->CancelButton()->click();
      EXPECT_EQ(File(), seed) << plan.Name.toStdString() << (closeBox ? " close box" : " Cancel");
    }
  }
}

TEST_F(ToolDialogTest, StoredFormsShowAsTheirItems)
{
  // Regression price codes 6 7 1 2 3; any other code shows "HL avg", the default 1 "High".
  const struct {
    const char* stored;
    const char* shown;
  } types[] = {{"6", "HL avg"}, {"7", "HLC avg"}, {"2", "Low"}, {"5", "HL avg"}, {nullptr, "High"}};
  for (const auto& t : types) {
    // A null stored value means an empty file, which tests the default. Code 5 is present but
    // unknown, so it takes the other path and shows "HL avg".
    root.WriteFile("VuZezo.Ini", t.stored ? QByteArray("[RegressionOptions]\nPriceType=") + t.stored + "\n" : "");
    auto d = CreateToolDialog(QStringLiteral("TrlOptions"));
    EXPECT_EQ(qobject_cast<QComboBox*>(d->Control("PriceType"))->currentText(), QLatin1String(t.shown));
  }
  root.WriteFile("VuZezo.Ini", "[RegressionOptions]\nPriceType=6\nUpperSDs=12.5\n");
  auto regression = CreateToolDialog(QStringLiteral("TrlOptions"));
  EXPECT_DOUBLE_EQ(qobject_cast<QDoubleSpinBox*>(regression->Control("UpperSDs"))->value(), 9.99);  // clamped
  // The choice must be stored as its code 7, not as its position in the list, because the tool
  // reads PriceType as a code.
  qobject_cast<QComboBox*>(regression->Control("PriceType"))->setCurrentText(QStringLiteral("HLC avg"));
  regression->OkButton()->click();
  EXPECT_EQ(TRegressionOptions::Create().PriceType, 7);

  // An extension the dialog does not know shows " Line Segment" and is stored "None".
  root.WriteFile("VuZezo.Ini", "[TrendOptions]\nExtension=Left\n");
  auto trend = CreateToolDialog(QStringLiteral("TfrmTrendLineType"));
  EXPECT_TRUE(Radio(*trend, "Extension", " Line Segment")->isChecked());
  // OK is pressed without touching the radio buttons, so the stored "Left" is replaced merely by
  // confirming the dialog.
  trend->OkButton()->click();
  EXPECT_EQ(TTrendOptions::Create().Extension, QStringLiteral("None"));
}

TEST_F(ToolDialogTest, RulesEnableWhatTheChoiceAllows)
{
  root.WriteFile("VuZezo.Ini", "[PTSquareOptions]\nDefine1x1=Draw\nReflect=1\n[RetAngleRatios]\nUse Closes=1\n");
  auto square = CreateToolDialog(QStringLiteral("TfrmPTSqOptions"));
  square->show();
  // Looks at the widget around the control, since these rules switch the whole group and not the
  // single field. A disabled parent disables its children too.
  auto enabled = [&](const char* key) { return square->Control(key)->parentWidget()->isEnabled(); };
  const struct {
    const char* choice;
    bool direction, priceTime, reflect, perBar;
  } table[] = {{"User defined", true, true, false, false},
               {"Draw the box", false, false, true, false},
               {"Price Per Bar", true, false, false, true}};
  // Reflect starts ticked because the file holds Reflect=1 together with Draw, the choice that
  // allows it. This gives the first row of the table something to clear.
  EXPECT_TRUE(Check(*square, "Reflect")->isChecked());
  for (const auto& row : table) {
    Radio(*square, "Define1x1", row.choice)->click();
    EXPECT_TRUE(enabled("Units")) << row.choice;
    EXPECT_EQ(enabled("DrawDirection"), row.direction) << row.choice;
    EXPECT_EQ(enabled("Price"), row.priceTime) << row.choice;
    EXPECT_EQ(enabled("Time"), row.priceTime) << row.choice;
    EXPECT_EQ(enabled("Reflect"), row.reflect) << row.choice;
    EXPECT_EQ(enabled("PricePerTick"), row.perBar) << row.choice;
    // A choice that forbids reflecting must also untick the box, not only grey it; otherwise OK
    // could store a flag the choice does not allow.
    if (!row.reflect) {
      EXPECT_FALSE(Check(*square, "Reflect")->isChecked()) << row.choice;
    }
  }

  auto angles = CreateToolDialog(QStringLiteral("TfrmRaoptions"));
  angles->show();
  QCheckBox* closes = Check(*angles, "Use Closes");
  EXPECT_TRUE(closes->isChecked());
  // Ticking Automatic does two things at once: it clears the "Use Closes" tick that came from the
  // file and disables its group.
  Check(*angles, "Automatic")->click();
  EXPECT_FALSE(closes->isChecked());
  EXPECT_FALSE(closes->parentWidget()->isEnabled());
  // Unticking Automatic makes the group usable again. Whether the earlier tick returns is left
  // open here.
  Check(*angles, "Automatic")->click();
  EXPECT_TRUE(closes->parentWidget()->isEnabled());

  auto gann = CreateToolDialog(QStringLiteral("TfrmGannAngles"));
  gann->show();
  EXPECT_FALSE(gann->Control("DrawDir")->parentWidget()->isEnabled());  // "Draw" stored by default
  Radio(*gann, "Define1x1", "Ticks per bar:")->click();
  EXPECT_TRUE(gann->Control("DrawDir")->parentWidget()->isEnabled());
  EXPECT_TRUE(gann->Control("TicsPerBar")->parentWidget()->isEnabled());
}

// The stored ToEndOfScreen=1 must not reach the opened dialog, and a tick made by the user must
// not reach the file. The other fields keep their values both ways.
TEST_F(ToolDialogTest, CycleAccordionOpensWithTheScreenBoxClearedAndStoresItOff)
{
  root.WriteFile("VuZezo.Ini", "[CycleAccordion]\nLineCount=12\nToEndOfScreen=1\nLong Lines=0\nShowLabels=1\nLinecolor=255\n");
  // The second round opens on what the first one saved, so LineCount is 12 at first and 30
  // afterwards.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    auto d = CreateToolDialog(QStringLiteral("TCycleAccordionForm"));
    d->show();
    QCheckBox* screen = Check(*d, "ToEndOfScreen");
    EXPECT_FALSE(screen->isChecked());
    EXPECT_EQ(Spin(*d, "LineCount")->value(), round == 0 ? 12 : 30);
    EXPECT_TRUE(Spin(*d, "LineCount")->isEnabled());
    EXPECT_FALSE(Check(*d, "Long Lines")->isChecked());
    EXPECT_TRUE(Check(*d, "ShowLabels")->isChecked());
    Spin(*d, "LineCount")->setValue(30);
    // Ticking the screen box disables the line count, yet OK must still store the 30 typed before.
    // A disabled field is therefore not skipped when writing.
    screen->click();
    EXPECT_FALSE(Spin(*d, "LineCount")->isEnabled());
    d->OkButton()->click();
    const TCycleAccordionOptions o = TCycleAccordionOptions::Create();
    EXPECT_FALSE(o.ToEndOfScreen);
    EXPECT_EQ(o.LineCount, 30);
    EXPECT_FALSE(o.LongLines);
    EXPECT_TRUE(o.ShowLabels);
    EXPECT_EQ(o.LineColor, TColor(255));
  }
}

TEST_F(ToolDialogTest, InvalidFieldsAndChecksKeepTheDialogOpen)
{
  QStringList shown;
  // The responder answers each message box in place of a user and collects its text. It refers to
  // the local list shown, so the previous responder must be put back before this test returns.
  const TMessageBoxResponder previous = SetMessageBoxResponder([&](const TMessageRequest& r) {
    shown << r.text;
    return mrOk;
  });
  const QByteArray seed = "[GannOptions]\nDefine1x1=UseTics\nTicsPerBar=12\n";
  root.WriteFile("VuZezo.Ini", seed);
  {
    auto gann = CreateToolDialog(QStringLiteral("TfrmGannAngles"));
    gann->show();
    // The spin box's own line edit is reached as a child because its accessor is protected.
    // Clearing it leaves a field without a number, which setValue could not produce.
    Spin(*gann, "TicsPerBar")->findChild<QLineEdit*>()->clear();
    gann->OkButton()->click();
    EXPECT_TRUE(gann->isVisible());
    EXPECT_EQ(File(), seed);
    // One message for the refused OK; the later checks rely on this count staying at 1.
    EXPECT_EQ(shown.size(), 1);
  }

  // Two dates with the internal ratios on: a ticked row 14 above 1 refuses OK.
  root.WriteFile("VuZezo.Ini", "[Time2Ratios]\nUseInternal=True\nR14=1,1.5\n");
  const QByteArray before = File();
  TfrmTratio2dates two;
  two.show();
  EXPECT_TRUE(two.UseInternal());
  two.OkButton()->click();
  EXPECT_TRUE(two.isVisible());
  EXPECT_EQ(File(), before);
  // Closing runs into the same refusal as OK while row 14 is still ticked, so the user has to
  // settle the ratios first.
  two.close();
  EXPECT_TRUE(two.isVisible()) << "the close box is refused";
  // Editor row 13 is R14. Unticking it removes the reason for the refusal, and the next OK stores
  // "0,1.5" and closes the dialog.
  ToolDialogEditor(two)->RowCheckBox(13)->click();
  two.OkButton()->click();
  EXPECT_FALSE(two.isVisible());
  EXPECT_EQ(Row("Time2Ratios", 14), QStringLiteral("0,1.5"));
  EXPECT_EQ(TVuZezoIni().ReadText("Time2Ratios", "UseInternal"), QStringLiteral("True"));
  EXPECT_EQ(shown.size(), 1) << "the two-date check only beeps";

  // A key the file cannot hold writes nothing and keeps the dialog open.
  root.WriteFile("VuZezo.Ini", seed);
  auto ret = CreateToolDialog(QStringLiteral("TfrmPriceRatioRet"));
  ret->show();
  // The line break in the name is what cannot be stored, as an ini entry takes a single line. The
  // cast is needed to reach the set name of the editor.
  qobject_cast<TQvRatiosWithSetsSetup*>(ToolDialogEditor(*ret))->SetCurrentSetName(QStringLiteral("a\nb"));
  ret->OkButton()->click();
  EXPECT_TRUE(ret->isVisible());
  EXPECT_EQ(File(), seed);
  SetMessageBoxResponder(previous);
}

// A triple set is one name over three files, one extension for each of the dialog's tables. The
// test saves a set, empties its name by an edit, then loads it in a second dialog.
TEST_F(ToolDialogTest, TripleSetsSaveAndLoadThreeFiles)
{
  const struct {
    const char* dialog;
    const char* exts[3];
    const char* section;
  } cases[] = {{"TfrmPTSqOptions", {"pth", "ptv", "pta"}, "PTSquareOptions"},
               {"TFastFibTProjectionsForm", {"fft", "ffr", "ffa"}, "FibTimeAutoHHLLRatios"}};
  for (const auto& c : cases) {
    root.WriteFile("VuZezo.Ini", "");
    auto d = CreateToolDialog(QLatin1String(c.dialog));
    auto* triple = dynamic_cast<TTripleSetDialog*>(d.get());
    ASSERT_NE(triple, nullptr);
    triple->show();
    // The change is made in the middle table, so loading has to restore a table other than the one
    // whose extension is in the path.
    triple->Editor(1)->SetRowSelected(0, true);
    triple->Editor(1)->SetFieldText(0, 0, QStringLiteral("2.500"));
    const QString path = root.FilePath("QvSets/abc." + QLatin1String(c.exts[0]));
    // Replacing AskSetFile answers the question for a file without opening a file dialog. Only the
    // first path is given: from abc.pth the dialog must derive abc.ptv and abc.pta itself.
    triple->AskSetFile = [&](bool) { return path; };
    triple->SaveSet();
    for (const char* ext : c.exts)
      EXPECT_TRUE(QFile::exists(root.FilePath("QvSets/abc." + QLatin1String(ext)))) << ext;
    EXPECT_EQ(triple->SetNameLabel()->text(), QStringLiteral("abc"));
    // An edit in the first table alone is enough to empty the name shared by all three, because
    // the tables no longer match the saved set.
    triple->Editor(0)->RowCheckBox(0)->click();
    EXPECT_EQ(triple->SetName(), QString()) << "a change empties the name";

    // Loading the set, then Cancel, writes nothing.
    const QByteArray before = File();
    // The second dialog starts from the ini file, not from the first dialog's fields, so the value
    // found after loading comes from the set files. "2.500" returns as "2.5".
    auto again = CreateToolDialog(QLatin1String(c.dialog));
    auto* other = dynamic_cast<TTripleSetDialog*>(again.get());
    other->AskSetFile = [&](bool) { return path; };
    other->LoadSet();
    EXPECT_EQ(other->Editor(1)->FieldText(0, 0), QStringLiteral("2.5"));
    EXPECT_EQ(other->SetName(), QStringLiteral("abc"));
    other->CancelButton()->click();
    EXPECT_EQ(File(), before);
    // OK keeps the set's name.
    other->OkButton()->click();
    // The OK just pressed acts on the same object that Cancel had closed; it still holds the
    // loaded set, so the name abc is written.
    EXPECT_EQ(TVuZezoIni().ReadText(QLatin1String(c.section), "CurrentSet"), QStringLiteral("abc"));
  }
  // The fast Fibonacci time colour goes to all three sections, "Labels on" as 1/0.
  EXPECT_EQ(TVuZezoIni().ReadText("FibTimeAutoRETRatios", "Line Color"), QStringLiteral("0"));
  // The file still holds what the last case, the fast Fibonacci dialog, wrote; the earlier case's
  // entries were wiped at the start of its round.
  EXPECT_EQ(TVuZezoIni().ReadText("FibTimeAutoAPPRatios", "Line Color"), QStringLiteral("0"));
  EXPECT_EQ(TVuZezoIni().ReadText("FibTimeAutoHHLLRatios", "LabelsOn"), QStringLiteral("1"));
}

// ---- through the main window's buttons

class ToolPressTest : public ::testing::Test, public TShellFixture {
protected:
  // Right-presses the button; the dialog that opens is handed to act, which
  // closes it. Answers the dialog's class name.
  QString Press(QWidget* button, const std::function<void(TOptionPlanDialog&)>& act)
  {
    QString name;
    // The timer is armed before the press because a modal dialog runs its own event loop, and the
    // press may not return until act has closed it. The name is taken before act, while the dialog
    // is surely alive.
    QTimer::singleShot(0, [&] {
      if (auto* d = qobject_cast<TOptionPlanDialog*>(QApplication::activeModalWidget())) {
        name = d->objectName();
        act(*d);
      }
    });
    QTest::mousePress(button, Qt::RightButton, Qt::NoModifier, button->rect().center());
    // If no dialog opened, the timer fires here at the latest, while the locals it refers to still
    // exist. The name then stays empty and the caller's comparison fails.
    QApplication::processEvents();
    return name;
  }
  // The tool bar makes the button for an action, so the action is found by name first and its
  // widget asked for afterwards. Either step can give nullptr.
  QWidget* DockButton(const char* name)
  {
    auto* action = Main().DocLeft()->findChild<QAction*>(QLatin1String(name));
    return action ? Main().DocLeft()->widgetForAction(action) : nullptr;
  }
  QWidget* FibButton(const char* name) { return Main().findChild<QToolButton*>(QLatin1String(name)); }
};

TEST_F(ToolPressTest, RightPressOpensTheDialogAndOkStartsTheTool)
{
  TTessalineMainForm& m = Main();
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  auto ok = [](TOptionPlanDialog& d) { d.OkButton()->click(); };
  auto cancel = [](TOptionPlanDialog& d) { d.CancelButton()->click(); };

  const struct {
    const char* button;
    const char* dialog;
  } buttons[] = {{"xcmdPctPrice", "TfrmPctPrice"},        {"xcmdFibTime2", "TfrmTratio2dates"},
                 {"xcmdFibTime3", "TfrmTratio3dates"},
                 {"xcmdGannAngles", "TfrmGannAngles"},    {"xcmdAndrewsLine", "TfrmAndrewsOptions"},
                 {"xcmdBabsonLine", "TfrmBabsonOptions"}, {"xcmdRetAngles", "TfrmRaoptions"},
                 {"xcmdPTSquares", "TfrmPTSqOptions"},    {"xcmdRegressionLines", "TrlOptions"},
                 {"CycleAccordionToolButton", "TCycleAccordionForm"}};
  for (const auto& b : buttons) {
    // Dropping the tool of the round before makes a tool found after the press proof that this
    // button started it.
    FreeCurrentLineTool();
    QWidget* button = DockButton(b.button);
    ASSERT_NE(button, nullptr) << b.button;
    EXPECT_EQ(Press(button, ok), QLatin1String(b.dialog));
    EXPECT_NE(CurrentLineTool(), nullptr) << b.button << " starts its tool on OK";
  }
  // The comma operator runs the press first, discards the dialog's name, and only then reads the
  // current tool to check its type.
  EXPECT_NE(dynamic_cast<TGannAnglesTool*>((Press(DockButton("xcmdGannAngles"), ok), CurrentLineTool())), nullptr);
  // The fast Fibonacci time button of the top bar shows its dialog only.
  FreeCurrentLineTool();
  EXPECT_EQ(Press(FibButton("FastFibTButton"), ok), QStringLiteral("TFastFibTProjectionsForm"));
  EXPECT_EQ(CurrentLineTool(), nullptr);

  // Cancel on "Trend line*" leaves no tool.
  FreeCurrentLineTool();
  EXPECT_EQ(Press(DockButton("xcmdTrendLine"), cancel), QStringLiteral("TfrmTrendLineType"));
  EXPECT_EQ(CurrentLineTool(), nullptr);
  // The parallel-line dialog never leaves a tool.
  EXPECT_EQ(Press(DockButton("xcmdParallelLine"), ok), QStringLiteral("TfrmPLMethod"));
  EXPECT_EQ(CurrentLineTool(), nullptr);
  (void)m;
}

TEST_F(ToolPressTest, TheAutoBoxPicksTheRetracementSection)
{
  Main();
  // Both rounds use the same button; only the check box differs, and it decides which section the
  // dialog edits.
  for (bool autoOn : {true, false}) {
    Main().AutoFibCheckBox()->setChecked(autoOn);
    QString section;
    EXPECT_EQ(Press(FibButton("cmdRETup"),
                    [&](TOptionPlanDialog& d) {
                      // The section is read while the dialog is open, since the reference must not
                      // be used after the press has ended.
                      section = d.Section();
                      Radio(d, "Option", "&% Chg")->click();
                      d.OkButton()->click();
                    }),
              QStringLiteral("TfrmPriceRatioRet"));
    EXPECT_EQ(section, autoOn ? QStringLiteral("AUTOFibPriceRetRatios") : QStringLiteral("FibPriceRetRatios"));
  }
  // Each round chose "&% Chg", so Percent in both sections shows that OK wrote to the section the
  // dialog had named.
  EXPECT_EQ(TVuZezoIni().ReadText("AUTOFibPriceRetRatios", "Option"), QStringLiteral("Percent"));
  EXPECT_EQ(TVuZezoIni().ReadText("FibPriceRetRatios", "Option"), QStringLiteral("Percent"));
  EXPECT_EQ(Press(FibButton("cmdEXPdn"), [](TOptionPlanDialog& d) { d.CancelButton()->click(); }),
            QStringLiteral("TfrmPriceRatioExp"));
}

}  // namespace

namespace {

TEST(ToolDialogLookTest, EveryColourBoxOfARatioTableShowsWhole)
{
  TTempRoot root;
  // An empty file gives every dialog its default contents, so the layout does not depend on stored
  // settings.
  root.WriteFile("VuZezo.Ini", "");
  for (const char* name : {"TfrmGannAngles", "TfrmAndrewsOptions", "TfrmBabsonOptions", "TfrmRaoptions",
                           "TfrmPctPrice", "TfrmPriceRatioRet", "TfrmPriceRatioApp", "TfrmPriceRatioExp",
                           "TfrmTratio2dates", "TfrmTratio3dates", "TFastFibTProjectionsForm", "TfrmPTSqOptions"}) {
    std::unique_ptr<TOptionPlanDialog> d = CreateToolDialog(QLatin1String(name));
    ASSERT_NE(d, nullptr) << name;
    d->show();
    QApplication::processEvents();
    if (qEnvironmentVariableIsSet("TESS_SHOT_DIR"))  // for a look by eye
      d->grab().save(qEnvironmentVariable("TESS_SHOT_DIR") + "/" + name + ".png");
    const QList<TWin95ColorButton*> boxes = d->findChildren<TWin95ColorButton*>();
    for (TWin95ColorButton* b : boxes) {
      // Boxes hidden by the dialog itself have no visible region to compare and are passed over.
      if (!b->isVisibleTo(d.get()))
        continue;
      // The visible region shrinks when a parent clips the box or an opaque sibling covers it, so
      // it must equal the full rectangle. The check below, in dialog coordinates, catches a box
      // reaching past the dialog's edge.
      EXPECT_EQ(b->visibleRegion(), QRegion(b->rect())) << name << " " << b->objectName().toStdString();
      const QRect inDialog(b->mapTo(d.get(), QPoint(0, 0)), b->size());
      EXPECT_TRUE(d->rect().contains(inDialog)) << name;
    }
  }
}

}  // namespace
