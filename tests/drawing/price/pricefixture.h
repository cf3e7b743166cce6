#pragma once
// A chart of 20 daily bars with primary swings at bars 1 (L 100), 4 (H 130),
// 9 (L 105), 11 (H 125), 16 (L 95) and 20 (H 120), bar highs and lows half a
// point around the close; every message box is noted and answered.

#include <QStringList>

#include "chart/box/chartbox.h"
#include "core/log/messages.h"
#include "drawing/drawingfixture.h"
#include "drawing/tools/price/pricetools.h"
#include "support/testsupport.h"
#include "timing/swingsfixture.h"

class PriceToolTest : public TDrawingFixture {
protected:
  void SetUp() override
  {
    FreeCurrentLineTool();
    const std::vector<THLC> turns = Turns();
    Open(WeekdayBars(turns), 420, 300);
    view = box_->View();
    auto m = std::make_unique<TTestSwingsManager>(box_.get(), &box_->State());
    TSwingParams p;
    p.SwingPct = 5;
    p.MinBars = 1;
    m->primary = TSwings::CreateFromDefinition(box_->Chart(), chartNo_, QChar('D'), p);
    manager = m.get();
    box_->SetSwingsManager(std::move(m));
    previous_ = SetMessageBoxResponder([this](const TMessageRequest& r) {
      shown << r.text;
      return answer;
    });
  }
  void TearDown() override { SetMessageBoxResponder(previous_); }

  // Writes one Fibonacci section with the usual four ratios selected.
  void WriteSection(const char* section, const char* extra = "")
  {
    root_.WriteFile("VuZezo.Ini", QString("[%1]\nR1=1,0.382\nR2=1,0.500\nR3=1,0.618\nR4=0,0.786\n"
                                          "R5=1,1.000\n%2")
                                    .arg(section, extra)
                                    .toUtf8());
  }

  uint8_t Click(TLineTool& tool, int bar, float price)
  {
    tool.MouseMove(X(bar), Y(price), false);
    return tool.MouseClick(X(bar), Y(price), false);
  }

  TLineSet* LastSet() const
  {
    TLineSet* main = box_->MainLineSet();
    return main->Count() ? dynamic_cast<TLineSet*>(main->Item(main->Count() - 1)) : nullptr;
  }

  // Prices of the members with a ratio above 0, in member order.
  static std::vector<float> LevelPrices(const TLineSet& set)
  {
    std::vector<float> out;
    for (int i = 0; i < set.Count(); ++i)
      if (auto* p = dynamic_cast<TPrice*>(set.Item(i)); p && p->Value() > 0)
        out.push_back(p->Price1());
    return out;
  }
  static std::vector<float> ReferencePrices(const TLineSet& set)
  {
    std::vector<float> out;
    for (int i = 0; i < set.Count(); ++i)
      if (auto* p = dynamic_cast<TPrice*>(set.Item(i)); p && p->Value() == 0)
        out.push_back(p->Price1());
    return out;
  }

  TTestSwingsManager* manager = nullptr;
  QStringList shown;
  int answer = mrYes;
  TMessageBoxResponder previous_;
};

