/*
 * Lets a tool button carry a named ratio set, chosen from a menu in its lower right corner. The
 * menu lists the files in the sets folder that have the button's extension, and a choice passes
 * the file to CopySetToSection for the button's ini section and then signals the change. The ini
 * section is the shared state: the set name is read from it again on each press. Extension and
 * section have to be given first, either by direct calls or through dynamic properties.
 */
#include "drawing/tools/setbuttons.h"

#include <QEvent>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>
#include <QWidgetAction>

#include "core/files/directories.h"
#include "core/settings/vuzezoini.h"
#include "core/text/texthelpers.h"
#include "drawing/ratios/setcopy.h"

namespace {

const QString kCurrentSet = QStringLiteral("CurrentSet");

}  // namespace

TSelectSetSpeedButton::TSelectSetSpeedButton(QWidget* parent)
  : TToolDockButton(parent), menu_(new QMenu(this))
{
  menu_->setObjectName(QStringLiteral("SetMenu"));
  // Without tracking, Qt reports mouse moves only while a button is held, and the corner cursor
  // would not change on hover.
  setMouseTracking(true);
  setAutoRaise(true);
  setFocusPolicy(Qt::NoFocus);
  ShowHint(QStringLiteral("No Set"));
}

void TSelectSetSpeedButton::SetIniSection(const QString& section)
{
  section_ = section;
  RefreshSetName();
}

void TSelectSetSpeedButton::SetHint(const QString& hint) { ShowHint(hint); }

void TSelectSetSpeedButton::ShowHint(const QString& text)
{
  // A default action hands its tooltip to the button whenever it changes.
  if (QAction* a = defaultAction())
    a->setToolTip(text);
  setToolTip(text);
}

void TSelectSetSpeedButton::RefreshSetName()
{
  if (section_.isEmpty())
    return;
  setName_ = TVuZezoIni().ReadText(section_, kCurrentSet, QStringLiteral("No Set"));
  // The default passed above may not cover a key stored with an empty value, so that case gets the
  // same text.
  if (setName_.isEmpty())
    setName_ = QStringLiteral("No Set");
  ShowHint(setName_);
}

QRect TSelectSetSpeedButton::Corner() const
{
  // A QRect made from two points includes both, so this is 8 by 8 pixels: at a width of 40 it
  // spans x from 32 to 39.
  return QRect(QPoint(width() - 8, height() - 8), QPoint(width() - 1, height() - 1));
}

// Rebuilt before each popup, so files added to or removed from the folder show up without a
// restart.
void TSelectSetSpeedButton::FillMenu()
{
  menu_->clear();
  if (extension_.isEmpty())
    return;
  const QDir dir(GetQvSetsDir());
  // Without QDir::CaseSensitive the filter matches any case of the extension.
  const QFileInfoList files =
    dir.entryInfoList({QStringLiteral("*.") + extension_}, QDir::Files, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& file : files) {
    const QString caption = FileNameNoExt(file.fileName());
    // A single ampersand marks a shortcut key in a Qt menu, so S&P has to be passed as S&&P. The
    // handler captures the undoubled caption, which is the real set name.
    QAction* item = menu_->addAction(QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
    item->setCheckable(true);
    item->setChecked(caption == setName_);
    const QString path = file.absoluteFilePath();
    connect(item, &QAction::triggered, this, [this, caption, path] { ChooseSet(caption, path); });
  }
}

void TSelectSetSpeedButton::ChooseSet(const QString& caption, const QString& path)
{
  // The name is set before ApplySet, which passes it on with the file, and the signal comes last,
  // so receivers run after the copy.
  setName_ = caption;
  ShowHint(caption);
  ApplySet(path);
  emit OnSelectionChange();
}

void TSelectSetSpeedButton::ApplySet(const QString& path)
{
  if (section_.isEmpty())
    return;
  // An empty path means the current set, whose file name is put together from folder, name and
  // extension.
  const QString file = path.isEmpty() ? GetQvSetsDir() + setName_ + QLatin1Char('.') + extension_ : path;
  CopySetToSection(file, section_, setName_, section_);
}

void TSelectSetSpeedButton::AfterPress()
{
  RefreshSetName();
  emit Pressed();
}

void TSelectSetSpeedButton::paintEvent(QPaintEvent* event)
{
  TToolDockButton::paintEvent(event);
  if (!isEnabled())
    return;
  QPainter painter(this);
  painter.setPen(QColor(Qt::blue));
  const QRect c = Corner();
  // Seven diagonals of growing length fill a small triangle: on a 40 by 40 button the last runs
  // from (33, 39) to (39, 33).
  for (int i = 0; i <= 6; ++i)
    painter.drawLine(c.right() - i, c.bottom(), c.right(), c.bottom() - i);
}

void TSelectSetSpeedButton::mousePressEvent(QMouseEvent* event)
{
  const QPoint p = event->position().toPoint();
  // The menu opens for any button but the left one, and the base handler is skipped so the tool
  // itself is not pressed. Since popup returns at once, Pressed is emitted while the menu is open.
  if (event->button() != Qt::LeftButton && InCorner(p)) {
    event->accept();
    RefreshSetName();
    FillMenu();
    menu_->popup(event->globalPosition().toPoint());
    emit Pressed();
    return;
  }
  TToolDockButton::mousePressEvent(event);
  AfterPress();
}

bool TSelectSetSpeedButton::event(QEvent* e)
{
  // Lets code that knows the button only as a widget configure it with setProperty. The event
  // still goes on to the base class.
  if (e->type() == QEvent::DynamicPropertyChange) {
    const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName();
    if (name == "SetExtension")
      SetExtension(property("SetExtension").toString());
    else if (name == "SetSection")
      SetIniSection(property("SetSection").toString());
  }
  return TToolDockButton::event(e);
}

void TSelectSetSpeedButton::mouseMoveEvent(QMouseEvent* event)
{
  if (InCorner(event->position().toPoint()))
    setCursor(Qt::DragCopyCursor);
  else
    unsetCursor();
  TToolDockButton::mouseMoveEvent(event);
}

void TSelectSetSpeedButton::leaveEvent(QEvent* event)
{
  unsetCursor();
  TToolDockButton::leaveEvent(event);
}

// ---- the fast Fibonacci time button

TSelectFibTimeSpeedButton::TSelectFibTimeSpeedButton(QWidget* parent) : TSelectSetSpeedButton(parent) {}

namespace {

// The file beside path with the same name and the other extension, in the
// case the folder holds it (lower case when there is none).
QString SiblingFile(const QString& path, const QString& extension)
{
  const QFileInfo info(path);
  const QString suffix = info.suffix();
  // For My.Set.fft the suffix is fft and the stem is My.Set. with its final dot, so another
  // extension can be appended directly.
  const QString stem = info.fileName().left(info.fileName().size() - suffix.size());  // ends in "."
  const QDir dir = info.dir();
  const QStringList found = dir.entryList({stem + extension}, QDir::Files);
  return dir.filePath(found.isEmpty() ? stem + extension.toLower() : found.first());
}

}  // namespace

// One choice fills three ini sections, each from the file of the same name with its own extension,
// so the three files belong together as one set.
void TSelectFibTimeSpeedButton::ApplySet(const QString& path)
{
  const QString first = path.isEmpty() ? GetQvSetsDir() + CurrentSetName() + QStringLiteral(".fft") : path;
  const struct {
    const char* Extension;
    const char* Section;
  } parts[] = {{"fft", "FibTimeAutoHHLLRatios"}, {"ffr", "FibTimeAutoRETRatios"}, {"ffa", "FibTimeAutoAPPRatios"}};
  for (const auto& part : parts) {
    const QString file = SiblingFile(first, QLatin1String(part.Extension));
    CopySetToSection(file, QLatin1String(part.Section), CurrentSetName(), IniSection());
  }
}

// ---- making and configuring them

TSelectSetSpeedButton* SetButtonOf(QWidget* holder, const QString& name)
{
  // The search includes nested children, and the result is null if no button of this type has the
  // name.
  return holder ? holder->findChild<TSelectSetSpeedButton*>(name) : nullptr;
}
