#pragma once
// A single-line edit that shows and takes prices in one price format.

#include <QLineEdit>
#include <cstdint>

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
