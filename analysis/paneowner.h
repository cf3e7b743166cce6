#pragma once
// What a pane analysis asks of the manager of its pane: the pane's index, its
// tab caption and the option dialog of an indicator. The manager registers each
// pane it makes.

#include <QString>

class TQvTimeStudyBox;

class TPaneOwner {
public:
  virtual ~TPaneOwner() = default;
  // 0-based index of the pane, -1 when it is not one of the owner's.
  virtual int IndexOfBox(const TQvTimeStudyBox* pane) const = 0;
  virtual void SetTimeStudyCaption(TQvTimeStudyBox* pane, const QString& text) = 0;
  // paneNumber is 1-based; 0 asks for a new pane.
  virtual void ShowIndicatorOptions(int paneNumber, const QString& key) = 0;
};

TPaneOwner* PaneOwnerOf(const TQvTimeStudyBox* pane);
// owner nullptr unregisters the pane.
void SetPaneOwner(const TQvTimeStudyBox* pane, TPaneOwner* owner);
