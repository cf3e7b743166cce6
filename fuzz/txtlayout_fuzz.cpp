// Layout files of plain-text price files: the input up to its first "\n--\n" is
// the layout, the rest a price file. The layout is read by the reader and by
// the setup dialog's parser; a price file with the layout beside it is opened
// through the reader, which reads it as the layout says or, for a layout it
// cannot use, by the columns it finds itself.

#include <QString>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "fuzzsupport.h"
#include "platform/mktreader.h"
#include "portfolio/asciilayout.h"

namespace {
QString gDir;  // the data folder, ends in '/'
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  gDir = fuzz::Setup() + "data/";
  QDir().mkpath(gDir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const qsizetype cut = input.indexOf("\n--\n");
  const QByteArray layoutText = cut < 0 ? input : input.left(cut);
  const QByteArray prices = cut < 0 ? QByteArray() : input.mid(cut + 4);

  TMktTxtLayout layout;
  const bool usable = ParseMktTxtLayout(layoutText.constData(), size_t(layoutText.size()), layout);
  if (usable) {
    fuzz::Check(layout.date >= 1 && layout.date <= 99 && layout.close >= 1 && layout.close <= 99,
                "a usable layout has date and close columns");
    fuzz::Check(layout.skip >= 0 && layout.skip <= 999, "skip in range");
    fuzz::Check(std::strchr("_,;", layout.delimiter) != nullptr, "a listed delimiter");
  }

  // The dialog's reading: what it writes back reads the same again.
  const TAsciiLayout shown = ParseAsciiLayout(QString::fromUtf8(layoutText).split(QLatin1Char('\n')));
  const QStringList lines = AsciiLayoutLines(shown);
  fuzz::Check(lines.size() == 14, "fourteen lines");
  const TAsciiLayout again = ParseAsciiLayout(lines);
  fuzz::Check(again.delimiter == shown.delimiter && again.date == shown.date && again.close == shown.close &&
                  again.dateFormat == shown.dateFormat && again.timeFormat == shown.timeFormat &&
                  again.priceFormat == shown.priceFormat,
              "the written lines read back");

  // The price file read beside the layout agrees with the parser the layout chooses.
  fuzz::WriteFile(gDir + "txtinfo.inf", layoutText);
  fuzz::WriteFile(gDir + "prices.asc", prices);
  const TMktParseResult parsed =
      usable ? ParseMktTextWithLayout(prices.constData(), size_t(prices.size()), layout)
             : ParseMktText(prices.constData(), size_t(prices.size()), true);
  const QByteArray dir = gDir.toUtf8();
  TMktRequest request{};
  const int32_t opened = MktFileOpen("TXT", dir.constData(), "prices.asc", &request);
  if (parsed.result != mktSuccessful || parsed.records.empty()) {
    fuzz::Check(opened <= 0, "the open fails as the parser does");
    return 0;
  }
  fuzz::Check(opened > 0 && size_t(request.barCount) == parsed.records.size(), "the open reads the parser's bars");
  fuzz::Check(request.priceFormat == parsed.priceFormat, "the parser's price format");
  TMktBarRecord rec{};
  size_t n = 0;
  double last = -1e300;
  while (MktReadBar(&rec) != 0) {
    fuzz::Check(std::isfinite(rec.date) && rec.date >= last, "bar dates are finite and never go back");
    fuzz::Check(std::memcmp(&rec, &parsed.records[n], sizeof rec) == 0, "the parser's bar");
    last = rec.date;
    ++n;
  }
  fuzz::Check(n == parsed.records.size(), "every bar handed out");
  MktFileClose();
  return 0;
}
