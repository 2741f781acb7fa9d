// DBGridEhEditActions.cpp: the standard edit commands (copy, cut, paste,
// delete, select all) checked and routed to the grid's clipboard tools, the
// previous record's value copied into the current one, and column widths
// fitted to titles, data and footers.
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/foundation/GridPlatformEh.h"
#include "platform/gui/Clipbrd.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <optional>

// The clipboard tools of the grid; each stays unset until its unit sets it.
TDBGridEhEditToolProc CopyDBGridEhToClipboard;
// A tool left unset makes its command do nothing, since RunEditAction tests the pointer first.
// ExecuteEditAction still returns true then, so the key or menu action counts as handled.
TDBGridEhEditToolProc CutDBGridEhToClipboard;
TDBGridEhEditToolProc PasteDBGridEhFromClipboard;
TDBGridEhEditToolProc DeleteDBGridEhSelection;

// ---------------------------------------------------------------------------
// Checks.

TDBGridEhSelectionType TCustomDBGridEh::SelectionKind()
{
  // A hook replaces the grid's own selection object completely. With neither a hook nor a
  // selection the answer is gstNon, on which CheckDeleteAction, and through it CheckCutAction,
  // refuses.
  if (SelectionKindHook)
    return SelectionKindHook(this);
  return FSelection ? FSelection->SelectionType() : gstNon;
}

bool TCustomDBGridEh::CheckCopyAction()
{
  // Neither a selection nor a record is asked for: an open but empty dataset still allows the
  // copy, and what gets copied is left to the clipboard tool.
  return DataLink()->Active();
}

bool TCustomDBGridEh::CheckPasteAction()
{
  // The link's activity is tested first because the dataset is dereferenced right after it.
  if (!DataLink()->Active() || ReadOnly())
    return false;
  TDataSet* DS = DataLink()->DataSet();
  if (!DS->CanModify())
    return false;
  TClipboard* C = Clipboard();
  // Every form the paste reads: the grid's own, text, and an HTML table.
  if (!C->HasData(QStringLiteral("GRIDDBIF")) && !C->HasFormat(CF_TEXT) && !C->HasData(QStringLiteral("text/html")))
    return false;
  // A record already being inserted may take the values without alopUpdateEh; in the other states
  // the grid must allow updates.
  return DS->State() == dsInsert || AllowedOperations().Contains(alopUpdateEh);
}

bool TCustomDBGridEh::CheckCutAction()
{
  // A cut needs what a copy and a delete need together. With nothing selected the delete check
  // fails, so the cut is refused although a copy would be allowed.
  return CheckCopyAction() && CheckDeleteAction();
}

bool TCustomDBGridEh::CheckSelectAllAction()
{
  return DataLink()->Active() && !DataLink()->DataSet()->IsEmpty() && FAllowedSelections.Contains(gstAll);
}

bool TCustomDBGridEh::CheckDeleteAction()
{
  if (!DataLink()->Active() || ReadOnly())
    return false;
  TDataSet* DS = DataLink()->DataSet();
  if (DS->IsEmpty() || !DS->CanModify())
    return false;
  // What goes away decides the permission. Bookmarked or all records are deleted whole and need
  // alopDeleteEh; a rectangle or columns keep their records and lose cell values, which is an
  // update.
  switch (SelectionKind()) {
  case gstRecordBookmarks:
  case gstAll:
    return AllowedOperations().Contains(alopDeleteEh);
  case gstRectangle:
  case gstColumns:
    return AllowedOperations().Contains(alopUpdateEh);
  case gstNon:
    break;
  }
  return false;
}

bool TCustomDBGridEh::CheckEditAction(TGridEditActionEh Action)
{
  switch (Action) {
  case geaCopyEh: return CheckCopyAction();
  case geaPasteEh: return CheckPasteAction();
  case geaCutEh: return CheckCutAction();
  case geaSelectAllEh: return CheckSelectAllAction();
  case geaDeleteEh: return CheckDeleteAction();
  }
  return false;
}

// Only a focused grid answers for the edit commands; another control
// handles them otherwise.
bool TCustomDBGridEh::UpdateEditAction(TGridEditActionEh Action, bool& Enabled)
{
  if (!Focused() || !FEditActions.Contains(Action))
    return false;
  // Enabled is written just when the grid answers for the command; when this method returns false
  // the caller's value stands.
  Enabled = CheckEditAction(Action);
  return true;
}

bool TCustomDBGridEh::ExecuteEditAction(TGridEditActionEh Action)
{
  // Focus, the permitted actions and the check are tested again here, so a command is refused even
  // if the selection or the dataset changed after the last UpdateEditAction.
  if (!Focused() || !FEditActions.Contains(Action) || !CheckEditAction(Action))
    return false;
  RunEditAction(Action);
  return true;
}

// Runs the command without a check of its own; ExecuteEditAction makes the checks before it calls
// this. Another caller has to do the same.
void TCustomDBGridEh::RunEditAction(TGridEditActionEh Action)
{
  switch (Action) {
  case geaCopyEh:
    if (CopyDBGridEhToClipboard)
      CopyDBGridEhToClipboard(this, false);
    break;
  case geaPasteEh:
    if (PasteDBGridEhFromClipboard)
      PasteDBGridEhFromClipboard(this, false);
    break;
  case geaCutEh:
    if (CutDBGridEhToClipboard)
      CutDBGridEhToClipboard(this, false);
    break;
  case geaDeleteEh:
    if (DeleteDBGridEhSelection)
      DeleteDBGridEhSelection(this, false);
    break;
  case geaSelectAllEh:
    // A hook takes the place of FSelection here just as in SelectionKind, so the two hooks should
    // be set together or the selection made is not the one reported.
    if (SelectAllHook)
      SelectAllHook(this);
    else if (FSelection)
      FSelection->SelectAll();
    break;
  }
}

namespace {

// The grid's command of a standard edit action, in the order they are asked.
std::optional<TGridEditActionEh> GridEditActionOf(TBasicAction* Action)
{
  // The casts also match descendants, so a program's own subclass of TEditCopy is routed as a
  // copy. Any other action gives nullopt and is reported as not handled.
  if (dynamic_cast<TEditCopy*>(Action))
    return geaCopyEh;
  if (dynamic_cast<TEditPaste*>(Action))
    return geaPasteEh;
  if (dynamic_cast<TEditCut*>(Action))
    return geaCutEh;
  if (dynamic_cast<TEditSelectAll*>(Action))
    return geaSelectAllEh;
  if (dynamic_cast<TEditDelete*>(Action))
    return geaDeleteEh;
  return std::nullopt;
}

} // namespace

bool TCustomDBGridEh::UpdateAction(TBasicAction* Action)
{
  const auto Command = GridEditActionOf(Action);
  bool Enabled = false;
  if (!Command || !UpdateEditAction(*Command, Enabled))
    return false;
  if (auto* A = dynamic_cast<TCustomAction*>(Action))
    A->SetEnabled(Enabled);
  return true;
}

bool TCustomDBGridEh::ExecuteAction(TBasicAction* Action)
{
  // The data link is asked first, and what it declines is then tried as an edit command of the
  // grid.
  if (DataLink()->ExecuteAction(Action))
    return true;
  const auto Command = GridEditActionOf(Action);
  return Command && ExecuteEditAction(*Command);
}

// ---------------------------------------------------------------------------
// The previous record's value.

void TCustomDBGridEh::SetValueFromPrevRecord()
{
  if (!DataLink()->Active())
    return;
  // Row 0 has no record above it, so the position must be at least 1. CanModify(false) merely asks
  // whether the column may change; the record enters editing later, once the value above has been
  // read.
  const Integer Pos = CurrentDataRow();
  TColumnEh* Column = GridColumn(Col());
  if (Pos <= 0 || !Column || !Column->Field() || !Column->CanModify(false))
    return;
  TField* F = Column->Field();
  Variant Value;
  String Text;
  // The row above is read where it stands: a buffer or a memory table's view.
  WithRowRecord(Pos - 1, [&] {
    // For a lookup field the values of its key fields are taken, as the shown value is derived
    // from them. Value and text go into locals because the field reads the current record again
    // after WithRowRecord.
    if (F->Lookup())
      Value = F->DataSet()->FieldValues(F->KeyFields());
    else
      Value = F->AsVariant();
    Text = F->AsString();
  });
  // The record goes into editing for the value.
  if (!Column->CanModify(true))
    return;
  Column->UpdateDataValue(Text, Value, false);
  ShowEditor();
  if (EditorMode() && InplaceEditor())
    InplaceEditor()->SelectAll();
}

// ---------------------------------------------------------------------------
// Column widths.

namespace {

// The margin beside data and footer text: one more for a column that is not
// left-aligned.
Integer WidthTextMargin(TColumnEh* Column)
{
  return Column->Alignment() == taLeftJustify ? 5 : 6;
}

} // namespace

Integer TCustomDBGridEh::ColumnTitleWidth(TColumnEh* Column)
{
  if (!FOptions.Contains(dgTitles))
    return 0;
  const Integer Marking = Column->Title()->GetSortMarkingWidth();
  // A sort mark of 3 or more reserves its own width plus 3, otherwise 5 is reserved: a mark of 12
  // gives 15, no mark gives 5.
  const Integer Allowance = Marking >= 3 ? Marking + 3 : 5;
  TCanvas* C = Canvas();
  C->Font()->Assign(FTitleParams->Font());
  String Caption = Column->Title()->Caption();
  if (IsUseMultiTitle()) {
    // In a multi-level title the last part stands directly over the column. For "Price|Net" just
    // "Net" is measured, as the upper level may span several columns.
    const Integer Bar = Caption.lastIndexOf(QLatin1Char('|'));
    if (Bar >= 0)
      Caption = Caption.mid(Bar + 1);
  }
  return Allowance + C->TextWidth(Caption);
}

Integer TCustomDBGridEh::ColumnDataWidth(TColumnEh* Column)
{
  TCanvas* C = Canvas();
  // The column's font is copied so that GetCellParams and the handlers can change it for this cell
  // without touching the column. The text is then measured in the font they leave behind.
  FCellFont->Assign(Column->Font());
  TColor Background = Column->Color();
  // A handler may free the column: it takes no width then.
  const THeld<TColumnEh> Held(Column);
  GetCellParams(Column, FCellFont.get(), Background, TGridDrawState());
  if (Held.Gone())
    return 0;
  if (Column->OnGetCellParams &&
      !RaiseEvent(EventHolds(Column), Column->OnGetCellParams, this, Column, FCellFont.get(), Background,
                  TGridDrawState()))
    return 0;
  C->Font()->Assign(FCellFont.get());
  return WidthTextMargin(Column) + C->TextWidth(Column->DisplayText());
}

Integer TCustomDBGridEh::ColumnFooterWidth(TColumnEh* Column)
{
  Integer Result = 0;
  TCanvas* C = Canvas();
  const Integer Rows = std::max(FFooterRowCount, 0);
  // The widest footer row wins. If a handler frees the column, the width found so far is returned,
  // and OptimizeColsWidth then skips the column.
  for (Integer Row = 0; Row < Rows; ++Row) {
    TColumnFooterEh* Footer = Column->UsedFooter(Row);
    C->Font()->Assign(Footer->Font());
    TColor Background = Footer->Color();
    TAlignment Alignment = Footer->Alignment();
    String Text = GetFooterValue(Row, Column);
    const THeld<TColumnEh> Held(Column);
    GetFooterParams(Column->Index(), Row, Column, C->Font(), Background, Alignment, TGridDrawState(), Text);
    if (Held.Gone())
      return Result;
    Result = std::max(Result, WidthTextMargin(Column) + C->TextWidth(Text));
  }
  return Result;
}

// Works in three passes: titles, then data from the first record on, then footers together with
// the actual SetWidth. A negative CheckRowCount sets no row limit and a MaxWaitingTime of 0 or
// less no time limit. With an inactive link no width is changed.
void TCustomDBGridEh::OptimizeColsWidth(const std::vector<TColumnEh*>& ColumnsList, Integer CheckRowCount,
                                        Integer MaxWaitingTime)
{
  const auto Capped = [](TColumnEh* C, Integer W) { return C->MaxWidth() > 0 ? std::min(W, C->MaxWidth()) : W; };
  // A cell or footer handler may free a column of the list: that one is
  // measured and sized no further.
  std::vector<std::unique_ptr<THeld<TColumnEh>>> Held;
  for (TColumnEh* C : ColumnsList)
    Held.push_back(std::make_unique<THeld<TColumnEh>>(C));
  const auto Gone = [&](std::size_t I) { return Held[I]->Gone(); };
  std::vector<Integer> Widths;
  for (std::size_t I = 0; I < ColumnsList.size(); ++I)
    Widths.push_back(Gone(I) ? 0 : Capped(ColumnsList[I], ColumnTitleWidth(ColumnsList[I])));
  if (!DataLink()->Active())
    return;
  TDataSet* DS = DataLink()->DataSet();
  // With the controls disabled the scan does not drag the visible grid through the records. The
  // guard enables them again on an exception too.
  DS->DisableControls();
  ScopeExit Enable([&] { DS->EnableControls(); });
  const TBookmark Saved = DS->GetBookmark();
  DS->First();
  const Integer Records = DS->RecordCount();
  const Int64 Start = MaxWaitingTime > 0 ? GetTickCountEh() : 0;
  Integer RecNo = 0;
  while (!DS->Eof()) {
    bool AllFinished = true;
    // AllFinished stays true when no column can grow further. One live column with MaxWidth 0 has
    // no upper bound and keeps the scan going until another limit ends it.
    for (std::size_t I = 0; I < ColumnsList.size(); ++I) {
      TColumnEh* C = ColumnsList[I];
      if (Gone(I) || (C->MaxWidth() > 0 && Widths[I] >= C->MaxWidth()))
        continue;
      const Integer Data = ColumnDataWidth(C);
      if (Gone(I))
        continue;
      Widths[I] = Capped(C, std::max(Widths[I], Data));
      AllFinished = AllFinished && C->MaxWidth() > 0 && Widths[I] >= C->MaxWidth();
    }
    ++RecNo;
    // The limits are tested after the record was measured, so a non-empty dataset has at least one
    // record measured even with CheckRowCount 0. RecordCount ends the scan just for a sequenced
    // dataset.
    if (AllFinished || (CheckRowCount >= 0 && RecNo >= CheckRowCount) || (DS->IsSequenced() && RecNo >= Records) ||
        (MaxWaitingTime > 0 && GetTickCountEh() - Start > MaxWaitingTime))
      break;
    DS->Next();
  }
  if (!Saved.isEmpty() && DS->BookmarkValid(Saved))
    DS->GotoBookmark(Saved);
  // The flag is read once, so BeginLayout and EndLayout stay paired even if FAutoFitColWidths
  // changes in between.
  const bool Bracket = !FAutoFitColWidths;
  if (Bracket)
    BeginLayout();
  ScopeExit End([&] {
    if (Bracket)
      EndLayout();
  });
  for (std::size_t I = 0; I < ColumnsList.size(); ++I) {
    TColumnEh* C = ColumnsList[I];
    if (Gone(I))
      continue;
    const Integer Footer = ColumnFooterWidth(C);
    if (!Gone(I))
      C->SetWidth(Capped(C, std::max(Widths[I], Footer)));
  }
}

void TCustomDBGridEh::OptimizeAllColsWidth(Integer CheckRowCount, Integer MaxWaitingTime)
{
  std::vector<TColumnEh*> All;
  for (Integer I = 0; I < Columns()->Count(); ++I)
    All.push_back(Columns()->Columns(I));
  OptimizeColsWidth(All, CheckRowCount, MaxWaitingTime);
}
