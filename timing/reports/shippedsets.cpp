/*
 * Builds the starting tables of the set kinds in memory and writes them as files into a folder. A
 * table is a header row followed by nine value rows, and the kind decides between ratios and
 * counts and how many weight columns follow. The writer goes through the kinds and then the wave
 * groups, skips names already on disk and carries on after a failed write, reporting it at the
 * end.
 */
#include "timing/reports/shippedsets.h"

#include <QDir>
#include <QFileInfo>

#include "core/files/directories.h"

namespace {

const char* const kRatios[] = {"0.382", "0.5", "0.618", "0.786", "1", "1.272", "1.618", "2", "2.618"};
const int kCounts[] = {3, 5, 8, 13, 21, 34, 55, 89, 144};

QStringList Header(int kind)
{
  const TSetKindInfo& info = SetKindInfo(kind);
  QStringList h{QString(), info.ratio ? QStringLiteral("Ratio") : QStringLiteral("Count"), QStringLiteral("Dist")};
  switch (kind) {
    case skTCR: h << "TR.1" << "TR.3" << "TR.5" << "ATP1" << "ATP2" << "C:C" << "C" << "C:DC" << "DC:C"; break;
    case skBLR: h << "BLR" << "BL54" << "BL32"; break;
    case skCD:
    case skTD:
    case skBLC:
    case skBLT:
      // The pivots run backwards: with 10 columns the headings are P7 in column 3 down to P1 in
      // column 9.
      for (int p = info.columns - 3; p >= 1; --p)
        h << QStringLiteral("P%1").arg(p);
      break;
    default: h << "Weight"; break;
  }
  return h;
}

}  // namespace

TSetTable ShippedSetTable(int kind)
{
  const TSetKindInfo& info = SetKindInfo(kind);
  TSetTable t{Header(kind)};
  for (int i = 0; i < 9; ++i) {
    const QString value = info.ratio ? QString::fromLatin1(kRatios[i]) : QString::number(kCounts[i]);
    // The golden ratios weigh double.
    const bool heavy = info.ratio && (value == "0.618" || value == "1" || value == "1.618");
    // Row 3 of a ratio kind becomes 3, 0.618, 2 and then weights of 2; row 3 of a count kind
    // becomes 3, 8, 2 and weights of 1.
    QStringList row{QString::number(i + 1), value, QStringLiteral("2")};
    for (int c = 3; c < info.columns; ++c)
      row << (heavy ? QStringLiteral("2") : QStringLiteral("1"));
    t.push_back(row);
  }
  return t;
}

bool WriteShippedSets(const QString& folder)
{
  // The slash is needed because file names are appended to the folder as plain text.
  const QString dir = folder.isEmpty() ? GetSetsDir() : (folder.endsWith('/') ? folder : folder + '/');
  QDir().mkpath(dir);
  bool ok = true;
  auto write = [&](const QString& name, int kind) {
    const QString path = dir + name + QString::fromLatin1(SetKindInfo(kind).extension);
    // A set already present counts as success, so a second run over a complete folder returns
    // true.
    if (QFileInfo::exists(ResolveNoCase(dir, QFileInfo(path).fileName())))
      return;
    try {
      WriteSetFile(path, ShippedSetTable(kind));
    } catch (const ESetFileError&) {
      ok = false;
    }
  };
  for (int kind = 0; kind < skKindCount; ++kind)
    write(QStringLiteral("default"), kind);
  for (const char* group : {"End Of Wave 1", "End Of Wave 2", "End Of Wave 3", "End Of Wave 4", "End Of Wave 5",
                            "End Of Wave C"})
    for (int kind : {skTCR, skTD, skCD})
      write(QString::fromLatin1(group), kind);
  return ok;
}
