/*
 * Fills the formulas folder with sample formula files and with lists for alerts, scans and
 * formulas. The .FOR files are rewritten on each call, while a list is filled only when it holds
 * no items, so entries already there survive. Some list items name UpDay and Trend, the formulas
 * that those files define. A failed step is remembered in ok and the remaining steps still run.
 */
#include "formulas/lists/demoformulas.h"

#include <QSaveFile>

#include "core/files/directories.h"
#include "formulas/clause/clausemarkup.h"
#include "formulas/clause/clausetext.h"
#include "formulas/lists/formulalist.h"

namespace {
// QSaveFile puts the new text in place only at commit(), so a failed write leaves an existing file
// as it was.
bool WriteFile(const QString& path, const QByteArray& text)
{
  QSaveFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() && f.commit();
}

void AddItem(TFormulaList& list, const char* caption, const char* group, const QString& markup, const char* hint)
{
  list.Add(std::make_unique<TFormulaItem>(QString::fromLatin1(caption), QString(), markup,
                                          QString::fromLatin1(group), QString::fromLatin1(hint)));
}
}  // namespace

bool WriteDemoFormulas()
{
  const QString dir = GetFormulasDir();
  // Without a folder nothing is written. File names are appended to dir as it stands, with no
  // separator added.
  if (dir.isEmpty())
    return false;
  bool ok = WriteFile(dir + QStringLiteral("UpDay.FOR"), "// a close above the open\nUpDay: CL > OP\n");
  // The call stands before && ok so that it runs even after an earlier failure. In Trend.FOR the
  // last definition is the file's formula, Len is local to it, and the line without a colon
  // continues it.
  ok = WriteFile(dir + QStringLiteral("Trend.FOR"),
                 "// closes above their 50-bar average while RSI is below 70\n"
                 "Len: 50\n"
                 "Trend: CL > MA(Len,C,0,0) AND\n"
                 "  RSI(14,0) < 70\n") &&
       ok;
  TFormulaList alerts(QStringLiteral("MyAlerts.xml"));
  if (alerts.Count() == 0) {
    AddItem(alerts, "Up day", "Demo", MakeFixedStringClause(QStringLiteral("UpDay"), QStringLiteral("an up day")),
            "The close is above the open");
    AddItem(alerts, "In trend", "Demo",
            MakeFixedStringClause(QStringLiteral("Trend"), QStringLiteral("in trend")),
            "Above the 50-bar average, RSI below 70");
    AddItem(alerts, "Close above", "Prices",
            MakeBarPriceClause(QStringLiteral("close")) + MakeCompareClause(QStringLiteral(">")) +
                MakePriceClause(2, 1200.0f),
            "The close against a price");
    AddItem(alerts, "Narrow inside bar", "Patterns",
            MakeFixedStringClause(QStringLiteral("IB AND NR(4,0)"), QStringLiteral("inside bar with the narrowest range of ")) +
                MakeFixedStringClause(QString(), QStringLiteral("4 bars")),
            "An inside bar with the narrowest range of four bars");
    ok = alerts.Save() && ok;
  }
  // The portfolio scanner's alert lists.
  for (const char* file : {"DailyScan.xml", "WeeklyScan.xml"}) {
    TFormulaList scan(QString::fromLatin1(file));
    // A list with items is neither changed nor saved, and ok keeps its value.
    if (scan.Count() > 0)
      continue;
    AddItem(scan, "Up day", "Demo", MakeFixedStringClause(QStringLiteral("UpDay"), QStringLiteral("an up day")),
            "The close is above the open");
    AddItem(scan, "In trend", "Demo", MakeFixedStringClause(QStringLiteral("Trend"), QStringLiteral("in trend")),
            "Above the 50-bar average, RSI below 70");
    AddItem(scan, "RSI below 30", "Oscillators",
            MakeFixedStringClause(QStringLiteral("RSI(14,0) < 30"), QStringLiteral("RSI(14) below 30")),
            "Oversold by RSI");
    ok = scan.Save() && ok;
  }
  TFormulaList formulas(QStringLiteral("formulas.xml"));
  if (formulas.Count() == 0) {
    AddItem(formulas, "Up day", "",
            MakeFixedStringClause(QStringLiteral("UpDay"), QStringLiteral("an up day")), "The close is above the open");
    AddItem(formulas, "RSI below 30", "Oscillators",
            MakeFixedStringClause(QStringLiteral("RSI(14,0) < 30"), QStringLiteral("RSI(14) below 30")),
            "Oversold by RSI");
    ok = formulas.Save() && ok;
  }
  return ok;
}
