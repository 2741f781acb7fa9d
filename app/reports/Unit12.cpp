// Unit12.cpp: the grid report per worker, and the form it shares with the
// one per product.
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

// Filters a data module query by period and product kind and shows it in a grid. TGridReportForm
// holds the common controls and handlers, while a descendant supplies the query through
// ReportQuery and binds its extra buttons in Loaded. Kind cells are painted by
// DrawProductKindCell, which puts words in place of the stored number.
TFormObject<TForm12> Form12("Form12");

void DrawProductKindCell(TDBGrid* Grid, const TRect& Rect, TColumn* Column)
{
  if (Column->FieldName().compare(QStringLiteral("naimen"), Qt::CaseInsensitive) != 0)
    return;
  // Without a data source or an open data set there is no row to read, so nothing is painted.
  TDataSet* Data = Grid->DataSource() ? Grid->DataSource()->DataSet() : nullptr;
  if (!Data || !Data->Active())
    return;
  TCanvas* C = Grid->Canvas();
  // Cleared before the mark is tested, so a row with an empty MARKA ends as a blank cell.
  C->FillRect(Rect);
  if (Data->FieldByName(QStringLiteral("MARKA"))->AsString().trimmed().isEmpty())
    return;
  // Read from the data set's current record, so the painted row must be the current one. Null or a
  // value other than 0 and 1, such as 2, leaves "Ошибка" in place.
  const Variant Kind = Data->FieldByName(QStringLiteral("NAIMEN"))->Value();
  String Text = QStringLiteral("Ошибка");
  if (!VarIsNull(Kind) && Kind == Variant(0))
    Text = QStringLiteral("Готовая продукция");
  else if (!VarIsNull(Kind) && Kind == Variant(1))
    Text = QStringLiteral("Заготовки");
  C->TextOut(Rect.Left + 2, Rect.Top + 2, Text);
}

TGridReportForm::TGridReportForm(TComponent* AOwner) : TForm(AOwner) {}

void TGridReportForm::Loaded()
{
  inherited::Loaded();
  BindOwned(this, RadioGroup1, "RadioGroup1", GroupBox1, "GroupBox1", DTPicker1, "DTPicker1", DTPicker2, "DTPicker2",
            Button1, "Button1", Button3, "Button3", DBGrid1, "DBGrid1", DataSource1, "DataSource1");
}

void TGridReportForm::FormCreate(TObject*) { CommonFormSetup(this); }

// The query closed, its period and product kind set, and opened again.
void TGridReportForm::Button1Click(TObject*)
{
  // The base class returns null here, and the button then does nothing.
  TADOQuery* Query = ReportQuery();
  if (!Query)
    return;
  Query->Close();
  SetReportPeriod(Query, DTPicker1->Date(), DTPicker2->Date());
  SetProductKindFilter(Query, RadioGroup1->ItemIndex());
  Query->Open();
}

void TGridReportForm::Button3Click(TObject*) { Close(); }

void TGridReportForm::DBGrid1DrawColumnCell(TObject*, const TRect& Rect, Integer, TColumn* Column,
                                            plaingrid::TGridDrawState)
{
  DrawProductKindCell(DBGrid1, Rect, Column);
}

TForm12::TForm12(TComponent* AOwner) : TGridReportForm(AOwner) {}

TForm12::~TForm12()
{
  if (Form12 == this)
    Form12 = nullptr;
}

void TForm12::Loaded()
{
  inherited::Loaded();
  BindOwned(this, Button2, "Button2", Button4, "Button4");
}

TADOQuery* TForm12::ReportQuery() const { return DataModule6->w_Report; }

// The two report buttons are there but do nothing yet.
void TForm12::Button2Click(TObject*) {}
void TForm12::Button4Click(TObject*) {}

void RegisterUnit12Classes()
{
  // Registered ahead of TForm12, which names it as parent; RegisterUnit13Classes calls this
  // function before it registers TForm13.
  RegisterClassInfo<TGridReportForm, TForm>("TGridReportForm")
    .Handler("FormCreate", &TGridReportForm::FormCreate)
    .Handler("Button1Click", &TGridReportForm::Button1Click)
    .Handler("Button3Click", &TGridReportForm::Button3Click)
    .Handler("DBGrid1DrawColumnCell", &TGridReportForm::DBGrid1DrawColumnCell);
  RegisterClassInfo<TForm12, TGridReportForm>("TForm12")
    .Handler("Button2Click", &TForm12::Button2Click)
    .Handler("Button4Click", &TForm12::Button4Click);
}
