/*
 * Reads a list of named formulas from an XML file at construction, or again on Load, and serves it
 * by index. Load keeps the usable entries in file order. The getters all go through At, so an
 * index outside the list gives an empty string. A missing or unreadable file leaves an empty list
 * and raises nothing here.
 */
#include "formulas/formulalist.h"

#include <QFileInfo>
#include <pugixml.hpp>

#include "core/files/directories.h"
#include "core/files/xmlattr.h"

TFormulaItem::TFormulaItem(const QString& caption, const QString& comment,
                           const QString& syntaxFormula, const QString& menuGroup,
                           const QString& hint)
    : Caption(caption), MenuGroup(menuGroup), Hint(hint), SyntaxFormula(syntaxFormula),
      Comment(comment)
{
}

TFormulaList::TFormulaList(const QString& fileName) : path_(GetFormulasDir() + fileName) { Load(); }

TFormulaList::~TFormulaList() = default;

std::unique_ptr<TFormulaList> TFormulaList::CreateDefault()
{
  return std::make_unique<TFormulaList>(QStringLiteral("formulas.xml"));
}

void TFormulaList::Load()
{
  // Cleared first, so a reload that fails leaves the list empty rather than with the old items.
  items_.clear();
  if (path_.isEmpty() || !QFileInfo::exists(path_))
    return;
  pugi::xml_document doc;
  if (!XmlLoadFile(path_, doc))
    return;  // the loader logged the file and the fault
  // Without such a child pugixml gives a null node, and the loop ends at once.
  const pugi::xml_node formulas = doc.document_element().child("formulas");
  for (pugi::xml_node e = formulas.first_child(); e; e = e.next_sibling()) {
    if (e.type() != pugi::node_element)
      continue;
    const QString caption = XmlAttrStr(e, "caption", QString());
    const QString syntax = XmlAttrStr(e, "syntaxFormula", QString());
    // A skipped entry takes no index, so indexes count the kept entries and not the elements of
    // the file.
    if (caption.isEmpty() || syntax.isEmpty())
      continue;
    items_.push_back(std::make_unique<TFormulaItem>(caption, XmlAttrStr(e, "comment", QString()),
                                                    syntax, XmlAttrStr(e, "menuGroup", QString()),
                                                    XmlAttrStr(e, "hint", QString())));
  }
}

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
