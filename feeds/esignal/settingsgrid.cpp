/*
 * Gives the settings dialogs a read-only view of a dataset and the text conversions that go with
 * it. The proxy model sits on a TDataSetModel and turns dates, times of day and booleans into
 * display text; other roles and field types pass through unchanged. MakeSettingsGrid puts that
 * model in a view and hides the unwanted columns. The price format helpers map a code letter to a
 * list position and back, so reordering the list changes what existing codes mean.
 */
#include "feeds/esignal/settingsgrid.h"

#include <QHeaderView>
#include <QTableView>
#include <QTime>

#include "core/time/dateformat.h"
#include "platform/dataset.h"

QStringList PriceFormatTexts()
{
  return {"10000", "1000", "100", "10", "1", "1/2", "1/4", "1/8", ".1", "1/16",
          "1/32", "1/64", ".01", ".001", ".0001", ".00001", "1/128", "1/256",
          "32nds and tenths of 32nds"};
}

// Just the first character counts, in either case: "c" gives 2, the entry "100". An empty code, or
// a character outside A to S, gives 14, the entry ".0001".
int PriceFormatIndex(const QString& baseCode)
{
  const int fallback = 'O' - 'A';
  if (baseCode.isEmpty())
    return fallback;
  const int index = baseCode[0].toUpper().unicode() - 'A';
  return index >= 0 && index < PriceFormatTexts().size() ? index : fallback;
}

QString PriceFormatLetter(int index)
{
  if (index < 0 || index >= PriceFormatTexts().size())
    index = 'O' - 'A';
  return QString(QChar('A' + index));
}

QString ClockText(TDateTime t)
{
  return FormatDateTime(QStringLiteral("hh:nn"), t);
}

// A text such as "25:00" fails both formats and gives nothing, so a caller can tell it from
// midnight, whose value is 0.
std::optional<TDateTime> ParseClock(const QString& text)
{
  const QString t = text.trimmed();
  for (const char* format : {"h:mm", "hh:mm"}) {
    const QTime time = QTime::fromString(t, QString::fromLatin1(format));
    if (time.isValid())
      return EncodeTime(time.hour(), time.minute());
  }
  return std::nullopt;
}

TSettingsGridModel::TSettingsGridModel(TDataSet* dataset, std::set<int> timeColumns, QObject* parent)
    : QIdentityProxyModel(parent),
      source_(new TDataSetModel(dataset, this)),
      dataset_(dataset),
      timeColumns_(std::move(timeColumns))
{
  setSourceModel(source_);
}

QVariant TSettingsGridModel::data(const QModelIndex& index, int role) const
{
  const QVariant v = QIdentityProxyModel::data(index, role);
  // Nulls go back untouched, so an unset date is not formatted as if it were day zero.
  if (role != Qt::DisplayRole || !index.isValid() || v.isNull())
    return v;
  const int c = index.column();
  if (c < 0 || c >= int(dataset_->Def().fields.size()))
    return v;
  switch (dataset_->Def().fields[c].type) {
  case TFieldType::DateTime:
    return timeColumns_.count(c) ? ClockText(v.toDouble())
                                 : FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), v.toDouble());
  case TFieldType::Boolean:
    return v.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
  default:
    return v;
  }
}

void TSettingsGridModel::Reload()
{
  source_->Reload();
}

QTableView* MakeSettingsGrid(TSettingsGridModel* model, const QStringList& shownFields, QWidget* parent)
{
  auto* view = new QTableView(parent);
  view->setModel(model);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->verticalHeader()->hide();
  view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  view->horizontalHeader()->setStretchLastSection(true);
  view->setWordWrap(false);
  // The header names exist only once the model is set, so hiding has to come after setModel.
  for (int c = 0; c < model->columnCount(); ++c) {
    const QString name = model->headerData(c, Qt::Horizontal).toString();
    bool shown = false;
    for (const QString& f : shownFields)
      shown = shown || f.compare(name, Qt::CaseInsensitive) == 0;
    view->setColumnHidden(c, !shown);
  }
  return view;
}

// Passing the row being edited as skipRow keeps it from matching itself; -1 compares every row. An
// unknown field counts as no match.
bool TableHoldsText(const TDataSet& dataset, const QString& field, const QString& text, int skipRow)
{
  const int column = dataset.Def().FieldIndex(field);
  if (column < 0)
    return false;
  for (int row = 0; row < dataset.RecordCount(); ++row)
    if (row != skipRow &&
        dataset.Value(row, column).toString().trimmed().compare(text.trimmed(), Qt::CaseInsensitive) == 0)
      return true;
  return false;
}
