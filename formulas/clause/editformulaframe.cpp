/*
 * Turns markup into a row of labels and writes edits back into the clauses behind them. Build
 * parses the markup into controls, and each control adds its labels to the frame. A click on a
 * blue label reaches eventFilter, which lets the clause fill one of the shared editors and open
 * it; leaving the editor or picking a list entry runs FinishEdit, which stores the value in the
 * clause. Since the editors are shared, one edit must end before the next begins. The getters see
 * an edit only once it has ended.
 */
#include "formulas/clause/editformulaframe.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QStringList>

#include "core/text/numberhelpers.h"
#include "core/text/priceformat.h"
#include "core/time/datetime.h"
#include "core/widgets/priceedit.h"
#include "formulas/clause/clausetext.h"

namespace {
QStringList ChoiceWords(const QString& list)
{
  // Each entry of the list is a pair split by a semicolon, and only its first half is shown:
  // "a;b,c;d" gives a and c.
  QStringList words;
  for (const QString& pair : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
    words << pair.section(QLatin1Char(';'), 0, 0);
  return words;
}

int32_t CodeOf(const QString& part2)
{
  bool ok = false;
  const int32_t c = part2.trimmed().toInt(&ok);
  // Text that is no number falls back to format code 2, so a price clause without a code can still
  // be edited.
  return ok ? c : 2;
}

QString BandPiece(const QString& part1, int i) { return part1.split(QChar(kBandSeparator)).value(i); }
}  // namespace

// ---- TClauseControl ----

TClauseControl::TClauseControl(TEditFormulaFrame* frame, const TClause& clause) : frame_(frame), clause_(clause)
{
  if (clause.Type == ctPriceBand || clause.Type == ctTimeBand) {
    // First value, first comparison, fixed word, second comparison, second value.
    const bool price = clause.Type == ctPriceBand;
    const char valueType = price ? ctPrice : ctDateTime;
    const QString p = clause.Part1;
    auto child = [&](char type, const QString& part1, const QString& part2) {
      children_.push_back(std::make_unique<TClauseControl>(frame, TClause{type, part1, part2}));
    };
    // Part 1 holds both values first and then both comparisons, while the children stand in
    // reading order. The pieces 10, 20, <=, <= thus show as 10 <= P <= 20, and Markup relies on
    // these child positions when it puts the parts together again.
    child(valueType, BandPiece(p, 0), clause.Part2);
    child(ctCompare, BandPiece(p, 2), QString());
    child(ctFixedString, QString(), price ? QStringLiteral("P") : QStringLiteral("T"));
    child(ctCompare, BandPiece(p, 3), QString());
    child(valueType, BandPiece(p, 1), clause.Part2);
    return;
  }
  if (clause.Type != ctOperator)
    MakeLabel();
}

TClauseControl::~TClauseControl() = default;

void TClauseControl::MakeLabel()
{
  label_ = frame_->AddLabel(ShownText(), ClauseEditable(clause_.Type));
}

void TClauseControl::CollectLabels(std::vector<QLabel*>& out) const
{
  if (label_)
    out.push_back(label_);
  for (const auto& c : children_)
    c->CollectLabels(out);
}

bool TClauseControl::LabelClicked(QLabel* label)
{
  for (const auto& c : children_)
    if (c->LabelClicked(label))
      return true;
  if (!label_ || label != label_ || !ClauseEditable(clause_.Type))
    return false;
  ShowEditor();
  return true;
}

void TClauseControl::ShowEditor()
{
  QWidget* editor = nullptr;
  auto list = [&](const QStringList& words, const QString& current, int width) {
    QComboBox* box = frame_->ListEdit();
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(words);
    // A stored word that is not in the list gives index -1, which becomes 0, so the first choice
    // is selected.
    box->setCurrentIndex(std::max(0, int(words.indexOf(current))));
    box->setFixedWidth(width);
    editor = box;
  };
  switch (clause_.Type) {
  case ctPriceType:
    list({QStringLiteral("open"), QStringLiteral("high"), QStringLiteral("low"), QStringLiteral("close")},
         clause_.Part1, 60);
    break;
  case ctCompare:
    list({QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">=")}, clause_.Part1, 40);
    break;
  case ctPriceTypeCode:
    list(ChoiceWords(PriceCodeChoices(clause_.Part2)), clause_.Part1, 60);
    break;
  case ctSelection:
    list(ChoiceWords(clause_.Part2), clause_.Part1, 60);
    break;
  case ctOverUnder: {
    const QStringList words{QStringLiteral("either"), QStringLiteral("up"), QStringLiteral("down")};
    // Part 1 holds the position in this list, not the word, and EditorDone writes the position
    // back: 1 stands for up. The order of the words must therefore stay as it is.
    list(words, ClauseShownText(clause_), 60);
    break;
  }
  case ctPrice: {
    TSimplePriceEdit* e = frame_->PriceEdit();
    const int32_t code = CodeOf(clause_.Part2);
    e->SetPrice(code, float(ParsePrice(clause_.Part1, code)));
    e->setFixedWidth(65);
    editor = e;
    break;
  }
  case ctDateTime: {
    QDateTimeEdit* e = frame_->DateEdit();
    const bool intraday = clause_.Part2 == QLatin1String("T");
    TDateTime d = 0;
    // An unreadable date starts the picker at today.
    if (!ReadClauseDate(clause_.Part1, d))
      d = TodayDate();
    // Only the picker follows the locale.
    const QString shortDate = QLocale().dateFormat(QLocale::ShortFormat);
    e->setDisplayFormat(intraday ? shortDate + QStringLiteral(" hh:mm") : shortDate);
    e->setDateTime(DateTimeToQDateTime(d));
    e->setFixedWidth(intraday ? 110 : 90);
    editor = e;
    break;
  }
  case ctInteger: {
    QSpinBox* e = frame_->SpinEdit();
    // Part 2 sets the lowest value: 1 or 0, or nearly the whole int range otherwise. The spin box
    // moves a value outside its range to the nearest limit, so a stored 0 with a part 2 of 1 opens
    // as 1.
    if (clause_.Part2 == QLatin1String("1"))
      e->setRange(1, 9999);
    else if (clause_.Part2 == QLatin1String("0"))
      e->setRange(0, 9999);
    else
      e->setRange(-2147483647, 2147483647);
    bool ok = false;
    const int v = clause_.Part1.trimmed().toInt(&ok);
    e->setValue(ok ? v : 0);
    editor = e;
    break;
  }
  case ctReal: {
    QLineEdit* e = frame_->NumberEdit();
    double v = 0;
    if (!TryStrToFloatAnySep(clause_.Part1.trimmed(), v))
      v = 0;
    e->setText(QString::number(v, 'f', 3));
    editor = e;
    break;
  }
  default:
    return;
  }
  editor_ = editor;
  frame_->OpenEditor(this, editor, label_);
}

void TClauseControl::EditorDone()
{
  if (!editor_)
    return;
  // The editors are shared, so the value has to be read here, before another clause fills them.
  switch (clause_.Type) {
  case ctPriceType:
  case ctCompare:
  case ctPriceTypeCode:
  case ctSelection:
    clause_.Part1 = frame_->ListEdit()->currentText();
    break;
  case ctOverUnder:
    clause_.Part1 = QString::number(std::max(0, frame_->ListEdit()->currentIndex()));
    break;
  case ctPrice: {
    const int32_t code = CodeOf(clause_.Part2);
    clause_.Part1 = FormatPrice(code, false, false, float(frame_->PriceEdit()->GetPrice()));
    break;
  }
  case ctDateTime:
    // The picker shows the date in the locale's form, but the clause gets the fixed markup form
    // that ReadClauseDate can read.
    clause_.Part1 = ClauseDateTimeText(clause_.Part2 == QLatin1String("T"),
                                       QDateTimeToDateTime(frame_->DateEdit()->dateTime()));
    break;
  case ctInteger:
    clause_.Part1 = QString::number(frame_->SpinEdit()->value());
    break;
  case ctReal:
    clause_.Part1 = frame_->NumberEdit()->text().trimmed();
    break;
  default:
    break;
  }
  editor_->hide();
  editor_ = nullptr;
  if (label_)
    label_->setText(ShownText());
  frame_->LayoutLabels();
}

QString TClauseControl::Markup() const
{
  // An edit changes only the children of a band, and its own Part1 keeps the text it was built
  // from. The markup is therefore put together from children 0, 1, 3 and 4; child 2 is the fixed
  // word.
  if (clause_.Type == ctPriceBand) {
    const int32_t code = CodeOf(clause_.Part2);
    return MakePriceBandClause(children_[1]->Clause().Part1, children_[3]->Clause().Part1, code,
                               float(ParsePrice(children_[0]->Clause().Part1, code)),
                               float(ParsePrice(children_[4]->Clause().Part1, code)));
  }
  if (clause_.Type == ctTimeBand) {
    TDateTime d1 = 0, d2 = 0;
    if (!ReadClauseDate(children_[0]->Clause().Part1, d1) || !ReadClauseDate(children_[4]->Clause().Part1, d2)) {
      // A date that does not read stays as stored.
      const QChar sep(kBandSeparator);
      return MakeClause(ctTimeBand,
                        children_[0]->Clause().Part1 + sep + children_[4]->Clause().Part1 + sep +
                            children_[1]->Clause().Part1 + sep + children_[3]->Clause().Part1,
                        clause_.Part2);
    }
    return MakeTimeBandClause(children_[1]->Clause().Part1, children_[3]->Clause().Part1,
                              clause_.Part2 == QLatin1String("T"), d1, d2);
  }
  return ClauseMarkup(clause_);
}

QString TClauseControl::FormulaText() const
{
  if (!children_.empty()) {
    // Edited values of a band are found only in the rebuilt markup, so it is parsed again and its
    // first clause turned into formula text.
    const std::vector<TClause> cs = ParseMarkup(Markup());
    return cs.empty() ? QString() : ClauseFormulaText(cs.front());
  }
  return ClauseFormulaText(clause_);
}

QString TClauseControl::ShownText() const
{
  if (!children_.empty()) {
    QString s;
    for (const auto& c : children_)
      s += c->ShownText();
    return s;
  }
  return ClauseShownText(clause_);
}

// ---- TEditFormulaFrame ----

TEditFormulaFrame::TEditFormulaFrame(QWidget* parent) : QFrame(parent)
{
  panel_ = new QFrame(this);
  static_cast<QFrame*>(panel_)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel_->setToolTip(QStringLiteral("Click on any blue text to edit"));
  panel_->installEventFilter(this);
  plainEdit_ = new QLineEdit(panel_);
  spinEdit_ = new QSpinBox(panel_);
  priceEdit_ = new TSimplePriceEdit(panel_);
  listEdit_ = new QComboBox(panel_);
  dateEdit_ = new QDateTimeEdit(panel_);
  dateEdit_->setCalendarPopup(true);
  numberEdit_ = new QLineEdit(panel_);
  numberEdit_->setText(QStringLiteral("0.000"));
  for (QWidget* e : std::initializer_list<QWidget*>{plainEdit_, spinEdit_, priceEdit_, listEdit_, dateEdit_, numberEdit_}) {
    e->hide();
    e->installEventFilter(this);
  }
  connect(listEdit_, qOverload<int>(&QComboBox::activated), this, [this] { FinishEdit(); });
  resize(400, 40);
}

TEditFormulaFrame::~TEditFormulaFrame()
{
  editing_ = nullptr;
}


void TEditFormulaFrame::FreeClauses()
{
  // Cleared before the editors are hidden, since hiding can send a focus-out that would otherwise
  // end the edit and write to the clause. An open edit is thus dropped, not stored. The clauses go
  // before the labels they point to.
  editing_ = nullptr;
  HideEditors();
  clauses_.clear();
  for (QLabel* l : labels_)
    delete l;
  labels_.clear();
}

void TEditFormulaFrame::Build()
{
  // The sentence comes from the markup last set. Edits are not written to markup_, so a rebuild
  // loses them unless the text of GetMarkup was set first.
  FreeClauses();
  for (const TClause& c : ParseMarkup(markup_))
    if (ClauseHasControl(c.Type))
      clauses_.push_back(std::make_unique<TClauseControl>(this, c));
  LayoutLabels();
}

QLabel* TEditFormulaFrame::AddLabel(const QString& text, bool editable)
{
  auto* l = new QLabel(text, panel_);
  QFont f = l->font();
  f.setPointSize(10);
  l->setFont(f);
  // Whether a label can be edited is settled here; enabling or disabling the frame later takes
  // effect only after the next Build.
  const bool blue = editable && isEnabled();
  l->setStyleSheet(blue ? QStringLiteral("color: blue") : QStringLiteral("color: black"));
  l->setProperty("editable", blue);
  if (blue) {
    l->setCursor(Qt::PointingHandCursor);
    l->installEventFilter(this);
  }
  l->show();
  labels_.push_back(l);
  return l;
}

void TEditFormulaFrame::LayoutLabels()
{
  panel_->setGeometry(0, 0, width(), height());
  std::vector<QLabel*> ordered;
  for (const auto& c : clauses_)
    c->CollectLabels(ordered);
  int left = 5;
  for (QLabel* l : ordered) {
    const QFontMetrics fm(l->font());
    // The extra blank makes the gap between words. Widths of 40 and 30 place three labels at 5, 45
    // and 75.
    const int w = fm.horizontalAdvance(l->text() + QLatin1Char(' '));
    l->setGeometry(left, 5, std::max(w, 1), fm.height());
    left += w;
  }
}

void TEditFormulaFrame::HideEditors()
{
  for (QWidget* e : std::initializer_list<QWidget*>{plainEdit_, spinEdit_, priceEdit_, listEdit_, dateEdit_, numberEdit_})
    e->hide();
}

QWidget* TEditFormulaFrame::OpenEditor() const
{
  // While the frame itself is not shown no child is visible, so during an edit an editor that is
  // not explicitly hidden counts as open too.
  for (QWidget* e : std::initializer_list<QWidget*>{plainEdit_, spinEdit_, priceEdit_, listEdit_, dateEdit_, numberEdit_})
    if (e->isVisible() || (editing_ && !e->isHidden()))
      return e;
  return nullptr;
}

void TEditFormulaFrame::OpenEditor(TClauseControl* owner, QWidget* editor, QLabel* at)
{
  // The owner is recorded first and the focus taken last, because losing the focus is what ends
  // the edit.
  editing_ = owner;
  if (at)
    editor->move(at->x(), at->y());
  editor->show();
  editor->raise();
  editor->setFocus();
}

void TEditFormulaFrame::FinishEdit()
{
  if (finishing_ || !editing_)
    return;
  finishing_ = true;
  TClauseControl* c = editing_;
  // Cleared before EditorDone hides the editor: the focus-out this causes would otherwise lead
  // back here. finishing_ guards the same path.
  editing_ = nullptr;
  c->EditorDone();
  finishing_ = false;
}

bool TEditFormulaFrame::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == panel_) {
      FinishEdit();
      HideEditors();
      return false;
    }
    if (auto* label = qobject_cast<QLabel*>(watched); label && label->property("editable").toBool()) {
      // The old edit must be stored before the clause of the clicked label fills the shared
      // editors.
      FinishEdit();
      HideEditors();
      for (const auto& c : clauses_)
        if (c->LabelClicked(label))
          break;
      return true;
    }
  }
  if (event->type() == QEvent::FocusOut && editing_ && watched != panel_ && !qobject_cast<QLabel*>(watched)) {
    // Leaving the editor ends the edit; the drop-down of a list keeps it open.
    if (watched == listEdit_ && listEdit_->view() && listEdit_->view()->isVisible())
      return false;
    FinishEdit();
  }
  return QFrame::eventFilter(watched, event);
}

QString TEditFormulaFrame::GetShownText() const
{
  QString s;
  for (const auto& c : clauses_)
    s += c->ShownText();
  return s;
}

QString TEditFormulaFrame::GetFormulaText() const
{
  QString s;
  for (const auto& c : clauses_)
    s += c->FormulaText();
  return s;
}

QString TEditFormulaFrame::GetMarkup() const
{
  QString s;
  for (const auto& c : clauses_)
    s += c->Markup();
  return s;
}
