/*
 * Lets the user pick a saved condition from MyAlerts.xml and see it in a clause editor. Choosing a
 * group fills the alert list, and choosing an alert loads its markup into the editor, whose
 * content is the dialog's result. A caller may set a starting markup before exec() and reads
 * markup and text back after OK.
 */
#include "formulas/study/getstudyformulaform.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>

#include "core/log/log.h"
#include "formulas/clause/editformulaframe.h"
#include "formulas/lists/formulalist.h"

TGetStudyFormulaForm::TGetStudyFormulaForm(QWidget* owner) : QDialog(owner)
{
  setWindowTitle(QStringLiteral("My Alerts"));
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
  list_ = std::make_unique<TFormulaList>(QStringLiteral("MyAlerts.xml"));
  groups_ = new QListWidget(this);
  alerts_ = new QListWidget(this);
  editor_ = new TEditFormulaFrame(this);
  editor_->setMinimumSize(460, 40);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  auto* syntax = new QPushButton(QStringLiteral("Syntax"), this);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Group"), this), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Alert"), this), 0, 1);
  grid->addWidget(groups_, 1, 0);
  grid->addWidget(alerts_, 1, 1);
  grid->addWidget(editor_, 2, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {ok_, cancel_, help, syntax})
    buttons->addWidget(b);
  grid->addLayout(buttons, 3, 0, 1, 2);

  QStringList groups;
  list_->GetGroups(groups);
  groups_->addItems(groups);
  connect(groups_, &QListWidget::currentRowChanged, this, &TGetStudyFormulaForm::SelectGroup);
  connect(alerts_, &QListWidget::currentRowChanged, this, &TGetStudyFormulaForm::SelectAlert);
  connect(ok_, &QPushButton::clicked, this, [this] {
    // Ends an edit still in progress before accepting, since the caller reads the editor once
    // exec() has returned.
    editor_->FinishEdit();
    done(QDialog::Accepted);
  });
  connect(cancel_, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  connect(help, &QPushButton::clicked, this, [] { LogInfo(QStringLiteral("Help context 11026")); });
  connect(syntax, &QPushButton::clicked, this, [] { LogInfo(QStringLiteral("Help context 11028")); });
}

// Defined here, where TFormulaList is complete: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
TGetStudyFormulaForm::~TGetStudyFormulaForm() = default;

void TGetStudyFormulaForm::SelectGroup(int row)
{
  alerts_->clear();
  if (row < 0 || row >= groups_->count())
    return;
  QStringList captions;
  list_->GetGroupItems(captions, groups_->item(row)->text(), &alertIndexes_);
  // If filling the list changes its current row, no signal reaches SelectAlert, so the editor
  // keeps its markup until an alert is picked.
  const QSignalBlocker block(alerts_);
  alerts_->addItems(captions);
}

void TGetStudyFormulaForm::SelectAlert(int row)
{
  // Row -1, which the list reports when nothing is current, leaves the editor alone.
  if (row < 0 || row >= int(alertIndexes_.size()))
    return;
  editor_->FreeClauses();
  // The row counts within the group, so it is translated first: with alertIndexes_ holding {2, 5},
  // row 1 loads entry 5.
  editor_->SetMarkup(list_->GetSyntaxFormula(alertIndexes_[size_t(row)]));
  editor_->Build();
}

void TGetStudyFormulaForm::SetMarkup(const QString& markup)
{
  editor_->SetMarkup(markup);
  editor_->Build();
}

QString TGetStudyFormulaForm::GetMarkup() const { return editor_->GetMarkup(); }

QString TGetStudyFormulaForm::GetFormulaText() const { return editor_->GetFormulaText(); }
