// EditPivotFieldFormEh.cpp: the value-field dialog and the routine that runs
// it for a value definition.
#include "gridlib/pivot/EditPivotFieldFormEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "platform/rtl/ScopeExit.h"

#include <memory>

namespace {

// Points at the dialog now being run by EditPivotFieldValueInfo, and is null when none is running.
TfEditPivotField* RunningEditPivotField = nullptr;

} // namespace

TfEditPivotField::TfEditPivotField(TComponent* AOwner) : TForm(AOwner) {}

// Looks the controls up by their component names, so those strings must match the names of the
// form's components. UpdateLanguageTexts and the setters below dereference these pointers
// unchecked and need this to have run.
void TfEditPivotField::Loaded()
{
  inherited::Loaded();
  lFieldName = OwnedComponent<TLabel>(this, "lFieldName");
  fAggrFunc = OwnedComponent<TLabel>(this, "fAggrFunc");
  ListBox1 = OwnedComponent<TListBox>(this, "ListBox1");
  lDisplayFormat = OwnedComponent<TLabel>(this, "lDisplayFormat");
  cbDisplayFormat = OwnedComponent<TDBComboBoxEh>(this, "cbDisplayFormat");
  bOk = OwnedComponent<TButton>(this, "bOk");
  bCancel = OwnedComponent<TButton>(this, "bCancel");
}

void TfEditPivotField::FormCreate(TObject* Sender)
{
  (void)Sender;
  UpdateLanguageTexts();
}

// A change of the system's settings may bring another language.
void TfEditPivotField::WndProc(TMessage& Message)
{
  inherited::WndProc(Message);
  // Messages can reach the window before Loaded has filled the control pointers, hence the test of
  // lFieldName.
  if (Message.Msg == WM_SETTINGCHANGE && lFieldName)
    UpdateLanguageTexts();
}

void TfEditPivotField::UpdateLanguageTexts()
{
  TGridLibLanguageConsts* L = GridLibLanguageConsts();
  SetCaption(L->EditPivotField_Caption());
  fAggrFunc->SetCaption(L->EditPivotField_AggrFunc());
  lDisplayFormat->SetCaption(L->EditPivotField_DisplayFormat());
  bOk->SetCaption(L->OKButtonEh());
  bCancel->SetCaption(L->CancelButtonEh());
}

void TfEditPivotField::SetVisibleAggregateFunction(TPivotValueTypesEh Value)
{
  FVisibleAggregateFunction = Value;
  ListBox1->Clear();
  // Runs parallel to the rows of ListBox1 and must be cleared and filled with it. A row number is
  // not a kind: if Value holds just svtSumEh and the kind two after it, row 1 stands for that
  // later kind.
  FListedFunctions.clear();
  // The fixed order of the kinds; a custom function has no calculator to
  // offer.
  for (Integer K = svtSumEh; K < svtCustomEh; ++K) {
    const auto Kind = TPivotValueTypeEh(K);
    if (!Value.Contains(Kind))
      continue;
    ListBox1->Items()->Add(GetSumFunctionDisplayName(Kind));
    FListedFunctions.push_back(Kind);
  }
  // Clearing the list lost the selection. Selecting again here lets the two setters be called in
  // either order.
  UpdateSumFunctionSelection();
}

void TfEditPivotField::SetSumFunction(TPivotValueTypeEh Value)
{
  FSumFunction = Value;
  UpdateSumFunctionSelection();
}

void TfEditPivotField::UpdateSumFunctionSelection()
{
  // If FSumFunction is not among the listed kinds, no row stays selected.
  ListBox1->SetItemIndex(-1);
  for (size_t I = 0; I < FListedFunctions.size(); ++I)
    if (FListedFunctions[I] == FSumFunction) {
      ListBox1->SetItemIndex(Integer(I));
      return;
    }
}

TfEditPivotField* EditPivotFieldFormEh() { return RunningEditPivotField; }

bool EditPivotFieldValueInfo(TPivotFieldValueInfoEh* ValueInfo, TPivotValueTypesEh VisibleAggregateFunctions)
{
  if (!ValueInfo)
    return false;
  RegisterEditPivotFieldFormEhClasses();
  std::unique_ptr<TfEditPivotField> Form(CreateFormInstance<TfEditPivotField>(Application));
  TfEditPivotField* Previous = RunningEditPivotField;
  RunningEditPivotField = Form.get();
  // Restores the outer dialog's pointer on every exit, exceptions included. Being declared after
  // Form, it runs before the form is destroyed, so the global never keeps a dangling pointer.
  ScopeExit Restore([Previous] { RunningEditPivotField = Previous; });

  TPivotFieldEh* Field = ValueInfo->PivotField();
  Form->lFieldName->Font()->Assign(Form->Font());
  Form->lFieldName->Font()->SetStyle(Form->lFieldName->Font()->Style() << TFontStyle::fsBold);
  // A value definition with no linked field still shows its stored field name.
  Form->lFieldName->SetCaption(Field ? Field->FieldName() : ValueInfo->PivotFieldName());
  Form->SetVisibleAggregateFunction(VisibleAggregateFunctions);
  Form->SetSumFunction(ValueInfo->SumFunction());
  Form->cbDisplayFormat->SetText(ValueInfo->DisplayFormat());
  if (Form->ShowModal() != mrOk)
    return false;
  // With no row selected the index is -1, so even OK returns false. ValueInfo is written only past
  // this check, which keeps function and format changing together.
  const Integer Chosen = Form->ListBox1->ItemIndex();
  if (Chosen < 0 || Chosen >= Integer(Form->ListedFunctions().size()))
    return false;
  ValueInfo->SetSumFunction(Form->ListedFunctions()[size_t(Chosen)]);
  ValueInfo->SetDisplayFormat(Form->cbDisplayFormat->Text());
  return true;
}

void RegisterEditPivotFieldFormEhClasses()
{
  // Makes repeated calls cheap, as each run of the dialog calls this before creating the form.
  static bool Done = false;
  if (Done)
    return;
  Done = true;
  RegisterStdCtrlsClasses();
  RegisterDBCtrlsEhClasses();
  RegisterDBCtrlsEhComboBoxClasses();
  RegisterClassInfo<TfEditPivotField, TForm>("TfEditPivotField").Handler("FormCreate", &TfEditPivotField::FormCreate);
}
