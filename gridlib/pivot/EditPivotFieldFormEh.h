// EditPivotFieldFormEh.h: the dialog in which the summary function and the
// display format of a pivot value field are chosen.
#pragma once

#include "gridlib/editors/DBCtrlsEh.h"
#include "gridlib/pivot/PivotGridsEh.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"

#include <vector>

class TfEditPivotField : public TForm {
  VELMORA_CLASS(TfEditPivotField)
  using inherited = TForm;
public:
  explicit TfEditPivotField(TComponent* AOwner);

  // The components of the stored form description.
  TLabel* lFieldName = nullptr;
  TLabel* fAggrFunc = nullptr;
  TListBox* ListBox1 = nullptr;
  TLabel* lDisplayFormat = nullptr;
  TDBComboBoxEh* cbDisplayFormat = nullptr;
  TButton* bOk = nullptr;
  TButton* bCancel = nullptr;

  void FormCreate(TObject* Sender);
  void UpdateLanguageTexts();
  TPivotValueTypeEh SumFunction() const { return FSumFunction; }
  void SetSumFunction(TPivotValueTypeEh Value);
  TPivotValueTypesEh VisibleAggregateFunction() const { return FVisibleAggregateFunction; }
  void SetVisibleAggregateFunction(TPivotValueTypesEh Value);
  void UpdateSumFunctionSelection();
  // The function of each list item, in item order.
  const std::vector<TPivotValueTypeEh>& ListedFunctions() const { return FListedFunctions; }

protected:
  void Loaded() override;
  void WndProc(TMessage& Message) override;

private:
  TPivotValueTypeEh FSumFunction = svtSumEh;
  TPivotValueTypesEh FVisibleAggregateFunction;
  std::vector<TPivotValueTypeEh> FListedFunctions;
};

// Runs the dialog for a value definition with the functions it may offer;
// true when it closed with OK and a function chosen, and the definition
// then holds the choice.
bool EditPivotFieldValueInfo(TPivotFieldValueInfoEh* ValueInfo, TPivotValueTypesEh VisibleAggregateFunctions);
// Called while it runs (tests and samples answer it from here); nullptr
// when none.
TfEditPivotField* EditPivotFieldFormEh();

void RegisterEditPivotFieldFormEhClasses();
