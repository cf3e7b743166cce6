#pragma once
// The "Overlays" dialog: one editing row per overlay of a chart box (visible,
// bar type, price and time shift, reset, remove) and "Open Chart" to add one.

#include <QDialog>
#include <QFrame>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TChartOverlay;
class TChartOverlayList;

class TChartOverlayEdit : public QFrame {
  Q_OBJECT
public:
  explicit TChartOverlayEdit(QWidget* parent = nullptr);

  void SetOverlay(TChartOverlay* overlay);
  TChartOverlay* Overlay() const { return overlay_; }
  // After every change of the overlay; Remove asks the owner to remove it.
  std::function<void()> OnChange;
  std::function<void(TChartOverlayEdit*)> OnRemove;

  QCheckBox* VisibleCheck() const { return visible_; }
  QComboBox* BarTypeList() const { return barType_; }
  QToolButton* UpButton() const { return up_; }
  QToolButton* DownButton() const { return down_; }
  QToolButton* LeftButton() const { return left_; }
  QToolButton* RightButton() const { return right_; }
  QToolButton* ResetButton() const { return reset_; }
  QPushButton* RemoveButton() const { return remove_; }

private:
  void Changed();
  void UpdateEnabled();

  TChartOverlay* overlay_ = nullptr;
  bool filling_ = false;
  QCheckBox* visible_;
  QComboBox* barType_;
  QToolButton* up_;
  QToolButton* down_;
  QToolButton* left_;
  QToolButton* right_;
  QToolButton* reset_;
  QPushButton* remove_;
};

class TEditChartOverlays : public QDialog {
  Q_OBJECT
public:
  static constexpr int kRemoveMessage = 1033;

  explicit TEditChartOverlays(QWidget* parent = nullptr);

  // Shows the dialog modally for the list; change runs after every change.
  int ShowFor(TChartOverlayList* list, std::function<void()> change);
  // Fills the rows without showing (ShowFor does it first).
  void SetList(TChartOverlayList* list, std::function<void()> change);
  const std::vector<TChartOverlayEdit*>& Rows() const { return rows_; }
  QPushButton* OpenChartButton() const { return openChart_; }
  // "Open Chart"'s picker; a test may answer it: false when cancelled, else
  // the chosen chart number, period letter and vendor code.
  std::function<bool(int32_t& chartNo, QChar& period, QString& vendor)> PickChart;

  void OpenChart();

protected:
  bool event(QEvent* e) override;

private:
  void Rebuild();
  void Changed();

  TChartOverlayList* list_ = nullptr;
  std::function<void()> change_;
  std::vector<TChartOverlayEdit*> rows_;
  QWidget* rowPanel_;
  QVBoxLayout* rowLayout_;
  QPushButton* openChart_;
};
