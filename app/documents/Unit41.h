// Unit41.h: the marketing list of production requests: new, changed and
// deleted requests, the lines of a request, and the pick of a request for a
// shipment request.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TDBGridEh;
class TDataSource;
class TADOQuery;

class TForm41 : public TForm {
  VELMORA_CLASS(TForm41)
  using inherited = TForm;
public:
  explicit TForm41(TComponent* AOwner);
  ~TForm41() override;

  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;   // "Добавить" ("Выбрать" in pick mode 68)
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
  void DBGridEh1Columns6CellButtons0Click(TObject* Sender, bool& Handled);

  // The lines of the current request in Form42.
  void OpenRequestLines();

protected:
  void Loaded() override;

private:
  void PickForShipment();
};

extern TFormObject<TForm41> Form41;

void RegisterUnit41Classes();
