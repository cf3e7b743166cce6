#pragma once
// The chart tab strip above the work area: one flat tab a child window, drawn
// by the program; a tab dragged 5 pixels onto another tab moves there, and a
// right press asks to rename the window of the selected tab.

#include <QPoint>
#include <QTabBar>

class TChartsTabBar : public QTabBar {
  Q_OBJECT
public:
  explicit TChartsTabBar(QWidget* parent = nullptr);

  static constexpr int kTabHeight = 14;
  static constexpr int kDragDistance = 5;

  // Whether a drop at this point would be taken: over a tab that is not the
  // selected one.
  bool AcceptsDropAt(const QPoint& p) const;
  // Moves the selected tab to the place of the tab at p; false when refused.
  bool DropSelectedAt(const QPoint& p);

signals:
  // A right press: the selected tab's window is to be renamed.
  void RenameRequested();

protected:
  QSize tabSizeHint(int index) const override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  QPoint pressAt_;
  bool pressed_ = false;
};

// The mime type of a dragged chart tab.
inline constexpr const char* kChartTabMime = "application/x-tessaline-chart-tab";
