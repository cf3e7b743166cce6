#pragma once
// The ratio table editor placed by the tool option dialogs: rows of a check
// box, one or more number fields, and optionally a width toggle and a colour
// button, laid out in columns. The rows are read from and written to a
// VuZezo.Ini section and saved to or loaded from ratio-set files (XML in the
// QvSets folder). The set-capable editor adds "&Save Set", "&Load Set" and
// the current set's name; the internal-ratios editor adds its switch.

#include <QString>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <pugixml.hpp>
#include <vector>

#include "core/text/colors.h"
#include "drawing/ratios/ratiosetfile.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TWin95ColorButton;

// The width toggle of a row: down is line width 3, up is 1.
class TQvWidthControl : public QToolButton {
  Q_OBJECT
public:
  explicit TQvWidthControl(QWidget* parent = nullptr);
  int LineWidth() const { return isChecked() ? 3 : 1; }
  // Any width other than 3 releases the toggle.
  void SetLineWidth(int width) { setChecked(width == 3); }
};

class TQvRatiosSetup : public QWidget {
  Q_OBJECT
public:
  // Raised after the rows went into a set document (its root element) or were
  // read from a set file (its "set" element).
  using TSetEvent = std::function<void(TQvRatiosSetup* sender, pugi::xml_node parent)>;

  explicit TQvRatiosSetup(QWidget* parent = nullptr);

  // Properties; every setter below rebuilds the rows, empty.
  bool HasColorControl() const { return hasColor_; }
  void SetHasColorControl(bool on);
  bool HasWidthControl() const { return hasWidth_; }
  void SetHasWidthControl(bool on);
  // Raised to the next multiple of the column count.
  int RatioCount() const { return ratioCount_; }
  void SetRatioCount(int count);
  int ColumnCount() const { return columnCount_; }
  void SetColumnCount(int count);
  int ColumnSpace() const { return columnSpace_; }
  void SetColumnSpace(int pixels);  // ignored when negative
  int EditWidth() const { return editWidth_; }
  void SetEditWidth(int pixels);
  int TopMargin() const { return topMargin_; }
  void SetTopMargin(int pixels);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool on);
  int SideMargin() const { return sideMargin_; }
  void SetSideMargin(int pixels);
  int EditCount() const { return editCount_; }
  void SetEditCount(int count);
  bool HasAllNoneButtons() const { return hasAllNone_; }
  void SetHasAllNoneButtons(bool on);
  // These do not rebuild.
  QString IniSection() const { return iniSection_; }
  void SetIniSection(const QString& section) { iniSection_ = section; }
  int DecimalDigits() const { return decimalDigits_; }
  void SetDecimalDigits(int digits);
  TColor DefaultColor() const { return defaultColor_; }
  void SetDefaultColor(TColor color) { defaultColor_ = color; }
  int DefaultWidth() const { return defaultWidth_; }
  void SetDefaultWidth(int width) { defaultWidth_ = width; }

  TSetEvent OnSave;
  TSetEvent OnLoad;

  // Rows from IniSection (nothing when it is empty). A row whose text does not
  // read as numbers keeps what it shows, with a log line.
  void LoadFromIni();
  void SaveToIni();
  void CheckAll(bool on);
  // True when no ticked row of first..last (from 0) has a field above the
  // maximum; else a beep, the focus on the first such field, false.
  bool ValidateMax(int first, int last, double maximum);
  // Writes the rows as a set file; false (logged) when it cannot be written.
  bool SaveToFile(const QString& path);
  // Reads a set file into the rows: nothing for a missing file; a malformed
  // file, or one holding a value that is no number, shows "Unable to open"
  // with the path and changes no row. True when rows were read.
  bool LoadFromFile(const QString& path);

  // The table's shape as set files see it.
  TRatioSetShape Shape() const;

  // Row access (rows from 0, fields from 0).
  bool RowSelected(int row) const;
  void SetRowSelected(int row, bool on);
  QString FieldText(int row, int field = 0) const;
  void SetFieldText(int row, int field, const QString& text);
  // The field's number, either decimal mark; 0 when it reads as none.
  double FieldValue(int row, int field = 0) const;
  int RowWidth(int row) const;
  void SetRowWidth(int row, int width);
  TColor RowColor(int row) const;
  void SetRowColor(int row, TColor color);
  QCheckBox* RowCheckBox(int row) const;
  QLineEdit* Field(int row, int field = 0) const;
  TQvWidthControl* WidthControl(int row) const;
  TWin95ColorButton* ColorControl(int row) const;
  QPushButton* AllButton() const { return allButton_; }
  QPushButton* NoneButton() const { return noneButton_; }

  // The layout: column width, rows per column, and the y of line k's middle.
  int ColumnWidth() const;
  int RowsPerColumn() const;
  int LineMiddle(int line) const { return topMargin_ + 25 * line - 16; }

signals:
  // The user ticked a row or edited a field (base editor only).
  void Changed();

protected:
  // The y of the button line under the rows ending at rowBottom.
  virtual int ButtonsTop(int rowBottom) const;
  virtual int ButtonWidth() const { return 40; }
  // The whole button line's width.
  virtual int ButtonsWidth() const;
  virtual void PlaceButtons(int y);
  virtual void ControlChanged();
  // Extra height of a descendant's controls below the rows.
  virtual int ExtraHeight() const { return 0; }
  bool HasButtons() const;
  virtual bool HasSetButtons() const { return false; }
  // Frees the rows and builds them again, then lays the editor out.
  void Rebuild();
  // Places rows and buttons and sizes the editor.
  void Layout();
  // The y of the bottom of the last row line.
  int RowBottom() const;

private:
  struct TRow {
    QCheckBox* check = nullptr;
    std::vector<QLineEdit*> fields;
    std::vector<QLabel*> joins;
    TQvWidthControl* width = nullptr;
    TWin95ColorButton* color = nullptr;
  };
  void ApplyValidators();
  // The row's field values from a settings text; false when a piece is no number.
  bool ParseIniRow(const QString& text, bool& selected, std::vector<QString>& values) const;

  bool hasColor_ = false;
  bool hasWidth_ = false;
  int ratioCount_ = 1;
  int columnCount_ = 1;
  int columnSpace_ = 10;
  int editWidth_ = 50;
  QString iniSection_;
  int decimalDigits_ = 0;
  TColor defaultColor_ = 0;
  int defaultWidth_ = 1;
  int topMargin_ = 20;
  bool autoSize_ = true;
  int sideMargin_ = 10;
  int editCount_ = 1;
  bool hasAllNone_ = false;
  std::vector<TRow> rows_;
  QPushButton* allButton_ = nullptr;
  QPushButton* noneButton_ = nullptr;
  bool building_ = false;
};

class TQvRatiosWithSetsSetup : public TQvRatiosSetup {
  Q_OBJECT
public:
  explicit TQvRatiosWithSetsSetup(QWidget* parent = nullptr);

  // The set files' extension, without the dot.
  QString FileExtension() const { return extension_; }
  void SetFileExtension(const QString& ext) { extension_ = ext; }
  void SetCurrentSetName(const QString& name);
  QString GetCurrentSetName() const;
  QPushButton* SaveSetButton() const { return saveSet_; }
  QPushButton* LoadSetButton() const { return loadSet_; }
  QLabel* CurrentSetLabel() const { return current_; }

  // The file dialog of Save Set (save true) and Load Set; a test may answer
  // it. Empty: cancelled.
  std::function<QString(bool save)> AskSetFile;
  void SaveSet();
  void LoadSet();

protected:
  int ButtonWidth() const override { return 70; }
  int ButtonsWidth() const override;
  void PlaceButtons(int y) override;
  void ControlChanged() override;
  bool HasSetButtons() const override { return true; }

private:
  QString AskFile(bool save);

  QString extension_;
  QPushButton* saveSet_ = nullptr;
  QPushButton* loadSet_ = nullptr;
  QLabel* current_ = nullptr;
  QString currentName_ = QStringLiteral("None");
};

class TQvRatiosWithInternal : public TQvRatiosWithSetsSetup {
  Q_OBJECT
public:
  explicit TQvRatiosWithInternal(QWidget* parent = nullptr);

  // The last six rows are the internal ratios; the switch colours their first
  // fields and its own caption red while on.
  void SetUseInternal(bool on);
  bool GetUseInternal() const;
  QCheckBox* InternalBox() const { return internal_; }

protected:
  int ButtonsTop(int rowBottom) const override;
  void PlaceButtons(int y) override;
  int ExtraHeight() const override { return 22; }

private:
  void ColourInternal();
  QCheckBox* internal_ = nullptr;
  bool useInternal_ = false;
};
