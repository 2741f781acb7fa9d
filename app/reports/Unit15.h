// Unit15.h: the printed layout of the time sheet by hours, printed landscape.
#pragma once

#include "app/reports/LayoutForm.h"

class TForm15 : public TLayoutForm {
  VELMORA_CLASS(TForm15)
  using inherited = TLayoutForm;
public:
  explicit TForm15(TComponent* AOwner);
  ~TForm15() override;

  TADOQuery* H_Tabel = nullptr;

protected:
  void Loaded() override;
};

extern TForm15* Form15;

void RegisterUnit15Classes();
