/*
 * Writes the demo's cycle data as text files: anchor templates, cycle files of one market and a
 * computed list of moon phases. WriteDemoMatrixCycles passes fixed texts and the result of
 * MoonPhaseTemplate to Write, which makes missing folders. MoonPhaseTemplate steps through the
 * lunations, takes the moment of each quarter from PhaseJde as a Julian day, shifts it to a day
 * serial and keeps the dates inside the asked years.
 */
#include "tools/demo/demomatrix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstdio>

#include "core/time/datetime.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Whole turns are dropped before the conversion, which keeps the sine arguments small when k is
// large: 725 degrees becomes 5. A negative angle stays negative, which sine and cosine take as
// well.
double Rad(double degrees) { return std::fmod(degrees, 360.0) * kPi / 180.0; }

// Julian ephemeris day of the phase k (an integer for a new moon, + 0.25 first
// quarter, + 0.5 full, + 0.75 last quarter), after the lunar phase series of
// Meeus, Astronomical Algorithms, chapter 49 (the larger periodic terms).
double PhaseJde(double k)
{
  // Centuries since 2000, at 1236.85 lunations each; k = 0 is the new moon of 6 January 2000, and
  // earlier ones have a negative k.
  const double t = k / 1236.85;
  const double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
  double jde = 2451550.09766 + 29.530588861 * k + 0.00015437 * t2 - 0.000000150 * t3 +
               0.00000000073 * t4;
  // Scales the sine terms that contain m, and enters squared where 2 * m stands.
  const double e = 1 - 0.002516 * t - 0.0000074 * t2;
  const double m = Rad(2.5534 + 29.10535670 * k - 0.0000014 * t2 - 0.00000011 * t3);
  const double mp =
      Rad(201.5643 + 385.81693528 * k + 0.0107582 * t2 + 0.00001238 * t3 - 0.000000058 * t4);
  const double f =
      Rad(160.7108 + 390.67050284 * k - 0.0016118 * t2 - 0.00000227 * t3 + 0.000000011 * t4);
  // floor, not truncation, keeps the fraction right before 2000: k = -12.75 gives 0.25, a first
  // quarter.
  const double phase = k - std::floor(k);
  if (phase < 0.01 || std::fabs(phase - 0.5) < 0.01) {
    const bool full = phase > 0.25;
    jde += (full ? -0.40614 : -0.40720) * std::sin(mp) + (full ? 0.17302 : 0.17241) * e * std::sin(m) +
           (full ? 0.01614 : 0.01608) * std::sin(2 * mp) + (full ? 0.01043 : 0.01039) * std::sin(2 * f) +
           (full ? 0.00734 : 0.00739) * e * std::sin(mp - m) -
           (full ? 0.00515 : 0.00514) * e * std::sin(mp + m) +
           (full ? 0.00209 : 0.00208) * e * e * std::sin(2 * m) - 0.00111 * std::sin(mp - 2 * f) -
           0.00057 * std::sin(mp + 2 * f) + 0.00056 * e * std::sin(2 * mp + m) -
           0.00042 * std::sin(3 * mp);
  } else {
    jde += -0.62801 * std::sin(mp) + 0.17172 * e * std::sin(m) - 0.01183 * e * std::sin(mp + m) +
           0.00862 * std::sin(2 * mp) + 0.00804 * std::sin(2 * f) + 0.00454 * e * std::sin(mp - m) +
           0.00204 * e * e * std::sin(2 * m) - 0.00180 * std::sin(mp - 2 * f) -
           0.00070 * std::sin(mp + 2 * f) - 0.00040 * std::sin(3 * mp);
    // A further correction for the quarters alone, added at the first and subtracted at the last.
    const double w = 0.00306 - 0.00038 * e * std::cos(m) + 0.00026 * std::cos(mp) -
                     0.00002 * std::cos(mp - m) + 0.00002 * std::cos(mp + m) + 0.00002 * std::cos(2 * f);
    jde += phase < 0.5 ? w : -w;
  }
  return jde;
}

// Julian day 2415018.5 is the start of the day serial 0 (30 December 1899).
TDateTime JulianDayToDateTime(double jd) { return jd - 2415018.5; }

bool Write(const QString& path, const QByteArray& text)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size()) {
    std::fprintf(stderr, "mkdemo: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

QByteArray DateText(int y, int m, int d) { return QByteArray::number(y) + '-' + QByteArray::number(m).rightJustified(2, '0') + '-' + QByteArray::number(d).rightJustified(2, '0'); }

}  // namespace

QByteArray MoonPhaseTemplate(int firstYear, int lastYear)
{
  QByteArray out = "yyyy-mm-dd\n; moon phases: 1 new, 2 first quarter, 3 full, 4 last quarter\n";
  // Starts one lunation early so that no phase of the first January is missed; the year test drops
  // the surplus. For 2000 this is k = -1, and the first line written is 1,2000-01-06.
  const double k0 = std::floor((firstYear - 2000) * 12.3685) - 1;
  for (double k = k0;; k += 1) {
    bool past = false;
    for (int q = 0; q < 4; ++q) {
      const TDateTime t = JulianDayToDateTime(PhaseJde(k + q * 0.25));
      int y = 0, m = 0, d = 0;
      DecodeDate(std::floor(t), y, m, d);
      if (y < firstYear)
        continue;
      // The phases come in rising order, so the first one beyond lastYear ends both loops. With
      // lastYear before firstYear just the two heading lines come back.
      if (y > lastYear) {
        past = true;
        break;
      }
      out += QByteArray::number(q + 1) + ',' + DateText(y, m, d) + '\n';
    }
    if (past)
      break;
  }
  return out;
}

bool WriteDemoMatrixCycles(const QString& root)
{
  const QString base = root + QStringLiteral("MatrixCycles/");
  // Anchors in the demo daily chart's years, the later cycles anchored less often.
  const char* const anchors[4] = {
      "mm/dd/yyyy\n1,01/03/2005\n1,04/01/2005\n1,07/01/2005\n1,10/03/2005\n1,01/03/2006\n1,04/03/2006\n",
      "mm/dd/yyyy\n1,01/03/2005\n1,07/01/2005\n1,01/03/2006\n",
      "mm/dd/yyyy\n1,06/01/2004\n1,06/01/2005\n",
      "mm/dd/yyyy\n1,01/02/2004\n"};
  // The first file has an id and a day count on each line. The others add two numbers equally far
  // below and above the count: 14 days in the second file (34,20,48), 30 in the third and 90 in
  // the fourth.
  const char* const cycles[4] = {"1,13\n2,21\n3,34\n4,55\n5,89\n",
                                 "1,34,20,48\n2,55,41,69\n3,89,75,103\n4,144,130,158\n",
                                 "1,89,59,119\n2,144,114,174\n3,233,203,263\n",
                                 "1,233,143,323\n2,377,287,467\n3,610,520,700\n"};
  bool ok = true;
  for (int n = 1; n <= 4; ++n) {
    // Write stands left of &&, so the remaining files are still written after a failure, and one
    // failure is enough to return false.
    ok = Write(base + QStringLiteral("Templates/MT%1").arg(n), anchors[n - 1]) && ok;
    ok = Write(base + QStringLiteral("Markets/Demo Index/Cycle%1.mc").arg(n), cycles[n - 1]) && ok;
  }
  return Write(base + QStringLiteral("Templates/Moon Phases"), MoonPhaseTemplate(2000, 2008)) && ok;
}
