#pragma once
// The live-data panel of the main window's top bar: symbol, interval and bar
// count from which a live chart opens, the quote-list button and, for
// QuoteCom, the connection status button and the all-sessions box. Which of
// them show follows the configured feed kind.

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "feeds/feedconnect.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;
class TScreenManager;

class TLiveDataPanel : public QWidget {
  Q_OBJECT
public:
  // Adds itself to the bar; screen gives the screen manager (null while the
  // main window is going).
  TLiveDataPanel(QToolBar* bar, std::function<TScreenManager*()> screen);

  // The menu items that show only with a live feed ("Default Template...",
  // "Edit Symbol History...") and only with QuoteCom (the symbol-list builder).
  void SetFeedMenuItems(QAction* defaultTemplate, QAction* editHistory, QAction* quoteComBuilder);
  // Which controls show for the feed kind; the lists follow it from then on.
  void UpdateLiveDataPanel(FeedKind kind);
  FeedKind Kind() const { return kind_; }

  // Symbol history and intervals from QV.INI, with the stored bar count.
  void LoadSymbolLists();
  // The same, keeping what the boxes show.
  void ReloadSymbolLists();

  // The live-chart command (its action, Enter in the symbol or bars box);
  // nothing while one of the three texts is empty.
  void StartLiveChart();
  // False when no chart opened.
  bool OpenLiveChartFromPanel(int32_t kind, bool requestByDays, int32_t count);
  bool RequestByDaysChosen() const;
  // The bars box as a number; 1 when it holds none.
  int32_t BarsToGet() const;

  // What the screen manager's NewLiveChart takes.
  QString SymbolText() const;
  QString IntervalText() const;
  bool AllSessions() const;
  void SetSymbolText(const QString& symbol);

  // "Sorted" of the symbol menu: the stored history keeps its order, only the
  // flag flips.
  void ToggleSortedSymbols();
  bool SymbolsSorted() const;
  void EditSymbolHistory();
  // The quote-list button and Ctrl+Q.
  void ToggleQuoteList();

  QAction* PanelAction() const { return panelAction_; }
  QComboBox* SymbolBox() const { return symbol_; }
  QComboBox* IntervalBox() const { return interval_; }
  QLineEdit* BarsBox() const { return bars_; }
  QComboBox* DaysOrBarsBox() const { return daysOrBars_; }
  QLabel* BarsLabel() const { return barsLabel_; }
  QCheckBox* AllSessionsBox() const { return allSessions_; }
  QLabel* AllSessionsLabel() const { return allSessionsLabel_; }
  QAction* NewLiveChartAction() const { return newLiveChart_; }
  QToolButton* QuoteListButton() const { return quoteButton_; }
  QToolButton* StatusButton() const { return statusButton_; }
  QMenu* SymbolMenu() const { return symbolMenu_; }
  QAction* SortSymbolsAction() const { return sortSymbols_; }
  QAction* EditSymbolHistoryAction() const { return editHistory_; }

signals:
  // The status button was pressed and the QuoteCom client exists.
  void StatusWindowWanted();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void UpdateNewLiveChartAction();
  void FillIntervals(bool keepText);

  std::function<TScreenManager*()> screen_;
  FeedKind kind_ = FeedKind::None;
  QAction* panelAction_ = nullptr;
  QComboBox* symbol_ = nullptr;
  QComboBox* interval_ = nullptr;
  QLineEdit* bars_ = nullptr;
  QComboBox* daysOrBars_ = nullptr;
  QLabel* barsLabel_ = nullptr;
  QCheckBox* allSessions_ = nullptr;
  QLabel* allSessionsLabel_ = nullptr;
  QAction* newLiveChart_ = nullptr;
  QToolButton* quoteButton_ = nullptr;
  QToolButton* statusButton_ = nullptr;
  QMenu* symbolMenu_ = nullptr;
  QAction* sortSymbols_ = nullptr;
  QAction* editHistory_ = nullptr;
  QAction* defaultTemplateItem_ = nullptr;
  QAction* editHistoryItem_ = nullptr;
  QAction* quoteComBuilderItem_ = nullptr;
};

// The fixed interval list of Interactive Brokers live charts.
QStringList InteractiveBrokersIntervals();
