#pragma once
// The drawing tools' option dialogs: one plan each over the option dialog
// builder, with subclasses for the two-date time ratios (its check, close box
// refused), the price-time square and the fast Fibonacci time projections
// (three tables saved and loaded as one set).

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/widgets/optiondialogplan.h"

class QCheckBox;
class QLabel;
class QToolBar;
class QWidget;
class TQvChartBox;
class TQvRatiosSetup;

// A ratio table editor as a builder field.
class TRatioTable : public TOptionTable {
public:
  explicit TRatioTable(TQvRatiosSetup* editor);
  QWidget* Widget() override;
  void LoadRows(const QString& section) override;
  void SaveRows(const QString& section) override;
  QString SetName() const override;
  void SetSetName(const QString& name) override;
  TQvRatiosSetup* Editor() const { return editor_; }

private:
  TQvRatiosSetup* editor_;
};

// The plans by class name ("TfrmPriceRatioRet" ...), in the order of the family.
const std::vector<TOptionDialogPlan>& ToolDialogPlans();
const TOptionDialogPlan* ToolDialogPlan(const QString& name);

// The dialog of that class (its subclass where it has one); null for an unknown name.
std::unique_ptr<TOptionPlanDialog> CreateToolDialog(const QString& name, QWidget* parent = nullptr);

// The editor of a dialog's table field.
TQvRatiosSetup* ToolDialogEditor(TOptionPlanDialog& dialog, const QString& key = QStringLiteral("CurrentSet"));

// The cycle accordion's options: "whatever will fit on screen" opens cleared
// and is stored off whatever it shows; while ticked the line count is disabled.
class TCycleAccordionForm : public TOptionPlanDialog {
  Q_OBJECT
public:
  explicit TCycleAccordionForm(QWidget* parent = nullptr);

protected:
  void showEvent(QShowEvent* event) override;
  QList<TOptionWrite> Writes() const override;
};

class TfrmTratio2dates : public TOptionPlanDialog {
  Q_OBJECT
public:
  explicit TfrmTratio2dates(QWidget* parent = nullptr);
  bool UseInternal() const;

protected:
  QList<TOptionWrite> Writes() const override;
  void closeEvent(QCloseEvent* event) override;
};

// The square and fast Fibonacci time dialogs: three tables, one set name
// shown, "All", "None", "&Save Set" and "&Load Set" over all three.
class TTripleSetDialog : public TOptionPlanDialog {
  Q_OBJECT
public:
  TTripleSetDialog(const QString& name, QString setSection, QStringList exts,
                   QString filter, QWidget* parent);

  QString SetName() const { return setName_; }
  QLabel* SetNameLabel() const { return nameLabel_; }
  TQvRatiosSetup* Editor(int i) const;
  // The file dialog of Save Set (save true) and Load Set; a test may answer it.
  std::function<QString(bool save)> AskSetFile;
  void SaveSet();
  void LoadSet();

protected:
  QList<TOptionWrite> Writes() const override;
  void ShowName(const QString& name);

private:
  QString setSection_;
  QStringList exts_;
  QString filter_;
  QString setName_;
  QLabel* nameLabel_ = nullptr;
  bool applying_ = false;
};

class TfrmPTSqOptions : public TTripleSetDialog {
  Q_OBJECT
public:
  explicit TfrmPTSqOptions(QWidget* parent = nullptr);
};

class TFastFibTProjectionsForm : public TTripleSetDialog {
  Q_OBJECT
public:
  explicit TFastFibTProjectionsForm(QWidget* parent = nullptr);

protected:
  QList<TOptionWrite> Writes() const override;
};
