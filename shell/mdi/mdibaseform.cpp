/*
 * Carries the behaviour that the child windows share: placement, caption, undo snapshots and the
 * messages to the host. Placement from a workspace element or from QV.INI ends in SetPlacement,
 * which either applies the bounds or parks them in normal_ while the window is minimized or
 * maximized. changeEvent applies parked bounds when the window is restored, and the move and
 * resize events keep normal_ current otherwise. Derived windows fill the empty virtual methods,
 * which SaveToXml, PushUndo and Undo call at the right moment.
 */
#include "shell/mdi/mdibaseform.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMdiArea>
#include <algorithm>
#include <exception>

#include "window/undomanager.h"
#include "core/files/xmlattr.h"
#include "core/log/log.h"
#include "core/settings/qvinifile.h"
#include "shell/mdi/mdihost.h"
#include "shell/mdi/undohook.h"

namespace {

// One instance serves every window without a host. The base class answers do nothing, so sharing
// it carries no state from one window to another.
TMdiHost& QuietHost()
{
  static TMdiHost host;
  return host;
}

}  // namespace

TQvMDIBaseForm::TQvMDIBaseForm(QWidget* parent)
    : QMdiSubWindow(parent), undo_(std::make_unique<TUndoManager>())
{
  // An accepted close deletes the window, so a pointer to it must not be used after that.
  setAttribute(Qt::WA_DeleteOnClose);
  normal_ = geometry();
  connect(this, &QMdiSubWindow::windowStateChanged, this,
          [this](Qt::WindowStates before, Qt::WindowStates now) {
            // The signal also reports minimizing and maximizing. Comparing the active flag before
            // and after calls the two handlers only on a real change of activation.
            const bool was = before.testFlag(Qt::WindowActive);
            const bool is = now.testFlag(Qt::WindowActive);
            if (is && !was)
              FormActivate();
            else if (was && !is)
              FormDeactivate();
          });
}

TQvMDIBaseForm::~TQvMDIBaseForm()
{
  // The sub-window's own destructor still reports a state change; by then this
  // form is gone.
  disconnect(this, &QMdiSubWindow::windowStateChanged, this, nullptr);
}

TMdiHost& TQvMDIBaseForm::Host() const { return host_ ? *host_ : QuietHost(); }

// ---- virtual operations of the base

QString TQvMDIBaseForm::DefaultCaption() const { return QString(); }

void TQvMDIBaseForm::LoadPlacement(const pugi::xml_node& element)
{
  // The fallback size is that of the inner widget, or the window's own while it has none.
  const QWidget* client = widget();
  const int cw = client ? client->width() : width();
  const int ch = client ? client->height() : height();
  // Positions within reach of any desktop, sizes up to an 8K screen; a
  // negative value still leaves its coordinate as it is.
  const int left = XmlAttrIntIn(element, "left", 0, -32000, 32000);
  const int top = XmlAttrIntIn(element, "top", 0, -32000, 32000);
  const int w = XmlAttrIntIn(element, "width", cw, -1, kMaxWindowWidth);
  const int h = XmlAttrIntIn(element, "height", ch, -1, kMaxWindowHeight);
  const int status = XmlAttrInt(element, "windowStatus", wsNormal);
  const QString title = XmlAttrStr(element, "userTitle", QString());
  SetPlacement(left, w, title, status, h, top);
}

void TQvMDIBaseForm::AlertsChanged() {}

int TQvMDIBaseForm::WindowType() const { return -1; }

QString TQvMDIBaseForm::ElementName() const { return QString(); }

void TQvMDIBaseForm::Recompute() {}

void TQvMDIBaseForm::SavePlacement(pugi::xml_node& element)
{
  // The normal bounds go in first; for a minimized window the icon position then takes the place
  // of left and top, and width and height stay normal.
  const int status = WindowStatus();
  const QRect r = NormalBounds();
  XmlSetAttrInt(element, "windowType", WindowType());
  XmlSetAttrInt(element, "windowStatus", status);
  XmlSetAttrInt(element, "left", r.left());
  XmlSetAttrInt(element, "top", r.top());
  XmlSetAttrInt(element, "width", r.width());
  XmlSetAttrInt(element, "height", r.height());
  XmlSetAttrStr(element, "userTitle", userTitle_);
  if (status == wsMinimized) {
    // The icon position, with the normal width and height.
    XmlSetAttrInt(element, "left", pos().x());
    XmlSetAttrInt(element, "top", pos().y());
  }
}

void TQvMDIBaseForm::SaveContent(pugi::xml_node& element) {}

void TQvMDIBaseForm::WorkspaceSaved() {}

void TQvMDIBaseForm::SaveUndoState(pugi::xml_node& root) {}

void TQvMDIBaseForm::RestoreUndoState(const pugi::xml_node& root) {}

// ---- workspace element

bool TQvMDIBaseForm::SaveToXml(pugi::xml_node& parent)
{
  // The element is appended before it is filled. If SavePlacement or SaveContent throws, both
  // handlers fall through to remove_child, so the parent never keeps a half-written element.
  pugi::xml_node child = parent.append_child(ElementName().toUtf8().constData());
  try {
    SavePlacement(child);
    SaveContent(child);
    return true;
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Error saving window\"%1\" ").arg(windowTitle()) +
             QString::fromUtf8(e.what()));
  } catch (...) {
    LogError(QStringLiteral("Error saving window\"%1\" ").arg(windowTitle()));
  }
  parent.remove_child(child);
  return false;
}

bool TQvMDIBaseForm::LoadFromXml(const pugi::xml_node& element)
{
  LoadPlacement(element);
  return true;
}

// ---- placement

void TQvMDIBaseForm::SetPlacement(int left, int width, const QString& userTitle, int status,
                                  int height, int top)
{
  userTitle_ = userTitle;
  if (status == wsMinimized) {
    // normalSet_ is raised before setGeometry, so the move and resize events that follow do not
    // overwrite normal_ in KeepNormalBounds.
    normal_ = QRect(left, top, width, height);
    normalSet_ = true;
    if (!isMinimized()) {
      setGeometry(normal_);
      showMinimized();
    }
    minimizedPos_ = QPoint(left, top);
    minimizedPosSet_ = true;
    move(minimizedPos_);
    return;
  }
  QRect r = geometry();
  if (left >= 0)
    r.moveLeft(left);
  if (width >= 0)
    r.setWidth(width);
  if (top >= 0)
    r.moveTop(top);
  if (height >= 0)
    r.setHeight(height);
  // Setting the geometry now would disturb the maximized or minimized view. The bounds wait in
  // normal_ until changeEvent sees the window restored.
  if (isMaximized() || isMinimized()) {
    normal_ = r;
    normalSet_ = true;
  } else
    setGeometry(r);
  // A window that is already maximized stays so, whatever status was asked for.
  if (isMaximized())
    return;
  if (status == wsMaximized)
    showMaximized();
  else if (isMinimized())
    showNormal();
}

void TQvMDIBaseForm::UpdateCaption()
{
  setWindowTitle(userTitle_.isEmpty() ? DefaultCaption() : userTitle_);
}

int TQvMDIBaseForm::WindowStatus() const
{
  // Minimized is tested first and so wins when both state flags are set.
  if (isMinimized())
    return wsMinimized;
  if (isMaximized())
    return wsMaximized;
  return wsNormal;
}

QRect TQvMDIBaseForm::NormalBounds() const
{
  return WindowStatus() == wsNormal ? geometry() : normal_;
}

void TQvMDIBaseForm::KeepNormalBounds()
{
  // While normalSet_ is true, normal_ holds bounds that are still to be applied. Recording the
  // current geometry then would lose them.
  if (!isMinimized() && !isMaximized() && !normalSet_)
    normal_ = geometry();
}

// ---- undo

void TQvMDIBaseForm::PushUndo()
{
  // A failure is only logged, so the change that follows goes ahead without a snapshot.
  std::unique_ptr<pugi::xml_document> doc = NewXmlDocument();
  pugi::xml_node root = doc->append_child("Qv4UNDO");
  SaveUndoState(root);
  const QString file = undo_->PushFileName();
  if (file.isEmpty() || !XmlSaveFile(*doc, file))
    LogError(QStringLiteral("Undo snapshot not written"));
}

void TQvMDIBaseForm::Undo()
{
  // With no snapshot, an unreadable file or a document without a root, the window stays as it is.
  const QString file = undo_->PopFileName();
  if (file.isEmpty())
    return;
  pugi::xml_document doc;
  if (!XmlLoadFile(file, doc))
    return;
  const pugi::xml_node root = doc.document_element();
  if (root)
    RestoreUndoState(root);
}

bool TQvMDIBaseForm::CanUndo() const { return undo_->CanUndo(); }

// ---- form events

void TQvMDIBaseForm::changeEvent(QEvent* event)
{
  QMdiSubWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) {
    const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    // Qt arranges the icon on its own; the given icon position holds.
    if (isMinimized() && minimizedPosSet_ && pos() != minimizedPos_)
      move(minimizedPos_);
    else if (!isMinimized())
      minimizedPosSet_ = false;
    // Restored: the normal bounds given while minimized or maximized.
    if (!isMinimized() && !isMaximized() &&
        (before & (Qt::WindowMinimized | Qt::WindowMaximized)) && normalSet_) {
      // Cleared before setGeometry, so that the events it causes can record normal_ again.
      // Example: bounds 10, 20, 400 x 300 given while maximized become the geometry here, once the
      // window is restored. Going from minimized to maximized leaves them waiting.
      normalSet_ = false;
      setGeometry(normal_);
    }
  }
}

void TQvMDIBaseForm::moveEvent(QMoveEvent* event)
{
  QMdiSubWindow::moveEvent(event);
  KeepNormalBounds();
}

void TQvMDIBaseForm::resizeEvent(QResizeEvent* event)
{
  QMdiSubWindow::resizeEvent(event);
  KeepNormalBounds();
}

void TQvMDIBaseForm::closeEvent(QCloseEvent* event)
{
  // A refused close must leave the tab and the stored placement untouched, so the query comes
  // first.
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  Host().RemoveWindowTab(this);
  if (!formState_.isEmpty()) {
    // Normal bounds are stored even for a maximized window; its status goes into "State"
    // separately.
    const QRect r = NormalBounds();
    WriteGlobalInt(formState_, QStringLiteral("Left"), r.left());
    WriteGlobalInt(formState_, QStringLiteral("Top"), r.top());
    WriteGlobalInt(formState_, QStringLiteral("Width"), r.width());
    WriteGlobalInt(formState_, QStringLiteral("Height"), r.height());
    WriteGlobalInt(formState_, QStringLiteral("State"), WindowStatus());
  }
  QMdiSubWindow::closeEvent(event);
}

void TQvMDIBaseForm::RestoreFormState()
{
  if (formState_.isEmpty())
    return;
  const QString& section = formState_;
  const int width = ReadGlobalInt(section, QStringLiteral("Width"), -1);
  const int height = ReadGlobalInt(section, QStringLiteral("Height"), -1);
  // A section without a usable size counts as not stored, and the window keeps its present
  // placement.
  if (width <= 0 || height <= 0)
    return;
  // The current title is passed on because SetPlacement replaces it. A stored state of 5 becomes
  // 2, and a missing left or top arrives as -1 and keeps that coordinate.
  SetPlacement(ReadGlobalInt(section, QStringLiteral("Left"), -1), std::min(width, kMaxWindowWidth), userTitle_,
               std::clamp(ReadGlobalInt(section, QStringLiteral("State"), wsNormal), wsNormal, wsMaximized),
               std::min(height, kMaxWindowHeight), ReadGlobalInt(section, QStringLiteral("Top"), -1));
}

bool TQvMDIBaseForm::FormCloseQuery() { return true; }

void TQvMDIBaseForm::FormActivate()
{
  // Overrides call this one too, or the tab no longer follows the active window.
  if (host_)
    host_->SelectWindowTab(this);
}

void TQvMDIBaseForm::FormDeactivate() {}

TQvMDIBaseForm* MdiFormOf(QObject* widget)
{
  // The search starts at the widget itself and goes up, so the nearest form wins; null gives null.
  for (QObject* o = widget; o; o = o->parent())
    if (auto* form = qobject_cast<TQvMDIBaseForm*>(o))
      return form;
  return nullptr;
}

void PushUndoOfWindowOf(QObject* widget)
{
  if (TQvMDIBaseForm* form = MdiFormOf(widget))
    form->PushUndo();
}
