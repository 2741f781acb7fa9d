// Unit62.h: the lines of one purchase request: material, quantity, unit,
// price and how far the purchase has got; lines are added, toggled between
// "being drawn up" and "being bought", priced and deleted here.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TDBEditEh;
class TDBGridEh;
class TDataSource;
class TADOQuery;

class TForm62 : public TForm {
  VELMORA_CLASS(TForm62)
  using inherited = TForm;
public:
  explicit TForm62(TComponent* AOwner);
  ~TForm62() override;

  // The purchase request whose lines are shown; set by the request list.
  Integer PurchaseDocId = 0;

  TGroupBox* GroupBox1 = nullptr;   // the request's header, read-only
  TDBEditEh* DBEditEh1 = nullptr;
  TDBEditEh* DBEditEh2 = nullptr;
  TDBEditEh* DBEditEh3 = nullptr;
  TDBEditEh* DBEditEh4 = nullptr;
  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;   // "Добавить"
  TButton* Button2 = nullptr;   // "Изменить": hidden
  TButton* Button3 = nullptr;   // "Удалить"
  TButton* Button4 = nullptr;   // "Выход"
  TDataSource* DataSource1 = nullptr;
  TADOQuery* purchase_spec = nullptr;

  void FormCreate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void Button1Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void DBGridEh1DblClick(TObject* Sender);
  void DBGridEh1Columns3CellButtons0Click(TObject* Sender, bool& Handled);

protected:
  void Loaded() override;
};

extern TFormObject<TForm62> Form62;

// A purchase line's states.
enum : Integer { PurchaseDrawnUp = 0, PurchaseBuying = 1, PurchaseReceived = 2 };

void RegisterUnit62Classes();
