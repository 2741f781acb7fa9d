// grid_clipboard_sample.cpp: two TDBGridEh over memory tables for the
// desktop test of the grid's clipboard commands under a real window
// manager and X clipboard. The form's title tells the driver:
//   "GCLIP: src=<source rows> | dst=<target rows as id:name;…> | clip=<MIME types offered>
//    | focus=<control> | g1=<x,y> | g2=<x,y> (first data cells, in the form's client area)"
#include "tests/desktop/DesktopSample.h"

#include "gridlib/memtable/MemTableEh.h"
#include "gridlib/tools/DBGridEhImpExp.h"
#include "gridlib/tools/DBGridEhToolCtrls.h"
#include "platform/data/DB.h"
#include "platform/gui/StdCtrls.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <memory>

namespace {

// Shows two grids side by side, the left one over a table with three rows and the right one over
// an empty table of the same structure, so that rows copied in one can be pasted into the other.
// Both tables and grids come from the same two helpers, and the form's report reads the tables and
// the clipboard directly. The form owns the grids, while smart pointers own the tables and data
// sources, so teardown has to follow an order.
class TSampleForm : public TDesktopSampleForm {
public:
  explicit TSampleForm(TComponent* AOwner) : TDesktopSampleForm(AOwner)
  {
    SetBounds(150, 120, 760, 330);
    Source = MakeTable();
    // The second name holds double quotes and the third a tab, characters that tab-separated text
    // can't carry as plain content without quoting.
    for (auto [Id, Name] : {std::pair{1, "Болт М6"}, std::pair{2, "Гайка \"опт\""}, std::pair{3, "Шайба\tплоская"}}) {
      Source->Append();
      Source->FieldByName(QStringLiteral("id"))->SetAsInteger(Id);
      Source->FieldByName(QStringLiteral("s_name"))->SetAsString(QString::fromUtf8(Name));
      Source->Post();
    }
    // Appending leaves the cursor on the last row; this puts it back on id 1.
    Source->First();
    Target = MakeTable();
    Grid1 = MakeGrid(QStringLiteral("Grid1"), Source.get(), SourceLink, 8);
    // The first grid ends at 8 + 360 = 368, so 384 leaves a gap of 16, and this one ends at 744,
    // within the form's 760.
    Grid2 = MakeGrid(QStringLiteral("Grid2"), Target.get(), TargetLink, 384);
    Edit = new TEdit(this);
    Edit->SetName(QStringLiteral("Edit1"));
    Edit->SetParent(this);
    Edit->SetBounds(8, 290, 200, 24);
  }
  ~TSampleForm() override
  {
    // The data sources are members and die before the base class frees the grids it owns, so the
    // grids must let go of them here.
    Grid1->SetDataSource(nullptr);
    Grid2->SetDataSource(nullptr);
  }

  String Report() override
  {
    QStringList Rows;
    if (Target->Active())
      for (Integer I = 1; I <= Target->RecordCount(); ++I)
        Rows << QString::number(I);
    QStringList Dst;
    // The walk below moves the target's cursor, so the place is kept first and the controls are
    // disabled to stop the grid following each step.
    const TBookmark Here = Target->Bookmark();
    Target->DisableControls();
    // A tab in a name is written as a tilde: the third source row, once pasted, reads
    // 3:Шайба~плоская.
    for (Target->First(); !Target->Eof(); Target->Next())
      Dst << Target->FieldByName(QStringLiteral("id"))->AsString() + QLatin1Char(':') +
               Target->FieldByName(QStringLiteral("s_name"))->AsString().replace(QLatin1Char('\t'), QLatin1Char('~'));
    // An empty table may give no bookmark, and then there is no place to return to.
    if (!Here.isEmpty())
      Target->GotoBookmark(Here);
    Target->EnableControls();
    const QMimeData* M = QApplication::clipboard()->mimeData();
    return QStringLiteral("GCLIP: src=%1 | dst=%2 | clip=%3 | focus=%4 | g1=%5 | g2=%6")
      .arg(Source->RecordCount())
      .arg(Dst.join(QLatin1Char(';')), M ? M->formats().join(QLatin1Char(',')) : QString(), FocusName(),
           CellCentre(Grid1), CellCentre(Grid2));
  }

  TEdit* Edit = nullptr;

private:
  static std::unique_ptr<TMemTableEh> MakeTable()
  {
    // No owner is passed, so the returned pointer alone frees the table.
    auto T = std::make_unique<TMemTableEh>(nullptr);
    T->FieldDefs()->Add(QStringLiteral("id"), ftInteger);
    T->FieldDefs()->Add(QStringLiteral("s_name"), ftWideString, 40);
    T->CreateDataSet();
    return T;
  }
  // Link receives the new data source, which the caller's member must keep alive as long as the
  // grid uses it.
  TDBGridEh* MakeGrid(const String& Name, TMemTableEh* Table, std::unique_ptr<TDataSource>& Link, Integer Left)
  {
    auto* G = new TDBGridEh(this);
    G->SetName(Name);
    G->SetParent(this);
    G->SetBounds(Left, 8, 360, 270);
    for (const char* F : {"id", "s_name"}) {
      TColumnEh* C = G->Columns()->Add();
      C->SetFieldName(QString::fromLatin1(F));
      C->SetWidth(150);
    }
    Link = std::make_unique<TDataSource>(nullptr);
    Link->SetDataSet(Table);
    G->SetDataSource(Link.get());
    // A list's grid: a click selects, it does not open the cell's editor.
    G->SetOptions(G->Options() + TDBGridOptions{dgConfirmDelete, dgMultiSelect} -
                  TDBGridOptions{dgEditing, dgAlwaysShowEditor});
    G->SetAllowedOperations({alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh});
    G->SetAllowedSelections({gstRecordBookmarks, gstRectangle, gstColumns, gstAll});
    G->SetEditActions({geaCutEh, geaCopyEh, geaPasteEh, geaDeleteEh, geaSelectAllEh});
    return G;
  }
  // The first data cell's centre in the form's client area: "x,y".
  String CellCentre(TDBGridEh* G)
  {
    const TPoint Origin = ClientOrigin();
    // The row offset skips the title rows. The rectangle is in the grid's coordinates, so its
    // centre goes through the screen to the form's.
    const TRect R = G->CalcCellRect(1, G->TopDataOffset());
    const TPoint S = G->ClientToScreen(TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
    return QStringLiteral("%1,%2").arg(S.X - Origin.X).arg(S.Y - Origin.Y);
  }

  std::unique_ptr<TMemTableEh> Source, Target;
  // Declared after the tables, so destroyed before the tables they point to.
  std::unique_ptr<TDataSource> SourceLink, TargetLink;
  TDBGridEh* Grid1 = nullptr;
  TDBGridEh* Grid2 = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
  return RunDesktopSample<TSampleForm>(argc, argv, [] {
    RegisterDBClasses();
    RegisterGridToolsEhClasses();
  });
}
