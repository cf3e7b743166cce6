#pragma once
// The "Symbol Settings" dialog: assigns symbols to an exchange (symbol type).

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class TSymbolSettingsForm : public QDialog {
public:
  TSymbolSettingsForm(const QString& symbol, QWidget* parent = nullptr);
  // Assigns every line of the list to the selected exchange.
  void AddSymbols();
  void DeleteSymbol();
  void SelectExchange(int row);
  QListWidget* Exchanges() const { return exchanges_; }
  QListWidget* Symbols() const { return symbols_; }
  QPlainTextEdit* ToAdd() const { return toAdd_; }

  // "Edit / New Symbol Type": the Exchanges dialog on the selected exchange.
  void EditSymbolTypes();

private:
  void LoadExchanges(int32_t selectCode = -1);
  void LoadSymbols();
  int32_t SelectedCode() const;

  QListWidget* exchanges_;
  QListWidget* symbols_;
  QPlainTextEdit* toAdd_;
  QLabel* hours_;
  QComboBox* format_;
  QPushButton* add_;
  QPushButton* delete_;
};

// Puts the form in place of the lookup's dialog.
void InstallSymbolSettingsForm();
