// Unit43.h: the production request header dialog: executor, contractor,
// production and shipment dates of a new or a changed request.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TDateTimePicker;

class TForm43 : public TForm {
  VELMORA_CLASS(TForm43)
  using inherited = TForm;
public:
  explicit TForm43(TComponent* AOwner);
  ~TForm43() override;

  // Written by the worker and contractor lists in pick mode 43 through the
  // form object; 0 is "not chosen".
  Integer PersonId = 0;
  Integer ContractorId = 0;

  TGroupBox* GroupBox1 = nullptr;
  TEdit* Edit2 = nullptr;       // executor, read-only
  TButton* Button5 = nullptr;   // "...": pick the executor
  TEdit* Edit1 = nullptr;       // contractor, read-only
  TButton* Button3 = nullptr;   // "...": pick the contractor
  TDateTimePicker* DateTimePicker1 = nullptr;   // production date
  TDateTimePicker* DateTimePicker2 = nullptr;   // shipment date
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;   // "Записать"
  TButton* Button2 = nullptr;   // "Отмена"

  void FormCreate(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button5Click(TObject* Sender);

protected:
  void Loaded() override;
};

extern TFormObject<TForm43> Form43;

void RegisterUnit43Classes();
