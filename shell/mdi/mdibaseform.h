#pragma once
// The base of every child window of the main window: its tab (kept by the
// host), a user title over the default caption, numbered undo snapshots, and
// saving to and restoring from a workspace element.

#include <QMdiSubWindow>
#include <QRect>
#include <QString>
#include <memory>
#include <pugixml.hpp>

class TMdiHost;
class TUndoManager;

// Window status values of workspace files.
constexpr int wsNormal = 0;
constexpr int wsMinimized = 1;
constexpr int wsMaximized = 2;
// The largest child window a workspace can ask for.
constexpr int kMaxWindowWidth = 7680;
constexpr int kMaxWindowHeight = 4320;

class TQvMDIBaseForm : public QMdiSubWindow {
  Q_OBJECT

public:
  explicit TQvMDIBaseForm(QWidget* parent = nullptr);
  ~TQvMDIBaseForm() override;

  void SetScreenManager(TMdiHost* host) { host_ = host; }
  TMdiHost* ScreenManager() const { return host_; }
  // The host, or a host that answers every call harmlessly.
  TMdiHost& Host() const;

  // Virtual operations.
  virtual QString DefaultCaption() const;
  virtual void LoadPlacement(const pugi::xml_node& element);
  virtual void AlertsChanged();
  virtual int WindowType() const;  // -1 for the base
  // The workspace element name of the window's class; empty for the base.
  virtual QString ElementName() const;
  virtual void Recompute();
  virtual void SavePlacement(pugi::xml_node& element);
  virtual void SaveContent(pugi::xml_node& element);
  // The workspace file holding the window's last element was written.
  virtual void WorkspaceSaved();
  virtual void SaveUndoState(pugi::xml_node& root);
  virtual void RestoreUndoState(const pugi::xml_node& root);

  // Appends the window's element to parent. A failure while writing is logged
  // ("Error saving window\"caption\" ") and the element is removed; false then.
  bool SaveToXml(pugi::xml_node& parent);
  // LoadPlacement, then true.
  bool LoadFromXml(const pugi::xml_node& element);

  // A negative left, width, top or height leaves that coordinate unchanged.
  void SetPlacement(int left, int width, const QString& userTitle, int status, int height, int top);
  // Caption := user title when set, else DefaultCaption.
  void UpdateCaption();
  QString UserTitle() const { return userTitle_; }
  void SetUserTitle(const QString& title) { userTitle_ = title; }
  // 0 normal, 1 minimized, 2 maximized.
  int WindowStatus() const;
  // Bounds of the window when shown normally (also while minimized or maximized).
  QRect NormalBounds() const;

  // Snapshot of the undo state, taken before an undoable change.
  void PushUndo();
  // Restores the latest snapshot: the state before the last change.
  void Undo();
  bool CanUndo() const;
  TUndoManager& UndoManager() const { return *undo_; }

  // The window-state store: the window's placement is kept in QV.INI under the
  // section name and written when the window closes; RestoreFormState applies
  // it (once the window has its place in the frame).
  void SetFormStateName(const QString& section) { formState_ = section; }
  void RestoreFormState();
  QString FormStateName() const { return formState_; }

protected:
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Close handling of a window kind; false keeps the window open.
  virtual bool FormCloseQuery();
  virtual void FormActivate();
  virtual void FormDeactivate();

private:
  void KeepNormalBounds();

  TMdiHost* host_ = nullptr;
  std::unique_ptr<TUndoManager> undo_;
  QString userTitle_;
  QString formState_;
  QRect normal_;
  bool normalSet_ = false;  // normal_ given while minimized or maximized, not yet applied
  QPoint minimizedPos_;
  bool minimizedPosSet_ = false;
};

// The child window holding this widget (the widget itself, or one of its
// parents); nullptr when none.
TQvMDIBaseForm* MdiFormOf(QObject* widget);
