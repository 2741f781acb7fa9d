// LayoutForm.h: what the printed report layouts share: a form that is never
// shown, holding one report (Report1), the query it runs over and the title
// label the caller fills. The layouts are made on first use.
#pragma once

#include "platform/gui/Forms.h"

class TADOQuery;
class TQRLabel;
class TQRReport;

class TLayoutForm : public TForm {
  VELMORA_CLASS(TLayoutForm)
  using inherited = TForm;
public:
  explicit TLayoutForm(TComponent* AOwner);

  TQRReport* Report1 = nullptr;
  // The title label, stored with the caption "QRLabel1".
  TQRLabel* QRLabel1 = nullptr;
  // The query the report runs over.
  TADOQuery* LayoutQuery() const { return FLayoutQuery; }

  void FormCreate(TObject* Sender);

protected:
  void BindLayout(TADOQuery*& Query, const char* QueryName);

private:
  TADOQuery* FLayoutQuery = nullptr;
};

// The layout form held in Form, made (owned by the application) when it does
// not exist yet.
template <class T>
T* CreateOnFirstUse(T*& Form)
{
  if (!Form)
    Application->CreateForm(Form);
  return Form;
}

void RegisterLayoutFormClasses();
