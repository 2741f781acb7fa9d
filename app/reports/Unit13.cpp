// Unit13.cpp: the grid report per product.
#include "app/reports/Unit13.h"

#include "app/Project1.h"
#include "app/Unit6.h"
#include "app/reports/Unit12.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/data/DBGrids.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"

TForm13* Form13 = nullptr;

TForm13::TForm13(TComponent* AOwner) : TForm(AOwner) {}

TForm13::~TForm13()
{
  if (Form13 == this)
    Form13 = nullptr;
}

void TForm13::Loaded()
{
  inherited::Loaded();
  BindOwned(this, RadioGroup1, "RadioGroup1", GroupBox1, "GroupBox1", DTPicker1, "DTPicker1", DTPicker2, "DTPicker2",
            Button1, "Button1", Button3, "Button3", Button2, "Button2", DBGrid1, "DBGrid1", DataSource1, "DataSource1");
}

void TForm13::FormCreate(TObject*) { CommonFormSetup(this); }

void TForm13::Button1Click(TObject*) { SelectGridReport(DataModule6->i_Report, RadioGroup1, DTPicker1, DTPicker2); }

void TForm13::Button3Click(TObject*) { Close(); }

void TForm13::DBGrid1DrawColumnCell(TObject*, const TRect& Rect, Integer, TColumn* Column, plaingrid::TGridDrawState)
{
  DrawProductKindCell(DBGrid1, Rect, Column);
}

// The print button is there but does nothing yet.
void TForm13::Button2Click(TObject*) {}

void RegisterUnit13Classes()
{
  using F = TForm13;
  RegisterClassInfo<F, TForm>("TForm13")
    .Handler("FormCreate", &F::FormCreate)
    .Handler("Button1Click", &F::Button1Click)
    .Handler("Button2Click", &F::Button2Click)
    .Handler("Button3Click", &F::Button3Click)
    .Handler("DBGrid1DrawColumnCell", &F::DBGrid1DrawColumnCell);
}
