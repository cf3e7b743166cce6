// Market hours file: the input's first line names the looked-up item
// ("EXCH:SYMBOL"), the rest is the file. Lookups over two weeks of dates, once
// through the loaded text and once through the program's copy read from the BIN
// folder, must agree and repeat; a session found lies on its date (its start at
// most a day before).

#include <QByteArray>
#include <QDir>
#include <QString>
#include <cstdint>

#include "core/time/datetime.h"
#include "feeds/hours/markethours.h"
#include "fuzzsupport.h"

namespace {
QString gRoot;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  gRoot = fuzz::Setup();
  QDir(gRoot).mkpath("BIN");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  const qsizetype eol = input.indexOf('\n');
  const QString query = QString::fromLatin1(eol < 0 ? input : input.left(eol));
  const QByteArray file = eol < 0 ? QByteArray() : input.mid(eol + 1);
  const qsizetype colon = query.indexOf(u':');
  const QString exchange = colon < 0 ? query : query.left(colon);
  const QString symbol = colon < 0 ? QString() : query.mid(colon + 1);

  TMarketHours hours;
  hours.LoadText(file);
  fuzz::WriteFile(gRoot + "BIN/mkthours.inf", file);
  ResetMarketHours();

  const TDateTime first = EncodeDate(2025, 12, 15);
  for (int day = 0; day < 14; ++day) {
    const TDateTime date = first + day;
    for (int kind : {1, 2}) {
      TDateTime s1 = 0, e1 = 0, s2 = 0, e2 = 0, s3 = 0, e3 = 0;
      bool c1 = false, c2 = false, c3 = false;
      const bool f1 = hours.Lookup(exchange, symbol, kind, s1, e1, c1, date);
      const bool f2 = hours.Lookup(exchange, symbol, kind, s2, e2, c2, date);
      const bool f3 = GetMarketHours(exchange, symbol, kind, s3, e3, c3, date);
      fuzz::Check(f1 == f2 && f1 == f3, "lookups disagree", query);
      if (!f1)
        continue;
      fuzz::Check(c1 == c2 && c1 == c3, "closed flags disagree", query);
      const int dow = DayOfTheWeek(date);
      if (dow == 1 || dow == 7)
        fuzz::Check(c1, "weekend not closed", query);
      if (c1)
        continue;
      fuzz::Check(s1 == s2 && s1 == s3 && e1 == e2 && e1 == e3, "sessions disagree", query);
      fuzz::Check(s1 >= date - 1 && s1 <= date + 1, "session start off its date", query);
      fuzz::Check(e1 >= date && e1 <= date + 1, "session end off its date", query);
    }
  }
  ResetMarketHours();
  return 0;
}
