/*
 * Keeps the one eSignal facade of the program and lets callers connect, free and use it, edit its
 * settings and request series. A series request makes sure the facade exists, asking the user if
 * it must connect, then looks the symbol up, sets the handlers and hands the request to the
 * facade, which passes it to its series manager. Requests and refreshes share one busy flag, so
 * neither can start inside the other. A failed first connect frees the facade again, so a null
 * pointer means not connected. Wait time and CPU values live in the global settings, section
 * eSignal.
 */
#include "feeds/esignal/esignal.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimeZone>
#include <QVBoxLayout>

#include "core/log/log.h"
#include "core/log/messages.h"
#include "core/settings/qvinifile.h"
#include "core/time/dateutils.h"
#include "core/widgets/busycursor.h"
#include "feeds/esignal/dbc.h"
#include "feeds/esignal/symbolsettings.h"
#include "feeds/feedconnect.h"

namespace {
std::unique_ptr<TESignal> gFacade;
const QString kSection = QStringLiteral("eSignal");
}  // namespace

TESignal* ESignal()
{
  return gFacade.get();
}

// The offset is taken for the present moment, so it changes with daylight saving. The sign is
// turned round: a zone one hour ahead of UTC has 3600 seconds, which gives -60.
int32_t LocalFeedOffsetMinutes()
{
  const QDateTime now = DateTimeToQDateTime(NowDateTime());
  const QDateTime local(now.date(), now.time(), QTimeZone::systemTimeZone());
  return -QTimeZone::systemTimeZone().offsetFromUtc(local) / 60;
}

void AdvanceFeedClock(TDateTime localNow)
{
  SetManualClock(localNow);
  DbcSetClock(std::llround((NowOffsetTime() - kUnixEpochDate) * kSecondsPerDay));
}

TESignal::TESignal() : manager_(std::make_unique<esignal::TSeriesManager>()) {}

// The manager is stopped while it is still whole; its members are destroyed after this body.
TESignal::~TESignal()
{
  manager_->Stop();
}

bool TESignal::Connect()
{
  int32_t wait = ReadGlobalInt(kSection, QStringLiteral("WaitSeconds"), 0);
  // A missing, zero or negative setting becomes 40 seconds and is written back, so the settings
  // dialog shows the value in use.
  if (wait <= 0) {
    wait = 40;
    WriteGlobalInt(kSection, QStringLiteral("WaitSeconds"), wait);
  }
  SetWaitSeconds(wait);
  // The offset must be set globally before the manager connects with the same value, so both sides
  // reckon feed time alike.
  const int32_t offset = LocalFeedOffsetMinutes();
  SetGlobalOffsetMinutes(offset);
  if (!manager_->Connect(offset))
    return false;
  // Under a manual clock the data manager would otherwise run on a different time until the next
  // AdvanceFeedClock.
  if (ManualClockActive())
    DbcSetClock(std::llround((NowOffsetTime() - kUnixEpochDate) * kSecondsPerDay));
  return true;
}

int32_t TESignal::RequestSeries(const TSeriesRequest& request, esignal::TTemporaryBars& list)
{
  if (requesting_)
    return -1;
  requesting_ = true;
  // The destructor clears the flag on every way out, exceptions included; a flag left set would
  // refuse all later requests with -1.
  struct TDone {
    bool& flag;
    ~TDone() { flag = false; }
  } done{requesting_};
  TSeriesRequest r = request;
  // A full day runs from 0 to one second before midnight, 23:59:59, so the end stays within the
  // same day. Otherwise the date part is cut off and the time of day kept.
  if (r.AllDay) {
    r.SessionStart = 0;
    r.SessionEnd = 1.0 - 1.0 / kSecondsPerDay;
  } else {
    r.SessionStart = TimeOf(r.SessionStart);
    r.SessionEnd = TimeOf(r.SessionEnd);
  }
  // Anything but intraday counts in full days of 1440 minutes, whatever interval the caller gave.
  if (r.Kind != 1)
    r.Interval = 1440;
  return manager_->Request(r, list);
}

void TESignal::CancelRequest(int32_t id)
{
  manager_->Cancel(id);
}

// Uses the same flag as RequestSeries, so a refresh is refused with -1 while a request runs, and
// the other way round.
int32_t TESignal::RefreshSeries(int32_t id, esignal::TTemporaryBars& list, int32_t count)
{
  if (requesting_)
    return -1;
  requesting_ = true;
  struct TDone {
    bool& flag;
    ~TDone() { flag = false; }
  } done{requesting_};
  return manager_->Refresh(id, list, count);
}

QString TESignal::GetStatusText() const
{
  TDBC* dbc = manager_->Client();
  if (!dbc || !dbc->DataManager())
    return QStringLiteral("Failure");
  // The library fills the whole array, so it must keep its full size although one entry is read.
  int32_t status[27];
  if (DbcGetStatus(dbc->DataManager()->Handle(), status) != 0)
    return QStringLiteral("Failure");
  return DataManagerStatusText(status[24]);
}

bool ConnectESignalFacade()
{
  try {
    gFacade = std::make_unique<TESignal>();
  } catch (const std::exception& e) {
    LogError(kESignalNotAvailable + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    gFacade.reset();
    return false;
  }
  // The block ends the busy cursor before the outcome is handled.
  bool ok = false;
  {
    TBusyCursor busy;
    ok = gFacade->Connect();
  }
  if (!ok) {
    gFacade.reset();
    LogWarning(kESignalNotAvailable);
  }
  return ok;
}

void FreeESignalFacade()
{
  gFacade.reset();
}

// An existing facade counts as connected; the state of its connections is not asked. Without one
// the user decides, and a refusal gives false.
bool EnsureESignalConnected()
{
  if (gFacade)
    return true;
  if (!ConfirmYesNo(QStringLiteral("Connect to eSignal?")))
    return false;
  return ConnectESignalFacade();
}

// Connects an existing facade again in place. Unlike the first connect, a failure here keeps the
// facade, and an exception becomes false.
bool ConnectESignal()
{
  if (!gFacade)
    return ConnectESignalFacade();
  try {
    return gFacade->Connect();
  } catch (const std::exception&) {
    return false;
  }
}

bool ShowESignalSettings()
{
  const TWinRosSettings winros = ReadWinRos();
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("eSignal"));
  dialog.setObjectName(QStringLiteral("ESignalSettingsForm"));
  auto* form = new QFormLayout;
  auto* user = new QLineEdit(winros.UserName);
  user->setReadOnly(true);
  user->setObjectName(QStringLiteral("UserName"));
  auto* password = new QLineEdit(winros.Password);
  password->setReadOnly(true);
  password->setEchoMode(QLineEdit::Password);
  password->setObjectName(QStringLiteral("Password"));
  // Stored values outside the range are clamped for display, so OK writes the clamped number: a
  // timeout of 500 becomes 120.
  const auto spin = [](const char* name, int lo, int hi, int value) {
    auto* s = new QSpinBox;
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(lo, hi);
    s->setValue(std::clamp(value, lo, hi));
    return s;
  };
  auto* timeout = spin("Timeout", 1, 120, ReadGlobalInt(kSection, QStringLiteral("WaitSeconds"), 40));
  auto* cpu = spin("CPU", 1, 10000, ReadGlobalInt(kSection, QStringLiteral("CPUSharing"), 5));
  auto* slice = spin("TimeSlice", 1, 10000, ReadGlobalInt(kSection, QStringLiteral("CPUSleep"), 1));
  form->addRow(QStringLiteral("User name"), user);
  form->addRow(QStringLiteral("Password"), password);
  form->addRow(new QLabel(QStringLiteral("Use eSignal to set password")));
  form->addRow(QStringLiteral("Timeout"), timeout);
  form->addRow(new QLabel(QStringLiteral("New timeout will take effect the next time you start Qv.")));
  form->addRow(QStringLiteral("CPU"), cpu);
  form->addRow(QStringLiteral("Time Slice"), slice);
  form->addRow(new QLabel(QStringLiteral("(Only adjust if directed by Qv Support)")));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(form);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  WriteGlobalInt(kSection, QStringLiteral("WaitSeconds"), timeout->value());
  WriteGlobalInt(kSection, QStringLiteral("CPUSharing"), cpu->value());
  WriteGlobalInt(kSection, QStringLiteral("CPUSleep"), slice->value());
  // The CPU values work at once through the globals, while the timeout is read in
  // TESignal::Connect.
  QvGlobals.CPUSharing = cpu->value();
  QvGlobals.CPUSleep = slice->value();
  return true;
}

namespace esignal {

int32_t RequestESignalSeries(const QString& symbol, const QString& intervalText, int32_t barCount,
                             TDateTime& sessionStart, TDateTime& sessionEnd, int32_t& priceFormat,
                             TBuilderHandler quoteHandler, TBuilderHandler tickHandler,
                             TBuilderHandler barCloseHandler, TTemporaryBars& list, QChar intervalLetter,
                             int32_t numberOfDays, bool byDays)
{
  // Cleared first, so that each early return leaves defined values with the caller.
  sessionStart = sessionEnd = 0;
  priceFormat = 0;
  if (!EnsureESignalConnected())
    return -1;
  TSeriesRequest r;
  r.Symbol = symbol;
  r.BarCount = barCount;
  r.ByDays = byDays;
  r.NumberOfDays = numberOfDays;
  // Kind 1 is intraday, 3 weekly, 4 monthly and 2 everything else. An interval text that is no
  // number counts as 1 minute.
  switch (intervalLetter.unicode()) {
  case 'I': {
    bool ok = false;
    r.Kind = 1;
    r.Interval = intervalText.trimmed().toInt(&ok);
    if (!ok)
      r.Interval = 1;
    break;
  }
  case 'M':
  case 'm': r.Kind = 4, r.Interval = 1; break;
  case 'W':
  case 'w': r.Kind = 3, r.Interval = 1; break;
  default: r.Kind = 2, r.Interval = 1; break;
  }
  r.Adjust = true;
  QChar letter;
  if (!LookupESignalSymbol(r, letter))
    return -1;
  // Bars must fill the day without a rest: 60 passes, as 1440 / 60 is 24, while 7 leaves 5 minutes
  // over and is refused.
  if (r.AllDay && r.Kind == 1 && (r.Interval <= 0 || 1440 % r.Interval != 0)) {
    ShowMessageBox(QStringLiteral("For 24 hour data, intraday interval must divide a full day evenly.\n"
                                  "Choose another interval and try again."));
    return -1;
  }
  priceFormat = PriceTypeOfFormatLetter(letter);
  sessionStart = r.SessionStart;
  sessionEnd = r.SessionEnd;
  TESignal* facade = ESignal();
  if (!facade)
    return -1;
  // The handlers must be in place before the request starts, since the manager's symbols hold them
  // for the next series. They are moved, so the parameters are empty afterwards.
  facade->SetQuoteHandler(std::move(quoteHandler));
  facade->SetTickHandler(std::move(tickHandler));
  facade->SetBarCloseHandler(std::move(barCloseHandler));
  const int32_t id = facade->RequestSeries(r, list);
  // Bars were asked for but none came, so the open request is cancelled rather than left running
  // without an owner. With a bar count of 0 an empty list is a valid result.
  if (id > 0 && barCount > 0 && list.empty()) {
    facade->CancelRequest(id);
    return -1;
  }
  return id;
}

}  // namespace esignal
