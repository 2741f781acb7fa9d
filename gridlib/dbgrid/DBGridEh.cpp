// DBGridEh.cpp: the data-aware grid's object: its options and their
// couplings, columns and titles, parameter objects, life cycle, reading from
// and writing to form descriptions, and the registration of its classes.
#include "gridlib/dbgrid/DBGridEh.h"

#include "platform/gui/Forms.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// Titles.

TColumnTitleEh::TColumnTitleEh(TColumnEh* Column) : TAxisBarTitleEh(Column) {}

// The cast is unchecked because the constructor accepts a TColumnEh and passes it on as the bar.
// The methods below use the result without a null test, so a title may be used only while it has
// its column.
TColumnEh* TColumnTitleEh::Column() const
{
  return static_cast<TColumnEh*>(AxisBar());
}

// Inside a collection update, such as the one TColumnEh::Assign opens, both sort setters merely
// store, so index and marker arrive as they were in the source. Outside one they act on the grid
// instead: SetSortIndex leaves an unmarked title alone and SetSortMarker picks the number itself.
// The last two fields are copied as a pair, so a title that follows the grid's default goes on
// following it.
void TColumnTitleEh::Assign(TPersistent* Source)
{
  inherited::Assign(Source);
  if (auto* T = dynamic_cast<TColumnTitleEh*>(Source)) {
    SetSortIndex(T->SortIndex());
    SetSortMarker(T->SortMarker());
    FShowImageAndText = T->FShowImageAndText;
    FShowImageAndTextStored = T->FShowImageAndTextStored;
  }
}

bool TColumnTitleEh::ShowImageAndText() const
{
  // A value set on this title wins. Otherwise the grid's column defaults are asked, and a column
  // outside a grid answers false.
  if (FShowImageAndTextStored)
    return FShowImageAndText;
  TCustomDBGridEh* Grid = Column()->GetGrid();
  return Grid && Grid->ColumnDefValues()->Title()->ShowImageAndText();
}

void TColumnTitleEh::SetShowImageAndText(bool Value)
{
  // The value counts as the title's own even when it equals the grid's default, so later changes
  // of that default no longer reach this title.
  FShowImageAndText = Value;
  FShowImageAndTextStored = true;
  if (TCustomDBGridEh* Grid = Column()->GetGrid())
    Grid->Invalidate();
}

// While the columns are in an update, the sort setters store raw values and leave the bookkeeping
// to TDBGridColumnsEh::Update, which rebuilds the grid's marked list when the update ends.
bool TColumnTitleEh::InColumnsUpdate() const
{
  TCollection* C = Column()->Collection();
  return C && GetCollectionUpdateCountEh(C) > 0;
}

// Keeps three things in step: this title's marker, the sort indexes of all titles, and the grid's
// FSortMarkedColumns, which lists the marked columns in index order. An index of 0 means the
// column takes no part in the sort.
void TColumnTitleEh::SetSortMarker(TSortMarkerEh Value)
{
  if (Value == FSortMarker)
    return;
  // Stored before the early return, so a column without a grid or inside an update still remembers
  // its marker.
  FSortMarker = Value;
  TCustomDBGridEh* Grid = Column()->GetGrid();
  if (InColumnsUpdate() || !Grid)
    return;
  std::vector<TColumnEh*>& Marked = Grid->FSortMarkedColumns;
  if (Grid->OptionsEh().Contains(dghMultiSortMarking)) {
    if (Value != smNoneEh && FSortIndex == 0) {
      // With multi-marking a newly marked column goes to the end of the order. If two other titles
      // already hold indexes 1 and 2, Indexed is 2 and this one becomes 3. This title is not
      // counted, because its own index is still 0 here.
      Integer Indexed = 0;
      for (Integer I = 0; I < Grid->Columns()->Count(); ++I)
        if (Grid->Columns()->Columns(I)->Title()->SortIndex() > 0)
          ++Indexed;
      FSortIndex = Indexed + 1;
      Marked.push_back(Column());
    } else if (Value == smNoneEh && FSortIndex > 0) {
      // Unmarking closes the gap in the numbering: with indexes 1, 2 and 3, clearing the title
      // that holds 2 turns 3 into 2. The others must be compared before this title's own index is
      // reset at the end, since that index is the reference.
      for (Integer I = 0; I < Grid->Columns()->Count(); ++I) {
        TColumnTitleEh* T = Grid->Columns()->Columns(I)->Title();
        if (T != this && T->FSortIndex > FSortIndex)
          --T->FSortIndex;
      }
      std::erase(Marked, Column());
      FSortIndex = 0;
    }
  } else if (Value != smNoneEh) {
    // Without multi-marking one column at most is marked. Clearing another title re-enters this
    // method and takes the branch that empties the marked list, so this column's index and list
    // entry are written after the loop, not before it.
    for (Integer I = 0; I < Grid->Columns()->Count(); ++I) {
      TColumnTitleEh* T = Grid->Columns()->Columns(I)->Title();
      if (T != this)
        T->SetSortMarker(smNoneEh);
    }
    FSortIndex = 1;
    Marked.assign(1, Column());
  } else {
    FSortIndex = 0;
    Marked.clear();
  }
  Column()->Changed(false);
}

void TColumnTitleEh::SetSortIndex(Integer Value)
{
  // Negative values are taken as 0 before anything is compared or stored.
  Value = std::max(Value, 0);
  if (Value == FSortIndex)
    return;
  // During an update the index is stored as it comes, without looking for duplicates or gaps.
  // SetSortMarkedColumns later copes with both when it builds the list from the titles.
  if (InColumnsUpdate()) {
    FSortIndex = Value;
    return;
  }
  TCustomDBGridEh* Grid = Column()->GetGrid();
  if (!Grid || FSortMarker == smNoneEh)
    return;
  // Only an exchange with the title that holds the index.
  for (Integer I = 0; I < Grid->Columns()->Count(); ++I) {
    TColumnTitleEh* T = Grid->Columns()->Columns(I)->Title();
    if (T == this || T->FSortIndex != Value)
      continue;
    // The two titles swap, so the set of indexes in use stays the same. With A at 1 and B at 2,
    // giving B the index 1 leaves B at 1 and A at 2, and their entries in the marked list change
    // places too. A positive index that no other title holds changes nothing.
    T->FSortIndex = FSortIndex;
    FSortIndex = Value;
    std::vector<TColumnEh*>& Marked = Grid->FSortMarkedColumns;
    auto A = std::find(Marked.begin(), Marked.end(), Column());
    auto B = std::find(Marked.begin(), Marked.end(), T->Column());
    if (A != Marked.end() && B != Marked.end())
      std::iter_swap(A, B);
    Column()->Changed(false);
    return;
  }
}

// Steps the marker the way a title click does. With KeepMulti the cycle has three states, for
// example none, down, up and none again when down comes first. Without it the other columns lose
// their markers and this one merely alternates between down and up, so it never returns to none by
// this route.
void TColumnTitleEh::SetNextSortMarkerValue(bool KeepMulti)
{
  TCustomDBGridEh* Grid = Column()->GetGrid();
  if (!KeepMulti && Grid)
    for (Integer I = 0; I < Grid->Columns()->Count(); ++I) {
      TColumnTitleEh* T = Grid->Columns()->Columns(I)->Title();
      if (T != this)
        T->SetSortMarker(smNoneEh);
    }
  // The first direction a click gives is the behaviour object's choice.
  TDBGridEhCenter* Center = Grid ? Grid->Center() : nullptr;
  // Without a grid or a behaviour object the cycle starts with smDownEh.
  const TSortMarkerEh First = Center ? Center->GetFirstSortMarkerState(Grid, Column()) : smDownEh;
  switch (FSortMarker) {
    case smNoneEh:
      SetSortMarker(First);
      break;
    case smDownEh:
      // The third state is reached from the direction opposite to First. When up comes first, down
      // is the last step and leads to none if KeepMulti is set; otherwise it leads back to up.
      SetSortMarker(KeepMulti && First == smUpEh ? smNoneEh : smUpEh);
      break;
    case smUpEh:
      SetSortMarker(KeepMulti && First == smDownEh ? smNoneEh : smDownEh);
      break;
  }
}

// Width to keep free in the title for the sort marker. The answer shrinks in steps with the
// column: the full width, then 14 less, then nothing.
Integer TColumnTitleEh::GetSortMarkingWidth()
{
  if (FSortIndex == 0)
    return 0;
  TCustomDBGridEh* Grid = Column()->GetGrid();
  Integer W = 16;
  // The index number takes room only when at least two columns are marked, since a single one
  // needs no ranking. Measuring puts the sort-index font on the grid's canvas and leaves it there,
  // so code that draws afterwards must set its own font.
  if (Grid && Grid->SortMarkedColumns().size() >= 2) {
    TCanvas* C = Grid->Canvas();
    Grid->AssignSortIndexFont(C->Font());
    W += C->TextWidth(String::number(FSortIndex));
  }
  // For a single marked column W is 16. A column 20 wide leaves Room at 16 and gets all 16; one 10
  // wide leaves 6, which is at least 2, and gets 2; one 5 wide leaves 1 and gets 0.
  const Integer Room = Column()->Width() - 4;
  if (Room >= W)
    return W;
  if (Room >= W - 14)
    return W - 14;
  return 0;
}

// ---------------------------------------------------------------------------
// Column footers.

TColumnFooterEh::TColumnFooterEh(TCollection* Collection, TColumnEh* Column) : TCollectionItem(Collection)
{
  // An item of a column's footer list takes its column from that list. The Column argument counts
  // only for a footer made outside such a list, as CreateApart does.
  auto* Footers = dynamic_cast<TColumnFootersEh*>(Collection);
  FColumn = Footers ? Footers->Column() : Column;
  // The font is filled from the default before OnChange is connected. In the other order this
  // first copy would reach FontChanged and mark the font as set by the user.
  FFont = std::make_unique<TFont>();
  if (TFont* Default = DefaultFont())
    FFont->Assign(Default);
  FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
}

// This form is for items of a collection. The repaint waits until the delegated constructor has
// found the column, because the grid is reached through it.
TColumnFooterEh::TColumnFooterEh(TCollection* Collection) : TColumnFooterEh(Collection, nullptr)
{
  InvalidateGridFooter();
}

// Makes the footer that belongs to a column directly and sits in no collection. The caller takes
// ownership; TColumnEh keeps the result in FFooter.
TColumnFooterEh* TColumnFooterEh::CreateApart(TColumnEh* Column)
{
  return new TColumnFooterEh(nullptr, Column);
}

TColumnFooterEh::~TColumnFooterEh()
{
  // The handler captures this footer, so it is disconnected before the footer's members go. The
  // repaint is wrapped because an exception that escapes a destructor ends the program.
  ReleaseSumValue();
  FFont->OnChange = nullptr;
  RunReportingErrors(nullptr, [&] { InvalidateGridFooter(); });
}

TPersistent* TColumnFooterEh::GetOwner() const
{
  // A footer from the list is owned by its collection, a footer made apart by its column.
  return Collection() ? static_cast<TPersistent*>(Collection()) : FColumn;
}

void TColumnFooterEh::InvalidateGridFooter()
{
  // Does nothing for a footer without a column, a column without a grid, or a grid that is being
  // destroyed.
  TCustomDBGridEh* Grid = FColumn ? FColumn->GetGrid() : nullptr;
  if (Grid && !Grid->ComponentState().Contains(csDestroying))
    Grid->InvalidateFooter();
}

void TColumnFooterEh::ColumnChanged(bool AllItems)
{
  if (FColumn)
    FColumn->Changed(AllItems);
}

void TColumnFooterEh::FontChanged(TObject* Sender)
{
  (void)Sender;
  // The guard tells copies of the default font from real changes. Only a real change marks the
  // font as the footer's own, and it lays out all columns because a font can alter the height of
  // the footer rows.
  if (FRefreshingFont)
    return;
  FAssignedValues.Include(cvFooterFont);
  ColumnChanged(true);
}

TAlignment TColumnFooterEh::DefaultAlignment() const
{
  TField* F = FColumn ? FColumn->Field() : nullptr;
  return F ? F->Alignment() : taLeftJustify;
}

TColor TColumnFooterEh::DefaultColor() const
{
  TCustomDBGridEh* Grid = FColumn ? FColumn->GetGrid() : nullptr;
  return Grid ? Grid->FooterColor() : clWindow;
}

TFont* TColumnFooterEh::DefaultFont() const
{
  // The grid's footer font comes first. A column outside a grid lends its own font, and without a
  // column there is none, so callers test for null.
  if (!FColumn)
    return nullptr;
  TCustomDBGridEh* Grid = FColumn->GetGrid();
  return Grid ? Grid->FooterFont() : FColumn->Font();
}

bool TColumnFooterEh::DefaultToolTips() const
{
  TCustomDBGridEh* Grid = FColumn ? FColumn->GetGrid() : nullptr;
  return Grid ? Grid->ColumnDefValues()->Footer()->ToolTips() : false;
}

TColumnDefValuesEh::TColumnDefValuesEh(TCustomDBAxisGridEh* Grid) : TCustomColumnDefValuesEh(Grid)
{
  // InitTitle runs in this constructor's body, where virtual calls already reach this class's
  // overrides such as CreateTitleDefValues. During the base constructor they would still reach the
  // base versions.
  InitTitle();
}

TAxisBarCaptionDefValuesEh* TColumnDefValuesEh::CreateTitleDefValues()
{
  return new TColumnTitleDefValuesEh(this);
}

void TColumnTitleDefValuesEh::Assign(TPersistent* Source)
{
  inherited::Assign(Source);
  if (auto* S = dynamic_cast<TColumnTitleDefValuesEh*>(Source))
    SetShowImageAndText(S->ShowImageAndText());
}

void TColumnTitleDefValuesEh::SetShowImageAndText(bool Value)
{
  if (Value == FShowImageAndText)
    return;
  FShowImageAndText = Value;
  if (TCustomDBAxisGridEh* G = Grid())
    G->Invalidate();
}

void TColumnDefValuesEh::Assign(TPersistent* Source)
{
  TCustomColumnDefValuesEh::Assign(Source);
  if (auto* D = dynamic_cast<TColumnDefValuesEh*>(Source))
    FFooter->Assign(D->Footer());
}

// FAssignedValues decides between own and inherited for alignment, colour, font and tool tips. The
// stored field means nothing until its flag is set.
TAlignment TColumnFooterEh::Alignment() const
{
  return FAssignedValues.Contains(cvFooterAlignment) ? FAlignment : DefaultAlignment();
}

void TColumnFooterEh::SetAlignment(TAlignment Value)
{
  // An equal value is skipped only when it is already the footer's own. Setting a value that
  // happens to match the default therefore still pins it, and later changes of the bound field's
  // alignment no longer show.
  if (FAssignedValues.Contains(cvFooterAlignment) && Value == FAlignment)
    return;
  FAlignment = Value;
  FAssignedValues.Include(cvFooterAlignment);
  ColumnChanged(false);
}

// The default is the bound field's alignment: an own one is written even
// when the field's matches it (as the title's caption and the width).
bool TColumnFooterEh::IsAlignmentStored() const
{
  return FAssignedValues.Contains(cvFooterAlignment);
}

TColor TColumnFooterEh::Color() const
{
  return FAssignedValues.Contains(cvFooterColor) ? FColor : DefaultColor();
}

void TColumnFooterEh::SetColor(TColor Value)
{
  if (FAssignedValues.Contains(cvFooterColor) && Value == FColor)
    return;
  FColor = Value;
  FAssignedValues.Include(cvFooterColor);
  ColumnChanged(false);
}

bool TColumnFooterEh::IsColorStored() const
{
  // Unlike the alignment, an own colour is written only while it differs from the default. One
  // that equals the grid's footer colour is left out and follows the grid once the description is
  // read back.
  return FAssignedValues.Contains(cvFooterColor) && FColor != DefaultColor();
}

// An unset font follows the default, copied in without counting as set.
TFont* TColumnFooterEh::Font() const
{
  if (!FAssignedValues.Contains(cvFooterFont))
    if (TFont* Default = DefaultFont()) {
      // The copy is made on each call, so the returned font is up to date even after the grid's
      // footer font changed. Without the flag, this mere reading would run FontChanged and turn
      // the inherited font into an own one. ScopeExit lowers the flag even if Assign raises.
      FRefreshingFont = true;
      ScopeExit Done([&] { FRefreshingFont = false; });
      FFont->Assign(Default);
    }
  return FFont.get();
}

bool TColumnFooterEh::ToolTips() const
{
  return FAssignedValues.Contains(cvFooterToolTips) ? FToolTips : DefaultToolTips();
}

void TColumnFooterEh::SetToolTips(bool Value)
{
  if (FAssignedValues.Contains(cvFooterToolTips) && Value == FToolTips)
    return;
  FToolTips = Value;
  FAssignedValues.Include(cvFooterToolTips);
}

void TColumnFooterEh::SetDisplayFormat(const String& Value)
{
  if (Value == FDisplayFormat)
    return;
  FDisplayFormat = Value;
  ColumnChanged(false);
}

void TColumnFooterEh::SetEndEllipsis(bool Value)
{
  FEndEllipsis = Value;
  ColumnChanged(false);
}

void TColumnFooterEh::SetWordWrap(bool Value)
{
  FWordWrap = Value;
  ColumnChanged(false);
}

void TColumnFooterEh::SetValue(const String& Value)
{
  FValue = Value;
  ColumnChanged(false);
}

void TColumnFooterEh::SetFieldName(const String& Value)
{
  // The new name is stored before EnsureSumValue runs, so the footer's sum entry is settled from
  // the new name and not the old one. SetValueType keeps the same order.
  FFieldName = Value;
  EnsureSumValue();
  ColumnChanged(false);
}

void TColumnFooterEh::SetValueType(TFooterValueType Value)
{
  if (Value == FValueType)
    return;
  FValueType = Value;
  EnsureSumValue();
  ColumnChanged(false);
}

void TColumnFooterEh::RestoreDefaults()
{
  // Read before the flags are cleared, because it decides the size of the update: a font that was
  // set can have changed the row height, so all columns are laid out; otherwise this column alone
  // is notified.
  const bool FontWasSet = FAssignedValues.Contains(cvFooterFont);
  FAssignedValues = {};
  if (TFont* Default = DefaultFont()) {
    FRefreshingFont = true;
    ScopeExit Done([&] { FRefreshingFont = false; });
    FFont->Assign(Default);
  }
  ColumnChanged(FontWasSet);
}

void TColumnFooterEh::Assign(TPersistent* Source)
{
  auto* F = dynamic_cast<TColumnFooterEh*>(Source);
  if (!F) {
    inherited::Assign(Source);
    return;
  }
  // Alignment, colour and font are copied only where the source holds its own value. A source that
  // merely follows its defaults passes nothing on for these three, and the target keeps what it
  // had.
  if (F->FAssignedValues.Contains(cvFooterAlignment))
    SetAlignment(F->Alignment());
  if (F->FAssignedValues.Contains(cvFooterColor))
    SetColor(F->Color());
  if (F->FAssignedValues.Contains(cvFooterFont))
    SetFont(F->Font());
  SetEndEllipsis(F->EndEllipsis());
  SetValueType(F->ValueType());
  SetFieldName(F->FieldName());
  SetValue(F->Value());
  SetWordWrap(F->WordWrap());
  SetDisplayFormat(F->DisplayFormat());
  SetToolTips(F->ToolTips());
}

TColumnFootersEh::TColumnFootersEh(TColumnEh* Column, TClass FooterClass)
  : TOwnedCollection(Column, FooterClass), FColumn(Column)
{
}

// ---------------------------------------------------------------------------
// Columns.

TColumnEh::TColumnEh(TCollection* Collection) : TBaseColumnEh(Collection)
{
  // Replaces the title made by the base constructor, which could not yet reach this class's
  // CreateTitle. Column titles must be TColumnTitleEh for the sort code to work, and
  // SetSortMarkedColumns tolerates a column that has not got this far.
  FTitle.reset(CreateTitle());
  // The bar's constructor made its own kind of lookup and cell buttons.
  CreateFactoryParts();
  FFooter.reset(CreateFooter());
  FFooters.reset(CreateFooters());
  // Remembers the starting width. SetAutoFitColWidth goes back to it when the column's share in
  // the automatic fitting is switched.
  FInitWidth = Width();
}

void TColumnEh::OptimizeWidth()
{
  if (TCustomDBGridEh* Grid = GetGrid())
    Grid->OptimizeColsWidth({this}, -1, 0);
}

Integer TColumnTitleEh::ImageAreaWidth()
{
  TCustomDBGridEh* Grid = Column()->GetGrid();
  TCustomImageList* Images = Grid ? Grid->TitleParams()->Images() : nullptr;
  // An image index of -1 means the title shows no image. Otherwise 2 pixels are added to the image
  // width, so a list of 16 pixel images needs 18.
  return Images && ImageIndex() != -1 ? Images->Width() + 2 : 0;
}

TColumnFooterEh* TColumnEh::CreateFooter()
{
  return TColumnFooterEh::CreateApart(this);
}

TColumnFootersEh* TColumnEh::CreateFooters()
{
  return new TColumnFootersEh(this, TColumnFooterEh::StaticClass());
}

TColumnFooterEh* TColumnEh::UsedFooter(Integer Index) const
{
  // An index outside the footer list falls back to the single Footer. While the list is empty that
  // is the answer for any index, and the result is not null once the column is constructed.
  return Index >= 0 && Index < FFooters->Count() ? FFooters->Items(Index) : FFooter.get();
}

// Leaving the collection here, and not in a base destructor, matters for
// TCustomDBGridEh::AxisBarDeleting. Its dynamic_cast to TColumnEh would fail once this part of the
// object is gone, and the grid would keep a dangling entry in its sort-marked list.
TColumnEh::~TColumnEh()
{
  // Leaves the grid while still a column: the grid lets go of it (sort
  // markers, filter, group levels); a regroup that raises is reported.
  RunReportingErrors(this, [&] { SetCollection(nullptr); });
}

TAxisBarTitleEh* TColumnEh::CreateTitle()
{
  return new TColumnTitleEh(this);
}

// Null when the column has no grid or sits in a grid of another kind. Callers treat both alike and
// fall back to plain defaults.
TCustomDBGridEh* TColumnEh::GetGrid() const
{
  return dynamic_cast<TCustomDBGridEh*>(Grid());
}

void TColumnEh::Assign(TPersistent* Source)
{
  auto* C = dynamic_cast<TColumnEh*>(Source);
  if (!C) {
    inherited::Assign(Source);
    return;
  }
  // One update spans the whole copy, so the grid lays out once at its end and the titles' sort
  // values are stored without renumbering other columns. ScopeExit closes the update on an
  // exception as well; an unmatched BeginUpdate would leave the columns frozen.
  if (Collection())
    Collection()->BeginUpdate();
  ScopeExit End([&] {
    if (Collection())
      Collection()->EndUpdate();
  });
  // Own values of the target are dropped first. Without this, a property that the source leaves at
  // its default would keep the target's old value.
  RestoreDefaults();
  inherited::Assign(Source);
  // A width is passed on only when it is the source's own. Copying a computed width would pin it
  // in the target and stop it from following the field.
  if (C->FAssignedValues.Contains(cvWidth))
    SetWidth(C->Width());
  FInitWidth = C->FInitWidth;
  FAutoFitColWidth = C->FAutoFitColWidth;
  FFooter->Assign(C->Footer());
  FFooters->Assign(C->Footers());
  FMinWidth = C->FMinWidth;
  FMaxWidth = C->FMaxWidth;
  OnGetCellParams = C->OnGetCellParams;
}

// Three cases: 64 without a grid, the grid's default column width without a field, and otherwise
// room for the field's display width in zeros plus 4 pixels. A display width of 10 with a zero 7
// pixels wide gives 74. The column's font is put on the grid's canvas for measuring and stays
// there.
Integer TColumnEh::DefaultWidth() const
{
  TCustomDBGridEh* G = GetGrid();
  if (!G)
    return 64;
  TField* F = Field();
  if (!F)
    return G->DefaultColWidth();
  TCanvas* C = G->Canvas();
  C->Font()->Assign(Font());
  return F->DisplayWidth() * C->TextWidth(QStringLiteral("0")) + 4;
}

Integer TColumnEh::GetWidth() const
{
  return FAssignedValues.Contains(cvWidth) ? FWidth : DefaultWidth();
}

// The default comes from the bound field's display width: an own width is
// written even when it matches.
bool TColumnEh::IsWidthStored() const
{
  return FAssignedValues.Contains(cvWidth);
}

// A limit of 0 or less means no limit. With a minimum of 40 and a maximum of 100, a proposal of 20
// gives 40, one of 150 gives 100, and one of 70 passes unchanged. Nothing is stored.
Integer TColumnEh::ClampWidth(Integer Proposed) const
{
  if (FMinWidth > 0 && Proposed < FMinWidth)
    return FMinWidth;
  if (FMaxWidth > 0 && Proposed > FMaxWidth)
    return FMaxWidth;
  return Proposed;
}

Integer TColumnEh::FullWidth() const
{
  // The first visible column also carries FExtraFirstColumnWidth, which Width leaves out.
  // SetTextArea shifts the text of the same column by the same amount, so the two must stay in
  // step.
  TCustomDBGridEh* G = GetGrid();
  if (G && G->FirstVisibleColumn() == this)
    return Width() + G->FExtraFirstColumnWidth;
  return Width();
}

void TColumnEh::SetWidth(Integer Value)
{
  // A value of -1 is ignored and leaves the width as it is, own or inherited.
  if (Value == -1)
    return;
  TCustomDBGridEh* G = GetGrid();
  const bool Loading = G && G->ComponentState().Contains(csLoading);
  // A column generated from the dataset takes its width from there, so it accepts no new one
  // unless it already has its own.
  if (IsDefaultBar() && G && G->LayoutFromDataset() && !FAssignedValues.Contains(cvWidth))
    return;
  // Outside loading, a width equal to the computed default does not become an own one, and the
  // column goes on following its field. While a description is loading the value is taken all the
  // same: it was written as an own width, and the default may come out different once fields are
  // bound.
  if (!FAssignedValues.Contains(cvWidth) && Value == DefaultWidth() && !Loading)
    return;
  FWidth = Value;
  MarkOwn(cvWidth);
  // The maximum is applied first and the minimum last, so the minimum wins if they conflict: with
  // a minimum of 80 and a maximum of 50, a value of 60 becomes 50 and then 80. With no minimum
  // set, a negative value other than -1 ends at 0.
  if (FMaxWidth > 0 && FWidth > FMaxWidth)
    FWidth = FMaxWidth;
  if (FWidth < FMinWidth)
    FWidth = FMinWidth;
  if (G)
    Changed(false);
}

void TColumnEh::SetMaxWidth(Integer Value)
{
  // The limit is stored first because SetWidth clamps against it. Narrowing goes through SetWidth
  // and so turns an inherited width into an own one. A limit of 0 lifts the restriction but does
  // not bring the former width back.
  FMaxWidth = Value;
  if (Value > 0 && Width() > Value)
    SetWidth(Value);
}

void TColumnEh::SetMinWidth(Integer Value)
{
  FMinWidth = Value;
  if (Value > 0 && Width() < Value)
    SetWidth(Value);
}

void TColumnEh::SetAutoFitColWidth(bool Value)
{
  if (Value == FAutoFitColWidth)
    return;
  FAutoFitColWidth = Value;
  TCustomDBGridEh* G = GetGrid();
  // While automatic fitting is active the current width may be the result of stretching, so the
  // column returns to the width it had before. During loading this is left out, as the widths are
  // still being read.
  if (G && G->IsAutoFitColWidthsActive() && !G->ComponentState().Contains(csLoading))
    SetWidth(FInitWidth);
  Changed(false);
}

void TColumnEh::SetField(TField* Value)
{
  if (Value == Field())
    return;
  inherited::SetField(Value);
  // A column generated from the dataset takes its starting width from the newly bound field. One
  // set up by hand keeps the starting width it had.
  if (IsDefaultBar())
    FInitWidth = Width();
}

Integer TColumnEh::GetCellHeight(Integer Row) const
{
  TCustomDBGridEh* G = GetGrid();
  const Integer H = inherited::GetCellHeight(Row);
  // Row lines take one pixel of the row, so the part of the cell left for content is 1 smaller
  // when they are shown.
  return G && G->Options().Contains(dgRowLines) ? H - 1 : H;
}

Integer TColumnEh::GetDataCellHorzOffset() const
{
  TCustomDBGridEh* G = GetGrid();
  if (!G || !G->Style())
    return inherited::GetDataCellHorzOffset();
  return G->Style()->GetDataCellHorzOffset(G, const_cast<TColumnEh*>(this));
}

// Narrows the cell rectangle to what is left for text. Buttons cost room on the right only if they
// are always shown. On the left, the first visible column's extra width and an image each move the
// edge; a list of 16 pixel images moves it by 21.
void TColumnEh::SetTextArea(TRect& ARect)
{
  if (AlwaysShowEditButton())
    ARect.Right -= EditButtonsWidth();
  TCustomDBGridEh* G = GetGrid();
  if (G && G->FirstVisibleColumn() == this)
    ARect.Left += G->FExtraFirstColumnWidth;
  if (ImageList() && ShowImageAndText())
    ARect.Left += ImageList()->Width() + 5;
}

// ---------------------------------------------------------------------------
// The columns collection.

TDBGridColumnsEh::TDBGridColumnsEh(TCustomDBGridEh* Grid, TClass ColumnClass) : TBaseColumnsEh(Grid, ColumnClass) {}

TCustomDBGridEh* TDBGridColumnsEh::Grid() const
{
  return static_cast<TCustomDBGridEh*>(TGridAxisBarsEh::Grid());
}

void TDBGridColumnsEh::RebuildColumns()
{
  // Rebuilding can replace the column objects that group levels refer to. The field names are
  // noted beforehand, as they are what still identifies a column afterwards.
  TCustomDBGridEh* G = Grid();
  std::vector<std::pair<TGridDataGroupLevelEh*, String>> Levels;
  if (G && G->DataGrouping())
    for (Integer I = 0; I < G->DataGrouping()->GroupLevels()->Count(); ++I)
      if (TGridDataGroupLevelEh* L = G->DataGrouping()->GroupLevels()->GetItem(I); L->Column())
        Levels.emplace_back(L, L->Column()->FieldName());
  // After the rebuild, a level that has lost its column is joined to the first one with the same
  // field name, ignoring case. A level that still has a column is left alone, and one whose field
  // no longer appears stays without.
  RebuildBars();
  for (const auto& [Level, Field] : Levels)
    for (Integer I = 0; I < Count() && !Level->Column(); ++I)
      if (Columns(I)->FieldName().compare(Field, Qt::CaseInsensitive) == 0)
        Level->SetColumn(Columns(I));
}

bool TDBGridColumnsEh::ExistFooterValueType(TFooterValueType AFooterValueType) const
{
  for (Integer I = 0; I < Count(); ++I)
    if (Columns(I)->Footer()->ValueType() == AFooterValueType)
      return true;
  return false;
}

// Called after a single column changed, or with a null Item when the collection as a whole did, as
// at the end of an update. A single change is handled by touching one grid column where possible,
// while the other case rebuilds the sort list and the layout.
void TDBGridColumnsEh::Update(TCollectionItem* Item)
{
  TCustomDBGridEh* G = Grid();
  // Before the columns are ready, while loading and during destruction the grid's parts cannot be
  // relied on. Loaded lays everything out itself at the end, so nothing is lost by returning here.
  if (!G || G->ComponentState().Contains(csLoading) || G->ComponentState().Contains(csDestroying) ||
      !G->ColumnsReady())
    return;
  auto* Column = static_cast<TColumnEh*>(Item);
  // In the row panel one cell's change moves the others: all are laid out.
  if (Column && Column->Index() < G->ColCount() - G->IndicatorOffset() && !G->RowPanelActive()) {
    const Integer GridCol = G->DataColToGridCol(Column->Index());
    G->InvalidateCol(GridCol);
    const Integer Line = G->Options().Contains(dgColLines) ? G->GridLineWidth() : 0;
    if (!G->IsAutoFitColWidthsActive()) {
      const Integer Want = Column->Visible() ? Column->FullWidth() + Line : Line;
      if (G->ColWidths(GridCol) != Want)
        G->SetColWidths(GridCol, Want);
      else if (G->IsUseMultiTitle())
        G->LayoutChanged();
    } else {
      // With automatic fitting the columns share the available width, so a change in one can move
      // the others.
      G->LayoutChanged();
    }
  } else {
    // The titles may have stored sort indexes during an update without telling the grid. The
    // marked list is rebuilt from them before the layout uses it.
    G->SetSortMarkedColumns();
    G->LayoutChanged();
  }
  // Columns may have been removed, so a selected index past the end goes back to the first column.
  if (G->SelectedIndex() >= Count())
    G->SetSelectedIndex(0);
  if (G->LayoutLock() == 0)
    G->InvalidateEditor();
  G->FilterColumnsChanged();
  // The grouping object is made late in the grid's constructor, so an update that arrives earlier
  // finds none.
  if (G->FDataGrouping)
    G->FDataGrouping->ColumnsChanged(G->FDataGrouping->GridColumns());
}

void TGridDataLinkEh::ActiveChanged()
{
  TAxisGridDataLinkEh::ActiveChanged();
  if (!Grid()->ComponentState().Contains(csDestroying))
    Grid()->UpdateScrollBars();
}

// ---------------------------------------------------------------------------
// Parameter objects.

TPersistent* TDBGridAreaParamsEh::GetOwner() const
{
  return FGrid;
}

void TDBGridAreaParamsEh::Assign(TPersistent* Source)
{
  auto* S = dynamic_cast<TDBGridAreaParamsEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  // The fields are copied without a repaint. The title, indicator and footer versions call this
  // first, add their own fields and notify the grid once at the end.
  FHorzLines = S->FHorzLines;
  FVertLines = S->FVertLines;
  FHorzLineColor = S->FHorzLineColor;
  FVertLineColor = S->FVertLineColor;
  FFillStyle = S->FFillStyle;
}

void TDBGridAreaParamsEh::Repaint()
{
  FGrid->Invalidate();
}

// A separate step so that a derived area can do more than repaint when its lines are switched. The
// title area overrides it, because multi-level titles need a new layout.
void TDBGridAreaParamsEh::LinesChanged()
{
  Repaint();
}

bool TDBGridAreaParamsEh::VertLines() const
{
  // As long as no value is set, the area follows the grid's dgColLines option, and switching the
  // option shows here at once. HorzLines follows dgRowLines in the same manner.
  return FVertLines.Get(FGrid->Options().Contains(dgColLines));
}

void TDBGridAreaParamsEh::SetVertLines(bool Value)
{
  if (FVertLines.Set(Value))
    LinesChanged();
}

void TDBGridAreaParamsEh::SetVertLinesStored(bool Value)
{
  if (FVertLines.SetStored(Value, FGrid->Options().Contains(dgColLines)))
    LinesChanged();
}

bool TDBGridAreaParamsEh::HorzLines() const
{
  return FHorzLines.Get(FGrid->Options().Contains(dgRowLines));
}

void TDBGridAreaParamsEh::SetHorzLines(bool Value)
{
  if (FHorzLines.Set(Value))
    LinesChanged();
}

void TDBGridAreaParamsEh::SetHorzLinesStored(bool Value)
{
  if (FHorzLines.SetStored(Value, FGrid->Options().Contains(dgRowLines)))
    LinesChanged();
}

void TDBGridAreaParamsEh::SetVertLineColor(TColor Value)
{
  if (Value == FVertLineColor)
    return;
  FVertLineColor = Value;
  Repaint();
}

void TDBGridAreaParamsEh::SetHorzLineColor(TColor Value)
{
  if (Value == FHorzLineColor)
    return;
  FHorzLineColor = Value;
  Repaint();
}

void TDBGridAreaParamsEh::SetFillStyle(TGridCellFillStyleEh Value)
{
  if (Value == FFillStyle)
    return;
  FFillStyle = Value;
  Repaint();
}

TColor TDBGridAreaParamsEh::DefaultVertLineColor()
{
  return FGrid->GridLineParams()->GetDarkColor();
}

TColor TDBGridAreaParamsEh::DefaultHorzLineColor()
{
  return FGrid->GridLineParams()->GetDarkColor();
}

TColor TDBGridAreaParamsEh::GetVertLineColor()
{
  // The value clDefault stands for the grid's dark line colour, looked up on each call, so a
  // change there needs no update here. Drawing code should use this result, as the plain property
  // can return clDefault.
  return FVertLineColor == clDefault ? DefaultVertLineColor() : FVertLineColor;
}

TColor TDBGridAreaParamsEh::GetHorzLineColor()
{
  return FHorzLineColor == clDefault ? DefaultHorzLineColor() : FHorzLineColor;
}

// Resolves the fill style to draw with. The default becomes solid unless themes are on and the
// area's 3D option is set; then a flat grid gets a gradient and any other the themed look. An
// explicit gradient without themes falls back to solid unless the style allows it, and other
// explicit values are returned as they are.
TGridCellFillStyleEh TDBGridAreaParamsEh::GetActualFillStyle() const
{
  const bool Themed = StyleThemesEnabledEh();
  const bool Raised = FGrid->OptionsEh().Contains(Raised3DOption());
  if (FFillStyle == cfstDefaultEh) {
    if (FGrid->Flat())
      return Raised && Themed ? cfstGradientEh : cfstSolidEh;
    return Raised && Themed ? cfstThemedEh : cfstSolidEh;
  }
  const TDBGridEhStyle* Style = FGrid->Style();
  if (FFillStyle == cfstGradientEh && !Themed && !(Style && Style->GradientEnabledInClassicTheme()))
    return cfstSolidEh;
  return FFillStyle;
}

TDBGridFontParamsEh::TDBGridFontParamsEh(TCustomDBGridEh* AGrid)
  : TDBGridAreaParamsEh(AGrid), FFont(std::make_unique<TFont>())
{
  // The grid's font is copied in before the handler is connected, so this first copy does not end
  // the area's link to the grid's font.
  RefreshDefaultFont();
  FFont->OnChange = [this](TObject*) {
    if (FRefreshing)
      return;
    // A font a description sets is the area's own, loading or not.
    if (!GridChangesFont())
      FParentFont = false;
    FontChanged();
  };
}

TDBGridFontParamsEh::~TDBGridFontParamsEh()
{
  FFont->OnChange = nullptr;
}

void TDBGridFontParamsEh::AssignFont(TDBGridFontParamsEh* Source)
{
  // With FRefreshing up, the change handler ignores the copy. It would otherwise clear FParentFont
  // and notify the grid halfway through. Because the handler stays silent, the calling Assign has
  // to notify the grid itself, and both callers do.
  FRefreshing = true;
  ScopeExit Done([&] { FRefreshing = false; });
  FFont->Assign(Source->FFont.get());
  FParentFont = Source->FParentFont;
}

void TDBGridFontParamsEh::SetParentFont(bool Value)
{
  if (Value == FParentFont)
    return;
  // Switching on copies the grid's font at once, which is why the flag is set first:
  // RefreshDefaultFont does nothing while it is false. Switching off keeps the present font, which
  // from then on no longer follows the grid.
  FParentFont = Value;
  if (Value)
    RefreshDefaultFont();
  ParentFontChanged();
}

void TDBGridFontParamsEh::RefreshDefaultFont()
{
  // An area with its own font is left alone, so this may be called whenever the grid's font
  // changes.
  if (!FParentFont)
    return;
  FRefreshing = true;
  ScopeExit Done([&] { FRefreshing = false; });
  FFont->Assign(FGrid->Font());
}

void TDBGridTitleParamsEh::Assign(TPersistent* Source)
{
  auto* S = dynamic_cast<TDBGridTitleParamsEh*>(Source);
  if (!S) {
    TDBGridAreaParamsEh::Assign(Source);
    return;
  }
  TDBGridAreaParamsEh::Assign(S);
  FBorderInFillStyle = S->FBorderInFillStyle;
  FColor = S->FColor;
  FSecondColor = S->FSecondColor;
  FSortMarkerStyle = S->FSortMarkerStyle;
  FMultiTitle = S->FMultiTitle;
  FRowHeight = S->FRowHeight;
  FRowLines = S->FRowLines;
  FVTitleMargin = S->FVTitleMargin;
  // Images and menu go through their setters, not into the fields, because the grid must register
  // with the new objects and leave the old ones.
  SetImages(S->FImages);
  SetPopupMenu(S->FPopupMenu);
  AssignFont(S);
  FGrid->TitleParamsChanged(true);
}

TColor TDBGridTitleParamsEh::Color() const
{
  return FColor.Get(FGrid->FixedColor());
}

void TDBGridTitleParamsEh::SetColor(TColor Value)
{
  if (FColor.Set(Value))
    FGrid->TitleParamsChanged(false);
}

void TDBGridTitleParamsEh::SetColorStored(bool Value)
{
  if (FColor.SetStored(Value, FGrid->FixedColor()))
    FGrid->TitleParamsChanged(false);
}

TColor TDBGridTitleParamsEh::DefaultSecondColor()
{
  return FGrid->Color();
}

TColor TDBGridTitleParamsEh::SecondColor() const
{
  // The default second colour comes from an overridable method that is not const, so it is called
  // only when no own colour is set.
  return FSecondColor.Stored ? FSecondColor.Value : const_cast<TDBGridTitleParamsEh*>(this)->DefaultSecondColor();
}

void TDBGridTitleParamsEh::SetSecondColor(TColor Value)
{
  if (FSecondColor.Set(Value))
    FGrid->TitleParamsChanged(false);
}

void TDBGridTitleParamsEh::SetSecondColorStored(bool Value)
{
  if (FSecondColor.SetStored(Value, DefaultSecondColor()))
    FGrid->TitleParamsChanged(false);
}

TSortMarkerStyleEh TDBGridTitleParamsEh::SortMarkerStyle() const
{
  // While no marker style is set, the grid's style object supplies it; a grid without one uses
  // smstDefaultEh.
  const TDBGridEhStyle* Style = FGrid->Style();
  return FSortMarkerStyle.Get(Style ? Style->SortMarkerStyle() : smstDefaultEh);
}

void TDBGridTitleParamsEh::SetSortMarkerStyle(TSortMarkerStyleEh Value)
{
  if (FSortMarkerStyle.Set(Value))
    FGrid->TitleParamsChanged(false);
}

void TDBGridTitleParamsEh::SetSortMarkerStyleStored(bool Value)
{
  const TDBGridEhStyle* Style = FGrid->Style();
  if (FSortMarkerStyle.SetStored(Value, Style ? Style->SortMarkerStyle() : smstDefaultEh))
    FGrid->TitleParamsChanged(false);
}

void TDBGridTitleParamsEh::SetBorderInFillStyle(bool Value)
{
  if (Value == FBorderInFillStyle)
    return;
  FBorderInFillStyle = Value;
  FGrid->TitleParamsChanged(true);
}

// The grid hears when the list or the menu is freed and lets it go.
void TDBGridTitleParamsEh::SetImages(TCustomImageList* Value)
{
  if (Value == FImages)
    return;
  if (FImages) {
    FImages->RemoveFreeNotification(FGrid);
    // A list being freed has let its links go already.
    if (!FImages->ComponentState().Contains(csDestroying))
      FImages->UnRegisterChanges(FGrid->FTitleImageChangeLink.get());
  }
  // The old list is fully let go before the new one is stored and joined. A null value ends there
  // and leaves the titles without images.
  FImages = Value;
  if (FImages) {
    FImages->FreeNotification(FGrid);
    FImages->RegisterChanges(FGrid->FTitleImageChangeLink.get());
  }
  FGrid->TitleParamsChanged(true);
}

void TDBGridTitleParamsEh::SetPopupMenu(TPopupMenu* Value)
{
  if (Value == FPopupMenu)
    return;
  if (FPopupMenu)
    FPopupMenu->RemoveFreeNotification(FGrid);
  FPopupMenu = Value;
  if (FPopupMenu)
    FPopupMenu->FreeNotification(FGrid);
}

void TDBGridTitleParamsEh::ParentFontChanged()
{
  FGrid->TitleParamsChanged(false);
}

bool TDBGridTitleParamsEh::GridChangesFont() const
{
  // True while the grid itself changes the title font. The change handler then leaves FParentFont
  // as it is, so the area does not count the grid's change as a font set by the user.
  return FGrid->FSelfChangingTitleFont;
}

// Multi-level titles draw their own lines: they lay out again.
void TDBGridTitleParamsEh::LinesChanged()
{
  FGrid->TitleParamsChanged(FGrid->IsUseMultiTitle());
}

void TDBGridTitleParamsEh::SetMultiTitle(bool Value)
{
  if (Value == FMultiTitle)
    return;
  FMultiTitle = Value;
  FGrid->TitleParamsChanged(true);
}

void TDBGridTitleParamsEh::SetRowHeight(Integer Value)
{
  if (Value == FRowHeight)
    return;
  FRowHeight = Value;
  FGrid->TitleParamsChanged(true);
}

void TDBGridTitleParamsEh::SetRowLines(Integer Value)
{
  if (Value == FRowLines)
    return;
  FRowLines = Value;
  FGrid->TitleParamsChanged(true);
}

void TDBGridTitleParamsEh::SetVTitleMargin(Integer Value)
{
  if (Value == FVTitleMargin)
    return;
  FVTitleMargin = Value;
  FGrid->TitleParamsChanged(true);
}

// An explicit themed fill on an unthemed system becomes a gradient with
// dghFixed3D and solid without; gradients then need the style's consent.
TGridCellFillStyleEh TDBGridTitleParamsEh::GetActualFillStyle() const
{
  if (FillStyle() != cfstThemedEh || StyleThemesEnabledEh())
    return TDBGridAreaParamsEh::GetActualFillStyle();
  if (!FGrid->OptionsEh().Contains(dghFixed3D))
    return cfstSolidEh;
  const TDBGridEhStyle* Style = FGrid->Style();
  return Style && Style->GradientEnabledInClassicTheme() ? cfstGradientEh : cfstSolidEh;
}

void TDBGridTitleParamsEh::FontChanged()
{
  // Columns' titles take their default font from this area, so they are refreshed before the
  // layout measures them. If titles are not shown a repaint is enough, as no height depends on
  // this font.
  for (Integer I = 0; I < FGrid->Columns()->Count(); ++I)
    FGrid->Columns()->Columns(I)->Title()->RefreshDefaultFont();
  FGrid->TitleParamsChanged(FGrid->Options().Contains(dgTitles));
}

void TDBGridIndicatorParamsEh::Assign(TPersistent* Source)
{
  auto* S = dynamic_cast<TDBGridIndicatorParamsEh*>(Source);
  if (!S) {
    TDBGridAreaParamsEh::Assign(Source);
    return;
  }
  TDBGridAreaParamsEh::Assign(S);
  FColor = S->FColor;
  FRecNoShowStep = S->FRecNoShowStep;
  Repaint();
}

TColor TDBGridIndicatorParamsEh::Color() const
{
  return FColor.Get(FGrid->FixedColor());
}

void TDBGridIndicatorParamsEh::SetColor(TColor Value)
{
  if (FColor.Set(Value))
    Repaint();
}

void TDBGridIndicatorParamsEh::SetColorStored(bool Value)
{
  if (FColor.SetStored(Value, FGrid->FixedColor()))
    Repaint();
}

void TDBGridIndicatorParamsEh::SetRecNoShowStep(Integer Value)
{
  if (Value == FRecNoShowStep)
    return;
  FRecNoShowStep = Value;
  Repaint();
}

void TDBGridFooterParamsEh::Assign(TPersistent* Source)
{
  auto* S = dynamic_cast<TDBGridFooterParamsEh*>(Source);
  if (!S) {
    TDBGridAreaParamsEh::Assign(Source);
    return;
  }
  TDBGridAreaParamsEh::Assign(S);
  FColor = S->FColor;
  FRowHeight = S->FRowHeight;
  FRowLines = S->FRowLines;
  AssignFont(S);
  FGrid->LayoutChanged();
}

void TDBGridFooterParamsEh::SetColor(TColor Value)
{
  if (Value == FColor)
    return;
  FColor = Value;
  Repaint();
}

TColor TDBGridFooterParamsEh::GetColor() const
{
  // The value clDefault stands for the grid's own background colour, so an unset footer follows
  // the grid when that is changed.
  return FColor == clDefault ? FGrid->Color() : FColor;
}

void TDBGridFooterParamsEh::SetRowHeight(Integer Value)
{
  if (Value == FRowHeight)
    return;
  FRowHeight = Value;
  FGrid->LayoutChanged();
}

void TDBGridFooterParamsEh::SetRowLines(Integer Value)
{
  if (Value == FRowLines)
    return;
  FRowLines = Value;
  FGrid->LayoutChanged();
}

void TDBGridFooterParamsEh::ParentFontChanged()
{
  Repaint();
}

bool TDBGridFooterParamsEh::GridChangesFont() const
{
  return FGrid->FSelfChangingFooterFont;
}

void TDBGridFooterParamsEh::FontChanged()
{
  FGrid->LayoutChanged();
}

TDBGridLineParamsEh::TDBGridLineParamsEh(TCustomDBGridEh* AGrid) : TDBAxisGridLineParamsEh(AGrid) {}

TCustomDBGridEh* TDBGridLineParamsEh::Grid() const
{
  return static_cast<TCustomDBGridEh*>(AxisGrid());
}

void TDBGridLineParamsEh::Assign(TPersistent* Source)
{
  TDBAxisGridLineParamsEh::Assign(Source);
  if (auto* S = dynamic_cast<TDBGridLineParamsEh*>(Source))
    SetHorzEmptySpaceStyle(S->FHorzEmptySpaceStyle);
}

bool TDBGridLineParamsEh::DefaultDataHorzLines()
{
  return Grid()->Options().Contains(dgRowLines);
}

bool TDBGridLineParamsEh::DefaultDataVertLines()
{
  return Grid()->Options().Contains(dgColLines);
}

TDBGridLinesColorSchemeEh TDBGridLineParamsEh::GetActualColorScheme()
{
  // An explicit scheme wins. Otherwise the titles decide first: a themed title fill calls for
  // themed lines. Failing that, lines are flat when themes are on or the grid is flat, and classic
  // in the remaining case.
  if (ColorScheme() != glcsDefaultEh)
    return ColorScheme();
  if (Grid()->TitleParams()->GetActualFillStyle() == cfstThemedEh)
    return glcsThemedEh;
  return StyleThemesEnabledEh() || Grid()->Flat() ? glcsFlatEh : glcsClassicEh;
}

void TDBGridLineParamsEh::SetGridBoundaries(bool Value)
{
  if (Value == GridBoundaries())
    return;
  TDBAxisGridLineParamsEh::SetGridBoundaries(Value);
  // The options are unchanged but are applied again, so that the base grid's settings are worked
  // out anew with the boundary value just stored.
  Grid()->ApplyGridOptions(Grid()->Options());
}

void TDBGridLineParamsEh::SetVertEmptySpaceStyle(TDrawEmptySpaceStyle Value)
{
  const TDrawEmptySpaceStyle Old = VertEmptySpaceStyle();
  TDBAxisGridLineParamsEh::SetVertEmptySpaceStyle(Value);
  // The grid option dghExtendVertLines mirrors whether this style is dessNonEh, so it changes only
  // when that line is crossed. Going from one visible style to another ends here. This test also
  // stops a loop if SetOptionsEh sets the same style back.
  if ((Old == dessNonEh) == (Value == dessNonEh))
    return;
  TDBGridEhOptions O = Grid()->OptionsEh();
  if (Value == dessNonEh)
    O.Exclude(dghExtendVertLines);
  else
    O.Include(dghExtendVertLines);
  Grid()->SetOptionsEh(O);
}

void TDBGridLineParamsEh::SetHorzEmptySpaceStyle(TDBGridHorzEmptySpaceStyleEh Value)
{
  if (Value == FHorzEmptySpaceStyle)
    return;
  FHorzEmptySpaceStyle = Value;
  Grid()->Invalidate();
}

TPersistent* TGridTreeViewParamsEh::GetOwner() const
{
  return FGrid;
}

void TGridTreeViewParamsEh::Assign(TPersistent* Source)
{
  auto* S = dynamic_cast<TGridTreeViewParamsEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  FGlyphStyle = S->FGlyphStyle;
  FShowTreeLines = S->FShowTreeLines;
  FGrid->Invalidate();
}

void TGridTreeViewParamsEh::SetGlyphStyle(TTreeViewGlyphStyleEh Value)
{
  if (Value == FGlyphStyle)
    return;
  FGlyphStyle = Value;
  FGrid->Invalidate();
}

TTreeViewGlyphStyleEh TGridTreeViewParamsEh::GetActualGlyphStyle() const
{
  // The default is resolved through the grid's style object, and to the classic glyph if there is
  // none.
  if (FGlyphStyle != tvgsDefaultEh)
    return FGlyphStyle;
  return FGrid->Style() ? FGrid->Style()->GetActualTreeGlyphStyle() : tvgsClassicEh;
}

void TGridTreeViewParamsEh::SetShowTreeLines(bool Value)
{
  if (Value == FShowTreeLines)
    return;
  FShowTreeLines = Value;
  FGrid->Invalidate();
}

TDBGridBackgroundDataEh::TDBGridBackgroundDataEh(TCustomDBGridEh* AGrid) : TGridBackgroundDataEh(AGrid) {}

void TDBGridBackgroundDataEh::Assign(TPersistent* Source)
{
  // A source of the plain base kind goes to the inherited copy, and the three exclusion flags of
  // this object then stay as they were.
  auto* S = dynamic_cast<TDBGridBackgroundDataEh*>(Source);
  if (!S) {
    inherited::Assign(Source);
    return;
  }
  FExcludeFooter = S->FExcludeFooter;
  FExcludeIndicator = S->FExcludeIndicator;
  FExcludeTitle = S->FExcludeTitle;
  SetPicture(S->Picture());
  SetPlacement(S->Placement());
  SetHorzMargin(S->HorzMargin());
  SetVertMargin(S->VertMargin());
  SetVisible(S->Visible());
}

void TDBGridBackgroundDataEh::SetExclude(bool& Field, bool Value)
{
  // Shared by the three exclusion setters, which pass their own field by reference. The flag has
  // no visible effect while the background is hidden, so the repaint is left out then.
  if (Value == Field)
    return;
  Field = Value;
  if (Visible())
    Grid()->Invalidate();
}

void TDBGridBackgroundDataEh::SetExcludeTitle(bool Value)
{
  SetExclude(FExcludeTitle, Value);
}

void TDBGridBackgroundDataEh::SetExcludeIndicator(bool Value)
{
  SetExclude(FExcludeIndicator, Value);
}

void TDBGridBackgroundDataEh::SetExcludeFooter(bool Value)
{
  SetExclude(FExcludeFooter, Value);
}

// Starts from the base rectangle and cuts off the excluded areas. Each flag works on a different
// edge, so they can be combined freely.
TRect TDBGridBackgroundDataEh::BoundRect()
{
  TRect R = inherited::BoundRect();
  TCustomGridEh* G = Grid();
  if (FExcludeFooter)
    R.Bottom = G->VertAxis()->ContraStart();
  // The fixed boundary includes the frozen columns, which hold data and should keep the
  // background. Taking off their length leaves the indicator part: a boundary of 112 with 100
  // pixels of frozen columns moves the left edge by 12.
  if (FExcludeIndicator)
    R.Left += G->HorzAxis()->FixedBoundary() - G->HorzAxis()->FrozenLen();
  if (FExcludeTitle)
    R.Top += G->VertAxis()->FixedBoundary();
  return R;
}

// ---------------------------------------------------------------------------
// The grid: construction and destruction.

TCustomDBGridEh::TCustomDBGridEh(TComponent* AOwner) : TCustomDBAxisGridEh(AOwner)
{
  // Nothing is laid out yet: the style is taken without a change notice.
  FStyle = GetSharedDBGridEhStyle();
  if (FStyle)
    FStyle->AddChangeNotification(this);
  // Registered too, so that the center's end leaves no grid pointing at it.
  FCenter = GetSharedDBGridEhCenter();
  if (FCenter)
    FCenter->AddChangeNotification(this);
  // The link must exist before the title parameters, because their SetImages registers it with the
  // image list. The handler compares the sender with the current list, so a late notice from a
  // former one causes no repaint.
  FTitleImageChangeLink = std::make_unique<TChangeLink>();
  FTitleImageChangeLink->OnChange = [this](TObject* Sender) {
    if (Sender && Sender == FTitleParams->Images())
      Invalidate();
  };
  // The font areas copy the grid's font in their own constructors, so they can be made only now
  // that the base grid is complete.
  FTitleParams = std::make_unique<TDBGridTitleParamsEh>(this);
  FIndicatorParams = std::make_unique<TDBGridIndicatorParamsEh>(this);
  FFooterParams = std::make_unique<TDBGridFooterParamsEh>(this);
  CreateParts();
  SetSaveCellExtents(false);
  ApplyGridOptions(FOptions);
  MeasureStdRowHeight();
  FRecNoTextWidth = CalcIndicatorColWidth();
  FTreeViewParams = std::make_unique<TGridTreeViewParamsEh>(this);
  FSumList = std::make_unique<TDBGridEhSumList>(this);
  ConnectSumList();

  // The grid is owner and parent of this control, which starts hidden and without size. The name
  // matters: ReadState looks for it when a description refers to the stored control.
  FRowDetailControl = new TRowDetailPanelControlEh(this);
  FRowDetailControl->SetName(QStringLiteral("RowDetailData"));
  FRowDetailControl->SetVisible(false);
  FRowDetailControl->SetParent(this);
  FRowDetailControl->SetBounds(0, 0, 0, 0);
  CreatePanelsParts();
  FEmptyDataInfo = std::make_unique<TGridEmptyDataInfoEh>(this);
  FMTEventReceiver = std::make_unique<TMTEventReceiverFuncEh>(
    [this](Integer RowNum, TMTViewEventTypeEh Event, Integer OldRowNum) { MTViewEvent(RowNum, Event, OldRowNum); });
  // Data grouping: its rows and keys.
  FDataGrouping = std::make_unique<TDBGridEhDataGroupsEh>(this);
  GroupRowKeyHook = [](TCustomDBGridEh* Grid, Word& Key, TShiftState Shift) {
    return Grid->GroupDataKeyDown(Key, Shift);
  };
  HideEditor();

  FBookmarks = std::make_unique<TBookmarkListEh>(this);
  FSelection = std::make_unique<TDBGridEhSelection>(this);
  FSearchFilterSelection = std::make_unique<TDBGridEhSelection>(nullptr);
  // The timer starts disabled, so it does not tick before an in-place search switches it on.
  FInplaceSearchTimer = new TTimer(this);
  FInplaceSearchTimer->SetEnabled(false);
  FInplaceSearchTimer->OnTimer = [this](TObject* Sender) { InplaceSearchTimerTimer(Sender); };
  // The search panel: its settings now, its control on first need.
  FSearchPanel.reset(CreateSearchPanel());
  SearchPanelKeyHook = [](TCustomDBGridEh* Grid, Word& Key, TShiftState Shift) {
    return Grid->SearchPanelShortCut(Key, Shift);
  };
}

TCustomDBGridEh::~TCustomDBGridEh()
{
  // Marks the grid as being destroyed before anything is released. The steps below set off
  // callbacks such as LinkActive and DrawStyleChanged, which test for this state and return
  // instead of using parts that are already gone.
  Destroying();
  // The hit count reads the grid: it ends before anything else goes. The
  // search filter leaves the dataset, which filters again.
  RunReportingErrors(this, [this] { DestroySearchPanelParts(); });
  // The columns outlive this part of the grid: their entries go first.
  ReleaseFooterSumValues();
  FSumList.reset();
  // The memory table must not call a grid that is going.
  DetachIntMemTable();
  // A shared dataset keeps no filter of a grid that is gone; its refilter
  // runs the dataset's events.
  RunReportingErrors(this, [this] { ReleaseSTFilterDataSet(); });
  RunReportingErrors(this, [this] { SetDataSource(nullptr); });
  if (FStyle)
    FStyle->RemoveChangeNotification(this);
  FStyle = nullptr;
  if (FCenter)
    FCenter->RemoveChangeNotification(this);
  FCenter = nullptr;
  // The list holds plain pointers and owns no column. It is emptied while the columns still exist.
  FSortMarkedColumns.clear();
  // The image list can live longer than the grid. The link is a member of this object, so it must
  // be taken off the list before it is destroyed, or the list would later call through a dangling
  // pointer.
  if (TCustomImageList* Images = FTitleParams->Images())
    Images->UnRegisterChanges(FTitleImageChangeLink.get());
}

TAxisBarDefValuesEh* TCustomDBGridEh::CreateAxisBarDefValues()
{
  return new TColumnDefValuesEh(this);
}

TGridAxisBarsEh* TCustomDBGridEh::CreateAxisBars()
{
  return new TDBGridColumnsEh(this, TDBGridColumnEh::StaticClass());
}

TAxisGridDataLinkEh* TCustomDBGridEh::CreateDataLink()
{
  return new TGridDataLinkEh(this);
}

TGridLineColorsEh* TCustomDBGridEh::CreateGridLineColors()
{
  return new TDBGridLineParamsEh(this);
}

// The unit's sort-index font; outside the unit's life a smaller title font.
void TCustomDBGridEh::AssignSortIndexFont(TFont* AFont)
{
  // The fallback is one size below the title font but no less than 1, so a title font of size 9
  // gives 8. The result goes into the font passed in, and the title font itself is not changed.
  if (TFont* Shared = SortIndexFont()) {
    AFont->Assign(Shared);
    return;
  }
  AFont->Assign(TitleFont());
  AFont->SetSize(std::max(AFont->Size() - 1, 1));
}

TGridBackgroundDataEh* TCustomDBGridEh::CreateBackgroundData()
{
  return new TDBGridBackgroundDataEh(this);
}

TGridHighlightTextParamsEh* TCustomDBGridEh::AddHighlightTextParams()
{
  // The grid owns the new object and the caller gets a plain pointer to it. The pointer survives
  // later additions, since the list moves only its unique_ptr entries, and ends when the entry is
  // removed or the grid goes.
  FHighlightTextParamsList.push_back(std::make_unique<TGridHighlightTextParamsEh>());
  Invalidate();
  return FHighlightTextParamsList.back().get();
}

// ---------------------------------------------------------------------------
// The shared style and behaviour objects.

void TCustomDBGridEh::SetStyle(TDBGridEhStyle* Value)
{
  // Passing null does not leave the grid without a style but returns it to the shared one.
  AttachStyle(Value ? Value : GetSharedDBGridEhStyle());
}

void TCustomDBGridEh::AttachStyle(TDBGridEhStyle* Value)
{
  if (Value == FStyle)
    return;
  // The grid leaves the old style before joining the new one. If it stayed registered, the old
  // style would go on notifying a grid that no longer uses it, even after the grid's end.
  if (FStyle)
    FStyle->RemoveChangeNotification(this);
  FStyle = Value;
  if (FStyle)
    FStyle->AddChangeNotification(this);
  DrawStyleChanged();
}

void TCustomDBGridEh::SetCenter(TDBGridEhCenter* Value)
{
  // Unlike SetStyle, null is kept as null here. Code that uses the center therefore tests for it
  // and has a plain fallback. No repaint follows, as the center stands for behaviour and not for
  // looks.
  if (Value == FCenter)
    return;
  if (FCenter)
    FCenter->RemoveChangeNotification(this);
  FCenter = Value;
  if (FCenter)
    FCenter->AddChangeNotification(this);
}

void TCustomDBGridEh::DrawStyleChanged()
{
  if (IsDestroying())
    return;
  LayoutChanged();
  Invalidate();
}

void TCustomDBGridEh::SetEvenRowColor(TColor Value)
{
  // The flag is raised before the comparison, so assigning the colour already held still counts as
  // setting it, and the form description will store it.
  FEvenRowColorStored = true;
  if (Value == FEvenRowColor)
    return;
  FEvenRowColor = Value;
  Invalidate();
}

void TCustomDBGridEh::SetOddRowColor(TColor Value)
{
  FOddRowColorStored = true;
  if (Value == FOddRowColor)
    return;
  FOddRowColor = Value;
  Invalidate();
}

void TCustomDBGridEh::SetTitleFont(TFont* Value)
{
  FTitleParams->SetFont(Value);
}

void TCustomDBGridEh::TitleParamsChanged(bool Relayout)
{
  if (Relayout)
    LayoutChanged();
  else
    Invalidate();
}

// ---------------------------------------------------------------------------
// Editing gates and the selected column.

bool TCustomDBGridEh::CanEditAxisBar(Integer Index)
{
  // An index outside the columns answers false and does not raise. The column is asked last, and
  // only if the grid as a whole allows editing.
  if (Index < 0 || Index >= Columns()->Count() || !FOptions.Contains(dgEditing))
    return false;
  return Columns()->Columns(Index)->CanModify(false);
}

bool TCustomDBGridEh::CanEditModify()
{
  // If no column is selected, the checks on the column are skipped and the data alone decides.
  const Integer Index = SelectedIndex();
  if (Index >= 0 && Index < Columns()->Count()) {
    TColumnEh* Column = Columns()->Columns(Index);
    // A hidden column (every column hidden) takes no keys: nothing starts
    // an edit that no editor shows.
    if (Column->GetBarType() == ctCheckboxes || !Column->Visible())
      return false;
  }
  return CanEditModifyData();
}

// In row-panel mode the one grid column holds every cell: the selected
// column is the one current inside the panel.
Integer TCustomDBGridEh::GetSelectedIndex()
{
  if (FRowPanel && FRowPanel->Active())
    return FInRowPanelCol;
  // Grid columns count the indicator, data columns do not: with an indicator offset of 1, grid
  // column 3 is data column 2. The result is negative when the current cell lies in the indicator.
  return Col() - FIndicatorOffset;
}

void TCustomDBGridEh::SetSelectedIndex(Integer Value)
{
  if (FRowPanel && FRowPanel->Active()) {
    if (Value < 0 || Value >= Columns()->Count())
      return;
    // The panel's own current column is changed first. The grid cell is then moved to the single
    // column that holds the panel, if it is not there already and that column exists.
    SetInRowPanelCol(Value);
    if (Col() != FIndicatorOffset && FIndicatorOffset < ColCount())
      MoveCurrentCell(FIndicatorOffset, Row(), true, false);
    return;
  }
  const Integer Target = DataColToGridCol(Value);
  // Frozen columns are part of the fixed ones but can still be selected, so they are taken off the
  // lower bound. With 3 fixed columns of which 2 are frozen, targets from grid column 1 upwards
  // are accepted. Anything outside the range is ignored.
  if (Target < FixedColCount() - FrozenColCount() || Target >= ColCount())
    return;
  MoveCurrentCell(Target, Row(), true, false);
}

TColumnEh* TCustomDBGridEh::GridColumn(Integer GridCol) const
{
  const Integer I = GridColToDataCol(GridCol);
  // Null for the indicator and for grid columns beyond the last data column.
  return I >= 0 && I < Columns()->Count() ? Columns()->Columns(I) : nullptr;
}

TColumnEh* TCustomDBGridEh::FirstVisibleColumn() const
{
  for (Integer I = 0; I < Columns()->Count(); ++I)
    if (Columns()->Columns(I)->Visible())
      return Columns()->Columns(I);
  return nullptr;
}

void TCustomDBGridEh::AxisBarDeleting(TAxisBarEh* AxisBar)
{
  inherited::AxisBarDeleting(AxisBar);
  // A column whose own constructor raised leaves as a bar alone: nothing
  // below ever held it.
  auto* Column = dynamic_cast<TColumnEh*>(AxisBar);
  if (!Column)
    return;
  // The sort list is cleaned even while the grid is being destroyed, as it holds a plain pointer
  // to the column. Filter and grouping are told only in a living grid, because they may react by
  // refiltering or regrouping.
  std::erase(FSortMarkedColumns, Column);
  if (!IsDestroying())
    FilterColumnDeleting(Column);
  if (FDataGrouping && !IsDestroying())
    FDataGrouping->ColumnDeleting(Column);
}

void TCustomDBGridEh::GetCellParams(TAxisBarEh* AxisBar, TFont* AFont, TColor& Background, TGridDrawState State)
{
  if (OnGetCellParams)
    RaiseEvent(EventHolds(), OnGetCellParams, this, static_cast<TColumnEh*>(AxisBar), AFont, Background, State);
}

void TCustomDBGridEh::ColEnter()
{
  if (ContainsFocus())
    SetIme();
  if (OnColEnter)
    RaiseEvent(EventHolds(), OnColEnter, this);
}

void TCustomDBGridEh::ColExit()
{
  if (OnColExit)
    RaiseEvent(EventHolds(), OnColExit, this);
}

void TCustomDBGridEh::CellClick(TColumnEh* Column)
{
  if (OnCellClick)
    RaiseEvent(EventHolds(), OnCellClick, Column);
}

// ---------------------------------------------------------------------------
// Sort markers.

void TCustomDBGridEh::SetSortMarkedColumns()
{
  // Rebuilds the marked list from the titles alone, so the titles are the source of truth after an
  // update. A column with index n goes to slot n - 1, whatever its place among the columns.
  FSortMarkedColumns.clear();
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* C = Columns()->Columns(I);
    // A column still being made has no title of its own yet.
    auto* Title = dynamic_cast<TColumnTitleEh*>(C->TAxisBarEh::Title());
    const Integer At = Title ? Title->SortIndex() : 0;
    if (At <= 0)
      continue;
    // The list grows on demand and new slots start as null. Indexes 1 and 3 first give a list with
    // a hole in the middle, which the final erase closes, so the list has 2 entries. The titles
    // keep their numbers. If two titles share an index, the later column replaces the earlier one.
    if (Integer(FSortMarkedColumns.size()) < At)
      FSortMarkedColumns.resize(At, nullptr);
    FSortMarkedColumns[At - 1] = C;
  }
  // Gaps left by indexes that skip a number carry no column.
  std::erase(FSortMarkedColumns, nullptr);
}

void TCustomDBGridEh::ClearSortMarkers()
{
  // Inside the update both setters merely store, so no title renumbers or swaps with others while
  // the loop runs. Ending the update calls TDBGridColumnsEh::Update, which empties the marked list
  // and lays out once. SortMarkingChanged is not called from here, so the data keeps its order.
  Columns()->BeginUpdate();
  ScopeExit End([&] { Columns()->EndUpdate(); });
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    Columns()->Columns(I)->Title()->SetSortIndex(0);
    Columns()->Columns(I)->Title()->SetSortMarker(smNoneEh);
  }
}

void TCustomDBGridEh::SortMarkingChanged()
{
  // The handler takes the place of the built-in sorting: ApplySorting runs only if no handler is
  // set. Without dghAutoSortMarking neither of them happens.
  if (!FOptionsEh.Contains(dghAutoSortMarking))
    return;
  if (OnSortMarkingChanged)
    RaiseEvent(EventHolds(), OnSortMarkingChanged, this);
  else if (FCenter)
    FCenter->ApplySorting(this);
}

// ---------------------------------------------------------------------------
// Life cycle.

void TCustomDBGridEh::Loaded()
{
  SyncColumnResizeOptions(TDBGridOptions(), TDBGridEhOptions());
  ApplyGridOptions(FOptions);
  if (Columns()->Count() > 0) {
    SetColCount(Columns()->Count() + FixedColCount());
    if (IsAutoFitColWidthsActive()) {
      // The widths just read become the starting widths, taken before the layout begins to stretch
      // the columns to fit.
      Columns()->BeginUpdate();
      ScopeExit End([&] { Columns()->EndUpdate(); });
      for (Integer I = 0; I < Columns()->Count(); ++I)
        Columns()->Columns(I)->SetInitWidth(Columns()->Columns(I)->Width());
    }
    // Sort values read with the columns were stored without the grid's bookkeeping, since Update
    // ignores a grid that is loading. The marked list is therefore built here.
    SetSortMarkedColumns();
  }
  // The inherited call ends the loading state. The layout, the sums and the grouping come after
  // it, because much of this code does nothing while csLoading is set.
  inherited::Loaded();
  MeasureStdRowHeight();
  LayoutChanged();
  // The current cell starts in the first column after the fixed ones, if there is such a column.
  if (FixedColCount() < ColCount())
    SetCol(FixedColCount());
  // The footers' sum entries are made before the list is connected to the dataset and activated,
  // so that the first calculation already covers them.
  EnsureFooterSumValues();
  UpdateSumListDataSet();
  FSumList->ActivateIfReady();
  // Group levels are read with column names, which can be turned into columns only now that all of
  // them are loaded. The group panel is laid out from the result.
  FDataGrouping->ResolveColumnNames();
  LayoutGroupPanel();
}

// The legacy names are read, never written: older descriptions still load.
void TCustomDBGridEh::DefineProperties(TFiler& Filer)
{
  inherited::DefineProperties(Filer);
  Filer.DefineProperty(QStringLiteral("VTitleMargin"), [this](TReader& R) { ReadVTitleMargin(R); }, nullptr, false);
  Filer.DefineProperty(QStringLiteral("UseMultiTitle"), [this](TReader& R) { ReadUseMultiTitle(R); }, nullptr, false);
  Filer.DefineProperty(QStringLiteral("TitleHeight"), [this](TReader& R) { ReadTitleHeight(R); }, nullptr, false);
  Filer.DefineProperty(QStringLiteral("TitleLines"), [this](TReader& R) { ReadTitleLines(R); }, nullptr, false);
  Filer.DefineProperty(QStringLiteral("FooterColor"), [this](TReader& R) { ReadFooterColor(R); }, nullptr, false);
}

void TCustomDBGridEh::ReadVTitleMargin(TReader& Reader)
{
  FTitleParams->SetVTitleMargin(Reader.ReadInteger());
}

void TCustomDBGridEh::ReadUseMultiTitle(TReader& Reader)
{
  FTitleParams->SetMultiTitle(Reader.ReadBoolean());
}

void TCustomDBGridEh::ReadTitleHeight(TReader& Reader)
{
  FTitleParams->SetRowHeight(Reader.ReadInteger());
}

void TCustomDBGridEh::ReadTitleLines(TReader& Reader)
{
  FTitleParams->SetRowLines(Reader.ReadInteger());
}

void TCustomDBGridEh::ReadFooterColor(TReader& Reader)
{
  // A colour can be stored as an identifier or as a number, so the next value's kind is checked
  // before reading. An unknown identifier raises a read error that names it.
  if (Reader.NextValue() == vaIdent) {
    const String Ident = Reader.ReadIdent();
    Integer Color = 0;
    if (!IdentToColor(Ident, Color))
      throw EReadError(QStringLiteral("Invalid property value: FooterColor = %1").arg(Ident));
    FFooterParams->SetColor(TColor(Color));
    return;
  }
  FFooterParams->SetColor(TColor(Reader.ReadInteger()));
}

// The stored child is the grid's own row detail control, not a new one.
void TCustomDBGridEh::ReadState(TReader& Reader)
{
  // The reader is shared with the rest of the form, so its two handlers are replaced only while
  // this grid is read. ScopeExit puts them back even if reading raises; otherwise the reader would
  // keep calling into this grid.
  const auto OldCreate = Reader.OnCreateComponent;
  const auto OldAncestor = Reader.OnAncestorNotFound;
  ScopeExit Restore([&] {
    Reader.OnCreateComponent = OldCreate;
    Reader.OnAncestorNotFound = OldAncestor;
  });
  // A stored detail control is answered with the one the constructor made, so its stored contents
  // are read into that. Other classes go to the handler that was set before.
  Reader.OnCreateComponent = [this, OldCreate](TReader* R, TClass ComponentClass, TComponent*& Component) {
    if (ClassInheritsFrom(ComponentClass, TRowDetailPanelControlEh::StaticClass())) {
      Component = FRowDetailControl;
      return;
    }
    RaiseEvent(EventHolds(), OldCreate, R, ComponentClass, Component);
  };
  Reader.OnAncestorNotFound = [this, OldAncestor](TReader* R, const String& Name, TClass ComponentClass,
                                                  TComponent*& Component) {
    // In inherited forms the control is looked up by name, not by class. The name is compared
    // without regard to case and must match the one given in the constructor.
    if (R->Root() && Name.compare(QStringLiteral("RowDetailData"), Qt::CaseInsensitive) == 0) {
      Component = FRowDetailControl;
      return;
    }
    RaiseEvent(EventHolds(), OldAncestor, R, Name, ComponentClass, Component);
  };
  inherited::ReadState(Reader);
}

void TCustomDBGridEh::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
  (void)Root;
  // Offers the detail control as a child, so its contents are written with the grid. ReadState is
  // the other half of this.
  if (FRowDetailControl)
    Proc(FRowDetailControl);
}

void TCustomDBGridEh::CreateHandle()
{
  BeginUpdateLock();
  {
    // The inner block ends the lock before the lines that follow. Measuring, scroll bars and
    // layout need the finished window and must not run locked.
    ScopeExit End([&] { EndUpdateLock(); });
    inherited::CreateHandle();
  }
  MeasureStdRowHeight();
  UpdateScrollBars();
  LayoutChanged();
}

// Widths scale as a running sum, so rounding errors do not add up.
void TCustomDBGridEh::ChangeScale(Integer M, Integer D)
{
  if (M != D) {
    // A footer font that follows the grid is scaled along with the grid's font. Only an own one is
    // scaled here, as it would otherwise keep its size.
    if (!FFooterParams->ParentFont()) {
      FSelfChangingFooterFont = true;
      ScopeExit Done([&] { FSelfChangingFooterFont = false; });
      FFooterParams->Font()->SetSize(MulDiv(FFooterParams->Font()->Size(), M, D));
    }
    ScaleOwnFonts(M, D);
    // The update collects the width changes of all columns into one layout. Setting them one at a
    // time would lay out the grid for each.
    Columns()->BeginUpdate();
    ScopeExit End([&] { Columns()->EndUpdate(); });
    Integer Sum = 0;
    Integer ScaledSum = 0;
    for (Integer I = 0; I < Columns()->Count(); ++I) {
      TColumnEh* C = Columns()->Columns(I);
      Sum += C->Width();
      // Three columns of 33 scaled by 3 to 2 get 50, 49 and 50, which is 149, the rounded value of
      // 148.5. Rounded one by one they would get 50 each and come to 150.
      const Integer NewSum = MulDiv(Sum, M, D);
      C->SetWidth(NewSum - ScaledSum);
      ScaledSum = NewSum;
    }
  }
  inherited::ChangeScale(M, D);
}

// The fonts set on the columns' footers and on the grouping, its levels and
// their footers: those that follow the grid's fonts scale with them.
void TCustomDBGridEh::ScaleOwnFonts(Integer M, Integer D)
{
  // Each font is tested for being an own one before it is scaled. Changing an inherited font would
  // mark it as set, and it would stop following its parent.
  const auto Scale = [&](TFont* F) { F->SetSize(MulDiv(F->Size(), M, D)); };
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* C = Columns()->Columns(I);
    if (C->Footer()->IsFontStored())
      Scale(C->Footer()->Font());
    for (Integer J = 0; J < C->Footers()->Count(); ++J)
      if (C->Footers()->Items(J)->IsFontStored())
        Scale(C->Footers()->Items(J)->Font());
  }
  const auto ScaleFooters = [&](TGridDataGroupFootersEh* Footers) {
    // The null test is part of the loop condition, so a missing footer list is passed over. A
    // footer and its column items are judged separately, as an item can have its own font under a
    // footer that inherits.
    for (Integer I = 0; Footers && I < Footers->Count(); ++I) {
      TGridDataGroupFooterEh* Footer = Footers->GetFooter(I);
      if (!Footer->ParentFont())
        Scale(Footer->Font());
      for (Integer J = 0; J < Footer->ColumnItems()->Count(); ++J)
        if (!Footer->ColumnItems()->GetItem(J)->ParentFont())
          Scale(Footer->ColumnItems()->GetItem(J)->Font());
    }
  };
  TDBGridEhDataGroupsEh* Groups = DataGrouping();
  if (!Groups)
    return;
  if (!Groups->ParentFont())
    Scale(Groups->Font());
  ScaleFooters(Groups->Footers());
  for (Integer I = 0; I < Groups->GroupLevels()->Count(); ++I) {
    TGridDataGroupLevelEh* Level = Groups->GroupLevels()->GetItem(I);
    if (!Level->ParentFont())
      Scale(Level->Font());
    // Levels that use the parent's footers are skipped, since those footers were scaled just
    // above.
    if (!Level->ParentFooters())
      ScaleFooters(Level->Footers());
  }
}

// ---------------------------------------------------------------------------
// Data link reactions.

void TCustomDBGridEh::LinkActive(bool Value)
{
  if (IsDestroying())
    return;
  // The rows are read from a memory table's view when the link offers one.
  UpdateIntMemTable();
  inherited::LinkActive(Value);
  if (!Value) {
    // The row the indicator was last painted on is gone with the data.
    FSelRow = -1;
    HideRowDetailPanelOnDataReset();
  }
  // The selection object is made late in the constructor, so an early call from the link finds
  // none.
  if (FSelection)
    FSelection->SetLinkActive(Value);
  FSelecting = false;
  // Each let-go runs whatever an earlier one raised (a record that cannot
  // be posted as a filter goes): a filter skipped would stay on a dataset
  // no grid shows, calling into this grid.
  TEveryStep Each;
  Each.Step([&] { StopInplaceSearch(); });
  Each.Step([&] { CheckSearchFilterDataSet(); });
  Each.Step([&] { CheckSTFilterDataSet(); });
  Each.Step([&] { UpdateScrollBars(); });
  // During loading the footers may not have their sum entries yet. Loaded connects the sums to the
  // dataset itself.
  if (!ComponentState().Contains(csLoading))
    Each.Step([&] { UpdateSumListDataSet(); });
  Each.Finish();
}

// A filter the grid keeps on its closed dataset (to show it again filtered
// once opened) goes when the grid stops showing that dataset.
void TCustomDBGridEh::LinkDataSetReplaced()
{
  if (!IsDestroying())
    CheckSTFilterDataSet();
}

void TCustomDBGridEh::DataChanged()
{
  inherited::DataChanged();
  // Records deleted or re-sorted elsewhere: readers of SelectedRows walk
  // only records that exist, in the order they are shown. A record being
  // edited is left alone.
  if (FBookmarks && FBookmarks->Count() > 0 && DataLink()->Active() &&
      DataLink()->DataSet()->State() == dsBrowse)
    FBookmarks->Refresh(true);
  // A detail panel belongs to a record, so it cannot stay open over an empty dataset.
  if (DataLink()->Active() && DataLink()->DataSet()->IsEmpty())
    HideRowDetailPanelOnDataReset();
  DropSelectionRectOnReorder();
  // Without a window there is nothing to lay out or paint, and CreateHandle does both when the
  // window is made. The bookmark and panel cleanup above does not depend on a window and has
  // already run.
  if (!HandleAllocated())
    return;
  LayoutChanged();
  UpdateScrollBars();
  // The current cell is moved to the active record only when no update or layout is held open,
  // since rows and columns may not agree until then.
  if (UpdateLock() == 0 && LayoutLock() == 0)
    UpdateActive();
  InvalidateEditor();
  Invalidate();
  // Read-only or allowed operations may have changed with the data.
  NavigatorDataSetChanged();
}

void TCustomDBGridEh::EditingChanged()
{
  inherited::EditingChanged();
  // Only the indicator cell of the current row shows whether a record is being edited, so that one
  // cell is repainted. The row is checked on both sides, as it is -1 after the link closes and can
  // lie beyond a reduced row count.
  if (FOptions.Contains(dgIndicator) && FIndicatorOffset > 0 && DataLink()->Active() && FSelRow >= 0 &&
      FSelRow < RowCount())
    InvalidateCell(0, FSelRow);
}

// ---------------------------------------------------------------------------
// Registration.

void TCustomDBGridEh::RegisterClass()
{
  // The names are given without values, so their order has to follow the enumeration. A value
  // inserted in the enumeration needs its name at the same place here, and renaming one breaks
  // descriptions that already use it.
  RegisterEnum<TDBGridOption>("TDBGridOption",
      {"dgEditing", "dgAlwaysShowEditor", "dgTitles", "dgIndicator", "dgColumnResize", "dgColLines", "dgRowLines",
       "dgTabs", "dgRowSelect", "dgAlwaysShowSelection", "dgConfirmDelete", "dgCancelOnExit", "dgMultiSelect"});
  RegisterEnum<TDBGridEhOption>("TDBGridEhOption",
      {"dghFixed3D", "dghFrozen3D", "dghFooter3D", "dghData3D", "dghResizeWholeRightPart", "dghHighlightFocus",
       "dghClearSelection", "dghFitRowHeightToText", "dghAutoSortMarking", "dghMultiSortMarking", "dghEnterAsTab",
       "dghTraceColSizing", "dghIncSearch", "dghPreferIncSearch", "dghRowHighlight", "dghDblClickOptimizeColWidth",
       "dghDialogFind", "dghRecordMoving", "dghShowRecNo", "dghColumnResize", "dghColumnMove",
       "dghAutoFitRowHeight", "dghHotTrack", "dghExtendVertLines"});
  RegisterEnum<TDBGridEhIndicatorOption>("TDBGridEhIndicatorOption",
      {"gioShowRowIndicatorEh", "gioShowRecNoEh", "gioShowRowselCheckboxesEh"});
  RegisterEnum<TDBGridEhSelectionType>("TDBGridEhSelectionType",
      {"gstRecordBookmarks", "gstRectangle", "gstColumns", "gstAll", "gstNon"});
  RegisterEnum<TGridEditActionEh>("TGridEditActionEh",
      {"geaCutEh", "geaCopyEh", "geaPasteEh", "geaDeleteEh", "geaSelectAllEh"});
  RegisterEnum<TEditButtonsShowOptionEh>("TEditButtonsShowOptionEh",
      {"sebShowOnlyForCurCellEh", "sebShowOnlyForCurRowEh", "sebShowOnlyWhenGridActiveEh",
       "sebShowOnlyWhenDataEditingEh"});
  RegisterEnum<TSortMarkerEh>("TSortMarkerEh", {"smNoneEh", "smDownEh", "smUpEh"});
  RegisterEnum<TGridCellFillStyleEh>("TGridCellFillStyleEh",
      {"cfstDefaultEh", "cfstThemedEh", "cfstSolidEh", "cfstGradientEh"});

  // A setting that can follow the grid has a Stored test in place of a fixed default, because its
  // default depends on the grid it sits in. The sort values have constant defaults and need no
  // such test.
  RegisterClassInfo<TColumnTitleEh, TAxisBarTitleEh>("TColumnTitleEh")
    .Property("SortIndex", &TColumnTitleEh::SortIndex, &TColumnTitleEh::SetSortIndex, 0)
    .Property("SortMarker", &TColumnTitleEh::SortMarker, &TColumnTitleEh::SetSortMarker, smNoneEh)
    .Property("ShowImageAndText", &TColumnTitleEh::ShowImageAndText, &TColumnTitleEh::SetShowImageAndText)
    .Stored(&TColumnTitleEh::IsShowImageAndTextStored);
  RegisterClassInfo<TColumnTitleDefValuesEh, TAxisBarCaptionDefValuesEh>("TColumnTitleDefValuesEh")
    .Property("ShowImageAndText", &TColumnTitleDefValuesEh::ShowImageAndText,
              &TColumnTitleDefValuesEh::SetShowImageAndText, false);
  RegisterEnum<TFooterValueType>("TFooterValueType",
      {"fvtNon", "fvtSum", "fvtAvg", "fvtCount", "fvtFieldValue", "fvtStaticText"});
  using CF = TColumnFooterEh;
  // Alignment, colour, font and tool tips inherit from the field or the grid, so a test decides
  // whether each is written. Writing inherited values would pin them when the form is loaded
  // again.
  RegisterClassInfo<CF, TCollectionItem>("TColumnFooterEh")
    .Property("Alignment", &CF::Alignment, &CF::SetAlignment).Stored(&CF::IsAlignmentStored)
    .Property("Color", &CF::Color, &CF::SetColor).Stored(&CF::IsColorStored)
      .Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("DisplayFormat", &CF::DisplayFormat, &CF::SetDisplayFormat, String())
    .Property("EndEllipsis", &CF::EndEllipsis, &CF::SetEndEllipsis, false)
    .Property("FieldName", &CF::FieldName, &CF::SetFieldName, String())
    .Property("RunTimeCustomizable", &CF::RunTimeCustomizable, &CF::SetRunTimeCustomizable, false)
    .Property("Font", &CF::Font, &CF::SetFont).Stored(&CF::IsFontStored)
    .Property("ToolTips", &CF::ToolTips, &CF::SetToolTips).Stored(&CF::IsToolTipsStored)
    .Property("Value", &CF::Value, &CF::SetValue, String())
    .Property("ValueType", &CF::ValueType, &CF::SetValueType, fvtNon)
    .Property("WordWrap", &CF::WordWrap, &CF::SetWordWrap, false);
  RegisterClassInfo<TColumnFootersEh, TOwnedCollection>("TColumnFootersEh");
  RegisterClassInfo<TColumnDefValuesEh, TCustomColumnDefValuesEh>("TColumnDefValuesEh")
    .Property("Footer", &TColumnDefValuesEh::Footer, &TColumnDefValuesEh::SetFooter);
  // The width has a Stored test because its default is computed from the field. LookupParams has
  // no setter: its object is made by the column, and loading fills in that object's properties.
  RegisterClassInfo<TColumnEh, TBaseColumnEh>("TColumnEh")
    .Property("AutoFitColWidth", &TColumnEh::GetAutoFitColWidth, &TColumnEh::SetAutoFitColWidth, true)
    .Property("Footer", &TColumnEh::Footer, &TColumnEh::SetFooter)
    .Property("Footers", &TColumnEh::Footers, &TColumnEh::SetFooters)
    .Property("LookupParams", &TColumnEh::LookupParams, nullptr)
    .Property("MaxWidth", &TColumnEh::GetMaxWidth, &TColumnEh::SetMaxWidth, 0)
    .Property("MinWidth", &TColumnEh::GetMinWidth, &TColumnEh::SetMinWidth, 0)
    .Property("Title", &TColumnEh::Title, &TColumnEh::SetTitle)
    .Property("Width", &TColumnEh::GetWidth, &TColumnEh::SetWidth)
    .Stored(&TColumnEh::IsWidthStored)
    .Event("OnGetCellParams", &TColumnEh::OnGetCellParams);
  RegisterClassInfo<TDBGridColumnEh, TColumnEh>("TDBGridColumnEh");
  RegisterClassInfo<TDBGridCellButtonEh, TCellButtonEh>("TDBGridCellButtonEh");
  RegisterClassInfo<TDBGridCellButtonsEh, TCellButtonsEh>("TDBGridCellButtonsEh");
  RegisterClassInfo<TDBGridColumnsEh, TBaseColumnsEh>("TDBGridColumnsEh");

  RegisterEnum<TSortMarkerStyleEh>("TSortMarkerStyleEh",
      {"smstDefaultEh", "smstClassicEh", "smst3DFrameEh", "smstFrameEh", "smstSolidEh", "smstThemeDefinedEh"});
  RegisterEnum<TDBGridHorzEmptySpaceStyleEh>("TDBGridHorzEmptySpaceStyleEh",
      {"deshNonEh", "deshExtendTitleWideSpaceEh", "deshExtendGridWideSpaceEh"});
  RegisterEnum<TTreeViewGlyphStyleEh>("TTreeViewGlyphStyleEh",
      {"tvgsDefaultEh", "tvgsClassicEh", "tvgsThemedEh", "tvgsExplorerThemedEh"});
  RegisterEnum<TGridThemeTitleFillElementEh>("TGridThemeTitleFillElementEh", {"gtfeHeaderItemEh", "gtfeSplitButtonEh"});
  using ST = TDBGridEhStyle;
  // The focus frame follows the drawing style until set: a set value is
  // written whatever it is.
  RegisterClassInfo<ST, TComponent>("TDBGridEhStyle")
    .Property("DataCellHorzOffset", &ST::DataCellHorzOffset, &ST::SetDataCellHorzOffset, -1)
    .Property("DefaultSortMarkerStyle", &ST::DefaultSortMarkerStyle, &ST::SetDefaultSortMarkerStyle, smstFrameEh)
    .Property("FinishLoadingStatusRenderDuration", &ST::FinishLoadingStatusRenderDuration,
              &ST::SetFinishLoadingStatusRenderDuration)
    .Property("GradientEnabledInClassicTheme", &ST::GradientEnabledInClassicTheme,
              &ST::SetGradientEnabledInClassicTheme, false)
    .Property("InTitleFilterButtonStyle", &ST::InTitleFilterButtonStyle, &ST::SetInTitleFilterButtonStyle)
    .Property("IsDrawFocusRect", [](const ST* S) { return const_cast<ST*>(S)->IsDrawFocusRect(); },
              &ST::SetIsDrawFocusRect)
    .Stored(&ST::IsDrawFocusRectStored)
    .Property("LuminateSelection", &ST::LuminateSelection, &ST::SetLuminateSelection, true)
    .Property("SelectionColor", &ST::SelectionColor, &ST::SetSelectionColor, clDefault)
    .Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("SelectionFontColor", &ST::SelectionFontColor, &ST::SetSelectionFontColor, clDefault)
    .Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("SelectionInactiveColor", &ST::SelectionInactiveColor, &ST::SetSelectionInactiveColor, clDefault)
    .Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("SortMarkerStyle", &ST::SortMarkerStyle, &ST::SetSortMarkerStyle)
    .Property("StartLoadingStatusRenderDuration", &ST::StartLoadingStatusRenderDuration,
              &ST::SetStartLoadingStatusRenderDuration)
    .Property("ThemeTitleFillElement", &ST::ThemeTitleFillElement, &ST::SetThemeTitleFillElement)
    .Property("TitleStartColumnMovingAnimationTime", &ST::TitleStartColumnMovingAnimationTime,
              &ST::SetTitleStartColumnMovingAnimationTime)
    .Property("TitleFinishColumnMovingAnimationTime", &ST::TitleFinishColumnMovingAnimationTime,
              &ST::SetTitleFinishColumnMovingAnimationTime)
    .Event("OnGetSubtitleRowColor", &ST::OnGetSubtitleRowColor);
  RegisterClasses({ST::StaticClass()});

  // Stored-value settings are written only while set; their flags never.
  RegisterEnum<TGroupOperation>("TGroupOperation", {"goSum", "goAvg", "goCount"});
  using SL = TDBSumListProducer;
  RegisterClassInfo<SL, TPersistent>("TDBSumListProducer")
    .Property("Active", &SL::Active, &SL::SetActive, false)
    .Property("ExternalRecalc", &SL::ExternalRecalc, &SL::SetExternalRecalc, false)
    .Property("VirtualRecords", &SL::VirtualRecords, &SL::SetVirtualRecords, false);
  RegisterClassInfo<TDBGridEhSumList, TDBSumListProducer>("TDBGridEhSumList")
    .Event("SumListChanged", &SL::SumListChanged)
    .Event("OnRecalcAll", &SL::OnRecalcAll)
    .Event("OnAfterRecalcAll", &SL::OnAfterRecalcAll);
  RegisterClassInfo<TDBSum, TCollectionItem>("TDBSum")
    .Property("FieldName", &TDBSum::FieldName, &TDBSum::SetFieldName)
    .Property("GroupOperation", &TDBSum::GroupOperation, &TDBSum::SetGroupOperation);
  RegisterClassInfo<TDBSumCollection, TCollection>("TDBSumCollection");
  RegisterClassInfo<TDBGridColumnLookupDataEh, TDBLookupDataEh>("TDBGridColumnLookupDataEh");
  using PM = TDBGridEhPopupMenuParams;
  RegisterClassInfo<PM, TPersistent>("TDBGridEhPopupMenuParams")
    .Property("BuildMenuOnPopup", &PM::BuildMenuOnPopup, &PM::SetBuildMenuOnPopup, false)
    .Property("UseGlobalMenu", &PM::UseGlobalMenu, &PM::SetUseGlobalMenu, false)
    .Property("UseIndicatorMenu", &PM::UseIndicatorMenu, &PM::SetUseIndicatorMenu, false);

  using AP = TDBGridAreaParamsEh;
  RegisterClassInfo<AP, TPersistent>("TDBGridAreaParamsEh")
    .Property("FillStyle", &AP::FillStyle, &AP::SetFillStyle, cfstDefaultEh)
    .Property("HorzLineColor", &AP::HorzLineColor, &AP::SetHorzLineColor, clDefault)
    .Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("HorzLines", &AP::HorzLines, &AP::SetHorzLines).Stored(&AP::HorzLinesStored)
    .Property("VertLineColor", &AP::VertLineColor, &AP::SetVertLineColor, clDefault)
    .Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("VertLines", &AP::VertLines, &AP::SetVertLines).Stored(&AP::VertLinesStored);
  using FB = TDBGridFontParamsEh;
  // Registered as the common base of title and footer parameters, so both get Font and ParentFont
  // from here. The font is written only when it is the area's own.
  RegisterClassInfo<FB, TDBGridAreaParamsEh>("TDBGridFontParamsEh")
    .Property("Font", &FB::Font, &FB::SetFont).Stored(&FB::IsFontStored)
    .Property("ParentFont", &FB::ParentFont, &FB::SetParentFont, true);
  using TP = TDBGridTitleParamsEh;
  RegisterClassInfo<TP, TDBGridFontParamsEh>("TDBGridTitleParamsEh")
    .Property("BorderInFillStyle", &TP::BorderInFillStyle, &TP::SetBorderInFillStyle, false)
    .Property("Color", &TP::Color, &TP::SetColor).Stored(&TP::ColorStored)
    .Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("MultiTitle", &TP::MultiTitle, &TP::SetMultiTitle, false)
    .Property("RowHeight", &TP::RowHeight, &TP::SetRowHeight, 0)
    .Property("RowLines", &TP::RowLines, &TP::SetRowLines, 0)
    .Property("SecondColor", &TP::SecondColor, &TP::SetSecondColor).Stored(&TP::SecondColorStored)
    .Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("SortMarkerStyle", &TP::SortMarkerStyle, &TP::SetSortMarkerStyle).Stored(&TP::SortMarkerStyleStored)
    .Property("VTitleMargin", &TP::VTitleMargin, &TP::SetVTitleMargin, 10);
  using IP = TDBGridIndicatorParamsEh;
  RegisterClassInfo<IP, TDBGridAreaParamsEh>("TDBGridIndicatorParamsEh")
    .Property("Color", &IP::Color, &IP::SetColor).Stored(&IP::ColorStored)
    .Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("RecNoShowStep", &IP::RecNoShowStep, &IP::SetRecNoShowStep, 1);
  using FP = TDBGridFooterParamsEh;
  RegisterClassInfo<FP, TDBGridFontParamsEh>("TDBGridFooterParamsEh")
    .Property("Color", &FP::Color, &FP::SetColor, clDefault).Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("RowHeight", &FP::RowHeight, &FP::SetRowHeight, 0)
    .Property("RowLines", &FP::RowLines, &FP::SetRowLines, 0);
  // The empty space below the rows follows dghExtendVertLines, which the
  // options store.
  using LP = TDBGridLineParamsEh;
  RegisterClassInfo<LP, TDBAxisGridLineParamsEh>("TDBGridLineParamsEh")
    .Property("HorzEmptySpaceStyle", &LP::HorzEmptySpaceStyle, &LP::SetHorzEmptySpaceStyle, deshNonEh);
  using TV = TGridTreeViewParamsEh;
  RegisterClassInfo<TV, TPersistent>("TGridTreeViewParamsEh")
    .Property("GlyphStyle", &TV::GlyphStyle, &TV::SetGlyphStyle, tvgsDefaultEh)
    .Property("ShowTreeLines", &TV::ShowTreeLines, &TV::SetShowTreeLines, true);
  using BD = TDBGridBackgroundDataEh;
  RegisterClassInfo<BD, TGridBackgroundDataEh>("TDBGridBackgroundDataEh")
    .Property("ExcludeTitle", &BD::ExcludeTitle, &BD::SetExcludeTitle, false)
    .Property("ExcludeIndicator", &BD::ExcludeIndicator, &BD::SetExcludeIndicator, false)
    .Property("ExcludeFooter", &BD::ExcludeFooter, &BD::SetExcludeFooter, false);
  // The grid places and shows its detail control: none of that is stored.
  using RD = TRowDetailPanelControlEh;
  RegisterClassInfo<RD, TCustomControl>("TRowDetailPanelControlEh")
    .Property("Left", &RD::Left, &RD::SetLeft).Stored(false)
    .Property("Top", &RD::Top, &RD::SetTop).Stored(false)
    .Property("Width", &RD::Width, &RD::SetWidth).Stored(false)
    .Property("Height", &RD::Height, &RD::SetHeight).Stored(false)
    .Property("Visible", &RD::Visible, &RD::SetVisible).Stored(false)
    .Property("TabOrder", &RD::TabOrder, &RD::SetTabOrder).Stored(false);

  using ED = TGridEmptyDataInfoEh;
  RegisterClassInfo<ED, TPersistent>("TGridEmptyDataInfoEh")
    .Property("Active", &ED::Active, &ED::SetActive, false)
    .Property("Font", &ED::Font, &ED::SetFont).Stored(&ED::IsFontStored)
    .Property("ParentFont", &ED::ParentFont, &ED::SetParentFont, true)
    .Property("Text", &ED::Text, &ED::SetText, String());

  using G = TCustomDBGridEh;
  // A property equal to its registered default is left out of the description. These two sets must
  // therefore match the values a new grid starts with, or a form saved at the defaults would load
  // with different options.
  const TDBGridOptions DefaultOptions{dgEditing, dgTitles,   dgIndicator,     dgColumnResize, dgColLines,
                                      dgRowLines, dgTabs,     dgConfirmDelete, dgCancelOnExit};
  const TDBGridEhOptions DefaultOptionsEh{dghFixed3D,      dghHighlightFocus, dghClearSelection, dghDialogFind,
                                          dghColumnResize, dghColumnMove,     dghExtendVertLines};
  RegisterClassInfo<G, TCustomDBAxisGridEh>("TCustomDBGridEh")
    .Property("Color", &G::Color, &G::SetColor, clWindow).Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("ParentColor", &G::ParentColor, &G::SetParentColor, false)
    .Property("TabStop", &G::TabStop, &G::SetTabStop, true)
    // The base grid's layout values follow from the columns and options.
    .Property("ColCount", &G::ColCount, &G::SetColCount).Stored(false)
    .Property("RowCount", &G::RowCount, &G::SetRowCount).Stored(false)
    .Property("FixedColCount", &G::FixedColCount, &G::SetFixedColCount).Stored(false)
    .Property("FixedRowCount", &G::FixedRowCount, &G::SetFixedRowCount).Stored(false)
    .Property("DefaultColWidth", &G::DefaultColWidth, &G::SetDefaultColWidth).Stored(false)
    .Property("DefaultRowHeight", &G::GetDefaultRowHeight, &G::SetDefaultRowHeight).Stored(false)
    .Property("GridLineWidth", &G::GridLineWidth, &G::SetGridLineWidth).Stored(false)
    .Property("AllowedSelections", &G::AllowedSelections, &G::SetAllowedSelections,
              TDBGridEhAllowedSelections{gstRecordBookmarks, gstRectangle, gstColumns, gstAll})
    .Property("AutoFitColWidths", &G::AutoFitColWidths, &G::SetAutoFitColWidths, false)
    .Property("ColumnDefValues", &G::ColumnDefValues, &G::SetColumnDefValues)
    .Property("ContraColCount", &G::ContraColCount, &G::SetContraColCount, 0)
    .Property("EditActions", &G::EditActions, &G::SetEditActions, TGridEditActionsEh{})
    .Property("EditButtonsShowOptions", &G::EditButtonsShowOptions, &G::SetEditButtonsShowOptions,
              TEditButtonsShowOptionsEh{})
    .Property("EvenRowColor", &G::EvenRowColor, &G::SetEvenRowColor).Stored(&G::IsEvenRowColorStored)
    .Property("FooterParams", &G::FooterParams, &G::SetFooterParams)
    .Property("FooterRowCount", &G::FooterRowCount, &G::SetFooterRowCount, 0)
    .Property("FrozenCols", &G::FrozenCols, &G::SetFrozenCols, 0)
    .Property("GridLineParams", &G::GridLineParams, &G::SetGridLineParams)
    .Property("IndicatorOptions", &G::IndicatorOptions, &G::SetIndicatorOptions,
              TDBGridEhIndicatorOptions{gioShowRowIndicatorEh})
    .Property("IndicatorParams", &G::IndicatorParams, &G::SetIndicatorParams)
    .Property("MinAutoFitWidth", &G::MinAutoFitWidth, &G::SetMinAutoFitWidth, 0)
    .Property("OddRowColor", &G::OddRowColor, &G::SetOddRowColor).Stored(&G::IsOddRowColorStored)
    .Property("Options", &G::Options, &G::SetOptions, DefaultOptions)
    .Property("OptionsEh", &G::OptionsEh, &G::SetOptionsEh, DefaultOptionsEh)
    .Property("RowHeight", &G::RowHeight, &G::SetRowHeight, 0)
    .Property("RowLines", &G::RowLines, &G::SetRowLines, 0)
    .Property("RowSizingAllowed", &G::RowSizingAllowed, &G::SetRowSizingAllowed, false)
    .Property("SortLocal", &G::SortLocal, &G::SetSortLocal, false)
    .Property("SumList", &G::SumList, &G::SetSumList)
    .Property("PopupMenuParams", &G::PopupMenuParams, &G::SetPopupMenuParams)
    .Property("EmptyDataInfo", &G::EmptyDataInfo, &G::SetEmptyDataInfo)
    .Property("TitleParams", &G::TitleParams, &G::SetTitleParams)
    .Property("TreeViewParams", &G::TreeViewParams, &G::SetTreeViewParams)
    .Property("BackgroundData", &G::GetBackgroundData, &G::SetBackgroundData)
    .Property("Columns", &G::Columns, &G::SetColumns).Stored(false)
    .Property("RowDetailPanel", &G::RowDetailPanel, &G::SetRowDetailPanel)
    .Property("RowPanel", &G::RowPanel, &G::SetRowPanel)
    .Property("IndicatorTitle", &G::IndicatorTitle, &G::SetIndicatorTitle)
    .Property("SearchPanel", &G::SearchPanel, &G::SetSearchPanel)
    .Property("HorzScrollBar", &G::HorzScrollBar, &G::SetHorzScrollBar)
    .Property("VertScrollBar", &G::VertScrollBar, &G::SetVertScrollBar)
    .Event("OnCellClick", &G::OnCellClick)
    .Event("OnColEnter", &G::OnColEnter)
    .Event("OnColExit", &G::OnColExit)
    .Event("OnColumnMoved", &G::OnColumnMoved)
    .Event("OnCheckButton", &G::OnCheckButton)
    .Event("OnColWidthsChanged", &G::OnColWidthsChanged)
    .Event("OnNavigatorPanelButtonClick", &G::OnNavigatorPanelButtonClick)
    .Event("OnDrawColumnCell", &G::OnDrawColumnCell)
    .Event("OnDrawFooterCell", &G::OnDrawFooterCell)
    .Event("OnDrawTitleCell", &G::OnDrawTitleCell)
    .Event("OnGetFooterParams", &G::OnGetFooterParams)
    .Event("OnGetCellParams", &G::OnGetCellParams)
    .Event("OnGetTitleParams", &G::OnGetTitleParams)
    .Event("OnSortMarkingChanged", &G::OnSortMarkingChanged)
    .Event("OnSumListAfterRecalcAll", &G::OnSumListAfterRecalcAll)
    .Event("OnSumListRecalcAll", &G::OnSumListRecalcAll)
    .Event("OnTitleBtnClick", &G::OnTitleBtnClick)
    .Event("OnTitleClick", &G::OnTitleClick)
    .Event("OnTopLeftChanged", &G::OnTopLeftChanged);
  // These calls come before the registration of TDBGridEh, which adds no members of its own and
  // relies on those of its base class.
  RegisterSTFilterClasses();
  RegisterPublishedMembers();
  RegisterClassInfo<TDBGridEh, TCustomDBGridEh>("TDBGridEh");
}

// The drop-down box's inner grid keeps these column events: setting one
// makes the box, asking whether one is set does not.
template <class F>
static auto DropDownBoxEventSlot(F TCustomDBGridEh::*Member, bool Make)
{
  // Returns a function that finds the address of an event in the drop-down box's inner grid. With
  // Make false and no box it answers null, so writing a form does not create boxes. With Make
  // true, GetLookupGrid is called in any case. Null also comes back if the inner grid is of
  // another kind.
  return [Member, Make](TColumnEh* C) -> F* {
    if (!Make && !C->DataListBox())
      return nullptr;
    auto* G = dynamic_cast<TCustomDBGridEh*>(C->GetLookupGrid());
    return G ? &(G->*Member) : nullptr;
  };
}

// The rest of the grid's and its columns' published members: form
// descriptions that set them load and are written back unchanged.
void TCustomDBGridEh::RegisterPublishedMembers()
{
  // The classes below were registered before with their main members. These further calls add to
  // the same classes, so the base class and the name must be the same as in the first
  // registration.
  RegisterClassInfo<TDBGridTitleParamsEh, TDBGridFontParamsEh>("TDBGridTitleParamsEh")
    .Property("Images", &TDBGridTitleParamsEh::Images, &TDBGridTitleParamsEh::SetImages);

  RegisterClassInfo<TColumnEh, TBaseColumnEh>("TColumnEh")
    .Property("HideDuplicates", &TColumnEh::HideDuplicates, &TColumnEh::SetHideDuplicates, false)
    .Event("OnAdvDrawDataCell", &TColumnEh::OnAdvDrawDataCell)
    .Event("OnCheckDrawRequiredState", &TColumnEh::OnCheckDrawRequiredState)
    .Event("OnDataGroupFooterAggregateValue", &TColumnEh::OnDataGroupFooterAggregateValue)
    .Event("OnDataGroupFooterFinalizeValue", &TColumnEh::OnDataGroupFooterFinalizeValue)
    .Event("OnDataGroupFooterToDisplayText", &TColumnEh::OnDataGroupFooterToDisplayText)
    .Event("OnDataHintShow", &TColumnEh::OnDataHintShow)
    .Event("OnFillSTFilterListValues", &TColumnEh::OnFillSTFilterListValues)
    .Event("OnGetHideDuplicatesValue", &TColumnEh::OnGetHideDuplicatesValue)
    .Event("OnGroupGetKeyValue", &TColumnEh::OnGroupGetKeyValue)
    .Event("OnGroupGetKeyValueAsText", &TColumnEh::OnGroupGetKeyValueAsText)
    .Event("OnHintShowPause", &TColumnEh::OnHintShowPause)
    .Event("OnDropDownBoxApplyTextFilter", &TColumnEh::OnDropDownBoxApplyTextFilter)
    .EventAt<TDBGridEhDropDownBoxCheckTitleEhBtnEvent>("OnDropDownBoxCheckButton",
                                        DropDownBoxEventSlot(&TCustomDBGridEh::OnCheckButton, true),
                                        DropDownBoxEventSlot(&TCustomDBGridEh::OnCheckButton, false))
    .EventAt<TDBGridEhDropDownBoxDrawColumnEhCellEvent>("OnDropDownBoxDrawColumnCell",
                                           DropDownBoxEventSlot(&TCustomDBGridEh::OnDrawColumnCell, true),
                                           DropDownBoxEventSlot(&TCustomDBGridEh::OnDrawColumnCell, false))
    .EventAt<TDBGridEhDropDownBoxGetCellEhParamsEvent>("OnDropDownBoxGetCellParams",
                                    DropDownBoxEventSlot(&TCustomDBGridEh::OnGetCellParams, true),
                                    DropDownBoxEventSlot(&TCustomDBGridEh::OnGetCellParams, false))
    .EventAt<TNotifyEvent>("OnDropDownBoxSortMarkingChanged",
                           DropDownBoxEventSlot(&TCustomDBGridEh::OnSortMarkingChanged, true),
                           DropDownBoxEventSlot(&TCustomDBGridEh::OnSortMarkingChanged, false))
    .EventAt<TDBGridEhDropDownBoxTitleEhClickEvent>("OnDropDownBoxTitleBtnClick",
                                    DropDownBoxEventSlot(&TCustomDBGridEh::OnTitleBtnClick, true),
                                    DropDownBoxEventSlot(&TCustomDBGridEh::OnTitleBtnClick, false));

  using G = TCustomDBGridEh;
  // The fonts and images are kept by the parameter objects, which store them.
  RegisterClassInfo<G, TCustomDBAxisGridEh>("TCustomDBGridEh")
    .Property("FooterFont", &G::FooterFont, [](G* Grid, TFont* F) { Grid->FooterParams()->SetFont(F); })
    .Stored(false)
    .Property("TitleFont", &G::TitleFont, [](G* Grid, TFont* F) { Grid->SetTitleFont(F); })
    .Stored(false)
    .Property("TitleImages", [](const G* Grid) { return Grid->TitleParams()->Images(); },
              [](G* Grid, TCustomImageList* L) { Grid->TitleParams()->SetImages(L); })
    .Stored(false)
    .Property("SelectionDrawParams", &G::SelectionDrawParams, &G::SetSelectionDrawParams)
    .Event("OnAdvDrawDataCell", &G::OnAdvDrawDataCell)
    .Event("OnApplyFilter", &G::OnApplyFilter)
    .Event("OnBuildIndicatorTitleMenu", &G::OnBuildIndicatorTitleMenu)
    .Event("OnCellMouseClick", &G::OnCellMouseClick)
    .Event("OnCheckRowHaveDetailPanel", &G::OnCheckRowHaveDetailPanel)
    .Event("OnContextPopup", &G::OnContextPopup)
    .Event("OnDataGroupFooterAggregateValue", &G::OnDataGroupFooterAggregateValue)
    .Event("OnDataGroupFooterFinalizeValue", &G::OnDataGroupFooterFinalizeValue)
    .Event("OnDataGroupFooterToDisplayText", &G::OnDataGroupFooterToDisplayText)
    .Event("OnDataHintShow", &G::OnDataHintShow)
    .Event("OnDrawDataCell", &G::OnDrawDataCell)
    .Event("OnFillSTFilterListValues", &G::OnFillSTFilterListValues)
    .Event("OnGetBtnParams", &G::OnGetBtnParams)
    .Event("OnGetRowHeight", &G::OnGetRowHeight)
    .Event("OnHintShowPause", &G::OnHintShowPause)
    .Event("OnIndicatorTitleMouseDown", &G::OnIndicatorTitleMouseDown)
    .Event("OnMoveRecords", &G::OnMoveRecords)
    .Event("OnRowDetailPanelHide", &G::OnRowDetailPanelHide)
    .Event("OnRowDetailPanelShow", &G::OnRowDetailPanelShow)
    .Event("OnSelectedRowsItemChanged", &G::OnSelectedRowsItemChanged)
    .Event("OnSelectionChanged", &G::OnSelectionChanged);
}

void RegisterDBGridEhClasses()
{
  // The flag is set before the first registration, so a repeated or nested call returns at once
  // and nothing is registered twice.
  static bool Done = false;
  if (Done)
    return;
  Done = true;
  // The axis grid classes come first, because the grid classes name them as bases. The grid itself
  // follows its panels and scroll bars, and the grouping bindings and storage handling come after
  // the classes they build on.
  RegisterDBAxisGridsEhClasses();
  RegisterDBGridEhPanelsClasses();
  TDBGridSearchPanelEh::RegisterClass();
  RegisterDBGridEhScrollBarsClasses();
  TCustomDBGridEh::RegisterClass();
  RegisterDBGridEhGroupingBindingClasses();
  RegisterDBGridEhStorageInterceptors();
  DBGridEhUnitStart();
}
