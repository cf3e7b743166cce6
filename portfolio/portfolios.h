#pragma once
// Portfolios: rows of Portfols.cds, the charts of one portfolio in Charts.cds,
// deleting a portfolio with everything that hangs on its charts, the chart-number
// counter of QV.INI [sequence] and the saves of the portfolio editor.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "core/store/chartrec.h"
#include "core/store/tabrec.h"

class TDataSet;

constexpr int kPortfolioNameWidth = 24;

class TPortfolioRec : public TQvTabRec {
public:
  static std::unique_ptr<TPortfolioRec> CreateByKey(int32_t portfolioNo);

  void ReadFields(const TDataSet& dataset) override;
  void WriteFields(TDataSet& dataset) const override;
  QString KeyFieldName() const override { return QStringLiteral("PortfolioNo"); }
  // A new row under a number never given before; an empty name is refused.
  void Insert() override;
  // In one transaction: every chart of the portfolio with its swing sets,
  // pivots and histograms, then the portfolio's row. Nothing changes when a
  // step fails (the error is raised).
  void Delete() override;

  // The stored charts of the portfolio, in table order.
  static std::vector<std::unique_ptr<TChartRec>> GetCharts(int32_t portfolioNo);
  // The number of the portfolio with that name (without case, cut to 24); 0 when none.
  static int32_t FindByName(const QString& name);

protected:
  QString TableFile() const override;
};

// Called inside a portfolio delete's transaction once a chart's swing sets and
// histograms are gone, before its row is; a test's hook may raise there.
void SetPortfolioDeleteStepHook(std::function<void(int32_t chartNo)> hook);

// The charts of one portfolio, by name, and its record.
class TPortFolio {
public:
  TPortFolio();  // empty: a record with no key
  explicit TPortFolio(int32_t portfolioNo);
  virtual ~TPortFolio() = default;

  void Load(int32_t portfolioNo);
  void FreeCharts() { charts_.clear(); }
  int32_t PortfolioNo() const { return rec_->Key(); }
  int Count() const { return int(charts_.size()); }
  TChartRec* Chart(int index) const { return charts_[size_t(index)].get(); }
  int IndexOf(const QString& name) const;
  QString GetName() const { return rec_->Name(); }
  void SetName(const QString& name) { rec_->SetName(name); }
  TPortfolioRec& Record() { return *rec_; }

protected:
  std::unique_ptr<TPortfolioRec> rec_;
  std::vector<std::unique_ptr<TChartRec>> charts_;
};

// The portfolio of a row of Portfols.cds (its number and name).
class TQvPortfolio : public TPortFolio {
public:
  TQvPortfolio(int32_t portfolioNo, const QString& name);
  // Asks first; true when the portfolio was deleted.
  bool Delete();

private:
  int32_t rowNo_;
  QString rowName_;
};

// "Portfolio - [" + the name without surrounding blanks + "]".
QString PortfolioCaption(const QString& name);

// QV.INI [sequence] "charts": the highest chart number given so far.
int32_t GetChartCounter();
void SetChartCounter(int32_t n);
// At start: the counter becomes the highest stored chart number when that is
// higher; it is never lowered.
void ResyncChartCounter();

// The interval letter under which a chart is stored: "D" for TC4, "I" for GT,
// else the file's own ("T" counts as "I"); null when the file does not open.
QChar ChartPeriodOf(const TChartRec& chart);

// Adds copies of the charts as new rows of the portfolio, each under a chart
// number taken in the transaction that writes its row. A chart that cannot be
// added takes no number and is named in failures ("Unable to add chart: "), once.
// The counter is written back with the highest number given. The added charts
// get their numbers and portfolio.
void AddChartsToStore(const std::vector<TChartRec*>& charts, int32_t portfolioNo, QStringList& failures);

// "Save Portfolio": deletes the stored charts (with their data) whose names are
// no longer listed and adds the listed names the portfolio does not have.
void SavePortfolioCharts(int32_t portfolioNo, const std::vector<TChartRec*>& listed, QStringList& failures);

// "Save Portfolio As..." onto `name`: a new name gets a new row; an existing
// name (found without case), the edited portfolio's own or another's, has its
// stored charts deleted with their data. The listed charts are then stored as
// new rows under that portfolio's number, which is returned; the edited
// portfolio keeps its stored charts when another name was given.
int32_t SavePortfolioAs(const QString& name, const std::vector<TChartRec*>& listed,
                        QStringList& failures);

// Adds text to the list unless it is there.
void AddFailureOnce(QStringList& failures, const QString& text);
