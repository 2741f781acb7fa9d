// Unit42.h: the lines of one production request: product, quantity, unit,
// paint, price, cost price and state; lines are added through the line
// dialog and deleted while production has not taken them up.
#pragma once

#include "gridlib/foundation/GridsEh.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TDBGridEh;
class TDBEditEh;
class TDataSource;
class TADOQuery;
class TColumnEh;
class TFont;

class TForm42 : public TForm {
  VELMORA_CLASS(TForm42)
  using inherited = TForm;
public:
  explicit TForm42(TComponent* AOwner);
  ~TForm42() override;

  // The request whose lines are shown; set by whoever shows the form.
  Integer RequestId = 0;

  TGroupBox* GroupBox1 = nullptr;   // "Заявка"
  TDBEditEh* DBEditEh1 = nullptr;   // id
  TDBEditEh* DBEditEh2 = nullptr;   // d_mnf
  TDBEditEh* DBEditEh3 = nullptr;   // d_out
  TDBEditEh* DBEditEh4 = nullptr;   // s_jp_caption
  TDBEditEh* DBEditEh5 = nullptr;   // s_person_caption
  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;   // "Добавить"
  TButton* Button2 = nullptr;   // "Изменить", hidden
  TButton* Button3 = nullptr;   // "Удалить"
  TButton* Button4 = nullptr;   // "Выход"
  TButton* Button5 = nullptr;   // "Отгрузить", hidden
  TButton* Button6 = nullptr;   // "Отгрузить все", hidden
  TDataSource* DataSource1 = nullptr;
  TADOQuery* app_spec = nullptr;

  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void DBGridEh1GetCellParams(TObject* Sender, TColumnEh* Column, TFont* AFont, TColor& Background,
                              TGridDrawState State);

protected:
  void Loaded() override;

private:
  void BindHeader();
};

extern TFormObject<TForm42> Form42;

// A line still being drawn up shows on this background (a pale red).
constexpr TColor DraftLineColor = TColor(15658751);

void RegisterUnit42Classes();
