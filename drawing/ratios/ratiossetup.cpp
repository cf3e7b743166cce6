/*
 * Shows a table of ratio rows, each with a check box, number fields and optional width and colour
 * controls, and moves their contents to and from an ini section or a set file. Setters that change
 * the table's shape go through Rebuild, which makes all row controls anew, so the shape is set
 * before the values are filled in, and control pointers taken earlier are no longer valid. Rebuild
 * ends in Layout, which asks overridable methods where the buttons go; the derived widgets add
 * their buttons there and call Layout again once these exist.
 */
#include "drawing/ratios/ratiossetup.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <algorithm>

#include "core/files/directories.h"
#include "core/files/filedialogs.h"
#include "core/files/xmlattr.h"
#include "core/log/beep.h"
#include "core/log/log.h"
#include "core/log/messages.h"
#include "core/settings/vuzezoini.h"
#include "core/text/numberhelpers.h"
#include "core/text/texthelpers.h"
#include "core/widgets/colorbutton.h"
#include "drawing/ratios/ratiosetfile.h"

namespace {

constexpr int kLineHeight = 25;
constexpr int kButtonHeight = 21;

QIcon WidthIcon()
{
  QIcon icon;
  for (int w : {1, 3}) {
    QPixmap pixmap(13, 13);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // The bar is centred on row 6 of the 13: width 1 fills row 6, width 3 fills rows 5 to 7. The
    // thick bar is the icon of the checked state.
    painter.fillRect(QRect(1, 6 - w / 2, 11, w), Qt::black);
    // Painting has to end before the pixmap is copied into the icon.
    painter.end();
    icon.addPixmap(pixmap, QIcon::Normal, w == 3 ? QIcon::On : QIcon::Off);
  }
  return icon;
}

QString GeneralText(double v) { return RatioGeneralText(v); }

// Field text as written: "." as the decimal mark.
QString StoredText(const QString& text)
{
  QString t = text.trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  return t;
}

}  // namespace

// ---- TQvWidthControl

TQvWidthControl::TQvWidthControl(QWidget* parent) : QToolButton(parent)
{
  setCheckable(true);
  setAutoRaise(true);
  setFocusPolicy(Qt::NoFocus);
  setIcon(WidthIcon());
  setFixedSize(19, 21);
}

// ---- TQvRatiosSetup

TQvRatiosSetup::TQvRatiosSetup(QWidget* parent) : QWidget(parent)
{
  setWindowTitle(QStringLiteral(" "));
  resize(200, 100);
  Rebuild();
}

void TQvRatiosSetup::SetHasColorControl(bool on)
{
  hasColor_ = on;
  Rebuild();
}

void TQvRatiosSetup::SetHasWidthControl(bool on)
{
  hasWidth_ = on;
  Rebuild();
}

void TQvRatiosSetup::SetRatioCount(int count)
{
  ratioCount_ = std::max(1, count);
  Rebuild();
}

void TQvRatiosSetup::SetColumnCount(int count)
{
  // At least 1, because Rebuild and RowsPerColumn divide by it.
  columnCount_ = std::max(1, count);
  Rebuild();
}

void TQvRatiosSetup::SetColumnSpace(int pixels)
{
  if (pixels >= 0)
    columnSpace_ = pixels;
  Rebuild();
}

void TQvRatiosSetup::SetEditWidth(int pixels)
{
  editWidth_ = std::max(1, pixels);
  Rebuild();
}

void TQvRatiosSetup::SetTopMargin(int pixels)
{
  topMargin_ = pixels;
  Rebuild();
}

void TQvRatiosSetup::SetAutoSize(bool on)
{
  autoSize_ = on;
  Rebuild();
}

void TQvRatiosSetup::SetSideMargin(int pixels)
{
  if (pixels == sideMargin_)
    return;
  sideMargin_ = pixels;
  Rebuild();
}

void TQvRatiosSetup::SetEditCount(int count)
{
  count = std::max(1, count);
  // An unchanged count returns before Rebuild, which would throw away what the fields hold.
  if (count == editCount_)
    return;
  editCount_ = count;
  Rebuild();
}

void TQvRatiosSetup::SetHasAllNoneButtons(bool on)
{
  hasAllNone_ = on;
  Rebuild();
}

void TQvRatiosSetup::SetDecimalDigits(int digits)
{
  decimalDigits_ = std::max(0, digits);
  // Only the validators are replaced, so the field texts survive, unlike with the setters that
  // rebuild.
  ApplyValidators();
}

int TQvRatiosSetup::ColumnWidth() const
{
  // The check box, the fields with the "x" between them, the width button and the colour box.
  const int joins = std::max(0, editCount_ - 1) * 14;
  // This must add up to what Layout places: 18 for the check box, 24 more for the width button, 14
  // per join. Two fields of 40 with both extra controls take 80 + 14 + 42 + 45 = 181.
  return editCount_ * editWidth_ + joins + (hasWidth_ ? 42 : 18) + (hasColor_ ? editWidth_ + 5 : 0);
}

// The division leaves no remainder, because Rebuild has rounded the row count up to full columns.
int TQvRatiosSetup::RowsPerColumn() const { return ratioCount_ / columnCount_; }

bool TQvRatiosSetup::HasButtons() const { return hasAllNone_ || HasSetButtons(); }

int TQvRatiosSetup::RowBottom() const { return LineMiddle(RowsPerColumn()) + 12; }

int TQvRatiosSetup::ButtonsTop(int rowBottom) const { return rowBottom + 4; }

int TQvRatiosSetup::ButtonsWidth() const { return hasAllNone_ ? 2 * 40 : 0; }

void TQvRatiosSetup::ApplyValidators()
{
  // The pattern also accepts unfinished input such as "", "-" or "1.", which a user passes through
  // while typing. With 3 digits "1,618" is taken and "1.6180" is refused.
  const QString pattern = decimalDigits_ > 0
                            ? QStringLiteral("-?\\d*([.,]\\d{0,%1})?").arg(decimalDigits_)
                            : QStringLiteral("-?\\d*");
  for (TRow& row : rows_)
    for (QLineEdit* field : row.fields) {
      // setValidator does not delete the validator it replaces, and as a child of the field the
      // old one would stay until the field goes.
      delete field->validator();
      field->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), field));
    }
}

void TQvRatiosSetup::Rebuild()
{
  // The count is rounded up to fill the last column: 10 ratios in 3 columns become 12, with 4 rows
  // in each.
  if (ratioCount_ % columnCount_ != 0)
    ratioCount_ += columnCount_ - ratioCount_ % columnCount_;
  // The old controls are deleted, not reused, so texts, checks, widths and colours are lost. A
  // deleted widget removes itself from its parent.
  for (TRow& row : rows_) {
    delete row.check;
    for (QLineEdit* f : row.fields)
      delete f;
    for (QLabel* l : row.joins)
      delete l;
    delete row.width;
    delete row.color;
  }
  rows_.assign(size_t(ratioCount_), TRow());
  for (TRow& row : rows_) {
    row.check = new QCheckBox(this);
    // Click focus keeps the check box out of the Tab order, as no focus does for the width and
    // colour controls, so Tab goes from field to field.
    row.check->setFocusPolicy(Qt::ClickFocus);
    // clicked comes from the user only and not from setChecked, so filling the table from a file
    // or the ini does not count as a change. The same holds for textEdited and setText below.
    connect(row.check, &QCheckBox::clicked, this, [this] { ControlChanged(); });
    for (int k = 0; k < editCount_; ++k) {
      if (k > 0) {
        auto* join = new QLabel(QStringLiteral(" x "), this);
        join->setAlignment(Qt::AlignCenter);
        row.joins.push_back(join);
      }
      auto* field = new QLineEdit(this);
      field->setStyleSheet(QStringLiteral("QLineEdit { background: white; }"));
      connect(field, &QLineEdit::textEdited, this, [this] { ControlChanged(); });
      // The field writes "." whatever mark was typed.
      connect(field, &QLineEdit::editingFinished, field, [field] {
        if (field->text().contains(QLatin1Char(',')))
          field->setText(StoredText(field->text()));
      });
      row.fields.push_back(field);
    }
    if (hasWidth_)
      row.width = new TQvWidthControl(this);
    if (hasColor_) {
      row.color = new TWin95ColorButton(this);
      row.color->setFocusPolicy(Qt::NoFocus);
    }
  }
  delete allButton_;
  delete noneButton_;
  // PlaceButtons tests these pointers, so they must not keep pointing at the deleted buttons.
  allButton_ = noneButton_ = nullptr;
  if (hasAllNone_) {
    allButton_ = new QPushButton(QStringLiteral("All"), this);
    noneButton_ = new QPushButton(QStringLiteral("None"), this);
    connect(allButton_, &QPushButton::clicked, this, [this] { CheckAll(true); });
    connect(noneButton_, &QPushButton::clicked, this, [this] { CheckAll(false); });
  }
  ApplyValidators();
  Layout();
  // Qt leaves a child hidden when it is added to a parent that is already on screen, so each new
  // control is shown explicitly.
  for (TRow& row : rows_) {
    row.check->show();
    for (QLineEdit* f : row.fields)
      f->show();
    for (QLabel* l : row.joins)
      l->show();
    if (row.width)
      row.width->show();
    if (row.color)
      row.color->show();
  }
}

void TQvRatiosSetup::Layout()
{
  const int rpc = RowsPerColumn();
  const int column = ColumnWidth();
  for (int i = 0; i < int(rows_.size()); ++i) {
    TRow& row = rows_[size_t(i)];
    const int c = i / rpc;
    const int mid = LineMiddle(i % rpc + 1);
    int x = sideMargin_ + c * (column + columnSpace_);
    row.check->setGeometry(x, mid - 8, 13, 17);
    x += 13 + 5;
    for (int k = 0; k < editCount_; ++k) {
      // Each step leaves a gap of 14 for the "x" label: with fields of 40, the second starts 54
      // after the first and its label fills the 14 before it.
      const int fx = x + k * (editWidth_ + 14);
      row.fields[size_t(k)]->setGeometry(fx, mid - 10, editWidth_, 21);
      if (k > 0)
        row.joins[size_t(k - 1)]->setGeometry(fx - 14, mid - 10, 14, 21);
    }
    x += editCount_ * editWidth_ + (editCount_ - 1) * 14;
    if (row.width) {
      row.width->move(x + 5, mid - 10);
      x += 5 + 19;
    }
    if (row.color)
      row.color->setGeometry(x + 5, mid - 9, editWidth_, 18);
  }
  int w = columnCount_ * column + 2 * sideMargin_ + (columnCount_ - 1) * columnSpace_;
  if (HasButtons())
    w = std::max(w, ButtonsWidth() + 2 * sideMargin_);
  int h = rpc * kLineHeight + topMargin_ + topMargin_ / 2 + ExtraHeight();
  const int buttons = ButtonsTop(RowBottom());
  // The larger of the two heights counts, so a derived ButtonsTop that moves the buttons down also
  // makes the widget taller.
  if (HasButtons())
    h = std::max(h + kButtonHeight, buttons + kButtonHeight + 4);
  // The minimum size lets a dialog's layout keep the rows in view.
  if (autoSize_) {
    setMinimumSize(w, h);
    resize(w, h);
  } else if (width() < w) {
    // Without auto size the widget is only widened when the rows would not fit; its height stays
    // with the owner.
    setMinimumWidth(w);
    resize(w, height());
  }
  // The buttons come last because they are centred by width(), which the resizing above may have
  // changed.
  if (HasButtons())
    PlaceButtons(buttons);
}

void TQvRatiosSetup::PlaceButtons(int y)
{
  const int left = std::max(0, (width() - ButtonsWidth()) / 2);
  if (allButton_) {
    allButton_->setGeometry(left, y, 40, kButtonHeight);
    noneButton_->setGeometry(left + 40, y, 40, kButtonHeight);
    allButton_->show();
    noneButton_->show();
  }
}

void TQvRatiosSetup::ControlChanged() { emit Changed(); }

// Row and field numbers count from 0 and go through at(), here and in the accessors below, so a
// wrong number throws instead of reading past the list.
bool TQvRatiosSetup::RowSelected(int row) const { return rows_.at(size_t(row)).check->isChecked(); }
void TQvRatiosSetup::SetRowSelected(int row, bool on) { rows_.at(size_t(row)).check->setChecked(on); }

QString TQvRatiosSetup::FieldText(int row, int field) const
{
  return rows_.at(size_t(row)).fields.at(size_t(field))->text();
}

void TQvRatiosSetup::SetFieldText(int row, int field, const QString& text)
{
  rows_.at(size_t(row)).fields.at(size_t(field))->setText(text);
}

// Text that does not read as a number counts as 0, so the caller cannot tell it from a typed 0.
double TQvRatiosSetup::FieldValue(int row, int field) const
{
  double v = 0;
  return TryStrToFloatAnySep(FieldText(row, field), v) ? v : 0.0;
}

int TQvRatiosSetup::RowWidth(int row) const
{
  const TRow& r = rows_.at(size_t(row));
  // A table without width buttons answers with the default, and SetRowWidth then does nothing. The
  // colour pair works the same way.
  return r.width ? r.width->LineWidth() : defaultWidth_;
}

void TQvRatiosSetup::SetRowWidth(int row, int width)
{
  if (TQvWidthControl* w = rows_.at(size_t(row)).width)
    w->SetLineWidth(width);
}

TColor TQvRatiosSetup::RowColor(int row) const
{
  const TRow& r = rows_.at(size_t(row));
  return r.color ? r.color->Color() : defaultColor_;
}

void TQvRatiosSetup::SetRowColor(int row, TColor color)
{
  if (TWin95ColorButton* c = rows_.at(size_t(row)).color)
    c->SetColor(color);
}

QCheckBox* TQvRatiosSetup::RowCheckBox(int row) const { return rows_.at(size_t(row)).check; }
QLineEdit* TQvRatiosSetup::Field(int row, int field) const { return rows_.at(size_t(row)).fields.at(size_t(field)); }
TQvWidthControl* TQvRatiosSetup::WidthControl(int row) const { return rows_.at(size_t(row)).width; }
TWin95ColorButton* TQvRatiosSetup::ColorControl(int row) const { return rows_.at(size_t(row)).color; }

void TQvRatiosSetup::CheckAll(bool on)
{
  for (TRow& row : rows_)
    row.check->setChecked(on);
}

// A row is stored as the check, a comma and the fields joined by "x": "1,0.618x1.618" gives
// selected, "0.618" and "1.618". Pieces beyond the field count are ignored, and fields without a
// piece stay empty. Only the first comma separates, so a decimal comma in an older value still
// reaches the number reader.
bool TQvRatiosSetup::ParseIniRow(const QString& text, bool& selected, std::vector<QString>& values) const
{
  const int comma = text.indexOf(QLatin1Char(','));
  selected = text.left(comma < 0 ? text.size() : comma) == QLatin1String("1");
  QString rest = comma < 0 ? QString() : text.mid(comma + 1);
  values.assign(size_t(editCount_), QString());
  for (int k = 0; k < editCount_ && !rest.isEmpty(); ++k) {
    const int x = rest.indexOf(QLatin1Char('x'));
    const QString piece = x < 0 ? rest : rest.left(x);
    rest = x < 0 ? QString() : rest.mid(x + 1);
    double v = 0;
    // The outputs may be partly filled at this point, so they are to be used only after a true
    // result.
    if (!TryStrToFloatAnySep(piece, v))
      return false;
    values[size_t(k)] = GeneralText(v);
  }
  return true;
}

void TQvRatiosSetup::LoadFromIni()
{
  // An empty section name switches ini storage off, for loading as for saving.
  if (iniSection_.isEmpty())
    return;
  const TVuZezoIni vz;
  for (int i = 0; i < int(rows_.size()); ++i) {
    TRow& row = rows_[size_t(i)];
    const QString key = QStringLiteral("R%1").arg(i + 1);
    const QString text = vz.ReadText(iniSection_, key, QStringLiteral("0,0"));
    // A text such as "0,", saved from a row with one empty field, holds no number, and the row
    // keeps its check and field. The default "0,0" is long enough to be applied: it clears the
    // check and puts 0 in the first field.
    if (text.size() > 2) {
      bool selected = false;
      std::vector<QString> values;
      // The row is touched only after the whole text has parsed, so a bad second piece cannot
      // leave it half changed.
      if (ParseIniRow(text, selected, values)) {
        row.check->setChecked(selected);
        for (int k = 0; k < editCount_; ++k)
          if (!values[size_t(k)].isEmpty())  // a field without a piece keeps its text
            row.fields[size_t(k)]->setText(values[size_t(k)]);
      } else {
        LogWarning(QStringLiteral("VuZezo.Ini [%1] %2=%3 is no number; the row keeps what it shows")
                     .arg(iniSection_, key, text));
      }
    }
    if (row.width)
      row.width->SetLineWidth(vz.ReadInt(iniSection_, QStringLiteral("Width%1").arg(i + 1), defaultWidth_));
    if (row.color)
      row.color->SetColor(TColor(vz.ReadInt(iniSection_, QStringLiteral("Color%1").arg(i + 1), defaultColor_)));
  }
}

void TQvRatiosSetup::SaveToIni()
{
  if (iniSection_.isEmpty())
    return;
  // The keys are gathered first and handed over in a single call, and are numbered from 1.
  QList<QPair<QString, QString>> values;
  for (int i = 0; i < int(rows_.size()); ++i) {
    const TRow& row = rows_[size_t(i)];
    QString text = row.check->isChecked() ? QStringLiteral("1,") : QStringLiteral("0,");
    for (int k = 0; k < editCount_; ++k) {
      if (k > 0)
        text += QLatin1Char('x');
      // The decimal comma is replaced before storing: a checked row with "1,618" and "2" is saved
      // as "1,1.618x2".
      text += StoredText(row.fields[size_t(k)]->text());
    }
    values.append({QStringLiteral("R%1").arg(i + 1), text});
    if (row.width)
      values.append({QStringLiteral("Width%1").arg(i + 1), QString::number(row.width->LineWidth())});
    if (row.color)
      values.append({QStringLiteral("Color%1").arg(i + 1), QString::number(row.color->Color())});
  }
  TVuZezoIni().WriteKeys(iniSection_, values);
}

// Both ends of the range are included and are cut to the rows that exist. Unchecked rows may
// exceed the maximum. The first offender gets the focus, so the user lands on the field to
// correct.
bool TQvRatiosSetup::ValidateMax(int first, int last, double maximum)
{
  last = std::min(last, int(rows_.size()) - 1);
  // Fields are the outer loop: the first field of all rows is tested before the second field of
  // any.
  for (int k = 0; k < editCount_; ++k)
    for (int i = std::max(0, first); i <= last; ++i) {
      const TRow& row = rows_[size_t(i)];
      if (row.check->isChecked() && FieldValue(i, k) > maximum) {
        Beep();
        row.fields[size_t(k)]->setFocus();
        return false;
      }
    }
  return true;
}

TRatioSetShape TQvRatiosSetup::Shape() const { return {editCount_, hasWidth_, hasColor_}; }

bool TQvRatiosSetup::SaveToFile(const QString& path)
{
  std::vector<TRatioSetRow> rows;
  for (const TRow& row : rows_) {
    TRatioSetRow r;
    r.Selected = row.check->isChecked();
    for (QLineEdit* field : row.fields)
      r.Values.push_back(StoredText(field->text()));
    r.Width = row.width ? row.width->LineWidth() : 1;
    r.Color = row.color ? row.color->Color() : 0;
    rows.push_back(std::move(r));
  }
  return WriteRatioSetFile(path, Shape(), rows, [this](pugi::xml_node root) {
    if (OnSave)
      OnSave(this, root);
  });
}

bool TQvRatiosSetup::LoadFromFile(const QString& path)
{
  std::vector<TRatioSetRow> read;
  pugi::xml_document copy;  // the "set" element for OnLoad, after the rows changed
  const TRatioSetRead result =
    ReadRatioSetFile(path, Shape(), int(rows_.size()), read, [&copy](pugi::xml_node set) { copy.append_copy(set); });
  // Only an unreadable file brings up a message; a missing file or one without a set just returns
  // false. In all three cases the table is unchanged.
  if (result == TRatioSetRead::kUnreadable)
    ShowMessageBox(QStringLiteral("Unable to open \"%1\"").arg(path));
  if (result != TRatioSetRead::kRead)
    return false;
  // The reader was limited to the row count and gives each row one value per field, so both
  // indexes fit. A file with fewer rows leaves the remaining ones as they were.
  for (size_t i = 0; i < read.size(); ++i) {
    TRow& row = rows_[i];
    row.check->setChecked(read[i].Selected);
    for (int k = 0; k < editCount_; ++k)
      row.fields[size_t(k)]->setText(read[i].Values[size_t(k)]);
    if (row.width)
      row.width->SetLineWidth(read[i].Width);
    if (row.color)
      row.color->SetColor(read[i].Color);
  }
  if (OnLoad)
    OnLoad(this, copy.first_child());
  return true;
}

// ---- TQvRatiosWithSetsSetup

TQvRatiosWithSetsSetup::TQvRatiosWithSetsSetup(QWidget* parent) : TQvRatiosSetup(parent)
{
  saveSet_ = new QPushButton(QStringLiteral("&Save Set"), this);
  loadSet_ = new QPushButton(QStringLiteral("&Load Set"), this);
  current_ = new QLabel(currentName_, this);
  current_->setAlignment(Qt::AlignCenter);
  current_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  current_->setToolTip(QStringLiteral("Current Set"));
  connect(saveSet_, &QPushButton::clicked, this, &TQvRatiosWithSetsSetup::SaveSet);
  connect(loadSet_, &QPushButton::clicked, this, &TQvRatiosWithSetsSetup::LoadSet);
  // The layout done by the base constructor could not reach the overrides of this class, so a
  // second pass places the new buttons and makes room for them.
  Layout();
}

int TQvRatiosWithSetsSetup::ButtonsWidth() const { return TQvRatiosSetup::ButtonsWidth() + 2 * 70 + 5 + 100; }

void TQvRatiosWithSetsSetup::PlaceButtons(int y)
{
  TQvRatiosSetup::PlaceButtons(y);
  if (!saveSet_)
    return;  // still being built
  // The whole strip is centred and this part starts after the All and None buttons. At width 400
  // with those shown the strip takes 80 + 245 = 325, so it begins at 37 and Save Set at 117.
  int x = std::max(0, (width() - ButtonsWidth()) / 2) + TQvRatiosSetup::ButtonsWidth();
  saveSet_->setGeometry(x, y, 70, 21);
  loadSet_->setGeometry(x + 70, y, 70, 21);
  current_->setGeometry(x + 140 + 5, y, 100, 21);
}

// After an edit by the user the table no longer matches the named set, so the name is cleared.
void TQvRatiosWithSetsSetup::ControlChanged() { SetCurrentSetName(QString()); }

void TQvRatiosWithSetsSetup::SetCurrentSetName(const QString& name)
{
  currentName_ = name;
  current_->setText(name);
}

QString TQvRatiosWithSetsSetup::GetCurrentSetName() const { return currentName_; }

QString TQvRatiosWithSetsSetup::AskFile(bool save)
{
  // When AskSetFile is set it replaces the file dialogs, and no folder is created.
  if (AskSetFile)
    return AskSetFile(save);
  QDir().mkpath(GetQvSetsDir());  // a missing user folder is made
  const QString filter = QStringLiteral("Qv Set files (*.%1)|*.%1").arg(extension_);
  return save ? ExecuteSaveDialog(this, GetQvSetsDir(), filter, QString(), extension_)
              : ExecuteOpenDialog(this, GetQvSetsDir(), filter, QString(), extension_);
}

void TQvRatiosWithSetsSetup::SaveSet()
{
  const QString path = AskFile(true);
  if (path.isEmpty())
    return;
  // The name changes only after the save has worked; a cancelled dialog or a failed save keeps the
  // old one.
  if (SaveToFile(path))
    SetCurrentSetName(FileNameNoExt(path));
}

void TQvRatiosWithSetsSetup::LoadSet()
{
  const QString path = AskFile(false);
  if (path.isEmpty())
    return;
  if (LoadFromFile(path))
    SetCurrentSetName(FileNameNoExt(path));
}

// ---- TQvRatiosWithInternal

TQvRatiosWithInternal::TQvRatiosWithInternal(QWidget* parent) : TQvRatiosWithSetsSetup(parent)
{
  internal_ = new QCheckBox(QStringLiteral("Use as internal ratios"), this);
  connect(internal_, &QCheckBox::clicked, this, [this](bool on) {
    useInternal_ = on;
    ColourInternal();
  });
  Layout();
}

int TQvRatiosWithInternal::ButtonsTop(int rowBottom) const
{
  // The extra 17 + 5 is the check box's line and the gap under it. PlaceButtons goes back up by
  // the same amount, so the two must change together.
  return TQvRatiosWithSetsSetup::ButtonsTop(rowBottom) + 17 + 5;
}

void TQvRatiosWithInternal::PlaceButtons(int y)
{
  TQvRatiosWithSetsSetup::PlaceButtons(y);
  if (!internal_)
    return;
  const int lastColumn = SideMargin() + (ColumnCount() - 1) * (ColumnWidth() + ColumnSpace());
  internal_->setGeometry(lastColumn, y - 17 - 5, std::max(122, internal_->sizeHint().width()), 17);
  // Rebuild creates fields without the colour, so it is applied again each time the buttons are
  // placed.
  ColourInternal();
}

void TQvRatiosWithInternal::SetUseInternal(bool on)
{
  useInternal_ = on;
  // setChecked does not raise clicked, so the colouring is called directly below.
  if (internal_)
    internal_->setChecked(on);
  ColourInternal();
}

bool TQvRatiosWithInternal::GetUseInternal() const { return useInternal_; }

void TQvRatiosWithInternal::ColourInternal()
{
  const QString colour = useInternal_ ? QStringLiteral("red") : QStringLiteral("black");
  if (internal_)
    internal_->setStyleSheet(QStringLiteral("QCheckBox { color: %1; }").arg(colour));
  const int count = RatioCount();
  // The first field of the last six rows takes the colour: with 20 rows these are indexes 14 to
  // 19, and a shorter table is coloured throughout. The white background is repeated because a new
  // style sheet replaces the old one entirely.
  for (int i = std::max(0, count - 6); i < count; ++i)
    Field(i, 0)->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: %1; }").arg(colour));
}
