// DBLookupGridsEh.h: the lookup grid, a data grid that lists a dataset's
// records and marks the one whose key is the current key, and the popup data
// grid box that shows it under lookup editors without taking the activation.
#pragma once

#include "gridlib/dbgrid/DBGridEh.h"

class TDBLookupGridEh;

// The value of Fields in the current record: one value, or an array.
Variant LookupFieldsValueEh(const std::vector<TField*>& Fields);
// The fields' names joined by ";".
String LookupFieldNamesEh(const std::vector<TField*>& Fields);
// Fails with "Circular datalinks are not allowed" when the list dataset is
// the data's own or linked to the data source.
void CheckLookupNotCircularEh(TComponent* Control, TDataSet* List, TDataSource* Data);

// Raised and lowered around a move of the list that a lookup control makes
// itself.
class TLookupListChangeEh {
public:
  explicit TLookupListChangeEh(Integer& Counter) : FCounter(Counter) { ++FCounter; }
  ~TLookupListChangeEh() { --FCounter; }
  TLookupListChangeEh(const TLookupListChangeEh&) = delete;
  TLookupListChangeEh& operator=(const TLookupListChangeEh&) = delete;

private:
  Integer& FCounter;
};

// The link to the dataset that receives the key.
class TLookupGridDataLinkEh : public TDataLink {
  using inherited = TDataLink;
public:
  explicit TLookupGridDataLinkEh(TDBLookupGridEh* Grid) : FDBLookupGrid(Grid) {}

protected:
  void ActiveChanged() override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;

private:
  TDBLookupGridEh* FDBLookupGrid;
};

// The special row's cell of one column: its own text, colour and font, or
// the special row's while not set.
class TGridColumnSpecCellEh : public TPersistent {
  VELMORA_CLASS(TGridColumnSpecCellEh)
  using inherited = TPersistent;
public:
  explicit TGridColumnSpecCellEh(TColumnEh* AOwner);
  ~TGridColumnSpecCellEh() override;
  void Assign(TPersistent* Source) override;

  String Text() const;
  void SetText(const String& Value);
  bool IsTextStored() const { return FTextAssigned; }
  TColor Color() const;
  void SetColor(TColor Value);
  bool IsColorStored() const { return FColorAssigned; }
  TFont* Font() const;
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  bool IsFontStored() const { return FFontAssigned; }
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);

protected:
  TPersistent* GetOwner() const override { return FOwner; }

private:
  TSpecRowEh* GridSpecRow() const;
  void Changed();

  TColumnEh* FOwner;
  std::unique_ptr<TFont> FFont;
  TColor FColor = clWindow;
  String FText;
  Integer FImageIndex = -1;
  bool FColorAssigned = false;
  bool FFontAssigned = false;
  bool FTextAssigned = false;
  bool FFontSyncing = false;
};

class TDBLookupGridColumnEh : public TColumnEh {
  VELMORA_CLASS(TDBLookupGridColumnEh)
  using inherited = TColumnEh;
public:
  explicit TDBLookupGridColumnEh(TCollection* Collection);
  void Assign(TPersistent* Source) override;
  TGridColumnSpecCellEh* SpecCell() const { return FSpecCell.get(); }
  void SetSpecCell(TGridColumnSpecCellEh* Value) { FSpecCell->Assign(Value); }

private:
  std::unique_ptr<TGridColumnSpecCellEh> FSpecCell;
};

class TDBLookupGridEh : public TCustomDBGridEh {
  VELMORA_CLASS(TDBLookupGridEh)
  using inherited = TCustomDBGridEh;
  friend class TLookupGridDataLinkEh;
public:
  explicit TDBLookupGridEh(TComponent* AOwner);
  ~TDBLookupGridEh() override;

  // The data side: the dataset and field(s) that receive the key. Named apart
  // from the base grid's data source, which is the list's here.
  TDataSource* DataFieldSource() const { return FDataLink->DataSource(); }
  void SetDataFieldSource(TDataSource* Value);
  String DataField() const { return FDataFieldName; }
  void SetDataField(const String& Value);
  TField* Field() const { return FDataFields.empty() ? nullptr : FDataFields.front(); }
  String KeyField() const { return FLookupMode ? String() : FKeyFieldName; }
  void SetKeyField(const String& Value);
  Variant KeyValue() const { return FKeyValue; }
  void SetKeyValue(const Variant& Value);
  String ListField() const { return FListFieldName; }
  void SetListField(const String& Value);
  Integer ListFieldIndex() const { return FListFieldIndex; }
  void SetListFieldIndex(Integer Value);
  TDataSource* ListSource() const { return FLookupMode ? nullptr : DataSource(); }
  void SetListSource(TDataSource* Value);
  TAxisGridDataLinkEh* ListLink() const { return DataLink(); }
  const std::vector<TField*>& ListFields() const { return FListFields; }
  TField* ListFieldObject() const { return FListField; }
  bool ListActive() const { return FListActive; }
  TDBLookupGridEhOptions LookupOptions() const { return FOptions; }
  void SetLookupOptions(TDBLookupGridEhOptions Value);
  bool DataReadOnly() const { return FDataLink->ReadOnly(); }
  void SetDataReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }
  // The number of data rows the height is made for (1..100).
  Integer ListRowCount() const { return FRowCount; }
  void SetListRowCount(Integer Value);
  String SearchText() const { return FSearchText; }
  void SetSearchText(const String& Value) { FSearchText = Value; }
  String SelectedItem() const { return FSelectedItem; }
  bool ShowTitles() const { return Options().Contains(dgTitles); }
  void SetShowTitles(bool Value);
  TSpecRowEh* SpecRow() const { return FSpecRow.get(); }
  void SetSpecRow(TSpecRowEh* Value) { FSpecRow->Assign(Value); }
  bool UseMultiTitle() const { return TitleParams()->MultiTitle(); }
  void SetUseMultiTitle(bool Value);
  bool LookupAutoFitColWidths() const { return FLGAutoFitColWidths; }
  void SetLookupAutoFitColWidths(bool Value);
  // The sum of the visible columns' widths with their lines.
  Integer GetColumnsWidthToFit();
  // The data cells and the special row in client coordinates.
  TRect LookupDataRect();
  bool InrenalListDataChanging() const { return FInrenalListDataChanging > 0; }
  bool KeyRowVisible() const { return FKeyRowVisible; }

  // Sizing: the height always holds whole rows.
  virtual Integer GetBorderHeight();
  virtual Integer GetListRowHeight();
  virtual Integer GetSpecRowHeight();
  virtual Integer CalcAutoHeightForRowCount(Integer NewRowCount);
  virtual Integer AdjustHeight(Integer OfferedHeight);
  virtual bool AutoHeight() { return true; }
  virtual void SetColResizedControlWidth(Integer NewControlWidth);
  virtual bool LocateKey();
  // The row under a point selects its record (or the special row).
  void SelectItemAt(Integer X, Integer Y);

  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  // The size a resize may take: whole rows.
  virtual bool CanResize(Integer& NewWidth, Integer& NewHeight);

  TNotifyEvent OnLookupClick;

  static void RegisterClass();

protected:
  virtual bool CanModify();
  virtual bool CanLocateKey() { return true; }
  virtual void KeyValueChanged();
  virtual void ListLinkDataChanged();
  virtual void ProcessSearchKey(QChar Key);
  virtual void SelectKeyValue(const Variant& Value);
  virtual void SpecRowChanged(TObject* Sender);
  virtual void UpdateColumnsWidths();
  virtual void UpdateDataFields();
  virtual void UpdateListFields();
  virtual void UpdateSelectedItem(bool Found);
  virtual void DataRecordChanged(TField* Field);

  void Notification(TComponent* AComponent, TOperation Operation) override;
  TGridAxisBarsEh* CreateAxisBars() override;
  void DataChanged() override;
  void DefineFieldMap() override;
  void GetDataSetFieldList(TList* List) override;
  void LinkActive(bool Value) override;
  void Scroll(Integer Distance) override;
  void UpdateActive() override;
  bool HighlightDataCellColor(Integer AreaCol, Integer AreaRow, const String& Value, TGridDrawState State,
                              TColor& AColor, TFont* AFont) override;
  // The colours of a cell of the key's row (Highlight) as the list marks it.
  virtual void HighlightLookupGridCellColor(Integer DataCol, Integer DataRow, TFont* AFont, TColor& Background,
                                            TGridDrawState State, const String& Text, bool Highlight);
  bool IsCurrentRowHighlighted() override { return FKeyRowVisible; }
  Integer SubTitleRowCount() override;
  void DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State) override;
  void ColWidthsChanged() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(QChar& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void WMSetFocus(TMessage& Message) override;
  void WMKillFocus(TMessage& Message) override;

  // The list dataset, nullptr while the list link has none.
  TDataSet* ListDataSet() const;
  // The list dataset's current key (an array for several key fields).
  Variant CurrentListKey() const;
  // Moves the list by Distance records inside the internal-change counter.
  Integer MoveList(Integer Distance);
  void SelectCurrent();
  void SelectSpecRow();
  bool SpecRowVisible() const { return FSpecRow->Visible(); }
  bool FPopup = false;
  bool FHasFocus = false;
  bool FTracking = false;

private:
  void CheckNotCircular();
  void CheckNotLookupMode();
  bool StepKey(Word Key);
  void DrawSpecRowCell(Integer ACol, TRect ARect);

  String FDataFieldName;
  std::vector<TField*> FDataFields;
  std::unique_ptr<TLookupGridDataLinkEh> FDataLink;
  String FKeyFieldName;
  std::vector<TField*> FKeyFields;
  bool FKeyRowVisible = false;
  bool FKeySelected = false;
  Variant FKeyValue = Null;
  bool FListActive = false;
  TField* FListField = nullptr;
  Integer FListFieldIndex = 0;
  String FListFieldName;
  std::vector<TField*> FListFields;
  bool FLockPosition = false;
  bool FLookupMode = false;
  std::unique_ptr<TDataSource> FLookupSource;
  String FMasterFieldNames;
  std::vector<TField*> FMasterFields;
  Integer FMousePos = 0;
  TDBLookupGridEhOptions FOptions{dlgColLinesEh};
  Integer FRecordCount = 0;
  Integer FRecordIndex = 0;
  Integer FRowCount = 7;
  String FSearchText;
  String FSelectedItem;
  std::unique_ptr<TSpecRowEh> FSpecRow;
  Integer FInrenalListDataChanging = 0;
  bool FInternalHeightSetting = false;
  bool FInternalWidthSetting = false;
  bool FLGAutoFitColWidths = false;
  Integer FSpecRowHeight = 0;
};

// The inner grid of the popup box: hover selection, close-up on release.
class TPopupInnerDataGridEh : public TDBLookupGridEh {
  VELMORA_CLASS(TPopupInnerDataGridEh)
  using inherited = TDBLookupGridEh;
public:
  explicit TPopupInnerDataGridEh(TComponent* AOwner);
  ~TPopupInnerDataGridEh() override;

  Integer VisibleRowCount() { return VisibleDataRowCount(); }
  bool SizeGripResized() const { return FSizeGripResized; }
  void SetSizeGripResized(bool Value) { FSizeGripResized = Value; }
  // Highlights Text in the list field's column; empty for none.
  void ResetHighlightSubstr(const String& Text);
  // The row under the pointer follows it while no button is held; the
  // first call only notes where the pointer rests.
  void FollowPointer(bool Start);
  bool AutoHeight() override { return false; }
  void SetColResizedControlWidth(Integer NewControlWidth) override;
  bool CanResize(Integer& NewWidth, Integer& NewHeight) override;
  bool CanFocus() const override { return false; }

  TCloseUpEventEh OnMouseCloseUp;
  TNotifyEvent OnUserKeyValueChange;

protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyValueChanged() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void WndProc(TMessage& Message) override;

private:
  template <class F>
  void AsUser(F&& Fn);
  bool FSizeGripResized = false;
  bool FUserKeyValueChanged = false;
  bool FKeySelection = false;
  TGridHighlightTextParamsEh FHighlight;
  TPoint FLastPointer;
};

// The drop-down list of lookup editors: an inactive popup filled by one
// inner grid.
class TPopupDataGridBoxEh : public TPopupInactiveFormEh, public IPopupDataGridBoxEh {
  VELMORA_CLASS(TPopupDataGridBoxEh)
  using inherited = TPopupInactiveFormEh;
public:
  explicit TPopupDataGridBoxEh(TComponent* AOwner);

  TPopupInnerDataGridEh* InnerDataGrid() const { return FInnerDataGrid; }
  TPersistent* AxisBarOwner() const { return FAxisBarOwner; }

  // IPopupDataGridBoxEh.
  TWinControl* BoxControl() override { return this; }
  void SetAxisBarOwner(TPersistent* DropDownBoxSettings) override { FAxisBarOwner = DropDownBoxSettings; }
  void StartInitSize() override;
  void StopInitSize() override;
  TSpecRowEh* SpecRow() override { return FInnerDataGrid->SpecRow(); }
  void SetSpecRow(TSpecRowEh* Value) override { FInnerDataGrid->SetSpecRow(Value); }
  Integer RowCount() override { return FInnerDataGrid->ListRowCount(); }
  void SetRowCount(Integer Value) override;
  void SetShowTitles(bool Value) override { FInnerDataGrid->SetShowTitles(Value); }
  void SetKeyField(const String& Value) override { FInnerDataGrid->SetKeyField(Value); }
  void SetListFieldIndex(Integer Value) override { FInnerDataGrid->SetListFieldIndex(Value); }
  void SetListField(const String& Value) override { FInnerDataGrid->SetListField(Value); }
  TDataSource* ListSource() override { return FInnerDataGrid->ListSource(); }
  void SetListSource(TDataSource* Value) override { FInnerDataGrid->SetListSource(Value); }
  void SetAutoFitColWidths(bool Value) override { FInnerDataGrid->SetLookupAutoFitColWidths(Value); }
  void SetUseMultiTitle(bool Value) override { FInnerDataGrid->SetUseMultiTitle(Value); }
  void SetDrawMemoText(bool Value) override { FInnerDataGrid->SetDrawMemoText(Value); }
  void SetTitleSortMarkerStyle(Integer Value) override;
  Integer GetColumnsWidthToFit() override { return FInnerDataGrid->GetColumnsWidthToFit(); }
  Integer CalcAutoHeightForRowCount(Integer Rows) override;
  void SetSizeGripAlwaysShow(bool Value) override { FInnerDataGrid->SetSizeGripAlwaysShow(Value); }
  bool SizeGripResized() override { return FInnerDataGrid->SizeGripResized(); }
  void SetSizeGripResized(bool Value) override { FInnerDataGrid->SetSizeGripResized(Value); }
  TRect DataRect() override { return FInnerDataGrid->LookupDataRect(); }
  Variant KeyValue() override { return FInnerDataGrid->KeyValue(); }
  void SetKeyValue(const Variant& Value) override { FInnerDataGrid->SetKeyValue(Value); }
  String SelectedItem() override { return FInnerDataGrid->SelectedItem(); }
  bool LocateKey() override { return FInnerDataGrid->LocateKey(); }
  void ResetHighlightSubstr(const String& Text) override { FInnerDataGrid->ResetHighlightSubstr(Text); }
  void GridKeyUp(Word& Key, TShiftState Shift) override;
  void SetOnMouseCloseUp(TCloseUpEventEh Value) override { FInnerDataGrid->OnMouseCloseUp = std::move(Value); }
  void SetOnColumnMoved(TNotifyEvent Value) override;
  TCustomDBAxisGridEh* InnerGrid() override { return FInnerDataGrid; }
  TDBLookupGridEhOptions LookupOptions() override { return FInnerDataGrid->LookupOptions(); }
  void SetLookupOptions(TDBLookupGridEhOptions Value) override { FInnerDataGrid->SetLookupOptions(Value); }

  void SetColResizedControlWidth(Integer NewControlWidth);
  void HandleNeeded();
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  ~TPopupDataGridBoxEh() override;

protected:
  void WndProc(TMessage& Message) override;

private:
  void StopFollowingPointer();
  TPopupInnerDataGridEh* FInnerDataGrid = nullptr;
  TPersistent* FAxisBarOwner = nullptr;
  bool FInitSizing = false;
  bool FSettingBounds = false;
  UINT_PTR FPointerTimer = 0;
};

// Registers the lookup grid's classes and installs the popup data grid box
// as the drop-down of every grid's lookup cells.
void RegisterDBLookupGridsEhClasses();
