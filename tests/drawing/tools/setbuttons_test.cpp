// The set buttons: the corner menu of saved sets, what choosing one writes to
// VuZezo.Ini (and what a refused file leaves), the fast Fibonacci time triple,
// and the buttons of the main window's docks and Fibonacci panel.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "core/settings/vuzezoini.h"
#include "drawing/dialogs/tooldialogs.h"
#include "drawing/linetool.h"
#include "drawing/tools/lines/linetools.h"
#include "drawing/tools/setbuttons.h"
#include "drawing/tools/timetools.h"
#include "drawing/tools/toolstart.h"
#include "tests/shell/shellfixture.h"

namespace {

// The rows go in as given, so a test can put a bad value inside an otherwise well-formed file. A
// case that needs broken XML has to write its own text.
QByteArray SetFile(const char* rows)
{
  return QByteArray("<?xml version=\"1.0\"?>\n<Qv4 version=\"4.01\">\n  <set>\n") + rows + "  </set>\n</Qv4>\n";
}

// A ticked item gets a star after its caption, so one comparison covers captions, order and tick:
// {"A", "b*", "My Set"} means that b is the current set.
QStringList Captions(const QMenu* menu)
{
  QStringList out;
  for (const QAction* a : menu->actions())
    out << a->text() + (a->isChecked() ? "*" : "");
  return out;
}

QAction* Item(const QMenu* menu, const QString& caption)
{
  for (QAction* a : menu->actions())
    if (a->text() == caption)
      return a;
  return nullptr;
}

// Shares a root for the ini and set files, a log capture and a responder that answers message
// boxes and records their texts.
class SetButtonTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The lambda holds this, so it must not outlive the fixture; TearDown puts the earlier
    // responder back for that reason. Answering mrOk lets the code under test go on without a
    // user.
    previous_ = SetMessageBoxResponder([this](const TMessageRequest& r) {
      shown << r.text;
      return int(mrOk);
    });
  }
  void TearDown() override { SetMessageBoxResponder(previous_); }
  // Raw bytes, so a comparison also notices changed line ends or a lost comment line. A file that
  // cannot be opened reads the same as an empty one.
  QByteArray Ini() const
  {
    QFile f(root.FilePath("VuZezo.Ini"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  template <typename TButton = TSelectSetSpeedButton>
  std::unique_ptr<TButton> Button(const char* ext, const char* section)
  {
    auto b = std::make_unique<TButton>();
    b->SetExtension(QLatin1String(ext));
    b->SetIniSection(QLatin1String(section));
    // This size must leave the point (4, 4) outside the corner, because the tests use that point
    // for a press beside it.
    b->resize(40, 24);
    b->show();
    return b;
  }
  // A press in the corner with that mouse button; answers whether the menu opened.
  static bool CornerPress(TSelectSetSpeedButton& b, Qt::MouseButton button)
  {
    // A menu still open from an earlier press would otherwise count as opened by this one.
    b.SetMenu()->hide();
    QTest::mousePress(&b, button, Qt::NoModifier, b.Corner().center());
    // Read between press and release, because the press is what opens the menu.
    const bool open = b.SetMenu()->isVisible();
    QTest::mouseRelease(&b, button, Qt::NoModifier, b.Corner().center());
    b.SetMenu()->hide();
    return open;
  }
  // Opens the menu and clicks the item.
  static void Choose(TSelectSetSpeedButton& b, const QString& caption)
  {
    ASSERT_TRUE(CornerPress(b, Qt::RightButton));
    QAction* item = Item(b.SetMenu(), caption);
    ASSERT_NE(item, nullptr) << caption.toStdString();
    // trigger() fires the action without a mouse click, so it works although CornerPress has
    // already hidden the menu.
    item->trigger();
  }

  TTempRoot root;
  TLogCapture log;
  QStringList shown;
  TMessageBoxResponder previous_;
};

TEST_F(SetButtonTest, TheCornerMenuListsTheToolsSetsInNameOrder)
{
  root.WriteFile("VuZezo.Ini", "[GannOptions]\nCurrentSet=b\n");
  auto b = Button("ga", "GannOptions");
  EXPECT_EQ(b->Hint(), QStringLiteral("b"));
  b->SetMenu()->hide();
  b->FillMenu();
  EXPECT_TRUE(b->SetMenu()->actions().isEmpty()) << "no set files: an empty menu";

  // The names test the matching rules: A.GA shows that the extension matches without case, My
  // Set.old.ga that the caption ends at the first dot, and c.al and d.gax that another or a longer
  // extension is left out.
  for (const char* f : {"QvSets/b.ga", "QvSets/A.GA", "QvSets/My Set.old.ga", "QvSets/c.al", "QvSets/d.gax"})
    root.WriteFile(f, SetFile("    <row selected=\"1\" value=\"1\" value1=\"1\"/>\n"));
  ASSERT_TRUE(CornerPress(*b, Qt::RightButton));
  EXPECT_EQ(Captions(b->SetMenu()), (QStringList{"A", "b*", "My Set"}));

  // Which presses open it: any button but the left one, in the corner only.
  const struct {
    Qt::MouseButton button;
    bool corner;
    bool opens;
  } presses[] = {{Qt::RightButton, true, true},
                 {Qt::MiddleButton, true, true},
                 {Qt::LeftButton, true, false},
                 {Qt::RightButton, false, false}};
  for (const auto& p : presses) {
    b->SetMenu()->hide();
    const QPoint at = p.corner ? b->Corner().center() : QPoint(4, 4);
    QTest::mousePress(b.get(), p.button, Qt::NoModifier, at);
    EXPECT_EQ(b->SetMenu()->isVisible(), p.opens) << int(p.button) << " corner " << p.corner;
    QTest::mouseRelease(b.get(), p.button, Qt::NoModifier, at);
  }
  b->SetMenu()->hide();

  // The multi-drag pointer over the corner only.
  QTest::mouseMove(b.get(), b->Corner().center());
  EXPECT_EQ(b->cursor().shape(), Qt::DragCopyCursor);
  QTest::mouseMove(b.get(), QPoint(4, 4));
  EXPECT_EQ(b->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(SetButtonTest, ChoosingASetCopiesItsRowsAndKeepsOtherKeys)
{
  // R2, Width2 and Color2 belong to a row the set replaces, R5 to a row beyond its two, and
  // TicsPerBar to no row at all.
  root.WriteFile("VuZezo.Ini", "[GannOptions]\nR2=0,1x1\nWidth2=3\nColor2=255\nR5=1,3x1\nTicsPerBar=7\nCurrentSet=old\n");
  root.WriteFile("QvSets/fan.ga", SetFile("    <row selected=\"1\" value=\"1\" value1=\"4\" width=\"2\" color=\"65280\"/>\n"
                                          "    <row value=\"2\" value1=\"1\"/>\n"));
  auto b = Button("ga", "GannOptions");
  EXPECT_EQ(b->Hint(), QStringLiteral("old"));
  QSignalSpy changed(b.get(), &TSelectSetSpeedButton::OnSelectionChange);
  Choose(*b, "fan");
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(b->Hint(), QStringLiteral("fan"));
  const TVuZezoIni vz;
  // The stored text is selected, a comma, then value x value1, so the row 1, 1, 4 becomes "1,1x4".
  EXPECT_EQ(vz.ReadText("GannOptions", "R1"), QStringLiteral("1,1x4"));
  EXPECT_EQ(vz.ReadText("GannOptions", "Width1"), QStringLiteral("2"));
  EXPECT_EQ(vz.ReadText("GannOptions", "Color1"), QStringLiteral("65280"));
  // The second row has no selected attribute and is stored as 0, so 0,1x1 turns into 0,2x1.
  EXPECT_EQ(vz.ReadText("GannOptions", "R2"), QStringLiteral("0,2x1"));
  // A row without width and colour keeps them; rows beyond the file and other keys stay.
  EXPECT_EQ(vz.ReadText("GannOptions", "Width2"), QStringLiteral("3"));
  EXPECT_EQ(vz.ReadText("GannOptions", "Color2"), QStringLiteral("255"));
  EXPECT_EQ(vz.ReadText("GannOptions", "R5"), QStringLiteral("1,3x1"));
  EXPECT_EQ(vz.ReadText("GannOptions", "TicsPerBar"), QStringLiteral("7"));
  EXPECT_EQ(vz.ReadText("GannOptions", "CurrentSet"), QStringLiteral("fan"));
  EXPECT_TRUE(shown.isEmpty());
  // The reopened menu ticks it.
  ASSERT_TRUE(CornerPress(*b, Qt::RightButton));
  EXPECT_EQ(Captions(b->SetMenu()), QStringList{"fan*"});
}

TEST_F(SetButtonTest, AGannSetOfTwoValuesIsReadAsItsRatio)
{
  root.WriteFile("VuZezo.Ini", "");
  root.WriteFile("QvSets/steep.ga", SetFile("    <row selected=\"1\" value=\"1\" value1=\"4\"/>\n"
                                            "    <row selected=\"0\" value=\"4\" value1=\"1\"/>\n"));
  auto b = Button("ga", "GannOptions");
  Choose(*b, "steep");
  EXPECT_EQ(TVuZezoIni().ReadText("GannOptions", "R1"), QStringLiteral("1,1x4"));
  EXPECT_EQ(TVuZezoIni().ReadText("GannOptions", "R2"), QStringLiteral("0,4x1"));
  // CreateGann reads back what the choice stored, so this checks that the written text and its
  // reader agree. Rows count from 1: "0,4x1" gives an unselected row 2 with the value 4 / 1 = 4.
  const TRatioList gann = TRatioList::CreateGann();
  EXPECT_TRUE(gann.Row(1).Selected);
  EXPECT_FALSE(gann.Row(2).Selected);
  EXPECT_FLOAT_EQ(gann.Row(2).Value, 4.0f);
}

TEST_F(SetButtonTest, ARefusedSetWritesNothingAndTheHintComesBack)
{
  // The comment line and the CRLF ends are there so that a rewrite that loses them shows in the
  // byte comparison, even if the keys and values are the same.
  const QByteArray seed = "; kept\r\n[GannOptions]\r\nR1=0,1x1\r\nCurrentSet=old\r\n";
  // The cases fail at different points: the first cannot be parsed, the second parses but holds no
  // number, and the third has good content under a name that would break the CurrentSet line in
  // two.
  const struct {
    const char* what;
    const char* file;
    QByteArray text;
    const char* caption;
  } cases[] = {
    {"broken XML", "QvSets/broken.ga", "<Qv4><set><row value=\"1\"", "broken"},
    {"a value that is no number", "QvSets/abc.ga", SetFile("    <row selected=\"1\" value=\"abc\"/>\n"), "abc"},
    {"a line break in the set's name", "QvSets/a\nb.ga", SetFile("    <row selected=\"1\" value=\"2\"/>\n"), "a\nb"},
  };
  for (const auto& c : cases) {
    root.WriteFile("VuZezo.Ini", seed);
    root.WriteFile(QString::fromUtf8(c.file), c.text);
    auto b = Button("ga", "GannOptions");
    shown.clear();
    Choose(*b, QString::fromUtf8(c.caption));
    EXPECT_EQ(Ini(), seed) << c.what;
    EXPECT_EQ(shown, QStringList{"Unable to open \"" + root.FilePath(QString::fromUtf8(c.file)) + "\""}) << c.what;
    EXPECT_EQ(b->Hint(), QString::fromUtf8(c.caption)) << c.what << ": the chosen name until the next read";
    // The file still says CurrentSet=old, so reading the name again undoes the hint that the
    // choice had already changed.
    b->RefreshSetName();
    EXPECT_EQ(b->Hint(), QStringLiteral("old")) << c.what;
    QFile::remove(root.FilePath(QString::fromUtf8(c.file)));
  }
}

TEST_F(SetButtonTest, TheFileTheItemCameFromIsApplied)
{
  // A dotted name is shown up to its first dot, and that file is the one copied.
  root.WriteFile("VuZezo.Ini", "");
  root.WriteFile("QvSets/My Set.old.ga", SetFile("    <row selected=\"1\" value=\"2\" value1=\"1\"/>\n"));
  auto b = Button("ga", "GannOptions");
  // My Set.ga does not exist, so the path cannot be rebuilt from the caption; the item has to
  // remember the file it was made from.
  Choose(*b, "My Set");
  EXPECT_EQ(TVuZezoIni().ReadText("GannOptions", "R1"), QStringLiteral("1,2x1"));
  EXPECT_EQ(TVuZezoIni().ReadText("GannOptions", "CurrentSet"), QStringLiteral("My Set"));

  // A file deleted after the menu was made is skipped without a word.
  root.WriteFile("QvSets/gone.ga", SetFile("    <row selected=\"1\" value=\"3\" value1=\"1\"/>\n"));
  ASSERT_TRUE(CornerPress(*b, Qt::RightButton));
  // The action stays valid after the menu is hidden, which lets the test delete its file between
  // listing and choosing.
  QAction* gone = Item(b->SetMenu(), "gone");
  ASSERT_NE(gone, nullptr);
  const QByteArray before = Ini();
  QFile::remove(root.FilePath("QvSets/gone.ga"));
  gone->trigger();
  EXPECT_EQ(Ini(), before);
  EXPECT_TRUE(shown.isEmpty());
}

TEST_F(SetButtonTest, TheFastFibonacciTimeSetIsThreeFiles)
{
  // A plain stem, a dotted one whose caption is cut, and one with upper-case extensions, whose two
  // companion files must be found even on a file system that tells case apart.
  const struct {
    const char* stem;
    const char* caption;
  } sets[] = {{"abc", "abc"}, {"My Set.old", "My Set"}, {"UP", "UP"}};
  for (const auto& s : sets) {
    // Line Color sits in a section that the .ffa file writes to, so its survival shows that the
    // ratio rows are replaced without clearing the section.
    root.WriteFile("VuZezo.Ini", "[AnyNonBlank]\nCurrentSet=before\n[FibTimeAutoAPPRatios]\nLine Color=5\n");
    const QString stem = QStringLiteral("QvSets/") + QString::fromUtf8(s.stem);
    const bool upper = QByteArray(s.stem) == "UP";
    root.WriteFile(stem + (upper ? ".FFT" : ".fft"), SetFile("    <row selected=\"1\" value=\"1\"/>\n"));
    root.WriteFile(stem + (upper ? ".FFR" : ".ffr"), SetFile("    <row selected=\"1\" value=\"0.5\"/>\n"));
    root.WriteFile(stem + (upper ? ".FFA" : ".ffa"), SetFile("    <row value=\"2\"/>\n"));
    // The button is given only the .fft extension and finds the .ffr and .ffa files of the same
    // stem itself.
    auto b = Button<TSelectFibTimeSpeedButton>("fft", "AnyNonBlank");
    EXPECT_EQ(b->Hint(), QStringLiteral("before"));
    Choose(*b, QString::fromUtf8(s.caption));
    const TVuZezoIni vz;
    // Each file goes to its own section: .fft to HHLL, .ffr to RET and .ffa to APP. These rows
    // have no value1, so the stored text has no x part, as in "1,0.5".
    EXPECT_EQ(vz.ReadText("FibTimeAutoHHLLRatios", "R1"), QStringLiteral("1,1")) << s.stem;
    EXPECT_EQ(vz.ReadText("FibTimeAutoRETRatios", "R1"), QStringLiteral("1,0.5")) << s.stem;
    EXPECT_EQ(vz.ReadText("FibTimeAutoAPPRatios", "R1"), QStringLiteral("0,2")) << s.stem;
    EXPECT_EQ(vz.ReadText("FibTimeAutoAPPRatios", "Line Color"), QStringLiteral("5")) << s.stem;
    EXPECT_EQ(vz.ReadText("AnyNonBlank", "CurrentSet"), QString::fromUtf8(s.caption)) << s.stem;
    EXPECT_TRUE(vz.ReadText("FibTimeAutoHHLLRatios", "CurrentSet").isEmpty()) << s.stem;
    EXPECT_EQ(b->Hint(), QString::fromUtf8(s.caption));
    // Leftover files would appear in the next round's menu. Both spellings are tried, since
    // removing a file that is not there just returns false.
    for (const char* ext : {".fft", ".ffr", ".ffa", ".FFT", ".FFR", ".FFA"})
      QFile::remove(root.FilePath(stem + ext));
  }
}

// ---- on the main window

class MainSetButtonTest : public ::testing::Test, public TShellFixture {
protected:
  // Null has two meanings here: no action of that name, or an action whose toolbar widget is not a
  // set button.
  TSelectSetSpeedButton* Dock(const char* name)
  {
    auto* action = Main().DocLeft()->findChild<QAction*>(QLatin1String(name));
    return action ? qobject_cast<TSelectSetSpeedButton*>(Main().DocLeft()->widgetForAction(action)) : nullptr;
  }
};

TEST_F(MainSetButtonTest, TheRatioButtonsAreSetButtons)
{
  Main();
  const struct {
    const char* button;
    const char* ext;
    const char* section;
  } table[] = {{"xcmdPctPrice", "PPR", "PricePctRatios"},     {"xcmdPriceCounts", "PC", "PriceCounts"},
               {"xcmdFibTime2", "F2R", "Time2Ratios"},        {"xcmdFibTime3", "F3R", "Time3Ratios"},
               {"xcmdAndrewsLine", "al", "AndrewsOptions"},   {"xcmdBabsonLine", "bl", "BabsonOptions"},
               {"xcmdGannAngles", "ga", "GannOptions"},       {"xcmdRetAngles", "ra", "RetAngleRatios"}};
  for (const auto& t : table) {
    TSelectSetSpeedButton* b = Dock(t.button);
    ASSERT_NE(b, nullptr) << t.button;
    EXPECT_EQ(b->Extension(), QLatin1String(t.ext)) << t.button;
    EXPECT_EQ(b->IniSection(), QLatin1String(t.section)) << t.button;
    EXPECT_EQ(b->Hint(), QStringLiteral("No Set")) << t.button;
  }
  // The fast Fibonacci time button sits on the Fibonacci panel.
  auto* fastFib = Main().findChild<TSelectFibTimeSpeedButton*>(QStringLiteral("FastFibTButton"));
  ASSERT_NE(fastFib, nullptr);
  EXPECT_EQ(fastFib->Extension(), QStringLiteral("fft"));
  EXPECT_EQ(fastFib->IniSection(), QStringLiteral("AnyNonBlank"));
  EXPECT_EQ(qobject_cast<TSelectFibTimeSpeedButton*>(Dock("xcmdGannAngles")), nullptr);
  EXPECT_EQ(Dock("xcmdTimeCounts")->IniSection(), QStringLiteral("TDTimeCounts"));
  EXPECT_EQ(Dock("xcmdTrendLine"), nullptr);

  // The Fibonacci panel's six, the Ret and App ones by the "Auto" box.
  for (const char* name : {"cmdRETup", "cmdRETdn", "cmdAPPup", "cmdAPPdn", "cmdEXPup", "cmdEXPdn"})
    EXPECT_NE(SetButtonOf(&Main(), QLatin1String(name)), nullptr) << name;
  EXPECT_EQ(SetButtonOf(&Main(), "cmdAPPup")->IniSection(), QStringLiteral("FibPriceAPPRatios"));
  // Ticking the box puts "Auto" before the section names of the Ret and App buttons, so
  // FibPriceAPPRatios becomes AutoFibPriceAPPRatios; unticking takes it away again.
  Main().AutoFibCheckBox()->setChecked(true);
  EXPECT_EQ(SetButtonOf(&Main(), "cmdAPPup")->IniSection(), QStringLiteral("AutoFibPriceAPPRatios"));
  EXPECT_EQ(SetButtonOf(&Main(), "cmdRETdn")->IniSection(), QStringLiteral("AutoFibPriceRETRatios"));
  Main().AutoFibCheckBox()->setChecked(false);
  EXPECT_EQ(SetButtonOf(&Main(), "cmdRETup")->IniSection(), QStringLiteral("FibPriceRETRatios"));
  // A press on one of a pair gives the partner its section.
  TSelectSetSpeedButton* retUp = SetButtonOf(&Main(), "cmdRETup");
  // Set directly on one button to give it a section other than its usual one. The click, outside
  // the corner, then brings cmdRETdn into line while the App pair stays as it was.
  retUp->setProperty("SetSection", QStringLiteral("AutoFibPriceRETRatios"));
  QTest::mouseClick(retUp, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
  EXPECT_EQ(SetButtonOf(&Main(), "cmdRETdn")->IniSection(), QStringLiteral("AutoFibPriceRETRatios"));
  EXPECT_EQ(SetButtonOf(&Main(), "cmdAPPdn")->IniSection(), QStringLiteral("FibPriceAPPRatios"));

  // A chart names the time-counts section.
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  Main().UpdateCommandStates();
  EXPECT_EQ(Dock("xcmdTimeCounts")->IniSection(), QStringLiteral("TDTimeCounts"));
  // The calendar-days button switches it to the calendar-day counts and back.
  for (bool on : {true, false}) {
    // trigger() flips a checkable action, so it is first set to the opposite and ends up at the
    // value of on. setChecked alone would not send the triggered signal.
    Main().Command(cmd::CalendarDays)->setChecked(!on);
    Main().Command(cmd::CalendarDays)->trigger();
    EXPECT_EQ(Dock("xcmdTimeCounts")->IniSection(), on ? QStringLiteral("CDTimeCounts") : QStringLiteral("TDTimeCounts"));
    EXPECT_EQ(Dock("xcmdTimeCounts")->Extension(), on ? QStringLiteral("CDC") : QStringLiteral("TDC"));
  }
}

TEST_F(MainSetButtonTest, APickedSetStartsTheToolAndTheCornerOpensNoDialog)
{
  root.WriteFile("QvSets/fan.ga", SetFile("    <row selected=\"1\" value=\"1\" value1=\"4\"/>\n"));
  Main();
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  TSelectSetSpeedButton* gann = Dock("xcmdGannAngles");
  ASSERT_NE(gann, nullptr);

  // A right press in the corner opens the menu, not the tool's dialog.
  bool dialogOpened = false;
  // Queued before the press: if a dialog did open, its event loop would run this and close it, so
  // the test would fail instead of hanging. With no dialog it runs in processEvents below.
  QTimer::singleShot(0, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      dialogOpened = true;
      modal->close();
    }
  });
  FreeCurrentLineTool();
  // Not done through CornerPress, which would hide the menu that the next steps inspect.
  QTest::mousePress(gann, Qt::RightButton, Qt::NoModifier, gann->Corner().center());
  QApplication::processEvents();
  EXPECT_FALSE(dialogOpened);
  ASSERT_TRUE(gann->SetMenu()->isVisible());
  EXPECT_EQ(CurrentLineTool(), nullptr);
  if (qEnvironmentVariableIsSet("TESS_SHOT_DIR")) {  // for a look by eye
    Main().DocLeft()->grab().save(qEnvironmentVariable("TESS_SHOT_DIR") + "/setbuttons-dock.png");
    gann->SetMenu()->grab().save(qEnvironmentVariable("TESS_SHOT_DIR") + "/setbuttons-menu.png");
    Main().findChild<QWidget*>(QStringLiteral("Panel2"))->grab().save(qEnvironmentVariable("TESS_SHOT_DIR") +
                                                                       "/setbuttons-panel.png");
  }
  QAction* fan = Item(gann->SetMenu(), "fan");
  ASSERT_NE(fan, nullptr);
  fan->trigger();
  // trigger() does not close an open menu as a click would, so it is hidden by hand before the
  // left click is tested.
  gann->SetMenu()->hide();
  EXPECT_EQ(TVuZezoIni().ReadText("GannOptions", "R1"), QStringLiteral("1,1x4"));
  EXPECT_EQ(gann->Hint(), QStringLiteral("fan"));
  EXPECT_NE(dynamic_cast<TGannAnglesTool*>(CurrentLineTool()), nullptr) << "the chosen set starts the tool";

  // A left click in the corner starts the tool and opens nothing.
  FreeCurrentLineTool();
  // The tool started by the chosen set was freed just before, so the one found below must come
  // from this click.
  QTest::mouseClick(gann, Qt::LeftButton, Qt::NoModifier, gann->Corner().center());
  EXPECT_FALSE(gann->SetMenu()->isVisible());
  EXPECT_NE(dynamic_cast<TGannAnglesTool*>(CurrentLineTool()), nullptr);

  // A set chosen in the dialog shows on the button after its right press.
  TVuZezoIni().WriteKeys("GannOptions", {{QStringLiteral("CurrentSet"), QStringLiteral("typed")}});
  // The ini now names a set that the button has not read yet. The timer is queued before the
  // press, since a modal dialog may hold control until it closes.
  QTimer::singleShot(0, [] {
    if (auto* d = qobject_cast<TOptionPlanDialog*>(QApplication::activeModalWidget()))
      d->CancelButton()->click();
  });
  QTest::mousePress(gann, Qt::RightButton, Qt::NoModifier, QPoint(4, 4));
  QApplication::processEvents();
  // The name is read again even though the dialog was cancelled.
  EXPECT_EQ(gann->Hint(), QStringLiteral("typed"));
  EXPECT_EQ(CurrentLineTool(), nullptr) << "Cancel leaves no tool";
}

}  // namespace
