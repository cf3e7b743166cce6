#pragma once
// The "Symbol" prompt: an editable combo of the recent symbols (QV.INI list
// "Symbols"); "OK" is enabled while the trimmed text is not empty.

#include <QDialog>

class QComboBox;
class QPushButton;

class TGetSymbolForm : public QDialog {
  Q_OBJECT
public:
  explicit TGetSymbolForm(QWidget* parent = nullptr);
  QComboBox* SymbolBox() const { return symbol_; }
  QPushButton* OkButton() const { return ok_; }
  // The text trimmed and upper-cased.
  QString Symbol() const;
  // Shows the prompt; the symbol, or empty when cancelled or left empty.
  static QString Ask(QWidget* parent);

private:
  QComboBox* symbol_;
  QPushButton* ok_;
};
