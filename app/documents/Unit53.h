// Unit53.h: the finished-goods receipt of one order: finished request lines
// are accepted and posted into the order's warehouse, which raises its
// stock and recomputes the product's average material, work and total cost.
#pragma once

#include "app/documents/Unit48.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TADOConnection;
class TADOQuery;
class TDBEditEh;
class TDBGridEh;
class TDataSource;
class TGroupBox;

class TForm53 : public TForm {
  VELMORA_CLASS(TForm53)
  using inherited = TForm;
public:
  explicit TForm53(TComponent* AOwner);
  ~TForm53() override;

  // The order the dialog shows, from the order list when it opened.
  Integer OrderId = 0;

  TGroupBox* GroupBox1 = nullptr;
  TDBEditEh* DBEditEh1 = nullptr;   // "Подразделение:"
  TDBEditEh* DBEditEh2 = nullptr;   // "Дата:"
  TDBEditEh* DBEditEh3 = nullptr;   // "Склад отгрузки:"
  TDBGridEh* DBGridEh1 = nullptr;   // finished request lines
  TDBGridEh* DBGridEh2 = nullptr;   // the order's receipt lines
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;   // "Принять"
  TButton* Button2 = nullptr;   // "Принять все"
  TButton* Button3 = nullptr;   // "Сохранить"
  TButton* Button4 = nullptr;   // "Отмена"
  TDataSource* DS_app_spec_in = nullptr;
  TDataSource* DS_spec_in = nullptr;
  TADOQuery* app_spec_in = nullptr;
  TADOQuery* spec_in = nullptr;

  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void DBGridEh1DblClick(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button4Click(TObject* Sender);

protected:
  void Loaded() override;
};

extern TFormObject<TForm53> Form53;

// Posts every accepted finished request line (state 3, accepted for
// receipt) into receipt order OrderId on the connection Db, as one
// transaction: each line becomes a posted receipt line in the product's own
// unit, raises the stock of the order's warehouse and gives every stock row
// of the product its new average costs (over the stock of every warehouse)
// and the catalogue its cost price; the line is marked received and its
// shift records closed. The lines are locked, so a second post finds them
// received. A product with nothing in stock and a done quantity of 0 stops
// the post with its message; nothing is written unless all of it is.
TDocumentRun PostFinishedGoods(TADOConnection* Db, Integer OrderId);

void RegisterUnit53Classes();
