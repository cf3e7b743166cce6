#pragma once
// "Swing File Update Parameters:": the one window of the program that asks the
// update percent and minimum bars of a swing file. It is not modal, so that a
// swing can be picked on the chart to take its percent; a caller waits for the
// answer in a local event loop that the window's `finished` ends.

#include <QDialog>
#include <QPointer>
#include <functional>

class QDoubleSpinBox;
class QSpinBox;
class QToolButton;
#include "chart/box/chartbox.h"

class TfrmSwingUpdate : public QDialog {
  Q_OBJECT
public:
  // The program's instance, created on first use.
  static TfrmSwingUpdate* Instance();
  // The instance when it exists, else nullptr.
  static TfrmSwingUpdate* Existing();
  // Frees the instance (program end); a waiting caller is answered Cancel.
  static void FreeInstance();

  void SetValues(int32_t minBars, double pct);
  float UpdatePct() const;
  int32_t MinBars() const;
  void SetPickMode(bool on);
  bool PickMode() const { return pickMode_; }
  void SwingPicked(int32_t barNo);
  void EndPick();
  void Bind(TQvChartBox* box, bool primary);
  TQvChartBox* BoundBox() const { return box_; }
  bool SeriesIsPrimary() const { return primary_; }
  void SetHandlers(std::function<void()> onOk, std::function<void()> onCancel);

  // Shows the window for the box and waits for the answer; true on OK with
  // the chosen values. Refused (false at once) while another request waits.
  bool Ask(TQvChartBox* box, bool primary, int32_t& minBars, double& pct);
  bool Waiting() const { return waiting_; }
  // Answers Cancel when a request for this box waits; true when one did.
  bool CancelFor(const TQvChartBox* box);

  QToolButton* SelectSwingButton() const { return selectSwing_; }

  void accept() override;
  void reject() override;  // Cancel, Escape and the close box

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  explicit TfrmSwingUpdate(QWidget* parent = nullptr);
  void Finish();

  QDoubleSpinBox* txtUpdatePct_ = nullptr;
  QSpinBox* txtMinBars_ = nullptr;
  QToolButton* selectSwing_ = nullptr;
  QPointer<TQvChartBox> box_;
  bool primary_ = true;
  bool pickMode_ = false;
  bool waiting_ = false;
  std::function<void()> onOk_, onCancel_;
};
