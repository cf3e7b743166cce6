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

// The group shown for items without one.
QString NotGroupedText();
// A group as lists compare it: trimmed, upper-cased, "<Not Grouped>" as empty.
QString FormulaGroupKey(const QString& group);

class TFormulaList {
public:
  // Path = formulas folder + fileName; loads at once. A name with a path
  // separator or ".." is refused: the list stays empty and Save fails.
  explicit TFormulaList(const QString& fileName);
  ~TFormulaList();
  static std::unique_ptr<TFormulaList> CreateDefault();  // "formulas.xml"

  QString Path() const { return path_; }
  int Count() const { return int(items_.size()); }
  // Why the last Load left the list empty, or why the name was refused.
  QString LoadError() const { return loadError_; }

  // Clears the list and reads its file; a missing file leaves it empty.
  void Load();
  // Writes the whole file; a file that could not be read is first moved aside
  // as "<name>.bad". False with the reason in message on failure.
  bool Save(QString* message = nullptr);
  int IndexOf(const QString& group, const QString& caption) const;
  // One item per formula (caption, hint, data = index) under parent, grouped
  // into sub-menus by group name; the handler receives the item.
  void BuildMenu(QMenu* parent, QObject* receiver, void (*handler)(QObject*, QAction*)) const;
  // Captions of the group's items; each item's index in indexes when given.
  void GetGroupItems(QStringList& strings, const QString& group, std::vector<int>* indexes = nullptr) const;
  void GetGroups(QStringList& strings) const;
  QString GetSyntaxFormula(int index) const;
  QString GetCaption(int index) const;
  QString GetMenuGroup(int index) const;
  QString GetComment(int index) const;
  void DeleteGroup(const QString& group);
  void Add(std::unique_ptr<TFormulaItem> item);
  // Removes one item; an index out of range is ignored.
  void Delete(int index);
  // Swaps two items; indexes out of range are ignored.
  void Exchange(int first, int second);

private:
  const TFormulaItem* At(int index) const;

  QString path_;
  QString loadError_;
  bool unreadable_ = false;
  std::vector<std::unique_ptr<TFormulaItem>> items_;
};
