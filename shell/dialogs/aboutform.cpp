/*
 * Lays out a raised panel with the program name, its version, a picture painted in code and two
 * lines of description. The version label is filled in the constructor and again at each show, so
 * a box built before the application version was set still shows the current text. Showing also
 * centres the box over its parent, if it has one.
 */
#include "shell/dialogs/aboutform.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include "shell/dialogs/programversion.h"

namespace {

// A small picture of a few bars and a swing line.
QPixmap AboutPicture()
{
  QPixmap pix(220, 90);
  pix.fill(QColor(250, 250, 245));
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  const int highs[] = {60, 52, 40, 46, 30, 22, 34, 44, 36, 20, 14, 26};
  // The bars stand 17 pixels apart, from x = 12 to x = 12 + 11 * 17 = 199, which with the 4 pixel
  // tick stays inside the width of 220. Y grows downward, so a smaller value in highs draws a
  // higher bar.
  for (int i = 0; i < 12; ++i) {
    const int x = 12 + i * 17;
    p.setPen(QPen(QColor(20, 40, 120), 2));
    p.drawLine(x, highs[i], x, highs[i] + 24);
    p.drawLine(x - 4, highs[i] + 6, x, highs[i] + 6);
    p.drawLine(x, highs[i] + 18, x + 4, highs[i] + 18);
  }
  p.setPen(QPen(QColor(0, 128, 0), 2));
  p.drawPolyline(QPolygon({QPoint(12, 84), QPoint(80, 54), QPoint(114, 70), QPoint(182, 14)}));
  return pix;
}

}  // namespace

TAboutQv::TAboutQv(QWidget* parent) : QDialog(parent)
{
  setWindowTitle(QStringLiteral("About"));
  auto* layout = new QVBoxLayout(this);
  auto* panel = new QFrame(this);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Raised);
  auto* inner = new QVBoxLayout(panel);
  auto* name = new QLabel(QStringLiteral("Tessaline"), panel);
  QFont f = name->font();
  f.setPointSize(f.pointSize() + 10);
  f.setBold(true);
  name->setFont(f);
  name->setAlignment(Qt::AlignCenter);
  version_ = new QLabel(panel);
  version_->setAlignment(Qt::AlignCenter);
  auto* picture = new QLabel(panel);
  picture->setPixmap(AboutPicture());
  picture->setAlignment(Qt::AlignCenter);
  auto* text = new QLabel(
      QStringLiteral("Charting and market timing for traders\nSwings, projections in price and time, "
                     "studies and workspaces"),
      panel);
  text->setAlignment(Qt::AlignCenter);
  inner->addWidget(name);
  inner->addWidget(version_);
  inner->addWidget(picture);
  inner->addWidget(text);
  layout->addWidget(panel);
  version_->setText(ProgramVersionText());
}

QString TAboutQv::VersionLabelText() const { return version_->text(); }

void TAboutQv::showEvent(QShowEvent* event)
{
  version_->setText(ProgramVersionText());
  if (parentWidget()) {
    const QRect pr = parentWidget()->frameGeometry();
    // Subtracting the box's own middle turns the parent's centre into a top left corner: a centre
    // of (500, 400) and a box of 300 by 200 give (351, 301).
    move(pr.center() - rect().center());
  }
  QDialog::showEvent(event);
}

// A click on the panel or the picture closes the box.
void TAboutQv::mousePressEvent(QMouseEvent* event)
{
  QDialog::mousePressEvent(event);
  accept();
}
