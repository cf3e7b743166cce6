#pragma once
// "Bar Date-Price Label Options": what a bar label shows, and the automatic
// labelling of the primary swing pivots. OK and "Auto" store the items;
// Cancel stores nothing.

#include <QDialog>
#include <functional>

#include "core/settings/vuzezoini.h"

class QCheckBox;
class QPushButton;
class TQvChartBox;

class TfrmBarLabelOptions : public QDialog {
  Q_OBJECT
public:
  // The result of "Auto": the items stored, and the swings to label.
  static constexpr int AutoResult = 3;

  // interval: the chart's interval letter (" Number of CDs" only on daily
  // charts); hasPrimarySwings enables "Auto" and the two swing items.
  TfrmBarLabelOptions(char interval, bool hasPrimarySwings, QWidget* parent = nullptr);

  TBarLabelOptions Options() const;
  bool LabelHighs() const;
  bool LabelLows() const;

  QCheckBox* Item(const QString& key) const;
  QCheckBox* HighsBox() const { return highs_; }
  QCheckBox* LowsBox() const { return lows_; }
  QPushButton* AutoButton() const { return auto_; }

  void OkClicked();
  void AutoClicked();

private:
  QCheckBox* AddItem(const char* key, const char* caption, bool checked);

  QList<QPair<QString, QCheckBox*>> items_;
  QCheckBox* highs_ = nullptr;
  QCheckBox* lows_ = nullptr;
  QPushButton* auto_ = nullptr;
};

// Opens the dialog for the box's chart and acts on its answer: OK starts the
// bar-labels tool (after prepare); "Auto" cancels the current tool and labels
// the swings asked for; Cancel cancels the current tool.
void RunBarLabelOptions(TQvChartBox* box, QWidget* parent, const std::function<void()>& prepare,
                        const std::function<void()>& cancel);
