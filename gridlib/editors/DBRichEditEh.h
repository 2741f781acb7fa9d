// DBRichEditEh.h: the data-aware rich-text editor: the rich edit bound to a
// field. Blob fields hold RTF (a stored text counts as RTF only when it
// begins with "{\rtf" or "{urtf"); other fields exchange plain text.
#pragma once

#include "gridlib/editors/DBCtrlsEh.h"
#include "platform/gui/ComCtrlsRichEdit.h"

#include <memory>

class TDynVarsEh;
class TCustomDBRichEditEh;

// What a button of the default action does: a drop-down style drops the
// rich-text window down, an ellipsis opens it as a dialog.
using TDBRichEditEhDefaultButtonActionProc =
    std::function<void(TCustomDBRichEditEh* EditControl, TEditButtonEh* EditButton,
                       TEditButtonControlEh* EditButtonControl, bool& Handled, bool IsDown)>;
void DBRichEditEhDefaultButtonAction(TCustomDBRichEditEh* EditControl, TEditButtonEh* EditButton,
                                     TEditButtonControlEh* EditButtonControl, bool& Handled, bool IsDown);
TDBRichEditEhDefaultButtonActionProc& DBRichEditEhDefaultButtonActionProc();
// The class whose shared window is the default drop-down form.
TClass& DBRichEditEhRichEditFormClass();

class TCustomDBRichEditEh : public TCustomRichEdit,
                            public IControlLabelOwnerEh,
                            public IEditButtonsBoxOwnerEh,
                            public TEditorBevelsEh {
  VELMORA_CLASS(TCustomDBRichEditEh)
  using inherited = TCustomRichEdit;
public:
  explicit TCustomDBRichEditEh(TComponent* AOwner);
  ~TCustomDBRichEditEh() override;

  bool AutoDisplay() const { return FAutoDisplay; }
  void SetAutoDisplay(bool Value);
  String DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  TField* Field() const { return FDataLink->Field(); }
  TFieldDataLinkEh* DataLink() const { return FDataLink.get(); }
  bool DataIndepended() const { return FDataLink->DataIndepended(); }
  TDynVarsEh* DynProps() const { return FDynProps.get(); }
  void SetDynProps(TDynVarsEh* Value);
  // The data's read-only flag; the control's own follows the editing state.
  bool ReadOnly() const { return FDataLink->ReadOnly(); }
  void SetReadOnly(bool Value);
  // Whether the field's content is in the control.
  bool MemoLoaded() const { return FMemoLoaded; }

  // The content as RTF. Writing puts the record in edit state, loads the
  // text and posts it to the field.
  AnsiString RtfText() const { return inherited::RtfText(); }
  void SetRtfText(const AnsiString& Value);

  // Loads a blob's content that is not shown yet.
  virtual void LoadMemo();

  TControlLabelEh* ControlLabel() const { return FControlLabel; }
  TControlLabelLocationEh* ControlLabelLocation() const { return FControlLabelLocation.get(); }
  void SetControlLabelLocation(TControlLabelLocationEh* Value);
  TEditButtonsEh* EditButtons() const { return FEditButtons.get(); }
  void SetEditButtons(TEditButtonsEh* Value);
  TEditButtonsBoxEh* ButtonsBox() const { return FButtonsBox; }
  bool DroppedDown() const { return FDroppedDown; }

  String GetControlLabelCaption() override;
  Integer GetControlTextBaseLine() override;
  void AdjustLabelBounds() override;
  void ControlLabelLocationChanged() override;

  void SetParent(TWinControl* AParent) override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

  TEditControlShowDropDownFormEventEh OnOpenDropDownForm;
  TEditControlCloseDropDownFormEventEh OnCloseDropDownForm;

  // The buttons' strip at the right of the client area and the text's
  // rectangle beside it.
  virtual TRect GetEditButtonsRect();
  virtual TRect CalcEditRect();
  // Lays the buttons out and gives the default action to the first button
  // that has nothing else to do.
  void UpdateEditButtons();
  // Fills the button's call parameters and lets them show its form.
  virtual void CheckShowDropDownForm(TEditButtonEh* EditButton, TEditButtonControlEh* EditButtonControl,
                                     bool& Handled);
  virtual void CloseUp();
  virtual TCustomForm* GetDefaultDropDownForm(bool& Handled);
  // The button's call parameters with this editor's values and call-backs;
  // WithDefaultForm: the default window is the form when none is named.
  void PrepareDropDownFormParams(TEditButtonEh* EditButton, TEditButtonControlEh* EditButtonControl,
                                 bool WithDefaultForm);
  // The editor or its data refuses a change; asks nothing of the data set.
  bool RefusesChange() const;
  // The content as the drop-down form takes it and back.
  String RtfTextString() const;
  void SetRtfTextString(const String& Value);

protected:
  virtual TEditButtonsEh* CreateEditButtons();
  void CreateEditButtonControl(TEditButtonControlEh*& EditButtonControl) override;
  void EditButtonClick(TObject* Sender) override;
  void EditButtonDown(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled) override;
  void EditButtonMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y) override;
  void EditButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Resize() override;
  void InitializeWidget() override;
  void SetNameInternal(const String& NewName) override;
  void CMVisibleChanged(TMessage& Message) override;
  void DefineProperties(TFiler& Filer) override;

  void Notification(TComponent* AComponent, TOperation Operation) override;
  bool EditCanModify() override;
  void Change() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(QChar& Key) override;
  void DblClick() override;
  void WndProc(TMessage& Message) override;
  void CMEnter(TMessage& Message) override;
  void CMExit(TMessage& Message) override;

private:
  void DataChange(TObject* Sender);
  void EditingChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  bool IsBlob() const;
  // Loads a text into the control: RTF by its signature, else plain text.
  void LoadText(const String& Text);
  void ApplyReadOnly();

  std::unique_ptr<TFieldDataLinkEh> FDataLink;
  std::unique_ptr<TDynVarsEh> FDynProps;
  bool FAutoDisplay = true;
  bool FFocused = false;
  bool FMemoLoaded = false;
  bool FDataSaveSet = false;
  String FDataSave;
  bool FDataPosting = false;
  Integer FLoadingText = 0;

  TEditButtonEh* ButtonOfControl(TObject* Sender) const;
  void ReleaseButtonControls();
  TControlLabelEh* FControlLabel = nullptr;
  std::unique_ptr<TControlLabelLocationEh> FControlLabelLocation;
  std::unique_ptr<TEditButtonsEh> FEditButtons;
  TEditButtonsBoxEh* FButtonsBox = nullptr;
  bool FDroppedDown = false;
  bool FNoClickCloseUp = false;
};

class TDBRichEditEh : public TCustomDBRichEditEh {
  VELMORA_CLASS(TDBRichEditEh)
public:
  using TCustomDBRichEditEh::TCustomDBRichEditEh;
};

void RegisterDBRichEditEhClasses();
