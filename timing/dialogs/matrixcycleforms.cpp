#include "timing/dialogs/matrixcycleforms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/files/directories.h"
#include "core/files/safefilename.h"
#include "core/log/log.h"
#include "core/log/messages.h"
#include "core/settings/qvinifile.h"
#include "core/widgets/colorcombo.h"
#include "timing/matrix/matrixcycles.h"

namespace {

QStringList SubfoldersOf(const QString& folder)
{
  if (folder.isEmpty())
    return {};
  return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

// The template files, shown without extension, each item holding its file name.
void ListTemplates(QListWidget* list)
{
  list->clear();
  const QString folder = MatrixTemplatesDir();
  if (folder.isEmpty())
    return;
  for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
    auto* item = new QListWidgetItem(f.completeBaseName(), list);
    item->setData(Qt::UserRole, f.fileName());
  }
}

void SelectFile(QListWidget* list, const QString& fileName)
{
  list->setCurrentRow(-1);
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->data(Qt::UserRole).toString().compare(fileName, Qt::CaseInsensitive) == 0) {
      list->setCurrentRow(i);
      return;
    }
  }
}

bool CellInt(const QTableWidget* grid, int row, int column, int& value)
{
  const QTableWidgetItem* item = grid->item(row, column);
  if (!item)
    return false;
  bool ok = false;
  value = item->text().trimmed().toInt(&ok);
  return ok;
}

}  // namespace

void ShowMatrixCyclesHelp()
{
  const QString link = ReadIniString(QvIniName(), QStringLiteral("Help"), QStringLiteral("OwnersPage"), QString());
  ShowMessageBox(QStringLiteral("A Qv-Matrix Cycle Users Guide Supplement \nmay be accessed from the Qv Owners page at"),
                 link);
}

// ---------------------------------------------------------------------------

TMatrixCyclesForm::TMatrixCyclesForm(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("TMatrixCyclesForm"));
  setWindowTitle(QStringLiteral("Matrix Cycles"));
  auto* top = new QVBoxLayout(this);

  auto* market = new QHBoxLayout;
  market->addWidget(new QLabel(QStringLiteral("Market"), this));
  FoldersComboBox = new QComboBox(this);
  FoldersComboBox->setEditable(true);
  FoldersComboBox->setObjectName(QStringLiteral("FoldersComboBox"));
  market->addWidget(FoldersComboBox, 1);
  top->addLayout(market);

  auto* groups = new QGridLayout;
  auto layerGroup = [&](const char* caption, QCheckBox*& check, TColorComboBox*& colour, int row,
                        int column) {
    auto* g = new QGroupBox(QString::fromLatin1(caption), this);
    auto* l = new QHBoxLayout(g);
    check = new QCheckBox(QStringLiteral("Show"), g);
    colour = new TColorComboBox(g);
    l->addWidget(check);
    l->addWidget(colour, 1);
    groups->addWidget(g, row, column);
  };
  layerGroup("MC 1", ShortTermSelectedCheckBox, ShortTermColorComboBox, 0, 0);
  layerGroup("MC 2", MidTermSelectedCheckBox, MidTermColorComboBox, 0, 1);
  layerGroup("MC 3", LongTermSelectedCheckBox, LongTermColorComboBox, 1, 0);
  layerGroup("MC 4", Cycle4SelectedCheckBox, Cycle4ColorComboBox, 1, 1);
  top->addLayout(groups);

  auto* tg = new QGroupBox(QStringLiteral("Template"), this);
  auto* tl = new QHBoxLayout(tg);
  auto* left = new QVBoxLayout;
  TemplateSelectedCheckBox = new QCheckBox(QStringLiteral("Show"), tg);
  left->addWidget(TemplateSelectedCheckBox);
  for (int i = 0; i < 4; ++i) {
    TemplateColorComboBox[i] = new TColorComboBox(tg);
    left->addWidget(TemplateColorComboBox[i]);
  }
  tl->addLayout(left);
  TemplatesListBox = new QListWidget(tg);
  TemplatesListBox->setObjectName(QStringLiteral("TemplatesListBox"));
  tl->addWidget(TemplatesListBox, 1);
  top->addWidget(tg);

  auto* buttons = new QHBoxLayout;
  AllButton = new QPushButton(QStringLiteral("&All"), this);
  NoneButton = new QPushButton(QStringLiteral("&None"), this);
  ClearInversionsButton = new QPushButton(QStringLiteral("Clear All Inversions"), this);
  OkButton = new QPushButton(QStringLiteral("Ok"), this);
  OkButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  for (QPushButton* b : {AllButton, NoneButton, ClearInversionsButton})
    buttons->addWidget(b);
  buttons->addStretch(1);
  for (QPushButton* b : {OkButton, CancelButton, help})
    buttons->addWidget(b);
  top->addLayout(buttons);

  connect(AllButton, &QPushButton::clicked, this, [this] { SetAll(true); });
  connect(NoneButton, &QPushButton::clicked, this, [this] { SetAll(false); });
  connect(ClearInversionsButton, &QPushButton::clicked, this, [this] {
    if (manager_)
      manager_->ClearAllInversions();
  });
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [] { ShowMatrixCyclesHelp(); });
  for (QCheckBox* c : {TemplateSelectedCheckBox, ShortTermSelectedCheckBox, MidTermSelectedCheckBox,
                       LongTermSelectedCheckBox, Cycle4SelectedCheckBox})
    connect(c, &QCheckBox::toggled, this, [this] { UpdateOk(); });
  connect(TemplatesListBox, &QListWidget::currentRowChanged, this, [this] { UpdateOk(); });
  connect(FoldersComboBox, &QComboBox::currentTextChanged, this, [this] { UpdateOk(); });
}

void TMatrixCyclesForm::Fill(TMatrixCycleManager* manager)
{
  manager_ = manager;
  FoldersComboBox->clear();
  FoldersComboBox->addItems(SubfoldersOf(MatrixMarketsDir()));
  FoldersComboBox->setCurrentIndex(-1);
  FoldersComboBox->setEditText(QString());
  for (int i = 0; i < FoldersComboBox->count(); ++i) {
    if (FoldersComboBox->itemText(i).compare(manager->DataPath(), Qt::CaseInsensitive) == 0)
      FoldersComboBox->setCurrentIndex(i);
  }
  ListTemplates(TemplatesListBox);
  SelectFile(TemplatesListBox, manager->Template());

  const TTemplateCycle* t = manager->TemplateLayer();
  TemplateSelectedCheckBox->setChecked(t->Selected);
  const TColor colours[4] = {t->Color1, t->Color2, t->Color3, t->Color4};
  for (int i = 0; i < 4; ++i)
    TemplateColorComboBox[i]->SetColor(colours[i]);
  const struct {
    const TMatrixCycle* layer;
    QCheckBox* check;
    TColorComboBox* colour;
  } rows[] = {{manager->ShortTerm(), ShortTermSelectedCheckBox, ShortTermColorComboBox},
              {manager->MidTerm(), MidTermSelectedCheckBox, MidTermColorComboBox},
              {manager->LongTerm(), LongTermSelectedCheckBox, LongTermColorComboBox},
              {manager->Cycle4(), Cycle4SelectedCheckBox, Cycle4ColorComboBox}};
  for (const auto& r : rows) {
    r.check->setChecked(r.layer->Selected);
    r.colour->SetColor(r.layer->Color);
  }
  UpdateOk();
}

int TMatrixCyclesForm::Execute(TMatrixCycleManager* manager)
{
  Fill(manager);
  return exec();
}

void TMatrixCyclesForm::SetAll(bool on)
{
  for (QCheckBox* c : {TemplateSelectedCheckBox, ShortTermSelectedCheckBox, MidTermSelectedCheckBox,
                       LongTermSelectedCheckBox, Cycle4SelectedCheckBox})
    c->setChecked(on);
}

void TMatrixCyclesForm::UpdateOk()
{
  const bool templateOk = !TemplateSelectedCheckBox->isChecked() || TemplatesListBox->currentItem();
  const bool anyCycle = ShortTermSelectedCheckBox->isChecked() || MidTermSelectedCheckBox->isChecked() ||
                        LongTermSelectedCheckBox->isChecked() || Cycle4SelectedCheckBox->isChecked();
  const bool cyclesOk = !anyCycle || !FoldersComboBox->currentText().trimmed().isEmpty();
  OkButton->setEnabled(templateOk && cyclesOk);
}

void TMatrixCyclesForm::accept()
{
  if (!manager_ || !OkButton->isEnabled())
    return;
  const QString market = FoldersComboBox->currentText().trimmed();
  if (!market.isEmpty()) {
    QString message;
    if (SafeFileNameInFolder(MatrixMarketsDir(), market, message).isEmpty()) {
      ShowMessageBox(message);
      return;
    }
  }
  manager_->SetTemplateLayer(TemplateSelectedCheckBox->isChecked(), TemplateColorComboBox[0]->Color(),
                             TemplateColorComboBox[1]->Color(), TemplateColorComboBox[2]->Color(),
                             TemplateColorComboBox[3]->Color());
  manager_->SetShortTerm(ShortTermSelectedCheckBox->isChecked(), ShortTermColorComboBox->Color());
  manager_->SetMidTerm(MidTermSelectedCheckBox->isChecked(), MidTermColorComboBox->Color());
  manager_->SetLongTerm(LongTermSelectedCheckBox->isChecked(), LongTermColorComboBox->Color());
  manager_->SetCycle4(Cycle4SelectedCheckBox->isChecked(), Cycle4ColorComboBox->Color());
  const QListWidgetItem* t = TemplatesListBox->currentItem();
  manager_->LoadFiles(t ? t->data(Qt::UserRole).toString() : QString(), market);
  QDialog::accept();
}

// ---------------------------------------------------------------------------

namespace {
constexpr int kPoints = 21;
constexpr int kWindow[5] = {0, 0, 14, 30, 90};
}  // namespace

TEditMatrixCyclesForm::TEditMatrixCyclesForm(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("TEditMatrixCyclesForm"));
  setWindowTitle(QStringLiteral("Edit Matrix Cycles"));
  auto* top = new QVBoxLayout(this);
  auto* name = new QHBoxLayout;
  name->addWidget(new QLabel(QStringLiteral("Market"), this));
  NameEdit = new QLineEdit(this);
  NameEdit->setObjectName(QStringLiteral("NameEdit"));
  name->addWidget(NameEdit, 1);
  ChooseMarketButton = new QPushButton(QStringLiteral("Choose Market..."), this);
  name->addWidget(ChooseMarketButton);
  top->addLayout(name);

  mcGrid = new QTableWidget(kPoints, 4, this);
  mcGrid->setObjectName(QStringLiteral("mcGrid"));
  QStringList columns, rows;
  for (int n = 1; n <= 4; ++n)
    columns << QStringLiteral("MC-%1").arg(n);
  for (int r = 1; r <= kPoints; ++r)
    rows << QStringLiteral("Point %1").arg(r);
  mcGrid->setHorizontalHeaderLabels(columns);
  mcGrid->setVerticalHeaderLabels(rows);
  mcGrid->setMinimumHeight(360);
  top->addWidget(mcGrid, 1);

  auto* perColumn = new QGridLayout;
  for (int n = 0; n < 4; ++n) {
    SaveButton[n] = new QPushButton(QStringLiteral("Save %1").arg(n + 1), this);
    ClearButton[n] = new QPushButton(QStringLiteral("Clear"), this);
    perColumn->addWidget(SaveButton[n], 0, n);
    perColumn->addWidget(ClearButton[n], 1, n);
    connect(SaveButton[n], &QPushButton::clicked, this, [this, n] { SaveCycle(n + 1); });
    connect(ClearButton[n], &QPushButton::clicked, this, [this, n] { ClearColumn(n + 1); });
  }
  top->addLayout(perColumn);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  OkButton = new QPushButton(QStringLiteral("Ok"), this);
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  buttons->addWidget(OkButton);
  buttons->addWidget(help);
  top->addLayout(buttons);

  // The market panel lies over the top left of the dialog while shown.
  SelectFolderPanel = new QFrame(this);
  SelectFolderPanel->setObjectName(QStringLiteral("SelectFolderPanel"));
  SelectFolderPanel->setFrameShape(QFrame::Panel);
  SelectFolderPanel->setFrameShadow(QFrame::Raised);
  SelectFolderPanel->setAutoFillBackground(true);
  auto* pl = new QVBoxLayout(SelectFolderPanel);
  MarketFoldersListBox = new QListWidget(SelectFolderPanel);
  pl->addWidget(MarketFoldersListBox);
  auto* pb = new QHBoxLayout;
  SelectButton = new QPushButton(QStringLiteral("Select"), SelectFolderPanel);
  PanelCancelButton = new QPushButton(QStringLiteral("Cancel"), SelectFolderPanel);
  DeleteButton = new QPushButton(QStringLiteral("Delete..."), SelectFolderPanel);
  for (QPushButton* b : {SelectButton, PanelCancelButton, DeleteButton})
    pb->addWidget(b);
  pl->addLayout(pb);
  SelectFolderPanel->setGeometry(0, 0, 300, 260);
  SelectFolderPanel->hide();

  connect(ChooseMarketButton, &QPushButton::clicked, this, &TEditMatrixCyclesForm::ChooseMarket);
  connect(SelectButton, &QPushButton::clicked, this, &TEditMatrixCyclesForm::SelectMarket);
  connect(PanelCancelButton, &QPushButton::clicked, SelectFolderPanel, &QWidget::hide);
  connect(DeleteButton, &QPushButton::clicked, this, &TEditMatrixCyclesForm::DeleteMarket);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(help, &QPushButton::clicked, this, [] { ShowMatrixCyclesHelp(); });
  connect(NameEdit, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  connect(mcGrid, &QTableWidget::itemChanged, this, [this] { UpdateButtons(); });
  connect(MarketFoldersListBox, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
  resize(520, 620);
  UpdateButtons();
}

void TEditMatrixCyclesForm::UpdateButtons()
{
  const bool named = !NameEdit->text().trimmed().isEmpty();
  for (int n = 0; n < 4; ++n) {
    int value = 0;
    SaveButton[n]->setEnabled(named && CellInt(mcGrid, 0, n, value));
  }
  const bool picked = MarketFoldersListBox->currentItem() != nullptr;
  SelectButton->setEnabled(picked);
  DeleteButton->setEnabled(picked);
}

void TEditMatrixCyclesForm::ListMarkets()
{
  MarketFoldersListBox->clear();
  MarketFoldersListBox->addItems(SubfoldersOf(MatrixMarketsDir()));
  UpdateButtons();
}

void TEditMatrixCyclesForm::ChooseMarket()
{
  ListMarkets();
  SelectFolderPanel->move(0, 0);
  SelectFolderPanel->show();
  SelectFolderPanel->raise();
}

void TEditMatrixCyclesForm::ClearColumn(int n)
{
  for (int r = 0; r < kPoints; ++r)
    delete mcGrid->takeItem(r, n - 1);
  UpdateButtons();
}

void TEditMatrixCyclesForm::SelectMarket()
{
  SelectFolderPanel->hide();
  const QListWidgetItem* item = MarketFoldersListBox->currentItem();
  if (!item)
    return;
  const QString market = item->text();
  for (int n = 1; n <= 4; ++n)
    ClearColumn(n);
  const QString folder = ResolveNoCase(MatrixMarketsDir(), market);
  for (int n = 1; n <= 4; ++n) {
    QFile f(ResolveNoCase(folder, QStringLiteral("Cycle%1.mc").arg(n)));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
      continue;
    while (!f.atEnd()) {
      const QStringList fields = QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char(','));
      bool ok = false;
      const int point = fields.at(0).trimmed().toInt(&ok);
      if (!ok || point < 1 || fields.size() < 2)
        continue;
      if (point > kPoints) {
        LogInfo(QStringLiteral("Matrix cycle file %1 of \"%2\": point %3 left out (1 to %4)")
                    .arg(n)
                    .arg(market)
                    .arg(point)
                    .arg(kPoints));
        continue;
      }
      mcGrid->setItem(point - 1, n - 1, new QTableWidgetItem(fields.at(1).trimmed()));
    }
  }
  NameEdit->setText(market);
  UpdateButtons();
}

void TEditMatrixCyclesForm::DeleteMarket()
{
  const QListWidgetItem* item = MarketFoldersListBox->currentItem();
  if (!item)
    return;
  const QString name = item->text();
  const QString markets = MatrixMarketsDir();
  QString message;
  const QString path = SafeFileNameInFolder(markets, name, message);
  if (path.isEmpty()) {
    ShowMessageBox(message);
    return;
  }
  if (!ConfirmDeleteQuoted(name))
    return;
  // Only a folder really inside the markets folder goes (a link pointing out does not).
  const QString real = QFileInfo(path).canonicalFilePath();
  const QString base = QFileInfo(markets).canonicalFilePath();
  if (real.isEmpty() || base.isEmpty() || !real.startsWith(base + QLatin1Char('/')) ||
      QFileInfo(path).isSymLink()) {
    LogWarning(QStringLiteral("Market folder \"%1\" not deleted: it lies outside %2").arg(path, markets));
    ShowMessageBox(QStringLiteral("Unable to delete \"%1\".").arg(name));
    return;
  }
  if (!QDir(real).removeRecursively()) {
    LogWarning(QStringLiteral("Market folder \"%1\" could not be deleted whole").arg(real));
    ShowMessageBox(QStringLiteral("Unable to delete \"%1\".").arg(name));
  }
  ListMarkets();
}

void TEditMatrixCyclesForm::SaveCycle(int n)
{
  const QString market = NameEdit->text().trimmed();
  const QString markets = MatrixMarketsDir();
  QString message;
  const QString folder = SafeFileNameInFolder(markets, market, message);
  if (market.isEmpty() || markets.isEmpty() || folder.isEmpty()) {
    ShowMessageBox(message.isEmpty() ? QStringLiteral("No markets folder.") : message);
    return;
  }
  const QString existing = ResolveNoCase(markets, market);
  const QString target = ResolveNoCase(existing, QStringLiteral("Cycle%1.mc").arg(n));
  if (QFileInfo::exists(target)) {
    const QString question =
        QStringLiteral("Cylcle %1 exists in market \"%2\".%3Do you want to replace it? %4If not, click No to cancel and enter a new Market name.")
            .arg(n)
            .arg(market, QStringLiteral("\n"), QStringLiteral("\n\n"));
    if (MessageDialog(question, mbYes | mbNo) != mrYes)
      return;
  }
  QStringList lines;
  const int w = kWindow[n];
  for (int r = 0; r < kPoints; ++r) {
    int d = 0;
    if (!CellInt(mcGrid, r, n - 1, d))
      break;
    lines << (w == 0 ? QStringLiteral("%1,%2").arg(r + 1).arg(d)
                     : QStringLiteral("%1,%2,%3,%4").arg(r + 1).arg(d).arg(d - w).arg(d + w));
  }
  if (MessageDialog(QStringLiteral("%1 valid points found. Do you want to save?").arg(lines.size()),
                    mbYes | mbNo) != mrYes)
    return;
  if (!QDir().mkpath(existing)) {
    ShowMessageBox(QStringLiteral("Unable to create \"%1\".").arg(existing));
    return;
  }
  QSaveFile f(target);
  bool ok = f.open(QIODevice::WriteOnly | QIODevice::Text);
  if (ok) {
    for (const QString& line : lines)
      f.write(line.toUtf8() + '\n');
    ok = f.commit();
  }
  if (!ok) {
    LogWarning(QStringLiteral("Unable to write %1: %2").arg(target, f.errorString()));
    ShowMessageBox(QStringLiteral("Unable to write \"%1\".").arg(target));
  }
}
