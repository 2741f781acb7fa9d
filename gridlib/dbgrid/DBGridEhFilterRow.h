// DBGridEhFilterRow.h: the column filters of the data grid: each column's
// condition (TSTColumnFilterEh), the grid's filter-row settings
// (TSTDBGridEhFilter), the filter-row editor with the items of its list, and
// the record filter the grid lays on its dataset for them.
#pragma once

#include "gridlib/editors/DBCtrlsEh.h"
#include "gridlib/foundation/GridsEh.h"
#include "gridlib/tools/STFilterSyntaxEh.h"
#include "platform/data/DB.h"

#include <memory>
#include <vector>

class TCustomDBGridEh;
class TColumnEh;
class TMemTableFilterItemEh;

// ---------------------------------------------------------------------------
// A column's condition.

class TSTColumnFilterEh : public TPersistent {
  VELMORA_CLASS(TSTColumnFilterEh)
  using inherited = TPersistent;
public:
  explicit TSTColumnFilterEh(TColumnEh* AColumn);
  ~TSTColumnFilterEh() override;
  void Assign(TPersistent* Source) override;

  TColumnEh* Column() const { return FColumn; }
  TCustomDBGridEh* Grid() const;
  const String& DataField() const { return FDataField; }
  void SetDataField(const String& Value) { FDataField = Value; }
  // The column's own value list: the display field of a list dataset and
  // its key field, which the condition's values become.
  TDataSource* ListSource() const;
  void SetListSource(TDataSource* Value);
  const String& ListField() const { return FListField; }
  void SetListField(const String& Value) { FListField = Value; }
  const String& KeyField() const { return FKeyField; }
  void SetKeyField(const String& Value) { FKeyField = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  Integer DropDownListRows() const { return FDropDownListRows; }
  void SetDropDownListRows(Integer Value) { FDropDownListRows = Value; }
  Integer DropDownListWidth() const { return FDropDownListWidth; }
  void SetDropDownListWidth(Integer Value) { FDropDownListWidth = Value; }
  TSTFilterExpressionEh Expression() const { return FExpression; }
  void SetExpression(const TSTFilterExpressionEh& Value);
  const String& ExpressionStr() const { return FExpressionStr; }
  // Parses the text; a text that does not parse raises and leaves the
  // condition in force as it was.
  void SetExpressionStr(const String& Value);
  void Clear();

  // The lookup the column filters by: the list dataset, its display and key
  // fields, and the grid's dataset field the keys are compared with.
  String CurrentDataField() const;
  String CurrentKeyField() const;
  TDataSet* CurrentListDataSet() const;
  String CurrentListField() const;
  bool ListIsLookup() const;
  // The operand type of the column's values (texts for a lookup).
  TSTOperandTypeEh OperandType() const;

  virtual String GetExpressionAsText();
  virtual bool IsDropDownButtonVisible() { return true; }
  virtual String GetFilterFieldName() { return CurrentDataField(); }
  // Pick-list columns: display texts to keys (DisplayToData) or back.
  virtual void CheckRecodeKeyList(TSTFilterExpressionEh& AExpression, bool DisplayToData);

  // The value check list: checked values to the condition and back.
  void SetExpressionFromCheckedValues(TStrings* Items, const std::vector<bool>& Checks);
  void GetListValuesCheckingState(TStrings* Items, std::vector<bool>& Checks);
  // An operand as the user would type it again.
  String GetOperandAsString(TSTFilterOperatorEh Operator, const Variant& Value);
  // Keys chosen from the column's list: the condition becomes "in" over
  // KeyVals, shown as "in (AText)"; Null clears it.
  void SetKeyListValues(const String& AText, const Variant& KeyVals);
  // Texts of the list looked up in the list dataset for their keys (the
  // texts themselves without a key field); needs an open list and ListField.
  void SetKeysFromListValues(TStrings* Strings);
  // The operands the dataset is filtered by: keys over a lookup.
  virtual Variant GetOperand1() { return FExpression.Operand1; }
  virtual Variant GetOperand2() { return FExpression.Operand2; }

  std::vector<bool> FListValuesCheckingState;
  bool FEnterNotClearData = false;
  bool FInFilterListBox = false;

protected:
  virtual void InternalSetExpressionStr(const String& Text);

private:
  void RecodeToKeys(TSTFilterExpressionEh& AExpression);
  Variant DisplayToKey(const Variant& Value);
  Variant KeyToDisplay(const Variant& Value);
  void Changed();

  TColumnEh* FColumn;
  String FDataField;
  String FKeyField;
  String FListField;
  std::unique_ptr<TDataLink> FListLink;   // to ListSource
  Integer FDropDownListRows = 15;
  Integer FDropDownListWidth = 0;
  TSTFilterExpressionEh FExpression;
  String FExpressionStr;
  bool FVisible = true;
};

// ---------------------------------------------------------------------------
// The grid's filter-row settings.

enum TSTFilterLocationEh { stflUnderTitleFilterEh, stflInTitleFilterEh };
enum TDBGridFilterButtonDrawTimeEh { fbdtAlwaysEh, fbdtWhenRowHotEh, fbdtWhenCellHotEh };

class TSTDBGridEhFilter : public TPersistent {
  VELMORA_CLASS(TSTDBGridEhFilter)
  using inherited = TPersistent;
public:
  explicit TSTDBGridEhFilter(TCustomDBGridEh* AGrid);
  ~TSTDBGridEhFilter() override;
  void Assign(TPersistent* Source) override;

  TCustomDBGridEh* Grid() const { return FGrid; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TDBGridFilterButtonDrawTimeEh FilterButtonDrawTime() const { return FFilterButtonDrawTime; }
  void SetFilterButtonDrawTime(TDBGridFilterButtonDrawTimeEh Value);
  // When the filter buttons draw their back; the columns' default until set.
  TEditButtonDrawBackTimeEh FilterButtonDrawBackTime() const;
  void SetFilterButtonDrawBackTime(TEditButtonDrawBackTimeEh Value);
  bool FilterButtonDrawBackTimeStored() const { return FFilterButtonDrawBackTimeStored; }
  void SetFilterButtonDrawBackTimeStored(bool Value);
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  TColor HorzLineColor() const { return FHorzLineColor; }
  void SetHorzLineColor(TColor Value);
  TColor VertLineColor() const { return FVertLineColor; }
  void SetVertLineColor(TColor Value);
  // Applies each change at once; reads as Local until it is set.
  bool InstantApply() const { return FIsInstantApplyStored ? FInstantApply : FLocal; }
  void SetInstantApply(bool Value);
  bool Local() const { return FLocal; }
  void SetLocal(bool Value) { FLocal = Value; }
  bool IsInstantApplyStored() const { return FIsInstantApplyStored; }
  bool IsFontStored() const { return !FParentFont; }
  TSTFilterLocationEh Location() const { return FLocation; }
  void SetLocation(TSTFilterLocationEh Value);
  Integer RowHeight() const { return FRowHeight; }
  void SetRowHeight(Integer Value);
  Integer RowLines() const { return FRowLines; }
  void SetRowLines(Integer Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);

  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate() { --FUpdateCount; }
  bool Updating() const { return FUpdateCount > 0; }

  virtual TFont* DefaultFont();
  virtual TColor GetColor();
  virtual TColor GetHorzLineColor();
  virtual TColor GetVertLineColor();
  // The row's height in the filter font.
  Integer RowFullRowHeight();
  // The filter cells' button height for the row's height, kept by
  // UpdateInplaceEditorButtonHeight as the grid lays the row out.
  Integer InplaceEditorButtonHeight() const { return FInplaceEditorButtonHeight; }
  void UpdateInplaceEditorButtonHeight();
  void RefreshDefaultFont();

private:
  void FontChanged(TObject* Sender);

  TColor FColor = clDefault;
  TDBGridFilterButtonDrawTimeEh FFilterButtonDrawTime = fbdtAlwaysEh;
  TEditButtonDrawBackTimeEh FFilterButtonDrawBackTime = edbtAlwaysEh;
  bool FFilterButtonDrawBackTimeStored = false;
  std::unique_ptr<TFont> FFont;
  TCustomDBGridEh* FGrid;
  TColor FHorzLineColor = clDefault;
  Integer FInplaceEditorButtonHeight = 0;
  bool FInstantApply = false;
  bool FIsInstantApplyStored = false;
  bool FLocal = false;
  TSTFilterLocationEh FLocation = stflUnderTitleFilterEh;
  bool FParentFont = true;
  bool FRefreshingFont = false;
  Integer FRowHeight = 0;
  Integer FRowLines = 0;
  Integer FUpdateCount = 0;
  TColor FVertLineColor = clDefault;
  bool FVisible = false;
};

// ---------------------------------------------------------------------------
// The filter-row editor and the items of its list.

class TInplaceFilterEditEh : public TDBComboBoxEh {
  VELMORA_CLASS(TInplaceFilterEditEh)
  using inherited = TDBComboBoxEh;
public:
  explicit TInplaceFilterEditEh(TComponent* AOwner);
  ~TInplaceFilterEditEh() override;
  TCustomDBGridEh* Grid() const;
  TColumnEh* FColumn = nullptr;
  void CloseUp(bool Accept) override;

protected:
  TColor GetPopupListboxColor() override;
  TFont* GetPopupListboxFont() override;
  void UpdateItemIndex() override {}
  void UpdatePopupListboxItemIndex() override {}
  void DropDown(TEditButtonEh* AEditButton) override;
  void SelectNextValue(bool IsPrior) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(QChar& Key) override;
  // Tab steps between the filter cells when the grid's Tab does.
  void WMGetDlgCode(TMessage& Message) override;
};

class TDBGridFilterPopupListboxItemEh : public TPopupListboxItemEh {
  VELMORA_CLASS(TDBGridFilterPopupListboxItemEh)
public:
  bool GetDefaultFlag() override { return false; }
  bool IsDataItem() override { return false; }
  // The column whose filter the list serves.
  virtual TColumnEh* GetColumn(TCustomListboxEh* Listbox);
};

class TPopupListboxItemEhLine : public TDBGridFilterPopupListboxItemEh {
  VELMORA_CLASS(TPopupListboxItemEhLine)
public:
  bool CloseOnExecute(TCustomListboxEh*, Integer) override { return false; }
  void DrawItem(TCustomListboxEh* Listbox, Integer Index, TRect Rect, TGridDrawState State) override;
};

class TPopupListboxItemEhSort : public TDBGridFilterPopupListboxItemEh {
  VELMORA_CLASS(TPopupListboxItemEhSort)
public:
  explicit TPopupListboxItemEhSort(TSortMarkerEh ASortState) : FSortState(ASortState) {}
  void Execute(TCustomListboxEh* Sender, Integer ItemIndex, TPoint InItemPos, TShiftState Shift) override;
  TSortMarkerEh FSortState;
};

// The filter row's own special and data items. Their names are the grid
// unit's: the pivot unit has items of the same names, so each keeps its own
// scope.
namespace dbgridfilterrow {

enum TPopupListboxItemEhSpecType {
  ptFilterSpecItemClearFilter, ptFilterSpecItemAll, ptFilterSpecItemEmpties, ptFilterSpecItemNotEmties,
  ptFilterSpecItemDialog, ptFilterApply
};

class TPopupListboxItemEhSpec : public TDBGridFilterPopupListboxItemEh {
  VELMORA_CLASS(TPopupListboxItemEhSpec)
public:
  explicit TPopupListboxItemEhSpec(TPopupListboxItemEhSpecType AType) : FType(AType) {}
  void Execute(TCustomListboxEh* Sender, Integer ItemIndex, TPoint InItemPos, TShiftState Shift) override;
  TPopupListboxItemEhSpecType FType;
};

class TPopupListboxItemEhData : public TDBGridFilterPopupListboxItemEh {
  VELMORA_CLASS(TPopupListboxItemEhData)
public:
  bool IsDataItem() override { return true; }
  bool CloseOnExecute(TCustomListboxEh*, Integer) override { return false; }
  void DrawItem(TCustomListboxEh* Listbox, Integer Index, TRect Rect, TGridDrawState State) override;
  void Execute(TCustomListboxEh* Sender, Integer ItemIndex, TPoint InItemPos, TShiftState Shift) override;
};

} // namespace dbgridfilterrow

// The shared item objects of the filter lists.
TPopupListboxItemEhSort* STFilterSortItemEh(TSortMarkerEh State);
dbgridfilterrow::TPopupListboxItemEhSpec* STFilterSpecItemEh(dbgridfilterrow::TPopupListboxItemEhSpecType Type);
TPopupListboxItemEhLine* STFilterLineItemEh();
dbgridfilterrow::TPopupListboxItemEhData* STFilterDataItemEh();
// The item of the value list that stands for Null, and its text.
dbgridfilterrow::TPopupListboxItemEhData* STFilterNullItemEh();
String STFilterNullValueTextEh();

// Sets an editor's value, then its text.
void SetDBEditEhValueAndText(TCustomDBEditEh* Edit, const Variant& Value, const String& Text);

// ---------------------------------------------------------------------------
// The dataset side.

// What the grid's filter needs of its dataset: the ADO datasets' features,
// and the grid's conditions laid on a memory table as its extra filter.
class TDatasetFeaturesEh;
class TCustomMemTableEh;
std::shared_ptr<TDatasetFeaturesEh> MakeADODataSetFeaturesEh();
// "Name, Qty DESC": the sort-marked columns in their order.
String SortOrderOfMarkersEh(TCustomDBGridEh* Grid);
void ApplyGridSTFilterToMemTableEh(TCustomDBGridEh* Grid, TCustomMemTableEh* Table);

// The filter text of all the grid's filtered columns, each condition written
// by Writer, joined by " AND ". With UseLike a pattern reaches Writer in the
// dataset's LIKE form (STFilterLikeDatasetPatternEh).
void GetGridSTFilterTextEh(TCustomDBGridEh* Grid, const TSTFilterConditionWriterEh& Writer,
                           const TSTFilterDateToTextEh& DateToText, String& Text, bool UseInList,
                           bool NullAsEquality, bool UseLike, bool UseFieldOrigin);

// The grid's column conditions as one record test: each filtered column's
// field by name, its expression; a record passes when every column's
// condition holds. It keeps no pointer to the grid.
class TSTGridRecordFilterEh {
public:
  // The conditions in force in the grid's columns now.
  static std::shared_ptr<TSTGridRecordFilterEh> FromGrid(TCustomDBGridEh* Grid);
  bool Empty() const { return FConditions.empty(); }
  bool Accepts(TDataSet* DataSet) const;

private:
  struct TCondition {
    QStringList FieldNames;   // several for a key of several fields
    TSTFilterExpressionEh Expression;
  };
  std::vector<TCondition> FConditions;
};
