// Unit12.cpp: the grid report per worker, and what it shares with the one
// per product.
#include "app/reports/Unit12.h"

#include "app/Project1.h"
#include "app/Unit6.h"
#include "app/reports/Unit18.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/data/DBGrids.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Graphics.h"

TForm12* Form12 = nullptr;

void SelectGridReport(TADOQuery* Query, TRadioGroup* Kind, TDateTimePicker* Start, TDateTimePicker* End)
{
  Query->Close();
  SetReportPeriod(Query, Start->Date(), End->Date());
  SetProductKindFilter(Query, Kind->ItemIndex());
  Query->Open();
}

void DrawProductKindCell(TDBGrid* Grid, const TRect& Rect, TColumn* Column)
{
  if (Column->FieldName().compare(QStringLiteral("naimen"), Qt::CaseInsensitive) != 0)
    return;
  TDataSet* Data = Grid->DataSource() ? Grid->DataSource()->DataSet() : nullptr;
  if (!Data || !Data->Active())
    return;
  TCanvas* C = Grid->Canvas();
  C->FillRect(Rect);
  if (Data->FieldByName(QStringLiteral("MARKA"))->AsString().trimmed().isEmpty())
    return;
  const Variant Kind = Data->FieldByName(QStringLiteral("NAIMEN"))->Value();
  String Text = QStringLiteral("Ошибка");
  if (!VarIsNull(Kind) && Kind == Variant(0))
    Text = QStringLiteral("Готовая продукция");
  else if (!VarIsNull(Kind) && Kind == Variant(1))
    Text = QStringLiteral("Заготовки");
  C->TextOut(Rect.Left + 2, Rect.Top + 2, Text);
}

TForm12::TForm12(TComponent* AOwner) : TForm(AOwner) {}

TForm12::~TForm12()
{
  if (Form12 == this)
    Form12 = nullptr;
}

void TForm12::Loaded()
{
  inherited::Loaded();
  BindOwned(this, RadioGroup1, "RadioGroup1", GroupBox1, "GroupBox1", DTPicker1, "DTPicker1", DTPicker2, "DTPicker2",
            Button1, "Button1", Button3, "Button3", Button2, "Button2", Button4, "Button4", DBGrid1, "DBGrid1",
            DataSource1, "DataSource1");
}

void TForm12::FormCreate(TObject*) { CommonFormSetup(this); }

void TForm12::Button1Click(TObject*) { SelectGridReport(DataModule6->w_Report, RadioGroup1, DTPicker1, DTPicker2); }

void TForm12::Button3Click(TObject*) { Close(); }

void TForm12::DBGrid1DrawColumnCell(TObject*, const TRect& Rect, Integer, TColumn* Column, plaingrid::TGridDrawState)
{
  DrawProductKindCell(DBGrid1, Rect, Column);
}

// The two report buttons are there but do nothing yet.
void TForm12::Button2Click(TObject*) {}
void TForm12::Button4Click(TObject*) {}

void RegisterUnit12Classes()
{
  using F = TForm12;
  RegisterClassInfo<F, TForm>("TForm12")
    .Handler("FormCreate", &F::FormCreate)
    .Handler("Button1Click", &F::Button1Click)
    .Handler("Button2Click", &F::Button2Click)
    .Handler("Button3Click", &F::Button3Click)
    .Handler("DBGrid1DrawColumnCell", &F::DBGrid1DrawColumnCell)
    .Handler("Button4Click", &F::Button4Click);
}
