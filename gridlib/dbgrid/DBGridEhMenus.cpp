// DBGridEhMenus.cpp: the popup menu of the cell under a right click or of
// the current cell on the menu key: a footer's aggregate menu, the title's,
// the column's or the grid's menu, chosen through the behaviour object and,
// when asked, copied into one menu of the process and completed there.
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

// ---------------------------------------------------------------------------
// Menu items and copying.

TDBGridEhMenuItem::TDBGridEhMenuItem(TComponent* AOwner) : TMenuItemEh(AOwner) {}

// Copies one item's own properties, without its subitems; CopyMenuItemTree adds those. The grid's
// extra fields go over only when both items are of the grid's kind, so a plain target loses them
// without notice. OnClick is copied as it stands, which means the handler later gets the copy as
// its Sender and must find there what it reads from the original.
void CopyMenuItemPropsEh(TMenuItem* Source, TMenuItem* Target)
{
  Target->SetCaption(Source->Caption());
  Target->SetChecked(Source->Checked());
  Target->SetEnabled(Source->Enabled());
  Target->SetVisible(Source->Visible());
  Target->SetRadioItem(Source->RadioItem());
  Target->SetGroupIndex(Source->GroupIndex());
  Target->SetShortCut(Source->ShortCut());
  Target->SetImageIndex(Source->ImageIndex());
  Target->SetHint(Source->Hint());
  Target->SetAutoCheck(Source->AutoCheck());
  Target->SetTag(Source->Tag());
  Target->OnClick = Source->OnClick;
  if (auto* S = dynamic_cast<TDBGridEhMenuItem*>(Source))
    if (auto* T = dynamic_cast<TDBGridEhMenuItem*>(Target)) {
      // The click handlers compare Grid with their own grid and take the footer from TagObject. A
      // copy without these two would show in the menu but do nothing when clicked.
      T->Grid = S->Grid;
      T->TagObject = S->TagObject;
    }
  if (auto* S = dynamic_cast<TDBGridEhIndicatorTitleMenuItemEh*>(Source))
    if (auto* T = dynamic_cast<TDBGridEhIndicatorTitleMenuItemEh*>(Target))
      T->TitleMenu = S->TitleMenu;
}

namespace {

// A copy made of the source item's own kind of item.
TMenuItem* NewMenuItemLike(TMenuItem* Source, TComponent* Owner)
{
  // The first match wins, so a derived kind has to be tested before its base: TMenuItemEh stands
  // after TDBGridEhMenuItem, which descends from it. A new kind of item belongs above its base
  // here, and needs its fields copied in CopyMenuItemPropsEh.
  if (dynamic_cast<TDBGridEhIndicatorTitleMenuItemEh*>(Source))
    return new TDBGridEhIndicatorTitleMenuItemEh(Owner);
  if (dynamic_cast<TDBGridEhMenuItem*>(Source))
    return new TDBGridEhMenuItem(Owner);
  if (dynamic_cast<TMenuItemEh*>(Source))
    return new TMenuItemEh(Owner);
  return new TMenuItem(Owner);
}

// Copies the subitems depth first, each added to its parent before its own subitems are made.
// Owner is the target menu at each level, while Target changes to the fresh copy as the recursion
// goes down. An item without subitems ends it.
void CopyMenuItemTree(TMenuItem* Source, TMenuItem* Target, TComponent* Owner)
{
  for (Integer I = 0; I < Source->Count(); ++I) {
    TMenuItem* Copy = NewMenuItemLike(Source->Items(I), Owner);
    CopyMenuItemPropsEh(Source->Items(I), Copy);
    Target->Add(Copy);
    CopyMenuItemTree(Source->Items(I), Copy, Owner);
  }
}

} // namespace

// The copies are made apart and put in only when all of them exist, so that
// a copy that fails never leaves a half-filled menu behind.
void CopyPopupMenuItemsEh(TMenu* Source, TMenu* Target, Integer IndexOffset, bool AddSeparator)
{
  std::vector<TMenuItem*> Copies;
  try {
    for (Integer I = 0; I < Source->Items()->Count(); ++I) {
      TMenuItem* Copy = NewMenuItemLike(Source->Items()->Items(I), Target);
      Copies.push_back(Copy);
      CopyMenuItemPropsEh(Source->Items()->Items(I), Copy);
      CopyMenuItemTree(Source->Items()->Items(I), Copy, Target);
    }
  } catch (...) {
    // Only the top copies are listed, as the deeper ones already hang under them. Target has not
    // been touched up to here and keeps the items it had.
    for (TMenuItem* Copy : Copies)
      delete Copy;
    throw;
  }
  // Moving the index on with each insert keeps the source's order: with IndexOffset 2, three
  // copies land at 2, 3 and 4, and what stood at 2 moves to 5.
  Integer At = IndexOffset;
  for (TMenuItem* Copy : Copies)
    Target->Items()->Insert(At++, Copy);
  if (AddSeparator) {
    auto* Line = new TMenuItem(Target);
    Line->SetCaption(QStringLiteral("-"));
    // The line goes right behind the copies: four items put in at 0 give it index 4. The minimum
    // keeps the index from passing the end of the target. A source without items still gets its
    // line, at IndexOffset.
    Target->Items()->Insert(std::min(IndexOffset + Source->Items()->Count(), Target->Items()->Count()), Line);
  }
}

namespace {

// Forgets the process's menu when it is freed: owned by the menu, it goes
// with it whatever order its owner frees its components in.
class TGlobalPopupMenuWatcher : public TComponent {
public:
  explicit TGlobalPopupMenuWatcher(TPopupMenuEh*& Menu) : TComponent(Menu), FMenu(Menu) {}
  ~TGlobalPopupMenuWatcher() override { FMenu = nullptr; }
private:
  // A reference to the pointer variable itself and not a copy of its value, so that the destructor
  // clears the variable SharedPopupMenuEh tests.
  TPopupMenuEh*& FMenu;
};

TPopupMenuEh* GlobalPopupMenu = nullptr;
TPopupMenuEh* IndicatorTitlePopupMenu = nullptr;

// A menu of the process, made once under its name; the pointer is cleared
// when the menu goes with the application.
TPopupMenuEh* SharedPopupMenuEh(TPopupMenuEh*& Menu, const char* Name)
{
  // After the watcher has cleared the pointer, the next call makes a new menu instead of handing
  // out a freed one.
  if (!Menu) {
    Menu = new TPopupMenuEh(Application);
    Menu->SetName(QString::fromLatin1(Name));
    // Nothing keeps this object because the menu owns it. It must be made after Menu is set, since
    // its constructor takes the menu in that variable as its owner.
    new TGlobalPopupMenuWatcher(Menu);
  }
  return Menu;
}

} // namespace

TPopupMenuEh* DBGridEhGlobalPopupMenu()
{
  return SharedPopupMenuEh(GlobalPopupMenu, "DBGridEhGlobalPopupMenu");
}

TPopupMenuEh* DBGridEhIndicatorTitlePopupMenu()
{
  return SharedPopupMenuEh(IndicatorTitlePopupMenu, "DBGridEhIndicatorTitlePopupMenu");
}

// ---------------------------------------------------------------------------
// Popup menu parameters.

void TDBGridEhPopupMenuParams::Assign(TPersistent* Source)
{
  // A source of another class is left to the base's Assign.
  if (auto* S = dynamic_cast<TDBGridEhPopupMenuParams*>(Source)) {
    FBuildMenuOnPopup = S->FBuildMenuOnPopup;
    FUseGlobalMenu = S->FUseGlobalMenu;
    FUseIndicatorMenu = S->FUseIndicatorMenu;
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------
// The behaviour object's choice: the grid's own by default.

TPopupMenu* TDBGridEhCenter::GetCellPopupMenu(TCustomDBGridEh* Grid, const TDBGridEhCellPopupInfo& Info)
{
  // Calls the grid's Internal method on purpose: the grid's GetCellPopupMenu asks its behaviour
  // object first, so calling that from here would recurse without end. An override that wants the
  // default choice has to keep to the same rule.
  return Grid->InternalGetCellPopupMenu(Info);
}

void TDBGridEhCenter::BuildCellPopupMenu(TCustomDBGridEh* Grid, TPopupMenu* PopupMenu,
                                         const TDBGridEhCellPopupInfo& Info)
{
  Grid->InternalBuildCellPopupMenu(PopupMenu, Info);
}

// ---------------------------------------------------------------------------
// The grid.

void TCustomDBGridEh::SetPopupMenuParams(TDBGridEhPopupMenuParams* Value) { FPopupMenuParams->Assign(Value); }

// Tells which aggregates the footer menu may offer. None and count suit a column without a field
// as well; the others need a numeric field.
bool TCustomDBGridEh::CanApplyFooterAggregate(TColumnEh* Column, TFooterValueType ValueType)
{
  if (ValueType == fvtNon || ValueType == fvtCount)
    return true;
  TDataSet* DS = DataLink()->DataSet();
  // The field is looked up by name in the dataset first. The column's own field serves when there
  // is no dataset or the name is not found in it.
  TField* F = DS ? DS->FindField(Column->FieldName()) : nullptr;
  if (!F)
    F = Column->Field();
  return F && IsNumericFieldEh(F);
}

// Returns null unless the cell is in a footer row of a column and that footer may be changed at
// run time. Callers take null as "no aggregate menu here".
TColumnFooterEh* TCustomDBGridEh::CustomizableFooter(const TDBGridEhCellPopupInfo& Info)
{
  if (!Info.Column || Info.AreaType.VertType != vctFooterEh || Info.AreaCell.Y < 0)
    return nullptr;
  TColumnFooterEh* Footer = Info.Column->UsedFooter(Info.AreaCell.Y);
  return Footer && Footer->RunTimeCustomizable() ? Footer : nullptr;
}

// With PopupMenu null on entry, the grid's own footer menu is emptied, filled and handed back
// through the reference. With a menu given, the items are added behind those it has.
// InternalGetCellPopupMenu uses the first way, InternalBuildCellPopupMenu the second.
void TCustomDBGridEh::BuildFooterPopupMenu(TColumnFooterEh* Footer, TColumnEh* Column, TPopupMenu*& PopupMenu)
{
  if (!PopupMenu) {
    if (!FFooterPopupMenu)
      FFooterPopupMenu = new TPopupMenu(this);
    // The menu is kept from one popup to the next; its old items still carry the footer of the
    // earlier click in TagObject.
    FFooterPopupMenu->Items()->Clear();
    PopupMenu = FFooterPopupMenu;
  }
  // Each item carries all the click needs: the grid, the footer, and the aggregate's number as its
  // Tag. The menu owns the items.
  auto AddItem = [&](const String& Caption, Integer Tag) {
    auto* Item = new TDBGridEhMenuItem(PopupMenu);
    Item->SetCaption(Caption);
    Item->Grid = this;
    Item->TagObject = Footer;
    Item->SetTag(Tag);
    Item->OnClick = [this](TObject* Sender) { FooterPopupMenuItemClick(Sender); };
    PopupMenu->Items()->Add(Item);
  };
  // The separator's Tag of -1 is what FooterPopupMenuItemClick turns away. A menu that starts
  // empty gets no leading line.
  if (PopupMenu->Items()->Count() > 0)
    AddItem(QStringLiteral("-"), -1);
  TGridLibLanguageConsts* Texts = GridLibLanguageConsts();
  const std::pair<String, TFooterValueType> Items[] = {
    {Texts->PivotSumFunctionSum(), fvtSum},
    {Texts->PivotSumFunctionCount(), fvtCount},
    {Texts->PivotSumFunctiontAvg(), fvtAvg},
  };
  // A numeric column gets sum, count and average here, a text column only count. The item just
  // added is the last one, and it is checked when the footer already has that aggregate.
  for (const auto& [Caption, Type] : Items)
    if (CanApplyFooterAggregate(Column, Type)) {
      AddItem(Caption, Integer(Type));
      PopupMenu->Items()->Items(PopupMenu->Items()->Count() - 1)->SetChecked(Footer->ValueType() == Type);
    }
  AddItem(Texts->PivotSumFunctionNon(), Integer(fvtNon));
}

// Turns the item's Tag back into the footer's value type. Items of another grid and separators are
// ignored, which matters because copies of these items can stand in a menu shared by the process.
void TCustomDBGridEh::FooterPopupMenuItemClick(TObject* Sender)
{
  auto* Item = dynamic_cast<TDBGridEhMenuItem*>(Sender);
  if (!Item || Item->Grid != this || Item->Tag() < 0)
    return;
  if (auto* Footer = dynamic_cast<TColumnFooterEh*>(Item->TagObject))
    Footer->SetValueType(TFooterValueType(Item->Tag()));
}

// ---------------------------------------------------------------------------
// The aggregate menu of a group footer cell.

bool TColumnEh::CanApplyAggregateFunction(TGroupFooterValueTypeEh FooterValueType) const
{
  // A column without a field takes no aggregate. Sum also accepts a boolean field, average does
  // not; maximum, minimum and count go with whatever type the field has. The empty type answers
  // false since BuildGroupFooterPopupMenu adds that item itself, whatever the column.
  TField* F = Field();
  if (!F)
    return false;
  switch (FooterValueType) {
  case gfvSumEh: return IsNumericFieldEh(F) || F->DataType() == ftBoolean;
  case gfvAvgEh: return IsNumericFieldEh(F);
  case gfvNonEh: return false;
  default: return true;
  }
}

// The footer item under the cell when its footer lets the user choose.
TGridDataGroupFooterColumnItemEh* TCustomDBGridEh::CustomizableGroupFooterItem(const TDBGridEhCellPopupInfo& Info)
{
  // The node is set by DoContextPopup for data rows under grouping. AreaCell.X serves as the index
  // into the footer's column items, hence the check against both ends before GetItem.
  TGroupDataTreeNodeEh* Node = Info.GroupDataNode;
  if (!Node || Node->NodeType() != dntDataGroupFooterEh || !Node->DataGroupFooter() || Info.AreaCell.X < 0)
    return nullptr;
  TGridDataGroupFooterColumnItemsEh* Items = Node->DataGroupFooter()->ColumnItems();
  if (Info.AreaCell.X >= Items->Count())
    return nullptr;
  TGridDataGroupFooterColumnItemEh* Item = Items->GetItem(Info.AreaCell.X);
  return Item->RunTimeCustomizable() ? Item : nullptr;
}

// Treats PopupMenu as BuildFooterPopupMenu does: null gets the grid's own reused menu, a given
// menu is added to. A text field is offered Max, Min, Count and (Empty).
void TCustomDBGridEh::BuildGroupFooterPopupMenu(TGridDataGroupFooterColumnItemEh* FooterColumnItem,
                                                TPopupMenu*& PopupMenu)
{
  if (!PopupMenu) {
    if (!FGroupFooterPopupMenu)
      FGroupFooterPopupMenu = new TPopupMenu(this);
    FGroupFooterPopupMenu->Items()->Clear();
    PopupMenu = FGroupFooterPopupMenu;
  }
  TPopupMenu* Menu = PopupMenu;
  auto AddItem = [&](const char* Caption, Integer Tag) {
    auto* Item = new TDBGridEhIndicatorTitleMenuItemEh(Menu);
    Item->SetCaption(QString::fromLatin1(Caption));
    Item->Grid = this;
    Item->TagObject = FooterColumnItem;
    Item->SetTag(Tag);
    Item->OnClick = [this](TObject* Sender) { GroupFooterPopupMenuItemClick(Sender); };
    Menu->Items()->Add(Item);
    return Item;
  };
  if (Menu->Items()->Count() > 0)
    AddItem("-", -1);
  // When the footer item has no TColumnEh behind it, the loop adds nothing and (Empty) is the sole
  // choice.
  auto* Column = dynamic_cast<TColumnEh*>(FooterColumnItem->Column());
  const std::pair<const char*, TGroupFooterValueTypeEh> Items[] = {
    {"Sum", gfvSumEh}, {"Max", gfvMaxEh}, {"Min", gfvMinEh}, {"Count", gfvCountEh}, {"Average", gfvAvgEh},
  };
  for (const auto& [Caption, Type] : Items)
    if (Column && Column->CanApplyAggregateFunction(Type))
      AddItem(Caption, Integer(Type))->SetChecked(FooterColumnItem->ValueType() == Type);
  AddItem("(Empty)", Integer(gfvNonEh))->SetChecked(FooterColumnItem->ValueType() == gfvNonEh);
}

// Like FooterPopupMenuItemClick, but for group footer items; the Tag is read as a group footer
// value type, a different enumeration.
void TCustomDBGridEh::GroupFooterPopupMenuItemClick(TObject* Sender)
{
  auto* Item = dynamic_cast<TDBGridEhIndicatorTitleMenuItemEh*>(Sender);
  if (!Item || Item->Grid != this || Item->Tag() < 0)
    return;
  if (auto* FooterItem = dynamic_cast<TGridDataGroupFooterColumnItemEh*>(Item->TagObject))
    FooterItem->SetValueType(TGroupFooterValueTypeEh(Item->Tag()));
}

// The way in for the grid's own code: a behaviour object may replace the choice, and without one
// the grid decides.
TPopupMenu* TCustomDBGridEh::GetCellPopupMenu(const TDBGridEhCellPopupInfo& Info)
{
  return FCenter ? FCenter->GetCellPopupMenu(this, Info) : InternalGetCellPopupMenu(Info);
}

// Works in two ways. Without BuildMenuOnPopup it returns the first menu found, in the order group
// footer, footer, title, title parameters, column, grid, indicator title. With it, the title,
// column or grid menu is copied into the process's menu and the footer and indicator items are
// added there, so the result is never null.
TPopupMenu* TCustomDBGridEh::InternalGetCellPopupMenu(const TDBGridEhCellPopupInfo& Info)
{
  TPopupMenu* Menu = nullptr;
  const bool Build = FPopupMenuParams->BuildMenuOnPopup();
  // Under BuildMenuOnPopup the footer items come later from BuildCellPopupMenu; making them here
  // too would show them twice.
  if (!Build) {
    if (TGridDataGroupFooterColumnItemEh* Item = CustomizableGroupFooterItem(Info))
      BuildGroupFooterPopupMenu(Item, Menu);
    else if (TColumnFooterEh* Footer = CustomizableFooter(Info))
      BuildFooterPopupMenu(Footer, Info.Column, Menu);
  }
  if (!Menu && Info.Column) {
    if (Info.AreaType.VertType == vctTitleEh) {
      Menu = Info.Column->Title()->PopupMenu();
      if (!Menu)
        Menu = FTitleParams->PopupMenu();
    }
    if (!Menu)
      Menu = Info.Column->PopupMenu();
  }
  if (!Menu)
    Menu = PopupMenu();
  // The indicator title menu is the last resort here, used when no other menu was found.
  if (!Menu && !Build && FPopupMenuParams->UseIndicatorMenu())
    BuildIndicatorTitleMenuOf(Menu);
  if (!Build)
    return Menu;
  TPopupMenuEh* Global = DBGridEhGlobalPopupMenu();
  // All grids share this menu, so what one call returns holds only until the next call empties it.
  Global->Items()->Clear();
  if (Menu)
    CopyPopupMenuItemsEh(Menu, Global, 0, true);
  BuildCellPopupMenu(Global, Info);
  return Global;
}

void TCustomDBGridEh::BuildCellPopupMenu(TPopupMenu* PopupMenu, const TDBGridEhCellPopupInfo& Info)
{
  if (FCenter)
    FCenter->BuildCellPopupMenu(this, PopupMenu, Info);
  else
    InternalBuildCellPopupMenu(PopupMenu, Info);
}

// Expects an existing menu. The pointer is passed by value, so a menu that the builders set for a
// null one would not reach the caller.
void TCustomDBGridEh::InternalBuildCellPopupMenu(TPopupMenu* PopupMenu, const TDBGridEhCellPopupInfo& Info)
{
  if (TGridDataGroupFooterColumnItemEh* Item = CustomizableGroupFooterItem(Info))
    BuildGroupFooterPopupMenu(Item, PopupMenu);
  else if (TColumnFooterEh* Footer = CustomizableFooter(Info))
    BuildFooterPopupMenu(Footer, Info.Column, PopupMenu);
  if (FPopupMenuParams->UseIndicatorMenu())
    BuildIndicatorTitleMenuOf(PopupMenu);
}

// The form's indicator title menu, else the grid's own: taken whole when
// none is chosen yet (an empty one is none), else its items added.
void TCustomDBGridEh::BuildIndicatorTitleMenuOf(TPopupMenu*& PopupMenu)
{
  // A handler replaces the default completely. It gets the pointer by reference and may fill the
  // menu given or put in another.
  if (OnBuildIndicatorTitleMenu) {
    OnBuildIndicatorTitleMenu(this, PopupMenu);
    return;
  }
  TPopupMenu* Own = nullptr;
  DefaultBuildIndicatorTitleMenu(Own);
  // Copying a menu into itself would double its items, so the grid's own menu is left alone when
  // it is already the chosen one.
  if (!Own || Own == PopupMenu || Own->Items()->Count() == 0)
    return;
  if (!PopupMenu)
    PopupMenu = Own;
  else
    CopyPopupMenuItemsEh(Own, PopupMenu, PopupMenu->Items()->Count(), false);
}

void TCustomDBGridEh::DoContextPopup(TPoint MousePos, bool& Handled)
{
  TDBGridEhCellPopupInfo Info;
  // The position (-1, -1) stands for the menu key. The current cell is used and the menu opens at
  // its middle: a cell from 100 to 180 across and 40 to 60 down gives (140, 50).
  if (MousePos.X == -1 && MousePos.Y == -1) {
    Info.Cell = TGridCoord{Col(), Row()};
    const TRect R = CalcCellRect(Col(), Row());
    MousePos = TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  } else {
    Info.Cell = MouseCoord(MousePos.X, MousePos.Y);
  }
  Info.MousePos = MousePos;
  // Outside the cells Info keeps its defaults; with no column or group node set, the choice falls
  // through to the grid's own menu.
  if (Info.Cell.X >= 0 && Info.Cell.Y >= 0) {
    const TRect R = CalcCellRect(Info.Cell.X, Info.Cell.Y);
    Info.InCellMousePos = TPoint(MousePos.X - R.Left, MousePos.Y - R.Top);
    Integer AreaCol = 0, AreaRow = 0;
    Info.AreaType = GetCellAreaType(Info.Cell.X, Info.Cell.Y, AreaCol, AreaRow);
    Info.AreaCell = TGridCoord{AreaCol, AreaRow};
    if (Info.AreaType.HorzType == hctDataEh)
      Info.Column = GridColumn(Info.Cell.X);
    if (Info.AreaType.VertType == vctDataEh && IsGroupingWorks())
      Info.GroupDataNode = GroupDataNodeOfRow(AreaRow);
  }
  // The menu is chosen before OnContextPopup runs, so under BuildMenuOnPopup the shared menu is
  // already filled even if the handler then takes the click itself.
  TPopupMenu* Menu = GetCellPopupMenu(Info);
  // A false result means that the grid did not outlive the handler, so no member may be touched
  // after it.
  if (OnContextPopup && !RaiseEvent(EventHolds(), OnContextPopup, this, MousePos, Handled))
    return;
  if (Handled || !Menu || !Menu->AutoPopup())
    return;
  // Captures and tracking in progress are cancelled before the menu takes over the mouse.
  SendCancelMode(this);
  Menu->SetPopupComponent(this);
  const TPoint P = ClientToScreen(MousePos);
  // Set before Popup, which comes last so that nothing of the grid is used once the menu has run.
  Handled = true;
  Menu->Popup(P.X, P.Y);
}

// The grid chooses its menu itself, after the cell has taken the click.
void TCustomDBGridEh::WMRButtonUp(TMessage& Message)
{
  inherited::WMRButtonUp(Message);
  TWMMouse W(Message);
  bool Handled = false;
  DoContextPopup(W.Pos(), Handled);
}
