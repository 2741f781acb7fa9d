// russian_keys_sample.cpp: an edit and a TDBGridEh over a memory table for
// the desktop test of Ctrl shortcuts under the Russian keyboard layout. The
// form's title tells the driver:
//   "RUKEYS: id=<current id> | name=<current name> | state=<dataset state> | sel=<selected rows>
//    | dlg=<1 while the find dialog shows> | edit=<the edit's text> | clip=<clipboard text>
//    | focus=<control> | g=<x,y> (the second data row's name cell, in the form's client area)"
// Blanks are shown as '_', line ends as '/'.
#include "tests/desktop/DesktopSample.h"
#include "tests/desktop/PartsGridSample.h"

#include "gridlib/tools/DBGridEhFindDlgs.h"
#include "gridlib/tools/DBGridEhToolCtrls.h"
#include "platform/data/DB.h"
#include "platform/gui/StdCtrls.h"

#include <QApplication>
#include <QClipboard>

#include <memory>

namespace {

String Shown(String S)
{
  S.replace(QLatin1String("\r\n"), QLatin1String("/"));
  S.replace(QLatin1Char('\n'), QLatin1Char('/'));
  S.replace(QLatin1Char('\t'), QLatin1Char('~'));
  S.replace(QLatin1Char(' '), QLatin1Char('_'));
  S.replace(QLatin1Char('|'), QLatin1Char('!'));
  return S;
}

class TSampleForm : public TDesktopSampleForm {
public:
  explicit TSampleForm(TComponent* AOwner) : TDesktopSampleForm(AOwner)
  {
    SetBounds(150, 120, 520, 330);
    Edit = new TEdit(this);
    Edit->SetName(QStringLiteral("Edit1"));
    Edit->SetParent(this);
    Edit->SetBounds(8, 8, 300, 24);
    Edit->SetText(QStringLiteral("Краска RAL 3020"));
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgEditing, dgMultiSelect} - TDBGridOptions{dgAlwaysShowEditor});
    Grid->SetAllowedOperations({alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh});
    Grid->SetAllowedSelections({gstRecordBookmarks, gstRectangle, gstColumns, gstAll});
    Grid->SetEditActions({geaCutEh, geaCopyEh, geaPasteEh, geaDeleteEh, geaSelectAllEh});
  }

  String Report() override
  {
    TDBGridEhFindDlg* D = DBGridEhFindDlg();
    const TRect R = Grid->CalcCellRect(2, Grid->TopDataOffset() + 1);
    const TPoint Origin = ClientOrigin();
    const TPoint S = Grid->ClientToScreen(TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
    Integer Selected = 0;
    if (Grid->Selection()->SelectionType() == gstAll)
      Selected = Table->RecordCount();
    else if (Grid->Selection()->SelectionType() == gstRecordBookmarks)
      Selected = Grid->SelectedRows()->Count();
    return QStringLiteral("RUKEYS: id=%1 | name=%2 | state=%3 | sel=%4 | dlg=%5 | edit=%6 | clip=%7 | focus=%8 | g=%9")
      .arg(Table->FieldByName(QStringLiteral("id"))->AsInteger())
      .arg(Shown(Table->FieldByName(QStringLiteral("s_name"))->AsString()))
      .arg(int(Table->State()))
      .arg(Selected)
      .arg(D && D->Visible() ? 1 : 0)
      .arg(Shown(Edit->Text()), Shown(QApplication::clipboard()->text()), FocusName())
      .arg(QStringLiteral("%1,%2").arg(S.X - Origin.X).arg(S.Y - Origin.Y));
  }

  TEdit* Edit = nullptr;

private:
  TPartsGridEh Parts{this, TRect(8, 40, 508, 310)};
  TMemTableEh* Table = Parts.Table.get();
  TDBGridEh* Grid = Parts.Grid;
};

} // namespace

int main(int argc, char** argv)
{
  return RunDesktopSample<TSampleForm>(argc, argv, [] {
    RegisterDBClasses();
    RegisterGridToolsEhClasses();
  });
}
