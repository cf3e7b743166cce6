#pragma once
// "My Alerts": named alert conditions kept in groups in "MyAlerts.xml". The
// lists show the groups and a group's alerts; the edit panel saves a condition
// under a group and a name.

#include <QDialog>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;
class TEditFormulaFrame;
class TFormulaList;

class TMyAlertsForm : public QDialog {
  Q_OBJECT
public:
  explicit TMyAlertsForm(QWidget* parent = nullptr);
  ~TMyAlertsForm() override;

  // A condition to save: the dialog opens in its edit state with it.
  void SetCondition(const QString& markup, const QString& comment);

  TFormulaList& List() const { return *list_; }
  QListWidget* GroupList() const { return groups_; }
  QListWidget* AlertList() const { return alerts_; }
  QComboBox* GroupBox() const { return groupBox_; }
  QLineEdit* NameEdit() const { return name_; }
  QLineEdit* CommentEdit() const { return comment_; }
  QLabel* CommentText() const { return commentText_; }
  QWidget* EditPanel() const { return panel_; }
  TEditFormulaFrame* Frame() const { return frame_; }
  QPushButton* Button(const QString& caption) const;

  // The commands, as their buttons run them.
  void EditItem();
  void SaveItem();
  void CancelEdit();
  void DeleteItem();
  void MoveItem(int step);
  void DeleteGroup();

protected:
  void showEvent(QShowEvent* event) override;

private:
  void FillGroups();
  void ListGroup(const QString& group);
  QString SelectedGroup() const;
  int SelectedItem() const;
  void OpenPanel(const QString& markup, const QString& name, const QString& comment, const QString& group);
  void ClosePanel();
  void UpdateButtons();

  std::unique_ptr<TFormulaList> list_;
  QListWidget* groups_;
  QListWidget* alerts_;
  QLabel* commentText_;
  QWidget* panel_;
  QComboBox* groupBox_;
  QLineEdit* name_;
  QLineEdit* comment_;
  TEditFormulaFrame* frame_;
  std::vector<QPushButton*> buttons_;
  std::vector<int> shown_;  // list indexes of the alerts shown
  QString markup_, handedComment_;
};
