#pragma once
// The portfolio manager program: its command line, its main window "Portfolio
// Manager" and its entry.

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <memory>

#include "portfolio/scanner/setstudiesform.h"

class QListWidget;
class QPushButton;
class TQvIniFile;

// Modes of the program: 0 portfolio window, 2 set-up scan, 3 alert scan.
enum TPortManMode : int { pmmPortfolios = 0, pmmSetupScan = 2, pmmAlertScan = 3 };

// The mode from the program's arguments (the program path first): the second
// parameter "SCAN" gives 2, "ALERTSCAN" 3, compared with case; anything else 0.
int PortManModeFromArguments(const QStringList& arguments);

class TfrmPortMan : public QMainWindow {
  Q_OBJECT
public:
  explicit TfrmPortMan(const QStringList& arguments, QWidget* parent = nullptr);
  ~TfrmPortMan() override;

  int Mode() const { return mode_; }
  bool ScanMode() const { return mode_ == pmmSetupScan || mode_ == pmmAlertScan; }
  QString HelpFile() const { return helpFile_; }

  int32_t GetChartCounter() const;
  void SetChartCounter(int32_t n);

  // The portfolios sorted by name; the selected one's number (0 when none).
  void LoadPortfolios();
  int32_t SelectedPortfolioNo() const;
  QString SelectedPortfolioName() const;
  bool SelectPortfolio(const QString& name);

  void OpenEditor(bool isNew);
  void DeleteSelected();
  void OpenAsciiSetup();
  // The scanner dialog in mode 1, 2 or 3, run modally.
  void OpenScanner(int mode);
  TfrmSetStudies* Scanner() const { return scanner_; }
  // What activation does in a scan mode: raises the open scanner or runs it.
  void ActivateScanMode();

  QListWidget* PortfolioList() const { return grdPortfolios_; }
  QPushButton* Button(const QString& objectName) const;

signals:
  // The window closed: the program ends.
  void Ended();

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  int mode_ = pmmPortfolios;
  QString helpFile_;
  std::unique_ptr<TQvIniFile> sequenceIni_;
  std::unique_ptr<TQvIniFile> portfolioIni_;
  QListWidget* grdPortfolios_ = nullptr;
  QPointer<TfrmSetStudies> scanner_;
  bool scanning_ = false;
};

// The application object: an exception escaping an event handler is shown in
// a message box and the loop goes on.
class TPortManApplication : public QApplication {
public:
  TPortManApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// The program entry: the main window, the log window, the loop.
int RunOstrel5(int argc, char** argv);
// The same on an application that exists (tests): the main window is shown in
// mode 0 and hidden in the scan modes, where the scanner starts from a timer.
std::unique_ptr<TfrmPortMan> StartOstrel5(const QStringList& arguments);
