/*
 * Takes a small options dialog built on TOptForm through both of its exits and checks what reaches
 * the settings file. Init fills the line edits by way of ReadFields, a click on OK sends the
 * edited texts through WriteFields, and Cancel leaves the stored options as they were. The tests
 * keep hold of the settings object they hand to the form, so they can ask IsOpen afterwards and
 * catch a file left open.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "analysis/studies/optform.h"
#include "analysis/studies/studyoptions.h"
#include "core/log/messages.h"
#include "core/settings/qvinifile.h"
#include "support/testsupport.h"

namespace {

// A form with a percent field, a real field and a length.
class TTestForm : public TOptForm {
public:
  explicit TTestForm(QWidget* owner) : TOptForm(owner, QStringLiteral("Test Options"))
  {
    // The form is the Qt parent of the edits and deletes them, so the plain pointers below stay
    // valid as long as the form does.
    pct = new QLineEdit(this);
    scaler = new QLineEdit(this);
    length = new QLineEdit(this);
    Body()->addWidget(pct);
    Body()->addWidget(scaler);
    Body()->addWidget(length);
  }
  QLineEdit* pct;
  QLineEdit* scaler;
  QLineEdit* length;

protected:
  void ReadFields(TQvIniFile& o) override
  {
    pct->setText(o.ReadOptionText(StudyOption(soWRRPct)));
    scaler->setText(o.ReadOptionText(StudyOption(soGPScaler)));
    length->setText(o.ReadOptionText(StudyOption(soHVRLong)));
  }
  void WriteFields(TQvIniFile& o) override
  {
    o.WriteOptionText(StudyOption(soWRRPct), pct->text());
    o.WriteOptionText(StudyOption(soGPScaler), scaler->text());
    o.WriteOptionText(StudyOption(soHVRLong), length->text());
  }
};

QString Stored(const char* key)
{
  // The fallback text tells an absent key from a stored one, which is how the Cancel test proves
  // that nothing was written.
  return ReadIniString(QStringLiteral("VuZezo.Ini"), QStringLiteral("StudyOptions"),
                       QLatin1String(key), QStringLiteral("missing"));
}

TEST(OptFormTest, FieldsShowTheStoredTextsAndOkWritesThem)
{
  TTempRoot root;
  TQvIniFile options(QStringLiteral("StudyOptions"), QStringLiteral("VuZezo.Ini"));
  TTestForm form(nullptr);
  form.Init(&options);
  EXPECT_EQ(form.pct->text(), QStringLiteral("25"));
  EXPECT_EQ(form.scaler->text(), QStringLiteral("0.2"));  // a real's default 2
  EXPECT_FALSE(options.IsOpen());

  // The typed percent sign is dropped on the way to the file: 30% in the field is stored as 30.
  form.pct->setText(QStringLiteral("30%"));
  form.scaler->setText(QStringLiteral("1.5"));
  form.OkButton()->click();
  EXPECT_EQ(form.result(), mrOk);
  EXPECT_EQ(Stored("WRRPct"), QStringLiteral("30"));
  EXPECT_EQ(Stored("GPScaler"), QStringLiteral("1.5"));
  EXPECT_FALSE(options.IsOpen());
}

TEST(OptFormTest, CancelWritesNothing)
{
  TTempRoot root;
  TQvIniFile options(QStringLiteral("StudyOptions"), QStringLiteral("VuZezo.Ini"));
  TTestForm form(nullptr);
  form.Init(&options);
  form.pct->setText(QStringLiteral("40"));
  form.CancelButton()->click();
  EXPECT_EQ(form.result(), mrCancel);
  EXPECT_EQ(Stored("WRRPct"), QStringLiteral("missing"));
  EXPECT_FALSE(options.IsOpen());
}

}  // namespace
