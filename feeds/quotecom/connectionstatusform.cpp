/*
 * Holds the one status window, which owns the client that the charts' record sets are opened on.
 * Connecting first starts the server program if its endpoint path does not exist, then opens the
 * connection through the same path. Client callbacks, and a timer that runs only while the window
 * is visible, fill the labels and post a message to the registered receiver. The window must be
 * made before a connection is possible, and freeing it also disconnects.
 */
#include "feeds/quotecom/connectionstatusform.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>

#include "core/files/directories.h"
#include "core/log/log.h"
#include "core/settings/qvinifile.h"
#include "core/widgets/postedmessage.h"
#include "platform/quotecomclient.h"

namespace {

const QString kSection = QStringLiteral("QuoteCom");

struct TStateRow {
  const char* text;
  QColor color;
};

// The state code is the index into this table, so the order of the rows is fixed;
// QuoteComStateIsUp relies on rows 3 and 12.
const TStateRow kStates[] = {
    {"Unknown", QColor(255, 255, 0)},
    {"Connection timed out", QColor(255, 0, 0)},
    {"Connecting", QColor(255, 255, 0)},
    {"Connected", QColor(0, 255, 0)},
    {"Connection failed", QColor(255, 0, 0)},
    {"Disconnected", QColor(255, 0, 0)},
    {"Logged on", QColor(128, 0, 0)},
    {"Log on Failed", QColor(255, 0, 0)},
    {"Logging on", QColor(255, 255, 0)},
    {"Shutting down", QColor(255, 0, 0)},
    {"Connection shut down", QColor(255, 0, 0)},
    {"OK", QColor(0, 255, 0)},
    {"Questionable", QColor(255, 255, 255)},
    {"Better server is available", QColor(0, 255, 0)},
    {"User disconected", QColor(255, 0, 0)},
};

// A relative folder is appended to the root directory without a separator, so GetRootDir has to
// end with one.
QString ServerFolder()
{
  QString folder = ReadIniString(QvIniName(), kSection, QStringLiteral("StartPath"), QStringLiteral("bin")).trimmed();
  if (QDir::isRelativePath(folder))
    folder = GetRootDir() + folder;
  return folder;
}

QString ServerProgram()
{
  return QDir(ServerFolder()).filePath(QStringLiteral("feedsim"));
}

// A missing or blank name falls back to the default. StartServers takes the resulting path from
// the client, so both ends use the same one.
QString EndpointName()
{
  const QString name =
      ReadIniString(QvIniName(), kSection, QStringLiteral("Socket"), QString()).trimmed();
  return QcomEndpointPath(name.isEmpty() ? QStringLiteral("tessaline-quotecom") : name);
}

// Day fractions are seldom exact in binary, so the product is rounded; cutting it off could lose a
// second. Noon of the epoch day, 0.5 days, gives 43200.
int64_t UnixOf(TDateTime t)
{
  return std::llround((t - kUnixEpochDate) * kSecondsPerDay);
}

std::unique_ptr<TConnectionStatusForm> gForm;
// Turns null by itself when the receiver is destroyed, so no dangling pointer is posted to.
QPointer<QObject> gReceiver;

}  // namespace

QString QuoteComStateText(int32_t code)
{
  return code >= 0 && code < int32_t(std::size(kStates)) ? QString::fromLatin1(kStates[code].text)
                                                          : QStringLiteral("Unknown");
}

// Code 0 and a code outside the table share the text "Unknown" but not the colour: 0 is yellow, -1
// or 15 is red.
QColor QuoteComStateColor(int32_t code)
{
  return code >= 0 && code < int32_t(std::size(kStates)) ? kStates[code].color : QColor(255, 0, 0);
}

bool QuoteComStateIsUp(int32_t code)
{
  return code == 3 || code == 12;
}

TConnectionStatusForm::TConnectionStatusForm(QWidget* parent) : QDialog(parent)
{
  // Tested before anything is made; the exception leaves no half-built window behind.
  if (!QFileInfo(ServerProgram()).isExecutable())
    throw std::runtime_error("Cannot find ContinuumClient");
  setObjectName(QStringLiteral("ConnectionStatusForm"));
  setWindowTitle(QStringLiteral("QuoteCom Connection Status"));
  client_ = std::make_unique<TQcomClient>(EndpointName());
  // These callbacks write to labels that are made further down, so the connection must not be
  // started before the constructor has finished.
  client_->OnStatusMessage = [this](const QString& text) { StatusMessage(text); };
  client_->OnBetterServer = [this] { betterServer_->setText(QStringLiteral("better server")); };
  client_->OnReady = [this] { ready_->setText(QStringLiteral("ready")); };
  client_->OnDisconnected = [this] { Refresh(); };

  auto* grid = new QGridLayout;
  int row = 0;
  // Each entry carries the address of a label member, which the loop fills. The caption also
  // becomes the object name, by which Value finds the label, so changing a caption changes its
  // key.
  for (auto [caption, label] : {std::pair{"Status Message", &statusMessage_}, {"Better Server", &betterServer_},
                                {"Ready", &ready_}, {"Server", &server_}, {"Status", &status_},
                                {"Server Response Time", &responseTime_}}) {
    grid->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0);
    *label = new QLabel(this);
    (*label)->setObjectName(QString::fromLatin1(caption));
    (*label)->setMinimumWidth(280);
    (*label)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    grid->addWidget(*label, row++, 1);
  }
  auto* buttons = new QHBoxLayout;
  auto* connectButton = new QPushButton(QStringLiteral("Connect"), this);
  auto* nextButton = new QPushButton(QStringLiteral("Next Server"), this);
  auto* closeButton = new QPushButton(QStringLiteral("&Close"), this);
  buttons->addStretch(1);
  for (QPushButton* b : {connectButton, nextButton, closeButton}) {
    // The names come from the captions: "&Close" gives "CloseButton" and "Next Server" gives
    // "NextServerButton". text() returns a copy, so the visible caption keeps its mark.
    b->setObjectName(b->text().remove(QLatin1Char('&')).remove(QLatin1Char(' ')) + QStringLiteral("Button"));
    buttons->addWidget(b);
  }
  connect(connectButton, &QPushButton::clicked, this, [this] { Connect(); });
  connect(nextButton, &QPushButton::clicked, this, [this] {
    client_->NextServer();
    Refresh();
  });
  connect(closeButton, &QPushButton::clicked, this, &QDialog::hide);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  timer_ = new QTimer(this);
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, &TConnectionStatusForm::Refresh);
}

// The callbacks are removed before Disconnect, or a report it sets off would run Refresh on a
// window being destroyed.
TConnectionStatusForm::~TConnectionStatusForm()
{
  timer_->stop();
  client_->OnBetterServer = nullptr;
  client_->OnReady = nullptr;
  client_->OnStatusMessage = nullptr;
  client_->OnDisconnected = nullptr;
  client_->Disconnect();
}

// An existing path counts as a listening server and nothing is started. Otherwise the program is
// started detached, so it is not tied to this process, and the calling thread blocks for up to
// about 5 seconds until the path appears.
bool TConnectionStatusForm::StartServers()
{
  const QString path = client_->EndpointPath();
  if (QFileInfo::exists(path))
    return true;
  QStringList args{QStringLiteral("--quotecom"), QStringLiteral("--socket"), path, QStringLiteral("--exit-when-idle")};
  // Splitting at spaces means a single argument cannot contain one; repeated spaces add no empty
  // arguments.
  args << ReadIniString(QvIniName(), kSection, QStringLiteral("Arguments"), QString())
              .split(QLatin1Char(' '), Qt::SkipEmptyParts);
  const QString tickFile =
      ReadIniString(QvIniName(), QStringLiteral("Simulator"), QStringLiteral("TickFile"), QString()).trimmed();
  // A tick file takes precedence, and the seed is then not passed at all.
  if (!tickFile.isEmpty())
    args << QStringLiteral("--ticks") << (QDir::isRelativePath(tickFile) ? GetRootDir() + tickFile : tickFile);
  else
    args << QStringLiteral("--seed")
         << QString::number(ReadGlobalInt(QStringLiteral("Simulator"), QStringLiteral("Seed"), 1));
  if (!QProcess::startDetached(ServerProgram(), args)) {
    LogError(QStringLiteral("QuoteCom servers could not be started (%1)").arg(ServerProgram()));
    return false;
  }
  QElapsedTimer wait;
  wait.start();
  while (!QFileInfo::exists(path) && wait.elapsed() < 5000)
    QThread::msleep(10);
  return QFileInfo::exists(path);
}

// The clock is sent only when a manual one is active. A failed attempt still refreshes the labels
// and tells the receiver, but a server that did not start returns before that.
bool TConnectionStatusForm::Connect()
{
  if (!StartServers())
    return false;
  if (ManualClockActive())
    client_->SetClock(UnixOf(NowDateTime()));
  const bool started = client_->Connect() != 0;
  if (!started)
    LogError(QStringLiteral("QuoteCom connection could not be started (%1)").arg(client_->EndpointPath()));
  Refresh();
  return started;
}

bool TConnectionStatusForm::IsConnected() const
{
  return QuoteComStateIsUp(client_->State());
}

QString TConnectionStatusForm::GetStatusText() const
{
  return QuoteComStateText(client_->State());
}

QColor TConnectionStatusForm::StatusColor() const
{
  return QuoteComStateColor(client_->State());
}

QLabel* TConnectionStatusForm::Value(const QString& caption) const
{
  return findChild<QLabel*>(caption);
}

void TConnectionStatusForm::Refresh()
{
  server_->setText(client_->ServerName());
  status_->setText(GetStatusText());
  // A "better server" note lasts only until the next refresh, at most about a second while the
  // window is visible.
  betterServer_->clear();
  // A response time of 500 is shown as 0.25 sec.
  responseTime_->setText(QString::number(client_->ResponseTime() / 2000.0) + QStringLiteral(" sec."));
  PostMessageTo(gReceiver, kQuoteComStatusMessage);
}

void TConnectionStatusForm::StatusMessage(const QString& text)
{
  statusMessage_->setText(text);
  PostMessageTo(gReceiver, kQuoteComStatusMessage);
}

// While the window is hidden no timer runs; the labels then change only through client callbacks,
// Connect or the Next Server button.
void TConnectionStatusForm::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  Refresh();
  timer_->start();
}

void TConnectionStatusForm::hideEvent(QHideEvent* event)
{
  timer_->stop();
  QDialog::hideEvent(event);
}

TConnectionStatusForm* QuoteComStatusForm()
{
  return gForm.get();
}

// After a failure gForm stays empty, so the next call tries again. why is written only on failure.
TConnectionStatusForm* EnsureQuoteComStatusForm(QString* why)
{
  if (!gForm) {
    try {
      gForm = std::make_unique<TConnectionStatusForm>();
    } catch (const std::exception& e) {
      if (why)
        *why = QString::fromUtf8(e.what());
      return nullptr;
    }
  }
  return gForm.get();
}

// Pointers obtained earlier from QuoteComStatusForm or Client are invalid after this.
void FreeQuoteComStatusForm()
{
  gForm.reset();
}

void SetQuoteComStatusReceiver(QObject* receiver)
{
  gReceiver = receiver;
}

QObject* QuoteComStatusReceiver()
{
  return gReceiver;
}

bool QuoteComConnected()
{
  return gForm && gForm->IsConnected();
}

// The local clock moves even without a window; Connect passes the time on when a connection is
// started later.
void AdvanceQuoteComClock(TDateTime localNow)
{
  SetManualClock(localNow);
  if (gForm)
    gForm->Client()->SetClock(UnixOf(localNow));
}
