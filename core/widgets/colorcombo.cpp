/*
 * Offers named colours and a custom entry in a combo box, and looks names and colours up in the
 * same table. A colour change goes through SetColor, which stores the value and has SelectColor
 * bring the entries in line with it. The custom entry must stay last, because its index is worked
 * out from the count, and rebuilding_ makes Picked ignore activations while entries are being
 * changed.
 */
#include "core/widgets/colorcombo.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kOwnRole = Qt::UserRole + 1;  // true on the entry of an unnamed colour

QIcon Swatch(TColor color)
{
  QPixmap pixmap(16, 12);
  pixmap.fill(ColorToQColor(color));
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  p.drawRect(0, 0, 15, 11);
  return QIcon(pixmap);
}

}  // namespace

const std::vector<TNamedColor>& NamedColors()
{
  static const std::vector<TNamedColor> colors = {
      {clBlack, "Black"},   {clMaroon, "Maroon"}, {clGreen, "Green"},     {clOlive, "Olive"},
      {clNavy, "Navy"},     {clPurple, "Purple"}, {clTeal, "Teal"},       {clGray, "Gray"},
      {clSilver, "Silver"}, {clRed, "Red"},       {clLime, "Lime"},       {clYellow, "Yellow"},
      {clBlue, "Blue"},     {clFuchsia, "Fuchsia"}, {clAqua, "Aqua"},     {clWhite, "White"},
  };
  return colors;
}

QString NamedColorName(TColor color)
{
  for (const TNamedColor& c : NamedColors())
    if (c.color == (color & 0xFFFFFF))
      return QString::fromLatin1(c.name);
  return {};
}

bool NamedColorByName(const QString& name, TColor& color)
{
  QString bare = name.trimmed();
  // None of the sixteen names starts with "cl", so dropping the prefix cannot damage a bare name.
  if (bare.startsWith(QLatin1String("cl"), Qt::CaseInsensitive))
    bare = bare.mid(2);
  for (const TNamedColor& c : NamedColors())
    if (bare.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
      color = c.color;
      return true;
    }
  return false;
}

TColorComboBox::TColorComboBox(QWidget* parent) : QComboBox(parent)
{
  setMaxVisibleItems(18);
  AskColor = [this](TColor& color) {
    const QColor picked = QColorDialog::getColor(ColorToQColor(color), this);
    if (!picked.isValid())
      return false;
    color = QColorToColor(picked);
    return true;
  };
  Rebuild();
  // The activated signal comes only from the user's choice, so setCurrentIndex does not lead back
  // into Picked.
  connect(this, qOverload<int>(&QComboBox::activated), this, &TColorComboBox::Picked);
}

void TColorComboBox::SetColor(TColor color)
{
  color &= 0xFFFFFF;
  const bool changed = color != color_;
  color_ = color;
  // Needed for an unchanged colour too, since the user may have left the selection on "Custom...".
  SelectColor();
  if (changed)
    emit ColorChanged();
}

void TColorComboBox::SetShowNames(bool on)
{
  if (on == showNames_)
    return;
  showNames_ = on;
  Rebuild();
}

void TColorComboBox::Rebuild()
{
  rebuilding_ = true;
  clear();
  for (const TNamedColor& c : NamedColors())
    addItem(Swatch(c.color), showNames_ ? QString::fromLatin1(c.name) : QString(), int(c.color));
  addItem(QStringLiteral("Custom..."));
  rebuilding_ = false;
  SelectColor();
}

// Selects the entry of color_, keeping at most one entry of an unnamed colour.
void TColorComboBox::SelectColor()
{
  rebuilding_ = true;
  // Runs backwards because removing an entry shifts those after it; count() - 2 skips the custom
  // entry.
  for (int i = count() - 2; i >= 0; --i)
    if (itemData(i, kOwnRole).toBool() && itemData(i).toInt() != color_)
      removeItem(i);
  int index = findData(int(color_));
  if (index < 0 || index == CustomIndex()) {
    index = CustomIndex();
    // Inserting at the last index pushes "Custom..." one further, so it stays last.
    insertItem(index, Swatch(color_), showNames_ ? QStringLiteral("Custom") : QString(), int(color_));
    setItemData(index, true, kOwnRole);
  }
  setCurrentIndex(index);
  rebuilding_ = false;
}

void TColorComboBox::Picked(int index)
{
  if (rebuilding_)
    return;
  if (index == CustomIndex()) {
    TColor color = color_;
    // On cancel SelectColor moves the selection from "Custom..." back to the colour still held.
    if (AskColor && AskColor(color))
      SetColor(color);
    else
      SelectColor();
    return;
  }
  SetColor(TColor(itemData(index).toInt()));
}
