// The alert file "alerts.qv": the input is loaded as the alert list's file.
// Loading never crashes and never writes the file; the alerts read are
// evaluated on a bar, saved, and the saved file loads back to the same alerts.

#include <QApplication>
#include <cstdint>
#include <memory>

#include "core/data/bar.h"
#include "core/log/messages.h"
#include "feeds/alertlist.h"
#include "fuzzsupport.h"

namespace {

QString gRoot;

QString Describe(const TAlertList& list)
{
  QString text;
  for (int i = 0; i < list.Count(); ++i) {
    const TAlert& a = *list.Item(i);
    text += a.ElementName() + '|' + a.Symbol() + '|' + a.Interval() + '|' + a.Formula() + '|' +
            a.UserFormula() + '|' + a.Comment() + '|' + a.Sound() + '|' + a.Scenario() + '|' +
            QString::number(a.Status()) + '|' + a.TriggerTimeText() + '\n';
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(*argc, *argv);
  gRoot = fuzz::Setup();
  SetMessageBoxResponder([](const TMessageRequest&) { return mrCancel; });
  // The namespace is made before the first input.
  AlertNamespace();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString path = gRoot + "alerts.qv";
  const QString copy = gRoot + "saved.qv";
  fuzz::WriteFile(path, bytes);
  QFile::remove(path + ".bad");
  QString before;
  {
    TAlertList list(nullptr, false, path);
    list.SetPopUp(false);
    fuzz::Check(fuzz::ReadFile(path) == bytes, "loading leaves the file as it was");
    TBar bar;
    bar.Date = 46000.5;
    bar.Open = bar.High = bar.Low = bar.Close = 100;
    bar.Number = 2;
    for (int i = 0; i < list.Count(); ++i)
      list.Item(i)->NewBar(list.Item(i)->Symbol(), list.Item(i)->Interval(), nullptr);
    list.NewBar(QStringLiteral("ES"), QStringLiteral("D"), nullptr, bar);
    before = Describe(list);
    QFile::remove(copy);
    fuzz::Check(QFile::copy(path, copy) || !QFile::exists(path), "the input copies");
  }
  // The queued trigger calls find their list gone.
  QCoreApplication::processEvents();
  {
    TAlertList list(nullptr, false, copy);
    list.SetPopUp(false);
    if (list.Count() > 0) {
      fuzz::Check(list.Save(), "the alerts read save");
      TAlertList again(nullptr, false, copy);
      fuzz::Check(Describe(again) == Describe(list), "saved alerts load back the same",
                  Describe(list) + "\n--- became\n" + Describe(again));
    }
  }
  (void)before;
  return 0;
}
