/*
 * Fills a menu from the formula list in list order, opening a sub-menu at the first item of each
 * group and putting ungrouped items straight into the parent.
 */
#include "formulas/lists/formulalist.h"

#include <QAction>
#include <QMenu>

void TFormulaList::BuildMenu(QMenu* parent, QObject* receiver, void (*handler)(QObject*, QAction*)) const
{
  std::vector<std::pair<QString, QMenu*>> subMenus;
  for (int i = 0; i < Count(); ++i) {
    const TFormulaItem& item = *items_[size_t(i)];
    QMenu* menu = parent;
    const QString key = FormulaGroupKey(item.MenuGroup);
    if (!key.isEmpty()) {
      menu = nullptr;
      for (auto& s : subMenus)
        if (s.first == key)
          menu = s.second;
      if (!menu) {
        menu = parent->addMenu(item.MenuGroup.trimmed());
        subMenus.push_back({key, menu});
      }
    }
    QAction* a = menu->addAction(item.Caption);
    a->setToolTip(item.Hint);
    a->setStatusTip(item.Hint);
    // The action carries the item's list position, so a menu built before the list is reordered or
    // shortened may point at other items.
    a->setData(i);
    a->setVisible(true);
    // Passing receiver as the context object ends the connection when the receiver is destroyed.
    if (handler)
      QObject::connect(a, &QAction::triggered, receiver, [receiver, handler, a] { handler(receiver, a); });
  }
}

