/*
 * Moves lists and single option values between Qt widgets and the INI file. Loading a list also
 * puts its stored sorted flag into the widget's insert policy or sorting state, and saving reads
 * the flag back from there, so it survives a round trip. The two TQvIniFile methods turn the state
 * of a control into text for one key of the open section.
 */
#include "core/settings/inicontrols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <algorithm>

#include "core/settings/qvinifile.h"

namespace {
// Being stable, the sort keeps entries that differ only in case in their given order: b, A, a
// becomes A, a, b.
void SortNoCase(QStringList& items)
{
  std::stable_sort(items.begin(), items.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
}

QStringList ComboItems(const QComboBox* combo)
{
  QStringList items;
  for (int i = 0; i < combo->count(); ++i)
    items << combo->itemText(i);
  return items;
}

// With append set, the stored items follow those already in the combo, duplicates included, and a
// sorted section then sorts the whole mixture.
void FillCombo(const QString& section, QComboBox* combo, bool append)
{
  if (!combo)
    return;
  QStringList items = append ? ComboItems(combo) : QStringList();
  const bool sorted = AppendIniList(section, items);
  if (sorted)
    SortNoCase(items);
  // Read before clear(), which would lose it. Only an editable combo gets its text back.
  const QString text = combo->currentText();
  combo->clear();
  combo->addItems(items);
  if (combo->isEditable())
    combo->setEditText(text);
  combo->setInsertPolicy(sorted ? QComboBox::InsertAlphabetically : QComboBox::InsertAtBottom);
}
}  // namespace

void LoadComboFromIni(const QString& section, QComboBox* combo) { FillCombo(section, combo, false); }

void AppendComboFromIni(const QString& section, QComboBox* combo) { FillCombo(section, combo, true); }

void LoadListBoxFromIni(const QString& section, QListWidget* list)
{
  if (!list)
    return;
  QStringList items;
  const bool sorted = LoadIniList(section, items);
  // A list still sorting from an earlier load would rearrange the items as they arrive, and an
  // unsorted section would lose its stored order.
  list->setSortingEnabled(false);
  list->clear();
  list->addItems(items);
  list->setSortingEnabled(sorted);
  if (sorted)
    list->sortItems();
}

void SaveComboToIni(const QString& section, const QComboBox* combo)
{
  if (combo)
    SaveIniList(section, ComboItems(combo), combo->insertPolicy() == QComboBox::InsertAlphabetically);
}

void SaveListBoxToIni(const QString& section, const QListWidget* list)
{
  if (!list)
    return;
  QStringList items;
  for (int i = 0; i < list->count(); ++i)
    items << list->item(i)->text();
  SaveIniList(section, items, list->isSortingEnabled());
}

// A null check box is stored as unchecked.
void TQvIniFile::WriteOptionCheck(const TOptionRec& option, const QCheckBox* checkBox)
{
  WriteOptionText(option, checkBox && checkBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void TQvIniFile::WriteOptionControl(const TOptionRec& option, const QWidget* control)
{
  // A closed file is passed over silently here, whereas WriteOptionCheck gets a log entry through
  // CheckOpen.
  if (!IsOpen())
    return;
  // This single space is what gets stored for a null control or one of another type. A
  // QDoubleSpinBox keeps its own decimals: 2.5 with two decimals becomes 2.50.
  QString text = QStringLiteral(" ");
  if (const auto* spin = qobject_cast<const QSpinBox*>(control))
    text = QString::number(spin->value());
  else if (const auto* real = qobject_cast<const QDoubleSpinBox*>(control))
    text = QString::number(real->value(), 'f', real->decimals());
  else if (const auto* edit = qobject_cast<const QLineEdit*>(control))
    text = edit->text();
  else if (const auto* check = qobject_cast<const QCheckBox*>(control))
    text = check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
  // Bypasses WriteOptionText, so a percent sign typed into a line edit is kept.
  WriteString(QLatin1String(option.Key), text);
}
