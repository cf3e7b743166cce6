#pragma once
// The catalogue of studies by the tag of their Setups menu item, and the
// handler that the menu items share.

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "analysis/study.h"

class QWidget;
class TQvChartBox;

struct TStudyCatalogueEntry {
  int Tag;
  const char* ClassName;
  TStudyDescriptor Descriptor;
  bool OwnScan;
  std::function<std::unique_ptr<TStudy>(TQvIniFile* options, TStudyFormClass form)> Create;
};

const std::vector<TStudyCatalogueEntry>& StudyCatalogue();
const TStudyCatalogueEntry* FindCatalogueEntry(int tag);

// The options dialog that a set-up of the tag gets when it is created.
void RegisterStudyForm(int tag, TStudyFormClass form);
TStudyFormClass StudyFormOf(int tag);

// The study of the tag with the settings object (not owned), or none.
std::unique_ptr<TStudy> CreateStudyByTag(int tag, TQvIniFile* options);

// The study label of a menu caption: the text before the first "-", trimmed,
// without "&".
QString StudyLabelOfCaption(const QString& caption);

// The Setups menu's handler on the chart box: creates the tag's study on
// section "StudyOptions" of VuZezo.Ini, lets the user edit its options when it
// has a dialog (stopping on Cancel, the box's study untouched), then replaces
// the box's study and runs it under a busy cursor; a tag without a study
// clears the box's. The settings object is freed in every case. True when the
// study ran.
bool RunSetupsItem(TQvChartBox& box, int tag, const QString& caption, QWidget* owner);
// The same for a study made by the caller: lets the user edit its options when
// it has a dialog (Cancel keeps the box's previous study, name and hits), then
// attaches it under the label and runs it under a busy cursor. True when the
// study ran.
bool RunStudyOnBox(TQvChartBox& box, std::unique_ptr<TStudy> study, const QString& label,
                   QWidget* owner);
