#pragma once
// A temporary installation root for a benchmark: db/ and bin/ folders, a small
// holiday file, and chart records of generated price files. TESSALINE_ROOT points
// at it while it lives.

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>

#include "chart/box/chartbox.h"
#include "window/chartboxlayers.h"
#include "core/store/chartrec.h"
#include "tools/pricegen/pricegenerator.h"

class TBenchRoot {
public:
  TBenchRoot()
  {
    if (!dir_.isValid())
      return;
    qputenv("TESSALINE_ROOT", dir_.path().toUtf8());
    QDir(dir_.path()).mkpath("db");
    QDir(dir_.path()).mkpath("bin");
    QFile holidays(dir_.path() + "/Holidays.Qv");
    ok_ = holidays.open(QIODevice::WriteOnly) && holidays.write("20101224\n20101231\n") >= 0;
  }
  bool Ok() const { return ok_; }
  QString Path() const { return dir_.path(); }

  // The installation's settings file (VuZezo.Ini) holding just the text.
  bool WriteSettings(const QByteArray& text) const
  {
    QFile ini(dir_.path() + "/VuZezo.Ini");
    return ok_ && ini.open(QIODevice::WriteOnly) && ini.write(text) == text.size();
  }

  // Generates the file and adds its chart record ("QVI"); the record's key, or 0.
  int32_t AddChart(const QString& name, const QString& file, char type,
                   const TPriceGenOptions& options)
  {
    if (!ok_ || !WritePriceFile(options, (dir_.path() + "/" + file).toStdString()))
      return 0;
    TChartRec r;
    r.SetName(name);
    r.Type = QChar(type);
    r.Vendor = "QVI";
    r.Dir = dir_.path();
    r.File = file;
    r.Insert();
    return r.Key();
  }

private:
  QTemporaryDir dir_;
  bool ok_ = false;
};

// A chart box of width x height pixels showing the chart's first bars; null
// when the chart cannot be opened.
inline std::unique_ptr<TQvChartBox> OpenChartBox(int32_t chartNo, int32_t bars, int width, int height)
{
  auto box = std::make_unique<TQvChartBox>();
  box->resize(width, height);
  if (chartNo <= 0 || box->CreateChart(chartNo, QChar(' '), 0, bars, 0) != 0)
    return nullptr;
  return box;
}

// main() of a benchmark program that paints widgets: an offscreen application
// around the registered benchmarks.
inline int RunWidgetBenchmarks(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InstallChartBoxLayers();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
