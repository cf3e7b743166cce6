#pragma once
// List sections of QV.INI shown in combo boxes and list boxes. A combo box
// counts as sorted when its insert policy is InsertAlphabetically, a list box
// when its sorting is enabled; the load forms fill with sorting off and then
// set it to the stored "Sorted" flag.

#include <QString>

class QComboBox;
class QListWidget;

void LoadComboFromIni(const QString& section, QComboBox* combo);
void LoadListBoxFromIni(const QString& section, QListWidget* list);
void AppendComboFromIni(const QString& section, QComboBox* combo);
void SaveComboToIni(const QString& section, const QComboBox* combo);
void SaveListBoxToIni(const QString& section, const QListWidget* list);
