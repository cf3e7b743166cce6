#pragma once
// The thin caption bar of tool palettes: it stands in for the window caption,
// moves the palette when dragged and rolls the palette up to the bar and back.
// The palette becomes a frameless stay-on-top tool window.

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

class QMenu;

class TRollBar : public QWidget {
  Q_OBJECT

public:
  static constexpr int kBarHeight = 13;

  // A bar on top of the owner form, with every button and the icon shown.
  explicit TRollBar(QWidget* owner);

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  bool ShowClose() const { return showClose_; }
  bool ShowRollUp() const { return showRollUp_; }
  bool ShowMinimize() const { return showMinimize_; }
  bool ShowIcon() const { return showIcon_; }
  void SetShowClose(bool on);
  void SetShowRollUp(bool on);
  void SetShowMinimize(bool on);
  void SetShowIcon(bool on);
  bool AllowRollUp() const { return allowRollUp_; }
  void SetAllowRollUp(bool on) { allowRollUp_ = on; }
  void SetPopupMenu(QMenu* menu) { popup_ = menu; }

  // The owner's size limits in pixels; 0 = no limit.
  int MinWidth() const { return minWidth_; }
  int MaxWidth() const { return maxWidth_; }
  int MinHeight() const { return minHeight_; }
  int MaxHeight() const { return maxHeight_; }
  void SetMinWidth(int v);
  void SetMaxWidth(int v);
  void SetMinHeight(int v);
  void SetMaxHeight(int v);

  bool IsRolledUp() const { return rolledUp_; }
  void ToggleRollUp();

  std::function<void()> OnBeforeRollup, OnAfterRollup;

  // Button rectangles of the current width (empty when not shown).
  QRect MinimizeRect() const;
  QRect RollUpRect() const;
  QRect CloseRect() const;
  QRect IconRect() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void LayOutButtons(QRect& minimize, QRect& rollUp, QRect& close) const;
  void ApplyLimits();
  void Place();

  QWidget* owner_;
  QString caption_;
  bool showClose_ = true, showRollUp_ = true, showMinimize_ = true, showIcon_ = true;
  bool allowRollUp_ = true;
  QMenu* popup_ = nullptr;
  int minWidth_ = 0, maxWidth_ = 0, minHeight_ = 0, maxHeight_ = 0;
  bool rolledUp_ = false;
  int savedHeight_ = 0, savedMinHeight_ = 0, savedMaxHeight_ = 0;
  QList<QPointer<QWidget>> hiddenByRollUp_;
  int pressed_ = -1;  // 0 minimize, 1 roll-up, 2 close
  bool dragging_ = false;
  QPoint dragOffset_;
};

// The palettes' bar: roll-up and close buttons, no icon, no minimize button,
// an empty caption until the palette sets one, no size limits.
class TQvRollBar : public TRollBar {
  Q_OBJECT

public:
  explicit TQvRollBar(QWidget* owner);
};
