/*
 * Exercises the base class of the MDI windows through a small subclass whose whole content is one
 * integer. Windows are placed in a shown QMdiArea, and their undo files go to a temporary folder.
 * PushUndo stores the state before a change and Undo hands the latest snapshot back to the window.
 * SaveToXml writes placement and content as one element under a parent node, and LoadFromXml
 * applies such an element to another window. The tests also cover damaged snapshots, absent or
 * negative placement values, minimized and maximized windows, and a window that throws while
 * saving.
 */
#include <gtest/gtest.h>

#include <QMdiArea>
#include <memory>
#include <stdexcept>

#include "window/undomanager.h"
#include "core/files/xmlattr.h"
#include "shell/mdi/mdibaseform.h"
#include "shell/mdi/undohook.h"
#include "support/testsupport.h"

namespace {

// A window whose content is one number; it can be told to fail while saving.
class TNumberForm : public TQvMDIBaseForm {
public:
  QString ElementName() const override { return QStringLiteral("number"); }
  int WindowType() const override { return 7; }
  QString DefaultCaption() const override { return QStringLiteral("Number %1").arg(value); }
  void SaveContent(pugi::xml_node& element) override
  {
    // Thrown before the value is written; SaveToXml has to catch it and report false.
    if (failSaving)
      throw std::runtime_error("disk full");
    XmlSetAttrInt(element, "value", value);
  }
  void SaveUndoState(pugi::xml_node& root) override { XmlSetAttrInt(root, "value", value); }
  void RestoreUndoState(const pugi::xml_node& root) override
  {
    // A snapshot without a value would give -1, a number no test sets, so a wrong restore shows up
    // at once.
    value = XmlAttrInt(root, "value", -1);
  }

  int value = 0;
  bool failSaving = false;
};

class MdiBaseFormTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The undo folder is a setting outside the fixture, so it is set before the first window is
    // made and cleared again in TearDown.
    SetUndoDir(root_.FilePath(QStringLiteral("undo")));
    area_.resize(1000, 700);
    area_.show();
  }
  void TearDown() override { SetUndoDir(QString()); }

  // The area becomes the parent of the new window and deletes it at the end, so tests use the
  // pointer freely but never delete it.
  TNumberForm* NewForm()
  {
    auto* form = new TNumberForm;
    form->setWidget(new QWidget);
    area_.addSubWindow(form);
    form->show();
    return form;
  }

  // Declared before the area, so it is destroyed after it: the temporary folder outlives the
  // windows.
  TTempRoot root_;
  QMdiArea area_;
};

TEST_F(MdiBaseFormTest, UndoRestoresTheStateBeforeEachChangeInTurn)
{
  TNumberForm* form = NewForm();
  EXPECT_FALSE(form->CanUndo());
  form->Undo();  // nothing to undo: nothing changes
  EXPECT_EQ(form->value, 0);
  // The pushes store 0, 1 and 2 while the value ends at 3, so three undos give 2, 1 and 0.
  for (int next : {1, 2, 3}) {
    form->PushUndo();  // before the change
    form->value = next;
  }
  EXPECT_TRUE(form->CanUndo());
  form->Undo();
  EXPECT_EQ(form->value, 2);
  form->Undo();
  EXPECT_EQ(form->value, 1);
  form->Undo();
  EXPECT_EQ(form->value, 0);
  EXPECT_FALSE(form->CanUndo());
  // No snapshot is left, so Undo must not touch a value changed without a push.
  form->value = 9;
  form->Undo();
  EXPECT_EQ(form->value, 9);
}

TEST_F(MdiBaseFormTest, UnreadableSnapshotLeavesTheWindowUnchanged)
{
  TNumberForm* form = NewForm();
  form->PushUndo();
  form->value = 5;
  // The snapshot file is damaged on disk.
  const QString file = UndoDir() + form->UndoManager().BaseName() + QStringLiteral("0.~#~");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // The element breaks off in the middle of an attribute, so it cannot be parsed as XML.
  f.write("<Qv4UNDO value=");
  f.close();
  TLogCapture log;
  form->Undo();
  EXPECT_EQ(form->value, 5);
  // The damaged snapshot is used up by the attempt, so it is not offered again.
  EXPECT_FALSE(form->CanUndo());
}

TEST_F(MdiBaseFormTest, UndoHookReachesTheWindowOfAnInnerWidget)
{
  TNumberForm* form = NewForm();
  // Two levels below the form, so the hook has to climb the parents to find the window.
  auto* inner = new QWidget(form->widget());
  PushUndoOfWindowOf(inner);
  EXPECT_TRUE(form->CanUndo());
  QWidget loose;
  PushUndoOfWindowOf(&loose);  // no window: nothing happens
  PushUndoOfWindowOf(nullptr);
}

TEST_F(MdiBaseFormTest, PlacementIsWrittenAndReadBack)
{
  TNumberForm* form = NewForm();
  // The arguments run left, width, title, status, height, top, so this means position 30, 20 and
  // size 400 by 250. Mixing up the order would compile without complaint.
  form->SetPlacement(30, 400, QStringLiteral("Mine"), wsNormal, 250, 20);
  form->UpdateCaption();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Mine"));
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("workspace");
  ASSERT_TRUE(form->SaveToXml(root));
  const pugi::xml_node e = root.child("number");
  ASSERT_TRUE(e);
  QStringList names;
  for (pugi::xml_attribute a : e.attributes())
    names << QString::fromUtf8(a.name());
  // The order matters too: placement comes first and the window's own content last.
  EXPECT_EQ(names, QStringList({"windowType", "windowStatus", "left", "top", "width", "height",
                                "userTitle", "value"}));
  EXPECT_EQ(XmlAttrInt(e, "windowType", 0), 7);

  TNumberForm* other = NewForm();
  ASSERT_TRUE(other->LoadFromXml(e));
  EXPECT_EQ(other->geometry(), QRect(30, 20, 400, 250));
  EXPECT_EQ(other->UserTitle(), QStringLiteral("Mine"));
  // With an empty user title the caption falls back to DefaultCaption, here with the value 0.
  other->SetUserTitle(QString());
  other->UpdateCaption();
  EXPECT_EQ(other->windowTitle(), QStringLiteral("Number 0"));
}

TEST_F(MdiBaseFormTest, NegativeOrMissingPlacementValuesKeepTheWindowsOwn)
{
  TNumberForm* form = NewForm();
  form->setGeometry(10, 15, 300, 200);
  // Only the height of 180 is valid here: left, width and top are negative and keep 10, 300 and
  // 15.
  form->SetPlacement(-1, -5, QString(), wsNormal, 180, -1);
  EXPECT_EQ(form->geometry(), QRect(10, 15, 300, 180));

  pugi::xml_document doc;
  pugi::xml_node e = doc.append_child("number");
  XmlSetAttrStr(e, "left", QStringLiteral("abc"));
  // Measured before loading, because the missing width and height are filled from the inner
  // widget's size and not from the frame's. The unreadable left and the missing top become 0.
  const QSize client = form->widget()->size();
  form->LoadFromXml(e);
  EXPECT_EQ(form->geometry().topLeft(), QPoint(0, 0));
  EXPECT_EQ(form->geometry().size(), client);
}

TEST_F(MdiBaseFormTest, MinimizedWindowKeepsIconPositionAndNormalSize)
{
  TNumberForm* form = NewForm();
  form->setGeometry(50, 60, 320, 240);
  form->showMinimized();
  // Moves the minimized window, so the saved position is that of the icon while the size is still
  // the normal 320 by 240.
  form->move(5, 500);
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("workspace");
  ASSERT_TRUE(form->SaveToXml(root));
  const pugi::xml_node e = root.child("number");
  EXPECT_EQ(XmlAttrInt(e, "windowStatus", -1), wsMinimized);
  EXPECT_EQ(XmlAttrInt(e, "left", -1), 5);
  EXPECT_EQ(XmlAttrInt(e, "top", -1), 500);
  EXPECT_EQ(XmlAttrInt(e, "width", -1), 320);
  EXPECT_EQ(XmlAttrInt(e, "height", -1), 240);

  TNumberForm* other = NewForm();
  other->LoadFromXml(e);
  EXPECT_TRUE(other->isMinimized());
  EXPECT_EQ(other->pos(), QPoint(5, 500));
  // The normal bounds join the icon's position with the normal size.
  EXPECT_EQ(other->NormalBounds(), QRect(5, 500, 320, 240));
  other->showNormal();
  EXPECT_EQ(other->size(), QSize(320, 240));
}

TEST_F(MdiBaseFormTest, MaximizedStatusMaximizes)
{
  TNumberForm* form = NewForm();
  form->SetPlacement(0, 200, QString(), wsMaximized, 100, 0);
  EXPECT_TRUE(form->isMaximized());
  EXPECT_EQ(form->WindowStatus(), wsMaximized);
  // Already maximized: a normal status does not restore it.
  form->SetPlacement(0, 200, QString(), wsNormal, 100, 0);
  EXPECT_TRUE(form->isMaximized());
}

TEST_F(MdiBaseFormTest, WindowLoadedBesideAMaximizedOneStaysMaximized)
{
  TNumberForm* first = NewForm();
  first->showMaximized();
  // The maximized window has to be the active one when the second is added and loaded.
  area_.setActiveSubWindow(first);
  TNumberForm* second = NewForm();
  pugi::xml_document doc;
  pugi::xml_node e = doc.append_child("number");
  XmlSetAttrInt(e, "windowStatus", wsNormal);
  XmlSetAttrInt(e, "width", 200);
  XmlSetAttrInt(e, "height", 150);
  // The normal status does not undo the maximizing, but width and height are kept as the normal
  // size, which showNormal brings out below.
  second->LoadFromXml(e);
  EXPECT_TRUE(second->isMaximized());
  second->showNormal();
  EXPECT_EQ(second->size(), QSize(200, 150));
}

TEST_F(MdiBaseFormTest, WindowFailingToSaveIsLeftOutAndLoggedOnce)
{
  TNumberForm* good = NewForm();
  TNumberForm* bad = NewForm();
  bad->failSaving = true;
  // Sets the title to Number 0, the name looked for in the log line below.
  bad->UpdateCaption();
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("workspace");
  TLogCapture log;
  EXPECT_TRUE(good->SaveToXml(root));
  EXPECT_FALSE(bad->SaveToXml(root));
  int count = 0;
  // Counts the elements: a failed save must not leave a half-written one beside the good one.
  for (pugi::xml_node child : root.children()) {
    static_cast<void>(child);
    ++count;
  }
  EXPECT_EQ(count, 1);
  int errors = 0;
  // Counts matching lines instead of looking for one, so a failure logged twice is caught as well.
  for (const TCapturedLine& line : log.Lines())
    if (line.text.contains(QStringLiteral("Error saving window\"Number 0\" ")))
      ++errors;
  EXPECT_EQ(errors, 1);
}

}  // namespace
