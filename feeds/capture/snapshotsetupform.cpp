/*
 * Lets the user choose how a chart is captured, and holds the helpers that name, encode and hand
 * on the picture. The dialog only records the choice: the format row becomes kind_ when Capture is
 * clicked, and the caller reads it afterwards. Upload and e-mail are free functions that build a
 * name from the caption and today's date and pass the picture to their own dialogs. The same kind
 * numbers drive the row order, the encoder and the file extension, so they have to change
 * together.
 */
#include "feeds/capture/snapshotsetupform.h"

#include <QBuffer>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/files/gifwriter.h"
#include "core/log/log.h"
#include "core/log/messages.h"
#include "core/time/dateformat.h"
#include "core/time/datetime.h"
#include "feeds/ftp/ftpform.h"
#include "feeds/mail/setupemailform.h"

namespace {

const QString kCredits = QStringLiteral(
    "GIF, the Graphics Interchange Format, was made by CompuServe Incorporated, which holds its "
    "copyright and its service mark.");

// The local calendar date without a time of day.
TDateTime Today()
{
  const QDate d = QDate::currentDate();
  return EncodeDate(d.year(), d.month(), d.day());
}

}  // namespace

TsnapshotSetupForm::TsnapshotSetupForm(QWidget* parent) : QDialog(parent)
{
  setWindowTitle(QStringLiteral("Capture or Print"));
  messageLine_ = new QLabel(this);
  messageLine_->setObjectName(QStringLiteral("Message"));
  messageLine_->setWordWrap(true);
  format_ = new QListWidget(this);
  format_->setObjectName(QStringLiteral("Format"));
  // Row positions are the kind values, 0 to 2; reordering the entries would change what Kind
  // returns.
  format_->addItems({QStringLiteral("Print"), QStringLiteral("GIF"), QStringLiteral("Bitmap")});
  format_->setCurrentRow(1);
  format_->setFixedHeight(70);
  destination_ = new QGroupBox(QStringLiteral("Destination"), this);
  // Sharing one parent makes the two radio buttons exclude each other.
  file_ = new QRadioButton(QStringLiteral("File"), destination_);
  ftp_ = new QRadioButton(QStringLiteral("FTP"), destination_);
  file_->setChecked(true);
  auto* radios = new QVBoxLayout(destination_);
  radios->addWidget(file_);
  radios->addWidget(ftp_);
  credits_ = new QPushButton(QStringLiteral("Credits"), this);
  credits_->setObjectName(QStringLiteral("Credits"));
  auto* capture = new QPushButton(QStringLiteral("&Capture"), this);
  capture->setObjectName(QStringLiteral("Capture"));
  capture->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  auto* choice = new QHBoxLayout;
  choice->addWidget(format_);
  choice->addWidget(destination_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(credits_);
  buttons->addStretch(1);
  for (QPushButton* b : {capture, cancel, help})
    buttons->addWidget(b);
  auto* column = new QVBoxLayout(this);
  column->addWidget(messageLine_);
  column->addLayout(choice);
  column->addLayout(buttons);

  connect(format_, &QListWidget::currentRowChanged, this, &TsnapshotSetupForm::FormatChanged);
  // The credits show only while the button is held down; releasing it brings back message_, which
  // is why SetMessage keeps a copy.
  connect(credits_, &QPushButton::pressed, this, [this] { messageLine_->setText(kCredits); });
  connect(credits_, &QPushButton::released, this, [this] { messageLine_->setText(message_); });
  connect(capture, &QPushButton::clicked, this, [this] {
    // Taken only on Capture, so a cancelled dialog leaves kind_ as it was.
    kind_ = format_->currentRow();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [] {
    LogInfo(QStringLiteral("There is no help page for \"Capture or Print\"."));
  });
  // GIF was selected before the signal was connected, so the first update is made by hand.
  FormatChanged();
}

void TsnapshotSetupForm::SetMessage(const QString& text)
{
  message_ = text;
  messageLine_->setText(text);
}

// The radio button keeps its state while Print hides the group, so the answer has meaning only
// when Kind is 1 or 2.
bool TsnapshotSetupForm::IsFTP() const
{
  return ftp_->isChecked();
}

// Print has no destination. With no row selected, -1, both the group and the credits button are
// hidden.
void TsnapshotSetupForm::FormatChanged()
{
  const int row = format_->currentRow();
  destination_->setVisible(row == 1 || row == 2);
  credits_->setVisible(row == 1);
}

namespace {

// Letters, digits, '-', '_' and '.' (and blanks when allowed) stay; anything
// else, a path separator among them, becomes '_'.
QString NamePart(QString text, bool blanks)
{
  // Works on a copy, so the caller's caption is untouched. "ES/5 min" becomes "ES_5 min" with
  // blanks allowed and "ES_5_min" without.
  for (QChar& ch : text)
    if (!(ch.isLetterOrNumber() || ch == QLatin1Char('-') || ch == QLatin1Char('_') || ch == QLatin1Char('.') ||
          (blanks && ch == QLatin1Char(' '))))
      ch = QLatin1Char('_');
  return text;
}

}  // namespace

// Blanks stay, and no extension is added.
QString ChartEmailName(const QString& defaultCaption, double date)
{
  return QStringLiteral("Qv5_") + NamePart(defaultCaption, true) + QLatin1Char(' ') +
         FormatDateTime(QStringLiteral("mmm dd yyyy"), date);
}

// Caption "ES-5 min" with kind 1 on 5 March 2007 gives "Qv5_ES-5_min_Mar_05_07.gif". Any kind but
// 2 gets the GIF extension, matching the encoder choice in UploadChartPicture.
QString ChartUploadName(const QString& defaultCaption, double date, int kind)
{
  return QStringLiteral("Qv5_") + NamePart(defaultCaption, false) + QLatin1Char('_') +
         FormatDateTime(QStringLiteral("mmm_dd_yy"), date) +
         (kind == 2 ? QStringLiteral(".bmp") : QStringLiteral(".gif"));
}

int UploadChartPicture(const QImage& picture, int kind, const QString& defaultCaption, QWidget* parent)
{
  QBuffer stream;
  stream.open(QIODevice::ReadWrite);
  const bool encoded = kind == 2 ? picture.save(&stream, "BMP") : SaveBitmapAsGifStream(picture, &stream);
  if (!encoded) {
    LogError(QStringLiteral("The chart picture could not be encoded; nothing was uploaded."));
    // Reported like a cancelled dialog, so the caller cannot tell the two apart by the result.
    return mrCancel;
  }
  // Encoding leaves the position at the end; without the rewind a reader would find no data.
  stream.seek(0);
  const double today = Today();
  return TFTPForm::UploadStream(stream, ChartUploadName(defaultCaption, today, kind), parent);
}

// Unlike the upload, this passes the picture on unencoded.
int EmailChartPicture(const QImage& picture, const QString& defaultCaption, QWidget* parent)
{
  const double today = Today();
  return TSetupEmailForm::EmailChart(picture, ChartEmailName(defaultCaption, today), parent);
}
