// pivot_interact_sample.cpp: a pivot grid beside the field tool box over a
// query of the test server, for the desktop test of the grid's own mouse
// work under a real window manager. The form's title tells the driver what
// it cannot see from outside:
//   "PIVOTGRID: rows=<row fields> | cols=<column fields> | cities=<cities on show> | drag=<1 while a drag
//    runs> | dd=<1 while the filter list shows> | city=<x,y of the city name> | fbtn=<x,y of its filter
//    button> | rowsat=<x,y;...> | items=<x,y;...> | ok=<x,y> | sochi=<Сочи's 2024 text> | sochiat=<x,y>
//    | edit=<1 while a cell editor shows> | many=<1 while a box refuses a cell of several records>
//    | loads=<data loads so far>"
// (points in the form's client area: the centres of the tool box's rows
// entries, of the filter list's rows, first the select-all row, and of its
// OK button). Data cells can be typed into. When the file named by
// PIVOT_RELOAD_FLAG appears, the sample deletes it, adds the city Анадырь
// (first in order) and loads the data again.
#include "tests/desktop/DesktopSample.h"
#include "tests/gridlib/pivot/PivotSample.h"
#include "tests/gridlib/axisgrid/AxisGridTestSupport.h"

#include "gridlib/pivot/PivotGridToolsEh.h"
#include "gridlib/tools/FilterDropDownFormsEh.h"
#include "platform/data/ADODB.h"
#include "platform/gui/StdCtrls.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>

namespace {

class TSampleForm : public TDesktopSampleForm {
public:
  explicit TSampleForm(TComponent* AOwner) : TDesktopSampleForm(AOwner)
  {
    SetBounds(150, 60, 780, 520);
    axisgrid_test::ExecAll(
        {"drop table if exists pv_gridesk",
         "create table pv_gridesk (region varchar(20), city varchar(20), yr int4, amount int4)",
         "insert into pv_gridesk values ('Север', 'Мурманск', 2024, 10), ('Север', 'Кола', 2025, 5),"
         " ('Юг', 'Сочи', 2024, 7), ('Юг', 'Сочи', 2024, 2)"});
    Db = axisgrid_test::OpenTestConnection();
    Query = new TADOQuery(this);
    Query->SetConnection(Db.get());
    Query->SQL()->SetText(QStringLiteral("select region, city, yr, amount from pv_gridesk"));
    Query->Open();
    Source = NewSamplePivotSource(this, Query);

    Box = new TPivotGridToolBoxEh(this);
    Box->SetName(QStringLiteral("ToolBox"));
    Box->SetParent(this);
    Box->SetBounds(8, 8, 240, 470);
    Box->PivotDataPanel()->SetHeight(300);
    Box->SetPivotDataSource(Source);

    Grid = new TPivotGridEh(this);
    Grid->SetName(QStringLiteral("PivotGrid"));
    Grid->SetParent(this);
    Grid->SetBounds(260, 8, 510, 470);
    Grid->SetPivotDataSource(Source);
    Grid->OnGetDataCellEditorParams = [](TCustomPivotGridEh*, Integer, Integer, TPivotDataCellEditorParamsEh* P) {
      P->SetCanModify(true);
    };
    Source->LoadAndBuildPivotData();
    ++Loads;
    FReloadTimer = SetTimer(nullptr, 0, 100, [this](HWND, UINT, UINT_PTR, DWORD) { ReloadWhenAsked(); });

    Edit = new TEdit(this);
    Edit->SetName(QStringLiteral("Edit1"));
    Edit->SetParent(this);
    Edit->SetBounds(8, 486, 200, 24);
  }

  ~TSampleForm() override { KillTimer(nullptr, FReloadTimer); }

  String Report() override
  {
    TFilterDropDownForm* F = Grid->GetFilterDropDownForm();
    const bool Dropped = F->Visible();
    QStringList Items;
    String Ok = QStringLiteral("none");
    if (Dropped) {
      TCustomListboxEh* L = F->FilterList();
      for (Integer I = 0; I < L->Items()->Count(); ++I) {
        const TRect R = L->CalcCellRect(0, I, true);
        Items << At(L, TPoint(R.Left + 10, (R.Top + R.Bottom) / 2));
      }
      Ok = At(F->bOk, TPoint(F->bOk->Width() / 2, F->bOk->Height() / 2));
    }
    QStringList Rows;
    TCustomPivotGridFieldsEh* RowsList = Box->RowsListGrid();
    for (Integer I = 0; I < RowsList->EntryCount(); ++I) {
      const TRect R = RowsList->CalcCellRect(0, RowsList->TopDataOffset() + I, true);
      Rows << At(RowsList, TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
    }
    bool Many = false;
    for (QWidget* W : QApplication::topLevelWidgets())
      if (auto* Box = qobject_cast<QMessageBox*>(W); Box && Box->isVisible())
        Many = Many || Box->text().contains(QStringLiteral("нескольких записей"));
    TGridCoord Sochi = SochiCell();
    return QStringLiteral("PIVOTGRID: rows=%1 | cols=%2 | cities=%3 | drag=%4 | dd=%5 | city=%6 | fbtn=%7"
                          " | rowsat=%8 | items=%9 | ok=%10")
             .arg(Source->RowFields()->CommaText(), Source->ColumnFields()->CommaText(), Cities())
             .arg(CurrentDragObject() ? 1 : 0)
             .arg(Dropped ? 1 : 0)
             .arg(CityName(false), CityName(true), Rows.join(QLatin1Char(';')), Items.join(QLatin1Char(';')), Ok) +
           QStringLiteral(" | sochi=%1 | sochiat=%2 | edit=%3 | many=%4 | loads=%5")
             .arg(Sochi.X < 0 ? QStringLiteral("none")
                              : Grid->GetDataCellDisplayText(Sochi.X, Sochi.Y,
                                                             Grid->GetVisPivotGridArray(Sochi.X, Sochi.Y)))
             .arg(Sochi.X < 0 ? QStringLiteral("none") : CellCentre(Sochi))
             .arg(Grid->EditorMode() ? 1 : 0)
             .arg(Many ? 1 : 0)
             .arg(Loads);
  }

  TEdit* Edit = nullptr;

private:
  String At(TControl* C, TPoint P)
  {
    const TPoint S = C->ClientToScreen(P);
    const TPoint Origin = ClientOrigin();
    return QStringLiteral("%1,%2").arg(S.X - Origin.X).arg(S.Y - Origin.Y);
  }
  // The "city" name cell: the middle of its text, or of its filter button.
  String CityName(bool Button)
  {
    for (Integer C = 0; C < Grid->FullVisPivotColCount(); ++C)
      for (Integer R = 0; R < Grid->StartDataRow(); ++R) {
        TPivotCellEh* Cell = Grid->GetVisPivotGridArray(C, R);
        if (Cell->CelType() != sctFieldNameForRowEh || !Cell->PivotField ||
            Cell->PivotField->FieldName() != u"city")
          continue;
        const TRect Rect = Grid->CalcCellRect(C, R, true);
        const TRect B = Grid->CalcFilterButtonRect(Rect);
        return Button ? At(Grid, TPoint((B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2))
                      : At(Grid, TPoint(Rect.Left + 30, (Rect.Top + Rect.Bottom) / 2));
      }
    return QStringLiteral("none");
  }
  // The city labels on show, in order.
  String Cities()
  {
    const Integer Col = Source->RowFields()->IndexOf(QStringLiteral("city"));
    if (Col < 0)
      return String();
    QStringList Names;
    for (Integer R = Grid->StartDataRow(); R < Grid->VisPivotRowCount(); ++R) {
      TPivotCellEh* Cell = Grid->GetVisPivotGridArray(Col, R);
      if (Cell->CelType() == sctAxisValueEh && Cell->ShowValue && !Cell->Value.IsEmpty())
        Names << VarToStr(Cell->Value);
    }
    return Names.join(QLatin1Char(','));
  }

  // Сочи's cell of 2024 (visible column and row), or -1, -1.
  TGridCoord SochiCell()
  {
    const Integer CityCol = Source->RowFields()->IndexOf(QStringLiteral("city"));
    if (CityCol < 0)
      return TGridCoord{-1, -1};
    Integer Row = -1, Col = -1;
    for (Integer R = Grid->StartDataRow(); R < Grid->VisPivotRowCount(); ++R)
      if (VarToStr(Grid->GetVisPivotGridArray(CityCol, R)->Value) == u"Сочи")
        Row = R;
    for (Integer C = Grid->StartDataCol(); C < Grid->FullVisPivotColCount(); ++C) {
      TPivotCellEh* Head = Grid->GetVisPivotGridArray(C, Grid->StartDataRow() - 1);
      if (Head->CelType() == sctAxisValueEh && Head->HorzAggrLevelCol == 0 && VarToStr(Head->Value) == u"2024")
        Col = C;
    }
    return Row < 0 || Col < 0 ? TGridCoord{-1, -1} : TGridCoord{Col, Row};
  }
  String CellCentre(TGridCoord Cell)
  {
    const TRect R = Grid->CalcCellRect(Cell.X, Cell.Y, true);
    return At(Grid, TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
  }
  // New data under an open filter list, when the driver asks for it.
  void ReloadWhenAsked()
  {
    const QString Flag = qEnvironmentVariable("PIVOT_RELOAD_FLAG");
    if (Flag.isEmpty() || !QFile::exists(Flag))
      return;
    QFile::remove(Flag);
    axisgrid_test::ExecAll({"insert into pv_gridesk values ('Север', 'Анадырь', 2025, 4)"});
    Query->Close();
    Query->Open();
    Source->LoadAndBuildPivotData();
    ++Loads;
  }

  UINT_PTR FReloadTimer = 0;
  Integer Loads = 0;
  std::unique_ptr<TADOConnection> Db;
  TADOQuery* Query = nullptr;
  TPivotDataSourceEh* Source = nullptr;
  TPivotGridToolBoxEh* Box = nullptr;
  TPivotGridEh* Grid = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
  return RunDesktopSample<TSampleForm>(argc, argv, [] {});
}
