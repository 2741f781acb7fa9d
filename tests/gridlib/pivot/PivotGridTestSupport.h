// PivotGridTestSupport.h: a pivot grid over the rows of a real query on the
// test server, and the grid's cell array written as text rows.
#pragma once

#include "PivotTestSupport.h"

#include "gridlib/pivot/PivotGridsEh.h"
#include "platform/data/ADODB.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pivotgridtest {

using pivottest::S;

using Names = std::vector<std::string>;

// The names of a list, as the expectations write them.
inline Names NamesOf(TStrings* L)
{
  Names N;
  for (Integer I = 0; I < L->Count(); ++I)
    N.push_back(L->Strings(I).toStdString());
  return N;
}

// Sales by region and city over two years: N/a 2022 10, N/a 2023 5,
// N/b 2022 7, S/c 2023 3 and 4.
inline const char* SalesSql()
{
  return "select region::varchar(20) as region, city::varchar(20) as city, yr as year, amount "
         "from (values ('N', 'a', 2022, 10), ('N', 'a', 2023, 5), ('N', 'b', 2022, 7), "
         "             ('S', 'c', 2023, 3), ('S', 'c', 2023, 4)) as t(region, city, yr, amount)";
}

// The grid with its painting reachable from a test.
class TTestPivotGridEh : public TPivotGridEh {
public:
  using TPivotGridEh::TPivotGridEh;
  void PaintInto(TCanvas* ACanvas) { PaintWindow(ACanvas->Handle()); }
  // Each frame of an animation is a repaint of its own.
  void Repaint() override
  {
    ++Repaints;
    TPivotGridEh::Repaint();
  }
  int Repaints = 0;
};

// A query on the test server, a pivot data source over it and a grid that
// shows it: rows region, city; columns year; values amount sum and count.
struct TSalesPivot {
  explicit TSalesPivot(const char* Sql = SalesSql(), bool TwoValues = true)
  {
    RegisterADOClasses();
    Db = std::make_unique<TADOConnection>(nullptr);
    Db->SetLoginPrompt(false);
    Db->SetConnectionString(QString::fromStdString(testsupport::ConnectionString()));
    Db->Open();
    Query = std::make_unique<TADOQuery>(nullptr);
    Query->SetConnection(Db.get());
    Query->SQL()->SetText(QString::fromUtf8(Sql));
    Query->Open();
    DS = std::make_unique<TPivotDataSourceEh>(nullptr);
    DS->SetDataSet(Query.get());
    DS->PivotFields()->AddAllPivotFields(true);
    DS->PivotDataStructBeginUpdate();
    DS->RowFields()->Add(S("region"));
    DS->RowFields()->Add(S("city"));
    DS->ColumnFields()->Add(S("year"));
    auto AddValue = [&](TPivotValueTypeEh Kind) {
      TPivotFieldValueInfoEh* V = DS->ValueFieldDefs()->Add();
      V->SetPivotFieldName(S("amount"));
      V->SetSumFunction(Kind);
    };
    AddValue(svtSumEh);
    if (TwoValues)
      AddValue(svtCountEh);
    DS->PivotDataStructEndUpdate();
    Grid = std::make_unique<TTestPivotGridEh>(nullptr);
    Grid->HorzScrollBar()->SetVisibleMode(sbNeverShowEh);
    Grid->VertScrollBar()->SetVisibleMode(sbNeverShowEh);
    Grid->SetBounds(0, 0, 900, 400);
    Grid->SetPivotDataSource(DS.get());
    DS->LoadAndBuildPivotData();
  }
  ~TSalesPivot()
  {
    Grid.reset();
    DS.reset();
  }
  TPivotFieldEh* Field(const char* Name) const { return DS->PivotFields()->FindFieldByName(S(Name)); }

  std::unique_ptr<TADOConnection> Db;
  std::unique_ptr<TADOQuery> Query;
  std::unique_ptr<TPivotDataSourceEh> DS;
  std::unique_ptr<TTestPivotGridEh> Grid;
};

// A cell as text: its kind ('.' empty, 'r'/'c' row or column field name,
// 'a' axis value, 'k' value caption, 'd' data, 'h'/'v' aggregates), '~'
// when its value is not shown, then its value ('-' for Unassigned, '0' for
// Null).
inline std::string CellText(TPivotCellEh* Cell)
{
  static const char Kinds[] = {'.', 'r', 'c', 'a', 'd', 'h', 'v', 'k'};
  std::string T(1, Kinds[Cell->CelType()]);
  if (!Cell->ShowValue)
    T += '~';
  if (Cell->Value.IsEmpty())
    T += '-';
  else if (Cell->Value.IsNull())
    T += '0';
  else
    T += VarToStr(Cell->Value).toStdString();
  return T;
}

// The array's rows, cells separated by blanks.
inline std::vector<std::string> ArrayRows(TCustomPivotGridEh& Grid)
{
  std::vector<std::string> Rows;
  for (Integer R = 0; R < Grid.PivotArrayRowCount(); ++R) {
    std::string Line;
    for (Integer C = 0; C < Grid.PivotArrayColCount(); ++C)
      Line += (C ? " " : "") + CellText(Grid.PivotCell(C, R));
    Rows.push_back(Line);
  }
  return Rows;
}

// What the visible grid shows in one column: axis texts, or data texts.
inline std::vector<String> VisibleColumn(TCustomPivotGridEh& Grid, Integer Col)
{
  std::vector<String> Texts;
  for (Integer R = Grid.StartDataRow(); R < Grid.VisPivotRowCount(); ++R) {
    TPivotCellEh* Cell = Grid.GetVisPivotGridArray(Col, R);
    if (Cell->IsData())
      Texts.push_back(Grid.GetDataCellDisplayText(Col, R, Cell));
    else
      Texts.push_back(Grid.AxisCellDisplayText(Col, R, Cell));
  }
  return Texts;
}

} // namespace pivotgridtest
