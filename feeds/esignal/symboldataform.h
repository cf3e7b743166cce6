#pragma once
// The "Symbol Data" dialog: what is known of one symbol. The feed tells nothing
// of a symbol's exchange, so "Get Data" fills what the symbol tables hold and
// leaves the rest "Unknown".

#include <QDialog>

class QLabel;
class QLineEdit;

class TSymbolDataForm : public QDialog {
public:
  explicit TSymbolDataForm(const QString& symbol, QWidget* parent = nullptr);
  void GetData();
  QString FieldText(const QString& name) const;

private:
  QLabel* Field(const QString& name) const;
  QLineEdit* symbol_;
};

// "Symbol Details...": the dialog for the symbol, modal.
void ShowSymbolDetails(const QString& symbol, QWidget* parent = nullptr);
