// DBGridFilterDropDownFormsEh.h: the data grid's filter drop-down form: the
// value check list with, above it, buttons that sort by the column, clear
// the filters and open the custom-filter dialog; and how the grid opens it.
#pragma once

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/tools/FilterDropDownFormsEh.h"

class TDBGridFilterDropDownForm : public TFilterDropDownForm {
  VELMORA_CLASS(TDBGridFilterDropDownForm)
  using inherited = TFilterDropDownForm;
public:
  explicit TDBGridFilterDropDownForm(TComponent* AOwner);
  ~TDBGridFilterDropDownForm() override;

  TColumnEh* FColumn = nullptr;
  // The column's grid, watched: nil with FColumn once it goes.
  TCustomDBGridEh* FColumnGrid = nullptr;
  TMenuButtonEh* FSortButton1 = nullptr;
  TMenuButtonEh* FSortButton2 = nullptr;
  TMenuButtonEh* FLineMenuButton1 = nullptr;
  TMenuButtonEh* FClearFilterButton = nullptr;
  TMenuButtonEh* FClearColumnFilterButton = nullptr;
  TMenuButtonEh* FCustomFilterButton = nullptr;
  TMenuButtonEh* FLineMenuButton2 = nullptr;

  void RealignControls() override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TMenuButtonEh* MakeButton(const String& Caption, std::function<void()> Action);
  // The button's action, then the form closes (Cancel).
  void Finish(const std::function<void()>& Action);
};

// The shared form, made on first use (owned by the application).
TDBGridFilterDropDownForm* GetDBGridFilterDropDownForm();
// Opens the column's value list under its title cell; on OK the checked
// values become its condition and the grid filters.
void ShowDBGridFilterDropDownForm(TCustomDBGridEh* Grid, TColumnEh* Column);
