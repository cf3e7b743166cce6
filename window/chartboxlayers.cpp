/*
 * Connects the chart box with the drawing, swing and live feed code through one layers object. The
 * box calls the virtual methods of TProgramLayers, which forward to free functions or to the box's
 * own line set. MakeParts supplies the objects that the other methods work on. Installation has to
 * come before the chart boxes are created, as the chart window does it.
 */
#include "window/chartboxlayers.h"

#include "feeds/esignal/chartliveesignal.h"
#include "feeds/ib/chartliveib.h"
#include "feeds/quotecom/chartlivequotecom.h"

#include <memory>

#include "chart/box/boxlayers.h"
#include "chart/box/chartbox.h"
#include "drawing/lineset.h"
#include "drawing/tools/text/texttools.h"
#include "drawing/linetool.h"
#include "drawing/objects/daylines.h"
#include "drawing/wavebands/wavebands.h"
#include "timing/dialogs/swingdialogs.h"
#include "timing/matrix/matrixcycles.h"
#include "timing/swings/boxswingcommands.h"

namespace {

class TProgramLayers : public TChartBoxLayers {
public:
  void MakeParts(TQvChartBox& box) override
  {
    box.SetMainLineSet(std::make_unique<TLineSet>(box.View()));
    box.SetWaveBands(std::make_unique<TWaveBands>(&box));
    box.SetMatrixCycles(std::make_unique<TMatrixCycleManager>(&box));
    InstallSwingDialogs();
    // A new box starts with automatic swings; manual ones come later through UseManualSwings or a
    // conversion.
    UseAtrSwingsOn(box);
  }

  void ReleaseView(TChartView* view) override
  {
    // The current drawing tool is shared by the program and points to a view. It is freed when
    // that view goes, or it would keep a dangling pointer; a tool working on another view is left
    // alone.
    if (const TLineTool* tool = CurrentLineTool(); tool && tool->View() == view)
      FreeCurrentLineTool();
  }

  void UseAtrSwings(TQvChartBox& box) override { UseAtrSwingsOn(box); }
  void UseManualSwings(TQvChartBox& box) override { UseManualSwingsOn(box); }
  void SelectPrimary(TQvChartBox& box, int32_t key) override { SelectPrimaryOn(box, key); }
  void SelectReference(TQvChartBox& box, int32_t key) override { SelectReferenceOn(box, key); }
  void ClosePrimary(TQvChartBox& box) override { ClosePrimaryOn(box); }
  void CloseReference(TQvChartBox& box) override { CloseReferenceOn(box); }
  bool EnsureManualSwings(TQvChartBox& box) override { return EnsureManualSwingsOn(box, Asker()); }
  bool IsPivotAtHotBar(TQvChartBox& box, bool primary) override
  {
    return IsPivotAtHotBarOn(box, primary, Asker());
  }
  void TogglePivotAtHotBar(TQvChartBox& box, bool primary, float price) override
  {
    TogglePivotAtHotBarOn(box, primary, price, Asker());
  }
  void EditSwingKey(TQvChartBox& box, QChar key, bool primary) override
  {
    EditSwingKeyOn(box, key, primary, Asker());
  }

  void LabelSwings(TQvChartBox& box, bool lows, bool highs) override { LabelSwingPivots(&box, lows, highs); }

  void BuildDayProjection(TQvChartBox& box) override
  {
    // Building needs both the line set and a chart. The leading :: is required, because the method
    // of the same name hides the free function.
    if (TLineSet* set = box.MainLineSet<TLineSet>(); set && box.Chart())
      ::BuildDayProjection(*set, *box.Chart(), box.View());
  }
  void BuildDailyPivots(TQvChartBox& box) override
  {
    if (TLineSet* set = box.MainLineSet<TLineSet>(); set && box.Chart())
      ::BuildDailyPivots(*set, *box.Chart(), box.View());
  }
  void RemoveDayProjection(TQvChartBox& box) override
  {
    // Removing works on the drawn objects alone, so unlike building it needs no chart.
    if (TLineSet* set = box.MainLineSet<TLineSet>())
      set->RemoveLastDayProjections();
  }
  void RemoveDailyPivots(TQvChartBox& box) override
  {
    if (TLineSet* set = box.MainLineSet<TLineSet>())
      set->RemovePreviousDayLevels();
  }

private:
  // The conversion question: the "Swing updates" dialog unless a box asker is set.
  static TQvChartBox::TConvertSwingsAsker Asker()
  {
    // Looked up at each call, so an asker set on the box class later takes effect at the next
    // swing command.
    if (const TQvChartBox::TConvertSwingsAsker& set = TQvChartBox::ConvertSwingsAsker())
      return set;
    return &AskConvertToManualSwings;
  }
};

}  // namespace

void InstallChartBoxLayers()
{
  // Layers that are already installed stay in place, since replacing them would destroy an object
  // that existing boxes may use. The feed registrations below run on each call.
  if (!ChartBoxLayers())
    SetChartBoxLayers(std::make_unique<TProgramLayers>());
  RegisterESignalLiveCharts();
  RegisterIBLiveCharts();
  RegisterQuoteComLiveCharts();
}
