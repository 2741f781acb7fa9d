// DBGridFilterDropDownFormsEh.h: the data grid's filter drop-down form: the
// value check list with, above it, buttons that sort by the column, clear
// the filters and open the custom-filter dialog; and how the grid opens it.
#pragma once

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/tools/FilterDropDownFormsEh.h"

// A row of the grid form's menu; a sort row draws the grid's sort marker of
// its direction in a square at its left.
class TDBGridMenuButtonEh : public TMenuButtonEh {
  VELMORA_CLASS(TDBGridMenuButtonEh)
  using inherited = TMenuButtonEh;
public:
  using TMenuButtonEh::TMenuButtonEh;
  TSortMarkerEh FSortState = smNoneEh;
  virtual void DrawSortMarker(const TRect& ARect);

protected:
  void Paint() override;
};

class TDBGridFilterDropDownForm : public TFilterDropDownForm {
  VELMORA_CLASS(TDBGridFilterDropDownForm)
  using inherited = TFilterDropDownForm;
public:
  explicit TDBGridFilterDropDownForm(TComponent* AOwner);
  ~TDBGridFilterDropDownForm() override;

  TColumnEh* FColumn = nullptr;
  // The column's grid, watched: nil with FColumn once it goes.
  TCustomDBGridEh* FColumnGrid = nullptr;
  TDBGridMenuButtonEh* FSortButton1 = nullptr;
  TDBGridMenuButtonEh* FSortButton2 = nullptr;
  TDBGridMenuButtonEh* FLineMenuButton1 = nullptr;
  TDBGridMenuButtonEh* FClearFilterButton = nullptr;
  TDBGridMenuButtonEh* FClearColumnFilterButton = nullptr;
  TDBGridMenuButtonEh* FCustomFilterButton = nullptr;
  TDBGridMenuButtonEh* FLineMenuButton2 = nullptr;

  void RealignControls() override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TDBGridMenuButtonEh* MakeButton(const String& Caption, std::function<void()> Action);
  // The button's action, then the form closes (Cancel).
  void Finish(const std::function<void()>& Action);
};

// The shared form, made on first use (owned by the application).
TDBGridFilterDropDownForm* GetDBGridFilterDropDownForm();
// Opens the column's value list under its title cell; on OK the checked
// values become its condition and the grid filters.
void ShowDBGridFilterDropDownForm(TCustomDBGridEh* Grid, TColumnEh* Column);
