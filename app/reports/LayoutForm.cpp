// LayoutForm.cpp: the printed report layouts' common form.
#include "app/reports/LayoutForm.h"

#include "app/Project1.h"
#include "app/Unit6.h"
#include "platform/data/ADODB.h"
#include "report/engine/QRCtrls.h"
#include "report/engine/QRReport.h"

// Hands a printed layout's report, title label and query to its callers: a descendant's Loaded
// calls BindLayout, and LayoutQuery returns that query from then on.
TLayoutForm::TLayoutForm(TComponent* AOwner) : TForm(AOwner) {}

void TLayoutForm::BindLayout(TADOQuery*& Query, const char* QueryName)
{
  BindOwned(this, Report1, "Report1", QRLabel1, "QRLabel1", Query, QueryName);
  // Copied after BindOwned has filled Query; before that it is still null.
  FLayoutQuery = Query;
}

void TLayoutForm::FormCreate(TObject*) { CommonFormSetup(this); }

void RegisterLayoutFormClasses()
{
  RegisterQRCtrlsClasses();
  RegisterClassInfo<TLayoutForm, TForm>("TLayoutForm").Handler("FormCreate", &TLayoutForm::FormCreate);
}
