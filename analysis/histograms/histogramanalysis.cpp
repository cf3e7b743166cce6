/*
 * Draws a report's scores as vertical bars by date in a time-study pane. The scores come from the
 * record store by histogram number or straight from a result grid; the XML form keeps the number,
 * not the scores, so reopening a saved pane loads them from the store again. Loading fills the
 * title, report type and score list, and painting and scaling then work from those members without
 * going back to the source. Steps that may throw run inside Guarded, so a failure ends in the
 * debug log and the object keeps what had been set before it.
 */
#include "analysis/histograms/histogramanalysis.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QPainter>
#include <algorithm>
#include <exception>

#include "chart/box/chartbox.h"
#include "chart/box/timestudybox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/files/directories.h"
#include "core/files/xmlattr.h"
#include "core/log/log.h"
#include "core/store/recordstore.h"
#include "core/time/datetime.h"
#include "platform/dataset.h"
#include "timing/sets/ratiosets.h"

namespace {

// Turns an exception of the step into a debug line and returns normally, so the caller goes on.
// The step has no result of its own; it hands values out through variables captured by reference.
template <typename F>
void Guarded(const char* where, F&& step)
{
  try {
    step();
  } catch (const std::exception& e) {
    LogDebug(QStringLiteral("Exception ") + QLatin1String(where) + QStringLiteral(": ") +
             QString::fromUtf8(e.what()));
  } catch (...) {
    LogDebug(QStringLiteral("Exception ") + QLatin1String(where) + QStringLiteral(": unknown"));
  }
}

// A grid cell as a date: a date-time or date value of the model, else a number.
double CellDate(const QVariant& v)
{
  if (v.metaType().id() == QMetaType::QDateTime)
    return QDateTimeToDateTime(v.toDateTime());
  // A plain date has no time of day, so the start of that day stands for it.
  if (v.metaType().id() == QMetaType::QDate)
    return QDateTimeToDateTime(v.toDate().startOfDay());
  // A cell that is no number gives date 0, and its row is still added.
  bool ok = false;
  const double d = v.toDouble(&ok);
  return ok ? d : 0.0;
}

}  // namespace

THistogramVector THistogramVector::CreateFromDatabase(int32_t histogramNumber)
{
  // Declared outside the guarded step: if reading throws at the fifth row, the four rows added
  // before are still returned.
  THistogramVector v;
  Guarded("THistogramVector.CreateFromDatabase", [&] {
    TDbSession s(GetDbDir());
    OpenStoreTable(s, kHistogramScoresTable);
    TDataSet ds(s, kHistogramScoresTable);
    ds.SetFilter(QStringLiteral("HistogramNumber"), histogramNumber);
    ds.Open();
    // The date is narrowed to float. For day values near 45000 neighboring floats lie 1/256 day
    // apart, so a time of day is kept to about six minutes.
    for (ds.First(); !ds.Eof(); ds.Next())
      v.Add({float(ds.AsDouble(QStringLiteral("Date"))), ds.AsInteger(QStringLiteral("Score"))});
  });
  return v;
}

THistogramVector THistogramVector::CreateFromDataGrid(const QAbstractItemModel& grid)
{
  THistogramVector v;
  Guarded("THistogramVector.CreateFromDataGrid", [&] {
    for (int row = 0; row < grid.rowCount(); ++row) {
      // Qt counts columns from 0, so index 1 is the second column. EditRole asks for the
      // underlying value instead of the display text.
      const double date = CellDate(grid.data(grid.index(row, 1), Qt::EditRole));
      const int32_t score = grid.data(grid.index(row, 2), Qt::EditRole).toInt();
      v.Add({float(date), score});
    }
  });
  return v;
}

int32_t THistogramVector::MaxValue() const
{
  // Starting from 0 keeps negative scores from lowering the result: -3 and -1 give 0, so the value
  // range never has its high below its low.
  int32_t m = 0;
  for (const TBarDateAndScore& e : entries_)
    m = std::max(m, e.score);
  return entries_.empty() ? 0 : m;
}

// Leaves number, type and scores at their defaults, so CreateFromDataGrid can fill them without a
// database read.
THistogramAnalysis::THistogramAnalysis(TChartView* view, TQvTimeStudyBox* pane)
  : TTITimeStudyAnalysis(view, pane)
{
  SetPropertiesCaption(QString());
  SetDetailsCaption(QString());
}

THistogramAnalysis::THistogramAnalysis(TChartView* view, int32_t histogramNumber,
                                       TQvTimeStudyBox* pane)
  : THistogramAnalysis(view, pane)
{
  // The result of GetNameAndReportType is not tested: without a record the name is empty and the
  // type 0, and the title is built from those.
  Guarded("THistogramAnalysis.Create", [&] {
    histogramNumber_ = histogramNumber;
    QString name;
    GetNameAndReportType(histogramNumber, name, reportType_);
    title_ = ReportTypeCode(reportType_) + QStringLiteral(" : ") + name;
    scores_ = THistogramVector::CreateFromDatabase(histogramNumber);
  });
}

std::unique_ptr<THistogramAnalysis> THistogramAnalysis::CreateFromDataGrid(
    TChartView* view, int32_t histogramNumber, int reportType, const QAbstractItemModel& grid,
    TQvTimeStudyBox* pane)
{
  // std::make_unique cannot reach a private constructor, hence the plain new.
  std::unique_ptr<THistogramAnalysis> a(new THistogramAnalysis(view, pane));
  Guarded("THistogramAnalysis.CreateFromDataGrid", [&] {
    a->histogramNumber_ = histogramNumber;
    a->reportType_ = reportType;
    a->title_ = ReportTypeCode(reportType);
    a->scores_ = THistogramVector::CreateFromDataGrid(grid);
  });
  return a;
}

std::unique_ptr<TQvAnalysis> THistogramAnalysis::CreateForXML(TChartView* view,
                                                              const pugi::xml_node& element,
                                                              TQvTimeStudyBox* pane)
{
  int32_t number = -1;
  bool active = false;
  // Defaults are set before the guarded read, so a failed read still leads to an object, with
  // number -1 and the alert off.
  Guarded("THistogramAnalysis.CreateForXML", [&] {
    number = XmlAttrInt(element, "histogramNumber", -1);
    active = XmlAttrBool(element, "AltertActive", false);
  });
  auto a = std::make_unique<THistogramAnalysis>(view, number, pane);
  a->SetAlertActive(active);
  return a;
}

void THistogramAnalysis::WriteElementAttributes(pugi::xml_node& element) const
{
  TTITimeStudyAnalysis::WriteElementAttributes(element);
  XmlSetAttrInt(element, "histogramNumber", histogramNumber_);
}

void THistogramAnalysis::ReadElementAttributes(const pugi::xml_node& element)
{
  Guarded("THistogramAnalysis.ReadElementAttributes", [&] {
    TTITimeStudyAnalysis::ReadElementAttributes(element);
    histogramNumber_ = XmlAttrInt(element, "histogramNumber", -1);
  });
}

bool THistogramAnalysis::GetNameAndReportType(int32_t number, QString& name, int& reportType)
{
  // Cleared first, so without a record the caller gets an empty name and type 0, not its former
  // values.
  name.clear();
  reportType = 0;
  bool found = false;
  Guarded("THistogramAnalysis.GetNameAndReportType", [&] {
    TDbSession s(GetDbDir());
    OpenStoreTable(s, kHistogramsTable);
    TDataSet ds(s, kHistogramsTable);
    ds.SetFilter(QStringLiteral("HistogramNumber"), number);
    ds.Open();
    if (ds.RecordCount() == 0) {
      LogDebug(QStringLiteral("No histogram data for ") + QString::number(number));
      // Leaves the lambda only; found is still false when the method returns it.
      return;
    }
    reportType = ds.AsInteger(QStringLiteral("ReportType"));
    name = ds.AsString(QStringLiteral("Name"));
    found = true;
  });
  return found;
}

void THistogramAnalysis::SetHistogramName(const QString& name)
{
  title_ = ReportTypeCode(reportType_) + QStringLiteral(" : ") + name;
}

void THistogramAnalysis::UpdateFromDataGrid(const QAbstractItemModel& grid, int32_t number)
{
  Guarded("THistogramAnalysis.UpdateFromDataGrid", [&] {
    scores_.FreeListContents();
    scores_ = THistogramVector::CreateFromDataGrid(grid);
    // Passing -1 keeps the current number while the scores are replaced.
    if (number != -1)
      histogramNumber_ = number;
    if (Pane())
      Pane()->Invalidate();
  });
}

void THistogramAnalysis::GetIndicatorValueRange(int32_t, int32_t, float& high, float& low) const
{
  high = 0;
  low = 0;
  Guarded("THistogramAnalysis.GetIndicatorValueRange", [&] { high = float(scores_.MaxValue()); });
}

void THistogramAnalysis::Paint(QPainter& painter)
{
  Guarded("THistogramAnalysis.Paint", [&] {
    DrawTitle(painter, title_);
    const TQvChartBox* box = ChartBox();
    const TChart* chart = Chart();
    // Without a box, chart or pane there is nothing to place dates on. A daily chart on a bars
    // axis also gets the title alone.
    if (!box || !chart || !Pane() || (box->State().BarsAxis() && chart->Interval() == 'D')) {
      DrawTitle(painter, title_);
      return;
    }
    TPaintContext& canvas = Context(painter, Pane()->ActiveContext());
    const QPen old = painter.pen();
    QPen pen = old;
    pen.setColor(ColorToQColor(clFuchsia));
    painter.setPen(pen);
    // A score of 7 becomes a line from 0 to 7 at the x of its date; a score of 0 has no height.
    for (const TBarDateAndScore& e : scores_.Entries()) {
      const float x = View()->DateToX(e.date);
      Pane()->MoveToChart(canvas, x, 0);
      Pane()->LineToChart(canvas, x, float(e.score));
    }
    // The painter belongs to the caller, so its pen is put back for whatever is drawn next.
    painter.setPen(old);
    DrawTitle(painter, title_);
  });
}
