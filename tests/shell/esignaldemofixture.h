#pragma once
// The demo installation on the simulated eSignal feed, for the walks that go
// through it: the simulator on a private socket, the feed's clock, and the
// "Symbol Settings" answer an unknown symbol asks for.

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/time/dateutils.h"
#include "core/time/timeconverter.h"
#include "feeds/esignal/dbc.h"
#include "feeds/esignal/esignal.h"
#include "feeds/esignal/symbolsettingsform.h"
#include "tests/shell/demofixture.h"

#ifdef TESS_FEEDSIM
// 10:02:30 in Chicago on a Wednesday.
inline const TDateTime kESignalWalkStartUtc = EncodeDateTime(2024, 3, 6, 16, 2, 30);

class TESignalWalkTest : public ::testing::Test, public TDemoFixture {
protected:
  // The demo with the simulator where its WinRos.Ini looks for it, the clock
  // at the start. Skips the test when the demo cannot be made.
  void SetUpESignalDemo(const QString& socketStem)
  {
    QString why;
    if (!MakeDemo(why))
      GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(InstallFeedSimulator());
    UseESignalSimulator(socketStem);
    SetClockUtc(kESignalWalkStartUtc);
  }
  void TearDown() override
  {
    FreeESignalFacade();
    SetManualClock(0);
    SetGlobalOffsetMinutes(0);
  }
  // The program's clock at utc and the feed's at the local time of it.
  static void SetClockUtc(TDateTime utc)
  {
    SetManualClock(utc);
    const TDateTime local = utc - LocalFeedOffsetMinutes() / kMinutesPerDay;
    if (ESignal())
      AdvanceFeedClock(local);
    else
      SetManualClock(local);
  }
  // Assigns the symbol to the exchange through the dialog's buttons.
  static void AssignExchange(TSymbolSettingsForm& f, const QString& exchange)
  {
    const auto found = f.Exchanges()->findItems(exchange, Qt::MatchExactly);
    if (!found.isEmpty())
      f.Exchanges()->setCurrentItem(found.front());
    for (QPushButton* b : f.findChildren<QPushButton*>())
      if (b->text() == "Add")
        b->click();
  }
  // Answers the next "Symbol Settings" with the exchange; `asked` counts it.
  // `shot` names a picture of the dialog to keep (empty: none).
  static void AssignWhenAsked(const QString& exchange, int& asked, const QString& shot = QString())
  {
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, exchange, shot, &asked] {
      auto* f = dynamic_cast<TSymbolSettingsForm*>(QApplication::activeModalWidget());
      if (!f)
        return;
      poll->stop();
      poll->deleteLater();
      ++asked;
      AssignExchange(*f, exchange);
      if (!shot.isEmpty())
        f->grab().save(shot);
      f->accept();
    });
    poll->start();
  }
};
#endif
