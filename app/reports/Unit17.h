// Unit17.h: the printed layout of the report by products.
#pragma once

#include "app/reports/LayoutForm.h"

class TForm17 : public TLayoutForm {
  VELMORA_CLASS(TForm17)
  using inherited = TLayoutForm;
public:
  explicit TForm17(TComponent* AOwner);
  ~TForm17() override;

  TADOQuery* t_Report = nullptr;

protected:
  void Loaded() override;
};

extern TForm17* Form17;

void RegisterUnit17Classes();
