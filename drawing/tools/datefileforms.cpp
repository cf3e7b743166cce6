#include "drawing/tools/datefileforms.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/files/directories.h"
#include "core/files/safefilename.h"
#include "core/log/messages.h"
#include "core/text/datefile.h"
#include "core/time/datetime.h"
#include "core/widgets/colorbutton.h"
#include "core/widgets/colorcombo.h"

namespace {
const char* const kExtensions[3] = {".txt", ".geo", ".hel"};
}

// ---- editor

TDateCountEditor::TDateCountEditor(const QString& path, int extension, QWidget* parent)
    : QDialog(parent), path_(path), extension_(std::clamp(extension, 0, 2))
{
  setObjectName(QStringLiteral("TDateCountEditor"));
  setWindowTitle(QStringLiteral("Date Count Editor"));
  auto* top = new QVBoxLayout(this);
  title_ = new QLabel(this);
  top->addWidget(title_);
  auto* entry = new QGridLayout;
  date_ = new QDateEdit(DateTimeToQDate(TodayDate()), this);
  date_->setCalendarPopup(true);
  date_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  time_ = new QTimeEdit(this);
  time_->setDisplayFormat(QStringLiteral("HH:mm"));
  dateOnly_ = new QCheckBox(QStringLiteral("Date Only"), this);
  label_ = new QLineEdit(this);
  color_ = new TColorComboBox(this);
  color_->SetColor(0);
  thickness_ = new QSpinBox(this);
  thickness_->setRange(1, 5);
  entry->addWidget(new QLabel(QStringLiteral("Choose Date"), this), 0, 0);
  entry->addWidget(date_, 1, 0);
  entry->addWidget(new QLabel(QStringLiteral("Time"), this), 0, 1);
  entry->addWidget(time_, 1, 1);
  entry->addWidget(dateOnly_, 1, 2);
  entry->addWidget(new QLabel(QStringLiteral("Label"), this), 0, 3);
  entry->addWidget(label_, 1, 3);
  entry->addWidget(new QLabel(QStringLiteral("Color"), this), 0, 4);
  entry->addWidget(color_, 1, 4);
  entry->addWidget(new QLabel(QStringLiteral("Thickness"), this), 0, 5);
  entry->addWidget(thickness_, 1, 5);
  top->addLayout(entry);
  connect(dateOnly_, &QCheckBox::toggled, time_, &QWidget::setDisabled);

  list_ = new QListWidget(this);
  list_->setFont(QFont(QStringLiteral("Courier New"), 10));
  top->addWidget(list_, 1);
  auto* buttons = new QHBoxLayout;
  auto* add = new QPushButton(QStringLiteral("Add Line"), this);
  auto* replace = new QPushButton(QStringLiteral("Replace"), this);
  auto* del = new QPushButton(QStringLiteral("Delete Line"), this);
  auto* paste = new QPushButton(QStringLiteral("Paste"), this);
  auto* save = new QPushButton(QStringLiteral("Save"), this);
  auto* saveAs = new QPushButton(QStringLiteral("Save As"), this);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  for (auto* b : {add, replace, del, paste, save, saveAs, close})
    buttons->addWidget(b);
  top->addLayout(buttons);

  strip_ = new QWidget(this);
  auto* sl = new QHBoxLayout(strip_);
  sl->addWidget(new QLabel(QStringLiteral("Filename:"), strip_));
  name_ = new QLineEdit(strip_);
  ext_ = new QComboBox(strip_);
  ext_->addItems({QStringLiteral("text (.txt)"), QStringLiteral("geo (.geo)"), QStringLiteral("helio (.hel)")});
  ext_->setCurrentIndex(extension_);
  auto* stripOk = new QPushButton(QStringLiteral("OK"), strip_);
  auto* stripCancel = new QPushButton(QStringLiteral("Cancel"), strip_);
  for (QWidget* w : std::initializer_list<QWidget*>{name_, ext_, stripOk, stripCancel})
    sl->addWidget(w);
  strip_->hide();
  top->addWidget(strip_);

  auto states = [=, this] {
    const bool selected = list_->currentRow() >= 0;
    replace->setEnabled(selected);
    del->setEnabled(selected);
    paste->setEnabled(!QApplication::clipboard()->text().isEmpty());
    save->setEnabled(!path_.isEmpty() && strip_->isHidden());
    saveAs->setEnabled(list_->count() > 0 && strip_->isHidden());
    close->setEnabled(strip_->isHidden());
  };
  auto act = [=, this](auto f) {
    return [=, this] {
      f();
      states();
    };
  };
  connect(add, &QPushButton::clicked, this, act([this] { AddLine(); }));
  connect(replace, &QPushButton::clicked, this, act([this] { ReplaceLine(); }));
  connect(del, &QPushButton::clicked, this, act([this] { DeleteLine(); }));
  connect(paste, &QPushButton::clicked, this, act([this] { Paste(); }));
  connect(save, &QPushButton::clicked, this, act([this] { Save(); }));
  connect(saveAs, &QPushButton::clicked, this, act([this] { strip_->show(); }));
  connect(stripCancel, &QPushButton::clicked, this, act([this] { strip_->hide(); }));
  connect(stripOk, &QPushButton::clicked, this, act([this] {
            strip_->hide();
            SaveAs(name_->text(), ext_->currentIndex());
          }));
  connect(close, &QPushButton::clicked, this, &TDateCountEditor::reject);
  connect(list_, &QListWidget::currentRowChanged, this, [=, this](int row) {
    SelectLine(row);
    states();
  });

  if (!path_.isEmpty()) {
    QFile f(path_);
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
      QString text = QString::fromLocal8Bit(f.readAll());
      if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
      if (!text.isEmpty())
        list_->addItems(text.split(QLatin1Char('\n')));
    } else {
      ShowMessageBox(QStringLiteral("Cannot open \"%1\". It may be open in another application.").arg(path_));
    }
  }
  ShowTitle();
  states();
  resize(720, 420);
}

void TDateCountEditor::ShowTitle()
{
  title_->setText(path_.isEmpty() ? QStringLiteral("Untitled") : path_);
  title_->setStyleSheet(path_.isEmpty() ? QStringLiteral("color: red") : QStringLiteral("color: black"));
}

QStringList TDateCountEditor::Lines() const
{
  QStringList out;
  for (int i = 0; i < list_->count(); ++i)
    out << list_->item(i)->text();
  return out;
}

QString TDateCountEditor::Format() const { return DateFileFormat(Lines().join(QLatin1Char('\n'))); }

QString TDateCountEditor::EntryLine() const
{
  TDateFileEntry e;
  e.DateOnly = dateOnly_->isChecked();
  e.Date = QDateToDateTime(date_->date());
  if (!e.DateOnly)
    e.Date += EncodeTime(time_->time().hour(), time_->time().minute());
  e.Text = label_->text();
  e.Color = color_->Color();
  e.Width = thickness_->value();
  return DateFileLine(e, Format());
}

void TDateCountEditor::AddLine()
{
  list_->addItem(EntryLine());
  modified_ = true;
}

void TDateCountEditor::ReplaceLine()
{
  if (QListWidgetItem* item = list_->currentItem()) {
    item->setText(EntryLine());
    modified_ = true;
  }
}

void TDateCountEditor::DeleteLine()
{
  if (list_->currentRow() >= 0) {
    delete list_->takeItem(list_->currentRow());
    modified_ = true;
  }
}

void TDateCountEditor::Paste()
{
  const QString text = QApplication::clipboard()->text();
  if (text.isEmpty())
    return;
  for (QString line : text.split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r')))
      line.chop(1);
    list_->addItem(line.replace(QLatin1Char('\t'), QLatin1Char(',')));
  }
  modified_ = true;
}

void TDateCountEditor::SelectLine(int row)
{
  if (row < 0 || row >= list_->count())
    return;
  TDateFileEntry e;
  QString format = Format();
  if (!ParseDateFileLine(list_->item(row)->text(), format, 0, e)) {
    label_->clear();
    return;
  }
  date_->setDate(DateTimeToQDate(e.Date));
  time_->setTime(DateTimeToQTime(e.Date));
  dateOnly_->setChecked(e.DateOnly);
  label_->setText(e.Text);
  color_->SetColor(e.Color);
  thickness_->setValue(e.Width);
}

bool TDateCountEditor::Write(const QString& path)
{
  QSaveFile f(path);
  QByteArray bytes;
  for (const QString& l : Lines())
    bytes += (l + QStringLiteral("\r\n")).toLocal8Bit();
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
    ShowMessageBox(QStringLiteral("Cannot write \"%1\"").arg(path));
    return false;
  }
  modified_ = false;
  return true;
}

bool TDateCountEditor::Save() { return !path_.isEmpty() && Write(path_); }

bool TDateCountEditor::SaveAs(const QString& name, int extension)
{
  if (name.trimmed().isEmpty())
    return false;
  QString message;
  // The name is checked before the extension joins it: ".." stays refused.
  const QString path =
    SafeFileNameInFolder(GetDatesDir(), name.trimmed(), message).isEmpty()
      ? QString()
      : SafeFileNameInFolder(GetDatesDir(), name.trimmed() + QLatin1String(kExtensions[std::clamp(extension, 0, 2)]),
                             message);
  if (path.isEmpty()) {
    ShowMessageBox(message);
    return false;
  }
  if (!Write(path))
    return false;
  path_ = path;
  ShowTitle();
  return true;
}

void TDateCountEditor::reject()
{
  if (modified_ && !ConfirmYesNo(QStringLiteral("Do you want to exit without saving?")))
    return;
  QDialog::reject();
}

// ---- chooser

TDateFileCountsForm::TDateFileCountsForm(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("TDateFileCountsForm"));
  setWindowTitle(QStringLiteral("Date Counts"));
  options_ = TDateFileOptions::Create();
  QDir().mkpath(GetDatesDir());
  auto* top = new QVBoxLayout(this);
  filter_ = new QComboBox(this);
  filter_->addItems({QStringLiteral("All files"), QStringLiteral("Geo files (*.geo)"),
                     QStringLiteral("Helio files (*.hel)")});
  top->addWidget(filter_);
  files_ = new QListWidget(this);
  top->addWidget(files_, 1);
  auto* opts = new QHBoxLayout;
  longLines_ = new QCheckBox(QStringLiteral("Long lines"), this);
  labels_ = new QCheckBox(QStringLiteral("Labels on"), this);
  color_ = new TWin95ColorButton(this);
  longLines_->setChecked(options_.LongLines);
  labels_->setChecked(options_.ShowLabels);
  color_->SetColor(options_.LineColor);
  opts->addWidget(longLines_);
  opts->addWidget(labels_);
  opts->addWidget(new QLabel(QStringLiteral("Line color"), this));
  opts->addWidget(color_);
  top->addLayout(opts);
  auto* buttons = new QHBoxLayout;
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  edit_ = new QPushButton(QStringLiteral("Edit file"), this);
  auto* add = new QPushButton(QStringLiteral("New File"), this);
  delete_ = new QPushButton(QStringLiteral("Delete"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  for (auto* b : {ok_, edit_, add, delete_, cancel})
    buttons->addWidget(b);
  top->addLayout(buttons);
  auto states = [this] {
    const bool selected = files_->currentItem() != nullptr;
    ok_->setEnabled(selected);
    edit_->setEnabled(selected);
    delete_->setEnabled(selected);
  };
  connect(files_, &QListWidget::currentRowChanged, this, states);
  connect(filter_, &QComboBox::currentIndexChanged, this, [this] { RefreshList(); });
  connect(ok_, &QPushButton::clicked, this, &TDateFileCountsForm::Ok);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(edit_, &QPushButton::clicked, this, [this] {
    const QString name = files_->currentItem() ? files_->currentItem()->text() : QString();
    TDateCountEditor editor(SelectedPath(), 0, this);
    editor.exec();
    RefreshList();
    SelectFile(name);
  });
  connect(add, &QPushButton::clicked, this, [this] {
    TDateCountEditor editor(QString(), filter_->currentIndex(), this);
    editor.exec();
    RefreshList();
    SelectFile(QFileInfo(editor.Path()).fileName());
  });
  connect(delete_, &QPushButton::clicked, this, [this] {
    const QString path = SelectedPath();
    if (path.isEmpty() ||
        !ConfirmYesNo(QStringLiteral("Are you sure you want to\ndelete \"%1\"?").arg(path)))
      return;
    QFile::remove(path);
    RefreshList();
  });
  RefreshList();
  SelectFile(QFileInfo(options_.DataFileName).fileName());
  states();
  resize(420, 380);
}

void TDateFileCountsForm::RefreshList()
{
  static const char* const masks[3] = {"*", "*.geo", "*.hel"};
  files_->clear();
  files_->addItems(QDir(GetDatesDir()).entryList({QLatin1String(masks[std::clamp(filter_->currentIndex(), 0, 2)])},
                                                 QDir::Files, QDir::Name | QDir::IgnoreCase));
}

void TDateFileCountsForm::SelectFile(const QString& name)
{
  const QList<QListWidgetItem*> found = files_->findItems(name, Qt::MatchFixedString);
  if (!found.isEmpty())
    files_->setCurrentItem(found.first());
}

QString TDateFileCountsForm::SelectedPath() const
{
  return files_->currentItem() ? GetDatesDir() + QLatin1Char('/') + files_->currentItem()->text() : QString();
}

void TDateFileCountsForm::Ok()
{
  if (SelectedPath().isEmpty())
    return;
  options_.LongLines = longLines_->isChecked();
  options_.ShowLabels = labels_->isChecked();
  options_.LineColor = color_->Color();
  options_.DataFileName = SelectedPath();
  options_.Save();
  accept();
}
