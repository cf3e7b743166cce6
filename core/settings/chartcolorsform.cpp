/*
 * Builds and runs a colour dialog from one table whose rows name a combo, its INI section and key,
 * two fallback colours and a group box. The constructor walks the table and appends each combo to
 * combos_ in the same order, so loading, resetting and saving can pair row i with combo i. Colours
 * are read from QV.INI at construction and again at each show. User choices and Defaults live only
 * in the combos until SaveSettings writes them back.
 */
#include "core/settings/chartcolorsform.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/settings/qvinifile.h"
#include "core/widgets/colorcombo.h"

// Row order matters: rows of one group must stay together, because the constructor starts a new
// box whenever the group name changes. The table is built on the first call and lives until the
// program ends, so the reference stays valid.
const std::vector<TChartColorKey>& ChartColorKeys()
{
  // The two colours of a row differ for w2color1, Gartleycolor1 and Butterflycolor1: with the key
  // missing they show aqua, but Defaults sets them to yellow.
  static const std::vector<TChartColorKey> keys = {
      {"BackgroundCombobox", "Colors", "ChartBackground", clWhite, clWhite, "Bars"},
      {"BarsCombobox", "Colors", "Foreground", clBlack, clBlack, "Bars"},
      {"Period1ColorCombo", "Colors", "Period1", clOlive, clOlive, "Period"},
      {"Period2ColorCombo", "Colors", "Period2", clBlue, clBlue, "Period"},
      {"SwingUpColorCombo", "Colors", "SwingUp", clGreen, clGreen, "Swings"},
      {"SwingDownColorCombo", "Colors", "SwingDown", clRed, clRed, "Swings"},
      {"ReferenceColorCombo", "Colors", "ReferenceSwing", clGray, clGray, "Swings"},
      {"ColorBarIncreasingCombo", "Colors", "ColorBarIncreasing", clOlive, clOlive, "Color bar"},
      {"ColorBarDecreasingCombo", "Colors", "ColorBarDecreasing", clBlue, clBlue, "Color bar"},
      {"ColorBarBackgroundCombo", "Colors", "ColorBarBackground", clSilver, clSilver, "Color bar"},
      {"CandleUpCombo", "Colors", "CandleUp", clSilver, clSilver, "Candle Sticks"},
      {"CandleDownCombo", "Colors", "CandleDown", clBlack, clBlack, "Candle Sticks"},
      {"W2_1_ColorCombo", "WaveBand", "w2color1", clAqua, clYellow, "Wave Bands"},
      {"W3_1_ColorCombo", "WaveBand", "w3color1", clYellow, clYellow, "Wave Bands"},
      {"W3_2_ColorCombo", "WaveBand", "w3color2", clAqua, clAqua, "Wave Bands"},
      {"W3_3_ColorCombo", "WaveBand", "w3color3", clFuchsia, clFuchsia, "Wave Bands"},
      {"W4_1_ColorCombo", "WaveBand", "w4color1", clAqua, clAqua, "Wave Bands"},
      {"W5_1_ColorCombo", "WaveBand", "w5color1", clYellow, clYellow, "Wave Bands"},
      {"W5_2_ColorCombo", "WaveBand", "w5color2", clAqua, clAqua, "Wave Bands"},
      {"W5_3_ColorCombo", "WaveBand", "w5color3", clFuchsia, clFuchsia, "Wave Bands"},
      {"WC_1_ColorCombo", "WaveBand", "wCcolor1", clYellow, clYellow, "Wave Bands"},
      {"WC_2_ColorCombo", "WaveBand", "wCcolor2", clAqua, clAqua, "Wave Bands"},
      {"WC_3_ColorCombo", "WaveBand", "wCcolor3", clFuchsia, clFuchsia, "Wave Bands"},
      {"Gartley_1_ColorCombo", "WaveBand", "Gartleycolor1", clAqua, clYellow, "Wave Bands"},
      {"Butterfly_1_ColorCombo", "WaveBand", "Butterflycolor1", clAqua, clYellow, "Wave Bands"},
  };
  return keys;
}

namespace {

// Captions beside the combos: the key without its colour suffix made readable.
QString ComboCaption(const TChartColorKey& k)
{
  // The lookup uses the key without its section, so a key must not occur in both sections.
  // Captions may repeat, as Background, Up and Down do, since their combos sit in different group
  // boxes.
  static const std::vector<std::pair<const char*, const char*>> captions = {
      {"ChartBackground", "Background"}, {"Foreground", "Bars"},
      {"Period1", "Period 1"},           {"Period2", "Period 2"},
      {"SwingUp", "Up"},                 {"SwingDown", "Down"},
      {"ReferenceSwing", "Reference"},   {"ColorBarIncreasing", "Increasing"},
      {"ColorBarDecreasing", "Decreasing"}, {"ColorBarBackground", "Background"},
      {"CandleUp", "Up"},                {"CandleDown", "Down"},
      {"w2color1", "Wave 2"},            {"w3color1", "Wave 3 (1)"},
      {"w3color2", "Wave 3 (2)"},        {"w3color3", "Wave 3 (3)"},
      {"w4color1", "Wave 4"},            {"w5color1", "Wave 5 (1)"},
      {"w5color2", "Wave 5 (2)"},        {"w5color3", "Wave 5 (3)"},
      {"wCcolor1", "Wave C (1)"},        {"wCcolor2", "Wave C (2)"},
      {"wCcolor3", "Wave C (3)"},        {"Gartleycolor1", "Gartley"},
      {"Butterflycolor1", "Butterfly"},
  };
  for (const auto& [key, caption] : captions)
    if (qstrcmp(key, k.key) == 0)
      return QString::fromLatin1(caption);
  // A row added to the table without a caption still gets a label, its raw key.
  return QString::fromLatin1(k.key);
}

}  // namespace

TChartColorsForm::TChartColorsForm(QWidget* parent)
    : TOptionDialog(parent, QStringLiteral("Chart Colors"))
{
  setObjectName(QStringLiteral("ChartColorsForm"));
  SetDialogHelpContext(10093);
  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right);
  Body()->addLayout(columns);

  QGroupBox* group = nullptr;
  QFormLayout* form = nullptr;
  for (const TChartColorKey& k : ChartColorKeys()) {
    const QString name = QString::fromLatin1(k.group);
    // Compares with the box opened last, not with earlier ones: a Bars row placed after the Period
    // rows would open a second Bars box. Wave Bands goes to the right column and the other five
    // groups to the left.
    if (!group || group->title() != name) {
      group = new QGroupBox(name, this);
      form = new QFormLayout(group);
      (name == QLatin1String("Wave Bands") ? right : left)->addWidget(group);
    }
    auto* combo = new TColorComboBox(group);
    combo->setObjectName(QString::fromLatin1(k.combo));
    form->addRow(ComboCaption(k), combo);
    // One push per table row keeps combos_[i] matched to row i; skipping a row here would shift
    // the colours of those after it and leave combos_ too short for the loops below.
    combos_.push_back(combo);
  }
  // Takes up the spare height so that the wave box stays at the top.
  right->addStretch();

  auto* defaults = new QPushButton(QStringLiteral("Defaults"), this);
  defaults->setObjectName(QStringLiteral("DefaultsButton"));
  auto* row = new QHBoxLayout;
  row->addWidget(defaults);
  row->addStretch();
  Body()->addLayout(row);
  connect(defaults, &QPushButton::clicked, this, &TChartColorsForm::SetDefaults);
  // Gives the combos their stored colours before the first show, so code that reads them through
  // Combo need not open the dialog.
  LoadFromIni();
}

// Names are compared case-sensitively, and an unknown name gives null. The returned combo still
// belongs to the dialog and dies with it.
TColorComboBox* TChartColorsForm::Combo(const QString& objectName) const
{
  for (TColorComboBox* c : combos_)
    if (c->objectName() == objectName)
      return c;
  return nullptr;
}

// Overwrites whatever the combos hold, so unsaved choices are lost. A missing key takes the row's
// `missing` colour, not its `reset` colour.
void TChartColorsForm::LoadFromIni()
{
  const auto& keys = ChartColorKeys();
  for (size_t i = 0; i < keys.size(); ++i)
    combos_[i]->SetColor(ReadGlobalInt(QString::fromLatin1(keys[i].section),
                                       QString::fromLatin1(keys[i].key), keys[i].missing));
}

// The file is left alone here; the reset colours reach it only when SaveSettings runs.
void TChartColorsForm::SetDefaults()
{
  const auto& keys = ChartColorKeys();
  for (size_t i = 0; i < keys.size(); ++i)
    combos_[i]->SetColor(keys[i].reset);
}

// Reloading before the base class handles the event means that a dialog shown again starts from
// the stored colours, not from choices abandoned last time.
void TChartColorsForm::showEvent(QShowEvent* event)
{
  LoadFromIni();
  TOptionDialog::showEvent(event);
}

// Unchanged colours are written too, so a key that was missing is stored with the colour its combo
// shows, and the `missing` fallback stops applying to it. Each key is a separate write: a failed
// one is logged and the loop goes on with the next.
void TChartColorsForm::SaveSettings()
{
  const auto& keys = ChartColorKeys();
  for (size_t i = 0; i < keys.size(); ++i)
    WriteGlobalInt(QString::fromLatin1(keys[i].section), QString::fromLatin1(keys[i].key),
                   combos_[i]->Color());
}

// The form is destroyed on return, so callers have to take the new colours from the INI file.
int RunChartColorsForm(QWidget* parent)
{
  TChartColorsForm form(parent);
  return form.exec();
}
