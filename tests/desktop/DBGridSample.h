// DBGridSample.h: what the data grid's desktop samples share: a list form's
// description read with its TDBGridEh over a query of the test server, the
// grid moved onto the sample form, an edit beneath it, and the screen places
// of the grid's cells in the form's client area for the driver.
#pragma once

#include "tests/desktop/DesktopSample.h"
#include "tests/gridlib/dbgrid/DBGridTestSupport.h"

#include "platform/gui/StdCtrls.h"

#include <initializer_list>
#include <string>

class TDBGridSampleForm : public TDesktopSampleForm {
public:
  // Setup fills the sample's table; Sql is the list form's query.
  TDBGridSampleForm(TComponent* AOwner, std::initializer_list<const char*> Setup, const std::string& Sql)
    : TDesktopSampleForm(AOwner)
  {
    SetBounds(200, 150, 560, 360);
    dbgrid_test::ExecAll(Setup);
    Db = dbgrid_test::OpenTestConnection();
    Items = new dbgrid_test::TItemsForm(this, 0);
    ReadComponentFromText(QString::fromStdString(dbgrid_test::ItemsForm("", Sql)), Items);
    Parts = dbgrid_test::Find<TADOQuery>(Items, "Parts");
    Parts->SetConnection(Db.get());
    Items->Parts = Parts;
    Grid = dbgrid_test::Find<TDBGridEh>(Items, "DBGridEh1");
    // The grid moves onto this form, as the list forms hold it.
    Grid->SetParent(this);
    Grid->SetBounds(8, 8, 540, 280);

    Edit = new TEdit(this);
    Edit->SetName(QStringLiteral("Edit1"));
    Edit->SetParent(this);
    Edit->SetBounds(8, 300, 220, 24);
  }
  ~TDBGridSampleForm() override
  {
    delete Grid;
    delete Items;
  }

  // The rows of a table, counted by the server, not by the grid.
  Integer ServerRowCount(const char* Table)
  {
    TADOQuery Count(nullptr);
    Count.SetConnection(Db.get());
    Count.SQL()->SetText(QStringLiteral("select count(*) from %1").arg(QLatin1String(Table)));
    Count.Open();
    return Count.Fields()->Fields(0)->AsInteger();
  }

  // The centre of a grid cell, in the form's client area: "x,y".
  String CellCentre(Integer ACol, Integer ARow)
  {
    const TPoint Origin = ClientOrigin();
    const TRect R = Grid->CalcCellRect(ACol, ARow);
    const TPoint S = Grid->ClientToScreen(TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
    return QStringLiteral("%1,%2").arg(S.X - Origin.X).arg(S.Y - Origin.Y);
  }
  // The centres of the visible data rows' second cells: "x,y;x,y".
  String RowCentres()
  {
    QStringList Rows;
    for (Integer Row = Grid->TopDataOffset(); Row < Grid->RowCount(); ++Row)
      Rows << CellCentre(1, Row);
    return Rows.join(QLatin1Char(';'));
  }

  std::unique_ptr<TADOConnection> Db;
  dbgrid_test::TItemsForm* Items = nullptr;
  TADOQuery* Parts = nullptr;
  TDBGridEh* Grid = nullptr;
  TEdit* Edit = nullptr;
};
