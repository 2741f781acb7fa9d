// Unit45.h: the production shift log: the shift records of one date and one
// of four shifts, added and changed through the shift-record editor. The
// form also keeps the signed-in user, which the login writes.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"

class TADOQuery;
class TDBGrid;
class TDataSource;
class TDateTimePicker;

class TForm45 : public TForm {
  VELMORA_CLASS(TForm45)
  using inherited = TForm;
public:
  explicit TForm45(TComponent* AOwner);
  ~TForm45() override;

  // The signed-in user; the login writes them. The password lives only in
  // the open connection.
  Integer ShiftNo = 0;   // 1 to 3, 4 "Переработка"
  Integer UserId = 0;
  Integer PersonId = 0;
  AnsiString Login;
  // The data module's shift list of ShiftNo.
  TADOQuery* ShiftQuery = nullptr;

  TPanel* Panel2 = nullptr;
  TRadioButton* RadioButton1 = nullptr;   // "Смена №1"
  TRadioButton* RadioButton2 = nullptr;   // "Смена №2"
  TRadioButton* RadioButton3 = nullptr;   // "Смена №3"
  TRadioButton* RadioButton4 = nullptr;   // "Переработка"
  TDateTimePicker* DateT = nullptr;
  TCheckBox* CBox1 = nullptr;             // "Выходной"
  TDBGrid* DBGrid2 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;   // "Добавить"
  TButton* Button2 = nullptr;   // "Изменить"
  TButton* Button3 = nullptr;   // "Удалить", never shown
  TButton* Button5 = nullptr;   // "Принять", never shown
  TButton* Button6 = nullptr;   // "Принять ВСЕ", never shown
  TButton* Button7 = nullptr;   // "Заявки"
  TButton* Button8 = nullptr;   // "Обновить"
  TButton* Button4 = nullptr;   // "Выход"
  TDataSource* DataSource1 = nullptr;
  TDataSource* DataSource2 = nullptr;
  TDataSource* DataSource3 = nullptr;
  TDataSource* DataSource4 = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void RadioButton1Click(TObject* Sender);
  void RadioButton2Click(TObject* Sender);
  void RadioButton3Click(TObject* Sender);
  void RadioButton4Click(TObject* Sender);
  void DateTChange(TObject* Sender);
  void Button8Click(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button7Click(TObject* Sender);

protected:
  void Loaded() override;

private:
  void ChooseShift(Integer Shift);
  void ShowWeekend();
};

extern TFormObject<TForm45> Form45;

// The data module's shift list of a shift number (Smena1 for one out of
// range).
TADOQuery* ShiftListOf(Integer ShiftNo);

void RegisterUnit45Classes();
