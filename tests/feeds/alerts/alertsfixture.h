#pragma once
// Alerts over a temporary root with a chart box, a recording screen, sound
// player and mail sender, and message boxes answered by the test.

#include <QApplication>
#include <QCoreApplication>
#include <QMutex>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "core/log/messages.h"
#include "feeds/alertlist.h"
#include "support/chartboxfixture.h"

class TRecordingScreen : public TAlertScreen {
public:
  void NotifyAlertsChanged() override { ++notified; }
  bool HasChartFor(const QString& symbol, const QString& interval) const override
  {
    return openCharts.count({symbol, interval}) > 0;
  }
  bool HasChartById(const QString& id) const override { return openIds.count(id) > 0; }
  bool ShowChartById(const QString& id) override
  {
    shownIds.push_back(id);
    return HasChartById(id);
  }
  void StopAutoFlip() override { ++autoFlipStops; }
  void FlashAlertButton() override { ++flashes; }

  int notified = 0, autoFlipStops = 0, flashes = 0;
  std::set<std::pair<QString, QString>> openCharts;
  std::set<QString> openIds;
  std::vector<QString> shownIds;
};

class TRecordingPlayer : public TAlertSoundPlayer {
public:
  explicit TRecordingPlayer(std::vector<QString>* played) : played_(played) {}
  void Play(const QString& path) override { played_->push_back(path); }

private:
  std::vector<QString>* played_;
};

struct TSentMail {
  QString address, subject, body;
};

class TAlertsFixture : public TChartBoxFixture {
protected:
  void SetUp() override
  {
    FreeAlertNamespace();
    SetAlertSoundPlayer(std::make_unique<TRecordingPlayer>(&played));
    SetAlertMailSender([this](const QString& a, const QString& s, const QString& b) {
      QMutexLocker lock(&mailLock);
      mails.push_back({a, s, b});
      return true;
    });
    previous_ = SetMessageBoxResponder([this](const TMessageRequest& r) {
      boxes << r.text;
      return answer;
    });
  }
  void TearDown() override
  {
    lists_.clear();
    QThreadPool::globalInstance()->waitForDone();
    SetAlertSoundPlayer(nullptr);
    SetAlertMailSender({});
    SetMessageBoxResponder(previous_);
    FreeAlertNamespace();
  }

  // A list over the root's alert file, pop-ups off unless asked.
  TAlertList& NewList(bool popUp = false)
  {
    lists_.push_back(std::make_unique<TAlertList>(&screen, true));
    lists_.back()->SetPopUp(popUp);
    return *lists_.back();
  }
  void DropLists() { lists_.clear(); }
  // A pasted alert with a formula is added without its dialog.
  static TAlert* Add(TAlertList& list, int32_t kind, const QString& symbol, const QString& interval,
                     const QString& formula, bool live = false, const QString& scenario = QStringLiteral("7"))
  {
    return list.AddAlert(kind, symbol, nullptr, false, true, QStringLiteral("note"), scenario,
                         QStringLiteral("shown ") + formula, formula, QString(), live, interval);
  }
  // Runs the queued trigger and mail calls and waits for mail workers.
  static void Drain()
  {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QThreadPool::globalInstance()->waitForDone();
  }
  static TBar BarClosing(float close, TDateTime date = 46000.5)
  {
    TBar bar;
    bar.Date = date;
    bar.Open = bar.High = bar.Low = bar.Close = close;
    bar.Number = 2;  // SetNumber would round the time to the minute
    return bar;
  }
  // Answers the next modal dialog of type T with answer once it shows.
  template <class T>
  static void AnswerNextDialog(std::function<void(T&)> answer, bool* asked = nullptr)
  {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, asked] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible() && d->isModal()) {
          timer->stop();
          timer->deleteLater();
          if (asked)
            *asked = true;
          answer(*d);
          return;
        }
    });
    timer->start();
  }
  QString AlertFile() const { return root_.FilePath(QStringLiteral("alerts/alerts.qv")); }

  TRecordingScreen screen;
  std::vector<QString> played;
  QMutex mailLock;
  std::vector<TSentMail> mails;
  QStringList boxes;
  int answer = mrYes;

private:
  std::vector<std::unique_ptr<TAlertList>> lists_;
  TMessageBoxResponder previous_;
};
