#pragma once
// The custom time projection builder: the palette that picks the relations and
// count columns of a custom time report, previews them on the chart and takes
// projections drawn with the four custom report tools.

#include <QDialog>
#include <QPointer>
#include <array>
#include <functional>

class QPushButton;
class QToolButton;
class TLine;
class TLineSet;
class TQvChartBox;
class TQvRollBar;
class TReportHost;
class TfrmRunReport;

class TfrmCTPbuild : public QDialog {
  Q_OBJECT

public:
  // The chart box's scratch sets the builder uses while shown.
  static constexpr int kCustomSet = 0;  // where the custom report tools put their drawings
  static constexpr int kPreviewSet = 1;

  // The custom report tools hand their results to this builder while it lives.
  TfrmCTPbuild(TReportHost* host, TfrmRunReport* report, QWidget* parent = nullptr);
  ~TfrmCTPbuild() override;

  // A custom report tool finished a projection and added the drawing to
  // CustomSet(): releases the tool buttons and asks whether to add it. Yes
  // adds a custom time row and returns true; No frees the drawing.
  bool AskAddToReport(int32_t barA, int32_t barB, int setKind, TLine* drawn, int32_t barC);
  // The question alone; on No the caller frees the drawing.
  bool AskToAdd(int32_t barA, int32_t barB, int setKind, int32_t barC);

  // Starts the custom report tool of a set kind (6..9) on the active chart.
  std::function<void(int setKind)> startTool;
  // Opens the set editor on a kind; tests replace it.
  std::function<void(int setKind)> editSets;

  void PressAll();
  void PressNone();
  void Clear();
  void Done();
  void Cancel();
  void RebuildPreview();

  QToolButton* RelationToggle(int i) const { return relations_[size_t(i)]; }   // 0..8
  QToolButton* CdToggle(int n) const { return cd_[size_t(n - 1)]; }            // 1..7
  QToolButton* TdToggle(int n) const { return td_[size_t(n - 1)]; }            // 1..7
  QToolButton* ToolButton(int i) const { return tools_[size_t(i)]; }           // Time2, Time3, CD, TD
  QToolButton* HotPivots() const { return hot_; }
  TLineSet* PreviewSet() const;
  TLineSet* CustomSet() const;
  TQvRollBar* RollBar() const { return rollBar_; }

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ToolClicked(int i);
  void ReleaseTools();
  TQvChartBox* Box() const;

  TReportHost* host_;
  TfrmRunReport* report_;
  QPointer<TQvChartBox> attached_;
  std::array<QToolButton*, 9> relations_{};
  std::array<QToolButton*, 7> cd_{};
  std::array<QToolButton*, 7> td_{};
  std::array<QToolButton*, 4> tools_{};
  QToolButton* hot_ = nullptr;
  TQvRollBar* rollBar_ = nullptr;
};
