/*
 * Asks for the name to store a swing file, histogram or portfolio under and lists the names
 * already in use. A Setup method sets the wording, the table and the filter numbers; showing the
 * dialog then reads the matching names, so Setup has to come before exec. accept compares the
 * typed text with the list as loaded, without going back to the table, and closes if the name is
 * new or its replacement is confirmed. Nothing is stored here: the caller reads NewName after
 * acceptance.
 */
#include "timing/dialogs/newnameform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/files/directories.h"
#include "core/log/log.h"
#include "core/log/messagebox.h"
#include "core/store/recordstore.h"
#include "platform/dataset.h"

namespace {

// Longest name in characters; it limits both the edit field and the text that accept compares with
// the list.
constexpr int kNameLength = 24;
// Second half of the swing and histogram questions. Each half has a %s of its own, and accept
// fills both with the typed name.
const QString kAndReplace =
    QStringLiteral("Do you want to destroy the existing \"%s\" \n\rand replace it with the new one?");

}  // namespace

TfrmNewName::TfrmNewName(QWidget* parent) : QDialog(parent)
{
  auto* layout = new QVBoxLayout(this);
  lblNewName_ = new QLabel(this);
  txtNewName_ = new QLineEdit(this);
  txtNewName_->setObjectName(QStringLiteral("txtNewName"));
  txtNewName_->setMaxLength(kNameLength);
  lblExistingNames_ = new QLabel(this);
  grdExistingNames_ = new QListWidget(this);
  grdExistingNames_->setObjectName(QStringLiteral("grdExistingNames"));
  layout->addWidget(lblNewName_);
  layout->addWidget(txtNewName_);
  layout->addWidget(lblExistingNames_);
  layout->addWidget(grdExistingNames_);
  auto* buttons = new QHBoxLayout;
  cmdOK_ = new QPushButton(QStringLiteral("OK"), this);
  cmdOK_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  buttons->addStretch();
  buttons->addWidget(cmdOK_);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  layout->addLayout(buttons);
  connect(cmdOK_, &QPushButton::clicked, this, &TfrmNewName::accept);
  connect(cancel, &QPushButton::clicked, this, &TfrmNewName::reject);
  // A click copies an existing name into the field, so pressing OK after it leads to the replace
  // question in accept.
  connect(grdExistingNames_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { txtNewName_->setText(item->text()); });
  // Starts as the swing-file dialog of chart 0, so that table_ and the question are set before a
  // caller picks another Setup.
  SetupSwings(0);
}

void TfrmNewName::SetupSwings(int32_t chartNo)
{
  setWindowTitle(QStringLiteral("New Swing File Name"));
  lblNewName_->setText(QStringLiteral("New Swing File Name:"));
  lblExistingNames_->setText(QStringLiteral("Existing Swing File Names:"));
  table_ = QStringLiteral("swings");
  chartNo_ = chartNo;
  reportType_ = -1;
  replaceQuestion_ = QStringLiteral("A Swing File with the name \"%s\" already exists.\n\r") + kAndReplace;
  txtNewName_->clear();
}

// With chartNo 3 and reportType 2 the list holds the records that match both, so the same name
// under another chart or type raises no question.
void TfrmNewName::SetupHistogram(int32_t chartNo, int32_t reportType)
{
  setWindowTitle(QStringLiteral("New Histogram Name"));
  lblNewName_->setText(QStringLiteral("New Histogram Name:"));
  lblExistingNames_->setText(QStringLiteral("Existing Histograms:"));
  table_ = QStringLiteral("histgrms");
  chartNo_ = chartNo;
  reportType_ = reportType;
  replaceQuestion_ = QStringLiteral("A Histogram with the name \"%s\" already exists.\n\r") + kAndReplace;
  txtNewName_->clear();
}

// SetupHistogram supplies the table and the filters, and the wording is then replaced. The name
// goes in last because SetupHistogram clears the field.
void TfrmNewName::SetupCppHistogram(int32_t chartNo, int32_t reportType, const QString& name)
{
  SetupHistogram(chartNo, reportType);
  setWindowTitle(QStringLiteral("New CPP Histogram Name"));
  lblNewName_->setText(QStringLiteral("New CPP Histogram Name:"));
  lblExistingNames_->setText(QStringLiteral("Existing CPP Histograms:"));
  replaceQuestion_ += QStringLiteral("\n\r");
  txtNewName_->setText(name);
}

void TfrmNewName::SetupPortfolio()
{
  setWindowTitle(QStringLiteral("New Portfolio Name"));
  lblNewName_->setText(QStringLiteral("New Portfolio Name:"));
  lblExistingNames_->setText(QStringLiteral("Existing Portfolio Names:"));
  table_ = QStringLiteral("portfols");
  // -1 switches both conditions off, so the names of the whole table are listed.
  chartNo_ = -1;
  reportType_ = -1;
  replaceQuestion_ = QStringLiteral(
      "A Portfolio with the name \"%s\" already exists.\n\rDo you want to destroy the existing \"%s\" "
      "\n\rand all of its charts, swing files, etc. \n\rand replace it with the new one?");
  txtNewName_->clear();
}

QString TfrmNewName::NewName() const { return txtNewName_->text(); }

QStringList TfrmNewName::ExistingNames() const
{
  QStringList names;
  for (int i = 0; i < grdExistingNames_->count(); ++i)
    names << grdExistingNames_->item(i)->text();
  return names;
}

void TfrmNewName::LoadNames()
{
  grdExistingNames_->clear();
  try {
    TDbSession s(GetDbDir());
    const QString file = StoreTableFile(table_);
    if (!OpenStoreTable(s, file))
      return;
    TDataSet ds(s, StoreTableDef(file).fileName);
    ds.ClearFilter();
    // 0 counts as a chart number and still filters; a negative value leaves the condition out.
    if (chartNo_ >= 0)
      ds.AddFilter("ChartNo", TDataSet::foEqual, chartNo_);
    if (reportType_ >= 0)
      ds.AddFilter("ReportType", TDataSet::foEqual, reportType_);
    ds.SetIndexFieldName("Name");
    ds.Open();
    for (; !ds.Eof(); ds.Next())
      grdExistingNames_->addItem(ds.AsString("Name"));
  } catch (const std::exception& e) {
    // Names added before the exception stay in the list, and the dialog goes on with them.
    LogError(QStringLiteral("Unable to read the names of ") + table_ + ". " + QString::fromUtf8(e.what()));
  }
}

void TfrmNewName::showEvent(QShowEvent* event)
{
  // The names are read again at each showing, with the conditions set by the latest Setup.
  LoadNames();
  QDialog::showEvent(event);
  txtNewName_->setFocus();
}

void TfrmNewName::accept()
{
  const QString text = txtNewName_->text();
  if (text.trimmed().isEmpty()) {
    MessageDialog(QStringLiteral("The Name field is empty."), mbOK);
    txtNewName_->setFocus();
    return;
  }
  const QString cut = text.left(kNameLength);
  for (const QString& name : ExistingNames()) {
    // Case is ignored: "trend" meets an existing "TREND".
    if (name.compare(cut, Qt::CaseInsensitive) != 0)
      continue;
    txtNewName_->setFocus();
    QString question = replaceQuestion_;
    // replace fills each %s in the text, so one call serves both places in the question.
    question.replace(QStringLiteral("%s"), text);
    // With askReplace_ off an existing name is refused: the message appears and the dialog stays
    // open for another name.
    if (!askReplace_) {
      ShowMessageBox(question);
      return;
    }
    if (MessageDialog(question, mbYes | mbNo) != mrYes)
      return;
    // One confirmed match is enough; the search ends and the dialog closes as accepted.
    break;
  }
  QDialog::accept();
}
