#pragma once
// Price edits: a single-line one in a price format, and a compact one of a
// whole part and a fraction with spin buttons.

#include <QLineEdit>
#include <QWidget>
#include <cstdint>
#include <functional>

class TSimplePriceEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TSimplePriceEdit(QWidget* parent = nullptr);

  // Keeps the code and shows the price's text with blanks for the marks.
  void SetPrice(int32_t code, float price);
  // The text read in the kept format; 0 when it cannot be read.
  double GetPrice() const;
  int32_t PriceFormat() const { return code_; }

private:
  int32_t code_ = 1;
};

class QLabel;
class QLineEdit;
class QToolButton;

// The value of a price edit: a sign, a whole part and a fraction of a given
// denominator. Spins act on the whole and the fraction as shown, whatever
// the sign.
class TPriceEditValue {
public:
  int32_t MaxWhole() const { return maxWhole_; }
  void SetMaxWhole(int32_t max);
  int32_t Denominator() const { return denominator_; }
  // Keeps the value as near as the new denominator allows.
  void SetDenominator(int32_t n);
  int32_t WholeValue() const { return whole_; }
  // Limited to 0 and, when MaxWhole is above 0, to MaxWhole.
  void SetWholeValue(int32_t whole);
  int32_t FractionValue() const { return fraction_; }
  // Limited to 0 .. LargestFraction().
  void SetFractionValue(int32_t fraction);
  bool Negative() const { return negative_; }
  void SetNegative(bool negative);
  int32_t LargestFraction() const { return denominator_ > 0 ? denominator_ - 1 : 0; }
  // Fractions of a multiple of 10 show as decimals, others in tick form.
  bool DecimalStyle() const { return denominator_ % 10 == 0; }
  bool SpinWithCarry = true;

  // (whole + fraction / Denominator) with the sign; 0 without a denominator.
  double Value() const;
  // A fraction that rounds up to the denominator carries into the whole part.
  void SetValue(double v);

  void SpinWhole(bool up);
  void SpinFraction(bool up);

  // The texts of the whole and the fraction edits.
  QString WholeText() const;
  QString FractionText() const;
  // Decimal digits of the largest fraction.
  int FractionDigits() const;

  // After every change of the sign, the whole or the fraction part.
  std::function<void()> OnChange;

private:
  void Changed();

  int32_t maxWhole_ = 0;
  int32_t denominator_ = 100;
  int32_t whole_ = 0;
  int32_t fraction_ = 0;
  bool negative_ = false;
};

// A compact edit for a price as a whole number and a fraction, each with its
// spin buttons; 100ths show as decimals, 32nds and the like in tick form.
class TPriceEdit : public QWidget {
  Q_OBJECT
public:
  explicit TPriceEdit(QWidget* parent = nullptr);

  TPriceEditValue& Model() { return model_; }
  const TPriceEditValue& Model() const { return model_; }
  double Value() const { return model_.Value(); }
  void SetValue(double v);
  int32_t Denominator() const { return model_.Denominator(); }
  void SetDenominator(int32_t n);
  void SetMaxWhole(int32_t max) { model_.SetMaxWhole(max); }
  // Takes the typed fraction (also done when the fraction edit loses the focus).
  void TakeTypedFraction();

  QLineEdit* WholeEdit() const { return wholeEdit_; }
  QLineEdit* FractionEdit() const { return fractionEdit_; }
  QLabel* Separator() const { return separator_; }
  QToolButton* WholeUp() const { return wholeUp_; }
  QToolButton* WholeDown() const { return wholeDown_; }
  QToolButton* FractionUp() const { return fractionUp_; }
  QToolButton* FractionDown() const { return fractionDown_; }

signals:
  void Changed();

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ShowModel();
  void ApplyStyle();
  void PlaceChildren();
  void WholeTyped(const QString& text);
  void FractionTyped(const QString& text);

  TPriceEditValue model_;
  QLineEdit* wholeEdit_;
  QWidget* wholeSpin_;
  QToolButton* wholeUp_;
  QToolButton* wholeDown_;
  QLabel* separator_;
  QLineEdit* fractionEdit_;
  QWidget* fractionSpin_;
  QToolButton* fractionUp_;
  QToolButton* fractionDown_;
  bool typing_ = false;
};
