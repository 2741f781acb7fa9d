// Unit16.h: the printed layout of the report by workers.
#pragma once

#include "app/reports/LayoutForm.h"

class TForm16 : public TLayoutForm {
  VELMORA_CLASS(TForm16)
  using inherited = TLayoutForm;
public:
  explicit TForm16(TComponent* AOwner);
  ~TForm16() override;

  TADOQuery* t_Report = nullptr;

protected:
  void Loaded() override;
};

extern TForm16* Form16;

void RegisterUnit16Classes();
