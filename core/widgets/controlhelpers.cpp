/*
 * Stateless helpers that read or adjust controls owned by the caller. The three panel functions
 * share one lookup of tool buttons, and the column helper takes the scroll bar width from the same
 * style query that callers can use. Functions given a null control do nothing.
 */
#include "core/widgets/controlhelpers.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

#include "core/text/texthelpers.h"

namespace {
// A null panel gives an empty list, so the callers' loops need no check. Buttons in nested panels
// are left out.
QList<QToolButton*> PanelButtons(QWidget* panel)
{
  if (!panel)
    return {};
  return panel->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
}
}  // namespace

void PanelButtonsDown(QWidget* panel)
{
  for (QToolButton* b : PanelButtons(panel))
    b->setChecked(true);
}

void PanelButtonsUp(QWidget* panel)
{
  for (QToolButton* b : PanelButtons(panel))
    b->setChecked(false);
}

void DisablePanelButtons(QWidget* panel)
{
  for (QToolButton* b : PanelButtons(panel))
    b->setEnabled(false);
}

void ClampNumericField(int limit, QSpinBox* field)
{
  if (!field)
    return;
  // Qt would drag the minimum down with the maximum: keep it.
  limit = std::max(limit, field->minimum());
  if (field->maximum() > limit)
    field->setMaximum(limit);
  if (field->value() > limit)
    field->setValue(limit);
}

void ClampNumericField(double limit, QDoubleSpinBox* field)
{
  if (!field)
    return;
  limit = std::max(limit, field->minimum());
  if (field->maximum() > limit)
    field->setMaximum(limit);
  if (field->value() > limit)
    field->setValue(limit);
}

void FillLastGridColumn(QTableView* grid, int col)
{
  if (!grid || col < 0)
    return;
  const QHeaderView* header = grid->horizontalHeader();
  // Room for the scroll bar is taken off whether or not it shows. Width 400, scroll bar 17 and two
  // other columns of 80 give 400 - 17 - 4 - 2 * 81 = 217.
  int width = grid->width() - ScrollBarWidth() - 4;
  for (int i = 0; i < header->count(); ++i)
    if (i != col && !header->isSectionHidden(i))
      width -= header->sectionSize(i) + 1;
  if (grid->verticalHeader()->isVisible())
    width -= grid->verticalHeader()->width() + 1;
  // Other columns wider than the grid would make the width negative.
  grid->setColumnWidth(col, std::max(width, 0));
}

int ScrollBarWidth() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

int CaptionHeight() { return QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight); }

int CaptionFontHeight()
{
  // QFontInfo gives pixels even for a font set in points, where QFont::pixelSize answers -1.
  return QFontInfo(QApplication::font("QMdiSubWindowTitleBar")).pixelSize();
}

void SortIntervalCombo(QComboBox* combo)
{
  if (!combo)
    return;
  QStringList items;
  for (int i = 0; i < combo->count(); ++i)
    items << combo->itemText(i);
  // Taken before clear, which empties it. Only the item texts survive the refill, not icons or
  // user data.
  const QString current = combo->currentText();
  const QStringList sorted = SortIntervalNames(items);
  combo->clear();
  combo->addItems(sorted);
  const int at = combo->findText(current);
  if (at >= 0)
    combo->setCurrentIndex(at);
  else if (combo->isEditable())
    combo->setEditText(current);
}
