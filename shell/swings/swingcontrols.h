#pragma once
// The main window's swing and wave-band controls: the manual-swings pop-up
// menu, the auto-swings and degree buttons, the manual primary and reference
// buttons and the wave-band buttons, as actions whose states follow the
// active chart.

#include <QObject>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QToolBar;
class QWidget;
class TChartChildWindow;
class TQvChartBox;
struct TChartFacts;

// What the swing controls show for the facts of the active chart.
struct TSwingCommandStates {
  bool manualDown = false;        // the box has a manual swing manager
  bool manualButtonsVisible = false;
  bool autoDown = false;          // automatic swings, shown
  bool degreesEnabled = false;
  std::array<bool, 5> primaryDown{};    // index 1..4
  std::array<bool, 5> referenceDown{};  // index 2..4
  bool manualPrimaryEnabled = false, manualPrimaryDown = false;
  bool manualReferenceEnabled = false, manualReferenceDown = false;
  bool bandsEnabled = false;
  // Pop-up menu items.
  bool loadPrimaryEnabled = false, unloadPrimaryEnabled = false;
  bool loadReferenceEnabled = false, unloadReferenceEnabled = false;
  bool savePrimaryEnabled = false, saveReferenceEnabled = false;
  bool editWithMouseEnabled = false;
};
TSwingCommandStates SwingCommandStates(const TChartFacts& facts);
// The facts of a chart box as the main window gathers them (nullptr: none).
TChartFacts SwingFactsOf(const TQvChartBox* box, bool editPrimary = true);

class TSwingControls : public QObject {
  Q_OBJECT
public:
  // activeWindow answers the active chart window (or nullptr). With
  // commandOf, the pop-up menu takes the main window's actions of its
  // captions (whose states the main window sets); else it makes its own.
  TSwingControls(QWidget* owner, std::function<TChartChildWindow*()> activeWindow,
                 std::function<QAction*(const QString&)> commandOf = nullptr);
  ~TSwingControls() override;

  QMenu* SwingsPopupMenu() const { return menu_; }
  QAction* ManualSwingsAction() const { return manual_; }
  QAction* AutoSwingsAction() const { return auto_; }
  QAction* PrimaryAction(int n) const { return primary_[size_t(n)]; }      // 1..4
  QAction* ReferenceAction(int n) const { return reference_[size_t(n)]; }  // 2..4
  QAction* ManualPrimaryAction() const { return manualPrimary_; }
  QAction* ManualReferenceAction() const { return manualReference_; }
  QAction* BandAction(int n) const { return bands_[size_t(n)]; }           // 0..6
  QAction* EditPrimaryAction() const { return editPrimary_; }
  QAction* EditReferenceAction() const { return editReference_; }
  QAction* MenuAction(const QString& caption) const;
  bool EditPrimary() const;

  // Puts the actions on the tool bar (with the "Wave Bands" label), their
  // buttons answering right presses.
  void AddToToolBar(QToolBar* bar);
  // The command-state part of the swing controls, for these facts.
  void UpdateCommandStates(const TChartFacts& facts);
  // The same from the active chart box.
  void UpdateCommandStates();

  void SelectPrimaryDegree(int32_t n);
  void SelectReferenceDegree(int32_t n);
  bool CanSelectDegree() const;
  void SavePrimarySwingsAs();
  void SaveReferenceSwingsAs();
  // The auto-swings button: a click, and a press with the right button.
  void AutoSwingsClicked();
  void AutoSwingsRightPressed();
  // A right press on a band button: "Wave Band Options" on the chart's bands.
  void BandRightPressed();
  // "Delete Swing File...": refused while a chart window is open.
  static void DeleteSwingFile(bool anyChartOpen, QWidget* parent);

signals:
  void CommandsChanged();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TQvChartBox* Box() const;
  QAction* NewAction(const QString& text, const QString& hint = QString());
  void Changed();

  QWidget* owner_;
  std::function<TChartChildWindow*()> activeWindow_;
  QMenu* menu_ = nullptr;
  QAction* manual_ = nullptr;
  QAction* auto_ = nullptr;
  std::array<QAction*, 5> primary_{};
  std::array<QAction*, 5> reference_{};
  QAction* manualPrimary_ = nullptr;
  QAction* manualReference_ = nullptr;
  std::array<QAction*, 7> bands_{};
  QAction* editPrimary_ = nullptr;
  QAction* editReference_ = nullptr;
  QWidget* autoButton_ = nullptr;
  std::vector<QObject*> bandButtons_;
  bool ownsMenuStates_ = true;
};
