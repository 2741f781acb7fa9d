// DBCtrlsEhDropDown.cpp: the drop-down forms of the editors' buttons.
#include "gridlib/editors/DBCtrlsEh.h"

#include "gridlib/editors/DropDownFormEh.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

namespace {

// The close marker of Button (or of the edit control without one) waits in
// the queue: the press that closed the form must not open it again.
bool CloseMarkerWaits(TWinControl* EditControl, TEditButtonEh* Button)
{
  // PM_NOREMOVE leaves the marker in the queue. It goes away when the message loop handles it, and
  // from then on a press opens the form again.
  TMsg M;
  if (!PeekMessage(M, EditControl, WM_USER, WM_USER, PM_NOREMOVE))
    return false;
  // Must match what PostCloseMarker posts: the control in WParam, and the button in LParam, or the
  // control again when there is no button. A marker of another button of the same control
  // therefore does not match.
  const LPARAM Marker = Button ? LPARAM(Button) : LPARAM(EditControl);
  return M.wParam == WPARAM(EditControl) && M.lParam == Marker;
}

// Posted, not sent: the message has to stay in the queue so that a press handled before it can
// still find it through CloseMarkerWaits.
void PostCloseMarker(TWinControl* EditControl, TEditButtonEh* Button)
{
  PostMessage(EditControl, WM_USER, WPARAM(EditControl), Button ? LPARAM(Button) : LPARAM(EditControl));
}

// Walks the child windows recursively, so button controls nested inside other child windows are
// let up too. The search does not go into a button control itself.
void ReleaseButtonControls(TWinControl* Parent)
{
  for (Integer I = 0; I < Parent->ControlCount(); ++I) {
    TControl* C = Parent->Controls(I);
    if (auto* B = dynamic_cast<TEditButtonControlEh*>(C))
      B->SetAlwaysDown(false);
    else if (auto* W = dynamic_cast<TWinControl*>(C))
      ReleaseButtonControls(W);
  }
}

} // namespace

void CloseDropDownFormsOfEh(TWinControl* EditControl) noexcept
{
  // Runs from the last form down, so a form that leaves the list on closing does not shift those
  // still to be visited. Without a Screen the start index is -1 and the loop does nothing.
  for (Integer I = Screen ? Screen->FormCount() - 1 : -1; I >= 0; --I)
    if (auto* Form = dynamic_cast<TCustomDropDownFormEh*>(Screen->Forms(I)))
      if (auto* P = dynamic_cast<TEditControlDropDownFormSysParams*>(Form->SysParams()))
        if (P->FEditControl == EditControl && Form->CallbackProc())
          RunReportingErrors(EditControl, [Form] { Form->Close(); });
}

void OpenEditButtonDropDownFormEh(TWinControl* EditControl, TFieldDataLinkEh* DataLink, TField* Field,
                                  const Variant& Value, TEditButtonEh* EditButton,
                                  TEditButtonControlEh* ButtonControl,
                                  const TEditControlShowDropDownFormEventEh& OnOpenDropDownForm,
                                  const TDropDownFormCallbackProcEh& CallbackProc, bool& Handled)
{
  // A button held down means its form is already open. Handled stays as the caller set it.
  if (ButtonControl && ButtonControl->AlwaysDown())
    return;
  // This press is the one that closed the form. It counts as handled, so the caller does not go on
  // to a default action either.
  if (CloseMarkerWaits(EditControl, EditButton)) {
    Handled = true;
    return;
  }
  TDropDownFormCallParamsEh* Params = EditButton ? EditButton->DropDownFormParams() : nullptr;
  if (!Params)
    return;
  bool FreeFormOnClose = false;
  TCustomForm* Form = Params->DropDownForm();
  if (!Form && !Params->DropDownFormClassName().isEmpty())
    Form = DropDownFormOfClassNameEh(Params->DropDownFormClassName(), EditControl, FreeFormOnClose);
  // Remembers a form created for this call, because the event handler below may point Form at
  // another one. A form taken from the parameters leaves Made null.
  TCustomForm* const Made = FreeFormOnClose ? Form : nullptr;
  TCustomForm* Opened = nullptr;
  // Runs on each way out from here on, including the early returns and an exception. Opened stays
  // null until ExecuteNomodal has returned, which is how a form that was made but not opened is
  // told apart.
  ScopeExit DropUnopened([&] { FreeUnopenedDropDownFormEh(Made, Opened); });
  // Both parameter objects are held by unique_ptr until the form takes them over, so the returns
  // before that point free them.
  auto DynParams = std::make_unique<TDynVarsEh>(EditControl);
  auto SysParams = std::make_unique<TEditControlDropDownFormSysParams>();
  SysParams->FEditControl = EditControl;
  SysParams->FEditButton = EditButton;
  FillDropDownPassParamsEh(DynParams.get(), DataLink ? DataLink->DataSet() : nullptr, Params->PassFieldNames(),
                           Params->PassParams(), Field, Value);
  if (auto* I = dynamic_cast<IDropDownFormEh*>(Form))
    I->SetReadOnly(Field && Field->ReadOnly());
  // Form is passed by reference: the handler may replace it, or supply one where none was
  // configured. A false result from RaiseEvent abandons the opening.
  if (OnOpenDropDownForm &&
      !RaiseEvent(EditControl, OnOpenDropDownForm, EditControl, EditButton, Form, DynParams.get()))
    return;
  // A form put in its place by the handler is not this call's to free.
  SysParams->FreeFormOnClose = Made && Form == Made;
  auto* DropDown = dynamic_cast<IDropDownFormEh*>(Form);
  if (!DropDown)
    return;
  // The form's own size is kept aside while the remembered one is applied. With a form 300 wide
  // and a stored width of 420, OldFormWidth becomes 300 and the form opens at 420. If it is then
  // resized to 500, closing stores 500 and sets the form back to 300.
  if (Params->SaveFormSize()) {
    Params->SetOldFormWidth(Form->Width());
    if (Params->FormWidth() > 0)
      Form->SetWidth(Params->FormWidth());
    Params->SetOldFormHeight(Form->Height());
    if (Params->FormHeight() > 0)
      Form->SetHeight(Params->FormHeight());
  }
  // Set before the form opens, so that a further press during its life stops at the AlwaysDown
  // test at the top.
  if (ButtonControl)
    ButtonControl->SetAlwaysDown(true);
  TRect R;
  GetControlScreenRectEh(EditControl, R);
  // Ownership leaves the unique_ptrs here, since CloseEditButtonDropDownFormEh deletes both
  // objects when the form closes. If opening throws, the catch block deletes them instead.
  TDynVarsEh* DynOut = DynParams.release();
  TDropDownFormSysParams* SysOut = SysParams.release();
  try {
    DropDown->ExecuteNomodal(R, nullptr, CallbackProc, SysOut, DynOut, DropDownAlignToAlignmentEh(Params->Align()));
    Opened = Form;
  } catch (...) {
    // The form never opened: nothing calls back.
    if (ButtonControl)
      ButtonControl->SetAlwaysDown(false);
    delete DynOut;
    delete SysOut;
    throw;
  }
  Handled = true;
}

void CloseEditButtonDropDownFormEh(TWinControl* EditControl, TFieldDataLinkEh* DataLink, TCustomForm* DropDownForm,
                                   const TEditControlCloseDropDownFormEventEh& OnCloseDropDownForm,
                                   const TSetVarValueProcEh& SetValueProc, TDropDownFormSysParams* SysParams,
                                   TDynVarsEh* DynParams, bool Accept, bool ReadOnly)
{
  // Both objects belong to this call now. They are freed on leaving, after the close handler has
  // read DynParams, and also on the early return.
  ScopeExit Free([&] {
    delete DynParams;
    delete SysParams;
  });
  // Parameters of another type, or null, give no button and no Params: nothing is assigned back,
  // no size is kept, and the marker is posted for the edit control itself.
  auto* Sys = dynamic_cast<TEditControlDropDownFormSysParams*>(SysParams);
  TEditButtonEh* Button = Sys ? Sys->FEditButton : nullptr;
  TDropDownFormCallParamsEh* Params = Button ? Button->DropDownFormParams() : nullptr;
  try {
    // Values go back when the form was accepted and the editor takes changes. A cancelled form
    // skips this step but still goes through the hiding, sizing and closing event.
    if (Accept && !ReadOnly && Params)
      AssignBackDropDownParamsEh(DynParams, DataLink ? DataLink->DataSet() : nullptr,
                                 Params->AssignBackFieldNames(), Params->PassParams(), SetValueProc);
    // Hidden first, so that putting the old size back is not seen on screen.
    DropDownForm->Hide();
    if (Params && Params->SaveFormSize()) {
      Params->SetFormWidth(DropDownForm->Width());
      if (Params->OldFormWidth() > 0)
        DropDownForm->SetWidth(Params->OldFormWidth());
      Params->SetFormHeight(DropDownForm->Height());
      if (Params->OldFormHeight() > 0)
        DropDownForm->SetHeight(Params->OldFormHeight());
    }
    if (OnCloseDropDownForm && !RaiseEvent(EditControl, OnCloseDropDownForm, EditControl, nullptr, Accept,
                                           Params ? Params->DropDownForm() : nullptr, DynParams))
      return;
    // Tells OpenEditButtonDropDownFormEh that a press still on its way belongs to this closing.
    PostCloseMarker(EditControl, Button);
  } catch (...) {
    // The error is shown here and does not travel on into the form that is calling back.
    ShowDropDownFormExceptionEh(DropDownForm, EditControl);
  }
}

void TCustomDBEditEh::EditButtonDropDownFormCallback(TCustomForm* DropDownForm, bool Accept, TDynVarsEh* DynParams,
                                                     TDropDownFormSysParams* SysParams)
{
  // The callback receives no button control, so all those inside the editor are let up. This comes
  // first, so that a failure while closing cannot leave one stuck down.
  ReleaseButtonControls(this);
  CloseEditButtonDropDownFormEh(this, DataLink(), DropDownForm, OnCloseDropDownForm,
                                [this](const Variant& V) { SetValue(V); }, SysParams, DynParams, Accept,
                                RefusesChange());
}
