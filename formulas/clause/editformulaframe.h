#pragma once
// The clause editor: markup shown as a sentence of labels whose blue words are
// edited in place, giving back the shown sentence, the formula text and the
// markup.

#include <QFrame>
#include <QString>
#include <memory>
#include <vector>

#include "formulas/clause/clausemarkup.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class TSimplePriceEdit;
class TEditFormulaFrame;

// One clause of the sentence with its label (bands: their children's labels).
class TClauseControl {
public:
  TClauseControl(TEditFormulaFrame* frame, const TClause& clause);
  virtual ~TClauseControl();

  virtual void ShowEditor();
  // Shows the editor when the label is this clause's (bands ask their children).
  virtual bool LabelClicked(QLabel* label);
  virtual void EditorDone();
  virtual QString Markup() const;
  virtual QString FormulaText() const;
  virtual QString ShownText() const;

  const TClause& Clause() const { return clause_; }
  // Labels in sentence order.
  void CollectLabels(std::vector<QLabel*>& out) const;

protected:
  void MakeLabel();
  TEditFormulaFrame* frame_;
  TClause clause_;
  QLabel* label_ = nullptr;
  QWidget* editor_ = nullptr;
  std::vector<std::unique_ptr<TClauseControl>> children_;
};

class TEditFormulaFrame : public QFrame {
  Q_OBJECT
public:
  explicit TEditFormulaFrame(QWidget* parent = nullptr);
  ~TEditFormulaFrame() override;

  void SetMarkup(const QString& markup) { markup_ = markup; }
  // Hides the editors and builds the sentence from the markup.
  void Build();
  void FreeClauses();
  QString GetShownText() const;
  QString GetFormulaText() const;
  QString GetMarkup() const;

  QWidget* TokenPanel() const { return panel_; }
  const std::vector<QLabel*>& Labels() const { return labels_; }
  // The clause controls, in order.
  int ClauseCount() const { return int(clauses_.size()); }
  TClauseControl* ClauseAt(int i) const { return clauses_[size_t(i)].get(); }
  // The editor that is open, or none.
  QWidget* OpenEditor() const;
  // Ends the open edit, as leaving the editor does.
  void FinishEdit();

  // Shared editors.
  QLineEdit* PlainEdit() const { return plainEdit_; }
  QSpinBox* SpinEdit() const { return spinEdit_; }
  TSimplePriceEdit* PriceEdit() const { return priceEdit_; }
  QComboBox* ListEdit() const { return listEdit_; }
  QDateTimeEdit* DateEdit() const { return dateEdit_; }
  QLineEdit* NumberEdit() const { return numberEdit_; }

  void HideEditors();
  void LayoutLabels();
  QLabel* AddLabel(const QString& text, bool editable);
  void OpenEditor(TClauseControl* owner, QWidget* editor, QLabel* at);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QString markup_;
  QWidget* panel_;
  QLineEdit* plainEdit_;
  QSpinBox* spinEdit_;
  TSimplePriceEdit* priceEdit_;
  QComboBox* listEdit_;
  QDateTimeEdit* dateEdit_;
  QLineEdit* numberEdit_;
  std::vector<std::unique_ptr<TClauseControl>> clauses_;
  std::vector<QLabel*> labels_;
  TClauseControl* editing_ = nullptr;
  bool finishing_ = false;
};
