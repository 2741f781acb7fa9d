// Unit37.h: the list of raw-material receipt orders: add, change and delete
// an order, open its lines; an order with unposted lines is shown pink.
#pragma once

#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TADOQuery;
class TDataSource;

class TForm37 : public TForm {
  VELMORA_CLASS(TForm37)
  using inherited = TForm;
public:
  explicit TForm37(TComponent* AOwner);
  ~TForm37() override;

  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;   // "Добавить"
  TButton* Button2 = nullptr;   // "Изменить"
  TButton* Button3 = nullptr;   // "Удалить"
  TButton* Button4 = nullptr;   // "Выход"
  TDataSource* DataSource1 = nullptr;
  TADOQuery* cnt_order_in = nullptr;

  void FormCreate(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button4Click(TObject* Sender);
  void DBGridEh1DblClick(TObject* Sender);
  void DBGridEh1Columns4CellButtons0Click(TObject* Sender, bool& Handled);
  void DBGridEh1GetCellParams(TObject* Sender, TColumnEh* Column, TFont* AFont, TColor& Background,
                              TGridDrawState State);
  void DBGridEh1TitleClick(TColumnEh* Column);

protected:
  void Loaded() override;

private:
  void OpenLines();
};

extern TFormObject<TForm37> Form37;

// The sort a click on the title of column Index gives the order list, from
// the sort it has now (only the date and the number toggle).
String ReceiptOrderSort(Integer Index, const String& Current);

// "Удалить" of a receipt-order list: refused with a message while a line of
// the order is posted (counted afresh by PostedLines, whose parameter is
// id_stock_in); otherwise asks Question and deletes the order with its
// lines. The delete checks again, so a line posted meanwhile keeps it.
void DeleteReceiptOrder(TADOQuery* Orders, TADOQuery* PostedLines, const String& Question);

void RegisterUnit37Classes();
