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
  if (setName_.isEmpty())
    setName_ = QStringLiteral("No Set");
  ShowHint(setName_);
}

QRect TSelectSetSpeedButton::Corner() const
{
  return QRect(QPoint(width() - 8, height() - 8), QPoint(width() - 1, height() - 1));
}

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
    QAction* item = menu_->addAction(QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
    item->setCheckable(true);
    item->setChecked(caption == setName_);
    const QString path = file.absoluteFilePath();
    connect(item, &QAction::triggered, this, [this, caption, path] { ChooseSet(caption, path); });
  }
}

void TSelectSetSpeedButton::ChooseSet(const QString& caption, const QString& path)
{
  setName_ = caption;
  ShowHint(caption);
  ApplySet(path);
  emit OnSelectionChange();
}

void TSelectSetSpeedButton::ApplySet(const QString& path)
{
  if (section_.isEmpty())
    return;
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
  for (int i = 0; i <= 6; ++i)
    painter.drawLine(c.right() - i, c.bottom(), c.right(), c.bottom() - i);
}

void TSelectSetSpeedButton::mousePressEvent(QMouseEvent* event)
{
  const QPoint p = event->position().toPoint();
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
  const QString stem = info.fileName().left(info.fileName().size() - suffix.size());  // ends in "."
  const QDir dir = info.dir();
  const QStringList found = dir.entryList({stem + extension}, QDir::Files);
  return dir.filePath(found.isEmpty() ? stem + extension.toLower() : found.first());
}

}  // namespace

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

namespace {

class TSetButtonAction : public QWidgetAction {
public:
  TSetButtonAction(QObject* parent, QString extension, QString section, bool fibTime)
    : QWidgetAction(parent), extension_(std::move(extension)), section_(std::move(section)), fibTime_(fibTime)
  {
  }

protected:
  QWidget* createWidget(QWidget* parent) override
  {
    TSelectSetSpeedButton* button =
      fibTime_ ? new TSelectFibTimeSpeedButton(parent) : new TSelectSetSpeedButton(parent);
    button->setObjectName(objectName());
    // As wide as the bar's own buttons in a vertical bar.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->SetExtension(extension_);
    const QString hint = toolTip();
    button->setDefaultAction(this);
    button->SetHint(hint);
    if (!section_.isEmpty())
      button->SetIniSection(section_);
    connect(button, &TSelectSetSpeedButton::OnSelectionChange, this, &QAction::trigger);
    return button;
  }

private:
  QString extension_;
  QString section_;
  bool fibTime_;
};

}  // namespace

QAction* AddSetToolButton(QToolBar* bar, const char* name, const char* text, const QString& extension,
                          const QString& section, bool fibTime, std::function<void()> run)
{
  auto* action = new TSetButtonAction(bar, extension, section, fibTime);
  action->setText(QString::fromLatin1(text));
  action->setObjectName(QString::fromLatin1(name));
  if (section.isEmpty())
    action->setToolTip(QString::fromLatin1(text));
  else
    action->setToolTip(QStringLiteral("No Set"));
  QObject::connect(action, &QAction::triggered, bar, [run] {
    if (run)
      run();
  });
  bar->addAction(action);
  return action;
}

TSelectSetSpeedButton* SetButtonOf(QWidget* holder, const QString& name)
{
  return holder ? holder->findChild<TSelectSetSpeedButton*>(name) : nullptr;
}

namespace {

struct TFibPriceButton {
  const char* Name;
  const char* Partner;
  const char* Extension;
  const char* Section;  // empty: by UpdateAutoFibSections
};

const TFibPriceButton kFibPriceButtons[] = {
  {"Ret Up", "Ret Dn", "RET", ""},
  {"Ret Dn", "Ret Up", "RET", ""},
  {"App Up", "App Dn", "APP", ""},
  {"App Dn", "App Up", "APP", ""},
  {"Exp Up", "Exp Dn", "EXP", "FibPriceExpRatios"},
  {"Exp Dn", "Exp Up", "EXP", "FibPriceExpRatios"},
};

}  // namespace

TSelectSetSpeedButton* MakeFibPriceSetButton(QAction* action, QWidget* parent)
{
  if (!action)
    return nullptr;
  for (const TFibPriceButton& b : kFibPriceButtons) {
    if (action->objectName() != QLatin1String(b.Name))
      continue;
    auto* button = new TSelectSetSpeedButton(parent);
    button->setObjectName(action->objectName());
    button->setDefaultAction(action);
    button->SetHint(QStringLiteral("No Set"));
    button->SetExtension(QLatin1String(b.Extension));
    if (*b.Section)
      button->SetIniSection(QLatin1String(b.Section));
    const QString partner = QLatin1String(b.Partner);
    QObject::connect(button, &TSelectSetSpeedButton::Pressed, button, [button, partner] {
      if (TSelectSetSpeedButton* other = SetButtonOf(button->parentWidget(), partner);
          other && other->IniSection() != button->IniSection())
        other->SetIniSection(button->IniSection());
    });
    QObject::connect(button, &TSelectSetSpeedButton::OnSelectionChange, action, &QAction::trigger);
    return button;
  }
  return nullptr;
}

void UpdateAutoFibSections(QWidget* holder, bool autoOn)
{
  const struct {
    const char* Down;
    const char* Up;
    const char* Auto;
    const char* Plain;
  } pairs[] = {{"App Dn", "App Up", "AutoFibPriceAPPRatios", "FibPriceAPPRatios"},
               {"Ret Dn", "Ret Up", "AutoFibPriceRETRatios", "FibPriceRETRatios"}};
  for (const auto& p : pairs) {
    TSelectSetSpeedButton* down = SetButtonOf(holder, QLatin1String(p.Down));
    if (!down)
      continue;
    down->SetIniSection(QLatin1String(autoOn ? p.Auto : p.Plain));
    if (TSelectSetSpeedButton* up = SetButtonOf(holder, QLatin1String(p.Up)))
      up->SetIniSection(down->IniSection());
  }
}

void UpdateTimeCountsSection(QWidget* holder, bool calendarDays)
{
  TSelectSetSpeedButton* button = SetButtonOf(holder, QStringLiteral("TimeCountsTool"));
  if (!button)
    return;
  const QString section = calendarDays ? QStringLiteral("CDTimeCounts") : QStringLiteral("TDTimeCounts");
  if (button->IniSection() == section)
    return;
  button->SetExtension(calendarDays ? QStringLiteral("CDC") : QStringLiteral("TDC"));
  button->SetIniSection(section);
}
