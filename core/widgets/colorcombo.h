#pragma once
// The named-colour combo box: the sixteen named colours, each with its swatch
// and name, then "Custom..." which asks for any colour. A colour outside the
// list gets its own entry just before "Custom...". One widget for every colour
// setting that offers a list of colours.

#include <QComboBox>
#include <functional>
#include <vector>

#include "core/text/colors.h"

struct TNamedColor {
  TColor color;
  const char* name;  // without the "cl" prefix
};

// The named colours in list order (black first, white last).
const std::vector<TNamedColor>& NamedColors();
// The name of a named colour, or an empty string.
QString NamedColorName(TColor color);
// The colour of a name ("Red" or "clRed", any case); false when none has it.
bool NamedColorByName(const QString& name, TColor& color);

class TColorComboBox : public QComboBox {
  Q_OBJECT
public:
  explicit TColorComboBox(QWidget* parent = nullptr);

  TColor Color() const { return color_; }
  // Selects the colour's entry (adding its own entry when it has no name);
  // raises ColorChanged when the colour differs.
  void SetColor(TColor color);
  // Names beside the swatches (on by default); off shows swatches only.
  bool ShowNames() const { return showNames_; }
  void SetShowNames(bool on);
  // The index of "Custom..." (always the last entry).
  int CustomIndex() const { return count() - 1; }
  // The colour dialog behind "Custom..."; a test may answer it (false: cancelled).
  std::function<bool(TColor& color)> AskColor;

signals:
  void ColorChanged();

private:
  void Rebuild();
  void Picked(int index);
  void SelectColor();

  TColor color_ = clBlack;
  bool showNames_ = true;
  bool rebuilding_ = false;
};
