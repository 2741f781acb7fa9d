// Unit21.h: the printed layout of the detailed report by products.
#pragma once

#include "app/reports/LayoutForm.h"

class TForm21 : public TLayoutForm {
  VELMORA_CLASS(TForm21)
  using inherited = TLayoutForm;
public:
  explicit TForm21(TComponent* AOwner);
  ~TForm21() override;

  TADOQuery* i_Report = nullptr;

protected:
  void Loaded() override;
};

extern TForm21* Form21;

void RegisterUnit21Classes();
