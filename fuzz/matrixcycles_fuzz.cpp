// Matrix-cycle files: the input up to its first "\n--\n" is the anchor template
// (also read as the "lunar" template), the rest a market's cycle file. Every
// layer loads without a crash, its kinds alternate, a double inversion changes
// nothing, and the workspace element reads back the same points.

#include <QString>
#include <cstdint>
#include <pugixml.hpp>

#include "fuzzsupport.h"
#include "timing/matrix/matrixcycles.h"

namespace {
QString gRoot;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  gRoot = fuzz::Setup();
  QDir().mkpath(gRoot + "MatrixCycles/Templates");
  QDir().mkpath(gRoot + "MatrixCycles/Markets/M");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const qsizetype cut = input.indexOf("\n--\n");
  const QByteArray anchors = cut < 0 ? input : input.left(cut);
  const QByteArray cycles = cut < 0 ? QByteArray() : input.mid(cut + 4);
  for (int n = 1; n <= 4; ++n) {
    fuzz::WriteFile(gRoot + QStringLiteral("MatrixCycles/Templates/MT%1").arg(n), anchors);
    fuzz::WriteFile(gRoot + QStringLiteral("MatrixCycles/Markets/M/Cycle%1.mc").arg(n), cycles);
  }
  fuzz::WriteFile(gRoot + "MatrixCycles/Templates/T", anchors);

  TMatrixCycleManager m(nullptr);
  m.LoadFiles(QStringLiteral("T"), QStringLiteral("M"));
  for (int i = 0; i < m.LayerCount(); ++i) {
    TMatrixCycle* layer = m.Layer(i);
    layer->Selected = true;
    const auto& p = layer->Points();
    if (layer != m.TemplateLayer())
      for (size_t k = 1; k < p.size(); ++k)
        fuzz::Check(p[k]->High != p[k - 1]->High, "kinds alternate");
    if (!p.empty()) {
      TMatrixDataPoint* first = p[p.size() / 2].get();
      first->Invert();
      first->Invert();
      for (const auto& q : p)
        fuzz::Check(!q->Flipped && !q->Inverted && !q->StaticInversion, "a double inversion changes nothing");
      first->Invert();
    }
  }

  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("chartbox");
  m.SaveToXml(root);
  TMatrixCycleManager again(nullptr);
  again.LoadFromXml(root.child("MatrixCycles"));
  for (int i = 0; i < m.LayerCount(); ++i) {
    fuzz::Check(again.Layer(i)->Points().size() == m.Layer(i)->Points().size(), "the same points");
    fuzz::Check(again.Layer(i)->Selected, "selection read back");
  }
  return 0;
}
