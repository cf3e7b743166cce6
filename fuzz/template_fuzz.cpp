// Chart templates ("*.tpl"): the input file is applied to a window over the
// fixture chart that already has a pane and an indicator. Applying never
// crashes; a refused file leaves the window's element and the file as they
// were. A window that took the template is painted and saves a template, which
// applies to a fresh window.

#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QImage>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "analysis/qvanalysis.h"
#include "chart/box/chartbox.h"
#include "core/files/xmlattr.h"
#include "core/log/messages.h"
#include "core/store/chartrec.h"
#include "fuzzsupport.h"
#include "window/chartchildwindow.h"
#include "window/panes/panearea.h"
#include "window/panes/timestudymanager.h"
#include "window/undomanager.h"

namespace {

QString gRoot;
int32_t gChartNo = 0;

QByteArray PriceFile(int bars)
{
  QByteArray text = "Date,Open,High,Low,Close,Volume,OpenInterest\n";
  QDate d(2024, 1, 1);
  for (int i = 0; i < bars; ++i, d = d.addDays(d.dayOfWeek() == 5 ? 3 : 1)) {
    const double c = 50 + (i % 13) - (i % 4) * 0.5;
    text += d.toString("yyyy-MM-dd").toLatin1() +
            QString::asprintf(",%.2f,%.2f,%.2f,%.2f,%d,0\n", c - 0.25, c + 1, c - 1, c, 500 + i).toLatin1();
  }
  return text;
}

// A window over the fixture chart with one pane and a moving average.
std::unique_ptr<TChartChildWindow> NewWindow()
{
  auto w = std::make_unique<TChartChildWindow>();
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->resize(640, 480);
  TTimeStudyManager& panes = InstallTimeStudyPanes(*w);
  TOpenChartRequest r;
  r.ChartNumber = gChartNo;
  r.ChartType = QChar('D');
  fuzz::Check(w->OpenChart(r), "the fixture chart opens");
  pugi::xml_document doc;
  doc.load_string("<timeStudies><rsi/></timeStudies>");
  panes.LoadFromXml(doc.first_child(), w->ChartBox()->View());
  doc.load_string("<indicators><ma/></indicators>");
  w->LoadIndicators(doc.first_child());
  return w;
}

std::string Saved(TChartChildWindow& w)
{
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("workspace");
  fuzz::Check(w.SaveToXml(root), "the window saves");
  std::ostringstream out;
  root.child("chart").print(out, "", pugi::format_raw);
  return out.str();
}

void Paint(TChartChildWindow& w)
{
  w.show();
  QImage image(w.size(), QImage::Format_RGB32);
  w.render(&image);
  w.hide();
}

bool Apply(TChartChildWindow& w, const QString& path)
{
  try {
    return w.ApplyTemplate(path);
  } catch (const std::exception& e) {
    fuzz::Fail("applying raised", QString::fromUtf8(e.what()));
  }
}

void DropDeferred() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

// Qt's font engines and glyph caches live to the end of the process.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libQt6Gui.so\nleak:libfreetype.so\nleak:libharfbuzz.so\nleak:libfontconfig.so\n";
}

extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Kept to the end of the process: Qt's globals go before exit handlers run.
  new QApplication(*argc, *argv);
  gRoot = fuzz::Setup();
  SetUndoDir(gRoot + "undo");
  SetMessageBoxResponder([](const TMessageRequest&) { return mrCancel; });
  RegisterChartIndicatorKinds();
  fuzz::WriteFile(gRoot + "wheat.csv", PriceFile(150));
  TChartRec r;
  r.SetName(QStringLiteral("Wheat"));
  r.Type = QChar('D');
  r.Vendor = QStringLiteral("QVI");
  r.Dir = gRoot;
  r.File = QStringLiteral("wheat.csv");
  r.Insert();
  gChartNo = r.Key();
  {
    // Caches Qt fills once are made before the first input.
    std::unique_ptr<TChartChildWindow> w = NewWindow();
    Paint(*w);
    Saved(*w);
  }
  DropDeferred();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString path = gRoot + "input.tpl";
  fuzz::WriteFile(path, bytes);
  {
    std::unique_ptr<TChartChildWindow> w = NewWindow();
    const std::string before = Saved(*w);
    const bool applied = Apply(*w, path);
    fuzz::Check(fuzz::ReadFile(path) == bytes, "applying leaves the file as it was");
    if (!applied) {
      const std::string after = Saved(*w);
      fuzz::Check(after == before, "a refused template changes nothing",
                  QString::fromStdString(before + "\n--- became\n" + after));
    } else {
      Paint(*w);
      const QString again = gRoot + "again.tpl";
      fuzz::Check(w->SaveTemplate(again), "a window saves its template");
      std::unique_ptr<TChartChildWindow> other = NewWindow();
      fuzz::Check(Apply(*other, again), "a saved template applies");
      Paint(*other);
    }
  }
  DropDeferred();
  return 0;
}
