/*
 * Checks how formula lists are kept in XML files and how text files of definitions become formulas
 * in a namespace. The list tests save through one list object and read through a second one of the
 * same name, so what they see has passed through the file. The file tests write definitions into a
 * temporary Formulas folder, attach a small chart to a namespace, load the folder, then judge the
 * reported messages and the values on the last bar. The last test needs neither folder nor chart
 * and splits lines directly.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QMenu>

#include "core/files/directories.h"
#include "formulas/clause/clausemarkup.h"
#include "formulas/clause/clausetext.h"
#include "formulas/language/formula.h"
#include "formulas/lists/formulafiles.h"
#include "formulas/lists/formulalist.h"
#include "formulatestsupport.h"
#include "support/testsupport.h"

namespace {

class FormulaListTest : public ::testing::Test {
protected:
  // Built anew for each test, as the fixture is. Lists named by a bare file name are read and
  // written in its Formulas folder.
  TTempRoot root;
};

TEST_F(FormulaListTest, SavesAndLoadsItemsWithMarkupBytes)
{
  // Clause markup holds control bytes such as 0x01, which XML 1.0 does not allow as plain
  // characters, so it is the hard case for saving.
  const QString markup = MakeBarPriceClause(QStringLiteral("close")) + MakeCompareClause(QStringLiteral(">")) +
                         MakePriceClause(2, 1.25f);
  {
    TFormulaList list(QStringLiteral("MyAlerts.xml"));
    // The ampersand and the quotes in the comment need escaping inside an XML attribute.
    list.Add(std::make_unique<TFormulaItem>(QStringLiteral("Up"), QStringLiteral("c & \"q\""), markup,
                                            QStringLiteral("<Not Grouped>"), QStringLiteral("hint")));
    list.Add(std::make_unique<TFormulaItem>(QStringLiteral("T1"), QString(), markup, QStringLiteral("Trend"),
                                            QString()));
    // The leading blank and the small letter must not make a second group beside "Trend".
    list.Add(std::make_unique<TFormulaItem>(QStringLiteral("T2"), QString(), markup, QStringLiteral(" trend"),
                                            QString()));
    ASSERT_TRUE(list.Save());
  }
  QFile raw(GetFormulasDir() + QStringLiteral("MyAlerts.xml"));
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  const QByteArray text = raw.readAll();
  // The "<Not Grouped>" label is stored as an empty group name and comes back as the label on
  // loading.
  EXPECT_TRUE(text.contains("menuGroup=\"\""));
  EXPECT_FALSE(text.contains('\x01'));
  TFormulaList list(QStringLiteral("MyAlerts.xml"));
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetSyntaxFormula(0), markup);
  EXPECT_EQ(list.GetComment(0), QStringLiteral("c & \"q\""));
  QStringList groups;
  list.GetGroups(groups);
  // Groups are told apart without regard to case or outer blanks, and the spelling met first is
  // the one listed.
  EXPECT_EQ(groups, (QStringList{QStringLiteral("<Not Grouped>"), QStringLiteral("Trend")}));
  QStringList items;
  list.GetGroupItems(items, QStringLiteral(" Trend"));
  EXPECT_EQ(items, (QStringList{QStringLiteral("T1"), QStringLiteral("T2")}));
  // The same string list is passed again without clearing it: the call must replace its contents,
  // or T1 and T2 would still be there.
  list.GetGroupItems(items, QStringLiteral("<Not Grouped>"));
  EXPECT_EQ(items, QStringList{QStringLiteral("Up")});
  // The group and the caption are both matched regardless of case; the result is the position in
  // the whole list, not within the group.
  EXPECT_EQ(list.IndexOf(QStringLiteral("TREND"), QStringLiteral("t2")), 2);
  // One below the first index and one past the last give an empty caption instead of failing.
  EXPECT_EQ(list.GetCaption(-1), QString());
  EXPECT_EQ(list.GetCaption(3), QString());
  QMenu menu;
  list.BuildMenu(&menu, nullptr, nullptr);
  ASSERT_EQ(menu.actions().size(), 2);  // "Up" and one "Trend" sub-menu
  ASSERT_NE(menu.actions()[1]->menu(), nullptr);
  EXPECT_EQ(menu.actions()[1]->menu()->actions().size(), 2);
  // Removes every item of the group, T1 and T2 here, and leaves only "Up".
  list.DeleteGroup(QStringLiteral("TREND"));
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(FormulaListTest, SkipsIncompleteItemsAndKeepsAnUnreadableFileAside)
{
  // The root element's name does not matter to the loader. The first formula has no syntaxFormula
  // and is dropped, while the second gives its control bytes as character references.
  root.WriteFile(QStringLiteral("Formulas/a.xml"),
                 "<?xml version=\"1.0\"?><Other><formulas><formula caption=\"x\"/>"
                 "<formula caption=\"ok\" syntaxFormula=\"&#1;3cl&#8;close&#2;\"/></formulas></Other>");
  TFormulaList a(QStringLiteral("a.xml"));
  ASSERT_EQ(a.Count(), 1);
  // The literal is split because a hex escape takes in every hex digit that follows: "\x01" would
  // swallow the 3 and the c, and "\x08" the c of close.
  EXPECT_EQ(a.GetSyntaxFormula(0), QStringLiteral("\x01" "3cl\x08" "close\x02"));

  root.WriteFile(QStringLiteral("Formulas/bad.xml"), "<Qv4><formulas><formula caption=");
  // Reading broken XML does not throw. The list stays empty and keeps the reason in LoadError().
  TFormulaList bad(QStringLiteral("bad.xml"));
  EXPECT_EQ(bad.Count(), 0);
  EXPECT_FALSE(bad.LoadError().isEmpty());
  // Saving over a file that could not be read first puts its bytes aside under an added ".bad", so
  // the user's text is not lost.
  ASSERT_TRUE(bad.Save());
  QFile kept(GetFormulasDir() + QStringLiteral("bad.xml.bad"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("<Qv4><formulas><formula caption="));

  // A name that leads out of the Formulas folder is refused on saving, with a message, and no file
  // appears one level up.
  TFormulaList outside(QStringLiteral("../escape.xml"));
  QString message;
  EXPECT_FALSE(outside.Save(&message));
  EXPECT_FALSE(message.isEmpty());
  EXPECT_FALSE(QFile::exists(root.FilePath(QStringLiteral("escape.xml"))));
}

class FormulaFileTest : public ::testing::Test {
protected:
  void Write(const QString& name, const QByteArray& text) { root.WriteFile(QStringLiteral("Formulas/") + name, text); }
  QString Folder() const { return root.FilePath(QStringLiteral("Formulas")); }
  TTempRoot root;
};

TEST_F(FormulaFileTest, FilesLoadInAnyOrderWithLocalFormulasAndContinuationLines)
{
  // AAA comes first by name but needs BBB, so loading must cope with a formula used before its own
  // file is read. The two files also differ in the case of their extension.
  Write(QStringLiteral("AAA.FOR"), "// uses the later file\nAAA: BBB + Step\n");
  // The definition of BBB runs over two lines and starts with an optional "=", which is dropped.
  Write(QStringLiteral("BBB.for"), "//comment of B\nStep: 10 // local\nBBB: = Step * 2 +\n  CL\n");
  Write(QStringLiteral("Clock.FOR"), "Clock: TI > 10:30AM\n");
  auto chart = MakeChart(5, Rising);
  TVariables ns;
  // Loading needs a chart, so the same call throws here and works after SetChart.
  EXPECT_THROW(ns.LoadFormulaFiles(Folder()), EFormulaError);
  ns.SetChart(chart.get());
  QStringList messages;
  ns.LoadFormulaFiles(Folder(), [&](const QString& m) { messages << m; });
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(QStringLiteral("FORMULA: AAA must be changed")));
  // Step is local to BBB: BBB = 10 * 2 + 105.
  EXPECT_EQ(ns.Find(QStringLiteral("BBB"))->GetValue(), 125.0);
  EXPECT_EQ(ns.FormulaEdit()->Index().size(), 2);
  EXPECT_EQ(ns.Find(QStringLiteral("Clock"))->GetValue(), 0.0);
  // AAA refers to "Step", which is local to BBB: it failed and was removed.
  EXPECT_EQ(ns.Find(QStringLiteral("AAA")), nullptr);
}

TEST_F(FormulaFileTest, LoadOrderAndReloadingKeepValues)
{
  // By name Above is read before Avg, which it uses. Closes run from 101 to 120, so Avg is (118 +
  // 119 + 120) / 3 = 119 and Above is 120 - 119 = 1.
  Write(QStringLiteral("Avg.FOR"), "Avg: MA!(3,C,0)\n");
  Write(QStringLiteral("Above.FOR"), "Above: CL - Avg\n");
  Write(QStringLiteral("Back.FOR"), "Back: Avg(1)\n");
  auto chart = MakeChart(20, Rising);
  TVariables ns;
  ns.SetChart(chart.get());
  ns.LoadFormulaFiles(Folder());
  TFormula* avg = ns.Find(QStringLiteral("Avg"));
  ASSERT_NE(avg, nullptr);
  avg->GetValue();  // makes the series entries
  const double above = ns.Find(QStringLiteral("Above"))->GetValue();
  EXPECT_DOUBLE_EQ(above, 1.0);
  ns.LoadFormulaFiles(Folder());
  // Formulas are looked up again after the reload; the pointer taken before it is not used any
  // more.
  ns.Find(QStringLiteral("Avg"))->GetValue();
  ns.Find(QStringLiteral("Avg#"))->GetValue();
  EXPECT_DOUBLE_EQ(ns.Find(QStringLiteral("Above"))->GetValue(), above);
  // One bar back the average covers 117, 118 and 119, which gives 118.
  EXPECT_DOUBLE_EQ(ns.Find(QStringLiteral("Back"))->GetValue(), 118.0);
}

// Every file of the folder, name and bytes.
QMap<QString, QByteArray> FolderFiles(const QString& folder)
{
  // The map sorts by name, so two snapshots compare equal whatever order the folder lists its
  // files in.
  QMap<QString, QByteArray> files;
  for (const QString& name : QDir(folder).entryList(QDir::Files)) {
    QFile f(folder + QLatin1Char('/') + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    files[name] = f.readAll();
  }
  return files;
}

TEST_F(FormulaFileTest, LoadingReadsMisnamedFilesAsTheyStandAndWritesNothing)
{
  Write(QStringLiteral("ABC.FOR"), "XYZ: CL > OP\n");
  // Blanks in a file name are ignored when it is compared with the formula name, so this file
  // brings no complaint.
  Write(QStringLiteral("My Formula.FOR"), "// a blank in the file name\nMyFormula: CL < OP\n");
  Write(QStringLiteral("lmn.for"), "Other: CL < OP\n");
  Write(QStringLiteral("Empty.FOR"), "// nothing defined\n");
  Write(QStringLiteral("AAUses.FOR"), "AAUses: ABC + 1\n");
  const QMap<QString, QByteArray> before = FolderFiles(Folder());
  auto chart = MakeChart(5, Rising);  // every close above its open
  TVariables ns;
  ns.SetChart(chart.get());
  QStringList messages;
  // The second load shows that leftovers of the first change neither the results nor the files.
  for (int load = 0; load < 2; ++load)
    ns.LoadFormulaFiles(Folder(), [&](const QString& m) { messages << m; });
  EXPECT_EQ(FolderFiles(Folder()), before);
  const QString all = messages.join(QLatin1Char('\n'));
  EXPECT_TRUE(all.contains(QStringLiteral("ABC is the file name and XYZ is the formula name"))) << all.toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("lmn is the file name and Other is the formula name")));
  EXPECT_TRUE(all.contains(QStringLiteral("FORMULA: Empty holds no definition")));
  EXPECT_FALSE(all.contains(QStringLiteral("My Formula is the file name")));
  // Each formula reads as its file defines it; no placeholder stays as 1.
  struct {
    const char* name;
    double value;
  } defined[] = {{"XYZ", 1.0}, {"MyFormula", 0.0}, {"Other", 0.0}};
  for (const auto& d : defined) {
    TFormula* f = ns.Find(QString::fromLatin1(d.name));
    ASSERT_NE(f, nullptr) << d.name;
    EXPECT_EQ(f->GetValue(), d.value) << d.name;
  }
  for (const char* gone : {"ABC", "lmn", "Empty"})
    EXPECT_EQ(ns.Find(QString::fromLatin1(gone)), nullptr) << gone;
  // A formula using the file name of a misnamed file says so instead of reading 1.
  ASSERT_NE(ns.Find(QStringLiteral("AAUses")), nullptr);
  // AAUses itself stays defined; the error comes only when it is evaluated.
  EXPECT_THROW(ns.Find(QStringLiteral("AAUses"))->GetValue(), EFormulaError);
}

TEST_F(FormulaFileTest, BrokenFileIsReportedAndItsUsersNameIt)
{
  // The "$" cannot be parsed, and AUser, which refers to Broken, is read before it.
  Write(QStringLiteral("Broken.FOR"), "Broken: CL > $\n");
  Write(QStringLiteral("AUser.FOR"), "AUser: Broken + 1\n");
  auto chart = MakeChart(5, Rising);
  TVariables ns;
  ns.SetChart(chart.get());
  QStringList messages;
  ns.LoadFormulaFiles(Folder(), [&](const QString& m) { messages << m; });
  EXPECT_TRUE(messages.join(QLatin1Char('\n')).contains(QStringLiteral("FORMULA: Broken must be changed")));
  EXPECT_EQ(ns.Find(QStringLiteral("Broken")), nullptr);
  // The user of the broken file names it instead of reading freed memory.
  try {
    ASSERT_NE(ns.Find(QStringLiteral("AUser")), nullptr);
    ns.Find(QStringLiteral("AUser"))->GetValue();
    // Reached only if no error was thrown; it ends the test as failed.
    FAIL();
  } catch (const EFormulaError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("Broken")));
  }
}

TEST_F(FormulaFileTest, LongChainsLoadAndTheirCircleIsFound)
{
  // One file of 12,000 formulas, each using the one before.
  constexpr int kCount = 12000;
  QByteArray text = "// a chain\nF0: CL\n";
  for (int i = 1; i < kCount; ++i)
    text += QStringLiteral("F%1: F%2 + 1\n").arg(i).arg(i - 1).toUtf8();
  text += "Chain: F899 - F0\n";
  Write(QStringLiteral("Chain.FOR"), text);
  auto chart = MakeChart(5, Rising);
  TVariables ns;
  ns.SetChart(chart.get());
  QStringList messages;
  ns.LoadFormulaFiles(Folder(), [&](const QString& m) { messages << m; });
  EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
  ASSERT_NE(ns.Find(QStringLiteral("Chain")), nullptr);
  // Each formula adds 1 to the one before, so F899 is F0 + 899 and the close cancels out.
  EXPECT_EQ(ns.Find(QStringLiteral("Chain"))->GetValue(), 899.0);
  // The same chain in the namespace: closing it into a circle is refused.
  ns.DefineFormula(QStringLiteral("G0 = CL"));
  for (int i = 1; i < kCount; ++i)
    ns.DefineFormula(QStringLiteral("G%1 = G%2 + 1").arg(i).arg(i - 1));
  try {
    // G0 would depend on itself through all the other formulas; the check has to follow the whole
    // chain to see it.
    ns.DefineFormula(QStringLiteral("G0 = G%1").arg(kCount - 1));
    FAIL();
  } catch (const EParseError& e) {
    EXPECT_EQ(e.Code(), 4);
  }
  // The refused definition left G0 as the close: 105 + 900 = 1005.
  EXPECT_EQ(ns.Find(QStringLiteral("G900"))->GetValue(), 1005.0);
}

TEST(FormulaFileGrammar, DefinitionLinesNeedAName)
{
  // A definition starts only at a line with a plain name before the colon. "10:30AM" and "B(1): 5"
  // do not qualify, so they are joined to A with one blank each. The comment line is skipped, and
  // names and defs stay parallel.
  QStringList names, defs;
  TFormulaEdit::SplitDefinitions({QStringLiteral("// c"), QStringLiteral("A: TI >"), QStringLiteral("10:30AM"),
                                  QStringLiteral("B(1): 5"), QStringLiteral("X: = 2")},
                                 names, defs);
  EXPECT_EQ(names, (QStringList{QStringLiteral("A"), QStringLiteral("X")}));
  EXPECT_EQ(defs, (QStringList{QStringLiteral("TI > 10:30AM B(1): 5"), QStringLiteral("2")}));
}

}  // namespace
