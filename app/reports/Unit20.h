// Unit20.h: the printed layout of the detailed report by workers.
#pragma once

#include "app/reports/LayoutForm.h"

class TForm20 : public TLayoutForm {
  VELMORA_CLASS(TForm20)
  using inherited = TLayoutForm;
public:
  explicit TForm20(TComponent* AOwner);
  ~TForm20() override;

  TADOQuery* w_Report = nullptr;

protected:
  void Loaded() override;
};

extern TForm20* Form20;

void RegisterUnit20Classes();
