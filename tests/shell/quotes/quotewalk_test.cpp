// The demo installation on its simulated eSignal feed: "Quote" opened from the
// screen manager shows quotes that follow the clock, and the columns and row
// order the user made come back when it opens again.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <QComboBox>

#include "core/settings/qvinifile.h"
#include "core/time/timeconverter.h"
#include "feeds/esignal/dbc.h"
#include "feeds/esignal/esignal.h"
#include "feeds/esignal/symbolsettingsform.h"
#include "shell/quotes/getsymbolform.h"
#include "shell/quotes/quotelistform.h"
#include "tests/shell/esignaldemofixture.h"
#include "shell/main/livepanel.h"
#include <QToolButton>

#if defined(TESS_FEEDSIM) && defined(TESS_PRICEGEN)
namespace {

const TDateTime kStartUtc = kESignalWalkStartUtc;

class QuoteWalk : public TESignalWalkTest {
protected:
  void SetUp() override { SetUpESignalDemo("quotes"); }
  // Answers the modal windows that adding a symbol shows: the symbol prompt
  // gets the text, "Symbol Settings" assigns the exchange.
  static void AnswerAdd(const QString& symbol, const QString& exchange)
  {
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, symbol, exchange] {
      QWidget* modal = QApplication::activeModalWidget();
      // Answering the symbol prompt leaves the poll running, since "Symbol Settings" is expected
      // next; only that second window stops it.
      if (auto* f = qobject_cast<TGetSymbolForm*>(modal)) {
        f->SymbolBox()->setEditText(symbol);
        f->grab().save(QDir::tempPath() + "/quote-walk-symbol.png");
        f->OkButton()->click();
      } else if (auto* s = dynamic_cast<TSymbolSettingsForm*>(modal)) {
        poll->stop();
        poll->deleteLater();
        AssignExchange(*s, exchange);
        s->accept();
      }
    });
    poll->start();
    // The poll is the shot's context object, so the shot is dropped if the poll is already gone.
    // It therefore only ends a poll that hasn't met "Symbol Settings" within 15 seconds.
    QTimer::singleShot(15000, poll, [poll] { poll->deleteLater(); });
  }
  static QString Cell(TQuoteListForm& f, int row, int column)
  {
    // A cell that has no item reads as an empty string, the same as an item without text, so the
    // checks for emptiness cover both.
    const QTableWidgetItem* i = f.Grid()->item(row, column);
    return i ? i->text() : QString();
  }
  static void RunOnCell(TQuoteListForm& f, int row, int column, TQuoteListForm::TCommand command)
  {
    QTableWidget* g = f.Grid();
    // The command itself is given no row or column. The right click, 4 pixels inside the cell's
    // corner in viewport coordinates, is what names the cell it works on.
    QTest::mouseClick(g->viewport(), Qt::RightButton, {},
                      QPoint(g->columnViewportPosition(column) + 4, g->rowViewportPosition(row) + 4));
    f.RowMenu()->grab().save(QDir::tempPath() + "/quote-walk-rowmenu.png");
    // Triggering an action directly doesn't close the menu it sits in, so the popup is put away by
    // hand before the command opens anything.
    f.RowMenu()->hide();
    f.Command(command)->trigger();
  }
};

TEST_F(QuoteWalk, QuotesFollowTheFeedAndTheLayoutAndRowOrderComeBack)
{
  yesTo = "Connect to eSignal?";
  TTessalineMainForm& main = Start();
  ASSERT_NE(ESignal(), nullptr);
  ASSERT_NE(main.QuoteRecords(), nullptr);
  TScreenManager* screen = main.ScreenManager();
  main.LivePanel()->QuoteListButton()->click();
  Settle();
  TQuoteListForm* f = main.findChild<TQuoteListForm*>();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), "Quote");

  AnswerAdd("es", "CME Day Session");
  RunOnCell(*f, 0, 0, TQuoteListForm::cmAdd);
  AnswerAdd("nq", "CME Day Session");
  RunOnCell(*f, 0, 0, TQuoteListForm::cmAdd);
  // The symbols were typed in lower case and are listed in upper case. Both adds were started from
  // row 0, and the second symbol still lands below the first.
  ASSERT_EQ(Cell(*f, 0, 0), "ES");
  ASSERT_EQ(Cell(*f, 1, 0), "NQ");
  ASSERT_TRUE(f->RecordAt(0)->IsConnected());
  QTest::mouseClick(f->Grid()->viewport(), Qt::LeftButton, {}, QPoint(4, f->Grid()->rowViewportPosition(1) + 4));
  EXPECT_EQ(main.LivePanel()->SymbolText(), "NQ");

  // Last (column 1) follows the clock.
  QStringList seen;
  for (int m = 1; m <= 6; ++m) {
    // A TDateTime counts days, so m / 1440.0 is m minutes: the loop steps through minutes 1 to 6
    // after the start. The condition given to the wait never holds, so each step gets its full 300
    // ms for quotes to arrive.
    SetClockUtc(kStartUtc + m / 1440.0);
    WaitLocally(300, [] { return false; });
    seen << Cell(*f, 0, 1);
  }
  // Empty readings go first, or a blank cell followed by one price would pass as two different
  // values.
  seen.removeAll(QString());
  seen.removeDuplicates();
  EXPECT_GE(seen.size(), 2) << seen.join(' ').toStdString();
  EXPECT_FALSE(Cell(*f, 1, 1).isEmpty());
  f->grab().save(QDir::tempPath() + "/quote-walk-live.png");

  // Volume in place of Open (column 2), NQ dragged above ES.
  RunOnCell(*f, 0, 2, TQuoteListForm::cmChangeColumn);
  f->ColumnMenu()->hide();
  f->ColumnItem(10)->trigger();
  // Taking the section at 2 to position 4 shifts the two behind it one place left. The new
  // column's kind 10 therefore ends at index 4, with kinds 1 and 2 at indexes 2 and 3, as the list
  // below expects.
  f->Grid()->horizontalHeader()->moveSection(2, 4);
  QTableWidget* g = f->Grid();
  // A press on row 1 and a release on row 0, with no move event between them, have to be enough
  // for the row drag.
  QTest::mousePress(g->viewport(), Qt::LeftButton, {}, QPoint(4, g->rowViewportPosition(1) + 4));
  QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, QPoint(4, g->rowViewportPosition(0) + 4));
  ASSERT_EQ(Cell(*f, 0, 0), "NQ");
  const std::vector<int> kinds = {33, 3, 1, 2, 10, 35};
  for (int c = 0; c < 6; ++c)
    ASSERT_EQ(f->ColumnKind(c), kinds[size_t(c)]) << c;

  // The toggle closes it; opening again brings both back, and its place.
  f->setGeometry(30, 40, 560, 300);
  Settle();
  // ShowQuoteList works as a toggle: with the window open it closes it and returns null, and the
  // next call opens a window and returns it. The old pointer must not be used in between.
  EXPECT_EQ(screen->ShowQuoteList(), nullptr);
  Settle();
  // The default of -1 tells a width that was never written from a wrong one.
  EXPECT_EQ(ReadGlobalInt("quoteWindow", "Width", -1), 560);
  EXPECT_EQ(main.QuoteRecords()->Count(), 0) << "the records go with the window";
  f = qobject_cast<TQuoteListForm*>(screen->ShowQuoteList());
  ASSERT_NE(f, nullptr);
  Settle();
  EXPECT_EQ(f->geometry(), QRect(30, 40, 560, 300));
  EXPECT_EQ(Cell(*f, 0, 0), "NQ");
  EXPECT_EQ(Cell(*f, 1, 0), "ES");
  for (int c = 0; c < 6; ++c)
    EXPECT_EQ(f->ColumnKind(c), kinds[size_t(c)]) << c;
  // Header items are looked up by logical index, so the reopened grid holds Volume in column 4
  // itself; the cell check on column 4 below relies on that.
  EXPECT_EQ(f->Grid()->horizontalHeaderItem(4)->text(), "Volume");
  // Minute 8 lies past the last minute the first window saw, so the reopened window's own records
  // have to pick up the feed.
  SetClockUtc(kStartUtc + 8 / 1440.0);
  WaitLocally(400, [] { return false; });
  EXPECT_FALSE(Cell(*f, 0, 1).isEmpty());
  EXPECT_FALSE(Cell(*f, 1, 4).isEmpty());
  f->grab().save(QDir::tempPath() + "/quote-walk-reopened.png");
  main.grab().save(QDir::tempPath() + "/quote-walk-main.png");
}

}  // namespace
#endif
