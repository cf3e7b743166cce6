#pragma once
// A chart box over a price file of turning bars in a temporary root, with
// helpers for the swing managers, the message boxes and the update wait.

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "core/files/directories.h"
#include "core/log/messagebox.h"
#include "core/store/recordstore.h"
#include "platform/dataset.h"
#include "support/chartboxfixture.h"
#include "timing/dialogs/swingupdateform.h"
#include "timing/swings/atrswings.h"
#include "timing/swings/manualswings.h"
#include "timing/swingsfixture.h"

// THLC bars on weekdays from Monday 2024-01-01.
inline std::vector<TFixtureBar> FixtureBars(const std::vector<THLC>& bars, TDateTime first = 45292.0)
{
  const std::vector<TDateTime> days = Weekdays(first, int(bars.size()));
  std::vector<TFixtureBar> out;
  for (size_t i = 0; i < bars.size(); ++i)
    out.push_back({days[i], bars[i].close, bars[i].high, bars[i].low, bars[i].close});
  return out;
}

// Answers every message box and question with `answer`, recording the texts.
struct TAnswers {
  explicit TAnswers(int answer = mrOk)
  {
    previous = SetMessageBoxResponder([this, answer](const TMessageRequest& r) {
      texts.push_back(r.text);
      return answer;
    });
  }
  ~TAnswers() { SetMessageBoxResponder(previous); }
  std::vector<QString> texts;
  TMessageBoxResponder previous;
};

inline int RowCount(const QString& table, const char* field = nullptr, int32_t value = 0)
{
  TDbSession s(GetDbDir());
  OpenStoreTable(s, table);
  TDataSet ds(s, table);
  if (field)
    ds.SetFilter(QString::fromLatin1(field), value);
  ds.Open();
  return ds.RecordCount();
}

// Fails the running test, instead of hanging, when a wait does not end: the
// update window is answered after `ms`, and the program stops a while later.
class TWatchdog {
public:
  explicit TWatchdog(int ms = 4000)
  {
    soft_.setSingleShot(true);
    QObject::connect(&soft_, &QTimer::timeout, [] {
      ADD_FAILURE() << "the wait did not end";
      if (TfrmSwingUpdate* f = TfrmSwingUpdate::Existing())
        f->done(QDialog::Rejected);
    });
    soft_.start(ms);
    hard_.setSingleShot(true);
    QObject::connect(&hard_, &QTimer::timeout, [] {
      std::fprintf(stderr, "watchdog: a wait hangs\n");
      std::_Exit(1);
    });
    hard_.start(ms * 3);
  }

private:
  QTimer soft_, hard_;
};

class TSwingBoxTest : public TChartBoxFixture {
protected:
  void OpenTurns(int repeats = 3)
  {
    std::vector<THLC> bars;
    for (int r = 0; r < repeats; ++r)
      for (const THLC& b : Turns())
        bars.push_back(b);
    Open(FixtureBars(bars), 600, 300);
  }

  TManualSwings& Manual() { return *box_->ManualSwings(); }

  // A manual primary (or reference) built from the percent definition.
  void Build(bool primary, float pct = 10, int32_t minBars = 1, bool closes = false)
  {
    TSwingParams p;
    p.MinBars = minBars;
    p.SwingPct = pct;
    p.UpdateMinBars = minBars;
    p.UpdatePct = pct;
    p.UseCloses = closes;
    Manual().ApplyDefinition(chartNo_, 'D', primary, p);
  }
};
