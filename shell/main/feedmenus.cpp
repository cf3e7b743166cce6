/*
 * Builds the live feed's submenu and connects each row to a feed function. The rows are created
 * once, and their changing parts, the connect caption and whether symbol details can be opened,
 * are refreshed each time the submenu is about to show. The symbol text and the owner widget are
 * captured by the handlers, so both have to stay usable as long as the menu does.
 */
#include "shell/main/feedmenus.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "core/settings/qvinifile.h"
#include "feeds/esignal/crossoversform.h"
#include "feeds/esignal/esignal.h"
#include "feeds/esignal/exchangesform.h"
#include "feeds/esignal/symboldataform.h"
#include "feeds/esignal/symbolsettings.h"
#include "feeds/esignal/symbolsettingsform.h"
#include "feeds/feedconnect.h"

QString ESignalConnectCaption()
{
  // A missing facade is an ordinary state here and gives the "Not connected" caption.
  const TESignal* facade = ESignal();
  if (!facade)
    return QStringLiteral("eSignal Not connected");
  // The caption is built while a menu opens, so a std::exception from the status call is turned
  // into text and does not escape into Qt's event handling.
  try {
    return QStringLiteral("eSignal ") + facade->GetStatusText();
  } catch (const std::exception&) {
    return QStringLiteral("eSignal Failure");
  }
}

void AddFeedMenus(QMenu* tools, std::function<QString()> symbolText, QWidget* owner)
{
  InstallSymbolSettingsForm();
  auto* menu = new QMenu(QStringLiteral("eSignal"), tools);
  menu->setObjectName(QStringLiteral("ESignalMenu"));
  QAction* item = tools->addMenu(menu);
  item->setObjectName(QStringLiteral("ESignalMenuItem"));
  // The stored feed kind is read once, while the menu is built. A later change of the setting does
  // not show or hide the item by itself.
  item->setVisible(FeedKindFromInt(ReadGlobalInt(QStringLiteral("Livedata"), QStringLiteral("FeedKind"), 0)) ==
                   FeedKind::ESignal);

  QAction* connectItem = menu->addAction(QStringLiteral("Connect to eSignal..."));
  connectItem->setObjectName(QStringLiteral("ConnectESignal"));
  QObject::connect(connectItem, &QAction::triggered, menu, [] { ConnectESignal(); });
  QAction* settings = menu->addAction(QStringLiteral("eSignal Settings..."));
  settings->setObjectName(QStringLiteral("ESignalSettings"));
  QObject::connect(settings, &QAction::triggered, menu, [] { ShowESignalSettings(); });
  QAction* defaults = menu->addAction(QStringLiteral("Symbol Defaults..."));
  defaults->setObjectName(QStringLiteral("SymbolDefaults"));
  // The lookup of no symbol opens "Symbol Settings" for a list of symbols and requests nothing.
  QObject::connect(defaults, &QAction::triggered, menu, [] { LookupSymbolSettings(QString()); });
  QAction* details = menu->addAction(QStringLiteral("Symbol Details..."));
  details->setObjectName(QStringLiteral("SymbolDetails"));
  // symbolText is called when the row is chosen, so the details follow what the symbol box holds
  // at that moment. An empty function gives an empty symbol.
  QObject::connect(details, &QAction::triggered, menu,
                   [symbolText, owner] { ShowSymbolDetails(symbolText ? symbolText() : QString(), owner); });
  menu->addSeparator();
  QAction* exchanges = menu->addAction(QStringLiteral("Exchanges..."));
  exchanges->setObjectName(QStringLiteral("Exchanges"));
  QObject::connect(exchanges, &QAction::triggered, menu, [owner] { RunExchangesForm(0, owner); });
  QAction* rules = menu->addAction(QStringLiteral("Daylight Savings Crossovers..."));
  rules->setObjectName(QStringLiteral("DaylightSavingsCrossovers"));
  QObject::connect(rules, &QAction::triggered, menu, [owner] { RunCrossoversForm(owner); });
  QObject::connect(menu, &QMenu::aboutToShow, menu, [connectItem, details] {
    connectItem->setText(ESignalConnectCaption());
    details->setEnabled(ESignal() != nullptr);
  });
}
