/*
 * Builds the quote list child window, a base form that carries a type number, a workspace element
 * name and a caption, and shows that caption in a label as its only content.
 */
#include "shell/screen/listwindows.h"

#include <QLabel>

#include "shell/mdi/mdibaseform.h"

namespace {

// A child window with a caption and its workspace element, and no content yet.
class TEmptyListWindow : public TQvMDIBaseForm {
public:
  TEmptyListWindow(QWidget* owner, int type, const QString& element, const QString& caption)
      : TQvMDIBaseForm(owner), type_(type), element_(element), caption_(caption)
  {
    setWidget(new QLabel(caption, this));
    resize(320, 200);
    // Called in this body because a base constructor would not yet reach this class's
    // DefaultCaption.
    UpdateCaption();
  }
  QString DefaultCaption() const override { return caption_; }
  int WindowType() const override { return type_; }
  QString ElementName() const override { return element_; }

private:
  int type_;
  QString element_;
  QString caption_;
};

}  // namespace

TQvMDIBaseForm* CreateQuoteListWindow(QWidget* owner)
{
  return new TEmptyListWindow(owner, 1, QStringLiteral("quoteList"), QStringLiteral("Quote"));
}
