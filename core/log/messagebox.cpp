/*
 * Shows modal message and question boxes of a fixed width, and words the program's standard
 * questions. Texts go through ShowMessageBox, which only informs, or MessageDialog, which returns
 * the code of the button pressed; the Confirm and Ask functions are wrappers over the latter. An
 * installed responder takes the place of either box and supplies the dialog's answer, so no box
 * opens. Both boxes build a bevel with the text first and stack the rest below it, so their height
 * follows the text. Calls belong on the GUI thread, since the boxes are widgets.
 */
#include "core/log/messagebox.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <algorithm>

#include "core/widgets/busycursor.h"
#include "core/log/log.h"

namespace {
TMessageBoxResponder g_responder;

const int kClientWidth = 330;
const int kMargin = 8;
const int kBevelMinHeight = 90;
const int kLabelMargin = 8;
const int kButtonWidth = 75;
const int kButtonHeight = 25;
const int kGap = 10;

// Shell error codes reported when a link cannot be opened.
const int kErrFileNotFound = 2;
const int kErrNoAssociation = 31;

const Qt::WindowFlags kBoxFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;

// The texts break lines with LF CR; a label wants one break.
QString DisplayText(QString text)
{
  // The order matters: pairs go first, so "a\n\rb" gets one break; replacing single CRs first
  // would give it two.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1String("\n\r"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

QWidget* BoxOwner()
{
  return QApplication::activeWindow();
}

// A sunken bevel across the client width holding a centred, wrapped label; the
// bevel grows to fit a long text.
QLabel* MakeBevelLabel(QWidget* owner, QFrame*& bevel, const QString& text)
{
  bevel = new QFrame(owner);
  bevel->setObjectName(QStringLiteral("Bevel"));
  bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* label = new QLabel(bevel);
  label->setObjectName(QStringLiteral("MessageLabel"));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  label->setText(DisplayText(text));
  // 330 - 2 * 8 gives a bevel 314 wide and 298 for the text. A text 40 high needs 56 and gets the
  // minimum 90; one 120 high gets 136.
  const int bevelWidth = kClientWidth - 2 * kMargin;
  const int textHeight = label->heightForWidth(bevelWidth - 2 * kLabelMargin);
  const int bevelHeight = std::max(kBevelMinHeight, textHeight + 2 * kLabelMargin);
  bevel->setGeometry(kMargin, kMargin, bevelWidth, bevelHeight);
  return label;
}

void CentreOnBevel(QLabel* label, QFrame* bevel)
{
  const int width = bevel->width() - 2 * kLabelMargin;
  int height = label->heightForWidth(width);
  // A negative height means the label has no height for this width, so the size hint is used.
  if (height < 0)
    height = label->sizeHint().height();
  // Limited to the bevel so that the top offset below cannot turn negative.
  height = std::min(height, bevel->height());
  label->setGeometry((bevel->width() - width) / 2, (bevel->height() - height) / 2, width,
                     height);
}

int Ask(const QString& text, int buttons)
{
  return MessageDialog(text, buttons);
}

bool AskYesNo(const QString& text)
{
  return Ask(text, mbYes | mbNo) == mrYes;
}
}  // namespace

TMessageBoxResponder SetMessageBoxResponder(TMessageBoxResponder responder)
{
  // The swap leaves the former responder in the parameter, which is returned.
  std::swap(g_responder, responder);
  return responder;
}

std::vector<int> MessageDialogButtonLefts(int clientWidth, int buttonWidth, int count)
{
  std::vector<int> lefts;
  if (count <= 0)
    return lefts;
  // count gaps are subtracted although only count - 1 lie between buttons, so one is added back.
  // Two buttons of 75 in 330: (340 - 150 - 20) / 2 = 85, so they start at 85 and 170 and the last
  // ends at 245, 85 from the right edge.
  int left = (clientWidth + kGap - count * buttonWidth - count * kGap) / 2;
  for (int i = 0; i < count; ++i) {
    lefts.push_back(left);
    left += buttonWidth + kGap;
  }
  return lefts;
}

TQvMessageBox::TQvMessageBox(const QString& text, const QString& link, QWidget* parent)
    : QDialog(parent, kBoxFlags), link_(link)
{
  setWindowTitle(QStringLiteral("Quorvane"));
  message_ = MakeBevelLabel(this, bevel_, text);
  CentreOnBevel(message_, bevel_);

  // QRect::bottom() is the last row inside, hence the + 1: a bevel at 8 with height 90 ends at row
  // 97, and the next item starts at 108.
  int top = bevel_->geometry().bottom() + 1 + kGap;
  linkLabel_ = new QLabel(this);
  linkLabel_->setObjectName(QStringLiteral("LinkLabel"));
  linkLabel_->setAlignment(Qt::AlignCenter);
  linkLabel_->setTextFormat(Qt::RichText);
  linkLabel_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  linkLabel_->setOpenExternalLinks(false);
  const QString shown = link.isEmpty() ? QStringLiteral("Web link") : link;
  // The href is only a fixed word; a click opens link_, while the escaped link serves as display.
  linkLabel_->setText(QStringLiteral("<a href=\"link\">%1</a>").arg(shown.toHtmlEscaped()));
  linkLabel_->setGeometry(kMargin, top, kClientWidth - 2 * kMargin, 20);
  linkLabel_->setHidden(link.isEmpty());
  connect(linkLabel_, &QLabel::linkActivated, this, [this] { LaunchBrowser(link_); });
  // The link's row is kept even when it is hidden, so the button's place does not depend on it.
  top += 20 + kGap;

  ok_ = new QPushButton(QStringLiteral("Ok"), this);
  ok_->setObjectName(QStringLiteral("OKButton"));
  ok_->setDefault(true);
  ok_->setGeometry((kClientWidth - kButtonWidth) / 2, top, kButtonWidth, kButtonHeight);
  connect(ok_, &QPushButton::clicked, this, [this] { done(mrOk); });
  setFixedSize(kClientWidth, top + kButtonHeight + kGap);
}

TQvMessageDialogForm::TQvMessageDialogForm(const QString& text, int buttons, QWidget* parent)
    : QDialog(parent, kBoxFlags)
{
  setWindowTitle(QStringLiteral("Tessaline"));
  message_ = MakeBevelLabel(this, bevel_, text);

  struct TButtonDef {
    const char* name;
    const char* caption;
    int result;
    int bit;
  };
  static const TButtonDef kDefs[] = {
      {"OKButton", "Ok", mrOk, mbOK},
      {"YesButton", "&Yes", mrYes, mbYes},
      {"NoButton", "&No", mrNo, mbNo},
      {"CancelButton", "&Cancel", mrCancel, mbCancel},
  };
  const int top = bevel_->geometry().bottom() + 1 + kGap;
  for (const TButtonDef& def : kDefs) {
    auto* button = new QPushButton(QString::fromLatin1(def.caption), this);
    button->setObjectName(QString::fromLatin1(def.name));
    button->setGeometry(0, top, kButtonWidth, kButtonHeight);
    // All four buttons are made and the unwanted ones hidden; LayOutButtons later places those
    // that remain.
    button->setHidden((buttons & def.bit) == 0);
    const int result = def.result;
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    if (!buttons_.empty())
      setTabOrder(buttons_.back(), button);
    buttons_.push_back(button);
  }
  // Relies on Cancel being the last entry of kDefs; keyPressEvent tests this button.
  cancel_ = buttons_.back();
  setFixedSize(kClientWidth, top + kButtonHeight + kGap);
}

void TQvMessageDialogForm::reject()
{
  done(mrCancel);
}

void TQvMessageDialogForm::showEvent(QShowEvent* event)
{
  CentreOnBevel(message_, bevel_);
  LayOutButtons();
  QDialog::showEvent(event);
}

void TQvMessageDialogForm::keyPressEvent(QKeyEvent* event)
{
  // Escape belongs to the Cancel button; without it the key does nothing.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
      cancel_->isHidden()) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TQvMessageDialogForm::LayOutButtons()
{
  std::vector<QPushButton*> shown;
  for (QPushButton* button : buttons_)
    if (!button->isHidden())
      shown.push_back(button);
  const int buttonWidth = buttons_.front()->width();
  const std::vector<int> lefts =
      MessageDialogButtonLefts(width(), buttonWidth, static_cast<int>(shown.size()));
  for (size_t i = 0; i < shown.size(); ++i)
    shown[i]->move(lefts[i], shown[i]->y());
}

void ShowMessageBox(const QString& text, const QString& link)
{
  {
    // The inner scope ends the arrow cursor and destroys the box before the last processEvents.
    TBusyCursor arrow(Qt::ArrowCursor);
    // Pending events are handled here, so other handlers of the program can run before the box
    // appears.
    QCoreApplication::processEvents();
    // Called through a copy, so a responder that installs another one does not destroy itself
    // while running.
    TMessageBoxResponder responder = g_responder;
    if (responder) {
      responder({TMessageRequest::kMessageBox, text, link, 0});
    } else {
      TQvMessageBox box(text, link, BoxOwner());
      box.exec();
    }
  }
  QCoreApplication::processEvents();
}

int MessageDialog(const QString& text, int buttons)
{
  TBusyCursor arrow(Qt::ArrowCursor);
  TMessageBoxResponder responder = g_responder;
  if (responder)
    return responder({TMessageRequest::kMessageDialog, text, QString(), buttons});
  TQvMessageDialogForm dialog(text, buttons, BoxOwner());
  return dialog.exec();
}

int AskSaveWorkspaceFirst()
{
  // Returns the raw code, so the caller can tell mrNo from mrCancel.
  return Ask(QStringLiteral("Do you want to save your current workspace first?"),
             mbYes | mbNo | mbCancel);
}

bool ConfirmYesNo(const QString& text)
{
  return AskYesNo(text);
}

bool ConfirmCloseWithoutSaving()
{
  return AskYesNo(QStringLiteral("Do you want to close without saving?"));
}

bool ConfirmDelete(const QString& what)
{
  // DisplayText turns the LF CR into one break in the dialog; a responder receives the text
  // unchanged.
  return AskYesNo(QStringLiteral("Are you sure you want to\n\rdelete ") + what +
                  QLatin1Char('?'));
}

bool ConfirmDeleteQuoted(const QString& name)
{
  return ConfirmDelete(QLatin1Char('"') + name + QLatin1Char('"'));
}

bool ConfirmReplace(const QString& name)
{
  return AskYesNo(QLatin1Char('"') + name +
                  QStringLiteral("\" alread exists.\n\rDo you want to replace it?"));
}

void ShowSettingsExceedBars()
{
  ShowMessageBox(QStringLiteral("Settings exceeds number of bars."));
}

void LogCannotOpenFile()
{
  LogError(QStringLiteral("Unable to open file. It may be missing or corrupted"));
}

void LogCannotAccessDataFile()
{
  LogError(QStringLiteral("Cannot access data file. Check symbol and try again."));
}

void ShowESignalSettingsHelp()
{
  ShowMessageBox(QStringLiteral(
      "For complete instructions about eSignal symbol settings, download \n\r"
      "the \"Qv eSignal Settings User's Guide\" from the Qv Owners page."));
}

void LaunchBrowser(const QString& link)
{
  const QUrl url = QUrl::fromUserInput(link.trimmed());
  int code = 0;
  // A blank or unusable link gives code 2 and a failed open 31; a link that opens returns without
  // a box.
  if (link.trimmed().isEmpty() || !url.isValid())
    code = kErrFileNotFound;
  else if (!QDesktopServices::openUrl(url))
    code = kErrNoAssociation;
  else
    return;
  ShowMessageBox(QStringLiteral("Unabled to launch browser. Error code #") +
                 QString::number(code));
}
