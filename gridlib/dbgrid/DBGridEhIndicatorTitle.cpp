// DBGridEhIndicatorTitle.cpp: the grid's indicator title (its menu or its
// select-all), the contra column count's checks, cell-button transparency,
// the columns' stored order and the quoted value lists of filters.
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/axisgrid/DBLookupUtilsEh.h"
#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/foundation/ToolCtrlsEh.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>

namespace {

// The text of one element of a value list in single quotes, its own quotes
// doubled so that the filter reads the value back whole.
String QuotedListElement(const Variant& V)
{
  String Text = VarToStr(V);
  Text.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + Text + QLatin1Char('\'');
}

// The names of a stored column order: the text between double quotes,
// comma separated; blanks around the names do not count.
QStringList ColumnsIndexNames(const String& Text)
{
  QStringList Names;
  for (String Part : Text.split(QLatin1Char(','))) {
    Part = Part.trimmed();
    // The length test keeps a part that is a single quote character from counting as both the
    // opening and the closing quote. A part without the pair of quotes is taken as it stands.
    if (Part.size() >= 2 && Part.startsWith(QLatin1Char('"')) && Part.endsWith(QLatin1Char('"')))
      Part = Part.mid(1, Part.size() - 2);
    Names << Part;
  }
  return Names;
}

} // namespace

// Only an array gets quotes: a single value comes back as its bare text. An array of 1 and O'Neil
// gives '1','O''Neil', and an array without elements gives an empty string, because the loop from
// low to high bound never runs.
String VarToQuotedListStrEh(const Variant& Value)
{
  if (!VarIsArray(Value))
    return VarToStr(Value);
  QStringList Items;
  for (Integer I = VarArrayLowBound(Value, 1); I <= VarArrayHighBound(Value, 1); ++I)
    Items << QuotedListElement(Value.GetElement(I));
  return Items.join(QLatin1Char(','));
}

// ---------------------------------------------------------------------------
// The indicator title object.

TPersistent* TDBGridEhIndicatorTitle::GetOwner() const
{
  return FGrid;
}

// A source of another type is left to TPersistent::Assign. The menu and the sign go through their
// setters, since those also register the grid with the menu and repaint the cell; the other two
// are plain copies.
void TDBGridEhIndicatorTitle::Assign(TPersistent* Source)
{
  auto* Other = dynamic_cast<TDBGridEhIndicatorTitle*>(Source);
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  SetDropdownMenu(Other->DropdownMenu());
  SetShowDropDownSign(Other->ShowDropDownSign());
  FTitleButton = Other->TitleButton();
  FUseGlobalMenu = Other->UseGlobalMenu();
}

// The title only refers to the menu. It is the grid that asks for the free notification, so the
// grid is the one told when the menu is destroyed. Null takes the menu away and registers nothing.
void TDBGridEhIndicatorTitle::SetDropdownMenu(TPopupMenu* Value)
{
  if (Value == FDropdownMenu)
    return;
  FDropdownMenu = Value;
  if (Value)
    Value->FreeNotification(FGrid);
}

void TDBGridEhIndicatorTitle::SetShowDropDownSign(bool Value)
{
  if (Value == FShowDropDownSign)
    return;
  FShowDropDownSign = Value;
  if (FGrid->HandleAllocated())
    FGrid->InvalidateCell(0, 0);
}

// ---------------------------------------------------------------------------
// The grid's side.

void TCustomDBGridEh::IndicatorTitleMouseDown(TGridCoord Cell, TMouseButton Button, TShiftState Shift, Integer X,
                                              Integer Y)
{
  // Processed is shared by the steps: the behaviour object's handler runs first, then the grid's
  // own, then the default, and each is skipped once Processed is true. When RaiseEvent returns
  // false the method leaves at once and touches nothing more of the grid.
  bool Processed = false;
  if (FCenter && FCenter->OnIndicatorTitleMouseDown &&
      !RaiseEvent(EventHolds(), FCenter->OnIndicatorTitleMouseDown, this, Cell, Button, Shift, X, Y, Processed))
    return;
  if (!Processed && OnIndicatorTitleMouseDown &&
      !RaiseEvent(EventHolds(), OnIndicatorTitleMouseDown, this, Cell, Button, Shift, X, Y, Processed))
    return;
  if (!Processed)
    DefaultIndicatorTitleMouseDown(Cell, Button, Shift, X, Y);
}

void TCustomDBGridEh::DefaultIndicatorTitleMouseDown(TGridCoord Cell, TMouseButton Button, TShiftState Shift,
                                                     Integer X, Integer Y)
{
  (void)Shift;
  (void)X;
  (void)Y;
  if (Button != mbLeft)
    return;
  if (!FIndicatorTitle->TitleButton()) {
    // The title selects everything, or clears what is selected.
    if (!FOptions.Contains(dgMultiSelect) || !DataLink()->Active() ||
        !(FAllowedSelections.Contains(gstRecordBookmarks) || FAllowedSelections.Contains(gstAll)))
      return;
    // Whatever kind of selection exists counts here, so with a few cells selected the first click
    // clears them and only the next one selects everything.
    if (FSelection->SelectionType() == gstNon)
      FSelection->SelectAll();
    else
      FSelection->Clear();
    return;
  }
  // The drawing code takes the pressed look from this flag, so each change of it is followed by an
  // InvalidateCell. It is set before the menu is built and has to be taken back on both ways out
  // below.
  FIndicatorTitle->FDown = true;
  InvalidateCell(Cell.X, Cell.Y);
  // The builder starts from null and has to supply the menu itself. A handler on the grid replaces
  // the default building completely, including the part done by the behaviour object.
  TPopupMenu* Menu = nullptr;
  if (OnBuildIndicatorTitleMenu)
    OnBuildIndicatorTitleMenu(this, Menu);
  else
    DefaultBuildIndicatorTitleMenu(Menu);
  if (!Menu || Menu->Items()->Count() == 0) {
    // Nothing to offer: the title is tracked as a button.
    FIndicatorTitle->FDown = false;
    FDBGridEhState = dgsTitleDown;
    InvalidateCell(Cell.X, Cell.Y);
    return;
  }
  // The menu opens under the cell, at its left edge, or at its right edge when the grid is aligned
  // right to left.
  const TRect R = CalcCellRect(Cell.X, Cell.Y);
  const TPoint At = ClientToScreen(TPoint(UseRightToLeftAlignment() ? R.Right : R.Left, R.Bottom));
  Menu->SetPopupComponent(this);
  Menu->Popup(At.X, At.Y);
  // A menu without an owner is freed here once Popup has returned, so a handler that wants to keep
  // its menu for the next click must give it an owner.
  if (!Menu->Owner())
    delete Menu;
  FIndicatorTitle->FDown = false;
  InvalidateCell(Cell.X, Cell.Y);
  // The click that closed the menu must not open it again.
  SkipPendingMouseDownInClientEh(this);
}

// The behaviour object builds the menu; without one, only the title's own
// items are offered.
void TCustomDBGridEh::DefaultBuildIndicatorTitleMenu(TPopupMenu*& PopupMenu)
{
  if (FCenter) {
    FCenter->BuildIndicatorTitleMenu(this, PopupMenu);
    return;
  }
  TPopupMenu* Own = FIndicatorTitle->DropdownMenu();
  // A menu already passed in keeps its items and the title's own are appended at the end. The menu
  // fetched here is emptied first, or items from an earlier opening would show up again.
  if (!PopupMenu) {
    PopupMenu = DBGridEhIndicatorTitlePopupMenu();
    PopupMenu->Items()->Clear();
  }
  if (Own)
    CopyPopupMenuItemsEh(Own, PopupMenu, PopupMenu->Items()->Count(), false);
}

// ---------------------------------------------------------------------------
// The behaviour object's indicator title menu.

void TDBGridEhCenter::BuildIndicatorTitleMenu(TCustomDBGridEh* Grid, TPopupMenu*& PopupMenu)
{
  if (OnBuildIndicatorTitleMenu)
    OnBuildIndicatorTitleMenu(Grid, PopupMenu);
  else
    DefaultBuildIndicatorTitleMenu(Grid, PopupMenu);
}

namespace {

// A menu item with the caption "-" is shown as a separator line. The owner passed in frees it.
TMenuItem* NewSeparatorEh(TComponent* Owner)
{
  auto* Line = new TMenuItem(Owner);
  Line->SetCaption(QStringLiteral("-"));
  return Line;
}

// The edit commands' captions, keys, grid actions and checks.
struct TTitleEditItemEh {
  TDBGridEhStyleIndicatorTitleMenuEh Menu;
  // A pointer to the text's getter instead of the text itself, so the caption is read anew from
  // the language constants whenever a menu is built.
  const String& (TGridLibLanguageConsts::*Caption)() const;
  Word Key;
  TGridEditActionEh Action;
};

// The order of the rows is the order in the menu. DefaultBuildIndicatorTitleMenu makes the items
// from this table and MenuEditActionClick finds the action in it. A new row also needs a case in
// TitleEditAllowedEh, otherwise its item stays disabled.
const TTitleEditItemEh TitleEditItemsEh[] = {
  {itmCut, &TGridLibLanguageConsts::Cut, 'X', geaCutEh},
  {itmCopy, &TGridLibLanguageConsts::Copy, 'C', geaCopyEh},
  {itmPaste, &TGridLibLanguageConsts::Paste, 'V', geaPasteEh},
  {itmDelete, &TGridLibLanguageConsts::Delete, 'D', geaDeleteEh},
  {itmSelectAll, &TGridLibLanguageConsts::SelectAll, 'A', geaSelectAllEh},
};

// The clipboard and delete routines are hooks that may be unset, so besides the grid's own check
// the hook must be there. Selecting all works without a hook.
bool TitleEditAllowedEh(TCustomDBGridEh* Grid, TDBGridEhStyleIndicatorTitleMenuEh Menu)
{
  switch (Menu) {
  case itmCut: return Grid->CheckCutAction() && bool(CutDBGridEhToClipboard);
  case itmCopy: return Grid->CheckCopyAction() && bool(CopyDBGridEhToClipboard);
  case itmPaste: return Grid->CheckPasteAction() && bool(PasteDBGridEhFromClipboard);
  case itmDelete: return Grid->CheckDeleteAction() && bool(DeleteDBGridEhSelection);
  case itmSelectAll: return Grid->CheckSelectAllAction();
  default: return false;
  }
}

} // namespace

void TDBGridEhCenter::DefaultBuildIndicatorTitleMenu(TCustomDBGridEh* Grid, TPopupMenu*& PopupMenu)
{
  // A fetched menu starts empty; a menu from the caller that already has items gets a separator
  // before the ones added here.
  if (!PopupMenu) {
    PopupMenu = DBGridEhIndicatorTitlePopupMenu();
    PopupMenu->Items()->Clear();
  } else if (PopupMenu->Items()->Count() > 0) {
    PopupMenu->Items()->Add(NewSeparatorEh(PopupMenu));
  }
  TDBGridEhIndicatorTitle* Title = Grid->IndicatorTitle();
  // With UseGlobalMenu off the set is empty, which skips the column list and the edit commands and
  // leaves only the title's own menu items.
  const TDBGridEhStyleIndicatorTitleMenusEh Offered =
    Title->UseGlobalMenu() ? FIndicatorTitleMenus : TDBGridEhStyleIndicatorTitleMenusEh{};
  TGridLibLanguageConsts* Texts = GridLibLanguageConsts();
  if (Offered.Contains(itmVisibleColumnsEh)) {
    auto* Parent = new TDBGridEhMenuItem(PopupMenu);
    Parent->Grid = Grid;
    Parent->SetCaption(Texts->VisibleColumns());
    PopupMenu->Items()->Add(Parent);
    for (Integer I = 0; I < Grid->Columns()->Count(); ++I) {
      TColumnEh* Column = Grid->Columns()->Columns(I);
      String Caption = Column->Title()->Caption();
      if (Caption.isEmpty())
        continue;
      // In multi-title mode the bar separates the title levels, so "Address|City" is listed as
      // "Address - City".
      if (Grid->UseMultiTitle())
        Caption.replace(QLatin1Char('|'), QStringLiteral(" - "));
      auto* Item = new TColumnEhMenuItem(PopupMenu);
      Item->Grid = Grid;
      Item->ColumnEh = Column;
      Item->SetCaption(Caption);
      Item->SetChecked(Column->Visible());
      // The menu stays open so that several columns can be switched in one go. That is why
      // MenuVisibleColumnClick has to update the check mark itself.
      Item->SetCloseMenuOnClick(false);
      Item->OnClick = [this](TObject* Sender) { MenuVisibleColumnClick(Sender); };
      Parent->Add(Item);
    }
  }
  for (const TTitleEditItemEh& E : TitleEditItemsEh) {
    if (!Offered.Contains(E.Menu))
      continue;
    auto* Item = new TDBGridEhIndicatorTitleMenuItemEh(PopupMenu);
    Item->Grid = Grid;
    Item->TitleMenu = E.Menu;
    Item->SetCaption((Texts->*E.Caption)());
    Item->SetShortCut(ShortCut(E.Key, TShiftState{ssCtrl}));
    // Two conditions must hold: the command is possible right now, and the grid's EditActions
    // permit it. Both are judged while the menu is built.
    Item->SetEnabled(TitleEditAllowedEh(Grid, E.Menu) && Grid->EditActions().Contains(E.Action));
    Item->OnClick = [this](TObject* Sender) { MenuEditActionClick(Sender); };
    PopupMenu->Items()->Add(Item);
  }
  if (TPopupMenu* Own = Title->DropdownMenu()) {
    if (PopupMenu->Items()->Count() > 0)
      PopupMenu->Items()->Add(NewSeparatorEh(PopupMenu));
    CopyPopupMenuItemsEh(Own, PopupMenu, PopupMenu->Items()->Count(), false);
  }
}

void TDBGridEhCenter::MenuVisibleColumnClick(TObject* Sender)
{
  auto* Item = dynamic_cast<TColumnEhMenuItem*>(Sender);
  if (!Item || !Item->Grid || !Item->ColumnEh)
    return;
  TCustomDBGridEh* Grid = Item->Grid;
  TColumnEh* Column = Item->ColumnEh;
  // A grid without a shown column shows nothing: the last one stays.
  if (Column->Visible() && Grid->VisibleAxisBars()->Count() <= 1)
    return;
  // An open cell editor is hidden before the column changes and shown again afterwards, so it is
  // not left standing over a layout that has moved. Without one, filter editing is ended first.
  if (Grid->EditorMode()) {
    Grid->HideEditor();
    Column->SetVisible(!Column->Visible());
    Grid->ShowEditor();
  } else {
    Grid->ExitFilterEditMode();
    Column->SetVisible(!Column->Visible());
  }
  // The mark is read back from the column, so it shows the state that really resulted.
  Item->SetChecked(Column->Visible());
}

void TDBGridEhCenter::MenuEditActionClick(TObject* Sender)
{
  auto* Item = dynamic_cast<TDBGridEhIndicatorTitleMenuItemEh*>(Sender);
  if (!Item || !Item->Grid)
    return;
  for (const TTitleEditItemEh& E : TitleEditItemsEh)
    if (E.Menu == Item->TitleMenu)
      Item->Grid->RunEditAction(E.Action);
}

// One marked column with an active lookup or a key pick list is enough for true. Null entries in
// the list are passed over, and without sort marks the answer is false.
bool TCustomDBGridEh::RequireExternalSorting() const
{
  for (TColumnEh* C : FSortMarkedColumns)
    if (C && ((C->LookupParams() && C->LookupParams()->LookupActive()) || C->GetBarType() == ctKeyPickList))
      return true;
  return false;
}

// Index counts within the sort-marked columns, not the grid's columns. A null entry is reported
// with the same exception as an index out of range.
void TCustomDBGridEh::GetSortValue(Variant& VarValue, Integer Index) const
{
  if (Index < 0 || Index >= Integer(FSortMarkedColumns.size()) || !FSortMarkedColumns[std::size_t(Index)])
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  VarValue = FSortMarkedColumns[std::size_t(Index)]->EditValue();
}

Integer TCustomDBGridEh::GetCellButtonTransparency(Integer ACol, Integer ARow, bool FilterEditing)
{
  if (ComponentState().Contains(csDesigning))
    return 30;
  const bool Focused_ = ACol == Col() && ARow == Row();
  // The focused cell, or with row highlight the whole current row, gets 0. Elsewhere the cell
  // under the mouse gets 30 and the others 80. While a filter is edited this shortcut is skipped,
  // so even the focused cell gets 30 or 80.
  if (!FilterEditing && (Focused_ || (FOptionsEh.Contains(dghRowHighlight) && ARow == Row())))
    return 0;
  return HotTrackCell() == TGridCoord(ACol, ARow) ? 30 : 80;
}

String TCustomDBGridEh::ColumnsIndex() const
{
  QStringList Names;
  for (Integer I = 0; I < Columns()->Count(); ++I)
    Names << QLatin1Char('"') + Columns()->Columns(I)->FieldName() + QLatin1Char('"');
  return Names.join(QLatin1Char(','));
}

void TCustomDBGridEh::SetColumnsIndex(const String& Value)
{
  const QStringList Names = ColumnsIndexNames(Value);
  Columns()->BeginUpdate();
  ScopeExit End([&] { Columns()->EndUpdate(); });
  for (Integer I = 0; I < Integer(Names.size()) && I < Columns()->Count(); ++I)
    for (Integer J = 0; J < Columns()->Count(); ++J)
      if (Columns()->Columns(J)->FieldName() == Names[I]) {
        Columns()->Columns(J)->SetIndex(I);
        break;
      }
}

void TCustomDBGridEh::CheckContraColCount(Integer Value)
{
  if (IsLoading())
    return;
  if (Value < 0)
    throw EInvalidGridOperationEh(QStringLiteral("Grid index out of range"));
  // Zero passes without a count. The upper limit is tested only with active data or customized
  // columns.
  if ((DataLink()->Active() || Columns()->State() == csCustomized) && Value > 0) {
    // Counts the columns behind the frozen ones. With 10 columns and 2 frozen there are 8, so a
    // Value of 7 is accepted and 8 is refused: at least one column must remain that scrolls.
    Integer Scrollable = 0;
    for (Integer I = std::max(FFrozenCols, 0); I < Columns()->Count(); ++I)
      ++Scrollable;
    if (Value >= Scrollable)
      throw EInvalidGridOperationEh(QStringLiteral("Contra column count must be less than scrollable column count"));
  }
}

// The indicator title drawn with its drop-down sign, pressed while its
// menu is up.
bool TCustomDBGridEh::DrawIndicatorTitleCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State)
{
  // False tells the caller that nothing was drawn here. Otherwise the ordinary cell is painted
  // first and the sign on top of it.
  if (ACol >= FIndicatorOffset || ARow != 0 || !FOptions.Contains(dgTitles) || !FIndicatorTitle->ShowDropDownSign())
    return false;
  DrawIndicatorCell(ACol, ARow, ARect, State);
  DrawIndicatorTitleDropDownSign(FIndicatorTitle->Down(), ARect);
  return true;
}

// ---------------------------------------------------------------------------
// The empty area right of the last column.

void TCustomDBGridEh::DrawEmptyAreaCell(Integer ACol, Integer ARow, TRect ARect)
{
  const TDBGridHorzEmptySpaceStyleEh Style = GridLineParams()->HorzEmptySpaceStyle();
  if (ACol != -1 || ARow < 0 || Style == deshNonEh || ARect.IsEmpty()) {
    inherited::DrawEmptyAreaCell(ACol, ARow, ARect);
    return;
  }
  TCanvas* C = Canvas();
  // Without row lines the height is 0, so the fill reaches the bottom and the line below it is an
  // empty rectangle. With a bottom of 40 and a width of 1 the fill ends at 39 and the line takes
  // the last pixel.
  const Integer HLine = FOptions.Contains(dgRowLines) ? GridLineWidth() : 0;
  const auto FillWithBottomLine = [&](TColor Fill, TColor Line) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Fill);
    C->FillRect(TRect(ARect.Left, ARect.Top, ARect.Right, ARect.Bottom - HLine));
    C->Brush()->SetColor(Line);
    C->FillRect(TRect(ARect.Left, ARect.Bottom - HLine, ARect.Right, ARect.Bottom));
  };
  if (ARow < TopDataOffset()) {
    FillWithBottomLine(FTitleParams->Color(), GridLineParams()->GetDarkColor());
    return;
  }
  // The remaining styles extend only the title rows; data and footer rows are extended by this one
  // style alone.
  if (Style != deshExtendGridWideSpaceEh) {
    inherited::DrawEmptyAreaCell(ACol, ARow, ARect);
    return;
  }
  if (ARow >= RowCount()) {
    FillWithBottomLine(FFooterParams->GetColor(), GridLineParams()->GetBrightColor());
    return;
  }
  // A data row: its even or odd colour, or its selection in row-select mode.
  const Integer DataRow = ARow - TopDataOffset();
  // The grid's colour remains for rows without a record and when there is no striping.
  TColor Fill = Color();
  if (DataLink()->Active() && DataRow < InstantReadRecordCount()) {
    TDataSet* DS = DataLink()->DataSet();
    // The record number and the bookmark state belong to the dataset's current record, so they are
    // read inside the callback, while the row's record is the current one. Record 1 takes the odd
    // colour, and the highlight, set last, wins over the striping.
    WithRowRecord(DataRow, [&] {
      if (OddRowColor() != EvenRowColor() && DS->IsSequenced())
        Fill = DS->RecNo() % 2 != 0 ? OddRowColor() : EvenRowColor();
      const bool Shows = Focused() || FOptions.Contains(dgAlwaysShowSelection);
      const bool Selected = ARow == Row() || FBookmarks->CurrentRowSelected();
      if (FOptions.Contains(dgRowSelect) && Shows && Selected)
        Fill = clHighlight;
    });
  }
  FillWithBottomLine(Fill, GridLineParams()->GetBrightColor());
}
