#pragma once
// A paged device for print tests: a PDF writer that writes nothing and notes
// every text painted on it, in order, with the page it fell on.

#include <QPaintEngine>
#include <QPdfWriter>
#include <QStringList>
#include <QTextItem>
#include <vector>

class TPrintRecorder : public QPdfWriter {
public:
  explicit TPrintRecorder(const QString& unusedPath) : QPdfWriter(unusedPath) {}

  bool newPage() override
  {
    ++page_;
    return true;
  }

  QStringList texts;
  std::vector<int> pages;
  std::vector<double> lines;  // the baseline of each text

protected:
  QPaintEngine* paintEngine() const override { return &engine_; }

private:
  class TEngine : public QPaintEngine {
  public:
    explicit TEngine(TPrintRecorder* owner) : QPaintEngine(AllFeatures), owner_(owner) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    // Shapes are ignored; the base forms would call each other without end.
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
      owner_->texts << item.text();
      owner_->lines.push_back(p.y());
      owner_->pages.push_back(owner_->page_);
    }
    Type type() const override { return User; }

  private:
    TPrintRecorder* owner_;
  };

  mutable TEngine engine_{this};
  int page_ = 0;
};
