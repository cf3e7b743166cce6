/*
 * Holds an ordered list of named formulas and moves it whole between memory and one XML file. The
 * constructor resolves the path and loads at once; later edits touch only the memory list until
 * Save writes the items out again. Items are addressed by position, so an index from IndexOf or
 * GetGroupItems can go stale after a Delete, DeleteGroup, Exchange or Load. Group lookups compare
 * FormulaGroupKey values, while the stored group text keeps its own spelling. The path, error text
 * and unreadable flag left by loading decide how Save behaves.
 */
#include "formulas/lists/formulalist.h"

#include <QFile>
#include <QFileInfo>
#include <pugixml.hpp>

#include "core/files/directories.h"
#include "core/files/safefilename.h"
#include "core/files/xmlattr.h"

// Groups compare trimmed and without case.
QString FormulaGroupKey(const QString& group)
{
  const QString g = group.trimmed();
  // The caption shown for ungrouped items gets the same empty key as a blank group, so " <not
  // grouped> " and "" find the same items.
  if (g.compare(NotGroupedText(), Qt::CaseInsensitive) == 0)
    return QString();
  return g.toUpper();
}

QString NotGroupedText() { return QStringLiteral("<Not Grouped>"); }

// The display caption for ungrouped items is stored as an empty group, so it does not reach the
// file as a real group name. Other group text is kept untrimmed, because comparisons trim it
// themselves.
TFormulaItem::TFormulaItem(const QString& caption, const QString& comment,
                           const QString& syntaxFormula, const QString& menuGroup,
                           const QString& hint)
    : Caption(caption), MenuGroup(menuGroup.trimmed() == NotGroupedText() ? QString() : menuGroup), Hint(hint),
      SyntaxFormula(syntaxFormula), Comment(comment)
{
}

TFormulaList::TFormulaList(const QString& fileName)
{
  path_ = SafeFileNameInFolder(GetFormulasDir(), fileName, loadError_);
  Load();
}

TFormulaList::~TFormulaList() = default;

std::unique_ptr<TFormulaList> TFormulaList::CreateDefault()
{
  return std::make_unique<TFormulaList>(QStringLiteral("formulas.xml"));
}

void TFormulaList::Load()
{
  items_.clear();
  unreadable_ = false;
  // An empty path means the name was refused. Returning before loadError_ is cleared keeps the
  // reason for Save to report.
  if (path_.isEmpty())
    return;
  loadError_.clear();
  // A missing file counts as a valid empty list: neither the error nor unreadable_ is set, so Save
  // goes straight to writing.
  if (!QFileInfo::exists(path_))
    return;
  pugi::xml_document doc;
  if (!XmlLoadFile(path_, doc)) {
    // The loader logged the file and the fault.
    unreadable_ = true;
    loadError_ = QStringLiteral("Unable to open formulas file: \"%1\"").arg(path_);
    return;
  }
  // The root element's name is not checked. pugixml answers null nodes for absent ones, so a file
  // without "formulas" runs the loop zero times and leaves the list empty.
  const pugi::xml_node formulas = doc.document_element().child("formulas");
  for (pugi::xml_node e = formulas.first_child(); e; e = e.next_sibling()) {
    if (e.type() != pugi::node_element)
      continue;
    const QString caption = XmlAttrStr(e, "caption", QString());
    const QString syntax = XmlAttrStr(e, "syntaxFormula", QString());
    // An entry without a caption or formula is skipped, so the next Save writes the file without
    // it.
    if (caption.isEmpty() || syntax.isEmpty())
      continue;
    items_.push_back(std::make_unique<TFormulaItem>(caption, XmlAttrStr(e, "comment", QString()),
                                                    syntax, XmlAttrStr(e, "menuGroup", QString()),
                                                    XmlAttrStr(e, "hint", QString())));
  }
}

bool TFormulaList::Save(QString* message)
{
  auto fail = [message](const QString& text) {
    if (message)
      *message = text;
    return false;
  };
  if (path_.isEmpty())
    return fail(loadError_);
  // The unreadable file is renamed before anything is written, so its content is not overwritten.
  // An older ".bad" has to go first, because QFile::rename does not replace an existing file.
  if (unreadable_ && QFileInfo::exists(path_)) {
    const QString bad = path_ + QStringLiteral(".bad");
    QFile::remove(bad);
    if (!QFile::rename(path_, bad))
      return fail(QStringLiteral("Unable to keep the unreadable file \"%1\" aside as \"%2\"").arg(path_, bad));
    // Cleared so that a second Save does not move the newly written file aside.
    unreadable_ = false;
  }
  auto doc = NewXmlDocument();
  pugi::xml_node root = doc->append_child("Qv4");
  XmlSetAttrStr(root, "version", QStringLiteral("4.01"));
  pugi::xml_node list = root.append_child("formulas");
  for (const auto& item : items_) {
    pugi::xml_node e = list.append_child("formula");
    XmlSetAttrStr(e, "caption", item->Caption);
    XmlSetAttrStr(e, "hint", item->Hint);
    XmlSetAttrStr(e, "menuGroup", item->MenuGroup);
    XmlSetAttrStr(e, "syntaxFormula", item->SyntaxFormula);
    XmlSetAttrStr(e, "comment", item->Comment);
  }
  if (!XmlSaveFile(*doc, path_))
    return fail(QStringLiteral("Unable to save formulas file: \"%1\"").arg(path_));
  return true;
}

// With duplicates the first match wins; no match gives -1. Captions compare without case but,
// unlike groups, are not trimmed.
int TFormulaList::IndexOf(const QString& group, const QString& caption) const
{
  const QString g = FormulaGroupKey(group), c = caption.toUpper();
  for (int i = 0; i < Count(); ++i)
    if (FormulaGroupKey(items_[size_t(i)]->MenuGroup) == g && items_[size_t(i)]->Caption.toUpper() == c)
      return i;
  return -1;
}

void TFormulaList::GetGroupItems(QStringList& strings, const QString& group, std::vector<int>* indexes) const
{
  strings.clear();
  if (indexes)
    indexes->clear();
  const QString key = FormulaGroupKey(group);
  for (int i = 0; i < Count(); ++i)
    if (FormulaGroupKey(items_[size_t(i)]->MenuGroup) == key) {
      strings << items_[size_t(i)]->Caption;
      if (indexes)
        indexes->push_back(i);
    }
}

// Groups come in order of first appearance, spelled as their first item has them: "Trend" followed
// by " trend " gives the one entry "Trend".
void TFormulaList::GetGroups(QStringList& strings) const
{
  strings.clear();
  QStringList keys;
  for (const auto& item : items_) {
    const QString key = FormulaGroupKey(item->MenuGroup);
    if (keys.contains(key))
      continue;
    keys << key;
    strings << (key.isEmpty() ? NotGroupedText() : item->MenuGroup.trimmed());
  }
}

void TFormulaList::DeleteGroup(const QString& group)
{
  const QString key = FormulaGroupKey(group);
  // Runs from the end because erasing shifts later items down; going forward would skip the item
  // after each erased one.
  for (int i = Count() - 1; i >= 0; --i)
    if (FormulaGroupKey(items_[size_t(i)]->MenuGroup) == key)
      items_.erase(items_.begin() + i);
}

// The list takes ownership. The item must not be null, since lookups and Save dereference it.
void TFormulaList::Add(std::unique_ptr<TFormulaItem> item) { items_.push_back(std::move(item)); }

void TFormulaList::Delete(int index)
{
  if (index >= 0 && index < Count())
    items_.erase(items_.begin() + index);
}

void TFormulaList::Exchange(int first, int second)
{
  if (first >= 0 && second >= 0 && first < Count() && second < Count())
    std::swap(items_[size_t(first)], items_[size_t(second)]);
}

// The getters share this range check, so the -1 of a failed IndexOf gives an empty string. The
// list keeps ownership of the item.
const TFormulaItem* TFormulaList::At(int index) const
{
  return index >= 0 && index < Count() ? items_[size_t(index)].get() : nullptr;
}

QString TFormulaList::GetSyntaxFormula(int index) const
{
  const TFormulaItem* i = At(index);
  return i ? i->SyntaxFormula : QString();
}

QString TFormulaList::GetCaption(int index) const
{
  const TFormulaItem* i = At(index);
  return i ? i->Caption : QString();
}

QString TFormulaList::GetMenuGroup(int index) const
{
  const TFormulaItem* i = At(index);
  return i ? i->MenuGroup : QString();
}

QString TFormulaList::GetComment(int index) const
{
  const TFormulaItem* i = At(index);
  return i ? i->Comment : QString();
}
