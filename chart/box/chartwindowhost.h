#pragma once
// What the tools and dialogs on a chart box ask of the chart window that holds
// it. The window gives its box a host when it makes the box; a box without a
// window has none.

#include <cstdint>

class QObject;

class TChartWindowHost {
public:
  virtual ~TChartWindowHost() = default;
  // Marks the window's chart as changed by the user.
  virtual void SetModified(bool on) = 0;
  // Lays out the box and its strips again (a strip was shown or hidden).
  virtual void LayoutBoxes() = 0;
  // Shows the custom price projection strip beside the chart.
  virtual void ShowCppStrip() = 0;
  // The chart's pop-up menu is re-attached after the current tool.
  virtual void DetachPopup() = 0;
  virtual bool InTrainingMode() const = 0;
  // Cuts the training chart at the bar; false when it cannot.
  virtual bool TakeTrainingCutoff(int32_t bar) = 0;
  // The window hands the box's mouse events to the current tool itself.
  virtual bool RoutesMouse() const { return false; }
  // The window that takes the feeds' posted messages, or none.
  virtual QObject* PostTarget() const { return nullptr; }
};
