#pragma once
// The two stay-on-top palettes that start the text tools: "Add Text" (a memo
// with its font, placed by the add-text tool) and "Pivot Labels" (59 label
// buttons, each starting the pivot-label tool with its caption and font).
// The main program creates them once and reuses them; what they need of the
// main window comes in through the hooks.

#include <QFont>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/text/colors.h"

class QButtonGroup;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class TQvChartBox;

struct TTextPaletteHooks {
  std::function<TQvChartBox*()> ActiveBox;
  // The main window's "Default mouse mode" command.
  std::function<void()> DefaultMouseMode;
  // A tool window was shown (true) or closed (false).
  std::function<void(bool)> ToolWindowShown;
  // The main window's hot-pivots command (pivot labels only).
  std::function<void()> HotPivots;
};

// Sizes the font dialog may give.
constexpr int kMinTextFontSize = 8;
constexpr int kMaxTextFontSize = 14;
// The font with its size clamped to 8 .. 14 points.
QFont ClampTextFont(const QFont& font);

class TfrmAddText : public QWidget {
  Q_OBJECT
public:
  explicit TfrmAddText(QWidget* parent = nullptr);

  TTextPaletteHooks Hooks;
  // Asks for a font; false on Cancel. Left unset, the font dialog asks.
  std::function<bool(QFont&)> FontChooser;

  // Loads an existing text with its font into the memo and starts the tool.
  void SetText(const QString& text, const QFont& font, TColor color);
  // "Continue": with an empty memo the default mouse mode; else the tool is
  // started by a queued call.
  void ContinueClicked();
  void FontClicked();
  void CloseClicked();

  QPlainTextEdit* Memo() const { return memo_; }
  QCheckBox* WordWrap() const { return wordWrap_; }
  QFont TextFont() const { return font_; }
  TColor TextColor() const { return color_; }
  void SetTextColor(TColor color);

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void StartTool();
  void ApplyFont(const QFont& font);

  QPlainTextEdit* memo_ = nullptr;
  QCheckBox* wordWrap_ = nullptr;
  QFont font_;
  TColor color_ = clBlack;
};

// A label button: keeps its caption as text and shows Wingdings arrows as arrows.
class TLabelButton : public QToolButton {
  Q_OBJECT
public:
  using QToolButton::QToolButton;

protected:
  void paintEvent(QPaintEvent* event) override;
};

class TfrmPivotLabels : public QWidget {
  Q_OBJECT
public:
  explicit TfrmPivotLabels(QWidget* parent = nullptr);

  TTextPaletteHooks Hooks;

  // Button n (1 .. 59).
  TLabelButton* Button(int n) const;
  // The button that is down, or 0.
  int DownButton() const;
  QButtonGroup* Group() const { return group_; }
  QPushButton* HotPivotsButton() const { return hotPivots_; }
  // Mirrors the chart's hot-pivots switch.
  void SetHotPivots(bool down);
  void HotPivotsClicked();
  void CloseClicked();

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void ButtonToggled(int id, bool checked);
  // Shows the button down (and the others up) without starting a tool.
  void PressButton(int n);
  void StartTool(int n);
  void UpdateHotPivots();

  QButtonGroup* group_ = nullptr;
  QPushButton* hotPivots_ = nullptr;
};

// Makes the palettes for the start-up list (hidden, stay on top).
std::unique_ptr<TfrmAddText> CreateAddTextPalette(const TTextPaletteHooks& hooks);
std::unique_ptr<TfrmPivotLabels> CreatePivotLabelsPalette(const TTextPaletteHooks& hooks);
