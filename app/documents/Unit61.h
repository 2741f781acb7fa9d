// Unit61.h: the purchase-request header dialog: supplier and executor
// picked from their lists, and the delivery date, for a new or a changed
// request.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TDateTimePicker;

class TForm61 : public TForm {
  VELMORA_CLASS(TForm61)
  using inherited = TForm;
public:
  explicit TForm61(TComponent* AOwner);
  ~TForm61() override;

  // Written by "Изменить" and by the worker and contractor lists' picks;
  // published, 0 is "not chosen".
  Integer PersonId = 0;
  Integer ContractorId = 0;

  TGroupBox* GroupBox1 = nullptr;
  TEdit* Edit1 = nullptr;      // supplier, filled by the pick
  TButton* Button3 = nullptr;  // "...": pick the supplier
  TEdit* Edit2 = nullptr;      // executor, filled by the pick
  TButton* Button5 = nullptr;  // "...": pick the executor
  TDateTimePicker* DateTimePicker1 = nullptr;
  TButton* Button1 = nullptr;  // "Записать"
  TButton* Button2 = nullptr;  // "Отмена"

  void FormCreate(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button5Click(TObject* Sender);

protected:
  void Loaded() override;
};

extern TFormObject<TForm61> Form61;

void RegisterUnit61Classes();
