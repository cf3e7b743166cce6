#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>

#include "analysis/studies/optform.h"
#include "analysis/studies/studyoptions.h"
#include "core/log/messagebox.h"
#include "core/settings/qvinifile.h"
#include "support/testsupport.h"

namespace {

// A form with a percent field and a real field.
class TTestForm : public TOptForm {
public:
  explicit TTestForm(QWidget* owner) : TOptForm(owner, QStringLiteral("Test Options"))
  {
    pct = AddMaskedField(QStringLiteral("99%"));
    scaler = AddMaskedField(QStringLiteral("#.#"));
    length = AddMaskedField(QStringLiteral("999"));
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

  form.pct->setText(QStringLiteral("30%"));
  form.scaler->setText(QStringLiteral("1.5"));
  form.OkButton()->click();
  EXPECT_EQ(form.result(), mrOk);
  EXPECT_EQ(Stored("WRRPct"), QStringLiteral("30"));
  EXPECT_EQ(Stored("GPScaler"), QStringLiteral("1.5"));
  EXPECT_FALSE(options.IsOpen());
}

TEST(OptFormTest, CancelAndInvalidFieldsWriteNothing)
{
  TTempRoot root;
  TQvIniFile options(QStringLiteral("StudyOptions"), QStringLiteral("VuZezo.Ini"));
  std::vector<QString> shown;
  const TMessageBoxResponder previous = SetMessageBoxResponder([&](const TMessageRequest& r) {
    shown.push_back(r.text);
    return mrOk;
  });
  {
    TTestForm form(nullptr);
    form.Init(&options);
    form.pct->setText(QStringLiteral("40"));
    form.CancelButton()->click();
    EXPECT_EQ(form.result(), mrCancel);
    EXPECT_EQ(Stored("WRRPct"), QStringLiteral("missing"));
  }
  const char* invalid[] = {"", "1234", "x"};
  for (const char* text : invalid) {
    TTestForm form(nullptr);
    form.Init(&options);
    form.show();
    form.length->setText(QLatin1String(text));
    form.OkButton()->click();
    EXPECT_TRUE(form.isVisible()) << text;  // stays open
    EXPECT_EQ(Stored("HVRLong"), QStringLiteral("missing")) << text;
  }
  EXPECT_EQ(shown.size(), 3u);
  SetMessageBoxResponder(previous);
}

TEST(OptFormTest, PictureMasks)
{
  const struct {
    const char* mask;
    const char* text;
    bool ok;
  } cases[] = {{"99", "7", true},     {"99", "99", true},   {"99", "100", false},
               {"99", "-1", false},   {"999", "250", true}, {"99%", "25%", true},
               {"99%", "25 %", true}, {"99%", "%", false},  {"#.#", "0.2", true},
               {"#.#", "1,5", true},  {"#.#", "2", true},   {"#.#", "12.5", false},
               {"#.#", ".", false}};
  TTestForm form(nullptr);
  for (const auto& c : cases) {
    QLineEdit* field = form.AddMaskedField(QLatin1String(c.mask));
    QString text = QLatin1String(c.text);
    int pos = 0;
    EXPECT_EQ(field->validator()->validate(text, pos) == QValidator::Acceptable, c.ok)
        << c.mask << " " << c.text;
  }
}

}  // namespace
