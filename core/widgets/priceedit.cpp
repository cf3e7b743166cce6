/*
 * Edits prices as text and as a whole number with a fraction. In the compact edit the model holds
 * the value: typed text and arrow clicks go into it, and its OnChange rewrites both edits through
 * ShowModel and emits Changed. The flag typing_ breaks the loop between the two directions, since
 * setting an edit's text fires textChanged again. Whole digits reach the model at each keystroke,
 * fraction digits through TakeTypedFraction, on focus loss or before a fraction spin. A new
 * denominator alters the separator and the fraction's width, so style and layout are redone after
 * it.
 */
#include "core/widgets/priceedit.h"

#include <QEvent>
#include <QLabel>
#include <QToolButton>
#include <QValidator>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/text/priceformat.h"

namespace {

// Keeps digits, one blank, one ".", one "/" and a minus sign in front; the caret
// keeps its place among the characters that stay.
class TPriceCharsValidator : public QValidator {
public:
  using QValidator::QValidator;

  // Rewrites the input in place and accepts what is left, so a bad character vanishes instead of
  // blocking the edit: "1-02 3 4" becomes "102 34". The caret moves back by one for each dropped
  // character before it.
  State validate(QString& input, int& pos) const override
  {
    QString kept;
    kept.reserve(input.size());
    bool blank = false, point = false, slash = false;
    int newPos = 0;
    for (int i = 0; i < input.size(); ++i) {
      const QChar c = input[i];
      bool keep = false;
      if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
        keep = true;
      } else if (c == QLatin1Char(' ')) {
        keep = !blank;
        blank = true;
      } else if (c == QLatin1Char('.')) {
        keep = !point;
        point = true;
      } else if (c == QLatin1Char('/')) {
        keep = !slash;
        slash = true;
      } else if (c == QLatin1Char('-')) {
        keep = kept.isEmpty();
      }
      if (keep) {
        kept.append(c);
        if (i < pos)
          ++newPos;
      }
    }
    input = kept;
    pos = newPos;
    return Acceptable;
  }
};

}  // namespace

TSimplePriceEdit::TSimplePriceEdit(QWidget* parent) : QLineEdit(parent)
{
  setValidator(new TPriceCharsValidator(this));
}

void TSimplePriceEdit::SetPrice(int32_t code, float price)
{
  code_ = code;
  setText(FormatPrice(code, false, false, price).replace(kPriceMark, QLatin1Char(' ')));
}

double TSimplePriceEdit::GetPrice() const
{
  return ParsePrice(text(), code_);
}

// --- TPriceEditValue ---

void TPriceEditValue::Changed()
{
  if (OnChange)
    OnChange();
}

void TPriceEditValue::SetMaxWhole(int32_t max)
{
  maxWhole_ = max;
  if (whole_ < 0)
    whole_ = 0;
  if (maxWhole_ > 0 && whole_ > maxWhole_)
    whole_ = maxWhole_;
}

void TPriceEditValue::SetWholeValue(int32_t whole)
{
  whole_ = std::max(whole, 0);
  if (maxWhole_ > 0 && whole_ > maxWhole_)
    whole_ = maxWhole_;
  Changed();
}

void TPriceEditValue::SetFractionValue(int32_t fraction)
{
  fraction_ = std::clamp(fraction, 0, LargestFraction());
  Changed();
}

void TPriceEditValue::SetNegative(bool negative)
{
  if (negative_ == negative)
    return;
  negative_ = negative;
  Changed();
}

double TPriceEditValue::Value() const
{
  if (denominator_ == 0)
    return 0.0;
  const double m = whole_ + double(fraction_) / denominator_;
  return negative_ ? -m : m;
}

void TPriceEditValue::SetValue(double v)
{
  if (!std::isfinite(v))
    v = 0.0;
  const bool negative = v < 0;
  // One below the int32_t maximum leaves room for the carry below to add 1 without overflow.
  const double m = std::min(std::fabs(v), double(std::numeric_limits<int32_t>::max() - 1));
  int32_t whole = int32_t(std::trunc(m));
  int32_t fraction = 0;
  if (denominator_ > 0) {
    fraction = int32_t(std::lround((m - whole) * denominator_));
    // 1.999 in 100ths gives 99.9, rounded to 100, which is no valid fraction; it becomes 2 and 0.
    if (fraction >= denominator_) {
      ++whole;
      fraction = 0;
    }
  }
  // A value that rounds to zero loses its sign, so -0.001 in 100ths shows no minus. The sign is
  // set before the two setters, because each of them calls OnChange.
  negative_ = negative && (whole != 0 || fraction != 0);
  SetWholeValue(whole);
  SetFractionValue(fraction);
}

void TPriceEditValue::SetDenominator(int32_t n)
{
  // The value is read with the old denominator and split again with the new one: 1 and 50 of 100
  // become 1 and 16 of 32.
  const double v = Value();
  denominator_ = std::max(n, 0);
  fraction_ = std::clamp(fraction_, 0, LargestFraction());
  SetValue(v);
}

void TPriceEditValue::SpinWhole(bool up)
{
  // Up from the maximum wraps to 0; down from 0 stays there, as SetWholeValue limits it.
  if (up)
    SetWholeValue(maxWhole_ > 0 && whole_ == maxWhole_ ? 0 : whole_ + 1);
  else
    SetWholeValue(whole_ - 1);
}

void TPriceEditValue::SpinFraction(bool up)
{
  const int32_t largest = LargestFraction();
  if (up) {
    if (fraction_ < largest) {
      SetFractionValue(fraction_ + 1);
    } else {
      // Past the largest fraction it wraps to 0 and carries: 1 and 31 of 32 become 2 and 0.
      // Without SpinWithCarry the whole part stays.
      SetFractionValue(0);
      if (SpinWithCarry)
        SetWholeValue(whole_ + 1);
    }
  } else {
    if (fraction_ > 0) {
      SetFractionValue(fraction_ - 1);
    } else {
      SetFractionValue(largest);
      if (SpinWithCarry)
        SetWholeValue(whole_ - 1);
    }
  }
}

int TPriceEditValue::FractionDigits() const
{
  return int(QString::number(LargestFraction()).size());
}

QString TPriceEditValue::WholeText() const
{
  return (negative_ ? QStringLiteral("-") : QString()) + QString::number(whole_);
}

QString TPriceEditValue::FractionText() const
{
  const QString digits = QString::number(fraction_);
  // 5 of 100 must read as "05", since 1.5 would mean 50 of 100; 5 of 32 stays "5".
  return DecimalStyle() ? digits.rightJustified(FractionDigits(), QLatin1Char('0')) : digits;
}

// --- TPriceEdit ---

namespace {

// Keeps the digits, and a minus sign in front when allowed; the caret stays
// among the characters kept.
QString KeepDigits(const QString& text, bool minus, int& caret)
{
  QString kept;
  int newCaret = 0;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // isDigit also accepts digits of other scripts, so the code limit keeps ASCII ones alone.
    if ((c.isDigit() && c.unicode() < 128) || (minus && c == QLatin1Char('-') && kept.isEmpty())) {
      kept.append(c);
      if (i < caret)
        ++newCaret;
    }
  }
  caret = newCaret;
  return kept;
}

QToolButton* ArrowButton(QWidget* parent, Qt::ArrowType arrow)
{
  auto* b = new QToolButton(parent);
  b->setArrowType(arrow);
  b->setAutoRepeat(true);
  // A click leaves the focus in the fraction edit, so no FocusOut takes the typed digits; the
  // fraction arrows call TakeTypedFraction themselves for that reason.
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

// Two arrow buttons stacked, 14 x 18.
QWidget* SpinPair(QWidget* parent, QToolButton*& up, QToolButton*& down)
{
  auto* pair = new QWidget(parent);
  pair->setFixedSize(14, 18);
  up = ArrowButton(pair, Qt::UpArrow);
  down = ArrowButton(pair, Qt::DownArrow);
  up->setGeometry(0, 0, 14, 9);
  down->setGeometry(0, 9, 14, 9);
  return pair;
}

QLineEdit* FlatEdit(QWidget* parent)
{
  auto* e = new QLineEdit(parent);
  e->setFrame(false);
  e->setTextMargins(0, 0, 0, 0);
  e->setContentsMargins(0, 0, 0, 0);
  e->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: none; padding: 0px; }"));
  return e;
}

}  // namespace

TPriceEdit::TPriceEdit(QWidget* parent) : QWidget(parent)
{
  setFixedHeight(22);
  // Qt holds back the resize event of a hidden widget until it is shown, so PlaceChildren does not
  // run before the children exist.
  resize(90, 22);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);

  wholeEdit_ = FlatEdit(this);
  wholeEdit_->setGeometry(2, 5, 30, 13);
  wholeSpin_ = SpinPair(this, wholeUp_, wholeDown_);
  separator_ = new QLabel(this);
  QFont big = separator_->font();
  big.setPointSize(18);
  separator_->setFont(big);
  separator_->setAttribute(Qt::WA_TranslucentBackground);
  separator_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  fractionEdit_ = FlatEdit(this);
  fractionSpin_ = SpinPair(this, fractionUp_, fractionDown_);
  fractionEdit_->installEventFilter(this);

  model_.OnChange = [this] {
    ShowModel();
    emit Changed();
  };
  connect(wholeEdit_, &QLineEdit::textChanged, this, &TPriceEdit::WholeTyped);
  connect(fractionEdit_, &QLineEdit::textChanged, this, &TPriceEdit::FractionTyped);
  // Typing leaves the text alone, so it is brought in line here: "007" becomes "7" on Enter or
  // focus loss.
  connect(wholeEdit_, &QLineEdit::editingFinished, this, &TPriceEdit::ShowModel);
  connect(wholeUp_, &QToolButton::clicked, this, [this] { model_.SpinWhole(true); });
  connect(wholeDown_, &QToolButton::clicked, this, [this] { model_.SpinWhole(false); });
  connect(fractionUp_, &QToolButton::clicked, this, [this] {
    TakeTypedFraction();
    model_.SpinFraction(true);
  });
  connect(fractionDown_, &QToolButton::clicked, this, [this] {
    TakeTypedFraction();
    model_.SpinFraction(false);
  });

  model_.SetDenominator(100);
  ApplyStyle();
  SetValue(1.2);
}

void TPriceEdit::SetValue(double v)
{
  model_.SetValue(v);
  ShowModel();
  PlaceChildren();
}

void TPriceEdit::SetDenominator(int32_t n)
{
  model_.SetDenominator(n);
  ApplyStyle();
  ShowModel();
  PlaceChildren();
}

void TPriceEdit::ApplyStyle()
{
  const bool decimal = model_.DecimalStyle();
  separator_->setText(decimal ? QStringLiteral(".") : QStringLiteral("'"));
  setToolTip(decimal ? QString() : QStringLiteral("1/%1").arg(model_.Denominator()));
}

void TPriceEdit::ShowModel()
{
  if (typing_)
    return;
  // Set while the texts change, so that textChanged does not feed them back into the model. Equal
  // texts are skipped because setText moves the caret to the end.
  typing_ = true;
  if (wholeEdit_->text() != model_.WholeText())
    wholeEdit_->setText(model_.WholeText());
  if (fractionEdit_->text() != model_.FractionText())
    fractionEdit_->setText(model_.FractionText());
  typing_ = false;
}

void TPriceEdit::WholeTyped(const QString& text)
{
  if (typing_)
    return;
  typing_ = true;
  int caret = wholeEdit_->cursorPosition();
  const QString kept = KeepDigits(text, true, caret);
  if (kept != text) {
    wholeEdit_->setText(kept);
    wholeEdit_->setCursorPosition(caret);
  }
  const bool negative = kept.startsWith(QLatin1Char('-'));
  const QString digits = negative ? kept.mid(1) : kept;
  bool ok = false;
  const int32_t whole = digits.toInt(&ok);
  // A sign without a value is kept for the digits still to come.
  model_.SetNegative(negative);
  // With typing_ still set, OnChange emits Changed but leaves the edit as typed; with a maximum of
  // 100, a typed 150 gives 100 in the model and shows so at editingFinished.
  model_.SetWholeValue(ok ? whole : 0);
  typing_ = false;
}

void TPriceEdit::FractionTyped(const QString& text)
{
  if (typing_)
    return;
  typing_ = true;
  int caret = fractionEdit_->cursorPosition();
  const QString kept = KeepDigits(text, false, caret);
  if (kept != text) {
    fractionEdit_->setText(kept);
    fractionEdit_->setCursorPosition(caret);
  }
  typing_ = false;
}

void TPriceEdit::TakeTypedFraction()
{
  bool ok = false;
  const int32_t typed = fractionEdit_->text().toInt(&ok);
  // An empty or overflowing text restores the model's fraction. The setter calls OnChange even
  // when the value is unchanged, so the edit is rewritten: "5" becomes "05" in 100ths.
  model_.SetFractionValue(ok ? typed : model_.FractionValue());
}

bool TPriceEdit::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == fractionEdit_ && event->type() == QEvent::FocusOut)
    TakeTypedFraction();
  return QWidget::eventFilter(watched, event);
}

void TPriceEdit::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  PlaceChildren();
}

void TPriceEdit::PlaceChildren()
{
  const int top = 5;
  const int editHeight = 13;
  const int fractionWidth = fontMetrics().horizontalAdvance(QLatin1Char('8')) * model_.FractionDigits() + 4;
  const int separatorWidth = 10;
  const int wholeWidth = std::max(8, width() - 2 * 14 - separatorWidth - fractionWidth - 7);
  wholeEdit_->setGeometry(2, top, wholeWidth, editHeight);
  // right() is the left edge plus the width minus 1, so + 2 leaves one free pixel between the edit
  // and its arrows.
  wholeSpin_->move(wholeEdit_->geometry().right() + 2, 2);
  separator_->setGeometry(wholeSpin_->geometry().right() + 1, -4, separatorWidth, 26);
  fractionEdit_->setGeometry(separator_->geometry().right() + 1, top, fractionWidth, editHeight);
  fractionSpin_->move(fractionEdit_->geometry().right() + 3, 2);
}
