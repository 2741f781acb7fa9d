// DBGridEhGroupingFooters.cpp: the group footers of a grid's grouping,
// their column items and the aggregates they keep.

#include "gridlib/dbgrid/DBGridEhGrouping.h"

#include "gridlib/axisgrid/DBAxisGridsEh.h"
#include "gridlib/foundation/ExactSumEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "platform/data/DB.h"
#include "platform/rtl/ScopeExit.h"
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>

namespace {

// A Boolean adds as 1 when true: a sum over a Boolean column counts the
// true values instead of going negative or failing.
Variant GroupingSummand(const Variant& V)
{
  if (V.VType() == varBoolean)
    return Variant(Integer(V.AsBoolean() ? 1 : 0));
  // Anything else, Null included, comes back unchanged, so callers have to deal with Null
  // themselves.
  return V;
}

} // namespace

// The value types without a prefix (none, static text, custom) get an empty string, so the result
// can be put before the text without a test.
String GroupFooterFunctionPrefixEh(TGroupFooterValueTypeEh ValueType)
{
  switch (ValueType) {
  case gfvSumEh: return QStringLiteral("Sum = ");
  case gfvAvgEh: return QStringLiteral("Avg = ");
  case gfvCountEh: return QStringLiteral("Cnt = ");
  case gfvMaxEh: return QStringLiteral("Max = ");
  case gfvMinEh: return QStringLiteral("Min = ");
  default: return String();
  }
}

// ---------------------------------------------------------------------------
// Footer column items.

TGridDataGroupFooterColumnItemEh::TGridDataGroupFooterColumnItemEh(TCollection* Collection)
  : TCollectionItem(Collection), FFont(std::make_unique<TFont>())
{
  // The callback captures this, which works because the item owns the font it is attached to.
  FollowOwnFont(FFont.get(), FParentFont, [this] { DrawParamsChanged(); });
}

// Null for an item that stands in no collection, as the ones made by KeepLeftItem do. The setters
// and getters here therefore test the result before using it.
TGridDataGroupFooterEh* TGridDataGroupFooterColumnItemEh::Footer() const
{
  auto* Items = static_cast<TGridDataGroupFooterColumnItemsEh*>(Collection());
  return Items ? Items->Footer() : nullptr;
}

// Copies the settings but not the column or the field name, which tie an item to its place in a
// footer. The source's fields are read directly rather than through Color() or Font(), since those
// would return the parent's values and turn inherited settings into the item's own.
void TGridDataGroupFooterColumnItemEh::Assign(TPersistent* Source)
{
  auto* S = dynamic_cast<TGridDataGroupFooterColumnItemEh*>(Source);
  if (!S) {
    inherited::Assign(Source);
    return;
  }
  SetAlignment(S->FAlignment);
  FColor = S->FColor;
  SetDisplayFormat(S->FDisplayFormat);
  FFont->Assign(S->FFont.get());
  FParentColor = S->FParentColor;
  // Set after the font has been copied, so the flag that stands at the end is the source's,
  // whatever the change of the font did to it.
  FParentFont = S->FParentFont;
  SetValueType(S->FValueType);
  FShowFunctionName = S->FShowFunctionName;
  FShowFunctionNameStored = S->FShowFunctionNameStored;
  FRunTimeCustomizable = S->FRunTimeCustomizable;
  FRunTimeCustomizableStored = S->FRunTimeCustomizableStored;
  DrawParamsChanged();
}

void TGridDataGroupFooterColumnItemEh::SetAlignment(TAlignment Value)
{
  if (Value == FAlignment)
    return;
  FAlignment = Value;
  DrawParamsChanged();
}

// The item's own color counts only when the parent flag is off or there is no footer to ask.
// Footer()->Color() may in turn pass the question on to the level or the grouping.
TColor TGridDataGroupFooterColumnItemEh::Color() const
{
  if (FParentColor && Footer())
    return Footer()->Color();
  return FColor;
}

void TGridDataGroupFooterColumnItemEh::SetColor(TColor Value)
{
  // While the item follows its parent, even a color equal to FColor has to go through, because
  // setting it also ends the following.
  if (!FParentColor && Value == FColor)
    return;
  FColor = Value;
  FParentColor = false;
  DrawParamsChanged();
}

void TGridDataGroupFooterColumnItemEh::SetParentColor(bool Value)
{
  if (Value == FParentColor)
    return;
  FParentColor = Value;
  DrawParamsChanged();
}

TFont* TGridDataGroupFooterColumnItemEh::Font() const
{
  if (FParentFont && Footer())
    return Footer()->Font();
  return FFont.get();
}

void TGridDataGroupFooterColumnItemEh::SetFont(TFont* Value)
{
  FFont->Assign(Value);
  FParentFont = false;
  DrawParamsChanged();
}

void TGridDataGroupFooterColumnItemEh::SetParentFont(bool Value)
{
  if (Value == FParentFont)
    return;
  // A description being read brings its own font after this.
  TGridDataGroupsEh* Groups = Footer() && Footer()->FootersCollection() ? Footer()->FootersCollection()->GetMasterGroups()
                                                                       : nullptr;
  // On leaving the parent's font the item starts from the footer's current one, so its look stays
  // the same until somebody changes the font. During loading the copy is skipped, as it would be
  // made for nothing.
  if (!Value && Footer() && !(Groups && Groups->GridLoading()))
    FFont->Assign(Footer()->Font());
  FParentFont = Value;
  DrawParamsChanged();
}

void TGridDataGroupFooterColumnItemEh::SetDisplayFormat(const String& Value)
{
  if (Value == FDisplayFormat)
    return;
  FDisplayFormat = Value;
  DrawParamsChanged();
}

void TGridDataGroupFooterColumnItemEh::SetValueType(TGroupFooterValueTypeEh Value)
{
  if (Value == FValueType)
    return;
  FValueType = Value;
  // The type decides what the aggregates hold, so the kept values have to be worked out again. A
  // redraw, enough for a format or a color, would show results of the old type.
  ValuesChanged();
}

void TGridDataGroupFooterColumnItemEh::SetText(const String& Value)
{
  if (Value == FText)
    return;
  FText = Value;
  // Static text is kept as the aggregate value itself (see AggregateFieldValue), so a new text
  // counts as a change of values.
  ValuesChanged();
}

// The stored flag tells whether the item has its own setting. Without it the footer is asked on
// each call, so a later change there is seen here at once.
bool TGridDataGroupFooterColumnItemEh::ShowFunctionName() const
{
  if (FShowFunctionNameStored || !Footer())
    return FShowFunctionName;
  return Footer()->ShowFunctionName();
}

void TGridDataGroupFooterColumnItemEh::SetShowFunctionName(bool Value)
{
  // An equal value is skipped only when it is already the item's own. Otherwise the call still has
  // to turn an inherited setting into a stored one.
  if (FShowFunctionNameStored && Value == FShowFunctionName)
    return;
  FShowFunctionNameStored = true;
  FShowFunctionName = Value;
  DrawParamsChanged();
}

void TGridDataGroupFooterColumnItemEh::SetShowFunctionNameStored(bool Value)
{
  if (Value == FShowFunctionNameStored)
    return;
  FShowFunctionNameStored = Value;
  // Either way the field takes the footer's present setting. Turning the flag on thus freezes what
  // was shown until now, and turning it off drops the item's own choice.
  FShowFunctionName = Footer() ? Footer()->ShowFunctionName() : false;
  ValuesChanged();
}

bool TGridDataGroupFooterColumnItemEh::RunTimeCustomizable() const
{
  if (FRunTimeCustomizableStored || !Footer())
    return FRunTimeCustomizable;
  return Footer()->RunTimeCustomizable();
}

void TGridDataGroupFooterColumnItemEh::SetRunTimeCustomizable(bool Value)
{
  FRunTimeCustomizableStored = true;
  FRunTimeCustomizable = Value;
}

// Not stored: the footer's setting again.
void TGridDataGroupFooterColumnItemEh::SetRunTimeCustomizableStored(bool Value)
{
  if (Value == FRunTimeCustomizableStored)
    return;
  FRunTimeCustomizableStored = Value;
  FRunTimeCustomizable = Footer() ? Footer()->RunTimeCustomizable() : false;
}

TField* TGridDataGroupFooterColumnItemEh::Field() const
{
  return FColumn ? FColumn->Field() : nullptr;
}

// A change of looks goes from the item to its footer, then to the footer collection, and from
// there to the group level or the grouping that owns it.
void TGridDataGroupFooterColumnItemEh::DrawParamsChanged()
{
  if (Footer())
    Footer()->DrawParamsChanged();
}

// A change of values takes the route through the item collection and the footer, and ends in
// FooterValuesChanged of the master grouping, for level footers too.
void TGridDataGroupFooterColumnItemEh::ValuesChanged()
{
  if (auto* Items = static_cast<TGridDataGroupFooterColumnItemsEh*>(Collection()))
    Items->ValuesChanged();
}

// A node keeps its footer values by item index, so an item reads the slot that matches its place
// in the collection. Without a node the result is Empty.
Variant TGridDataGroupFooterColumnItemEh::AggrValue(TGroupDataTreeNodeEh* FooterNode) const
{
  if (!FooterNode || Index() > FooterNode->FooterValueCount())
    return Variant();
  return FooterNode->GetFooterValues(Index());
}

// Walks from item to footer to footer collection to grouping and gives null as soon as one link is
// missing. The three handler calls below rely on this for items that stand alone.
static TGridDataGroupsEh* MasterGroupsOf(const TGridDataGroupFooterColumnItemEh* Item)
{
  TGridDataGroupFooterEh* Footer = Item->Footer();
  TGridDataGroupFootersEh* Footers = Footer ? Footer->FootersCollection() : nullptr;
  return Footers ? Footers->GetMasterGroups() : nullptr;
}

// True means that a handler has dealt with the value and the built-in aggregation must be left
// out. Handlers are not asked while the grid is loading.
bool TGridDataGroupFooterColumnItemEh::CheckCustomAggregateValue(Variant& AValue, TGroupDataTreeNodeEh* Node)
{
  TGridDataGroupsEh* Groups = MasterGroupsOf(this);
  if (!Groups || Groups->GridLoading())
    return false;
  return Groups->CustomAggregateValue(this, AValue, Node);
}

bool TGridDataGroupFooterColumnItemEh::CheckCustomFinalizeValue(Variant& AValue)
{
  TGridDataGroupsEh* Groups = MasterGroupsOf(this);
  if (!Groups || Groups->GridLoading())
    return false;
  return Groups->CustomFinalizeValue(this, AValue);
}

bool TGridDataGroupFooterColumnItemEh::CheckCustomConvertToDisplayText(Variant& AValue, String& DisplayValue)
{
  TGridDataGroupsEh* Groups = MasterGroupsOf(this);
  if (!Groups || Groups->GridLoading())
    return false;
  return Groups->CustomConvertToDisplayText(this, AValue, DisplayValue);
}

// Adds the current value of the column's field. An item without a column or field adds Null, which
// starts an aggregate but does not change a sum, count, average or extreme already begun.
void TGridDataGroupFooterColumnItemEh::AggregateValue(Variant& AValue, TGroupDataTreeNodeEh* Node)
{
  TField* F = Field();
  AggregateFieldValue(AValue, F ? F->AsVariant() : Null, Node);
}

// Takes one value into the running aggregate AValue, which the caller keeps between calls. Empty
// means nothing has been added yet, while Null means that values came but none of them counted.
// FinalizeValue must run once after the last value, since an average is still a pair of sum and
// count until then.
void TGridDataGroupFooterColumnItemEh::AggregateFieldValue(Variant& AValue, const Variant& V,
                                                           TGroupDataTreeNodeEh* Node, bool AskHandlers)
{
  // A handler that returns true replaces the whole step for this value, the starting case
  // included. With AskHandlers false only the built-in rules apply.
  if (AskHandlers && FValueType != gfvNonEh && CheckCustomAggregateValue(AValue, Node))
    return;
  // The first value sets up the aggregate instead of being added to it. A leading Null is stored
  // as Null for sum, maximum and minimum, and as 0 for the count, so this branch is not taken
  // again for the next value.
  if (AValue.IsEmpty()) {
    switch (FValueType) {
    case gfvNonEh: AValue = Null; break;
    case gfvSumEh: AValue = GroupingSummand(V); break;
    case gfvMaxEh:
    case gfvMinEh: AValue = V; break;
    case gfvAvgEh:
      // Element 0 is the running sum and element 1 the number of values that are not Null. The
      // values 4, Null, 8 give {4, 1}, then no change, then {12, 2}, which FinalizeValue turns
      // into 6.
      AValue = VarArrayCreate({0, 1}, varVariant);
      AValue.PutElement(0, GroupingSummand(V));
      AValue.PutElement(1, Variant(Integer(V.IsNull() ? 0 : 1)));
      break;
    case gfvCountEh: AValue = Variant(Integer(V.IsNull() ? 0 : 1)); break;
    case gfvStaticTextEh: AValue = Variant(FText); break;
    case gfvCustomEh: AValue = Variant(QStringLiteral("Custom")); break;
    }
    return;
  }
  if (FValueType == gfvNonEh) {
    AValue = Variant(String());
    return;
  }
  if (FValueType == gfvStaticTextEh) {
    AValue = Variant(FText);
    return;
  }
  if (FValueType == gfvCustomEh) {
    AValue = Variant(QStringLiteral("Custom"));
    return;
  }
  // Null values leave a running aggregate alone. This is why the count covers only values that are
  // present, and why an average divides by those and not by the number of rows.
  if (V.IsNull() || V.IsEmpty())
    return;
  switch (FValueType) {
  case gfvSumEh:
    // A number adds as it is, without a copy of it made first.
    AValue = V.VType() == varBoolean ? TExactSumEh::AddTo(AValue, GroupingSummand(V)) : TExactSumEh::AddTo(AValue, V);
    break;
  case gfvAvgEh: {
    // A reference into the array, so the assignment below changes the aggregate in place.
    Variant& Sum = AValue[0];
    Sum = TExactSumEh::AddTo(Sum, GroupingSummand(V));
    Variant& Count = AValue[1];
    Count = Variant(Count.AsInteger() + 1);
    break;
  }
  case gfvCountEh: AValue = Variant(AValue.AsInteger() + 1); break;
  case gfvMaxEh:
    // The Null test lets the first real value replace a leading Null. For Null, 3, 7, 5 the
    // maximum goes Null, 3, 7 and stays 7. On a tie the earlier value is kept.
    if (AValue.IsNull() || CompareVarValuesEh(AValue, V) == vrLessThan)
      AValue = V;
    break;
  case gfvMinEh:
    if (AValue.IsNull() || CompareVarValuesEh(AValue, V) == vrGreaterThan)
      AValue = V;
    break;
  default: break;
  }
}

// Turns a running aggregate into the value to show. A handler that returns true has the last word,
// and the built-in step is then skipped.
void TGridDataGroupFooterColumnItemEh::FinalizeValue(Variant& AValue)
{
  if (FValueType == gfvNonEh || CheckCustomFinalizeValue(AValue))
    return;
  // The array test leaves an average alone that is not a pair, such as one still Empty or one that
  // a handler built in its own form.
  if (FValueType == gfvAvgEh && AValue.IsArray()) {
    const Integer Count = AValue.GetElement(1).AsInteger();
    const Variant Sum = AValue.GetElement(0);
    // No value that is not Null: no average rather than a division by zero.
    AValue = TExactSumEh::AverageOf(Sum, Count);
  } else if (FValueType == gfvCountEh && AValue.IsEmpty()) {
    // With no value ever added the count is still Empty, and it has to read as 0 rather than as
    // blank.
    AValue = Variant(Integer(0));
  }
}

String TGridDataGroupFooterColumnItemEh::ConvertToDisplayText(const Variant& AValue)
{
  // Handlers get a copy they may change, as the caller's value is const. If a handler changes it
  // but returns false, the code below goes on with the changed value.
  Variant Value = AValue;
  String Result;
  // Text supplied by a handler is returned as it is, without the function prefix.
  if (FValueType != gfvNonEh && CheckCustomConvertToDisplayText(Value, Result))
    return Result;
  TField* F = Field();
  const String ColumnFormat = FColumn ? FColumn->DisplayFormat() : String();
  // Boolean fields are kept out because their sums and averages are numbers: true, true, false
  // adds up to 2, which is not a value of the field.
  if (F && F->DataType() != ftBoolean) {
    switch (FValueType) {
    case gfvSumEh:
    case gfvMaxEh:
    case gfvMinEh:
    case gfvAvgEh: Result = TotalDisplayTextEh(Value, F, FDisplayFormat, ColumnFormat, FValueType == gfvAvgEh); break;
    default: Result = VarToStr(Value); break;
    }
  } else if (FValueType == gfvAvgEh && !Value.IsNull() && !Value.IsEmpty()) {
    // An average over a Boolean column, or over a column without a field, can have a fraction, so
    // it still goes through the number formatting, only without a field to guide it.
    Result = TotalDisplayTextEh(Value, nullptr, FDisplayFormat, ColumnFormat, true);
  } else {
    Result = VarToStr(Value);
  }
  // The range test relies on the function types standing together in the enum, from gfvSumEh to
  // gfvMinEh. A new function type belongs between these two, and needs its own case in
  // GroupFooterFunctionPrefixEh.
  if (ShowFunctionName() && FValueType >= gfvSumEh && FValueType <= gfvMinEh)
    Result = GroupFooterFunctionPrefixEh(FValueType) + Result;
  return Result;
}

// ---------------------------------------------------------------------------
// Footer column item collections.

TGridDataGroupFooterColumnItemsEh::TGridDataGroupFooterColumnItemsEh(TGridDataGroupFooterEh* Owner, TClass ItemClass)
  : TCollection(ItemClass), FOwner(Owner)
{
}

TPersistent* TGridDataGroupFooterColumnItemsEh::GetOwner() const { return FOwner; }

// Compares column pointers without following them. The result is -1 when no item belongs to the
// column.
Integer TGridDataGroupFooterColumnItemsEh::ItemIndexByColumn(TAxisBarEh* Column) const
{
  for (Integer I = 0; I < Count(); ++I)
    if (GetItem(I)->Column() == Column)
      return I;
  return -1;
}

void TGridDataGroupFooterColumnItemsEh::Assign(TPersistent* Source)
{
  auto* S = dynamic_cast<TGridDataGroupFooterColumnItemsEh*>(Source);
  if (!S) {
    inherited::Assign(Source);
    return;
  }
  // The guard closes the update even if copying an item throws, so the collection cannot be left
  // in its updating state.
  BeginUpdate();
  ScopeExit End([&] { EndUpdate(); });
  // Items are matched by position and only as far as both sides have them. None are added or
  // removed, since their number follows the grid's columns and is the business of
  // UpdateColumnItems.
  for (Integer I = 0; I < S->Count() && I < Count(); ++I)
    GetItem(I)->Assign(S->GetItem(I));
}

void TGridDataGroupFooterColumnItemsEh::ValuesChanged()
{
  if (FOwner)
    FOwner->ValuesChanged();
}

// ---------------------------------------------------------------------------
// Footers.

String TGridDataGroupFooterColumnItemEh::DisplayName() const
{
  if (!FColumn || FColumn->FieldName().isEmpty() || !Footer())
    return inherited::DisplayName();
  // For a grid named Grid1, the first footer of the grouping and the field Amount, this gives
  // Grid1.DataGrouping.Footers[0][Amount].
  return Footer()->DisplayName() + QStringLiteral("[") + FColumn->FieldName() + QStringLiteral("]");
}

String TGridDataGroupFooterEh::DisplayName() const
{
  TGridDataGroupFootersEh* Footers = FootersCollection();
  TGridDataGroupsEh* Groups = Footers ? Footers->GetMasterGroups() : nullptr;
  if (!Groups)
    return inherited::DisplayName();
  String Result = Groups->GridName() + QStringLiteral(".DataGrouping");
  // Footers of a group level get no index part, so their name ends after .DataGrouping.
  if (!Footers->GroupLevel())
    Result += QStringLiteral(".Footers[") + QString::number(Index()) + QStringLiteral("]");
  return Result;
}

TGridDataGroupFooterEh::TGridDataGroupFooterEh(TCollection* Collection)
  : TCollectionItem(Collection),
    FColumnItems(std::make_unique<TGridDataGroupFooterColumnItemsEh>(
      this, TGridDataGroupFooterColumnItemEh::StaticClass())),
    FFont(std::make_unique<TFont>())
{
  FollowOwnFont(FFont.get(), FParentFont, [this] { DrawParamsChanged(); });
  TGridDataGroupFootersEh* Footers = FootersCollection();
  // A new footer gets one item for each grid column right away. While the grid is loading this is
  // left out, as the columns may not all be there yet.
  if (TGridDataGroupsEh* Groups = Footers ? Footers->GetMasterGroups() : nullptr) {
    if (!Groups->GridLoading())
      UpdateColumnItems(Groups->GridColumns());
  }
  if (Footers)
    Footers->VisibleFootersChanged();
}

TGridDataGroupFooterEh::~TGridDataGroupFooterEh()
{
  // Fetched first, because once SetCollection(nullptr) has run the footer can no longer find its
  // collection.
  TGridDataGroupFootersEh* Footers = FootersCollection();
  FColumnItems.reset();
  // The footers left are made again, which runs the grid's handlers.
  RunReportingErrors(this, [&] { SetCollection(nullptr); });
  // Must come after the footer has left the collection. The list of visible footers holds plain
  // pointers, and rebuilding it earlier would put this dying footer back in.
  if (Footers)
    RunReportingErrors(this, [&] { Footers->VisibleFootersChanged(); });
}

TGridDataGroupFootersEh* TGridDataGroupFooterEh::FootersCollection() const
{
  return static_cast<TGridDataGroupFootersEh*>(Collection());
}

// The source's fields are copied as they are, with their parent and stored flags, so a setting
// that was inherited there is inherited here too.
void TGridDataGroupFooterEh::Assign(TPersistent* Source)
{
  auto* S = dynamic_cast<TGridDataGroupFooterEh*>(Source);
  if (!S) {
    inherited::Assign(Source);
    return;
  }
  FColor = S->FColor;
  FFont->Assign(S->FFont.get());
  // Goes through the setter because a change of visibility has to rebuild the collection's list of
  // visible footers.
  SetVisible(S->FVisible);
  FColumnItems->Assign(S->FColumnItems.get());
  FParentColor = S->FParentColor;
  FParentFont = S->FParentFont;
  FShowFunctionName = S->FShowFunctionName;
  FShowFunctionNameStored = S->FShowFunctionNameStored;
  FRunTimeCustomizable = S->FRunTimeCustomizable;
  FRunTimeCustomizableStored = S->FRunTimeCustomizableStored;
  DrawParamsChanged();
}

// The footer's own color comes first, then the default of the group level that owns the
// collection, then that of the grouping. A footer without either falls back to its own field.
TColor TGridDataGroupFooterEh::Color() const
{
  if (!FParentColor)
    return FColor;
  TGridDataGroupFootersEh* Footers = FootersCollection();
  if (Footers && Footers->GroupLevel())
    return Footers->GroupLevel()->DefaultFooterColor();
  if (Footers && Footers->GetMasterGroups())
    return Footers->GetMasterGroups()->DefaultFooterColor();
  return FColor;
}

void TGridDataGroupFooterEh::SetColor(TColor Value)
{
  FColor = Value;
  FParentColor = false;
  DrawParamsChanged();
}

void TGridDataGroupFooterEh::SetParentColor(bool Value)
{
  if (Value == FParentColor)
    return;
  FParentColor = Value;
  DrawParamsChanged();
}

// Looks in the same order as Color(). The font returned may belong to the level or the grouping,
// so callers must not take it for the footer's own.
TFont* TGridDataGroupFooterEh::Font() const
{
  if (!FParentFont)
    return FFont.get();
  TGridDataGroupFootersEh* Footers = FootersCollection();
  if (Footers && Footers->GroupLevel())
    return Footers->GroupLevel()->DefaultFooterFont();
  if (Footers && Footers->GetMasterGroups())
    return Footers->GetMasterGroups()->DefaultFooterFont();
  return FFont.get();
}

void TGridDataGroupFooterEh::SetFont(TFont* Value)
{
  FFont->Assign(Value);
  FParentFont = false;
  DrawParamsChanged();
}

void TGridDataGroupFooterEh::SetParentFont(bool Value)
{
  if (Value == FParentFont)
    return;
  FParentFont = Value;
  DrawParamsChanged();
}

void TGridDataGroupFooterEh::SetVisible(bool Value)
{
  if (Value == FVisible)
    return;
  FVisible = Value;
  // More than a redraw: hiding or showing a footer changes the structure the grid lays out.
  if (TGridDataGroupFootersEh* Footers = FootersCollection())
    Footers->VisibleFootersChanged();
}

void TGridDataGroupFooterEh::SetShowFunctionName(bool Value)
{
  FShowFunctionNameStored = true;
  FShowFunctionName = Value;
  DrawParamsChanged();
}

// Both directions reset the setting to the grouping's default, so a footer that begins to store
// its own value starts from there.
void TGridDataGroupFooterEh::SetShowFunctionNameStored(bool Value)
{
  if (Value == FShowFunctionNameStored)
    return;
  FShowFunctionNameStored = Value;
  FShowFunctionName = DefaultShowFunctionName();
  ValuesChanged();
}

void TGridDataGroupFooterEh::SetRunTimeCustomizable(bool Value)
{
  FRunTimeCustomizableStored = true;
  FRunTimeCustomizable = Value;
}

// Without a grouping to ask the default is false.
bool TGridDataGroupFooterEh::DefaultShowFunctionName() const
{
  TGridDataGroupFootersEh* Footers = FootersCollection();
  TGridDataGroupsEh* Groups = Footers ? Footers->GetMasterGroups() : nullptr;
  return Groups && Groups->FootersDefValues()->ShowFunctionName();
}

bool TGridDataGroupFooterEh::DefaultRunTimeCustomizable() const
{
  TGridDataGroupFootersEh* Footers = FootersCollection();
  TGridDataGroupsEh* Groups = Footers ? Footers->GetMasterGroups() : nullptr;
  return Groups && Groups->FootersDefValues()->RunTimeCustomizable();
}

// Sets an item's settings aside by field name, so that the next UpdateColumnItems can give them to
// a new item for the same field. The copy is made outside any collection and belongs to
// FLeftItems.
void TGridDataGroupFooterEh::KeepLeftItem(TGridDataGroupFooterColumnItemEh* Item)
{
  auto Kept = std::make_unique<TGridDataGroupFooterColumnItemEh>(nullptr);
  Kept->Assign(Item);
  // Set separately, as Assign does not copy the field name and the later match depends on it.
  Kept->SetFieldName(Item->FieldName());
  FLeftItems.push_back(std::move(Kept));
}

// Brings the items in line with the grid's columns, one item for each column in the same order,
// and returns whether anything changed. With items A, B, C and columns C, A, D, first B is
// deleted, then C moves to 0, A is already at 1, and D is inserted at 2.
bool TGridDataGroupFooterEh::UpdateColumnItems(const std::vector<TAxisBarEh*>& Columns)
{
  bool Changed = false;
  // Runs backwards, so a deletion does not shift the items still to be looked at.
  for (Integer I = FColumnItems->Count() - 1; I >= 0; --I) {
    TAxisBarEh* C = FColumnItems->GetItem(I)->Column();
    // The old column pointer is only compared here, never followed, so it does not matter whether
    // that column still exists.
    if (std::find(Columns.begin(), Columns.end(), C) == Columns.end()) {
      FColumnItems->Delete(I);
      Changed = true;
    }
  }
  for (Integer I = 0; I < Integer(Columns.size()); ++I) {
    TAxisBarEh* C = Columns[std::size_t(I)];
    const Integer At = FColumnItems->ItemIndexByColumn(C);
    if (At < 0) {
      auto* Item = static_cast<TGridDataGroupFooterColumnItemEh*>(FColumnItems->Insert(I));
      Item->SetColumn(C);
      Item->SetFieldName(C->FieldName());
      // The match ignores case. Columns without a field name are left out, as they could not be
      // told apart.
      const auto Left = std::find_if(FLeftItems.begin(), FLeftItems.end(), [C](const auto& L) {
        return !C->FieldName().isEmpty() && L->FieldName().compare(C->FieldName(), Qt::CaseInsensitive) == 0;
      });
      if (Left != FLeftItems.end()) {
        Item->Assign(Left->get());
        // Each kept item is used once. A second column on the same field takes the next kept item
        // of that name, if there is one.
        FLeftItems.erase(Left);
      }
      Changed = true;
      continue;
    }
    TGridDataGroupFooterColumnItemEh* Item = FColumnItems->GetItem(At);
    if (At != I) {
      Item->SetIndex(I);
      Changed = true;
    }
    if (Item->FieldName() != C->FieldName()) {
      Item->SetFieldName(C->FieldName());
      Changed = true;
    }
  }
  // Kept settings last for one pass only. Those that found no column are dropped here and do not
  // turn up again later.
  FLeftItems.clear();
  return Changed;
}

void TGridDataGroupFooterEh::DrawParamsChanged()
{
  if (TGridDataGroupFootersEh* Footers = FootersCollection())
    Footers->DrawParamsChanged();
}

void TGridDataGroupFooterEh::ValuesChanged()
{
  if (TGridDataGroupFootersEh* Footers = FootersCollection())
    Footers->FooterValuesChanged();
}

// ---------------------------------------------------------------------------
// Footer collections.

TGridDataGroupFootersEh::TGridDataGroupFootersEh(TPersistent* Owner, TClass FooterClass)
  : TCollection(FooterClass), FOwner(Owner)
{
}

// The footers go while this collection can still hear of them.
TGridDataGroupFootersEh::~TGridDataGroupFootersEh()
{
  // Each footer reports to VisibleFootersChanged as it is destroyed. The flag makes those calls
  // return at once, so the grid is not told of a new structure for every footer cleared.
  FDestroying = true;
  RunReportingErrors(this, [this] { Clear(); });
}

// The owner is either the grouping itself or one of its levels, and both lead to the same
// grouping. Groups() differs in that it gives null for the footers of a level.
TGridDataGroupsEh* TGridDataGroupFootersEh::GetMasterGroups() const
{
  if (auto* Groups = dynamic_cast<TGridDataGroupsEh*>(FOwner))
    return Groups;
  if (auto* Level = dynamic_cast<TGridDataGroupLevelEh*>(FOwner))
    return Level->DataGroups();
  return nullptr;
}

TGridDataGroupsEh* TGridDataGroupFootersEh::Groups() const { return dynamic_cast<TGridDataGroupsEh*>(FOwner); }

TGridDataGroupLevelEh* TGridDataGroupFootersEh::GroupLevel() const
{
  return dynamic_cast<TGridDataGroupLevelEh*>(FOwner);
}

void TGridDataGroupFootersEh::DrawParamsChanged()
{
  // A level is told first, if there is one, as it is the nearer owner. The grouping is addressed
  // directly only for its own footers.
  if (TGridDataGroupLevelEh* Level = GroupLevel())
    Level->DrawParamsChanged();
  else if (TGridDataGroupsEh* G = Groups())
    G->DrawParamsChanged();
}

void TGridDataGroupFootersEh::FooterValuesChanged()
{
  if (TGridDataGroupsEh* G = GetMasterGroups())
    G->FooterValuesChanged();
}

// Rebuilds the list of visible footers in collection order and then reports the new structure. It
// has to run whenever a footer is added, removed, shown or hidden, because the list is not worked
// out on demand.
void TGridDataGroupFootersEh::VisibleFootersChanged()
{
  if (FDestroying)
    return;
  FVisibleFooters.clear();
  for (Integer I = 0; I < Count(); ++I)
    if (GetFooter(I)->Visible())
      FVisibleFooters.push_back(GetFooter(I));
  // Comes last, so that whoever reacts to the change already finds the new list.
  if (TGridDataGroupsEh* G = GetMasterGroups())
    G->FooterStructureChanged();
}

void TGridDataGroupFootersDefValuesEh::Assign(TPersistent* Source)
{
  auto* S = dynamic_cast<TGridDataGroupFootersDefValuesEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  // Both values go through their setters, so the grouping hears of a new ShowFunctionName but not
  // of an equal one.
  SetRunTimeCustomizable(S->FRunTimeCustomizable);
  SetShowFunctionName(S->FShowFunctionName);
}

void TGridDataGroupFootersDefValuesEh::SetShowFunctionName(bool Value)
{
  if (Value == FShowFunctionName)
    return;
  FShowFunctionName = Value;
  // The defaults may stand without a grouping, in which case there is nobody to tell.
  if (FDataGroups)
    FDataGroups->FooterValuesChanged();
}

