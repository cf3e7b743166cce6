// Live charts opened by symbol: the screen manager's part.

#include "core/files/directories.h"
#include "core/settings/qvinifile.h"
#include "core/widgets/busycursor.h"
#include "shell/screen/screenmanager.h"
#include "window/chartchildwindow.h"

namespace {

// Maps an interval name to its period letter, ignoring case and outer spaces: " weekly " gives W.
// Text that matches none of the three names, an empty one included, gives I.
QChar PeriodOfInterval(const QString& interval)
{
  const QString t = interval.trimmed();
  if (t.compare(QLatin1String("Daily"), Qt::CaseInsensitive) == 0)
    return QChar('D');
  if (t.compare(QLatin1String("Weekly"), Qt::CaseInsensitive) == 0)
    return QChar('W');
  if (t.compare(QLatin1String("Monthly"), Qt::CaseInsensitive) == 0)
    return QChar('M');
  return QChar('I');
}

}  // namespace

bool TScreenManager::OpenLiveChart(const QString& symbol, bool requestByDays, int32_t feedKind,
                                   bool allSessions, const QString& intervalText, int32_t dayCount)
{
  TOpenChartRequest request;
  request.Live = true;
  request.Symbol = symbol.trimmed();
  request.Interval = intervalText.trimmed();
  request.ChartType = PeriodOfInterval(intervalText);
  request.AllSessions = allSessions;
  request.FeedKind = feedKind;
  request.RequestByDays = requestByDays;
  request.Count = dayCount;
  const QString tpl = ReadIniString(QvIniName(), QStringLiteral("Livedata"), QStringLiteral("DefaultTemplate"),
                                    QString());
  // With no default template in the settings, TemplateName stays as the request was created;
  // otherwise the name is taken relative to the templates folder.
  if (!tpl.isEmpty())
    request.TemplateName = GetTemplatesDir() + QLatin1Char('/') + tpl;
  // The inner block ends the busy cursor as soon as the attempt is over.
  bool opened = false;
  {
    TBusyCursor busy;
    opened = OpenChartRequest(request);
  }
  if (!opened)
    return false;
  // Reached only after a successful open, so a mistyped symbol is not remembered.
  AddToMruList(QStringLiteral("Symbols"), request.Symbol);
  AddToMruList(QStringLiteral("Intervals"), intervalText);
  return true;
}
