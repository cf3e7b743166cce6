/*
 * Supplies the neutral defaults of an analysis and the shared steps around its overridable
 * operations. Recalculate, DrawDataWindowValues, SaveToXML and IsAlertTriggered each do a fixed
 * piece of work or a check and then call virtual methods that a derived class fills in. The view
 * may be null, in which case counts and bar numbers come out as 0 and texts as empty. The alert
 * list is fetched through the main window each time it is needed, and alert_ remembers only which
 * entry belongs to this analysis.
 */
#include "analysis/qvanalysis.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <utility>

#include "analysis/mainwindowlink.h"
#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "feeds/alertlist.h"
#include "core/files/xmlattr.h"

// Only reads the bar count. Recompute is not called, since a virtual call from here would not
// reach the derived class, so results need a later Recompute or Recalculate.
TQvAnalysis::TQvAnalysis(TChartView* view)
  : view_(view),
    propertiesCaption_(QStringLiteral("Properties...")),
    detailsCaption_(QStringLiteral("Details...")),
    barCount_(view ? view->RealBarCount() : 0)
{
}

TQvAnalysis::~TQvAnalysis()
{
  // The list was given a pointer to this analysis in CreateAlert, so the entry has to go before
  // the object does. The derived part is already destroyed by now, and virtual calls reach the
  // base versions.
  if (alert_)
    DeleteAlert();
}

void TQvAnalysis::ShowProperties() {}
int TQvAnalysis::GetLeft() const { return 0; }
int TQvAnalysis::GetTop() const { return 0; }
int TQvAnalysis::GetRight() const { return 0; }
int TQvAnalysis::GetBottom() const { return 0; }
bool TQvAnalysis::IsValid() const { return true; }

void TQvAnalysis::WriteElementAttributes(pugi::xml_node& element) const
{
  // The spelling is the stored format: it must match the name read below, or saved flags come back
  // as false.
  XmlSetAttrBool(element, "AltertActive", alertActive_);
}

void TQvAnalysis::ReadElementAttributes(const pugi::xml_node& element)
{
  alertActive_ = XmlAttrBool(element, "AltertActive", false);
}

void TQvAnalysis::Recompute() {}
bool TQvAnalysis::CanAlert() const { return false; }
bool TQvAnalysis::AlertConditionMet() const { return false; }
QString TQvAnalysis::GetAlertGroupName() const { return QString(); }
QString TQvAnalysis::ElementName() const { return ClassElementName(); }
QString TQvAnalysis::ClassElementName() { return QStringLiteral("TQvAnalysis"); }
void TQvAnalysis::Paint(QPainter&) {}
bool TQvAnalysis::PaintQuery() const { return true; }
void TQvAnalysis::DisplayValues(int32_t, QPainter&, int&) {}
// Compares with the count last read, not the chart's present one: with 100 stored, bar 100 passes
// and 101 fails until Recalculate runs.
bool TQvAnalysis::IsBarInRange(int32_t bar) const { return bar <= barCount_; }
bool TQvAnalysis::HasVisibleLines() const { return true; }
QWidget* TQvAnalysis::CreateAlertSetupForm() { return nullptr; }
QString TQvAnalysis::GetAlertDescription() const { return QString(); }
QString TQvAnalysis::GetAlertName() const { return QString(); }

void TQvAnalysis::Recalculate()
{
  // Must come first, so that a Recompute override using BarCount sees the new length.
  barCount_ = view_ ? view_->RealBarCount() : 0;
  Recompute();
}

int32_t TQvAnalysis::DateToBar(TDateTime date) const
{
  return view_ ? view_->DateToBar(date) : 0;
}

void TQvAnalysis::DrawDataWindowValues(int32_t bar, QPainter& painter, int& y)
{
  if (IsBarInRange(bar))
    DisplayValues(bar, painter, y);
}

void TQvAnalysis::DrawValueTag(const QString& name, const QString& valueText, int& y,
                               QPainter& painter, const QColor& valueColor,
                               const QColor& nameColor)
{
  const QString label = QStringLiteral("  ") + name + QStringLiteral(" = ");
  painter.save();
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  painter.setFont(font);
  const QFontMetrics metrics(font, painter.device());
  const int w1 = metrics.horizontalAdvance(label);
  // The three extra letters only widen the white background to the right of the value; they are
  // not drawn.
  const int w = w1 + metrics.horizontalAdvance(valueText + QStringLiteral("XXX"));
  const int h = metrics.height();
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  // Both corners are included. With y 10 and h 13 the white covers rows 10 to 24, while y moves on
  // to 23, so the next tag paints over the last two rows.
  painter.drawRect(QRect(QPoint(2, y), QPoint(w - 1, y + h + 1)));
  painter.setPen(nameColor);
  // drawText takes the baseline, hence the ascent added to the top row.
  painter.drawText(QPoint(2, y + metrics.ascent()), label);
  painter.setPen(valueColor);
  painter.drawText(QPoint(w1, y + metrics.ascent()), valueText);
  painter.restore();
  y += h;
}

pugi::xml_node TQvAnalysis::SaveToXML(pugi::xml_node& parent) const
{
  pugi::xml_node element = parent.append_child(ElementName().toUtf8().constData());
  WriteElementAttributes(element);
  return element;
}

bool TQvAnalysis::IsAlertTriggered() const
{
  // The condition comes last, so an inactive alert costs no evaluation.
  return CanAlert() && alertActive_ && AlertConditionMet();
}

QString TQvAnalysis::FormatPrice(float value) const
{
  const TChart* chart = view_ ? view_->Chart() : nullptr;
  return chart ? chart->FormatPrice(false, false, value) : QString();
}

void TQvAnalysis::CreateAlert()
{
  TAnalysisMainWindow* window = AnalysisMainWindow();
  TAlertList* list = window ? window->AlertList() : nullptr;
  if (!list)
    return;
  const TQvChartBox* box = view_ ? view_->Box() : nullptr;
  const TChart* chart = view_ ? view_->Chart() : nullptr;
  alert_ = list->AddAlert(5, box ? box->SymbolText() : QString(), this, false, false, QString(),
                          QStringLiteral("0"), QString(), QStringLiteral("No Formula"),
                          QString(), chart && chart->IsLive(),
                          box ? box->IntervalText() : QString());
}

// The binding is cleared before the lookup, so a second call does nothing, and without a list the
// analysis simply forgets its alert.
void TQvAnalysis::DeleteAlert()
{
  // The alert is looked up in the current list, never followed itself: a list
  // freed first has freed it too.
  TAlert* alert = std::exchange(alert_, nullptr);
  TAnalysisMainWindow* window = AnalysisMainWindow();
  TAlertList* list = window ? window->AlertList() : nullptr;
  if (alert && list && list->Contains(alert))
    list->DeleteAlert(alert);
}

std::function<void()> TQvAnalysis::PropertiesHandler()
{
  // Captures a bare pointer: the handler must not be called after the analysis is gone.
  // ShowProperties is virtual, so the derived version runs.
  return [this] { ShowProperties(); };
}
