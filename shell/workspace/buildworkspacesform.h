#pragma once
// The two builder dialogs: workspaces from the charts of a portfolio, and live
// workspaces from the symbols of a QuoteCom symbol list.

#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class TScreenManager;

// The template list and its check box, shared by both dialogs.
class TWorkspaceBuilderBase : public QDialog {
  Q_OBJECT

public:
  // Supplies the group folder ("" when the user cancels).
  void SetGroupChooser(std::function<QString()> chooser) { chooser_ = std::move(chooser); }
  QString Destination() const { return destination_; }
  QPushButton* Button(const QString& text) const;
  QListWidget* Templates() const { return templates_; }
  QCheckBox* UseTemplate() const { return useTemplate_; }

protected:
  explicit TWorkspaceBuilderBase(QWidget* parent);
  void LoadTemplates();
  QString ChosenTemplate() const;
  void SelectGroup();
  // "Your workspaces have been saved." or the error message; true on success.
  static bool ReportBuild(bool ok);
  virtual void UpdateButtons() = 0;
  virtual void Build() = 0;

  // The ">", ">>", "<" and "<<" column between the two lists.
  struct TMoveButtons {
    QPushButton* Add;
    QPushButton* AddAll;
    QPushButton* Remove;
    QPushButton* RemoveAll;
    QLayout* Layout;
  };
  TMoveButtons MakeMoveButtons();
  // "Select Group..." with the group's name beside it.
  QLayout* MakeGroupRow();
  // "Build", "Help" (on the help topic) and "Close", at the right.
  QLayout* MakeBuildRow(int helpTopic);

  QListWidget* templates_ = nullptr;
  QCheckBox* useTemplate_ = nullptr;
  QLabel* groupLabel_ = nullptr;
  QString destination_;
  std::function<QString()> chooser_;
};

class TBuildWorkspacesForm : public TWorkspaceBuilderBase {
  Q_OBJECT

public:
  explicit TBuildWorkspacesForm(QWidget* parent = nullptr);
  static void ShowFor(TScreenManager* screen, QWidget* parent = nullptr);

  QListWidget* Portfolios() const { return portfolios_; }
  QListWidget* Charts() const { return charts_; }
  QListWidget* Selected() const { return selected_; }
  QLabel* CountLabel() const { return countLabel_; }
  QLabel* SelectedLabel() const { return selectedLabel_; }

protected:
  void UpdateButtons() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void LoadPortfolios();
  void LoadCharts();
  bool AddChart(int row, bool skipListed);
  void AddAll();
  void RemoveSelected();
  void Build() override;

  QListWidget* portfolios_ = nullptr;
  QListWidget* charts_ = nullptr;
  QListWidget* selected_ = nullptr;
  QLabel* countLabel_ = nullptr;
  QLabel* selectedLabel_ = nullptr;
};

class TBuildQuoteComWorkspacesForm : public TWorkspaceBuilderBase {
  Q_OBJECT

public:
  explicit TBuildQuoteComWorkspacesForm(QWidget* parent = nullptr);
  static void ShowFor(TScreenManager* screen, QWidget* parent = nullptr);

  // Loads the symbol list of the file, one symbol a line, a leading '=' dropped.
  void LoadSymbolFile(const QString& fileName);
  QListWidget* Symbols() const { return symbols_; }
  QTableWidget* Grid() const { return grid_; }
  QComboBox* Interval(int i) const { return intervals_[i]; }
  QLineEdit* Bars() const { return bars_; }
  QCheckBox* AllSessions() const { return allSessions_; }
  QLabel* SelectedLabel() const { return selectedLabel_; }

  void done(int result) override;

protected:
  void UpdateButtons() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Browse();
  void AddRow(const QString& symbol);
  void Build() override;

  QListWidget* symbols_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QComboBox* intervals_[4] = {};
  QLineEdit* bars_ = nullptr;
  QCheckBox* allSessions_ = nullptr;
  QLabel* fileLabel_ = nullptr;
  QLabel* selectedLabel_ = nullptr;
};
