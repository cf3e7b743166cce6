/*
 * Prepares and runs the file dialogs for opening and saving. Both public calls go through Execute,
 * which builds a dialog on the stack, lets SetUpFileDialog configure it and returns the first
 * selected path. Filters are translated by DialogFilterToQt, and a proposed relative name has to
 * pass SafeFileNameInFolder before it is preselected.
 */
#include "core/files/filedialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>

#include "core/log/log.h"
#include "core/files/safefilename.h"

QStringList DialogFilterToQt(const QString& filter)
{
  if (filter.trimmed().isEmpty())
    return {};
  if (!filter.contains(QLatin1Char('|')))
    return filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
  // Static, so the pattern is compiled once; it matches a last "(...)" group together with the
  // blanks around it.
  static const QRegularExpression trailingMasks(QStringLiteral(R"(\s*\([^()]*\)\s*$)"));
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList result;
  // Descriptions sit at even positions and their masks after them: "Text (*.txt)|*.txt;*.csv"
  // becomes "Text (*.txt *.csv)". A last description without a mask part gets "*".
  for (qsizetype i = 0; i < parts.size(); i += 2) {
    QString description = parts.at(i).trimmed();
    const QString masks = i + 1 < parts.size() ? parts.at(i + 1) : QStringLiteral("*");
    QStringList list;
    for (const QString& m : masks.split(QLatin1Char(';'), Qt::SkipEmptyParts))
      if (!m.trimmed().isEmpty())
        list << m.trimmed();
    if (list.isEmpty())
      list << QStringLiteral("*");
    // The masks are shown once, from the mask part.
    description.remove(trailingMasks);
    // A pair without a description shows its masks instead, so "|*.txt" becomes "*.txt (*.txt)".
    if (description.isEmpty())
      description = list.join(QLatin1Char(' '));
    result << description + QStringLiteral(" (") + list.join(QLatin1Char(' ')) +
                  QLatin1Char(')');
  }
  return result;
}

void SetUpFileDialog(QFileDialog& dialog, bool save, const QString& initialDir,
                     const QString& filter, const QString& fileName, const QString& defaultExt)
{
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The option is a negative one: true for saving switches Qt's overwrite question off, so a
  // caller that wants one must ask itself.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, save);
  if (!initialDir.isEmpty())
    dialog.setDirectory(initialDir);
  const QStringList filters = DialogFilterToQt(filter);
  if (!filters.isEmpty())
    dialog.setNameFilters(filters);
  QString suffix = defaultExt.trimmed();
  // The suffix is stored without its dots, so ".csv" and "csv" have the same effect.
  while (suffix.startsWith(QLatin1Char('.')))
    suffix.remove(0, 1);
  dialog.setDefaultSuffix(suffix);
  if (fileName.isEmpty())
    return;
  // An absolute proposal may lie outside initialDir, so it skips the test for a plain name.
  if (QDir::isAbsolutePath(fileName)) {
    dialog.selectFile(fileName);
    return;
  }
  QString message;
  // With an empty initialDir the result is the bare name, and the dialog stays in its own starting
  // folder.
  const QString path = SafeFileNameInFolder(initialDir, fileName, message);
  if (path.isEmpty())
    LogWarning(QStringLiteral("File dialog: proposed name left out: ") + message);
  else
    dialog.selectFile(path);
}

namespace {
QString Execute(QWidget* owner, bool save, const QString& initialDir, const QString& filter,
                const QString& fileName, const QString& defaultExt)
{
  QFileDialog dialog(owner);
  SetUpFileDialog(dialog, save, initialDir, filter, fileName, defaultExt);
  if (dialog.exec() != QDialog::Accepted)
    return QString();
  const QStringList files = dialog.selectedFiles();
  // An empty string stands for both a cancelled dialog and an empty selection.
  return files.isEmpty() ? QString() : files.first();
}
}  // namespace

QString ExecuteOpenDialog(QWidget* owner, const QString& initialDir, const QString& filter,
                          const QString& fileName, const QString& defaultExt)
{
  return Execute(owner, false, initialDir, filter, fileName, defaultExt);
}

QString ExecuteSaveDialog(QWidget* owner, const QString& initialDir, const QString& filter,
                          const QString& fileName, const QString& defaultExt)
{
  return Execute(owner, true, initialDir, filter, fileName, defaultExt);
}
