// FilterDropDownFormsEh.h: the filter drop-down form: a search box over a
// check list of a column's values headed by a select-all row, with OK and
// Cancel; the menu-like buttons the grid's form adds above it.
#pragma once

#include "gridlib/editors/DBCtrlsEh.h"
#include "gridlib/editors/DropDownFormEh.h"
#include "gridlib/foundation/GridsEh.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/StdCtrls.h"

#include <functional>
#include <memory>
#include <vector>

class TFilterDropDownForm;

// A caption that acts like a menu item: hot under the mouse, its action on
// a click; "-" makes a separator line.
class TMenuButtonEh : public TCustomControl {
  VELMORA_CLASS(TMenuButtonEh)
  using inherited = TCustomControl;
public:
  explicit TMenuButtonEh(TComponent* AOwner);
  bool IsLine() const { return Caption() == u"-"; }
  std::function<void()> Action;
  Integer FCaptionMargin = 0;
  bool FMouseInControl = false;

protected:
  void Paint() override;
  void Click() override;
  void CMMouseEnter(TMessage& Message) override;
  void CMMouseLeave(TMessage& Message) override;
};

class TFilterDropDownForm : public TCustomDropDownFormEh {
  VELMORA_CLASS(TFilterDropDownForm)
  using inherited = TCustomDropDownFormEh;
public:
  explicit TFilterDropDownForm(TComponent* AOwner);
  ~TFilterDropDownForm() override;

  TPanel* Panel1 = nullptr;
  TButton* bOk = nullptr;
  TButton* bCancel = nullptr;
  // The column's values, one row each.
  TStringList* BaseList() const { return FBaseList.get(); }
  TDBEditEh* SearchEdit() const { return FSearchEdit; }
  TCustomListboxEh* FilterList() const { return FFilterList; }

  // Check state of each base row, and the base row of each visible row
  // (-1 for the select-all row 0).
  std::vector<bool> FListValuesCheckingState;
  std::vector<Integer> FListRefCheckingState;
  TCheckBoxState FSelectAllState = cbUnchecked;
  bool FEnterNotClearData = false;
  // The visible rows pressed and dragged over while checking several.
  Integer FPopupListboxDownIndex = -1;
  Integer FPopupListboxDragHoverIndex = -1;
  // Whether a visible row lies in the range being dragged over.
  bool InDragRange(Integer VisibleIndex) const;
  // The drag ended on another row: every row of the range takes the
  // opposite of the pressed row's former state.
  void FinishDragChecking();
  Integer FMenuItemHeight = 0;
  Integer FLeftMargin = 0;

  virtual void RebuildVisibleList();
  void ClearSearchText();
  virtual void Init();
  virtual void InitDataForBaseList();
  virtual void RealignControls();
  void UpdateSelectAllState();
  // A visible row chosen: the select-all row or a value row.
  void ExecuteRow(Integer VisibleIndex);
  void InitForm(TComponent* Host, TDynVarsEh* DynParams) override;

  void bOkClick(TObject* Sender);
  void bCancelClick(TObject* Sender);
  // The form's, the list's and the search box's key handler: Esc cancels.
  void CustomDropDownFormEhKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void SearchChange(TObject* Sender);

  std::unique_ptr<TStringList> FBaseList;
  TCustomListboxEh* FFilterList = nullptr;
  TDBEditEh* FSearchEdit = nullptr;
  bool FInternalChanging = false;
};
