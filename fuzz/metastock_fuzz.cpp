// MetaStock and CompuTrac folders: the input is cut into the index files and
// three data files, written as a folder, then read with every vendor code
// through the reader's calls, through ReadDataFile and through the listing.
//
// Input: six 16-bit little-endian lengths (MASTER, EMASTER, XMASTER, F1.DAT,
// F2.DAT, F256.MWD), then those files' bytes one after the other; a length
// beyond the input takes what is left. A length of 0xFFFF leaves the file out.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <vector>

#include "core/data/barlist.h"
#include "core/data/pricefile.h"
#include "fuzzsupport.h"
#include "platform/mktreader.h"

namespace {

QString gDir;   // the folder, ends in '/'

const char* const kFiles[] = {"MASTER", "EMASTER", "XMASTER", "F1.DAT", "F2.DAT", "F256.MWD"};
const char* const kVendors[] = {"MS", "MSA", "CT", "MSFL", "MSFLS"};
const char* const kOpenNames[] = {"F1.DAT", "f2.dat", "F256.MWD", "SYM1", "SYM256"};

void LayOut(const uint8_t* data, size_t size)
{
  size_t at = 12;
  for (int i = 0; i < 6; ++i) {
    const size_t len = size >= 12 ? size_t(data[2 * i] | data[2 * i + 1] << 8) : 0xFFFF;
    const QString path = gDir + kFiles[i];
    if (len == 0xFFFF) {
      QFile::remove(path);
      continue;
    }
    const size_t from = std::min(at, size);
    const size_t n = std::min(len, size - from);
    fuzz::WriteFile(path, QByteArray(reinterpret_cast<const char*>(data) + from, static_cast<qsizetype>(n)));
    at = from + n;
  }
}

void Listed(const TMktItem& item, void* context)
{
  fuzz::Check(std::memchr(item.name, '\0', sizeof item.name) != nullptr, "item name ends");
  fuzz::Check(std::memchr(item.file, '\0', sizeof item.file) != nullptr, "item file ends");
  ++*static_cast<int*>(context);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  gDir = fuzz::Setup() + "ms/";
  QDir().mkpath(gDir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  LayOut(data, size);
  const QByteArray dir = gDir.toUtf8();
  for (const char* vendor : kVendors) {
    for (const char* name : kOpenNames) {
      TMktRequest request = InitMktRequest();
      const int32_t opened = MktFileOpen(vendor, dir.constData(), name, &request);
      TMktBarRecord rec{};
      if (opened <= 0) {
        fuzz::Check(opened >= mktTruncatedMatchFound, "open result is a reader code", vendor);
        fuzz::Check(MktReadBar(&rec) == 0, "no bar after a failed open", vendor);
        continue;
      }
      fuzz::Check(request.barCount > 0, "an open file holds bars", vendor);
      fuzz::Check(request.priceFormat >= 0 && request.priceFormat <= 4, "at most 4 decimals", vendor);
      const int32_t iv = request.interval;
      fuzz::Check(iv == 'D' || iv == 'W' || iv == 'M' || iv == 'A' || iv == 'I', "interval letter", vendor);
      int32_t n = 0;
      double last = 0;
      while (MktReadBar(&rec) != 0) {
        fuzz::Check(std::isfinite(rec.date) && rec.date > 0, "bar date converts", vendor);
        fuzz::Check(rec.date >= last, "bar dates never go back", vendor);
        last = rec.date;
        ++n;
      }
      fuzz::Check(n == request.barCount, "bars read = barCount", vendor);
      MktFileClose();
    }
    TBarList list;
    const int32_t read = ReadDataFile(list, gDir, "F1.DAT", 1000000, 0, 1, vendor);
    fuzz::Check(read < 1 || read == list.Count(), "ReadDataFile counts its bars", vendor);
    int items = 0;
    const int32_t listed = MktGetItemList(vendor, dir.constData(), &Listed, &items);
    fuzz::Check(listed < 0 || listed == items, "the listing counts its items", vendor);
  }
  return 0;
}
