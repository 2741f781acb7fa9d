// Unit68.h: the shipment-request dialog: the production request is chosen
// in the marketing request list, which fills the customer, executor,
// request number and shipment date; the request is then written.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TDateTimePicker;

class TForm68 : public TForm {
  VELMORA_CLASS(TForm68)
  using inherited = TForm;
public:
  explicit TForm68(TComponent* AOwner);
  ~TForm68() override;

  // Written by the marketing request list's pick; published, 0 is "not
  // chosen".
  Integer RequestId = 0;
  Integer ContractorId = 0;

  TGroupBox* GroupBox1 = nullptr;
  TEdit* Edit1 = nullptr;       // customer
  TEdit* Edit2 = nullptr;       // executor
  TEdit* Edit3 = nullptr;       // shipping warehouse: stays empty
  TEdit* Edit4 = nullptr;       // production request number
  TButton* Button6 = nullptr;   // "...": choose the production request
  TDateTimePicker* DateT = nullptr;
  TButton* Button1 = nullptr;   // "Записать"
  TButton* Button2 = nullptr;   // "Отмена"

  void FormCreate(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button6Click(TObject* Sender);

protected:
  void Loaded() override;
};

extern TFormObject<TForm68> Form68;

void RegisterUnit68Classes();
