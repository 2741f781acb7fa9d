// Unit38.h: the lines of one raw-material receipt order: add and delete
// them, take them over from purchase requests, and post a line into stock,
// which raises the warehouse's stock and recomputes the item's average
// price and cost price.
#pragma once

#include "app/documents/Unit48.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TADOConnection;
class TADOQuery;
class TDBEditEh;
class TDataSource;
class TGroupBox;

class TForm38 : public TForm {
  VELMORA_CLASS(TForm38)
  using inherited = TForm;
public:
  explicit TForm38(TComponent* AOwner);
  ~TForm38() override;

  // The receipt order whose lines are shown.
  Integer OrderId = 0;

  TGroupBox* GroupBox1 = nullptr;
  TDBEditEh* DBEditEh1 = nullptr;   // the order's number
  TDBEditEh* DBEditEh2 = nullptr;   // its date
  TDBEditEh* DBEditEh3 = nullptr;   // its supplier
  TDBEditEh* DBEditEh4 = nullptr;   // its warehouse
  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;   // "Добавить"
  TButton* Button2 = nullptr;   // "Изменить", hidden
  TButton* Button3 = nullptr;   // "Удалить"
  TButton* Button4 = nullptr;   // "Выход"
  TButton* Button6 = nullptr;   // "Заявка"
  TDataSource* DataSource1 = nullptr;
  TADOQuery* spec_in = nullptr;

  void FormCreate(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button4Click(TObject* Sender);
  void Button6Click(TObject* Sender);
  void DBGridEh1DblClick(TObject* Sender);
  void DBGridEh1GetCellParams(TObject* Sender, TColumnEh* Column, TFont* AFont, TColor& Background,
                              TGridDrawState State);

protected:
  void Loaded() override;
};

extern TFormObject<TForm38> Form38;

// Posts receipt line LineId into the stock of its order's warehouse on the
// connection Db, as one transaction: the line is marked posted first and
// only while it is not, so a repeated or a second client's post changes
// nothing; the item is locked while its average price is computed from its
// stock's value and count in every warehouse. A quantity of 0 or less is
// refused with the message in Shown. A line posted already (or deleted)
// stops with an empty message.
TDocumentRun PostReceiptLine(TADOConnection* Db, Integer LineId, const TRowAsRead& Seen = {});

void RegisterUnit38Classes();
