// Workspace files: the writer and the reader of the screen manager.

#include <QApplication>
#include <QFileInfo>
#include <QTabBar>
#include <memory>

#include "core/files/xmlattr.h"
#include "core/log/logform.h"
#include "core/log/messagebox.h"
#include "core/settings/qvinifile.h"
#include "core/widgets/busycursor.h"
#include "shell/main/mainform.h"
#include "shell/mdi/mdibaseform.h"
#include "shell/screen/screenmanager.h"
#include "shell/workspace/progressform.h"

namespace {

// Locks the main window's drawing for its lifetime.
class TUpdateLock {
public:
  // A null widget is allowed. was_ remembers whether drawing was on, so an inner lock, or a window
  // locked elsewhere, is not switched on too early by the destructor.
  explicit TUpdateLock(QWidget* w) : w_(w), was_(w && w->updatesEnabled())
  {
    if (w_)
      w_->setUpdatesEnabled(false);
  }
  ~TUpdateLock()
  {
    if (w_ && was_)
      w_->setUpdatesEnabled(true);
  }

private:
  QWidget* w_;
  bool was_;
};

// Sets a flag while it lives.
class TFlagGuard {
public:
  explicit TFlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
  // Runs on early returns and exceptions alike. It sets false rather than the former value, so a
  // guard must start with the flag false; OpenWorkspaceFile tests that first.
  ~TFlagGuard() { flag_ = false; }

private:
  bool& flag_;
};

}  // namespace

bool TScreenManager::WriteWorkspaceFile(const QString& fileName)
{
  auto doc = NewXmlDocument();
  pugi::xml_node root = doc->append_child("Qv5");
  XmlSetAttrStr(root, "version", QStringLiteral("5.01"));
  const std::vector<QPointer<TQvMDIBaseForm>> written = WriteWorkspaceElement(root);
  if (!XmlSaveFile(*doc, fileName)) {
    // Nothing changes: every window keeps its modified mark.
    ShowMessageBox(QStringLiteral("Unable to save \"%1\"").arg(fileName));
    return false;
  }
  // Reached only after the file is written, so a failed save leaves the workspace name, the
  // modified marks and the stored default alone. The pointers are tested for windows that closed
  // in the meantime.
  workspaceFile_ = fileName;
  for (const QPointer<TQvMDIBaseForm>& w : written)
    if (w)
      w->WorkspaceSaved();
  WriteIniString(QvIniName(), QStringLiteral("Open"), QStringLiteral("DefaultWorkspace"), fileName);
  UpdateTitle();
  return true;
}

std::vector<QPointer<TQvMDIBaseForm>> TScreenManager::WriteWorkspaceElement(pugi::xml_node& parent)
{
  pugi::xml_node ws = parent.append_child("Workspace");
  XmlSetAttrBool(ws, "lastBars", lastBarDisplay_);
  XmlSetAttrBool(ws, "pdl", main_ && main_->PdlDown());
  XmlSetAttrBool(ws, "dpl", main_ && main_->DplDown());
  XmlSetAttrInt(ws, "selectedIndex", tabs_ ? tabs_->currentIndex() : -1);
  std::vector<QPointer<TQvMDIBaseForm>> written;
  // The two sequences are merged by tab number, which relies on kept_ being in ascending tab
  // order. With windows at tabs 0 and 1 and a kept chart for tab 1, the output is tab 0, the kept
  // chart, tab 1.
  size_t k = 0;
  for (int i = 0; i < TabCount(); ++i) {
    // Charts that could not be opened go back before the tab they would have had.
    for (; k < kept_.size() && kept_[k].tab <= i; ++k)
      ws.append_copy(kept_[k].element->document_element());
    TQvMDIBaseForm* w = WindowOfTab(i);
    // A window that fails is logged and left out by itself.
    if (w && w->SaveToXml(ws))
      written.emplace_back(w);
  }
  for (; k < kept_.size(); ++k)
    ws.append_copy(kept_[k].element->document_element());
  return written;
}

bool TScreenManager::OpenWorkspaceFile(const QString& fileName, bool connected)
{
  // processEvents below can deliver a user action that opens another workspace while this one is
  // loading; such a call is refused.
  if (loading_)
    return false;
  if (!QFileInfo::exists(fileName))
    return false;
  const TFlagGuard guard(loading_);
  TBusyCursor busy;
  QCoreApplication::processEvents();
  pugi::xml_document doc;
  if (!XmlLoadFile(fileName, doc)) {
    ShowMessageBox(QStringLiteral("Unable to open \"%1\"").arg(fileName));
    return false;
  }
  bool done = false;
  // Cleared once the new file has parsed, so an unreadable file leaves the charts kept from the
  // present workspace.
  kept_.clear();
  loadProblems_.clear();
  try {
    // Searches the whole tree below the root element, depth first, for the first match. Without
    // one nothing loads, but the file still becomes the current workspace.
    const pugi::xml_node ws = doc.document_element().find_node([](const pugi::xml_node& n) {
      return n.type() == pugi::node_element && std::string(n.name()) == "Workspace";
    });
    if (ws)
      LoadWorkspaceElement(ws, connected);
    workspaceFile_ = fileName;
    UpdateTitle();
    done = true;
  } catch (const std::exception& e) {
    // An exception leaves workspaceFile_ as it was and the result false; windows opened before it
    // are not closed here.
    TLogForm::LogError(QStringLiteral("Unable to open \"%1\": %2").arg(fileName, QString::fromUtf8(e.what())));
  }
  QCoreApplication::processEvents();
  if (!loadProblems_.isEmpty()) {
    const QString text = QStringLiteral("\"%1\":\n").arg(fileName) + loadProblems_.join(QLatin1Char('\n'));
    loadProblems_.clear();
    ShowMessageBox(text);
  }
  return done;
}

void TScreenManager::LoadWorkspaceElement(const pugi::xml_node& element, bool connected)
{
  int n = 0;
  for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
    ++n;
  std::unique_ptr<TprogressForm> progress;
  if (n >= 4) {
    // Made without a parent, so the update lock on main_ does not stop it from painting; the
    // processEvents call lets it appear before the load begins.
    progress = std::make_unique<TprogressForm>();
    progress->SetMax(n);
    if (main_) {
      const QRect m = main_->frameGeometry();
      progress->move(m.left() + (m.width() - progress->width()) / 2, m.top() + 5);
    }
    progress->show();
    progress_ = progress.get();
    QCoreApplication::processEvents();
  }
  {
    const TUpdateLock lock(main_);
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element)
        continue;
      if (progress)
        progress->Step();
      const std::string name = c.name();
      if (name == "chart") {
        OpenChartFromXml(c, connected);
      } else if (name == "alertGrid" || name == "quoteList") {
        // Both are toggles: a second element of the kind loads into the open
        // window instead of closing it.
        QPointer<TQvMDIBaseForm>& open = name == "alertGrid" ? alertGrid_ : quoteList_;
        TQvMDIBaseForm* w =
            IsOpen(open) ? open.data() : (name == "alertGrid" ? ShowAlertGrid() : ShowQuoteList());
        if (w)
          w->LoadFromXml(c);
      }
    }
    if (main_) {
      main_->SetPdlDown(XmlAttrBool(element, "pdl", false));
      main_->SetDplDown(XmlAttrBool(element, "dpl", false));
      // Tabs exist only once the windows are open, so the selection comes after the loop. An index
      // beyond the present tabs is ignored, as can happen when a chart did not open.
      const int selected = XmlAttrInt(element, "selectedIndex", -1);
      if (selected >= 0 && selected < TabCount())
        main_->SelectTab(selected);
    }
    MarkOpenCharts();
  }
  progress_ = nullptr;
}
