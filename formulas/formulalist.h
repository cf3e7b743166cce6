#pragma once
// Stored lists of named formulas ("formulas.xml", "MyAlerts.xml", ...) in the
// user's Formulas folder: caption, hint, menu group, clause markup and comment.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QMenu;
class QObject;
class QAction;

class TFormulaItem {
public:
  TFormulaItem(const QString& caption, const QString& comment, const QString& syntaxFormula,
               const QString& menuGroup, const QString& hint);
  QString Caption, MenuGroup, Hint, SyntaxFormula, Comment;
};

class TFormulaList {
public:
  // Path = formulas folder + fileName; loads at once.
  explicit TFormulaList(const QString& fileName);
  ~TFormulaList();
  static std::unique_ptr<TFormulaList> CreateDefault();  // "formulas.xml"

  QString Path() const { return path_; }
  int Count() const { return int(items_.size()); }

  // Clears the list and reads its file; a missing file leaves it empty.
  void Load();
  void Save() const;
  int IndexOf(const QString& group, const QString& caption) const;
  // One item per formula (caption, hint, data = index) under parent, grouped
  // into sub-menus by group name; the handler receives the item.
  void BuildMenu(QMenu* parent, QObject* receiver, void (*handler)(QObject*, QAction*)) const;
  void GetGroupItems(QStringList& strings, const QString& group) const;
  void GetGroups(QStringList& strings) const;
  QString GetSyntaxFormula(int index) const;
  QString GetCaption(int index) const;
  QString GetMenuGroup(int index) const;
  QString GetComment(int index) const;
  void DeleteGroup(const QString& group);
  void Add(std::unique_ptr<TFormulaItem> item);

private:
  const TFormulaItem* At(int index) const;

  QString path_;
  std::vector<std::unique_ptr<TFormulaItem>> items_;
};
