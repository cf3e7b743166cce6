#pragma once
// "My Alerts": picks a saved alert condition by group and caption and shows it
// in a clause editor.

#include <QDialog>
#include <memory>
#include <vector>

class QListWidget;
class QPushButton;
class TEditFormulaFrame;
class TFormulaList;

class TGetStudyFormulaForm : public QDialog {
  Q_OBJECT
public:
  explicit TGetStudyFormulaForm(QWidget* owner = nullptr);
  ~TGetStudyFormulaForm() override;

  void SetMarkup(const QString& markup);
  QString GetMarkup() const;
  QString GetFormulaText() const;

  QListWidget* Groups() const { return groups_; }
  QListWidget* Alerts() const { return alerts_; }
  TEditFormulaFrame* Editor() const { return editor_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  // Selects a group and shows its conditions; selects a condition and shows it.
  void SelectGroup(int row);
  void SelectAlert(int row);

private:
  std::unique_ptr<TFormulaList> list_;
  QListWidget* groups_;
  QListWidget* alerts_;
  TEditFormulaFrame* editor_;
  QPushButton* ok_;
  QPushButton* cancel_;
  std::vector<int> alertIndexes_;
};
