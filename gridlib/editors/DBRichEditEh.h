// DBRichEditEh.h: the data-aware rich-text editor: the rich edit bound to a
// field. Blob fields hold RTF (a stored text counts as RTF only when it
// begins with "{\rtf" or "{urtf"); other fields exchange plain text.
#pragma once

#include "gridlib/editors/DBCtrlsEh.h"
#include "platform/gui/ComCtrlsRichEdit.h"

#include <memory>

class TDynVarsEh;

class TCustomDBRichEditEh : public TCustomRichEdit {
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

protected:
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
};

class TDBRichEditEh : public TCustomDBRichEditEh {
  VELMORA_CLASS(TDBRichEditEh)
public:
  using TCustomDBRichEditEh::TCustomDBRichEditEh;
};

void RegisterDBRichEditEhClasses();
