// BooksTestSupport.h: what the tests of the books on the data grid share:
// the demo enterprise's data, clicks on a grid's cells and titles, and a
// stand-in for the forms that pick a stock item.
#pragma once

#include "tests/app/AppTestSupport.h"

#include "platform/gui/StdCtrls.h"

class TDBGridEh;

namespace apptest {

// Loads db/demo.sql into the test database.
void LoadDemoData();

// A left click on a grid cell (column, row of the grid; row 0 is the
// titles) at a point of it, as the window system sends it.
void ClickGridCell(TDBGridEh* Grid, Integer ACol, Integer ARow);
// A click near the left end of a cell, where a cell button sits.
void ClickGridCellButton(TDBGridEh* Grid, Integer ACol, Integer ARow);
void DoubleClickGridCell(TDBGridEh* Grid, Integer ACol, Integer ARow);
// The grid row that shows the dataset's current record.
Integer CurrentGridRow(TDBGridEh* Grid);

// Stands in for a form that picks a stock item or opens the routes of one
// (the route dialog Form33, the routes list Form4, the document lines
// Form40, Form44, Form63): the members and boxes the picks write.
class TItemCaller : public TForm {
  VELMORA_CLASS(TItemCaller)
public:
  explicit TItemCaller(const char* Name);
  Integer ItemId = 0;
  Integer MaterialId = 0;
  Integer MsmId = 0;
  Integer Ral = 0;
  String ItemName;
  TEdit* Edit2 = nullptr;
  TEdit* Edit3 = nullptr;
  TEdit* Edit4 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label5 = nullptr;
  // What the caller holds, in one text, to see that a pick wrote nothing
  // else.
  std::string State() const;
};
void RegisterItemCaller();


}  // namespace apptest
