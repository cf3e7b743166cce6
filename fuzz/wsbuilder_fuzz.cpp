// Workspace builders: the input holds a symbol list and, after its first NUL
// byte, a template file. Each symbol (at most a few) becomes a live workspace
// and a chart workspace of the group. Building never crashes and never writes
// outside the group folder; a written workspace holds the symbol unchanged and
// opens through the screen manager.

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <cstdint>

#include "core/files/xmlattr.h"
#include "core/log/messages.h"
#include "core/store/chartrec.h"
#include "fuzzsupport.h"
#include "shell/main/mainform.h"
#include "shell/screen/screenmanager.h"
#include "shell/workspace/makeworkspacefile.h"
#include "window/undomanager.h"

namespace {

QString gRoot;
QString gGroup;
TTessalineMainForm* gMain = nullptr;
int32_t gChartNo = 0;
QStringList gProblems;

void Settle()
{
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

// Every file under the root outside the group folder.
QStringList FilesOutsideGroup()
{
  QStringList files;
  QDirIterator it(gRoot, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    if (!f.startsWith(gGroup + '/'))
      files << f;
  }
  files.sort();
  return files;
}

// Without a template the built file holds only what the builder made: it opens
// without a problem; a template's own content may be reported by the reader.
void CheckOpens(const QString& file, const QString& symbol, bool live, bool withTemplate)
{
  pugi::xml_document doc;
  fuzz::Check(XmlLoadFile(file, doc), "a built workspace parses", file);
  const pugi::xml_node box = doc.child("Qv5").child("Workspace").child("chart").child("chartbox");
  if (live)
    fuzz::Check(XmlAttrStr(box, "symbol", QString()) == symbol, "the symbol reads back", symbol);
  gProblems.clear();
  fuzz::Check(gMain->ScreenManager()->OpenWorkspaceFile(file, false), "a built workspace opens", file);
  Settle();
  if (!withTemplate)
    fuzz::Check(gProblems.isEmpty(), "a built workspace opens without problems", gProblems.join('\n'));
  fuzz::Check(gMain->ScreenManager()->CloseWorkspace(), "the workspace closes");
  Settle();
}

}  // namespace

extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libQt6Gui.so\nleak:libfreetype.so\nleak:libharfbuzz.so\nleak:libfontconfig.so\n";
}

extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(*argc, *argv);
  gRoot = fuzz::Setup();
  SetUndoDir(gRoot + "undo/");
  SetMessageBoxResponder([](const TMessageRequest& r) {
    gProblems << r.text;
    return mrNo;
  });
  gGroup = gRoot + "Groups/Fuzz";
  QDir(gRoot).mkpath("Groups/Fuzz");
  QByteArray prices = "Date,Open,High,Low,Close,Volume,OpenInterest\n";
  for (int i = 0; i < 60; ++i)
    prices += QDate(2024, 1, 1).addDays(i).toString("yyyy-MM-dd").toLatin1() + ",10,11,9,10.5,100,0\n";
  fuzz::WriteFile(gRoot + "Daily.csv", prices);
  TChartRec r;
  r.SetName(QStringLiteral("Daily"));
  r.Type = QChar('D');
  r.Vendor = QStringLiteral("QVI");
  r.Dir = gRoot;
  r.File = QStringLiteral("Daily.csv");
  r.Insert();
  gChartNo = r.Key();
  gMain = new TTessalineMainForm;
  gMain->resize(1000, 700);
  gMain->show();
  Settle();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const qsizetype nul = bytes.indexOf('\0');
  const QByteArray list = nul < 0 ? bytes : bytes.left(nul);
  const QString tpl = gRoot + "input.tpl";
  QFile::remove(tpl);
  if (nul >= 0)
    fuzz::WriteFile(tpl, bytes.mid(nul + 1));
  QDir(gGroup).removeRecursively();
  QDir(gRoot).mkpath("Groups/Fuzz");

  int done = 0;
  for (QString symbol : QString::fromUtf8(list).split('\n')) {
    if (done++ >= 4)
      break;
    symbol = symbol.trimmed();
    if (symbol.startsWith('='))
      symbol.remove(0, 1);
    const qsizetype colon = symbol.indexOf(':');
    const QString liveName = WorkspaceFileNameOf(colon < 0 ? symbol : symbol.mid(colon + 1));
    QStringList outside = FilesOutsideGroup();
    const bool live = MakeLiveWorkspace(gGroup, symbol, 100, false, "5", "Daily", "None", "", tpl);
    fuzz::Check(FilesOutsideGroup() == outside, "nothing is written outside the group", symbol);
    if (live)
      CheckOpens(gGroup + '/' + liveName + ".qvw", symbol, true, nul >= 0);
    outside = FilesOutsideGroup();
    const bool chart = MakeChartWorkspace(gGroup, symbol, gChartNo, tpl);
    fuzz::Check(FilesOutsideGroup() == outside, "nothing is written outside the group", symbol);
    if (chart)
      CheckOpens(gGroup + '/' + WorkspaceFileNameOf(symbol) + ".qvw", symbol, false, nul >= 0);
  }
  return 0;
}
