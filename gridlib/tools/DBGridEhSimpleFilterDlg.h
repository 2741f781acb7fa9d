// DBGridEhSimpleFilterDlg.h: the modal custom-filter dialog of a grid column:
// two conditions, each an operator and an operand, joined by AND or OR,
// read from the column's condition and written back into it on OK.
#pragma once

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/editors/DBCtrlsEh.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"

#include <vector>

class TDBGridEhSimpleFilterDialog : public TForm {
  VELMORA_CLASS(TDBGridEhSimpleFilterDialog)
  using inherited = TForm;
public:
  explicit TDBGridEhSimpleFilterDialog(TComponent* AOwner);
  ~TDBGridEhSimpleFilterDialog() override;

  // The components of the stored form description.
  TLabel* Label1 = nullptr;
  TBevel* Bevel1 = nullptr;
  TComboBox* ComboBox1 = nullptr;
  TEdit* Edit1 = nullptr;
  TDBComboBoxEh* DBComboBoxEh1 = nullptr;
  TRadioButton* rbAnd = nullptr;
  TRadioButton* rbOr = nullptr;
  TComboBox* ComboBox2 = nullptr;
  TEdit* Edit2 = nullptr;
  TDBComboBoxEh* DBComboBoxEh2 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TButton* bOk = nullptr;
  TButton* bCancel = nullptr;
  // Hidden editors the form carries beside the operand boxes.
  TDBNumberEditEh* DBNumberEditEh1 = nullptr;
  TDBNumberEditEh* DBNumberEditEh2 = nullptr;
  TDBDateTimeEditEh* DBDateTimeEditEh1 = nullptr;
  TDBDateTimeEditEh* DBDateTimeEditEh2 = nullptr;

  // The column being filtered and its grid; nil once the grid goes.
  TColumnEh* Column = nullptr;
  TCustomDBGridEh* ColumnGrid = nullptr;

  // Prepares both rows from the column's condition and values.
  void Init();
  void FillDialogFromColumnFilter(TSTColumnFilterEh* STFilter);
  void FillDialogFromColumnFilter1(TSTFilterOperatorEh Operator, const Variant& Operand,
                                   TDBComboBoxEh* OperandComboBox, TComboBox* OperatorComboBox,
                                   QChar Escape = QChar());
  // The text of one row ("~'it''s%'", "in(1,2)", "=Null").
  String SetFilterFromDialog1(TComboBox* OperatorComboBox, TDBComboBoxEh* OperandComboBox);
  // Both rows into the column's condition; raises when it does not parse.
  void SetFilterFromDialog();
  // The operator code of a row (0 for the empty row).
  Integer SelectedCode(TComboBox* OperatorComboBox) const;
  void SelectCode(TComboBox* OperatorComboBox, Integer Code);
  void UpdateLanguageVars();
  void FormCloseQuery(TObject* Sender, bool& CanClose);

protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void FillOperators(TComboBox* Box, std::vector<Integer>& Codes);
  void FillColumnValueList(TStrings* Items);
  // An operand box placed over its plain edit, offering the column's values.
  void InitValuesComboBox(TDBComboBoxEh* Box, TEdit* Place);
  std::vector<Integer>& CodesOf(TComboBox* Box) { return Box == ComboBox1 ? FCodes1 : FCodes2; }
  const std::vector<Integer>& CodesOf(TComboBox* Box) const { return Box == ComboBox1 ? FCodes1 : FCodes2; }
  QChar& EscapeOf(TComboBox* Box) { return Box == ComboBox1 ? FEscape1 : FEscape2; }

  std::vector<Integer> FCodes1, FCodes2;
  // The escape character of the pattern each row was filled with: written
  // back with it, so its literal "%" and "_" stay literal.
  QChar FEscape1, FEscape2;
};

// Shows the one dialog of the program for the column (made on first use,
// owned by the application); true when it closed with OK.
bool ShowDBGridEhSimpleFilterDialog(TColumnEh* Column);
// The shared dialog; nil before the first use.
TDBGridEhSimpleFilterDialog* DBGridEhSimpleFilterDialog();

void RegisterDBGridEhSimpleFilterDlgClasses();
