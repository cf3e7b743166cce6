#pragma once
// The colour picker button: shows its colour; a click drops down a box of the
// 20 standard colours (and the button's own colour when it is none of them)
// with a "&More..." button that opens the full colour dialog.

#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>

#include "core/text/colors.h"

class QPushButton;

// The 20 standard colours (32-bit values, red in the low byte), cell order.
const std::array<TColor, 20>& ColorButtonPalette();
// The palette cell of the colour, or 20 when it is none of them.
int ColorButtonCell(TColor color);

class TWin95ColorButton : public QWidget {
  Q_OBJECT
public:
  explicit TWin95ColorButton(QWidget* parent = nullptr);

  TColor Color() const { return color_; }
  // Stores a different colour, raises ColorChanged and repaints.
  void SetColor(TColor color);
  QStringList ColorDlgCustomColors() const { return customColors_; }
  void SetColorDlgCustomColors(const QStringList& colors) { customColors_ = colors; }
  QString ButtonCaption() const { return caption_; }
  void SetButtonCaption(const QString& caption) { caption_ = caption; }
  // The full colour dialog; a test may answer it (false: cancelled).
  std::function<bool(TColor& color)> AskColor;

  QSize sizeHint() const override { return QSize(46, 24); }
  // Opens the drop-down box (as a click does); the box deletes itself on close.
  QWidget* OpenBox();

signals:
  void ColorChanged();
  void Clicked();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

private:
  TColor color_ = clWhite;
  QStringList customColors_;
  QString caption_ = QStringLiteral("&More...");
  bool pressed_ = false;
};

// The drop-down box of a colour button.
class TPopUpColorBox : public QWidget {
  Q_OBJECT
public:
  explicit TPopUpColorBox(TWin95ColorButton* owner);

  int SelectedCell() const { return selected_; }
  bool HasOwnCell() const { return ownCell_; }
  int HoveredCell() const { return hovered_; }
  // The cell at a point of the box, or -1.
  int CellAt(const QPoint& p) const;
  static QRect CellRect(int cell);
  QPushButton* MoreButton() const { return more_; }
  // Places the box below the button, or above it and inside the screen.
  static QPoint Placement(const QRect& button, const QSize& box, const QRect& screen);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void More();

  TWin95ColorButton* owner_;
  int hovered_ = 22;
  int selected_ = 20;
  bool ownCell_ = false;
  int pressedCell_ = -1;
  QPushButton* more_ = nullptr;
};
