#include "core/widgets/priceedit.h"

#include <QValidator>

#include "core/text/priceformat.h"

namespace {

// Keeps digits, one blank, one ".", one "/" and a minus sign in front; the caret
// keeps its place among the characters that stay.
class TPriceCharsValidator : public QValidator {
public:
  using QValidator::QValidator;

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
