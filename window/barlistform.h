#pragma once
// "Bars": the visible bars of a chart as a grid, with the chart's highest high
// and lowest low, exported as CSV on request; and the "Notes" dialog.

#include <QDialog>
#include <cstdint>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TQvChartBox;
class TQvGrid;

class TBrowseBarListForm : public QDialog {
  Q_OBJECT

public:
  explicit TBrowseBarListForm(QWidget* parent = nullptr);
  // Fills the window from the box (before showing it).
  void ShowFor(TQvChartBox* box);
  int32_t FirstShown() const { return first_; }
  int32_t LastShown() const { return last_; }

  QLabel* BarCountLabel;
  QLabel* highLabel;
  QLabel* lowlabel;
  TQvGrid* BarDisplayGrid;
  QPushButton* cmdClose;
  QPushButton* ExportButton;

private:
  TQvChartBox* box_ = nullptr;
  int32_t first_ = 0;
  int32_t last_ = 0;
};

class TNotesForm : public QDialog {
  Q_OBJECT

public:
  explicit TNotesForm(QWidget* parent = nullptr);
  void SetText(const QString& text);
  QString Text() const;

  QPlainTextEdit* NotesMemo;
  QPushButton* OkButton;
  QPushButton* CancelButton;
  QPushButton* ClearButton;
};
