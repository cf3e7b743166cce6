/*
 * Checks the functions that write workspace files from charts, symbols and templates, and the two
 * dialogs that call them through their buttons. Tests of the writers save into the group folder
 * made by the fixture, parse the result with pugixml and compare attributes. Several then open the
 * same file through the screen manager, so writer and reader are held to the same format. The
 * message list is shared between a build and a later open, and OpensInReader clears it, so the
 * messages of a build have to be checked before its files are opened.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest/QTest>

#include "core/files/xmlattr.h"
#include "core/settings/qvinifile.h"
#include "shell/workspace/buildworkspacesform.h"
#include "shell/workspace/makeworkspacefile.h"
#include "tests/shell/shellfixture.h"

namespace {

// Joins the gtest fixture with the shell fixture, whose root, messages, log, daily, Screen(),
// Main() and Settle() the tests use directly. Googletest makes a new object for each TEST_F, so
// files and messages of one test are not seen through the members of the next.
class BuildWorkspacesTest : public ::testing::Test, public TShellFixture {
protected:
  BuildWorkspacesTest()
  {
    // The folder has to exist before a build: the writer does not make missing folders and returns
    // false, as the first test checks with "missing/deeper".
    QDir().mkpath(root.FilePath("Groups/G"));
    group = root.FilePath("Groups/G");
  }

  // Every file under the installation root, relative to it.
  QStringList AllFiles() const
  {
    QStringList files;
    // Hidden files are asked for by name because QDir::Files alone leaves them out, and a symbol
    // made of dots could give a file whose name begins with one.
    QDirIterator it(root.Path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
      files << QDir(root.Path()).relativeFilePath(it.next());
    // QDirIterator promises no order, and the lists are compared as a whole, so they have to be
    // sorted.
    files.sort();
    return files;
  }

  // Loads the file into the caller's document and returns its Workspace node. The node is just a
  // handle into that document, so doc has to outlive it. After a failed load the node is null;
  // pugixml lets a null node be queried, so the checks that follow fail instead of crashing.
  static pugi::xml_node Workspace(pugi::xml_document& doc, const QString& file)
  {
    EXPECT_TRUE(XmlLoadFile(file, doc)) << file.toStdString();
    return doc.child("Qv5").child("Workspace");
  }

  // Opens the file through the screen manager as a user does; true when it opened
  // without a problem message.
  bool OpensInReader(const QString& file)
  {
    // Old messages go first, and Settle() comes before the list is read, so a problem told late
    // while the window settles still counts against this open.
    messages.clear();
    const bool opened = Screen().OpenWorkspaceFile(file, false);
    Settle();
    return opened && messages.isEmpty();
  }

  QString group;
};

TEST_F(BuildWorkspacesTest, WorkspaceTextHasItsFrameAndCrLfLinesAndReplacesAFile)
{
  // A file of the same name is there already: the write has to replace its content, neither
  // failing nor appending.
  root.WriteFile("Groups/G/W.qvw", "old text that is longer than the new one, much longer indeed");
  ASSERT_TRUE(WriteWorkspaceText(group, "W", "<chart windowType=\"0\"/>"));
  QFile f(group + "/W.qvw");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray text = f.readAll();
  EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\"?>\r\n<Qv5 version=\"5.1\">\r\n"));
  EXPECT_TRUE(text.endsWith("</Workspace>\r\n</Qv5>\r\n"));
  // A bare line feed would raise the first count but not the second, so equal counts mean that
  // each line ends in CR LF.
  EXPECT_EQ(text.count("\n"), text.count("\r\n"));
  EXPECT_FALSE(text.contains("old text"));
  pugi::xml_document doc;
  const pugi::xml_node ws = Workspace(doc, group + "/W.qvw");
  EXPECT_EQ(XmlAttrStr(ws, "lastBars", ""), "1");
  EXPECT_EQ(XmlAttrStr(ws, "pdl", ""), "0");
  EXPECT_EQ(XmlAttrStr(ws, "dpl", ""), "0");
  // An absent attribute converts to false in pugixml; one that is present but empty would convert
  // to true and fail here.
  EXPECT_FALSE(ws.attribute("selectedIndex"));
  // A folder that does not exist cannot take the file.
  EXPECT_FALSE(WriteWorkspaceText(root.FilePath("missing/deeper"), "W", ""));
}

TEST_F(BuildWorkspacesTest, ChartNamesBecomeFileNamesInTheGroup)
{
  struct Case {
    QString chart;
    QString file;
  };
  // Colon, slash and backslash each become one underscore, so "a\b:c/d" gives "a_b_c_d". Ampersand
  // and double quote stay as they are, which needs a file system that allows a quote in a name.
  const Case cases[] = {{"Corn:CZ24", "Corn_CZ24"}, {"S&P/500", "S&P_500"}, {"a\\b:c/d", "a_b_c_d"},
                        {"Say \"hi\"", "Say \"hi\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chart.toStdString());
    ASSERT_TRUE(MakeChartWorkspace(group, c.chart, daily, QString()));
    pugi::xml_document doc;
    const pugi::xml_node chart = Workspace(doc, group + "/" + c.file + ".qvw").child("chart");
    EXPECT_EQ(XmlAttrInt(chart, "windowType", -1), 0);
    EXPECT_EQ(XmlAttrInt(chart, "windowStatus", -1), 2);
    EXPECT_EQ(XmlAttrStr(chart.child("chartbox"), "live", ""), "0");
    // The chart is stored by its number; the chart name goes into the file name alone.
    EXPECT_EQ(XmlAttrInt(chart.child("chartbox"), "chartNumber", -1), daily);
  }
  ASSERT_TRUE(OpensInReader(group + "/Corn_CZ24.qvw"));
  EXPECT_EQ(Screen().TabCount(), 1);
  EXPECT_NE(Main().ActiveChartBox(), nullptr);
}

TEST_F(BuildWorkspacesTest, SymbolsStayInTheGroupFolderOrAreRefused)
{
  struct Case {
    QString symbol;
    QString file;  // empty: refused
  };
  // The part up to the first colon is dropped, then the remaining separators become underscores:
  // "A:B:C" gives "B_C". In "a/../../x" the dots become harmless once the slashes are gone. "X:.."
  // is refused because ".." is left after the prefix, and an empty symbol is refused too.
  const Case cases[] = {{"NYSE:IBM", "IBM"},           {"EUR/USD", "EUR_USD"}, {"..", ""},
                        {"a/../../x", "a_.._.._x"},    {"X:..", ""},           {"", ""},
                        {"F:ES\\Z4", "ES_Z4"},         {"A:B:C", "B_C"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol.toStdString());
    // The listing covers the whole root, not just the group, so a file that landed in a parent
    // folder would show up as a difference.
    const QStringList before = AllFiles();
    log.Clear();
    const bool ok = MakeLiveWorkspace(group, c.symbol, 300, false, "5", "", "", "", QString());
    QStringList expected = before;
    if (c.file.isEmpty()) {
      EXPECT_FALSE(ok);
      EXPECT_TRUE(log.ContainsLevel(llError));
    } else {
      EXPECT_TRUE(ok);
      const QString rel = "Groups/G/" + c.file + ".qvw";
      // Writing over a file that exists leaves the listing unchanged, so its name is not added a
      // second time.
      if (!expected.contains(rel))
        expected << rel;
      expected.sort();
    }
    EXPECT_EQ(AllFiles(), expected);
  }
}

TEST_F(BuildWorkspacesTest, SymbolsWithEntityCharactersReadBackUnchanged)
{
  // These symbols hold characters that XML has to escape but no separators, so the file name is
  // the symbol itself while the attribute must come back from the parser unescaped.
  for (const QString& symbol : {QStringLiteral("AT&T"), QStringLiteral("Q\"X"), QStringLiteral("<&'\">")}) {
    SCOPED_TRACE(symbol.toStdString());
    ASSERT_TRUE(MakeLiveWorkspace(group, symbol, 250, true, "Daily", "", "", "", QString()));
    pugi::xml_document doc;
    const pugi::xml_node box = Workspace(doc, group + "/" + symbol + ".qvw").child("chart").child("chartbox");
    EXPECT_EQ(XmlAttrStr(box, "symbol", ""), symbol);
    EXPECT_EQ(XmlAttrInt(box, "barCount", 0), 250);
    EXPECT_EQ(XmlAttrStr(box, "allSessions", ""), "1");
  }
}

TEST_F(BuildWorkspacesTest, IntervalsGiveOneLiveChartEachWithCodeAndBarType)
{
  // Four interval slots are passed. "None" and the empty one give no chart, so the file has two.
  ASSERT_TRUE(MakeLiveWorkspace(group, "NYSE:IBM", 500, false, "5", "Daily", "None", "", QString()));
  pugi::xml_document doc;
  const pugi::xml_node ws = Workspace(doc, group + "/IBM.qvw");
  struct Want {
    const char* code;
    const char* interval;
    int barType;
  };
  const Want wants[] = {{"I", "5", 2}, {"D", "Daily", 4}};
  // The loop steps from one chart element to the next. After the two wanted ones next_sibling
  // returns a null node, and the check behind the loop proves that there is no third.
  pugi::xml_node chart = ws.child("chart");
  for (const Want& w : wants) {
    SCOPED_TRACE(w.interval);
    ASSERT_TRUE(chart);
    const pugi::xml_node box = chart.child("chartbox");
    EXPECT_EQ(XmlAttrStr(box, "live", ""), "1");
    EXPECT_EQ(XmlAttrStr(box, "chartNumber", ""), "0");
    EXPECT_EQ(XmlAttrStr(box, "chartType", ""), w.code);
    EXPECT_EQ(XmlAttrStr(box, "interval", ""), w.interval);
    EXPECT_EQ(XmlAttrStr(box, "symbol", ""), "NYSE:IBM");
    EXPECT_EQ(XmlAttrStr(box, "allSessions", ""), "0");
    const pugi::xml_node state = chart.child("state");
    EXPECT_EQ(XmlAttrInt(state, "barType", -1), w.barType);
    EXPECT_EQ(XmlAttrStr(state, "showBars", ""), "1");
    for (const char* off : {"showSwings", "showMarker", "thickBars", "cd"})
      EXPECT_EQ(XmlAttrStr(state, off, ""), "0") << off;
    chart = chart.next_sibling("chart");
  }
  EXPECT_FALSE(chart);
  // Without a feed the reader keeps both live charts for the next save.
  ASSERT_TRUE(OpensInReader(group + "/IBM.qvw"));
  EXPECT_EQ(Screen().KeptChartCount(), 2);

  struct Code {
    QString interval;
    QString code;
    int barType;
  };
  // Minute counts share the code "I" and bar type 2, the named intervals have bar type 4. An empty
  // interval has an empty code, for which no bar type is looked up.
  const Code codes[] = {{"1", "I", 2}, {"60", "I", 2}, {"Weekly", "W", 4}, {"Monthly", "M", 4}, {"", "", 4}};
  for (const Code& c : codes) {
    EXPECT_EQ(WorkspaceIntervalCode(c.interval), c.code) << c.interval.toStdString();
    if (!c.code.isEmpty()) {
      EXPECT_EQ(WorkspaceIntervalBarType(c.code), c.barType) << c.interval.toStdString();
    }
  }
}

TEST_F(BuildWorkspacesTest, TemplatesInAnyLayoutGiveTheirRootChildren)
{
  struct Case {
    const char* name;
    QByteArray text;
    bool hasState;
  };
  const QByteArray lf = "<?xml version=\"1.0\"?>\n<template>\n  <timeStudies/>\n"
                        "  <state barType=\"3\" showBars=\"1\" note=\"a&amp;b\"/>\n</template>\n";
  // Made from the LF text so that the two cases differ in nothing but their line ends.
  QByteArray crlf = lf;
  crlf.replace("\n", "\r\n");
  // The layouts range from all on one line to a file cut off inside the state tag. A self-closing
  // root and the broken text both have to yield a body without a state, and the build still has to
  // succeed with it.
  const Case cases[] = {
    {"oneline", "<?xml version=\"1.0\"?><template><timeStudies/><state barType=\"3\" note=\"a&amp;b\"/></template>", true},
    {"empty", "<?xml version=\"1.0\"?>\n<template/>\n", false},
    {"lf", lf, true},
    {"crlf", crlf, true},
    {"broken", "<?xml version=\"1.0\"?>\n<template>\n<state barType=\"3\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString tpl = root.FilePath(QStringLiteral("templates/%1.tpl").arg(c.name));
    root.WriteFile(QStringLiteral("templates/%1.tpl").arg(c.name), c.text);
    const QString body = ReadTemplateBody(tpl);
    EXPECT_EQ(body.contains("<state"), c.hasState) << body.toStdString();
    // The body is put inside a chart element, so the template's root tag and the XML declaration
    // must not come along.
    EXPECT_FALSE(body.contains("template"));
    EXPECT_FALSE(body.contains("<?xml"));

    const QString name = QStringLiteral("Chart %1").arg(c.name);
    ASSERT_TRUE(MakeChartWorkspace(group, name, daily, tpl));
    pugi::xml_document doc;
    const pugi::xml_node chart = Workspace(doc, group + "/" + name + ".qvw").child("chart");
    EXPECT_TRUE(chart.child("chartbox"));
    EXPECT_EQ(bool(chart.child("state")), c.hasState);
    if (c.hasState) {
      EXPECT_EQ(XmlAttrInt(chart.child("state"), "barType", -1), 3);
      // The note is "a&amp;b" in the template. If the copy lost the escape the new file would hold
      // a bare ampersand; if it escaped twice, "a&amp;b" would be read here instead of "a&b".
      EXPECT_EQ(XmlAttrStr(chart.child("state"), "note", ""), "a&b");
      EXPECT_TRUE(chart.child("timeStudies"));
    }
    // Closing first makes the tab count below that of the new file alone. In the first pass
    // nothing has been opened yet, and closing has to succeed then as well.
    ASSERT_TRUE(Screen().CloseWorkspace());
    Settle();
    EXPECT_TRUE(OpensInReader(group + "/" + name + ".qvw"));
    EXPECT_EQ(Screen().TabCount(), 1);

    // A live chart with the template takes its state instead of the default one.
    ASSERT_TRUE(MakeLiveWorkspace(group, QStringLiteral("L%1").arg(c.name), 100, false, "Daily", "", "", "", tpl));
    pugi::xml_document live;
    const pugi::xml_node lc = Workspace(live, group + QStringLiteral("/L%1.qvw").arg(c.name)).child("chart");
    // The template's bar type 3 wins where it has a state; otherwise the live chart falls back to
    // 4, the bar type of "Daily".
    EXPECT_EQ(XmlAttrInt(lc.child("state"), "barType", -1), c.hasState ? 3 : 4);
  }
  EXPECT_EQ(ReadTemplateBody(root.FilePath("templates/none.tpl")), QString());
  EXPECT_EQ(ReadTemplateBody(QString()), QString());
}

TEST_F(BuildWorkspacesTest, PortfolioDialogBuildsThroughItsButtons)
{
  // Bar type 1 is looked for in the built files below, which shows that the ticked template really
  // went into them.
  root.WriteFile("templates/Plain.tpl", "<?xml version=\"1.0\"?>\n<template><state barType=\"1\"/></template>\n");
  TBuildWorkspacesForm form;
  // The chooser takes the place of the folder dialog, which would wait for a user.
  form.SetGroupChooser([this] { return group; });
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ASSERT_EQ(form.Portfolios()->count(), 1);
  EXPECT_EQ(form.Charts()->count(), 2);
  EXPECT_EQ(form.CountLabel()->text(), "2 charts in portfolio");
  EXPECT_TRUE(form.UseTemplate()->isEnabled());
  EXPECT_FALSE(form.Templates()->isEnabled());
  form.UseTemplate()->setChecked(true);
  EXPECT_TRUE(form.Templates()->isEnabled());

  form.Button(">")->click();
  form.Button(">")->click();  // a listed name is not added twice
  EXPECT_EQ(form.Selected()->count(), 1);
  form.Button(">>")->click();  // the list was not empty: only the other chart comes
  EXPECT_EQ(form.Selected()->count(), 2);
  EXPECT_EQ(form.SelectedLabel()->text(), "2 charts selected.");
  form.Button("<<")->click();
  EXPECT_FALSE(form.Button("<<")->isEnabled());
  form.Button(">>")->click();
  form.Selected()->setCurrentRow(0);
  // The text is taken before "<" removes row 0, because the second entry then moves up to that row
  // and must become the current one.
  const QString kept = form.Selected()->item(1)->text();
  form.Button("<")->click();
  ASSERT_EQ(form.Selected()->count(), 1);
  EXPECT_EQ(form.Selected()->currentItem()->text(), kept);
  form.Button(">>")->click();
  EXPECT_EQ(form.Selected()->count(), 2);
  // Double clicks on the count label and on a chart add it; the Delete key
  // removes as "<" does.
  form.Button("<<")->click();
  form.Charts()->setCurrentRow(0);
  QTest::mouseDClick(form.CountLabel(), Qt::LeftButton);
  EXPECT_EQ(form.Selected()->count(), 1);
  form.Charts()->setCurrentRow(1);
  // visualItemRect gives viewport coordinates, so the mouse events go to the viewport and not to
  // the list. The single click comes first because an item view takes a double click as one only
  // on the item that was pressed last.
  const QPoint at = form.Charts()->visualItemRect(form.Charts()->item(1)).center();
  QTest::mouseClick(form.Charts()->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(form.Charts()->viewport(), Qt::LeftButton, {}, at);
  ASSERT_EQ(form.Selected()->count(), 2);
  EXPECT_EQ(form.Selected()->item(1)->text(), form.Charts()->item(1)->text());
  form.Selected()->setCurrentRow(0);
  QTest::keyClick(form.Selected(), Qt::Key_Delete);
  ASSERT_EQ(form.Selected()->count(), 1);
  EXPECT_EQ(form.Selected()->item(0)->text(), form.Charts()->item(1)->text());
  form.Button(">>")->click();
  EXPECT_EQ(form.Selected()->count(), 2);

  // Two charts are selected at this point, so the missing destination is what keeps Build
  // disabled.
  EXPECT_FALSE(form.Button("Build")->isEnabled());
  form.Button("Select Group...")->click();
  EXPECT_EQ(form.Destination(), group);
  ASSERT_TRUE(form.Button("Build")->isEnabled());
  messages.clear();
  form.Button("Build")->click();
  EXPECT_EQ(messages, QStringList{"Your workspaces have been saved."});
  // A build without errors empties the selection, while the failed one at the end of this test
  // keeps its entry so that it can be tried again.
  EXPECT_EQ(form.Selected()->count(), 0);
  for (const char* name : {"Test Daily", "Test Intraday"}) {
    SCOPED_TRACE(name);
    const QString file = group + "/" + name + ".qvw";
    pugi::xml_document doc;
    EXPECT_EQ(XmlAttrInt(Workspace(doc, file).child("chart").child("state"), "barType", -1), 1);
    ASSERT_TRUE(Screen().CloseWorkspace());
    Settle();
    EXPECT_TRUE(OpensInReader(file));
    EXPECT_EQ(Screen().TabCount(), 1);
  }

  // A group that cannot take the files reports the error and keeps the list.
  form.SetGroupChooser([this] { return root.FilePath("gone/away"); });
  form.Button("Select Group...")->click();
  form.Button(">")->click();
  messages.clear();
  form.Button("Build")->click();
  EXPECT_EQ(messages, QStringList{"An error occurred in one or more workspaces."});
  EXPECT_EQ(form.Selected()->count(), 1);
}

TEST_F(BuildWorkspacesTest, SymbolListDialogBuildsThroughItsButtons)
{
  // The settings are stored before the form is made because it takes its intervals from them. Keys
  // count from 1 and Interval() from 0: "interval2" is Interval(1). "Nonsense" is not in the list,
  // so Interval(2) starts with no selection.
  WriteIniString(GetIniPath(), "QuoteComBuild", "interval2", "Daily");
  AddToMruList("Intervals", "3");
  WriteIniString(GetIniPath(), "QuoteComBuild", "interval3", "Nonsense");
  // Five lines with mixed line ends give four symbols: the blank line is skipped and a leading "="
  // is cut off.
  root.WriteFile("lists/mine.txt", "=NYSE:IBM\r\nEUR/USD\n..\n\n=AT&T\n");
  {
    // The form lives in its own block, so it is closed and destroyed before the settings it stores
    // are read back below.
    TBuildQuoteComWorkspacesForm form;
    form.SetGroupChooser([this] { return group; });
    form.show();
    // The first interval cannot be "None"; the others have it as entry 0. That is why "3" is at
    // index 1 in the first box and at index 2 in the second.
    EXPECT_EQ(form.Interval(0)->findText("None"), -1);
    EXPECT_EQ(form.Interval(1)->itemText(0), "None");
    // The recent interval "3" is sorted in among the fixed ones.
    EXPECT_EQ(form.Interval(0)->itemText(1), "3");
    EXPECT_EQ(form.Interval(1)->itemText(2), "3");
    EXPECT_EQ(form.Interval(1)->currentText(), "Daily");
    EXPECT_EQ(form.Interval(2)->currentIndex(), -1);
    form.LoadSymbolFile(root.FilePath("lists/mine.txt"));
    ASSERT_EQ(form.Symbols()->count(), 4);
    EXPECT_EQ(form.Symbols()->item(0)->text(), "NYSE:IBM");
    EXPECT_EQ(form.Symbols()->item(3)->text(), "AT&T");

    form.Interval(0)->setCurrentText("5");
    form.Interval(2)->setCurrentText("None");
    form.Interval(3)->setCurrentText("None");
    form.AllSessions()->setChecked(true);
    form.Button(">>")->click();
    ASSERT_EQ(form.Grid()->rowCount(), 4);
    EXPECT_EQ(form.SelectedLabel()->text(), "4 symbols selected.");
    // Column 1 is the bar count that Build reads, and "x" in column 2 marks all sessions.
    EXPECT_EQ(form.Grid()->item(0, 1)->text(), "500");
    EXPECT_EQ(form.Grid()->item(0, 2)->text(), "x");
    EXPECT_EQ(form.Grid()->item(0, 5)->text(), "");

    form.Button("Select Group...")->click();
    // A bar count that is no whole number stops the build before any file.
    form.Grid()->item(1, 1)->setText("12a");
    messages.clear();
    form.Button("Build")->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("12a"));
    // IBM is in row 0, ahead of the bad row 1. That its file is missing shows that the counts of
    // the rows are checked before the first file is written.
    EXPECT_FALSE(QFile::exists(group + "/IBM.qvw"));
    form.Grid()->item(1, 1)->setText("500");

    // ".." cannot be written: the others are, and the grid stays.
    messages.clear();
    form.Button("Build")->click();
    EXPECT_EQ(messages, QStringList{"An error occurred in one or more workspaces."});
    EXPECT_EQ(form.Grid()->rowCount(), 4);
    for (const char* file : {"IBM", "EUR_USD", "AT&T"}) {
      SCOPED_TRACE(file);
      pugi::xml_document doc;
      const pugi::xml_node ws = Workspace(doc, group + "/" + file + ".qvw");
      // The intervals "5" and "Daily" give the two charts in that order, with the codes "I" and
      // "D".
      EXPECT_EQ(XmlAttrStr(ws.child("chart").child("chartbox"), "chartType", ""), "I");
      EXPECT_EQ(XmlAttrStr(ws.child("chart").next_sibling("chart").child("chartbox"), "chartType", ""), "D");
      EXPECT_EQ(XmlAttrStr(ws.child("chart").child("chartbox"), "allSessions", ""), "1");
    }
    // Row 2 holds "..". With it gone the other three are written again over their files, and a
    // build without errors empties the grid.
    form.Grid()->setCurrentCell(2, 0);
    form.Button("<")->click();
    messages.clear();
    form.Button("Build")->click();
    EXPECT_EQ(messages, QStringList{"Your workspaces have been saved."});
    EXPECT_EQ(form.Grid()->rowCount(), 0);
    EXPECT_FALSE(form.Button("Build")->isEnabled());
    form.Button("Close")->click();
  }
  EXPECT_EQ(ReadIniString(GetIniPath(), "QuoteComBuild", "interval1", ""), "5");
  // The form's choice "None" has replaced the unknown text stored at the start.
  EXPECT_EQ(ReadIniString(GetIniPath(), "QuoteComBuild", "interval3", ""), "None");
  EXPECT_TRUE(OpensInReader(group + "/IBM.qvw"));
}

TEST_F(BuildWorkspacesTest, WorkspacesMenuItemsOpenTheBuilders)
{
  // The symbol-list item shows only with the QuoteCom feed.
  WriteGlobalInt("Livedata", "FeedKind", 1);
  const QList<QAction*> actions = Main().menuBar()->actions();
  QMenu* menu = nullptr;
  for (QAction* a : actions)
    if (a->text() == "Wor&kspaces")
      menu = a->menu();
  ASSERT_NE(menu, nullptr);
  struct Case {
    const char* item;
    const char* title;
  };
  const Case cases[] = {{"Build Workspaces from Portfolio...", "Build workspaces from portfolio"},
                        {"Build Workspaces from QuoteCom Symbol List...", "Build Workspaces"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    QAction* item = nullptr;
    for (QAction* a : menu->actions())
      if (a->text() == c.item)
        item = a;
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    QString seen;
    // trigger() does not return while the modal dialog runs, so the timer is queued beforehand and
    // fires in the dialog's own event loop. It notes the title and rejects the dialog, which lets
    // trigger() return. If no dialog opened, seen stays empty and the title check fails.
    QTimer::singleShot(0, [&seen] {
      if (QWidget* w = QApplication::activeModalWidget()) {
        seen = w->windowTitle();
        static_cast<QDialog*>(w)->reject();
      }
    });
    item->trigger();
    EXPECT_EQ(seen, c.title);
  }
}

}  // namespace
