// ToolCtrlsEhDropDown.cpp: how an edit button calls its drop-down form, and
// the order-by list.
#include "gridlib/foundation/ToolCtrlsEh.h"

#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/TypInfo.h"

#include <map>

// ---------------------------------------------------------------------------
// Shared instances and values of drop-down forms.

namespace {

// The map is built on its first use, so form classes can be registered while other statics are
// still being set up.
std::map<TClass, TDropDownFormGlobalRefProcEh>& GlobalRefs()
{
  static std::map<TClass, TDropDownFormGlobalRefProcEh> Refs;
  return Refs;
}

// Hears of the end of the components it is told of, for an object that is
// no component itself.
class TFreeWatchEh : public TComponent {
public:
  // It has no owner, so its holder must destroy it: TDropDownFormCallParamsEh keeps it in a
  // unique_ptr.
  explicit TFreeWatchEh(std::function<void(TComponent*)> OnFreed) : TComponent(nullptr), FOnFreed(std::move(OnFreed))
  {
  }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override
  {
    TComponent::Notification(AComponent, Operation);
    // Insertions arrive through the same method; just a removal means that AComponent is going
    // away.
    if (Operation == opRemove)
      RaiseEvent(this, FOnFreed, AComponent);
  }

private:
  std::function<void(TComponent*)> FOnFreed;
};

} // namespace

// A class has at most one procedure: a second registration replaces the first, and an empty Proc
// takes the entry out.
void RegisterDropDownFormGlobalRefEh(TClass FormClass, TDropDownFormGlobalRefProcEh Proc)
{
  if (Proc)
    GlobalRefs()[FormClass] = std::move(Proc);
  else
    GlobalRefs().erase(FormClass);
}

// Searches from FormClass up through its ancestors, so the nearest registration wins and a class
// without one of its own gets its ancestor's shared form. If that nearest procedure returns null,
// so does this function; no further ancestor is asked.
TCustomForm* DropDownFormGlobalRefEh(TClass FormClass)
{
  for (TClass C = FormClass; C; C = C->ParentClass())
    if (auto It = GlobalRefs().find(C); It != GlobalRefs().end())
      return It->second();
  return nullptr;
}

// Returns the shared instance of the named class if there is one, otherwise a new form created
// with Owner. FreeFormOnClose comes back true just for a new form that did not become the shared
// one, which tells the caller to see to its end.
TCustomForm* DropDownFormOfClassNameEh(const String& Name, TComponent* Owner, bool& FreeFormOnClose)
{
  FreeFormOnClose = false;
  TClass FormClass = GetClass(Name);
  // The ancestor test makes the static_cast below valid, and CreateComponent is tested because it
  // is called further down without another look.
  if (!FormClass || !FormClass->CreateComponent || !ClassInheritsFrom(FormClass, TCustomForm::StaticClass()))
    throw Exception(QStringLiteral("Class '%1' is not registered").arg(Name));
  if (TCustomForm* Shared = DropDownFormGlobalRefEh(FormClass))
    return Shared;
  auto* Form = static_cast<TCustomForm*>(FormClass->CreateComponent(Owner));
  try {
    // This step runs after the constructor has finished. No caller knows of the form yet, so a
    // failure here has to delete it before the exception goes on.
    Form->AfterConstruction();
  } catch (...) {
    delete Form;
    throw;
  }
  // A class that made its shared instance while constructing keeps it.
  FreeFormOnClose = DropDownFormGlobalRefEh(FormClass) == nullptr;
  return Form;
}

// Made is the form created for one call, or null; Opened is the form that was shown, or null. A
// made form is deleted when opening failed, and also when a handler showed another form in its
// place. The live test comes first because the code run in between may have destroyed the form
// already.
void FreeUnopenedDropDownFormEh(TCustomForm* Made, TCustomForm* Opened)
{
  if (Made && Made != Opened && IsLiveControl(Made))
    delete Made;
}

void FillDropDownPassParamsEh(TDynVarsEh* DynParams, TDataSet* DataSet, const String& PassFieldNames,
                              TDropDownPassParamsEh PassParams, TField* Field, const Variant& Value)
{
  // Field names take precedence: when they are given and there is a data set, PassParams is not
  // looked at.
  if (!PassFieldNames.isEmpty() && DataSet) {
    for (TField* F : DataSet->GetFieldList(PassFieldNames))
      DynParams->CreateDynVar(F->FieldName(), F->AsVariant());
    return;
  }
  switch (PassParams) {
  case pspFieldValueEh:
    // Without a field the variable gets an empty name but still exists, so
    // AssignBackDropDownParamsEh can find the edited value as item 0.
    DynParams->CreateDynVar(Field ? Field->FieldName() : String(), Value);
    break;
  case pspRecordValuesEh:
    if (DataSet)
      for (TField* F : *DataSet->Fields())
        DynParams->CreateDynVar(F->FieldName(), F->AsVariant());
    break;
  // The other modes put nothing in. A handler of the opening event can still add variables, as it
  // receives DynParams after this function has run.
  default:
    break;
  }
}

void AssignBackDropDownParamsEh(TDynVarsEh* DynParams, TDataSet* DataSet, const String& AssignBackFieldNames,
                                TDropDownPassParamsEh PassParams, const TSetVarValueProcEh& SetValueProc)
{
  // In these modes there is no rule for where a value should go unless fields are named. Leaving
  // before Edit keeps the data set out of the edit state when nothing would be written.
  if ((PassParams == pspByFieldNamesEh || PassParams == pspCustomValuesEh) && AssignBackFieldNames.isEmpty())
    return;
  bool Started = false;
  // Started records that the edit was begun here. An edit or insert that was already open gets the
  // new values but is neither posted nor cancelled by this function, since it holds other changes
  // of the user.
  if (DataSet && DataSet->State() != dsEdit && DataSet->State() != dsInsert) {
    DataSet->Edit();
    Started = true;
  }
  try {
    if (!AssignBackFieldNames.isEmpty()) {
      if (DataSet)
        for (TField* F : DataSet->GetFieldList(AssignBackFieldNames))
          F->SetAsVariant(DynParams->DynVar(F->FieldName())->Value());
    } else if (DynParams->Count() > 0 && SetValueProc) {
      // Without field names just the first variable is written back, through the caller's
      // procedure.
      SetValueProc(DynParams->Items(0)->Value());
    }
    if (Started)
      DataSet->Post();
  } catch (...) {
    // A write-back that failed half-way leaves nothing behind to be posted
    // later with part of the values.
    if (Started && (DataSet->State() == dsEdit || DataSet->State() == dsInsert))
      DataSet->Cancel();
    throw;
  }
}

// Reports the exception being handled while the drop-down form is told to stay visible, then puts
// the form's earlier setting back. A form that is no IDropDownFormEh, or a null one, skips that
// part and the exception is reported all the same.
void ShowDropDownFormExceptionEh(TCustomForm* Form, TObject* Sender)
{
  auto* DropDown = dynamic_cast<IDropDownFormEh*>(Form);
  const bool Keep = DropDown && DropDown->GetKeepFormVisible();
  if (DropDown)
    DropDown->SetKeepFormVisible(true);
  // The setting is restored on leaving the function, also when the exception handler itself
  // throws.
  ScopeExit Restore([&] {
    if (DropDown)
      DropDown->SetKeepFormVisible(Keep);
  });
  Application->HandleException(Sender);
}

// ---------------------------------------------------------------------------
// TDropDownFormCallParamsEh

void TDropDownFormCallParamsEh::Assign(TPersistent* Source)
{
  // A copied edit button opens the same form the same way.
  auto* Src = dynamic_cast<TDropDownFormCallParamsEh*>(Source);
  if (!Src) {
    inherited::Assign(Source);
    return;
  }
  FAlign = Src->FAlign;
  FAssignBackFieldNames = Src->FAssignBackFieldNames;
  // The form and its class name go through their setters, so that the free notification moves to
  // the new form and a change is reported. The other values are plain copies, and the event
  // handlers of this object stay as they are.
  SetDropDownForm(Src->FDropDownForm);
  SetDropDownFormClassName(Src->FDropDownFormClassName);
  FFormHeight = Src->FFormHeight;
  FFormWidth = Src->FFormWidth;
  FPassFieldNames = Src->FPassFieldNames;
  FPassParams = Src->FPassParams;
  FSaveFormSize = Src->FSaveFormSize;
}

// Keeps a reference to a form it does not own. The watch component clears the reference when the
// form is destroyed, so GetActualDropDownForm does not return a dead form.
void TDropDownFormCallParamsEh::SetDropDownForm(TCustomForm* Value)
{
  if (Value == FDropDownForm)
    return;
  // The old form must stop reporting to the watch before the reference moves on.
  if (FDropDownForm && FDropDownFormWatch)
    FDropDownFormWatch->RemoveFreeNotification(FDropDownForm);
  FDropDownForm = Value;
  if (Value) {
    if (!FDropDownFormWatch)
      FDropDownFormWatch = std::make_unique<TFreeWatchEh>([this](TComponent* Gone) {
        // A notice about a component other than the current form is ignored; otherwise it would
        // clear a reference that is still good.
        if (Gone == FDropDownForm)
          SetDropDownForm(nullptr);
      });
    Value->FreeNotification(FDropDownFormWatch.get());
  }
  Changed();
}

void TDropDownFormCallParamsEh::SetDropDownFormClassName(const String& Value)
{
  if (Value == FDropDownFormClassName)
    return;
  FDropDownFormClassName = Value;
  Changed();
}

void TDropDownFormCallParamsEh::Changed()
{
  if (OnChanged)
    RaiseEvent(this, OnChanged, this);
}

// Three sources are tried in order: the handler, the form set directly, and the class name. The
// handler's answer is final, even when it is null.
TCustomForm* TDropDownFormCallParamsEh::GetActualDropDownForm(bool& FreeFormOnClose)
{
  TCustomForm* Form = nullptr;
  FreeFormOnClose = false;
  if (FOnGetActualDropDownFormProc) {
    RaiseEvent(this, FOnGetActualDropDownFormProc, Form, FreeFormOnClose);
    return Form;
  }
  // A form set directly belongs to someone else, so FreeFormOnClose stays false.
  if (FDropDownForm)
    return FDropDownForm;
  if (!FDropDownFormClassName.isEmpty())
    return DropDownFormOfClassNameEh(FDropDownFormClassName, GetEditControl(), FreeFormOnClose);
  return nullptr;
}

void TDropDownFormCallParamsEh::GetVarValue(Variant& Value)
{
  // A handler that leaves Value alone thus passes on Null, whereas without a handler the result is
  // an unassigned Variant.
  Value = Null;
  if (FOnGetVarValueProc)
    RaiseEvent(this, FOnGetVarValueProc, Value);
  else
    Value = Variant();
}

void TDropDownFormCallParamsEh::SetVarValue(const Variant& Value)
{
  if (FOnSetVarValueProc)
    RaiseEvent(this, FOnSetVarValueProc, Value);
}

// Starts from the field's own flag and lets the handler overrule it. It is asked twice for one
// drop-down: before showing, to set the form, and on closing, before values are taken back.
bool TDropDownFormCallParamsEh::CheckDataIsReadOnly()
{
  bool ReadOnly = FField && FField->ReadOnly();
  if (OnCheckDataIsReadOnly)
    RaiseEvent(this, OnCheckDataIsReadOnly, ReadOnly);
  return ReadOnly;
}

void TDropDownFormCallParamsEh::GetEditControlScreenRect(TRect& Rect)
{
  // Without an edit control the stored rectangle gives the place to drop down from.
  if (TWinControl* C = GetEditControl())
    GetControlScreenRectEh(C, Rect);
  else
    Rect = FEditControlScreenRect;
}

std::unique_ptr<TDropDownFormSysParams> TDropDownFormCallParamsEh::CreateDropDownFormSysParams()
{
  return std::make_unique<TEditControlDropDownFormSysParams>();
}

void TDropDownFormCallParamsEh::FillSysParams(TDropDownFormSysParams* SysParams)
{
  // FillSysParams accepts any kind of parameter object; one that is not the edit control kind is
  // left unfilled.
  if (auto* P = dynamic_cast<TEditControlDropDownFormSysParams*>(SysParams)) {
    P->FEditControl = GetEditControl();
    P->FEditButton = GetEditButton();
  }
}

// Form is passed by reference so that the handler can put another form, or null, in its place.
// CheckShowDropDownForm compares it afterwards with the form it made.
void TDropDownFormCallParamsEh::DoOpenDropDownForm(TCustomForm*& Form, TDynVarsEh* DynParams,
                                                   TDropDownFormSysParams* SysParams)
{
  (void)SysParams;
  if (FOnOpenDropDownFormProc)
    RaiseEvent(this, FOnOpenDropDownFormProc, GetEditControl(), GetEditButton(), Form, DynParams);
}

void TDropDownFormCallParamsEh::BeforeShowDropDownForm(TCustomForm* Form, TDynVarsEh* DynParams,
                                                       TDropDownFormSysParams* SysParams)
{
  (void)DynParams;
  (void)SysParams;
  // The button stays down while the form is open, which outlasts the call that opened it. The
  // failure paths in CheckShowDropDownForm and DropDownFormCallbackProc have to release it.
  if (TEditButtonControlEh* B = GetEditButtonControl())
    B->SetAlwaysDown(true);
  if (auto* I = dynamic_cast<IDropDownFormEh*>(Form))
    I->SetReadOnly(CheckDataIsReadOnly());
}

void TDropDownFormCallParamsEh::DropDownFormClosed(bool, TCustomForm*, TDropDownFormSysParams*, TDynVarsEh*) {}

void TDropDownFormCallParamsEh::FillPassParams(TDynVarsEh* DynParams)
{
  TDataLink* Link = GetDataLink();
  TDataSet* DataSet = Link ? Link->DataSet() : nullptr;
  Variant Value;
  // The value is asked for just when FillDropDownPassParamsEh will use it, that is when no named
  // fields of a data set take precedence. This spares the handler a needless call.
  if (FPassFieldNames.isEmpty() || !DataSet)
    if (FPassParams == pspFieldValueEh)
      GetVarValue(Value);
  TField* F = GetField();
  FillDropDownPassParamsEh(DynParams, DataSet, FPassFieldNames, FPassParams, F, Value);
}

void TDropDownFormCallParamsEh::AssignBackParams(TDynVarsEh* DynParams)
{
  TDataLink* Link = GetDataLink();
  AssignBackDropDownParamsEh(DynParams, Link ? Link->DataSet() : nullptr, FAssignBackFieldNames, FPassParams,
                             [this](const Variant& V) { SetVarValue(V); });
}

// Gets the form, fills the variables, lets the handler change both, and opens the form without
// waiting for it to close. The result arrives later in DropDownFormCallbackProc. Handled becomes
// true after a successful opening and is otherwise left as the caller set it.
void TDropDownFormCallParamsEh::CheckShowDropDownForm(bool& Handled)
{
  bool FreeFormOnClose = false;
  TCustomForm* Form = GetActualDropDownForm(FreeFormOnClose);
  // Form may be replaced by the handler, so the form made for this call is remembered apart from
  // it.
  TCustomForm* const Made = FreeFormOnClose ? Form : nullptr;
  TCustomForm* Opened = nullptr;
  // Opened stays null until the form is shown, so an early return or an exception from here on
  // frees the made form.
  ScopeExit DropUnopened([&] { FreeUnopenedDropDownFormEh(Made, Opened); });
  auto DynParams = std::make_unique<TDynVarsEh>(GetEditControl());
  std::unique_ptr<TDropDownFormSysParams> SysParams = CreateDropDownFormSysParams();
  SysParams->FreeFormOnClose = FreeFormOnClose;
  FillSysParams(SysParams.get());
  FillPassParams(DynParams.get());
  DoOpenDropDownForm(Form, DynParams.get(), SysParams.get());
  // A form put in its place by the handler is not this call's to free.
  SysParams->FreeFormOnClose = Made && Form == Made;
  // A null form and a form without the interface both end here, with nothing shown.
  auto* DropDown = dynamic_cast<IDropDownFormEh*>(Form);
  if (!DropDown)
    return;
  // The form's own size is kept for the close, then the remembered size is applied where it is
  // above zero. A 200 by 150 form with FFormWidth 300 and FFormHeight 0 opens at 300 by 150; if it
  // is not resized, closing stores 300 and 150 and sets the form back to 200 by 150.
  if (FSaveFormSize) {
    FOldFormWidth = Form->Width();
    FOldFormHeight = Form->Height();
    if (FFormWidth > 0)
      Form->SetWidth(FFormWidth);
    if (FFormHeight > 0)
      Form->SetHeight(FFormHeight);
  }
  BeforeShowDropDownForm(Form, DynParams.get(), SysParams.get());
  TRect R;
  GetEditControlScreenRect(R);
  // From here the bags belong to the call: the call-back frees them.
  TDynVarsEh* Params = DynParams.release();
  TDropDownFormSysParams* Sys = SysParams.release();
  try {
    DropDown->ExecuteNomodal(R, nullptr,
                             [this](TCustomForm* F, bool Accept, TDynVarsEh* P, TDropDownFormSysParams* S) {
                               DropDownFormCallbackProc(F, Accept, P, S);
                             },
                             Sys, Params, DropDownAlignToAlignmentEh(FAlign));
    // From now on DropUnopened leaves this form alone; a made form that the handler replaced is
    // still freed.
    Opened = Form;
  } catch (...) {
    // Shown or not, a form that failed to open never calls back.
    if (auto* B = GetEditButtonControl())
      B->SetAlwaysDown(false);
    // Both were released from their unique_ptr above, so nothing else would free them on this
    // path.
    delete Params;
    delete Sys;
    throw;
  }
  Handled = true;
}

void TDropDownFormCallParamsEh::DropDownFormCallbackProc(TCustomForm* Form, bool Accept, TDynVarsEh* DynParams,
                                                         TDropDownFormSysParams* SysParams)
{
  // The two bags are freed on every way out, including the early return after the close handler.
  ScopeExit Free([&] {
    delete DynParams;
    delete SysParams;
  });
  try {
    // Data that became or was read-only takes nothing back, whatever the form did.
    if (Accept && !CheckDataIsReadOnly())
      AssignBackParams(DynParams);
    // The values are written back before the form is hidden; if that fails, control goes to the
    // catch block with the form not yet hidden here.
    Form->Hide();
    if (FSaveFormSize) {
      // The size the user left is read first, because restoring the old size below overwrites it.
      FFormWidth = Form->Width();
      FFormHeight = Form->Height();
      if (FOldFormWidth > 0)
        Form->SetWidth(FOldFormWidth);
      if (FOldFormHeight > 0)
        Form->SetHeight(FOldFormHeight);
    }
    // When RaiseEvent answers false the function returns without touching this object again; the
    // clean-up needs nothing but the parameters.
    if (FOnCloseDropDownFormProc &&
        !RaiseEvent(this, FOnCloseDropDownFormProc, GetEditControl(), nullptr, Accept, Form, DynParams))
      return;
    DropDownFormClosed(Accept, Form, SysParams, DynParams);
    if (TWinControl* C = GetEditControl()) {
      auto* P = dynamic_cast<TEditControlDropDownFormSysParams*>(SysParams);
      // The message is posted and not sent, so the control handles it after this call-back has
      // returned. LPARAM names the button, or the control itself when there is no button.
      PostMessage(C, WM_USER, WPARAM(C), P && P->FEditButton ? LPARAM(P->FEditButton) : LPARAM(C));
    }
  } catch (...) {
    // The form is gone all the same: its button must not stay held down.
    if (TEditButtonControlEh* B = GetEditButtonControl())
      B->SetAlwaysDown(false);
    ShowDropDownFormExceptionEh(Form, Form);
  }
}

// ---------------------------------------------------------------------------
// TOrderByList

TOrderByList::~TOrderByList()
{
  // Items the list does not own would otherwise be lost.
  if (!OwnsObjects())
    ClearFreeItems();
}

void TOrderByList::ClearFreeItems()
{
  // The pointers are copied and the list is emptied with ownership switched off, so Clear does not
  // delete the items a second time. The objects die when the list no longer refers to them, and
  // the ownership setting is back by then.
  std::vector<TObject*> Items;
  for (Integer I = 0; I < Count(); ++I)
    Items.push_back(inherited::Items(I));
  const bool Owns = OwnsObjects();
  SetOwnsObjects(false);
  Clear();
  SetOwnsObjects(Owns);
  for (TObject* O : Items)
    delete O;
}

// Cuts the next token from Exp and moves FromIndex past it; an empty token marks the end. "Name
// DESC, [Order Date]" gives Name, DESC, a comma, Order Date and then the empty token.
String TOrderByList::GetToken(const String& Exp, Integer& FromIndex) const
{
  const Integer N = Integer(Exp.size());
  while (FromIndex < N && Exp[FromIndex] == QLatin1Char(' '))
    ++FromIndex;
  if (FromIndex >= N)
    return String();
  const QChar C = Exp[FromIndex];
  // A separator is a token of its own, which lets the parser tell the end of one item from a stray
  // word.
  if (C == QLatin1Char(',') || C == QLatin1Char(';')) {
    ++FromIndex;
    return String(C);
  }
  // Brackets allow spaces and separators inside a field name and are not part of the token.
  // Without a closing bracket the rest of the string is taken.
  if (C == QLatin1Char('[')) {
    const Integer Start = ++FromIndex;
    while (FromIndex < N && Exp[FromIndex] != QLatin1Char(']'))
      ++FromIndex;
    const String Token = Exp.mid(Start, FromIndex - Start);
    if (FromIndex < N)
      ++FromIndex;
    return Token;
  }
  const Integer Start = FromIndex;
  while (FromIndex < N && Exp[FromIndex] != QLatin1Char(' ') && Exp[FromIndex] != QLatin1Char(',') &&
         Exp[FromIndex] != QLatin1Char(';'))
    ++FromIndex;
  return Exp.mid(Start, FromIndex - Start);
}

void TOrderByList::ParseOrderByStr(const String& OrderByStr)
{
  // The new items are gathered apart from the list, so an unknown field or a bad token leaves the
  // old order untouched and the unique_ptrs free what was made so far.
  std::vector<std::unique_ptr<TOrderByItemEh>> NewItems;
  Integer Pos = 0;
  String Token = GetToken(OrderByStr, Pos);
  while (!Token.isEmpty()) {
    const Integer FieldIndex = FindFieldIndex(Token);
    if (FieldIndex < 0)
      throw Exception(QStringLiteral(" Field - \"%1\" not found.").arg(Token));
    bool Desc = false;
    // Reads the words after a field name until a separator or the end of the string; any word but
    // ASC and DESC is an error.
    while (true) {
      Token = GetToken(OrderByStr, Pos);
      if (Token.compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0)
        continue;
      if (Token.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0) {
        Desc = true;
        continue;
      }
      if (!Token.isEmpty() && Token != QLatin1String(",") && Token != QLatin1String(";"))
        throw Exception(QStringLiteral(" Invalid token - \"%1\"").arg(Token));
      break;
    }
    auto Item = std::make_unique<TOrderByItemEh>();
    SetItemFieldIndex(Item.get(), FieldIndex);
    Item->Desc = Desc;
    NewItems.push_back(std::move(Item));
    // A separator is followed by the next field name, while an empty token ends the outer loop. A
    // separator at the very end, as in "Name,", is therefore accepted.
    if (!Token.isEmpty())
      Token = GetToken(OrderByStr, Pos);
  }
  // Parsing has succeeded by now, so the old items can go. An empty string gets here with no new
  // items and clears the order.
  ClearFreeItems();
  for (auto& Item : NewItems)
    Add(Item.release());
}
