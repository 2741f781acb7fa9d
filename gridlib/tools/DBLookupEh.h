// DBLookupEh.h: the lookup combo box, an edit box that keeps a key and shows
// the list value of its record, searches the list as the user types and
// drops the list down in a popup data grid box.
#pragma once

#include "gridlib/editors/DBCtrlsEh.h"
#include "gridlib/tools/DBLookupGridsEh.h"

class TCustomDBLookupComboboxEh;

enum TDBLookupComboboxEhStyle { csDropDownListEh, csDropDownEh };

using TSimpleTextApplyFilterEh = std::function<void(TObject* Sender, TDataSet* DataSet, const String& FilterText,
                                                    TLSAutoFilterTypeEh Operation, const String& FieldName)>;

// The link to the list dataset.
class TComboListSourceLinkEh : public TDataLink {
  using inherited = TDataLink;
public:
  explicit TComboListSourceLinkEh(TCustomDBLookupComboboxEh* Control) : FDBLookupControl(Control) {}

protected:
  void ActiveChanged() override;
  void LayoutChanged() override;

private:
  TCustomDBLookupComboboxEh* FDBLookupControl;
};

// The drop-down settings of a lookup combo box.
class TLookupComboboxDropDownBoxEh : public TColumnDropDownBoxEh {
  VELMORA_CLASS(TLookupComboboxDropDownBoxEh)
  using inherited = TColumnDropDownBoxEh;
public:
  explicit TLookupComboboxDropDownBoxEh(TPersistent* Owner);
  static void RegisterClass();
};

class TCustomDBLookupComboboxEh : public TCustomDBEditEh, public ILookupGridOwner {
  VELMORA_CLASS(TCustomDBLookupComboboxEh)
  using inherited = TCustomDBEditEh;
  friend class TComboListSourceLinkEh;
public:
  explicit TCustomDBLookupComboboxEh(TComponent* AOwner);
  ~TCustomDBLookupComboboxEh() override;

  bool CaseInsensitiveTextSearch() const { return FCaseInsensitiveTextSearch; }
  void SetCaseInsensitiveTextSearch(bool Value) { FCaseInsensitiveTextSearch = Value; }
  TLookupComboboxDropDownBoxEh* DropDownBox() const { return FDropDownBox.get(); }
  void SetDropDownBox(TLookupComboboxDropDownBoxEh* Value) { FDropDownBox->Assign(Value); }
  String KeyField() const { return FLookupMode ? String() : FKeyFieldName; }
  void SetKeyField(const String& Value);
  Variant KeyValue() const { return FKeyValue; }
  // From code: the key is written to the data at once.
  void SetKeyValue(const Variant& Value);
  String ListField() const { return FListFieldName; }
  void SetListField(const String& Value);
  Integer ListFieldIndex() const { return FListFieldIndex; }
  void SetListFieldIndex(Integer Value) { FListFieldIndex = Value; }
  TDataSource* ListSource() const { return FLookupMode ? nullptr : FListSource; }
  void SetListSource(TDataSource* Value);
  TDBLookupComboboxEhStyle Style() const { return FStyle; }
  void SetStyle(TDBLookupComboboxEhStyle Value);
  bool ListActive() const { return FListActive; }
  bool ListVisible() const { return FListVisible; }
  TField* ListFieldObject() const { return FListField; }
  TPopupDataGridBoxEh* DataList() const { return FDataList; }
  // The control acts as a plain edit box: no data or list property is set.
  bool KeyTextIndependent() const { return FKeyTextIndependent; }
  // Makes the control a plain edit box: every data and list property cleared.
  void ClearDataProps();

  // The drop-down list's grid events, kept by that grid.
  const TDBGridEhCheckButtonEvent& OnDropDownBoxCheckButton() const { return Grid()->OnCheckButton; }
  void SetOnDropDownBoxCheckButton(const TDBGridEhCheckButtonEvent& Value) { Grid()->OnCheckButton = Value; }
  const TDBGridEhDrawColumnCellEvent& OnDropDownBoxDrawColumnCell() const { return Grid()->OnDrawColumnCell; }
  void SetOnDropDownBoxDrawColumnCell(const TDBGridEhDrawColumnCellEvent& Value) { Grid()->OnDrawColumnCell = Value; }
  const TGetCellEhParamsEvent& OnDropDownBoxGetCellParams() const { return Grid()->OnGetCellParams; }
  void SetOnDropDownBoxGetCellParams(const TGetCellEhParamsEvent& Value) { Grid()->OnGetCellParams = Value; }
  const TNotifyEvent& OnDropDownBoxSortMarkingChanged() const { return Grid()->OnSortMarkingChanged; }
  void SetOnDropDownBoxSortMarkingChanged(const TNotifyEvent& Value) { Grid()->OnSortMarkingChanged = Value; }
  const TTitleEhBtnClickEvent& OnDropDownBoxTitleBtnClick() const { return Grid()->OnTitleBtnClick; }
  void SetOnDropDownBoxTitleBtnClick(const TTitleEhBtnClickEvent& Value) { Grid()->OnTitleBtnClick = Value; }

  void Clear() override;
  void UpdateData() override;
  void CloseUp(bool Accept) override;
  virtual void DropDown(TEditButtonEh* AEditButton);
  void SelectNextValue(bool IsPrior);
  // The list's record for AText (a prefix when Partial) becomes the key.
  virtual bool LocateText(const String& AText, bool Partial);
  bool LocateFoldingYo(TDataSet* DS, const String& AText, bool Partial);
  virtual bool LocateKey();
  // Whether the key is found in the dataset of Source (moving it there).
  virtual bool LocateKeyInListSource(TDataSource* Source);
  // The list follows the drop-down box's own ListSource: focused, with one.
  virtual bool UsesDropDownBoxListSource();
  // The width the list fields take side by side in the control's font.
  virtual Integer GetListFieldsWidth();
  // The typing filter's changes to the drop-down's list dataset are shown
  // once, when it stops.
  void StartDropDownBoxListSourceFilter();
  void StopDropDownBoxListSourceFilter();
  // Puts the typing filter on the drop-down's list dataset; empty: off.
  void RefilterDropDownBoxListSource(const String& FilterText);
  // Filters DataSet to the records whose FieldName begins with (or holds)
  // FilterText, taken literally; an empty text lifts the filter.
  void DefaultDropDownBoxApplyTextFilter(TDataSet* DataSet, const String& FieldName, const String& FilterText,
                                         TLSAutoFilterTypeEh Operation);
  virtual void SelectAll();
  void ResetDisplayText();

  // ILookupGridOwner.
  void LookupGridFreeNotification(TComponent* AComponent) override;
  TCustomDBAxisGridEh* GetLookupGrid() override;
  TDBLookupGridEhOptions GetLookupGridOptions() override;
  void SetLookupGridOptions(TDBLookupGridEhOptions Value) override;

  TCloseUpEventEh OnCloseUp;
  TNotifyEvent OnDropDown;
  TSimpleTextApplyFilterEh OnDropDownBoxApplyTextFilter;
  TNotifyEvent OnKeyValueChanged;
  TNotInListEventEh OnNotInList;

  static void RegisterClass();

protected:
  virtual bool CanModify(bool TryEdit);
  // One key field takes any key; several take an array of one value each.
  virtual bool KeyValueFitsKeyFields(const std::vector<TField*>& KeyFields, const Variant& KeyValue) const;
  virtual void KeyValueChanged();
  virtual bool ProcessSearchText(const String& AText);
  virtual void UpdateDataFields();
  virtual void UpdateListFields();
  virtual void UpdateListLinkDataSource();
  void ChangeKeyValue(const Variant& Value);

  void Notification(TComponent* AComponent, TOperation Operation) override;
  bool CanDropDown() override;
  TEditButtonEh* CreateEditButton() override;
  TAlignment DefaultAlignment() const override;
  Variant GetVariantValue() const override;
  bool IsValidChar(QChar Key) override;
  String GetDataField() const override { return FDataFieldName; }
  void SetDataFieldValue(const String& Value) override;
  void SetDataSourceValue(TDataSource* Value) override;
  void ActiveChanged() override;
  void DataChanged() override;
  void InternalUpdateData() override;
  void InternalSetValue(const Variant& AValue) override { ChangeKeyValue(AValue); }
  void SetFocused(bool Value) override;
  void UpdateEditReadOnly() override;
  void Change() override;
  void EditButtonDropDown(TEditButtonEh* EditButton, TEditButtonControlEh* EditButtonControl) override;
  void DefaultEditButtonClick(TEditButtonEh*, TEditButtonControlEh*, bool&) override {}
  void DefaultEditButtonDown(TEditButtonEh* EditButton, TEditButtonControlEh* EditButtonControl, bool TopButton,
                             bool& AutoRepeat, bool& Handled) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(QChar& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void EditButtonMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y) override;
  void EditButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Click() override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void DefaultHandler(TMessage& Message) override;
  void WndProc(TMessage& Message) override;
  void CMWantSpecialKey(TMessage& Message) override;
  void WMPaste(TMessage& Message) override;
  void WMCut(TMessage& Message) override;

private:
  bool LocateKeyInDataSet(TDataSet* DS);
  TDBLookupGridEh* Grid() const;
  void LocateWholeText(Integer Caret);
  void EditInDefaultHandler(TMessage& Message);
  TDataSet* ListDataSet() const;
  std::vector<TField*> MasterFields() const;
  Variant CurrentListKey() const;
  String GetListFieldText() const;
  bool SpecRowStandsFor(const Variant& Key);
  void CheckNotCircular();
  void CheckNotLookupMode();
  void UpdateKeyTextIndependent();
  void SetTextInternally(const String& Value);
  void DataListCloseUp(bool Accept);
  bool WheelSteps(TShiftState Shift, bool IsPrior);
  // The shown list's grid, which a press dragged into it goes on in.
  TControl* ShownListGrid() const;

  bool FCaseInsensitiveTextSearch = true;
  // The control whose press the shown list tracks (the text or a button).
  TControl* FListTrackingSource = nullptr;
  String FDataFieldName;
  TPopupDataGridBoxEh* FDataList = nullptr;
  std::unique_ptr<TLookupComboboxDropDownBoxEh> FDropDownBox;
  Integer FInrenalListDataChanging = 0;
  String FKeyFieldName;
  bool FKeyTextIndependent = true;
  Variant FKeyValue = Null;
  bool FListActive = false;
  bool FListColumnMothed = false;
  TField* FListField = nullptr;
  Integer FListFieldIndex = 0;
  String FListFieldName;
  std::vector<TField*> FListFields;
  std::unique_ptr<TComboListSourceLinkEh> FListLink;
  TDataSource* FListSource = nullptr;
  bool FListVisible = false;
  bool FLookupMode = false;
  std::unique_ptr<TDataSource> FLookupSource;
  String FMasterFieldNames;
  TDBLookupComboboxEhStyle FStyle = csDropDownListEh;
  bool FDataFieldsUpdating = false;
  bool FTypingChar = false;
  // The filter the typing put on a list dataset, and the dataset's own
  // record filter it stands in front of.
  TDataSet* FFilteredDataSet = nullptr;
  TFilterRecordEvent FSavedFilterRecord;
  bool FSavedFiltered = false;
};

// The lookup combo box of forms.
class TDBLookupComboboxEh : public TCustomDBLookupComboboxEh {
  VELMORA_CLASS(TDBLookupComboboxEh)
  using inherited = TCustomDBLookupComboboxEh;
public:
  using TCustomDBLookupComboboxEh::TCustomDBLookupComboboxEh;
  using TCustomDBEditEh::EditButton;
  using TCustomDBEditEh::SetEditButton;
  using TCustomDBEditEh::EditButtons;
  using TCustomDBEditEh::SetEditButtons;
  using TCustomDBEditEh::OnButtonClick;
  using TCustomDBEditEh::OnButtonDown;
};

// Registers the lookup combo box's classes.
void RegisterDBLookupEhClasses();
