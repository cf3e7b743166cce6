// The chart window's workspace element "chart" and the elements inside it:
// "chartbox" (with its "swings", "gentick", "lineSet" and "chartOverlays",
// whose overlays are painted with the chart), "indicators",
// "timeStudies", "update" and "state". The input is an XML file; a "chart"
// document element is loaded as it is, any other element is put in its place
// in a "chart" element over the fixture chart. Loading never crashes and a
// refusal gives a reason; a window that loaded is shown and painted, saves the
// same XML twice, the saved element loads into a fresh window, and that window
// saves the same XML.
//
// The fixture (a scratch root with one chart record over a small daily price
// file) is built once; each input costs two or three windows.

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "analysis/qvanalysis.h"
#include "chart/box/chartbox.h"
#include "chart/box/timestudybox.h"
#include "window/panes/panearea.h"
#include "window/panes/timestudymanager.h"
#include "window/chartchildwindow.h"
#include "window/undomanager.h"
#include "core/files/xmlattr.h"
#include "core/log/messages.h"
#include "core/store/chartrec.h"
#include "fuzzsupport.h"
#include "timing/swings/swingsmanager.h"

namespace {

QString gRoot;
int32_t gChartNo = 0;

// A swings manager without swing files: what the "swings" element holds is the
// primary and reference degree.
class TFuzzSwings : public TSwingsManager {
public:
  TFuzzSwings(TQvChartBox* box, TQvState* state) : TSwingsManager(box, state) { SizeDegrees(2); }
  void Load() override {}
  int32_t PrimaryId() const override { return 0; }
  int32_t ReferenceId() const override { return 0; }
  void DefaultSeries(int32_t& p, int32_t& r) override { p = r = -1; }
  void SelectPrimary(int32_t) override {}
  void SelectReference(int32_t) override {}
  void ClearPrimary() override {}
  void ClearReference() override {}
  bool HasPrimary() const override { return false; }
  bool HasReference() const override { return false; }
  int32_t FirstSeries() const override { return 1; }
  int32_t LastSeries() const override { return 2; }
  int32_t LastSwingIndex(int32_t) const override { return -1; }
  TSwingPoint GetSwing(int32_t, int32_t) const override { return TSwingPoint(); }
  const TBar* SwingBar(int32_t, int32_t) const override { return nullptr; }
};

QByteArray PriceFile(int bars)
{
  QByteArray text = "Date,Open,High,Low,Close,Volume,OpenInterest\n";
  int day = 0;
  for (int i = 0; i < bars; ++i, ++day) {
    if (day % 7 == 5)
      day += 2;  // weekdays only
    const QDate d = QDate(2024, 1, 1).addDays(day);
    const double c = 100 + (i % 17) - (i % 5) * 0.75;
    text += d.toString("yyyy-MM-dd").toLatin1() +
            QString::asprintf(",%.2f,%.2f,%.2f,%.2f,%d,0\n", c - 0.5, c + 1.25, c - 1.5, c, 1000 + i)
                .toLatin1();
  }
  return text;
}

std::string Text(const pugi::xml_node& node)
{
  std::ostringstream out;
  node.print(out, "", pugi::format_raw);
  return out.str();
}

// A window as the chart opener makes it: with its panes and a swings manager.
std::unique_ptr<TChartChildWindow> NewWindow()
{
  auto w = std::make_unique<TChartChildWindow>();
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->resize(640, 480);
  InstallTimeStudyPanes(*w);
  TQvChartBox* box = w->ChartBox();
  box->SetSwingsManager(std::make_unique<TFuzzSwings>(box, &box->State()));
  return w;
}

// Loads the element; an exception out of the loader is a failure.
bool Load(TChartChildWindow& w, const pugi::xml_node& element, QString& reason)
{
  try {
    return w.LoadFromXml(element, false, reason);
  } catch (const std::exception& e) {
    fuzz::Fail("loading raised", QString::fromUtf8(e.what()));
  }
}

// The "chart" element of the input: the document element when it is one,
// otherwise a chart over the fixture with the input element in its place.
pugi::xml_node ChartElement(const pugi::xml_document& input, pugi::xml_document& wrapper)
{
  const pugi::xml_node e = input.document_element();
  if (!e || std::string(e.name()) == "chart")
    return e;
  pugi::xml_node chart = wrapper.append_child("chart");
  const std::string name = e.name();
  if (name == "chartbox") {
    chart.append_copy(e);
    return chart;
  }
  pugi::xml_node box = chart.append_child("chartbox");
  XmlSetAttrInt(box, "chartNumber", gChartNo);
  if (name == "swings" || name == "gentick" || name == "lineSet" || name == "chartOverlays")
    box.append_copy(e);
  else
    chart.append_copy(e);
  return chart;
}

// The window's "chart" element as text.
std::string Saved(TChartChildWindow& w)
{
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("workspace");
  fuzz::Check(w.SaveToXml(root), "a loaded window saves");
  return Text(root.child("chart"));
}

// Shows the window and paints it with every box, as the screen would.
void Paint(TChartChildWindow& w)
{
  w.show();
  QImage image(w.size(), QImage::Format_RGB32);
  w.render(&image);
  w.hide();
}

// A fresh window loaded from saved text; it must load.
std::unique_ptr<TChartChildWindow> Reload(const std::string& text)
{
  pugi::xml_document doc;
  fuzz::Check(bool(doc.load_string(text.c_str())), "a saved element parses");
  std::unique_ptr<TChartChildWindow> w = NewWindow();
  QString reason;
  fuzz::Check(Load(*w, doc.document_element(), reason), "a saved window loads again", reason);
  Paint(*w);
  return w;
}

void DropDeferred()
{
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

// Qt keeps its font engines and glyph caches (through freetype and harfbuzz)
// to the end of the process; they are not leaks of an input.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libQt6Gui.so\nleak:libfreetype.so\nleak:libharfbuzz.so\nleak:libfontconfig.so\n";
}

extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(*argc, *argv);
  gRoot = fuzz::Setup();
  SetUndoDir(gRoot + "undo");
  // Boxes are answered at once (a question with Cancel) instead of waiting for a click.
  SetMessageBoxResponder([](const TMessageRequest&) { return mrCancel; });
  RegisterChartIndicatorKinds();
  fuzz::WriteFile(gRoot + "corn.csv", PriceFile(120));
  TChartRec r;
  r.SetName(QStringLiteral("Corn"));
  r.Type = QChar('D');
  r.Vendor = QStringLiteral("QVI");
  r.Dir = gRoot;
  r.File = QStringLiteral("corn.csv");
  r.Insert();
  gChartNo = r.Key();

  // One window loaded and saved first: fonts and caches Qt makes once are not
  // taken for leaks of the first inputs.
  pugi::xml_document warm;
  pugi::xml_node chart = warm.append_child("chart");
  pugi::xml_node box = chart.append_child("chartbox");
  XmlSetAttrInt(box, "chartNumber", gChartNo);
  chart.append_child("timeStudies").append_child("adx");
  chart.append_child("indicators").append_child("ma");
  {
    std::unique_ptr<TChartChildWindow> w = NewWindow();
    QString reason;
    fuzz::Check(Load(*w, chart, reason), "the fixture chart opens", reason);
    Saved(*w);
  }
  DropDeferred();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString path = gRoot + "input.xml";
  fuzz::WriteFile(path, bytes);
  pugi::xml_document input;
  if (!XmlLoadFile(path, input))
    return 0;
  pugi::xml_document wrapper;
  const pugi::xml_node element = ChartElement(input, wrapper);
  if (!element)
    return 0;

  {
    std::unique_ptr<TChartChildWindow> w = NewWindow();
    QString reason;
    if (!Load(*w, element, reason)) {
      fuzz::Check(!reason.isEmpty(), "a refused element gives a reason");
      fuzz::Check(w->Chart() == nullptr, "a refused element opens no chart");
    } else {
      // Panes left without an analysis (an unknown pane name) are not written,
      // and the window numbers of the panes after them close up: the element is
      // then the same from its second save on.
      bool everyPaneSaves = true;
      const TTimeStudyManager& panes = static_cast<TTimeStudyPaneArea*>(w->PaneArea())->Manager();
      for (int i = 0; i < panes.PaneCount(); ++i)
        everyPaneSaves = everyPaneSaves && panes.Pane(i)->Analysis() != nullptr;
      Paint(*w);

      std::string first = Saved(*w);
      std::string second = Saved(*w);
      fuzz::Check(first == second, "a window saves the same twice",
                  QString::fromStdString(first + "\n--- then\n" + second));
      std::unique_ptr<TChartChildWindow> back = Reload(first);
      std::string again = Saved(*back);
      if (!everyPaneSaves) {
        first = again;
        back = Reload(first);
        again = Saved(*back);
      }
      fuzz::Check(first == again, "a saved window saves the same after loading",
                  QString::fromStdString(first + "\n--- saved again as\n" + again));
    }
  }
  DropDeferred();
  return 0;
}
