#pragma once
// Formula files ("*.FOR"): one formula each, with local formulas of its own,
// loaded from a folder into a formula namespace.
//
// Layout: line 1 is a comment when it begins with "/"; "//" starts a comment on
// any line. A definition line is a name (no blank, operator, parenthesis or
// comma, not starting with a digit), ":" and the definition (a leading "=" dropped); other lines continue
// the definition before them. Every definition but the last is local to the
// file; the last is the file's formula, named as the file.

#include <QString>
#include <QSet>
#include <QStringList>
#include <functional>

class TVariables;

class TFormulaEdit {
public:
  using TReport = std::function<void(const QString& message)>;
  explicit TFormulaEdit(TVariables* ns);

  // Two passes over the folder's "*.FOR" files (matched without case, in name
  // order): placeholders first, so files may use each other in any order, then
  // each file's formulas. Nothing is written: a file whose formula is named
  // otherwise than the file is read as it stands. Messages go to report
  // (logged without one).
  void LoadFolder(const QString& folder, const TReport& report = {});
  // Defines the current lines' formulas in the namespace.
  void Compile();
  void Select(int index);
  void New();
  // Compiles and writes the current lines to the current name's file; false
  // with the reason in message when refused or failed.
  bool Save(QString* message = nullptr);

  QStringList& Lines() { return lines_; }
  QString CurrentName() const { return name_; }
  QString Comment() const { return comment_; }
  // "name=comment" per formula loaded.
  const QStringList& Index() const { return index_; }

  // The definitions of the lines: names and definitions in order.
  static void SplitDefinitions(const QStringList& lines, QStringList& names, QStringList& definitions);
  // The name of a definition line, or empty when it starts none.
  static QString DefinitionName(const QString& line);

private:
  void Report(const QString& text) const;
  // Deletes the first pass's placeholder of the current file unless a file of
  // this load defined that name.
  void DropPlaceholder();

  TVariables* ns_;
  QString folder_;
  QStringList index_;
  QSet<QString> indexNames_;  // the names of index_, upper-cased
  QSet<QString> compiled_;    // names defined in this load's second pass, upper-cased
  QStringList lines_;
  QString name_;
  QString comment_;
  QString fileBase_;
  bool secondPass_ = false;
  TReport report_;
};
