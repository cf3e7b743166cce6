#pragma once
// "Wave Band Options": which sub-bands of the seven wave bands are drawn.

#include <QDialog>
#include <vector>

class QCheckBox;
class TWaveBands;

class TWaveBandOptionsForm : public QDialog {
  Q_OBJECT
public:
  explicit TWaveBandOptionsForm(TWaveBands* bands, QWidget* parent = nullptr);
  // Shows the dialog modally; true when it ended with OK.
  static bool Execute(TWaveBands* bands, QWidget* parent = nullptr);
  // The check box of band b, sub-band k (null when the dialog has none).
  QCheckBox* Box(int band, int k) const;
  void Ok();

private:
  struct TCell {
    int band, k;
    QCheckBox* box;
  };
  TWaveBands* bands_;
  std::vector<TCell> cells_;
};
