/*
 * Keeps one non-modal window in which the update percent and minimum bars of a swing series are
 * entered. Ask binds it to a chart box, shows it and waits in a local event loop, so the chart
 * stays usable and a swing can be picked there to fill in the percent. OK, Cancel, the close box
 * and CancelFor end in accept or reject, whose finished signal stops the loop. Finish then unbinds
 * the box and the handlers before the next Ask.
 */
#include "timing/dialogs/swingupdateform.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "chart/box/chartbox.h"
#include "chart/box/toolhooks.h"
#include "timing/swings/swingsmanager.h"

namespace {

// Returns a reference to the pointer, so that Instance and FreeInstance can assign through it. It
// is null until Instance is first called.
TfrmSwingUpdate*& TheInstance()
{
  static TfrmSwingUpdate* instance = nullptr;
  return instance;
}

// The program's cursor of the swing-update pick.
constexpr int kPickCursor = 41;

}  // namespace

TfrmSwingUpdate* TfrmSwingUpdate::Instance()
{
  if (!TheInstance()) {
    TheInstance() = new TfrmSwingUpdate;
    if (QCoreApplication* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, [] { FreeInstance(); });
  }
  return TheInstance();
}

// Unlike Instance, this creates no window and may return null.
TfrmSwingUpdate* TfrmSwingUpdate::Existing() { return TheInstance(); }

void TfrmSwingUpdate::FreeInstance()
{
  TfrmSwingUpdate* w = TheInstance();
  if (!w)
    return;
  // A pending Ask is cancelled first, so that its event loop ends instead of waiting on a window
  // that is going away.
  if (w->Waiting())
    w->reject();
  TheInstance() = nullptr;
  // Deletion is deferred because Ask may still be on the call stack and reads members after its
  // loop ends.
  w->deleteLater();
}

TfrmSwingUpdate::TfrmSwingUpdate(QWidget* parent) : QDialog(parent)
{
  setWindowTitle(QStringLiteral("Swing File Update Parameters:"));
  // A modal window would block the chart, where the swing has to be picked.
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  auto* pctRow = new QHBoxLayout;
  txtUpdatePct_ = new QDoubleSpinBox(this);
  txtUpdatePct_->setObjectName(QStringLiteral("txtUpdatePct"));
  txtUpdatePct_->setRange(0, 99.99);
  txtUpdatePct_->setDecimals(2);
  selectSwing_ = new QToolButton(this);
  selectSwing_->setObjectName(QStringLiteral("SelectSwingButton"));
  selectSwing_->setText(QStringLiteral("Pick"));
  selectSwing_->setToolTip(QStringLiteral("Pick a swing on the chart"));
  // The button appears in pick mode alone; Ask turns that on and Finish turns it off.
  selectSwing_->setVisible(false);
  pctRow->addWidget(txtUpdatePct_);
  pctRow->addWidget(selectSwing_);
  form->addRow(QStringLiteral("Swing Update Percent:"), pctRow);
  txtMinBars_ = new QSpinBox(this);
  txtMinBars_->setObjectName(QStringLiteral("txtMinBars"));
  txtMinBars_->setRange(0, 999);
  form->addRow(QStringLiteral("Minimum Number Bars:"), txtMinBars_);
  layout->addLayout(form);
  auto* memo = new QPlainTextEdit(this);
  memo->setReadOnly(true);
  memo->setPlainText(QStringLiteral(
      "By default a swing file is updated with the minimum swing percent and the minimum number of bars "
      "it was created with. Other values for its updates can be entered here."));
  memo->setMaximumHeight(80);
  layout->addWidget(memo);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &TfrmSwingUpdate::accept);
  connect(cancel, &QPushButton::clicked, this, &TfrmSwingUpdate::reject);
  connect(selectSwing_, &QToolButton::clicked, this, [this] {
    if (!box_)
      return;
    box_->State().SetMouseMode(mmPickSwingUpdate);
    box_->setCursor(ToolCursor(kPickCursor));
  });
  // A click into either field ends the pick.
  txtUpdatePct_->installEventFilter(this);
  txtMinBars_->installEventFilter(this);
}

// The fields hold the values to their limits: 1200 bars become 999, and 3.456 percent is rounded
// to 3.46.
void TfrmSwingUpdate::SetValues(int32_t minBars, double pct)
{
  txtUpdatePct_->setValue(pct);
  txtMinBars_->setValue(minBars);
}

float TfrmSwingUpdate::UpdatePct() const { return float(txtUpdatePct_->value()); }
int32_t TfrmSwingUpdate::MinBars() const { return txtMinBars_->value(); }

void TfrmSwingUpdate::SetPickMode(bool on)
{
  pickMode_ = on;
  selectSwing_->setVisible(on);
}

// Takes the percent of the swing at the bar from the bound series and leaves the minimum bars as
// they are. One pick ends pick mode, even if there is no manager to ask.
void TfrmSwingUpdate::SwingPicked(int32_t barNo)
{
  if (box_ && box_->SwingsManager())
    txtUpdatePct_->setValue(box_->SwingsManager()->SwingPercentAtBar(primary_, barNo));
  EndPick();
}

void TfrmSwingUpdate::EndPick()
{
  if (!box_)
    return;
  box_->unsetCursor();
  // The mode is reset just when it is still the swing pick, so that another tool chosen meanwhile
  // keeps its own. This also lets EndPick run twice, as it does after OK or Cancel.
  if (box_->State().MouseMode() == mmPickSwingUpdate)
    box_->State().SetMouseMode(mmDefault);
}

void TfrmSwingUpdate::Bind(TQvChartBox* box, bool primary)
{
  box_ = box;
  primary_ = primary;
}

void TfrmSwingUpdate::SetHandlers(std::function<void()> onOk, std::function<void()> onCancel)
{
  onOk_ = std::move(onOk);
  onCancel_ = std::move(onCancel);
}

void TfrmSwingUpdate::Finish()
{
  // Has to come before box_ is cleared, since EndPick restores the cursor and mouse mode through
  // it.
  EndPick();
  // The handlers set by Ask refer to its local variable and must not outlive that call.
  onOk_ = nullptr;
  onCancel_ = nullptr;
  SetPickMode(false);
  box_ = nullptr;
}

void TfrmSwingUpdate::accept()
{
  // The handler runs before QDialog::accept emits finished, so the answer is set when the waiting
  // loop is told to quit.
  if (onOk_)
    onOk_();
  EndPick();
  QDialog::accept();
}

void TfrmSwingUpdate::reject()
{
  if (onCancel_)
    onCancel_();
  EndPick();
  QDialog::reject();
}

bool TfrmSwingUpdate::eventFilter(QObject* watched, QEvent* event)
{
  if ((watched == txtUpdatePct_ || watched == txtMinBars_) && event->type() == QEvent::MouseButtonPress)
    EndPick();
  // The press still goes on to the field after the pick has ended.
  return QDialog::eventFilter(watched, event);
}

void TfrmSwingUpdate::closeEvent(QCloseEvent* event)
{
  // The close box answers Cancel.
  event->ignore();
  // reject hides the window, runs the cancel handler and emits finished, which Ask waits for; the
  // window itself is kept for the next use.
  reject();
}

bool TfrmSwingUpdate::Ask(TQvChartBox* box, bool primary, int32_t& minBars, double& pct)
{
  // The local loop keeps handling events, so a second Ask can arrive while one waits. It gets
  // false, like a Cancel, and leaves the first undisturbed.
  if (waiting_ || !box)
    return false;
  waiting_ = true;
  bool accepted = false;
  SetValues(minBars, pct);
  Bind(box, primary);
  SetHandlers([&accepted] { accepted = true; }, [&accepted] { accepted = false; });
  SetPickMode(true);
  QEventLoop loop;
  // Connected before show, so that no answer can come before the loop listens for it.
  const QMetaObject::Connection done = connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
  // A chart box that goes while the window waits answers Cancel.
  const QMetaObject::Connection gone = connect(box, &QObject::destroyed, this, [this] {
    if (isVisible())
      reject();
  });
  show();
  raise();
  loop.exec();
  disconnect(done);
  disconnect(gone);
  // After Cancel the caller's values stay as they were. The percent passes through float: 3.46
  // comes back as about 3.46000004.
  if (accepted) {
    minBars = MinBars();
    pct = UpdatePct();
  }
  Finish();
  // Cleared after Finish, so a new Ask is let in once the old binding is gone.
  waiting_ = false;
  return accepted;
}

// Cancels a waiting Ask if it belongs to this box; a question about another box stays open and the
// result is false.
bool TfrmSwingUpdate::CancelFor(const TQvChartBox* box)
{
  if (!waiting_ || box_ != box)
    return false;
  reject();
  return true;
}
