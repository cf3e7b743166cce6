#pragma once
// The two bar markers of a chart box: the hot bar under the mouse, shown in
// fuchsia over the bars, and the keyboard marker, a dotted vertical line that
// tool windows follow. Both marks are overlay items of the box; drawing the
// marker line a second time removes it.

#include <QPointer>
#include <QObject>
#include <Qt>
#include <array>
#include <cstdint>
#include <functional>

#include "chart/box/overlays.h"
#include "core/data/bar.h"

class TQvChartBox;

// Whether the marker and the hot bar have primary pivots to step between.
// Without a swing manager they step over the real bars of the chart.
bool HasPrimaryPivots(const TQvChartBox& box);

class THotBar : public TBar {
public:
  explicit THotBar(TQvChartBox* box);

  TQvChartBox* Box() const { return box_; }
  // Copies the bar; nullptr is ignored.
  void Assign(const TBar* bar);
  // Mouse move or press at (x, y): the bar there becomes the hot bar, snapped
  // to the nearest primary pivot when snap is on, and is highlighted while
  // bars are shown.
  void Track(int32_t x, int32_t y, bool snap);

  // The highlight over the picture: the bar drawn again in fuchsia.
  bool Highlighted() const;
  void Highlight();
  void ClearHighlight();

private:
  TQvChartBox* box_;
};

// A listener receives the marker's new bar number.
using TMarkerListener = std::function<void(int32_t bar)>;

class TMarkee : public TBar {
public:
  static constexpr int kListenerSlots = 15;

  // Every listener slot free.
  explicit TMarkee(TQvChartBox* box);

  TQvChartBox* Box() const { return box_; }
  // The display state's marker element.
  bool Shown() const;

  // Toggles the dotted line at the marker's date: a second call removes it.
  // Nothing when the view has no price range.
  void DrawLine();
  void DrawIfShown();
  // Puts the line on the box when it is not there; removes it when it is.
  void DrawOnBox();
  void EraseFromBox();
  bool LineDrawn() const;

  void Show();
  // Answers the state's answer to hiding the marker.
  bool Hide();

  // Nothing for nullptr or a hidden marker; else the line moves to the bar
  // and every listener, slot 1 to 15, hears the new number. A listener whose
  // form has been freed is not called; its slot becomes free.
  void MoveTo(const TBar* bar);
  // Copies the pivot's bar without drawing or notifying; the number becomes
  // the chart's bar at that date.
  void SetPosition(const TBar& pivotBar);

  // The first free slot 1..15, or -1 when all are taken.
  int AddListener(TMarkerListener method, QObject* form);
  void RemoveListener(int slot);
  bool SlotInUse(int slot) const;
  QObject* ListenerForm(int slot) const;

  // key: a virtual-key code (77 M, 36 Home, 35 End, 37 Left, 39 Right); only
  // Ctrl of the modifiers counts.
  void KeyPressed(int key, Qt::KeyboardModifiers shift);

private:
  struct TListenerSlot {
    TMarkerListener method;
    QPointer<QObject> form;
    bool hasForm = false;  // a form was given; once it is gone the slot is dead
  };

  bool PivotsAvailable() const;

  TQvChartBox* box_;
  std::array<TListenerSlot, kListenerSlots> listeners_;
};
