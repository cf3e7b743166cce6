#pragma once
// The update tool's one window "Copy Previous Qv Files": it offers to copy the
// previous installation's user files into this one, runs the copy, and closes
// through the window of instructions.

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

class TForm1 : public QDialog {
  Q_OBJECT
public:
  // Runs the QuoteCom components step and looks for the previous installation.
  explicit TForm1(QWidget* parent = nullptr);

  QString RootDir() const { return root_; }
  QString PreviousDir() const { return previous_; }
  bool Copying() const { return copying_; }

  // "Do Not Copy" / "Close", Escape: the instructions, then the window closes.
  // Refused while a copy runs.
  void reject() override;

private:
  void CopyClick();
  // Asks for the previous folder when it is not where it was expected; false
  // when the user does not give one.
  bool LocatePrevious();
  QString PickFolder();
  void AddErrorLine(const QString& line, bool show);

  QString root_;
  QString previous_;
  QStringList backedUp_;  // tables the copies changed, for the instructions
  QLabel* status_ = nullptr;
  QListWidget* errors_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* close_ = nullptr;
  bool copying_ = false;
  bool instructionsShown_ = false;
};
