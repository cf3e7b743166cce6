/*
 * Edits a list of overlay charts in a dialog with one row widget per overlay. A row writes
 * straight into its overlay and then reports through OnChange, which the dialog passes to the
 * callback given with the list, so edits take effect at once. Adding or removing an overlay
 * changes the list itself, after which the rows are thrown away and built anew. A removal travels
 * as a posted message, so the asking row is not deleted inside its own click.
 */
#include "window/chartoverlaysform.h"
#include "core/files/helptopic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "chart/box/chartoverlay.h"
#include "core/data/chart.h"
#include "core/log/log.h"
#include "core/log/messagebox.h"
#include "core/widgets/postedmessage.h"
#include "window/openchartform.h"

namespace {

// List positions and the bar types they stand for.
constexpr int kBarTypeAt[5] = {2, 0, 1, 3, 4};

// An unknown type falls back to position 0, which stands for bar type 2. Type 0 gives position 1,
// while types 3 and 4 keep their own numbers.
int ListPositionOf(int barType)
{
  for (int i = 0; i < 5; ++i)
    if (kBarTypeAt[i] == barType)
      return i;
  return 0;
}

QToolButton* ArrowButton(QWidget* parent, QChar glyph, const QString& hint = QString())
{
  auto* b = new QToolButton(parent);
  b->setText(QString(glyph));
  b->setToolTip(hint);
  b->setFixedSize(20, 20);
  // Holding the button repeats its click, first after 500 ms and then every 90 ms, so a held arrow
  // keeps shifting the overlay.
  b->setAutoRepeat(true);
  b->setAutoRepeatDelay(500);
  b->setAutoRepeatInterval(90);
  return b;
}

}  // namespace

// ---- TChartOverlayEdit

TChartOverlayEdit::TChartOverlayEdit(QWidget* parent) : QFrame(parent)
{
  setObjectName(QStringLiteral("ChartOverlayEdit"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 2, 4, 2);
  visible_ = new QCheckBox(this);
  outer->addWidget(visible_);
  auto* row = new QHBoxLayout;
  outer->addLayout(row);
  barType_ = new QComboBox(this);
  barType_->setFixedWidth(130);
  for (int t : kBarTypeAt)
    barType_->addItem(OverlayBarTypeName(t));
  row->addWidget(barType_);
  // The arrows of the symbol font, as Unicode.
  up_ = ArrowButton(this, QChar(0x21E7));
  down_ = ArrowButton(this, QChar(0x21E9));
  left_ = ArrowButton(this, QChar(0x21E6));
  right_ = ArrowButton(this, QChar(0x21E8));
  reset_ = ArrowButton(this, QChar(0x25CE), QStringLiteral("Reset Shift"));
  for (QToolButton* b : {up_, down_, left_, right_, reset_})
    row->addWidget(b);
  remove_ = new QPushButton(QStringLiteral("Remove"), this);
  remove_->setFixedWidth(50);
  QPalette pal = remove_->palette();
  pal.setColor(QPalette::ButtonText, Qt::red);
  remove_->setPalette(pal);
  row->addWidget(remove_);
  row->addStretch();

  // Wraps one shift step into a click handler. overlay_ is read when the click comes, so the row
  // can get its overlay after construction, and a click without one does nothing.
  const auto act = [this](auto step) {
    return [this, step] {
      if (!overlay_)
        return;
      step(*overlay_);
      Changed();
    };
  };
  connect(up_, &QToolButton::clicked, this, act([](TChartOverlay& o) { o.ShiftPrice(2); }));
  connect(down_, &QToolButton::clicked, this, act([](TChartOverlay& o) { o.ShiftPrice(-2); }));
  connect(left_, &QToolButton::clicked, this, act([](TChartOverlay& o) { o.ShiftTime(-1); }));
  connect(right_, &QToolButton::clicked, this, act([](TChartOverlay& o) { o.ShiftTime(1); }));
  connect(reset_, &QToolButton::clicked, this, act([](TChartOverlay& o) { o.ResetShift(); }));
  connect(barType_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
    // Index -1 means no selection; the range check also keeps the lookup within the five entries
    // of kBarTypeAt.
    if (filling_ || !overlay_ || index < 0 || index > 4)
      return;
    overlay_->SetBarType(kBarTypeAt[index]);
    Changed();
  });
  connect(visible_, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_ || !overlay_)
      return;
    overlay_->SetVisible(on);
    Changed();
    UpdateEnabled();
  });
  connect(remove_, &QPushButton::clicked, this, [this] {
    if (OnRemove)
      OnRemove(this);
  });
  UpdateEnabled();
}

void TChartOverlayEdit::SetOverlay(TChartOverlay* overlay)
{
  overlay_ = overlay;
  // setChecked and setCurrentIndex emit the same signals as a user's action. While filling_ is set
  // the handlers ignore them; otherwise loading a row would write into the overlay and report a
  // change.
  filling_ = true;
  const TChart* chart = overlay ? overlay->OverlayChart() : nullptr;
  visible_->setText(chart ? chart->GetName() : QString());
  visible_->setChecked(overlay && overlay->Visible());
  barType_->setCurrentIndex(ListPositionOf(overlay ? overlay->BarType() : 2));
  filling_ = false;
  UpdateEnabled();
}

void TChartOverlayEdit::Changed()
{
  if (OnChange)
    OnChange();
  UpdateEnabled();
}

void TChartOverlayEdit::UpdateEnabled()
{
  const bool shown = overlay_ && overlay_->Visible();
  for (QWidget* w : std::initializer_list<QWidget*>{barType_, up_, down_, left_, right_})
    w->setEnabled(shown);
  // The null test is part of shown, so overlay_ is only dereferenced when set. Reset also depends
  // on the shift, which is why Changed comes here after each step.
  reset_->setEnabled(shown && overlay_->IsShifted());
}

// ---- TEditChartOverlays

TEditChartOverlays::TEditChartOverlays(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("EditChartOverlays"));
  setWindowTitle(QStringLiteral("Overlays"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(1, 1, 1, 1);
  rowPanel_ = new QWidget(this);
  rowLayout_ = new QVBoxLayout(rowPanel_);
  rowLayout_->setContentsMargins(0, 0, 0, 0);
  rowLayout_->setSpacing(0);
  outer->addWidget(rowPanel_);
  outer->addStretch();
  auto* bottom = new QHBoxLayout;
  openChart_ = new QPushButton(QStringLiteral("Open Chart"), this);
  openChart_->setToolTip(QStringLiteral("Add Overlay Chart"));
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  bottom->addWidget(openChart_);
  bottom->addStretch();
  bottom->addWidget(help);
  outer->addLayout(bottom);
  connect(openChart_, &QPushButton::clicked, this, &TEditChartOverlays::OpenChart);
  connect(help, &QPushButton::clicked, this, [] { ShowHelpTopic(QStringLiteral("Overlays")); });
  PickChart = [this](int32_t& chartNo, QChar& period, QString& vendor) {
    TfrmOpenChart picker(this);
    if (picker.ShowWithoutPanels() != QDialog::Accepted)
      return false;
    chartNo = picker.SelectedChartNo();
    period = picker.SelectedPeriod();
    vendor = picker.SelectedVendor();
    return true;
  };
}

void TEditChartOverlays::SetList(TChartOverlayList* list, std::function<void()> change)
{
  // Later rebuilds and removals read the list through this pointer, so it must stay valid while
  // the dialog uses it; null gives no rows.
  list_ = list;
  change_ = std::move(change);
  Rebuild();
}

int TEditChartOverlays::ShowFor(TChartOverlayList* list, std::function<void()> change)
{
  SetList(list, std::move(change));
  return exec();
}

void TEditChartOverlays::Changed()
{
  if (change_)
    change_();
}

void TEditChartOverlays::Rebuild()
{
  for (TChartOverlayEdit* row : rows_)
    delete row;
  rows_.clear();
  int height = 0;
  for (int i = 0; list_ && i < list_->Count(); ++i) {
    auto* row = new TChartOverlayEdit(rowPanel_);
    row->SetOverlay(list_->Items(i));
    row->OnChange = [this] { Changed(); };
    row->OnRemove = [this](TChartOverlayEdit* r) {
      // The message carries the overlay, not the row, because a rebuild may delete the row before
      // the message arrives.
      PostMessageTo(this, kRemoveMessage, 0, reinterpret_cast<intptr_t>(r->Overlay()));
    };
    rowLayout_->addWidget(row);
    rows_.push_back(row);
    height += row->sizeHint().height();
  }
  // The width grows to at least 340 and is otherwise kept. Two rows of 30 and a button 24 high
  // give a height of 60 + 24 + 14 = 98.
  resize(std::max(width(), 340), height + openChart_->sizeHint().height() + 14);
}

void TEditChartOverlays::OpenChart()
{
  if (!list_ || !PickChart)
    return;
  int32_t chartNo = -1;
  QChar period('D');
  QString vendor;
  if (!PickChart(chartNo, period, vendor))
    return;
  // Tested before AddChart, so a refused pick leaves the list and rows as they were.
  if (vendor == QLatin1String("GT")) {
    ShowMessageBox(QStringLiteral("GenTick data is not supported for Overlays"));
    return;
  }
  if (!list_->AddChart(chartNo, period))
    ShowMessageBox(QStringLiteral("The chart cannot be loaded as an overlay"));
  Changed();
  Rebuild();
}

bool TEditChartOverlays::event(QEvent* e)
{
  if (PostedMessageNumber(e) == kRemoveMessage) {
    // The pointer is only compared here, since two presses on Remove can queue the same overlay
    // twice; the later message then finds no match.
    auto* overlay = reinterpret_cast<TChartOverlay*>(static_cast<TPostedMessage*>(e)->LParam());
    if (list_) {
      // Only an overlay still in the list is removed.
      for (int i = 0; i < list_->Count(); ++i)
        if (list_->Items(i) == overlay) {
          list_->Remove(overlay);
          break;
        }
    }
    // The rows are rebuilt first, so none still refers to the removed overlay when the callback
    // runs.
    Rebuild();
    Changed();
    return true;
  }
  return QDialog::event(e);
}
