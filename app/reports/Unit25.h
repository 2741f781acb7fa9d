// Unit25.h: the printed layout of the detailed report by requests.
#pragma once

#include "app/reports/LayoutForm.h"

class TForm25 : public TLayoutForm {
  VELMORA_CLASS(TForm25)
  using inherited = TLayoutForm;
public:
  explicit TForm25(TComponent* AOwner);
  ~TForm25() override;

  TADOQuery* i_Report = nullptr;

protected:
  void Loaded() override;
};

extern TForm25* Form25;

void RegisterUnit25Classes();
