// DBGridEhIndicatorTitle.cpp: the grid's indicator title (its menu or its
// select-all), the contra column count's checks, cell-button transparency,
// the columns' stored order and the quoted value lists of filters.
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/axisgrid/DBLookupUtilsEh.h"
#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/foundation/ToolCtrlsEh.h"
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
    if (Part.size() >= 2 && Part.startsWith(QLatin1Char('"')) && Part.endsWith(QLatin1Char('"')))
      Part = Part.mid(1, Part.size() - 2);
    Names << Part;
  }
  return Names;
}

} // namespace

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
  bool Processed = false;
  if (FCenter && FCenter->OnIndicatorTitleMouseDown)
    FCenter->OnIndicatorTitleMouseDown(this, Cell, Button, Shift, X, Y, Processed);
  if (!Processed && OnIndicatorTitleMouseDown)
    OnIndicatorTitleMouseDown(this, Cell, Button, Shift, X, Y, Processed);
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
    if (FSelection->SelectionType() == gstNon)
      FSelection->SelectAll();
    else
      FSelection->Clear();
    return;
  }
  FIndicatorTitle->FDown = true;
  InvalidateCell(Cell.X, Cell.Y);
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
  const TRect R = CalcCellRect(Cell.X, Cell.Y);
  const TPoint At = ClientToScreen(TPoint(UseRightToLeftAlignment() ? R.Right : R.Left, R.Bottom));
  Menu->SetPopupComponent(this);
  Menu->Popup(At.X, At.Y);
  if (!Menu->Owner())
    delete Menu;
  FIndicatorTitle->FDown = false;
  InvalidateCell(Cell.X, Cell.Y);
  // The click that closed the menu must not open it again.
  SkipPendingMouseDownInClientEh(this);
}

// The process's menu: the title's own items, then the columns to show and
// the edit commands the behaviour object offers.
void TCustomDBGridEh::DefaultBuildIndicatorTitleMenu(TPopupMenu*& PopupMenu)
{
  TPopupMenuEh* Global = DBGridEhIndicatorTitlePopupMenu();
  Global->Items()->Clear();
  const bool UseGlobal = FIndicatorTitle->UseGlobalMenu() && FCenter;
  const TDBGridEhStyleIndicatorTitleMenusEh Offered = UseGlobal ? FCenter->IndicatorTitleMenus()
                                                                : TDBGridEhStyleIndicatorTitleMenusEh{};
  const bool ColumnsMenu = Offered.Contains(itmVisibleColumnsEh) && Columns()->Count() > 0;
  if (TPopupMenu* Own = FIndicatorTitle->DropdownMenu())
    CopyPopupMenuItemsEh(Own, Global, 0, UseGlobal && !Offered.Empty());
  TGridLibLanguageConsts* Texts = GridLibLanguageConsts();
  if (ColumnsMenu) {
    auto* Parent = new TDBGridEhMenuItem(Global);
    Parent->Grid = this;
    Parent->SetCaption(Texts->VisibleColumns());
    Global->Items()->Add(Parent);
    for (Integer I = 0; I < Columns()->Count(); ++I) {
      TColumnEh* Column = Columns()->Columns(I);
      auto* Item = new TDBGridEhMenuItem(Global);
      Item->Grid = this;
      Item->TagObject = Column;
      Item->SetCaption(Column->Title()->Caption().isEmpty() ? Column->FieldName() : Column->Title()->Caption());
      Item->SetChecked(Column->Visible());
      Item->OnClick = [this, Column](TObject*) {
        // The last visible column stays: a grid without columns shows nothing.
        if (Column->Visible() && VisibleAxisBars()->Count() <= 1)
          return;
        Column->SetVisible(!Column->Visible());
      };
      Parent->Add(Item);
    }
  }
  // The edit commands, each enabled as its key would act.
  struct TEditItem {
    TDBGridEhStyleIndicatorTitleMenuEh Menu;
    String Caption;
    Word Key;
    TGridEditActionEh Action;
    bool Allowed;
    std::function<void()> Run;
  };
  const TEditItem Items[] = {
    {itmCut, Texts->Cut(), 'X', geaCutEh, CheckCutAction() && bool(CutDBGridEhToClipboard),
     [this] { CutDBGridEhToClipboard(this, false); }},
    {itmCopy, Texts->Copy(), 'C', geaCopyEh, CheckCopyAction() && bool(CopyDBGridEhToClipboard),
     [this] { CopyDBGridEhToClipboard(this, false); }},
    {itmPaste, Texts->Paste(), 'V', geaPasteEh, CheckPasteAction() && bool(PasteDBGridEhFromClipboard),
     [this] { PasteDBGridEhFromClipboard(this, false); }},
    {itmDelete, Texts->Delete(), 'D', geaDeleteEh, CheckDeleteAction() && bool(DeleteDBGridEhSelection),
     [this] { DeleteDBGridEhSelection(this, false); }},
    {itmSelectAll, Texts->SelectAll(), 'A', geaSelectAllEh, CheckSelectAllAction(), [this] { FSelection->SelectAll(); }},
  };
  for (const TEditItem& E : Items) {
    if (!Offered.Contains(E.Menu))
      continue;
    auto* Item = new TDBGridEhMenuItem(Global);
    Item->Grid = this;
    Item->SetCaption(E.Caption);
    Item->SetShortCut(ShortCut(E.Key, TShiftState{ssCtrl}));
    Item->SetEnabled(E.Allowed && FEditActions.Contains(E.Action));
    Item->OnClick = [Run = E.Run](TObject*) { Run(); };
    Global->Items()->Add(Item);
  }
  PopupMenu = Global;
}

bool TCustomDBGridEh::RequireExternalSorting() const
{
  for (TColumnEh* C : FSortMarkedColumns)
    if (C && ((C->LookupParams() && C->LookupParams()->LookupActive()) || C->GetBarType() == ctKeyPickList))
      return true;
  return false;
}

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
  if ((DataLink()->Active() || Columns()->State() == csCustomized) && Value > 0) {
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
  TColor Fill = Color();
  if (DataLink()->Active() && DataRow < InstantReadRecordCount()) {
    TDataSet* DS = DataLink()->DataSet();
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
