#pragma once
// Starts the simulated trading workstation (feedsim --tws) on a free port of
// 127.0.0.1; its time limit ends it should a test not.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

class TTwsSimulator {
public:
  // False when the simulator is not built or does not start.
  bool Start(const QStringList& extra = {}, int timeLimit = 90)
  {
#ifdef TESS_FEEDSIM
    process_ = std::make_unique<QProcess>();
    QStringList args{"--tws", "--port", "0", "--seed", "1", "--time-limit", QString::number(timeLimit)};
    process_->start(QStringLiteral(TESS_FEEDSIM), args + extra);
    if (!process_->waitForStarted(5000) || !process_->waitForReadyRead(5000))
      return false;
    const QString line = QString::fromLatin1(process_->readLine()).trimmed();
    if (!line.startsWith("port "))
      return false;
    port = line.mid(5).toInt();
    return port > 0;
#else
    return false;
#endif
  }
  ~TTwsSimulator()
  {
    if (process_) {
      process_->kill();
      process_->waitForFinished(3000);
    }
  }
  int port = 0;

private:
  std::unique_ptr<QProcess> process_;
};
