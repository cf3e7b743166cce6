// Sends one bar record to the shared-bar endpoint of a running program, the
// way another charting program shares its live bars.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QLocalSocket>
#include <QTime>
#include <cstdio>

#include "platform/sharedbarendpoint.h"
#include "platform/sharedbarframes.h"

namespace {

// main returns this value directly, so a refused argument or a failed connection ends the run with
// exit status 2 and one line on standard error; 0 is kept for a bar that was sent.
int Fail(const QString& text)
{
  std::fprintf(stderr, "sharedbarsend: %s\n", qPrintable(text));
  return 2;
}

}  // namespace

int main(int argc, char** argv)
{
  // The socket is driven by its waitFor calls further down, so no event loop is started; the
  // object is still needed, because process() takes the arguments from it.
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Sends one bar to the shared-bar endpoint of the program running over an installation root."));
  parser.addHelpOption();
  const QCommandLineOption root(QStringLiteral("root"), QStringLiteral("Installation root of the program."),
                                QStringLiteral("dir"));
  const QCommandLineOption endpoint(QStringLiteral("endpoint"), QStringLiteral("Endpoint name (instead of --root)."),
                                    QStringLiteral("name"));
  const QCommandLineOption kind(QStringLiteral("kind"), QStringLiteral("Record kind, 0 to 11 (11: a new bar)."),
                                QStringLiteral("n"), QStringLiteral("11"));
  const QCommandLineOption index(QStringLiteral("index"), QStringLiteral("Array index, 0 to 50."),
                                 QStringLiteral("n"), QStringLiteral("0"));
  const QCommandLineOption symbol(QStringLiteral("symbol"), QStringLiteral("Symbol."), QStringLiteral("text"));
  const QCommandLineOption interval(QStringLiteral("interval"), QStringLiteral("Interval."), QStringLiteral("text"));
  const QCommandLineOption series(QStringLiteral("series"), QStringLiteral("Series name the chart windows match."),
                                  QStringLiteral("text"));
  const QCommandLineOption date(QStringLiteral("date"), QStringLiteral("Bar date, yyyy-mm-dd."),
                                QStringLiteral("date"));
  const QCommandLineOption time(QStringLiteral("time"), QStringLiteral("Bar time, hh:mm."), QStringLiteral("time"),
                                QStringLiteral("00:00"));
  const QCommandLineOption open(QStringLiteral("open"), QStringLiteral("Open."), QStringLiteral("price"));
  const QCommandLineOption high(QStringLiteral("high"), QStringLiteral("High."), QStringLiteral("price"));
  const QCommandLineOption low(QStringLiteral("low"), QStringLiteral("Low."), QStringLiteral("price"));
  const QCommandLineOption close(QStringLiteral("close"), QStringLiteral("Close."), QStringLiteral("price"));
  const QCommandLineOption volume(QStringLiteral("volume"), QStringLiteral("Volume."), QStringLiteral("n"),
                                  QStringLiteral("0"));
  const QCommandLineOption oi(QStringLiteral("oi"), QStringLiteral("Open interest."), QStringLiteral("n"),
                              QStringLiteral("0"));
  parser.addOptions({root, endpoint, kind, index, symbol, interval, series, date, time, open, high, low, close,
                     volume, oi});
  parser.process(app);

  // An explicit --endpoint wins over --root. The root only serves to derive a name through
  // SharedBarEndpointName, and is not looked at when a name was given.
  QString name = parser.value(endpoint);
  if (name.isEmpty() && parser.isSet(root))
    name = SharedBarEndpointName(parser.value(root));
  if (name.isEmpty())
    return Fail(QStringLiteral("give --root or --endpoint"));
  // A missing --date is an empty text, which parses to an invalid day and is refused below; a
  // missing --time falls back on its default 00:00 and passes.
  const QDate day = QDate::fromString(parser.value(date), QStringLiteral("yyyy-MM-dd"));
  const QTime at = QTime::fromString(parser.value(time), QStringLiteral("hh:mm"));
  if (!day.isValid() || !at.isValid())
    return Fail(QStringLiteral("--date yyyy-mm-dd and --time hh:mm are needed"));
  bool ok = true;
  // Each call clears ok when its text is not a number but still returns a value, so all fields are
  // read first and one test covers them. An omitted price is an empty text and fails; volume, oi,
  // kind and index have numeric defaults.
  auto number = [&](const QCommandLineOption& o) {
    bool good = false;
    const double v = parser.value(o).toDouble(&good);
    ok = ok && good;
    return v;
  };
  TSharedBarRecord r;
  // The three texts are not checked: an omitted option sends an empty field.
  r.Symbol = parser.value(symbol).toLatin1();
  r.Interval = parser.value(interval).toLatin1();
  r.SeriesName = parser.value(series).toLatin1();
  r.Open = float(number(open));
  r.High = float(number(high));
  r.Low = float(number(low));
  r.Close = float(number(close));
  // Read as a double and then cut towards zero, so 12.9 becomes 12.
  r.Volume = int32_t(number(volume));
  r.OpenInterest = int32_t(number(oi));
  const int k = int(number(kind));
  const int i = int(number(index));
  // This has to stay after the last call of number(), or a bad --kind or --index would go
  // unnoticed.
  if (!ok)
    return Fail(QStringLiteral("--open, --high, --low and --close need numbers, as do the others"));
  // Years count from 1900: 2024-03-15 gives 124 * 10000 + 3 * 100 + 15 = 1240315.
  r.TsDate = (day.year() - 1900) * 10000 + day.month() * 100 + day.day();
  // Hours and minutes as decimal digits: 14:30 gives 1430.
  r.TsTime = at.hour() * 100 + at.minute();
  // Days since 1899-12-30 with the time as a fraction of 1440 minutes: 2024-03-15 18:00 gives
  // 45366 + 1080 / 1440 = 45366.75.
  r.DateTime = double(day.toJulianDay() - QDate(1899, 12, 30).toJulianDay()) + (at.hour() * 60 + at.minute()) / 1440.0;

  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(2000))
    return Fail(QStringLiteral("no program listens at %1: %2").arg(name, socket.errorString()));
  // write() may only queue the frame; the wait that follows pushes it out. No answer is read, so
  // success means the bytes left, not that the bar was accepted.
  socket.write(EncodeSharedBarFrame(k, i, EncodeSharedBarRecord(r)));
  if (!socket.waitForBytesWritten(2000))
    return Fail(socket.errorString());
  socket.disconnectFromServer();
  // The socket may already be closed here, and waiting on an unconnected one only draws a warning
  // from Qt.
  if (socket.state() != QLocalSocket::UnconnectedState)
    socket.waitForDisconnected(2000);
  return 0;
}
