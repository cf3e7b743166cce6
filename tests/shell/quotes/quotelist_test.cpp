// The quote list: its records over the listener list, its two files, and the
// "Quote" window's rows, columns, menu commands and cell colours, offscreen.

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>

#include "core/files/directories.h"
#include "core/log/messagebox.h"
#include "core/settings/qvinifile.h"
#include "feeds/quotes/listeners.h"
#include "shell/mdi/mdihost.h"
#include "shell/quotes/getsymbolform.h"
#include "shell/quotes/quotelistform.h"
#include "shell/quotes/quoterecord.h"
#include "support/testsupport.h"

#include <QComboBox>

namespace {

// A feed as the listeners see it: symbols in `refused` do not connect; the
// values of a symbol are set by the test.
struct TFakeFeed {
  QStringList refused;
  std::map<QString, std::map<int, QString>> values;
  int forcedRefusals = 0;   // connections asked of the user and refused
};

class TFakeListener : public TListener {
public:
  TFakeListener(TResponder* first, TFakeFeed& feed) : TListener(first), feed_(feed) {}
  // The refusal list is read at the moment of the call, so a test fills it before the records are
  // made. Only a forced attempt adds to the count; a quiet one just leaves the listener
  // unconnected.
  void Connect(bool force) override
  {
    connected_ = !feed_.refused.contains(Symbol());
    if (!connected_ && force)
      ++feed_.forcedRefusals;
  }
  // Reads the test's values live and keeps no copy, but the window shows a new value only after
  // NotifyAll. An unknown symbol or field gives an empty string, and the lookups use find so that
  // they add no entries.
  QString FieldText(int32_t field) const override
  {
    const auto s = feed_.values.find(Symbol());
    if (s == feed_.values.end())
      return {};
    const auto v = s->second.find(field);
    return v == s->second.end() ? QString() : v->second;
  }
  QString Description() const override { return Symbol() + QStringLiteral(" Inc"); }

private:
  // Belongs to the fixture, so listeners must not outlive the test object.
  TFakeFeed& feed_;
};

// Gives each test a temporary root, a listener list that makes fake listeners, and message boxes
// that answer themselves. A test sets the feed and writes the files first, then opens the window,
// acts on the grid and reads the files back after closing.
class QuoteListTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The list has to exist before a factory can be set on it.
    InstallQuoteListeners();
    QuoteListeners()->SetFactory([this](TResponder* r) { return std::make_unique<TFakeListener>(r, feed); });
    // Message boxes are recorded and answered here, so none waits for a user. The former responder
    // is kept so that TearDown can put it back.
    previous = SetMessageBoxResponder([this](const TMessageRequest& r) {
      messages << r.text;
      return answer;
    });
  }
  void TearDown() override
  {
    // The order matters: the window shows the record list, and the records are registered with
    // listeners, so each goes before what it uses.
    form.reset();
    list.reset();
    SetMessageBoxResponder(previous);
    FreeQuoteListeners();
  }

  static QString QuotesFile() { return QuoteListFileName(); }
  static QString GridFile() { return QuoteGridFileName(); }
  static void Write(const QString& path, const QByteArray& bytes)
  {
    QFile f(path);
    // A fatal failure here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  // A file that is missing or cannot be opened reads the same as an empty one, so callers that
  // care also check that it exists.
  static QByteArray Read(const QString& path)
  {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static QByteArray QuotesXml(const QStringList& symbols)
  {
    QByteArray text = "<?xml version=\"1.0\"?><Qv5 version=\"5.01\"><quotes>";
    // Symbols go in unescaped, so they must not hold quotes, ampersands or angle brackets.
    for (const QString& s : symbols)
      text += "<quote symbol=\"" + s.toUtf8() + "\"/>";
    return text + "</quotes></Qv5>";
  }
  // The symbols of the file, in file order.
  static QStringList FileSymbols()
  {
    TQuoteRecordList read;
    // With a factory that makes no listeners, reading the file connects nothing. The factory stays
    // in place afterwards, so a test that opens the window again must set the fake one first.
    QuoteListeners()->SetFactory([](TResponder*) { return nullptr; });
    read.LoadFromFile();
    QStringList out;
    for (int i = 0; i < read.Count(); ++i)
      out << read.Get(i)->Symbol();
    return out;
  }

  // Opens the window over the list as the screen manager does.
  TQuoteListForm& Open()
  {
    // The list object is kept over a Close and used again by the next Open. Closing frees its
    // records, so what a reopened window shows has come from the file.
    if (!list)
      list = std::make_unique<TQuoteRecordList>();
    form = std::make_unique<TQuoteListForm>();
    form->SetQuoteList(list.get());
    form->Refresh();
    form->show();
    QApplication::processEvents();
    return *form;
  }
  // Both files have been written, or the failure logged, once this returns, so tests look at them
  // only afterwards.
  void Close()
  {
    form->close();
    form.reset();
  }
  // Rows without a record are skipped, so gaps do not show: AA, an empty row and BB give just AA
  // and BB. Tests that care about the position also look at Cell.
  QStringList GridSymbols() const
  {
    QStringList out;
    for (int row = 0; row < form->Grid()->rowCount(); ++row)
      if (TQuoteRecord* r = form->RecordAt(row))
        out << r->Symbol();
    return out;
  }
  // A cell without an item and a cell with empty text both give an empty string.
  QString Cell(int row, int column) const
  {
    const QTableWidgetItem* i = form->Grid()->item(row, column);
    return i ? i->text() : QString();
  }
  // Gives the first slot that shows the kind, or -1 when none does. Kinds can repeat, so later
  // slots with the same kind are not found.
  int ColumnOfKind(int kind) const
  {
    for (int c = 0; c < kQuoteColumnSlots; ++c)
      if (form->ColumnKind(c) == kind)
        return c;
    return -1;
  }

  // The symbol prompt, once shown, gets the text and OK.
  static void AnswerSymbol(const QString& text, bool* okEnabled = nullptr)
  {
    // Call this before the command that opens the prompt: the prompt is modal and holds up the
    // test, and the timer ticks inside its event loop.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, text, okEnabled] {
      auto* f = qobject_cast<TGetSymbolForm*>(QApplication::activeModalWidget());
      // Ticks that come before the prompt is the active modal window do nothing, and the timer
      // tries again 10 ms later.
      if (!f)
        return;
      // Stopped first so that the prompt is answered once. The timer is freed later rather than
      // here, because this code runs inside its own signal and its captures are still needed
      // below.
      poll->stop();
      poll->deleteLater();
      f->SymbolBox()->setEditText(text);
      if (okEnabled)
        *okEnabled = f->OkButton()->isEnabled();
      // A disabled button ignores clicks, so a refused text has to be ended by rejecting, or the
      // prompt would stay open and the test would hang.
      if (f->OkButton()->isEnabled())
        f->OkButton()->click();
      else
        f->reject();
    });
    poll->start();
  }
  // Right-clicks a cell, then runs a command of the row menu.
  void RunOnCell(int row, int column, TQuoteListForm::TCommand command)
  {
    QTableWidget* g = form->Grid();
    // Four pixels inside the cell's top left corner; the cell has to be scrolled into view for the
    // click to reach it.
    const QPoint at(g->columnViewportPosition(column) + 4, g->rowViewportPosition(row) + 4);
    QTest::mouseClick(g->viewport(), Qt::RightButton, {}, at);
    // The click chooses the cell that the command works on. The menu is then hidden and the
    // command triggered directly, with no need to find its item on screen.
    form->RowMenu()->hide();
    // Triggering a disabled action does nothing, so without this check the test would run on as if
    // the command had been carried out.
    ASSERT_TRUE(form->Command(command)->isEnabled()) << form->Command(command)->text().toStdString();
    form->Command(command)->trigger();
  }
  void Drag(int from, int to)
  {
    QTableWidget* g = form->Grid();
    // Both ends of the drag lie in column 0, the symbol column, and only the row differs. No move
    // event is sent between press and release.
    const int x = g->columnViewportPosition(0) + 4;
    QTest::mousePress(g->viewport(), Qt::LeftButton, {}, QPoint(x, g->rowViewportPosition(from) + 4));
    QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, QPoint(x, g->rowViewportPosition(to) + 4));
  }

  // Members are destroyed in reverse order, so the temporary folder declared first outlives the
  // feed, the list and the window.
  TTempRoot root;
  TLogCapture log;
  TFakeFeed feed;
  QStringList messages;
  int answer = mrYes;
  TMessageBoxResponder previous;
  std::unique_ptr<TQuoteRecordList> list;
  std::unique_ptr<TQuoteListForm> form;
};

// --- The record list and its files ---------------------------------------------

TEST_F(QuoteListTest, RecordsShareListenersAndLeaveThemWhenFreed)
{
  TQuoteRecordList records;
  TQuoteRecord* a = records.Add("ES");
  TQuoteRecord* b = records.Add("ES");
  records.Add("NQ");
  // Three records but two listeners, as both ES records use the same one.
  EXPECT_EQ(QuoteListeners()->Count(), 2);
  EXPECT_EQ(a->Listener(), b->Listener());
  feed.values["ES"][3] = "101.25";
  EXPECT_EQ(a->CellText(3), "101.25");
  // Kinds 33 and 32 do not come from the feed's values, which hold only field 3 here: one is the
  // symbol, the other the listener's description.
  EXPECT_EQ(a->CellText(33), "ES");
  EXPECT_EQ(a->CellText(32), "ES Inc");
  records.Remove(a);
  // The listener stays while one record still uses it and goes with the last.
  EXPECT_NE(QuoteListeners()->Find("ES"), nullptr);
  records.Remove(b);
  EXPECT_EQ(QuoteListeners()->Find("ES"), nullptr);
  records.Clear();
  EXPECT_EQ(QuoteListeners()->Count(), 0);

  // A feed without listeners: unconnected, value cells empty, the symbol shown.
  QuoteListeners()->SetFactory([](TResponder*) { return nullptr; });
  TQuoteRecord* none = records.Add("CL");
  EXPECT_FALSE(none->IsConnected());
  EXPECT_EQ(none->CellText(3), "");
  EXPECT_EQ(none->CellText(32), "");
  // The symbol is held by the record itself, so it shows even without a listener.
  EXPECT_EQ(none->CellText(33), "CL");
}

TEST_F(QuoteListTest, LoadingTheListFile)
{
  const struct {
    const char* name;
    QByteArray file;   // empty: no file
    QStringList symbols;
    bool message;
  } cases[] = {
    {"no file", {}, {}, false},
    {"in file order", QuotesXml({"NQ", "ES", "CL"}), {"NQ", "ES", "CL"}, false},
    {"blank symbols are left out", QuotesXml({"NQ", " ", "ES"}), {"NQ", "ES"}, false},
    {"no quotes element", "<Qv5 version=\"5.01\"/>", {}, false},
    {"not XML", "<Qv5><quotes><quote symbol=\"ES\"", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(QuotesFile());
    // The cases share one folder, so a copy left by an earlier case would spoil the check below.
    QFile::remove(QuotesFile() + ".bad");
    messages.clear();
    if (!c.file.isEmpty())
      Write(QuotesFile(), c.file);
    TQuoteRecordList records;
    // Loading replaces what the list held. This record is in none of the expected results, not
    // even when there is no file.
    records.Add("STALE");
    records.LoadFromFile();
    QStringList read;
    for (int i = 0; i < records.Count(); ++i)
      read << records.Get(i)->Symbol();
    EXPECT_EQ(read, c.symbols);
    EXPECT_EQ(messages, c.message ? QStringList{"error in \"" + QuotesFile() + "\""} : QStringList());
    // Only a file that cannot be parsed gets a copy, and the original stays beside it with the
    // same bytes.
    EXPECT_EQ(QFile::exists(QuotesFile() + ".bad"), c.message);
    if (c.message) {
      EXPECT_EQ(Read(QuotesFile() + ".bad"), c.file);
    }
    if (!c.file.isEmpty()) {
      EXPECT_EQ(Read(QuotesFile()), c.file) << "loading only reads";
    }
  }
}

TEST_F(QuoteListTest, AFirstSymbolThatCannotConnectAsksOnceAndTheRestLoadUnconnected)
{
  Write(QuotesFile(), QuotesXml({"BAD", "ES", "NQ"}));
  feed.refused = {"BAD", "ES", "NQ"};
  TQuoteListForm& f = Open();
  // All three symbols are refused but only forced attempts are counted, so 1 means that no attempt
  // after the first was forced.
  EXPECT_EQ(feed.forcedRefusals, 1);
  ASSERT_EQ(GridSymbols(), QStringList({"BAD", "ES", "NQ"}));
  for (int row = 0; row < 3; ++row) {
    EXPECT_FALSE(f.RecordAt(row)->IsConnected());
    EXPECT_EQ(f.Grid()->item(row, 0)->foreground().color(), QColor(0xC0, 0xC0, 0xC0)) << "grey symbol";
  }
}

TEST_F(QuoteListTest, GridLayoutFile)
{
  // One symbol column and 60 more make 61, and loading keeps the first 50, so the last one kept is
  // L48.
  QByteArray many = "<quoteGrid><columns><column columnType=\"33\" columnHeader=\"Sym\"/>";
  for (int i = 0; i < 60; ++i)
    many += "<column columnType=\"3\" columnHeader=\"L" + QByteArray::number(i) + "\" columnWidth=\"50\"/>";
  many += "</columns></quoteGrid>";
  // A column without attributes loads as kind -1 with an empty heading and a width of 64. Slot 0
  // is made the symbol column whatever the file says: kind 3 there comes back as 33 with the
  // heading "Symbol". Empty width lists are not checked.
  const struct {
    const char* name;
    QByteArray file;
    bool read;
    int count;
    std::vector<int> kinds;    // of the first columns
    QStringList headers;
    std::vector<int> widths;
  } cases[] = {
    {"no file", {}, false, 6, {33, 3, 0, 1, 2, 35}, {"Symbol", "Last", "Open", "High", "Low", "Net"}, {}},
    {"defaults of missing attributes",
     "<quoteGrid><columns><column columnType=\"33\" columnHeader=\"Symbol\" columnWidth=\"80\"/>"
     "<!-- note --><column/>text<column columnType=\"35\"/></columns></quoteGrid>",
     true, 3, {33, -1, 35}, {"Symbol", "", ""}, {80, 64, 64}},
    {"more than 50 columns", many, true, 50, {33, 3}, {"Sym", "L0"}, {64, 50}},
    {"unknown kind kept, first column stays the symbol",
     "<quoteGrid><columns><column columnType=\"3\"/><column columnType=\"777\" columnHeader=\"X\"/>"
     "</columns></quoteGrid>",
     true, 2, {33, 777}, {"Symbol", "X"}, {}},
    {"not XML", "<quoteGrid><columns><column", false, 6, {33, 3}, {"Symbol", "Last"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(GridFile());
    QFile::remove(GridFile() + ".bad");
    if (!c.file.isEmpty())
      Write(GridFile(), c.file);
    // The defaults go in first, so the cases that cannot be read show that the six columns are
    // left as they were.
    std::vector<TQuoteColumn> columns = DefaultQuoteColumns();
    EXPECT_EQ(LoadQuoteGridLayout(GridFile(), columns), c.read);
    ASSERT_EQ(int(columns.size()), c.count);
    for (size_t i = 0; i < c.kinds.size(); ++i) {
      EXPECT_EQ(columns[i].Kind, c.kinds[i]) << i;
      EXPECT_EQ(columns[i].Header, c.headers[qsizetype(i)]) << i;
      if (i < c.widths.size()) {
        EXPECT_EQ(columns[i].Width, c.widths[i]) << i;
      }
    }
    // A copy is made only when there was a file and it failed to load; a missing file leaves none.
    EXPECT_EQ(QFile::exists(GridFile() + ".bad"), !c.file.isEmpty() && !c.read);
  }
}

TEST_F(QuoteListTest, DamagedFilesAreKeptBeforeTheWindowWritesOverThem)
{
  // The first quote is complete and the damage comes after it. The list must still end up empty,
  // so no part of a damaged file is taken over.
  const QByteArray badQuotes = "<Qv5><quotes><quote symbol=\"ES\"/><quote symbol=";
  const QByteArray badGrid = "<quoteGrid><columns><column columnType=\"33\"";
  Write(QuotesFile(), badQuotes);
  Write(GridFile(), badGrid);
  TQuoteListForm& f = Open();
  EXPECT_TRUE(messages.contains("error in \"" + QuotesFile() + "\""));
  EXPECT_EQ(ColumnOfKind(35), 5) << "the default columns stay";
  EXPECT_EQ(f.QuoteList()->Count(), 0);
  // Closing writes both files anew, so the damaged bytes survive only if they were copied before
  // this.
  Close();
  EXPECT_EQ(Read(QuotesFile() + ".bad"), badQuotes);
  EXPECT_EQ(Read(GridFile() + ".bad"), badGrid);
  EXPECT_NE(Read(QuotesFile()), badQuotes) << "the window saved its own list";
  // Starts empty, so the six columns counted below can only have come from the saved file.
  std::vector<TQuoteColumn> saved;
  EXPECT_TRUE(LoadQuoteGridLayout(GridFile(), saved));
  EXPECT_EQ(saved.size(), 6u);
}

TEST_F(QuoteListTest, UnwritableFilesAreLogged)
{
  // The window opens before the folders exist, so only saving runs into them.
  TQuoteListForm& f = Open();
  (void)f;
  // Folders where the files go: neither can be written.
  QDir().mkpath(QuotesFile());
  QDir().mkpath(GridFile());
  list->Add("ES");
  Close();
  EXPECT_TRUE(log.Contains("Unable to save Quote list. \"quotes.qv\" may be Read Only, or open in another application"));
  EXPECT_TRUE(log.Contains(
      "Unable to save Quote grid layout. \"QuoteGrid.qv\" may be Read Only, or open in another application"));
  EXPECT_EQ(list->Count(), 0) << "the records are freed all the same";
}

// --- Rows -------------------------------------------------------------------------

TEST_F(QuoteListTest, TypedSymbolsAreUpperCasedStoredAndRemembered)
{
  TQuoteListForm& f = Open();
  EXPECT_EQ(f.windowTitle(), "Quote");
  // Starts true, so the false checked below must have been set at the prompt.
  bool okEnabled = true;
  AnswerSymbol("   ", &okEnabled);
  RunOnCell(0, 0, TQuoteListForm::cmAdd);
  EXPECT_FALSE(okEnabled) << "OK waits for a symbol";
  EXPECT_EQ(list->Count(), 0);

  AnswerSymbol("  es ");
  RunOnCell(0, 0, TQuoteListForm::cmAdd);
  ASSERT_EQ(GridSymbols(), QStringList{"ES"});
  EXPECT_EQ(Cell(0, 0), "ES");
  EXPECT_EQ(f.Grid()->currentRow(), 0);
  QStringList recent;
  // The typed text was trimmed and upper-cased before it was remembered. value(0) gives an empty
  // string if nothing was stored, so the check fails without a crash.
  LoadIniList("Symbols", recent);
  EXPECT_EQ(recent.value(0), "ES");

  // Enter adds below the nearest symbol above the current row.
  f.Grid()->setCurrentCell(7, 2);
  AnswerSymbol("nq");
  QTest::keyClick(f.Grid(), Qt::Key_Return);
  EXPECT_EQ(GridSymbols(), QStringList({"ES", "NQ"}));
  // Row 7 was current and the only symbol was in row 0, so the new one lands in row 1 and not in
  // row 8.
  EXPECT_EQ(Cell(1, 0), "NQ");
  Close();
  EXPECT_EQ(FileSymbols(), QStringList({"ES", "NQ"}));
}

TEST_F(QuoteListTest, RowOrderAfterInsertAboveAndADragSurvivesReopening)
{
  Write(QuotesFile(), QuotesXml({"AA", "BB", "CC"}));
  TQuoteListForm& f = Open();
  f.Grid()->setCurrentCell(1, 0);
  // Brings the command texts in line with the current cell without opening the menu.
  f.UpdateCommands();
  EXPECT_EQ(f.Command(TQuoteListForm::cmInsertAbove)->text(), "Insert symbol above \"BB\"");
  AnswerSymbol("xx");
  RunOnCell(1, 0, TQuoteListForm::cmInsertAbove);
  ASSERT_EQ(GridSymbols(), QStringList({"AA", "XX", "BB", "CC"}));
  // A drag moves the row to the target and does not swap the two: CC goes to row 0 and the others
  // go down by one.
  Drag(3, 0);
  ASSERT_EQ(GridSymbols(), QStringList({"CC", "AA", "XX", "BB"}));
  // Going down, the row ends at the target itself: AA leaves row 1 for row 3, and XX and BB move
  // up by one.
  Drag(1, 3);
  ASSERT_EQ(GridSymbols(), QStringList({"CC", "XX", "BB", "AA"}));
  Drag(8, 0);   // an empty row does not move
  const QStringList shown = GridSymbols();
  // One row more than at the start, for the symbol inserted; the drags change the order but not
  // the number of rows.
  EXPECT_EQ(f.Grid()->rowCount(), TQuoteListForm::kStartRows + 1);
  Close();
  EXPECT_EQ(FileSymbols(), shown);
  // FileSymbols has left a factory that makes no listeners, so the fake one is put back before the
  // window opens again.
  QuoteListeners()->SetFactory([this](TResponder* r) { return std::make_unique<TFakeListener>(r, feed); });
  Open();
  EXPECT_EQ(GridSymbols(), shown);
}

TEST_F(QuoteListTest, DeletingSymbols)
{
  Write(QuotesFile(), QuotesXml({"AA", "BB", "CC"}));
  TQuoteListForm& f = Open();
  const int rows = f.Grid()->rowCount();
  f.Grid()->setCurrentCell(1, 0);
  f.UpdateCommands();
  EXPECT_EQ(f.Command(TQuoteListForm::cmDelete)->text(), "Delete symbol \"BB\"");
  RunOnCell(1, 0, TQuoteListForm::cmDelete);
  EXPECT_EQ(GridSymbols(), QStringList({"AA", "CC"}));
  EXPECT_EQ(f.Grid()->rowCount(), rows) << "an empty row takes its place";
  // The deleted record was the only one on BB, so its listener has gone too.
  EXPECT_EQ(QuoteListeners()->Find("BB"), nullptr);

  // On an empty row, and from the heading, there is nothing to delete.
  f.Grid()->setCurrentCell(10, 0);
  f.UpdateCommands();
  EXPECT_FALSE(f.Command(TQuoteListForm::cmDelete)->isEnabled());
  EXPECT_FALSE(f.Command(TQuoteListForm::cmInsertAbove)->isEnabled());
  QHeaderView* header = f.Grid()->horizontalHeader();
  f.Grid()->setCurrentCell(0, 0);
  // Emits the heading's menu request directly. The current cell is on the row of AA, yet deleting
  // is off, because the menu was asked for from a heading and not from a row.
  emit header->customContextMenuRequested(QPoint(header->sectionViewportPosition(1) + 3, 3));
  f.RowMenu()->hide();
  EXPECT_FALSE(f.Command(TQuoteListForm::cmDelete)->isEnabled());
  EXPECT_EQ(f.Command(TQuoteListForm::cmDelete)->text(), "Delete symbol");

  // The answer given to the question decides: No keeps both symbols, and Yes further down removes
  // them.
  answer = mrNo;
  RunOnCell(0, 1, TQuoteListForm::cmDeleteAll);
  EXPECT_EQ(list->Count(), 2);
  EXPECT_TRUE(messages.contains("Are you sure you want to\n\rdelete \"all quotes\"?"));
  answer = mrYes;
  RunOnCell(0, 1, TQuoteListForm::cmDeleteAll);
  EXPECT_EQ(list->Count(), 0);
  EXPECT_TRUE(GridSymbols().isEmpty());
  EXPECT_EQ(QuoteListeners()->Count(), 0);
  f.UpdateCommands();
  EXPECT_FALSE(f.Command(TQuoteListForm::cmDeleteAll)->isEnabled());
}

TEST_F(QuoteListTest, AChangeFromTheFeedRefillsItsRowWithItsColours)
{
  Write(QuotesFile(), QuotesXml({"AA", "BB"}));
  Write(GridFile(), "<quoteGrid><columns><column columnType=\"33\" columnHeader=\"Symbol\"/>"
                    "<column columnType=\"3\" columnHeader=\"Last\"/><column columnType=\"35\" columnHeader=\"Net\"/>"
                    "<column columnType=\"34\" columnHeader=\"Tick\"/></columns></quoteGrid>");
  feed.values["AA"][34] = "+";
  TQuoteListForm& f = Open();
  const int last = ColumnOfKind(3), net = ColumnOfKind(35);
  ASSERT_GT(last, 0);
  ASSERT_GT(net, 0);
  EXPECT_EQ(f.Grid()->item(0, ColumnOfKind(34))->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
  EXPECT_EQ(f.Grid()->item(0, last)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
  // The sign of the net value picks the background: below zero red, above zero green. Zero in
  // either spelling and text that is not a number stay white.
  const struct {
    QString netText;
    QColor back;
  } cases[] = {
    {"-1.25", Qt::red}, {"0.50", Qt::green}, {"0", Qt::white}, {"0.00", Qt::white}, {"n/a", Qt::white},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.netText.toStdString());
    // Makes a text that differs in each case, such as "12.-1.25". It is no valid number, and the
    // cell has to show it unchanged.
    feed.values["BB"][3] = "12." + c.netText;
    feed.values["BB"][35] = c.netText;
    // Changing the map alone does not reach the grid; this call is what makes the row refill.
    QuoteListeners()->Find("BB")->NotifyAll();
    EXPECT_EQ(Cell(1, last), "12." + c.netText);
    EXPECT_EQ(Cell(1, net), c.netText);
    EXPECT_EQ(f.Grid()->item(1, net)->background().color(), c.back);
    EXPECT_EQ(f.Grid()->item(1, net)->data(Qt::ToolTipRole).toString(), c.netText) << "the hint is the text";
    EXPECT_EQ(Cell(0, last), "") << "the other row is left alone";
  }
  const QTableWidgetItem* symbol = f.Grid()->item(1, 0);
  EXPECT_EQ(symbol->background().color(), QColor(0xFF, 0xFF, 0xE8));
  EXPECT_EQ(symbol->foreground().color(), QColor(Qt::black));
  EXPECT_FALSE(symbol->flags() & Qt::ItemIsEditable);

  // A click on a symbol cell hands the symbol on; other cells do not.
  QStringList clicked;
  QObject::connect(&f, &TQuoteListForm::SymbolClicked, [&clicked](const QString& s) { clicked << s; });
  QTest::mouseClick(f.Grid()->viewport(), Qt::LeftButton, {}, QPoint(4, f.Grid()->rowViewportPosition(1) + 4));
  QTest::mouseClick(f.Grid()->viewport(), Qt::LeftButton, {},
                    QPoint(f.Grid()->columnViewportPosition(last) + 4, f.Grid()->rowViewportPosition(0) + 4));
  // Row 5 holds no symbol, so a click in its symbol column reports nothing.
  QTest::mouseClick(f.Grid()->viewport(), Qt::LeftButton, {}, QPoint(4, f.Grid()->rowViewportPosition(5) + 4));
  EXPECT_EQ(clicked, QStringList{"BB"});

  // A moved row still takes its own changes.
  Drag(1, 0);
  feed.values["BB"][3] = "99";
  // BB is now in row 0, so the change has to follow the record and not the row it was loaded into.
  QuoteListeners()->Find("BB")->NotifyAll();
  EXPECT_EQ(Cell(0, last), "99");
}

// --- Columns ----------------------------------------------------------------------

TEST_F(QuoteListTest, TheSymbolColumnCanBeNeitherChangedNorDeleted)
{
  // The list is empty here, so these commands depend on the column of the current cell and need no
  // symbol in its row.
  TQuoteListForm& f = Open();
  f.Grid()->setCurrentCell(0, 0);
  f.UpdateCommands();
  EXPECT_FALSE(f.Command(TQuoteListForm::cmChangeColumn)->isEnabled());
  EXPECT_EQ(f.Command(TQuoteListForm::cmChangeColumn)->text(), "Cannot change \"Symbol\" column");
  EXPECT_FALSE(f.Command(TQuoteListForm::cmDeleteColumn)->isEnabled());
  EXPECT_EQ(f.Command(TQuoteListForm::cmDeleteColumn)->text(), "Cannot delete \"Symbol\" column");
  EXPECT_TRUE(f.Command(TQuoteListForm::cmAddColumn)->isEnabled());
  EXPECT_EQ(f.Command(TQuoteListForm::cmAddColumn)->text(), "Add column after \"Symbol\"");
  // Nor moved: a heading dragged onto it, or it dragged away, goes back.
  f.Grid()->horizontalHeader()->moveSection(3, 0);
  f.Grid()->horizontalHeader()->moveSection(0, 2);
  EXPECT_EQ(f.ColumnKind(0), 33);
  // The kind alone would not show that the view was restored; this checks that the heading in
  // first place is slot 0 again.
  EXPECT_EQ(f.Grid()->horizontalHeader()->logicalIndex(0), 0);
}

TEST_F(QuoteListTest, ColumnChangesFollowTheMenuAndTheHeadingsAndAreSaved)
{
  Write(QuotesFile(), QuotesXml({"ES"}));
  feed.values["ES"] = {{0, "1"}, {1, "2"}, {2, "3"}, {3, "4"}, {10, "5,000"}, {35, "-1"}};
  TQuoteListForm& f = Open();
  // Change column 1 (Last) to Volume.
  RunOnCell(0, 1, TQuoteListForm::cmChangeColumn);
  // The command opens the column menu. It is hidden, and the kind is chosen by triggering its
  // item, which acts on the column clicked before.
  f.ColumnMenu()->hide();
  ASSERT_NE(f.ColumnItem(10), nullptr);
  f.ColumnItem(10)->trigger();
  EXPECT_EQ(f.ColumnKind(1), 10);
  EXPECT_EQ(f.Grid()->horizontalHeaderItem(1)->text(), "Volume");
  // Add Last after Open (slot 2).
  RunOnCell(0, 2, TQuoteListForm::cmAddColumn);
  f.ColumnMenu()->hide();
  f.ColumnItem(3)->trigger();
  EXPECT_EQ(f.ColumnKind(3), 3);
  EXPECT_EQ(f.ColumnKind(4), 1) << "the kinds to its right move one slot right";
  // Delete High.
  RunOnCell(0, 4, TQuoteListForm::cmDeleteColumn);
  EXPECT_EQ(f.ColumnKind(4), 2);
  // Drag the heading of Net (slot 5) to slot 1.
  f.Grid()->horizontalHeader()->moveSection(5, 1);
  // Moving a section in Qt changes only the view, which would put logical column 5 in place 1. The
  // window moves the kinds instead and restores the heading order, so a slot number is also a
  // position on screen.
  EXPECT_EQ(f.Grid()->horizontalHeader()->logicalIndex(1), 1) << "slots stay in view order";
  // Set after the move, so the width belongs to Net and has to come back with it from the file.
  f.Grid()->setColumnWidth(1, 91);
  // Step by step from 33, 3, 0, 1, 2, 35: the change gives 33, 10, 0, 1, 2, 35; the addition 33,
  // 10, 0, 3, 1, 2, 35; the deletion 33, 10, 0, 3, 2, 35; and the drag 33, 35, 10, 0, 3, 2. The
  // final -1 is the first unused slot.
  const std::vector<int> expected = {33, 35, 10, 0, 3, 2, -1};
  for (int c = 0; c < int(expected.size()); ++c)
    EXPECT_EQ(f.ColumnKind(c), expected[size_t(c)]) << c;
  // Unused slots remain columns of the grid, so the count does not follow the number of kinds
  // shown.
  EXPECT_EQ(f.Grid()->columnCount(), kQuoteColumnSlots);
  Close();

  // The bid and ask fields are never offered; the QuoteCom-only ones not on this feed.
  TQuoteListForm& again = Open();
  for (int c = 0; c < int(expected.size()); ++c)
    EXPECT_EQ(again.ColumnKind(c), expected[size_t(c)]) << c;
  EXPECT_EQ(again.Grid()->columnWidth(1), 91);
  // Opening fills the cells from the feed at once, with no notification needed.
  EXPECT_EQ(Cell(0, 2), "5,000");
  EXPECT_EQ(Cell(0, 1), "-1");
  for (int kind : {6, 7, 12, 13, 14})
    EXPECT_EQ(again.ColumnItem(kind), nullptr) << kind;
  // These kinds do have menu items, which are only hidden on this feed, while the kinds above have
  // no item at all.
  for (int kind : {4, 27, 36, 59, 32, 34, 11})
    EXPECT_FALSE(again.ColumnItem(kind)->isVisible()) << kind;
  for (int kind : {33, 0, 1, 2, 3, 10, 35})
    EXPECT_TRUE(again.ColumnItem(kind)->isVisible()) << kind;
}

// The shell as the window sees it: the configured feed, and what it was told.
class TRecordingHost : public TMdiHost {
public:
  int32_t ConfiguredFeedKind() const override { return feed; }
  void SetActiveChartBox(TQvChartBox* box) override
  {
    ++cleared;
    active = box;
  }
  void RefreshCommands() override { ++refreshed; }
  int32_t feed = 0;
  int cleared = 0, refreshed = 0;
  // A pointer that is not null and is never followed, so a null seen later proves that the window
  // made the call.
  TQvChartBox* active = reinterpret_cast<TQvChartBox*>(1);
};

TEST_F(QuoteListTest, TheFeedDecidesTheColumnMenuAndTheShellIsToldNoChartIsActive)
{
  for (const int32_t feedKind : {1, 2}) {
    SCOPED_TRACE(feedKind);
    // Declared before the window, so it is destroyed after it.
    TRecordingHost host;
    host.feed = feedKind;
    TQuoteListForm f;
    f.SetScreenManager(&host);
    // The window has no record list and is not shown. An action's visible flag can be read all the
    // same, without its menu being on screen.
    f.Refresh();
    EXPECT_EQ(host.active, nullptr);
    EXPECT_GE(host.cleared, 1);
    EXPECT_GE(host.refreshed, 1);
    for (int kind : {4, 27, 36, 59, 32, 34, 11})
      EXPECT_EQ(f.ColumnItem(kind)->isVisible(), feedKind == 1) << kind;
    for (int kind : {6, 7, 12, 13, 14})
      EXPECT_EQ(f.ColumnItem(kind), nullptr) << kind;
    f.SetScreenManager(nullptr);
  }
}

TEST_F(QuoteListTest, WithAllFiftySlotsUsedAddColumnFindsNone)
{
  QByteArray full = "<quoteGrid><columns>";
  // Fills slots 0 to 49 with the headings C0 to C49, the symbol first and kind 3 in the rest, so a
  // shift would show in the last heading.
  for (int i = 0; i < kQuoteColumnSlots; ++i)
    full += "<column columnType=\"" + QByteArray(i == 0 ? "33" : "3") + "\" columnHeader=\"C" + QByteArray::number(i) +
            "\"/>";
  Write(GridFile(), full + "</columns></quoteGrid>");
  TQuoteListForm& f = Open();
  RunOnCell(0, 3, TQuoteListForm::cmAddColumn);
  f.ColumnMenu()->hide();
  // Kind 0 would have gone into slot 4. The command was enabled, so the lack of room is reported
  // only once a kind is chosen, and slot 4 keeps kind 3.
  f.ColumnItem(0)->trigger();
  EXPECT_EQ(messages, QStringList{"No Columns available"});
  EXPECT_EQ(f.ColumnKind(4), 3);
  EXPECT_EQ(f.Grid()->horizontalHeaderItem(kQuoteColumnSlots - 1)->text(), "C49") << "nothing fell off";
  f.Grid()->setCurrentCell(0, kQuoteColumnSlots - 1);
  f.UpdateCommands();
  EXPECT_FALSE(f.Command(TQuoteListForm::cmAddColumn)->isEnabled()) << "not after the last slot";
}

TEST_F(QuoteListTest, SortingOnTheSymbolColumnPutsEmptyRowsLast)
{
  // The lower-case symbol tests two things: loading keeps the case as it is in the file, and
  // sorting ignores it. A plain character comparison would put "es" after "NQ".
  Write(QuotesFile(), QuotesXml({"NQ", "es", "CL"}));
  TQuoteListForm& f = Open();
  f.MoveRow(2, 6);   // a gap between the symbols
  f.SortRows(0, Qt::AscendingOrder);
  EXPECT_EQ(GridSymbols(), QStringList({"CL", "es", "NQ"}));
  // GridSymbols skips empty rows, so this check is the one that shows the gap has closed.
  EXPECT_EQ(Cell(2, 0), "NQ");
  f.SortRows(0, Qt::DescendingOrder);
  // Descending order does not bring the empty rows to the top; they stay below the symbols.
  EXPECT_EQ(Cell(0, 0), "NQ");
  EXPECT_EQ(Cell(2, 0), "CL");
  f.SortRows(ColumnOfKind(3), Qt::AscendingOrder);   // not a sortable column
  // Sorting on the Last column did nothing, so the rows keep their descending order, which is also
  // what closing saves.
  EXPECT_EQ(Cell(0, 0), "NQ");
  Close();
  EXPECT_EQ(FileSymbols(), QStringList({"NQ", "es", "CL"}));
}

}  // namespace
