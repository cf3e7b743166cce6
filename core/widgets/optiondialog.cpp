#include "core/widgets/optiondialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "core/log/log.h"
#include "core/log/messagebox.h"

QString PictureMaskPattern(const QString& mask)
{
  if (mask == QLatin1String("#.#"))
    return QStringLiteral("\\s*(\\d(?:[.,]\\d?)?|[.,]\\d)\\s*");
  QString pattern = QStringLiteral("\\s*");
  const int digits = int(mask.count(QLatin1Char('9')));
  pattern += QStringLiteral("\\d{1,%1}").arg(std::max(digits, 1));
  if (mask.contains(QLatin1Char('%')))
    pattern += QStringLiteral("\\s*%?");
  pattern += QStringLiteral("\\s*");
  return pattern;
}

TOptionDialog::TOptionDialog(QWidget* parent, const QString& caption) : QDialog(parent)
{
  setWindowTitle(caption);
  auto* outer = new QVBoxLayout(this);
  body_ = new QVBoxLayout;
  outer->addLayout(body_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  ok_ = new QPushButton(tr("OK"), this);
  cancel_ = new QPushButton(tr("Cancel"), this);
  help_ = new QPushButton(tr("Help"), this);
  ok_->setDefault(true);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addWidget(help_);
  outer->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, &TOptionDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(help_, &QPushButton::clicked, this, [this] {
    if (helpContext_ > 0)
      LogInfo(QStringLiteral("Help topic %1").arg(helpContext_));
  });
}

QLineEdit* TOptionDialog::AddMaskedField(const QString& mask, QWidget* parent)
{
  auto* field = new QLineEdit(parent ? parent : this);
  const QRegularExpression re(QStringLiteral("^(?:%1)$").arg(PictureMaskPattern(mask)));
  field->setValidator(new QRegularExpressionValidator(re, field));
  field->setMaxLength(int(mask.size()) + 2);
  masked_.emplace_back(field, mask);
  return field;
}

bool TOptionDialog::ValidateFields()
{
  for (const auto& [field, mask] : masked_) {
    QString text = field->text();
    int pos = 0;
    if (field->isEnabled() && field->validator()->validate(text, pos) != QValidator::Acceptable) {
      field->setFocus();
      ShowMessageBox(QStringLiteral("Invalid input value. Enter a value matching \"%1\".").arg(mask));
      return false;
    }
  }
  return true;
}

void TOptionDialog::accept()
{
  if (!ValidateFields())
    return;
  SaveSettings();
  done(mrOk);
}
