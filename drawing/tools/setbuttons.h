#pragma once
// Tool buttons that switch their tool's ratio set without its dialog: a blue
// triangle in the lower right corner; a press there with any button but the
// left one pops up a menu of the saved set files (QvSets/*.<Extension>, any
// case), and choosing one copies it into the tool's VuZezo.Ini section. The
// hint shows the set in use (the section's CurrentSet).

#include <QString>
#include <QToolButton>

#include "core/widgets/tooldockbutton.h"
#include <functional>

class QAction;
class QMenu;
class QToolBar;
class TQvChartBox;

class TSelectSetSpeedButton : public TToolDockButton {
  Q_OBJECT
public:
  explicit TSelectSetSpeedButton(QWidget* parent = nullptr);

  QString Extension() const { return extension_; }
  void SetExtension(const QString& extension) { extension_ = extension; }
  QString IniSection() const { return section_; }
  // Stores the section and rereads the set name.
  void SetIniSection(const QString& section);

  QString CurrentSetName() const { return setName_; }
  QString Hint() const { return toolTip(); }
  // The hint before a set name has been read.
  void SetHint(const QString& hint);
  // The section's CurrentSet ("No Set" when absent) becomes the set name and
  // the hint; nothing happens without a section.
  void RefreshSetName();

  // The square the triangle is painted in, and where a press opens the menu.
  QRect Corner() const;
  bool InCorner(const QPoint& p) const { return Corner().contains(p); }
  QMenu* SetMenu() const { return menu_; }
  // Empties and fills the menu: one item per set file, in name order, ticked
  // when it is the current set.
  void FillMenu();
  // What a click on a menu item does: the set named caption, from that file.
  void ChooseSet(const QString& caption, const QString& path);
  // After a press the button has handled (or a right press its tool's dialog
  // took): the set name is read again and Pressed raised.
  void AfterPress();

signals:
  // A set was chosen from the menu (after it was applied).
  void OnSelectionChange();
  // After every press of the button.
  void Pressed();

protected:
  // Copies the chosen set's file into the section; path is the file the menu
  // item came from, or the set name with Extension in QvSets.
  virtual void ApplySet(const QString& path);

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  // The dock sets the properties "SetSection" and "SetExtension".
  bool event(QEvent* event) override;

private:
  void ShowHint(const QString& text);

  QString extension_;
  QString section_;
  QString setName_;
  QMenu* menu_;
};

// The fast Fibonacci time button: a set is three files, the chosen one and
// the same name with "ffr" and "ffa", into the three automatic time sections;
// the set's name goes to the button's own section after each copy.
class TSelectFibTimeSpeedButton : public TSelectSetSpeedButton {
  Q_OBJECT
public:
  explicit TSelectFibTimeSpeedButton(QWidget* parent = nullptr);

protected:
  void ApplySet(const QString& path) override;
};

// The set button showing the action (in a bar or a panel), or null.
TSelectSetSpeedButton* SetButtonOf(QWidget* holder, const QString& name);
