// DBGridEhEditor.cpp: the data grid's cell editor with the grid's own keys,
// when it may show, and the text an open empty dataset shows.
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/foundation/GridPlatformEh.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// The text of an empty dataset.

TGridEmptyDataInfoEh::TGridEmptyDataInfoEh(TCustomDBGridEh* AGrid)
  : FFont(std::make_unique<TFont>()), FGrid(AGrid)
{
  // The first values are set before OnChange is attached. Otherwise this set-up would run
  // FontChanged and clear FParentFont before anyone chose a font.
  FFont->Assign(AGrid->Font());
  FFont->SetColor(clGray);
  FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
}

TGridEmptyDataInfoEh::~TGridEmptyDataInfoEh()
{
  // Detached first, so that nothing the font does while it is destroyed calls back into this
  // object.
  FFont->OnChange = nullptr;
}

TPersistent* TGridEmptyDataInfoEh::GetOwner() const
{
  return FGrid;
}

void TGridEmptyDataInfoEh::Assign(TPersistent* Source)
{
  auto* S = dynamic_cast<TGridEmptyDataInfoEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  SetActive(S->FActive);
  SetText(S->FText);
  if (S->FParentFont) {
    SetParentFont(true);
  } else {
    // A changed font runs FontChanged, which clears FParentFont here and repaints the grid, so the
    // flag is not set separately.
    FFont->Assign(S->FFont.get());
  }
}

void TGridEmptyDataInfoEh::GridRepaint()
{
  if (FGrid && !FGrid->ComponentState().Contains(csDestroying))
    FGrid->Invalidate();
}

void TGridEmptyDataInfoEh::FontChanged(TObject* Sender)
{
  (void)Sender;
  // RefreshDefaultFont raises this flag while it copies from the grid. Without the test that
  // copying would clear FParentFont, and the text would stop following the grid's font after one
  // refresh.
  if (FRefreshing)
    return;
  FParentFont = false;
  GridRepaint();
}

void TGridEmptyDataInfoEh::SetActive(bool Value)
{
  if (Value == FActive)
    return;
  FActive = Value;
  GridRepaint();
}

void TGridEmptyDataInfoEh::SetParentFont(bool Value)
{
  if (Value == FParentFont)
    return;
  // The flag is set before the refresh, which returns at once when it is false. Turning ParentFont
  // off therefore keeps the font as it is.
  FParentFont = Value;
  RefreshDefaultFont();
  GridRepaint();
}

void TGridEmptyDataInfoEh::SetText(const String& Value)
{
  if (Value == FText)
    return;
  FText = Value;
  GridRepaint();
}

void TGridEmptyDataInfoEh::RefreshDefaultFont()
{
  if (!FParentFont)
    return;
  FRefreshing = true;
  ScopeExit Done([&] { FRefreshing = false; });
  TFont* GridFont = FGrid->Font();
  // Size, name and charset are copied singly in place of an Assign, so the grey colour and the
  // style of this font survive.
  FFont->SetSize(GridFont->Size());
  FFont->SetName(GridFont->Name());
  FFont->SetCharset(GridFont->Charset());
}

String TGridEmptyDataInfoEh::TextToShow() const
{
  return FText.isEmpty() ? GridLibLanguageConsts()->NoDataEh() : FText;
}

bool TGridEmptyDataInfoEh::Showing() const
{
  // The text shows just for an open dataset without records. A grid with no source, no dataset or
  // a closed one stays blank.
  if (!FActive || TextToShow().isEmpty())
    return false;
  TDataSource* Source = FGrid->DataSource();
  TDataSet* DS = Source ? Source->DataSet() : nullptr;
  return DS && DS->Active() && DS->IsEmpty();
}

void TGridEmptyDataInfoEh::GetDrawRect(TRect& ADrawRect)
{
  TGridAxisDataEh* H = FGrid->HorzAxis();
  TGridAxisDataEh* V = FGrid->VertAxis();
  // Frozen columns and rows count as part of the area, so their length is taken off the fixed
  // boundary, and 10 is kept free on each side. With a boundary of 60, a frozen length of 40 and
  // ContraStart 400 it runs from 30 to 390.
  const TRect Area(H->FixedBoundary() - H->FrozenLen() + 10, V->FixedBoundary() - V->FrozenLen() + 10,
                   H->ContraStart() - 10, V->ContraStart() - 10);
  TCanvas* C = FGrid->Canvas();
  C->Font()->Assign(FFont.get());
  const String Text = TextToShow();
  TSize Size = C->TextExtent(Text);
  Size.cy += 2;
  TRect R(0, 0, Size.cx, Size.cy);
  if (Area.Width() < Size.cx) {
    // Too wide for the area: wrapped to its width.
    R = TRect(0, 0, std::max(Area.Width(), 1), 0);
    DrawTextEh(C->Handle(), Text, -1, R, DT_WORDBREAK | DT_CALCRECT | DT_CENTER | DT_NOPREFIX);
    // DT_CALCRECT draws nothing and fits the rectangle to the wrapped text, which may narrow it.
    // The full width is put back so that the text is later wrapped and centred as it was measured.
    R.Right = R.Left + std::max(Area.Width(), 1);
  }
  const Integer W = R.Width();
  const Integer Ht = R.Height();
  // Centres the box in the area: a text 100 wide in an area 360 wide that starts at 30 begins at
  // 30 + 130 = 160.
  const Integer Left = Area.Left + (Area.Width() - W) / 2;
  const Integer Top = Area.Top + (Area.Height() - Ht) / 2;
  ADrawRect = TRect(Left, Top, Left + W, Top + Ht);
}

void TGridEmptyDataInfoEh::PaintEmptyDataInfo()
{
  TRect R;
  GetDrawRect(R);
  InflateRect(R, 5, 5);
  TCanvas* C = FGrid->Canvas();
  C->Font()->Assign(FFont.get());
  C->Brush()->SetColor(FGrid->Color());
  C->Brush()->SetStyle(bsSolid);
  FGrid->WriteCellText(C, R, true, 0, 0, TextToShow(), taCenter, tlCenter, true, false, 0, 0, false, false);
  if (!FGrid->OptionsEh().Contains(dghExtendVertLines))
    return;
  // The frame lies one pixel outside the filled box, in a colour mixed from the text and the grid
  // background.
  InflateRect(R, 1, 1);
  C->Brush()->SetColor(MixColorsByFactorEh(FFont->Color(), FGrid->Color(), 192));
  C->FrameRect(R);
}

// ---------------------------------------------------------------------------
// The cell editor.

TDBGridInplaceEdit::TDBGridInplaceEdit(TComponent* AOwner) : TDBAxisGridInplaceEdit(AOwner) {}

TCustomDBGridEh* TDBGridInplaceEdit::DBGrid() const
{
  return dynamic_cast<TCustomDBGridEh*>(GetGrid());
}

void TDBGridInplaceEdit::KeyDown(Word& Key, TShiftState Shift)
{
  TCustomDBGridEh* G = DBGrid();
  if (!G || Key == 0) {
    inherited::KeyDown(Key, Shift);
    return;
  }
  const TShortCut Pressed = ShortCut(Key, Shift);
  const TDBGridEhOptions O = G->OptionsEh();
  // The open MRU list takes Enter for its item.
  const bool MRUDropped = MRUList() && MRUList()->DroppedDown();
  if (Key == VK_RETURN && Shift.Empty() && !MRUDropped && O.Contains(dghEnterAsTab)) {
    // The grid gets a Tab of its own in a local variable, and Key is zeroed so that the editor
    // does not act on the Enter as well. As this test comes first, such an Enter does not reach
    // the UpdateText step below.
    Word Tab = VK_TAB;
    G->GridKeyDown(Tab, Shift);
    Key = 0;
    return;
  }
  if (Pressed == PrevRecordValueShortCut) {
    G->GridKeyDown(Key, Shift);
    Key = 0;
    return;
  }
  // The find dialog starts with the text selected in the editor.
  if (Pressed == FindDialogShortCut && O.Contains(dghDialogFind) &&
      !(Pressed == IncSearchShortCut && O.Contains(dghIncSearch))) {
    // If both shortcuts are the same key and incremental search is on, this branch is passed over
    // and the next test hands the key to the grid, so the search wins over the dialog.
    G->ShowFindDialog(SelText());
    Key = 0;
    return;
  }
  // Searching belongs to the grid's keys.
  if ((Pressed == IncSearchShortCut && O.Contains(dghIncSearch)) ||
      (Pressed == FindDialogShortCut && O.Contains(dghDialogFind))) {
    G->GridKeyDown(Key, Shift);
    Key = 0;
    return;
  }
  // Enter puts the typed value into the field (an editor always shown keeps
  // it until the record is left); Esc gives the field's value back, and a
  // second Esc cancels the record's changes.
  if (Key == VK_RETURN && Shift.Empty() && !MRUDropped && !ListVisible() &&
      !G->Options().Contains(dgAlwaysShowEditor)) {
    // The editor's text must reach the field before the link updates the record, so the order
    // matters. Key is left as it is: the inherited handling still runs after both branches.
    G->UpdateText();
    G->DataLink()->UpdateRecord();
  } else if (Key == VK_ESCAPE && Shift.Empty() && !ListVisible() && !MRUDropped) {
    G->DataLink()->Reset();
  }
  inherited::KeyDown(Key, Shift);
}

bool TDBGridInplaceEdit::RequiredStateMissing()
{
  TCustomDBGridEh* G = DBGrid();
  auto* Column = G ? dynamic_cast<TColumnEh*>(GetAxisBar()) : nullptr;
  if (!Column)
    return false;
  TDataSet* DS = G->DataLink()->Active() ? G->DataLink()->DataSet() : nullptr;
  TField* F = Column->Field();
  bool Draw = Column->HighlightRequired() && DS && (DS->State() == dsEdit || DS->State() == dsInsert) && F &&
              F->Required() && F->IsNull();
  // Draw comes in with the standard answer: a highlighted, required field that is still Null while
  // the record is edited or inserted. The column's handler may turn it either way.
  if (Column->OnCheckDrawRequiredState)
    RaiseEvent(this, Column->OnCheckDrawRequiredState, this, Text(), Draw);
  return Draw;
}

void TDBGridInplaceEdit::DrawRequiredState(TCanvas* Canvas)
{
  if (!RequiredStateMissing())
    return;
  const TRect R = CalcEditRect();
  Canvas->Pen()->SetColor(TColor(255));
  Canvas->Pen()->SetStyle(psDot);
  Canvas->Pen()->SetWidth(1);
  const Integer Y = ClientHeight() - 1;
  Canvas->MoveTo(R.Left + 2, Y);
  Canvas->LineTo(R.Right - 3, Y);
}

// ---------------------------------------------------------------------------
// The grid's side of its editor.

TInplaceEdit* TCustomDBGridEh::CreateEditor()
{
  return new TDBGridInplaceEdit(this);
}

TDBGridInplaceEdit* TCustomDBGridEh::DBInplaceEdit() const
{
  return dynamic_cast<TDBGridInplaceEdit*>(InplaceEditor());
}

void TCustomDBGridEh::CancelEditing()
{
  if (DataLink()->Active())
    DataLink()->DataSet()->Cancel();
}

// The base grid's gates, then the column and the dataset: a read-only
// column, grid or dataset and row selection show no editor.
bool TCustomDBGridEh::CanEditShow()
{
  if (FOptions.Contains(dgRowSelect) || !FOptions.Contains(dgEditing))
    return false;
  if (!inherited::CanEditShow())
    return false;
  const Integer Index = SelectedIndex();
  // The selected index can lie outside the columns, for example when there are none, and Columns
  // would then be read out of range.
  if (Index < 0 || Index >= Columns()->Count())
    return false;
  TColumnEh* Column = Columns()->Columns(Index);
  // A hidden column (every column hidden) has no cell to edit in.
  if (!Column->Visible())
    return false;
  TDataSet* DS = DataLink()->DataSet();
  // Three separate read-only settings count here, the grid's, the link's and the dataset's; one of
  // them is enough to keep the editor away.
  if (!DS || ReadOnly() || DataLink()->ReadOnly() || !DS->CanModify())
    return false;
  // False asks without starting an edit, so showing the editor does not by itself put the record
  // into editing.
  return Column->CanModify(false);
}
