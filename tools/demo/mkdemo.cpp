// mkdemo: builds a demo installation (bin, user folders, settings, holidays,
// generated price files, a portfolio of three charts, a portfolio "Scans" of
// 30 daily charts and one workspace) so that
// a new user sees charts at the first start.
//
//   mkdemo --root DIR --pricegen PATH

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <pugixml.hpp>

#include "core/files/directories.h"
#include "core/files/xmlattr.h"
#include "core/settings/vuzezoini.h"
#include "core/store/chartrec.h"
#include "core/store/recordstore.h"
#include "formulas/lists/demoformulas.h"
#include "platform/dataset.h"
#include "shell/backup/backuparchive.h"
#include "timing/reports/shippedsets.h"
#include "tools/demo/demofeed.h"
#include "tools/demo/demomatrix.h"

namespace {

// One generated price file and the chart made from it. type goes into the chart record and into
// the workspace, and has to match the --interval value in generatorArgs; the --out argument is
// added when the generator is run.
struct TDemoChart {
  const char* name;
  const char* file;
  char type;
  QStringList generatorArgs;
};

// The folder has to exist already, as nothing is created here but the file. A write that stores
// fewer bytes than given counts as a failure.
bool WriteText(const QString& path, const QByteArray& text)
{
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    std::fprintf(stderr, "mkdemo: cannot write %s\n", qPrintable(path));
    return false;
  }
  return f.write(text) == text.size();
}

// A short tone as a 16-bit mono PCM wave file, faded in and out.
QByteArray ToneWave(double frequency, double seconds)
{
  constexpr int kRate = 22050;
  // The fraction is cut off: 0.25 seconds give 5512 samples, which is 11024 bytes of data and a
  // file of 11068 bytes with the header.
  const int samples = int(seconds * kRate);
  QByteArray pcm;
  pcm.reserve(samples * 2);
  // 441 samples, a fiftieth of a second.
  const int fade = kRate / 50;
  for (int i = 0; i < samples; ++i) {
    // The smallest of the three wins: 0 at the first sample, 1 from sample 441 on, and down to
    // 1/441 at the last one. Without the ramps the tone would start and stop with a click.
    const double envelope = std::min({1.0, double(i) / fade, double(samples - i) / fade});
    // The factor 0.4 keeps the peak near 13107, well inside 16 bits.
    const auto v = qint16(std::lround(0.4 * 32767 * envelope * std::sin(2 * M_PI * frequency * i / kRate)));
    // Low byte first, as wave files demand, whatever the byte order of the machine.
    pcm.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
  }
  auto le32 = [](quint32 n) {
    QByteArray b(4, '\0');
    for (int k = 0; k < 4; ++k)
      b[k] = char((n >> (8 * k)) & 0xff);
    return b;
  };
  auto le16 = [](quint16 n) {
    QByteArray b(2, '\0');
    b[0] = char(n & 0xff);
    b[1] = char(n >> 8);
    return b;
  };
  // The RIFF size leaves out its own first 8 bytes, hence 36 plus the data for a header of 44. The
  // format fields are PCM, one channel, the sample rate, bytes per second, bytes per sample and
  // bits per sample; a change of width or channels has to alter them together.
  QByteArray wav = QByteArray("RIFF") + le32(quint32(36 + pcm.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1) +
                   le32(kRate) + le32(kRate * 2) + le16(2) + le16(16) + "data" + le32(quint32(pcm.size()));
  return wav + pcm;
}

// Fixed-date market holidays that fall on a weekday, 2000 to 2010.
QByteArray HolidayLines()
{
  QByteArray text;
  for (int y = 2000; y <= 2010; ++y)
    for (const auto& [m, d] : {std::pair{1, 1}, {7, 4}, {12, 25}}) {
      const QDate date(y, m, d);
      // Monday is 1 and Sunday 7. A holiday on a weekend is left out and not moved to a weekday: 4
      // July 2004, a Sunday, gives no line, while 2005 gives 20050704.
      if (date.dayOfWeek() <= 5)
        text += date.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "\n";
    }
  return text;
}

// The caller chooses the number, because the chart records name their portfolio by it. Session and
// dataset live only inside the try block, so they are gone before the charts are inserted.
bool AddPortfolio(int32_t number, const QString& name)
{
  try {
    TDbSession session(GetDbDir());
    OpenStoreTable(session, kPortfoliosTable);
    TDataSet ds(session, kPortfoliosTable);
    ds.Open();
    ds.Append();
    ds.SetFieldValue(QStringLiteral("PortfolioNo"), number);
    ds.SetFieldValue(QStringLiteral("Name"), name);
    ds.Post();
    return true;
  } catch (const EDataSetError& e) {
    std::fprintf(stderr, "mkdemo: %s\n", qPrintable(e.Message()));
    return false;
  }
}

}  // namespace

// The steps build on each other: folders, root variable, price files, settings and tables, chart
// records, and the workspace that refers to those records. Wrong arguments return 2 and a failed
// step returns 1 at once, leaving what was written by then.
int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  QString root, pricegen;
  const QStringList args = app.arguments();
  // Options are read as name and value pairs. An unknown pair is skipped, a lone last word is
  // ignored, and of a repeated option the last value counts.
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == QLatin1String("--root"))
      root = args[i + 1];
    else if (args[i] == QLatin1String("--pricegen"))
      pricegen = args[i + 1];
  }
  if (root.isEmpty() || pricegen.isEmpty()) {
    std::fputs("usage: mkdemo --root DIR --pricegen PATH\n", stderr);
    return 2;
  }
  // The closing slash is needed because the paths below, and those in WriteDemoFeed and
  // WriteDemoMatrixCycles, are made by plain joining of root and name.
  root = QDir(root).absolutePath() + QLatin1Char('/');
  QDir rootDir(root);
  // The generated parts are made anew; bin and whatever else lies there stay.
  for (const char* sub : {"db", "Groups", "Data"})
    QDir(root + QLatin1String(sub)).removeRecursively();
  for (const char* f : {"QV.INI", "VuZezo.Ini", "Holidays.Qv", "WinRos.Ini"})
    QFile::remove(root + QLatin1String(f));
  // Makes the removed folders again and adds missing ones. This has to come before the first
  // WriteText, which creates no folders.
  for (const char* sub : {"bin", "bin/SOUNDS", "db", "sets", "QvSets", "templates", "Groups/Demo",
                          "Dates", "alerts", "Export", "MatrixCycles", "Formulas", "Data"})
    rootDir.mkpath(QLatin1String(sub));
  // GetDbDir and WriteDemoFormulas are given no path, so the root is put into the environment
  // before either of them runs.
  qputenv("TESSALINE_ROOT", root.toLocal8Bit());

  const QString data = root + QStringLiteral("Data/");
  // The order counts: the position of a chart here also picks its window place and its record
  // number further down, and the first one gets the indicators. The fixed seeds ask the generator
  // for the same series on each run.
  const std::vector<TDemoChart> charts = {
      {"Demo Index Daily", "DEMOD.csv", 'D',
       {"--seed", "11", "--interval", "D", "--bars", "1500", "--price", "1200", "--start", "2001-01-02"}},
      {"Demo Index Weekly", "DEMOW.csv", 'W',
       {"--seed", "12", "--interval", "W", "--bars", "400", "--price", "850", "--start", "1999-01-04"}},
      {"Demo Futures 15 min", "DEMO15.csv", 'I',
       {"--seed", "13", "--interval", "I", "--minutes", "15", "--bars", "1300", "--price", "95.5",
        "--start", "2006-03-01"}},
  };
  for (const TDemoChart& c : charts) {
    QStringList a = c.generatorArgs;
    a << QStringLiteral("--out") << data + QLatin1String(c.file);
    // Waits for the generator to end. A program that cannot be started or that crashes gives a
    // negative result, so the one test covers these as well as an error exit.
    if (QProcess::execute(pricegen, a) != 0) {
      std::fprintf(stderr, "mkdemo: %s failed for %s\n", qPrintable(pricegen), c.file);
      return 1;
    }
  }

  // Named in QV.INI as the default workspace now, and written as a file in the last step.
  const QString workspace = root + QStringLiteral("Groups/Demo/Demo.qvw");
  const QByteArray ini =
      "[Open]\r\nOpenLast=1\r\nDefaultWorkspace=" + workspace.toLocal8Bit() +
      "\r\n\r\n[Workspace]\r\nLast bar display=1\r\nAutoFlipInterval=7\r\n"
      "Flipping=0\r\n\r\n[options]\r\nsnap weight=5\r\nBarsToShow=263\r\nRequestByDays=0\r\n\r\n"
      "[intervals]\r\nlast=15\r\n\r\n[Livedata]\r\nFeedKind=2\r\n\r\n[Simulator]\r\nSeed=7\r\n";
  if (!WriteText(root + QStringLiteral("QV.INI"), ini) ||
      !WriteText(root + QStringLiteral("VuZezo.Ini"), "[StudyOptions]\r\n\r\n" + DemoToolSettingsText()) ||
      !WriteText(root + QStringLiteral("Holidays.Qv"), HolidayLines()))
    return 1;
  if (!WriteDemoFeed(root) || !WriteDemoMatrixCycles(root))
    return 1;
  // Market hours: futures with an evening session that opens the day before,
  // Christmas Day closed and Christmas Eve a short day; stocks on day sessions.
  {
    // The closed day and the short day carry the year of the run: made in 2024, the lines read
    // 20241225H and 20241224P. For another year the file has to be made again.
    const QByteArray year = QByteArray::number(QDate::currentDate().year());
    // Each block gives its normal hours and its special days first and ends with the line of the
    // symbols they hold for. The minus in -17:00 goes with the session that opens the day before.
    const QByteArray hours = "=  {62[-17:00,16:15,1]}\r\n" + year + "1225H\r\n" + year +
                             "1224P {62[08:30,12:15,1]}\r\n:CME:ES*,CME:NQ*,CME:CL*,CBOT:ZB*\r\n"
                             "=  {62[09:30,16:00,1]}\r\n" + year + "1225H\r\n" + year +
                             "1224P {62[09:30,13:00,1]}\r\n:NYSE:*,NASDAQ:*\r\n";
    if (!WriteText(root + QStringLiteral("bin/mkthours.inf"), hours))
      return 1;
  }
  // Two alert sounds.
  if (!WriteText(root + QStringLiteral("bin/SOUNDS/Ding.wav"), ToneWave(880, 0.25)) ||
      !WriteText(root + QStringLiteral("bin/SOUNDS/Chime.wav"), ToneWave(660, 0.45)))
    return 1;
  // The restore stub that the backup joins with its archive.
  if (!InstallBackupStub(root + QStringLiteral("bin/QvBackupSEA.EXE"))) {
    std::fputs("mkdemo: the backup stub could not be written\n", stderr);
    return 1;
  }
  if (!WriteShippedSets(root + QStringLiteral("sets/"))) {
    std::fputs("mkdemo: the report sets could not be written\n", stderr);
    return 1;
  }
  if (!WriteDemoFormulas()) {
    std::fputs("mkdemo: the demo formulas could not be written\n", stderr);
    return 1;
  }

  // The portfolio is added before its charts, which refer to it as number 1.
  if (!AddPortfolio(1, QStringLiteral("Demo")))
    return 1;
  // Record keys in the order of charts, kept for the chartNumber attributes of the workspace.
  std::vector<int32_t> numbers;
  for (const TDemoChart& c : charts) {
    TChartRec r;
    r.SetName(QString::fromLatin1(c.name));
    r.Type = QChar(c.type);
    r.PortfolioNo = 1;
    r.Vendor = QStringLiteral("QVI");
    r.Dir = data;
    r.File = QString::fromLatin1(c.file);
    r.Insert();
    // The key is read after Insert, when the record is stored.
    numbers.push_back(r.Key());
  }

  // The portfolio "Scans": 30 generated daily charts for the scan windows.
  if (!AddPortfolio(2, QStringLiteral("Scans")))
    return 1;
  // Each chart has its own seed and starting price, so the series differ: SCAN01.csv has seed 101
  // and price 27, SCAN30.csv seed 130 and price 230.
  for (int i = 1; i <= 30; ++i) {
    const QString file = QStringLiteral("SCAN%1.csv").arg(i, 2, 10, QLatin1Char('0'));
    const QStringList a = {QStringLiteral("--seed"), QString::number(100 + i), QStringLiteral("--interval"),
                           QStringLiteral("D"), QStringLiteral("--bars"), QStringLiteral("1500"),
                           QStringLiteral("--price"), QString::number(20 + 7 * i), QStringLiteral("--start"),
                           QStringLiteral("2001-01-02"), QStringLiteral("--out"), data + file};
    if (QProcess::execute(pricegen, a) != 0) {
      std::fprintf(stderr, "mkdemo: %s failed for %s\n", qPrintable(pricegen), qPrintable(file));
      return 1;
    }
    // Made after the generator has succeeded, so a failure leaves no record without its file. The
    // keys are not kept, as the workspace shows none of these charts.
    TChartRec r;
    r.SetName(QStringLiteral("Scan %1").arg(i, 2, 10, QLatin1Char('0')));
    r.Type = QChar('D');
    r.PortfolioNo = 2;
    r.Vendor = QStringLiteral("QVI");
    r.Dir = data;
    r.File = file;
    r.Insert();
  }

  // One workspace: the daily chart on the left, the weekly and the intraday
  // chart stacked on the right.
  auto doc = NewXmlDocument();
  pugi::xml_node qv = doc->append_child("Qv5");
  XmlSetAttrStr(qv, "version", QStringLiteral("5.01"));
  pugi::xml_node ws = qv.append_child("Workspace");
  XmlSetAttrBool(ws, "lastBars", true);
  XmlSetAttrBool(ws, "pdl", false);
  XmlSetAttrBool(ws, "dpl", false);
  XmlSetAttrInt(ws, "selectedIndex", 0);
  // Left, top, width and height, one row for each entry of charts; a fourth chart needs a fourth
  // row. The two right windows are 280 high each and together match the 560 of the left one.
  const int places[3][4] = {{0, 0, 600, 560}, {600, 0, 420, 280}, {600, 280, 420, 280}};
  for (size_t i = 0; i < charts.size(); ++i) {
    pugi::xml_node c = ws.append_child("chart");
    XmlSetAttrInt(c, "windowType", 0);
    XmlSetAttrInt(c, "windowStatus", 0);
    XmlSetAttrInt(c, "left", places[i][0]);
    XmlSetAttrInt(c, "top", places[i][1]);
    XmlSetAttrInt(c, "width", places[i][2]);
    XmlSetAttrInt(c, "height", places[i][3]);
    XmlSetAttrStr(c, "userTitle", QString());
    pugi::xml_node box = c.append_child("chartbox");
    XmlSetAttrBool(box, "live", false);
    XmlSetAttrInt(box, "chartNumber", numbers[i]);
    XmlSetAttrStr(box, "chartType", QString(QChar(charts[i].type)));
    if (i == 0) {
      // The daily chart carries two averages and a trailing ATR line over its
      // bars, and an RSI and a Qv oscillator pane below them.
      pugi::xml_node indicators = c.append_child("indicators");
      pugi::xml_node ma = indicators.append_child("ma");
      // A length of 0 means that the average is not drawn: the loop then writes drawLine3 and
      // drawLine4 as false and gives them neither length nor color.
      const int lengths[4] = {20, 50, 0, 0};
      // Blue is in the high byte and red in the low one: 16711680 is FF0000 in hex and 32768 is
      // 008000.
      const int colors[4] = {16711680, 32768, 0, 0};  // blue, green
      for (int n = 0; n < 4; ++n) {
        // The attribute names count from 1, so n = 0 writes drawLine1, length1 and color1.
        const std::string k = std::to_string(n + 1);
        XmlSetAttrBool(ma, ("drawLine" + k).c_str(), lengths[n] > 0);
        if (lengths[n] > 0) {
          XmlSetAttrInt(ma, ("length" + k).c_str(), lengths[n]);
          XmlSetAttrInt(ma, ("color" + k).c_str(), colors[n]);
        }
      }
      pugi::xml_node atr = indicators.append_child("monotonicATR");
      XmlSetAttrInt(atr, "length", 10);
      XmlSetAttrFloat(atr, "factor", 2.5f);
      XmlSetAttrBool(atr, "isBull", true);
      XmlSetAttrStr(atr, "startBar", QStringLiteral("2006-04-14 00:00"));
      pugi::xml_node panes = c.append_child("timeStudies");
      pugi::xml_node rsi = panes.append_child("rsi");
      XmlSetAttrInt(rsi, "length", 14);
      XmlSetAttrInt(rsi, "emaLength", 5);
      XmlSetAttrInt(rsi, "upperBand", 70);
      XmlSetAttrInt(rsi, "lowerBand", 30);
      pugi::xml_node osc = panes.append_child("qvOscillator");
      XmlSetAttrInt(osc, "rsiLength", 14);
      XmlSetAttrInt(osc, "stochLength", 14);
      XmlSetAttrInt(osc, "ma1Length", 3);
      XmlSetAttrInt(osc, "ma2Length", 3);
      for (const char* off : {"drawStochRSI2", "drawMA1StochRSI2", "drawMA2StochRSI2"})
        XmlSetAttrBool(osc, off, false);
      pugi::xml_node state = c.append_child("state");
      XmlSetAttrBool(state, "indicatorsTabbed", false);
    }
  }
  // Saved last, so the workspace file appears only after the chart records it names were inserted.
  if (!XmlSaveFile(*doc, workspace))
    return 1;
  std::printf("mkdemo: demo installation in %s\n", qPrintable(root));
  return 0;
}
