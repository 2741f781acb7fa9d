// DBGridEhFilterRow.cpp: column conditions, the filter-row settings, the
// filter text of a grid and the record filter the grid lays on its dataset.
#include "gridlib/dbgrid/DBGridEhFilterRow.h"

#include "gridlib/axisgrid/DBLookupUtilsEh.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/memtable/MemTableEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/FilterExprParser.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Windows.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

using namespace dbgridfilterrow;

#include <algorithm>
#include <utility>

namespace {

// This relies on the order of the enumeration: the operators from foEqual to foNotIn must stay
// together, because a value added between them has its operands recoded between texts and keys.
bool IsCompareOperator(TSTFilterOperatorEh Op) { return Op >= foEqual && Op <= foNotIn; }

// The filter editor whose list is dropped: its rows serve that editor's
// column (the popup list is no child of the editor).
TInplaceFilterEditEh* DroppedFilterEditEh = nullptr;

// The operator a bare value gets in the column: the behaviour object's.
TSTFilterDefaultOperatorEh DefaultOperatorOf(TCustomDBGridEh* Grid, TColumnEh* Column, TSTOperandTypeEh Type)
{
  // Without a grid or a behaviour object fdoAuto is passed on to the expression parser.
  TDBGridEhCenter* C = Grid ? Grid->Center() : nullptr;
  return C ? C->GetSTFilterDefaultOperator(Grid, Column, Type) : fdoAuto;
}

// Each value of an operand, an array's elements one by one.
template <class F>
Variant MapOperandValues(const Variant& Operand, F Map)
{
  // A single value is mapped directly. An array comes back as an array of the same length and
  // order, so an "in" list stays a list: ("Oak", "Elm") may become (3, 7).
  if (!Operand.IsArray())
    return Map(Operand);
  std::vector<Variant> Items = STFilterOperandValuesEh(Operand);
  for (Variant& V : Items)
    V = Map(V);
  return VarArrayOf(Items);
}

bool EndsWithRelationWord(const String& T)
{
  // Such an ending could be read back as the start of a second condition, so GetOperandAsString
  // quotes it. Case does not count, but the space does: "black or" matches, "floor" does not.
  const String U = T.toUpper();
  return U.endsWith(QStringLiteral(" OR")) || U.endsWith(QStringLiteral(" AND")) || U == u"OR" || U == u"AND";
}

TField* LookupFieldOfColumn(TColumnEh* Column)
{
  TField* F = Column ? Column->Field() : nullptr;
  return F && F->FieldKind() == fkLookup ? F : nullptr;
}

} // namespace

TSTFilterDefaultOperatorEh TDBGridEhCenter::GetSTFilterDefaultOperator(TCustomDBGridEh* Grid, TColumnEh* Column,
                                                                       TSTOperandTypeEh OperandType)
{
  (void)Grid;
  // A shown text stands for a key: only the same key matches it.
  if (Column && (Column->LookupActiveEh() || (Column->HasSTFilter() && !Column->STFilter()->KeyField().isEmpty())))
    return fdoEqual;
  // The default branch serves strings and also an operand type that is not known.
  switch (OperandType) {
  case botNumber: return STFilterDefaultNumberOperator();
  case botDateTime: return STFilterDefaultDateTimeOperator();
  case botBoolean: return STFilterDefaultBooleanOperator();
  default: return STFilterDefaultStringOperator();
  }
}

// ---------------------------------------------------------------------------
// TSTColumnFilterEh

TSTColumnFilterEh::TSTColumnFilterEh(TColumnEh* AColumn)
    : FColumn(AColumn), FListLink(std::make_unique<TDataLink>())
{
}

TSTColumnFilterEh::~TSTColumnFilterEh() = default;

void TSTColumnFilterEh::Assign(TPersistent* Source)
{
  // Just the settings are taken over; the condition in force and its text are left as they are.
  if (auto* S = dynamic_cast<TSTColumnFilterEh*>(Source)) {
    FDataField = S->FDataField;
    FKeyField = S->FKeyField;
    FListField = S->FListField;
    SetListSource(S->ListSource());
    SetVisible(S->FVisible);
    return;
  }
  inherited::Assign(Source);
}

TCustomDBGridEh* TSTColumnFilterEh::Grid() const { return FColumn ? FColumn->GetGrid() : nullptr; }

TDataSource* TSTColumnFilterEh::ListSource() const { return FListLink->DataSource(); }

void TSTColumnFilterEh::SetListSource(TDataSource* Value)
{
  FListLink->SetDataSource(Value);
}

// The own list dataset when it is open.
static TDataSet* OwnListDataSet(const TSTColumnFilterEh* F)
{
  // The dataset is returned whether open or closed. Callers that read from it test its activity
  // themselves.
  TDataSource* S = F->ListSource();
  return S ? S->DataSet() : nullptr;
}

void TSTColumnFilterEh::SetVisible(bool Value)
{
  if (Value == FVisible)
    return;
  FVisible = Value;
  if (FColumn)
    FColumn->Changed(false);
}

void TSTColumnFilterEh::Changed()
{
  TCustomDBGridEh* G = Grid();
  if (!G)
    return;
  // An open filter editor is reloaded together with the repaint. If it kept its old text, leaving
  // the editor would write that text back over the new condition.
  G->InvalidateTitle();
  if (G->FilterEdit() && G->FilterEdit()->Visible())
    G->UpdateFilterEdit(true);
}

void TSTColumnFilterEh::SetExpression(const TSTFilterExpressionEh& Value)
{
  // The expression must be stored first, since GetExpressionAsText builds the text from it. The
  // other way round, InternalSetExpressionStr keeps the text as it was typed and derives the
  // expression.
  FExpression = Value;
  FExpressionStr = GetExpressionAsText();
  if (TCustomDBGridEh* G = Grid())
    G->InvalidateTitle();
}

void TSTColumnFilterEh::SetExpressionStr(const String& Value)
{
  InternalSetExpressionStr(Value);
  Changed();
}

void TSTColumnFilterEh::Clear() { SetExpressionStr(String()); }

void TSTColumnFilterEh::SetKeyListValues(const String& AText, const Variant& KeyVals)
{
  // No keys means no condition, not a condition that matches nothing.
  if (KeyVals.IsNull() || KeyVals.IsEmpty()) {
    Clear();
    return;
  }
  TSTFilterExpressionEh E;
  E.ExpressionType = OperandType();
  E.Operator1 = foIn;
  // The foIn operator works on a list, so a single key is wrapped into an array of one.
  E.Operand1 = KeyVals.IsArray() ? KeyVals : VarArrayOf({KeyVals});
  FExpression = E;
  // The text shows what the user picked while the operand holds the keys; it is not parsed again
  // here, so the caller must pass texts that belong to the keys.
  FExpressionStr = QStringLiteral("in (") + AText + u')';
  Changed();
}

void TSTColumnFilterEh::SetKeysFromListValues(TStrings* Strings)
{
  TDataSet* List = OwnListDataSet(this);
  // Without an open list or a list field no text can be turned into a key, and the condition in
  // force stays untouched.
  if (!FListLink->Active() || !List || FListField.isEmpty())
    return;
  // Without a key field the list field serves as its own key, so the texts themselves are looked
  // up and become the operand.
  const String ResultField = FKeyField.isEmpty() ? FListField : FKeyField;
  std::vector<Variant> Keys;
  QStringList Texts;
  for (Integer I = 0; I < Strings->Count(); ++I) {
    const String Text = Strings->Strings(I);
    Variant Key = List->Lookup(FListField, Variant(Text), ResultField);
    // A text the list lacks matches no record, not the empty key.
    if (Key.IsNull() || Key.IsEmpty())
      Key = Unassigned;
    Keys.push_back(Key);
    Texts << QuotedStr(Text);
  }
  // With texts Oak and Elm and keys 3 and 7 the operand is (3, 7) and the shown text is in
  // ('Oak','Elm'). An empty string list passes Null, which clears the condition.
  SetKeyListValues(Texts.join(u','), Keys.empty() ? Variant(Null) : VarArrayOf(Keys));
}

TSTOperandTypeEh TSTColumnFilterEh::OperandType() const
{
  if (!FColumn)
    return botNon;
  // In a lookup column the user types the shown text, so the operand is a string whatever type the
  // key has. The same holds for a column with a pick list and a key list.
  if (FColumn->LookupParams() && FColumn->LookupParams()->LookupActive())
    return botString;
  if (LookupFieldOfColumn(FColumn))
    return botString;
  TSTOperandTypeEh T = botNon;
  if (TField* F = FColumn->Field())
    T = STFilterOperandTypeOfFieldEh(F->DataType());
  if (FColumn->HasKeyList() && FColumn->HasPickList())
    T = botString;
  return T;
}

void TSTColumnFilterEh::InternalSetExpressionStr(const String& Text)
{
  // Parsed into a copy: a text that does not parse leaves the condition in
  // force and the text shown as they were.
  TSTFilterExpressionEh Parsed;
  // The type and the default operator are settled before parsing, as both decide how a bare value
  // is read.
  Parsed.ExpressionType = OperandType();
  const TSTFilterDefaultOperatorEh Default = DefaultOperatorOf(Grid(), FColumn, Parsed.ExpressionType);
  // A value that cannot be read names the column it was typed for.
  String Box;
  if (FColumn) {
    // In a multi-level title the last part names the column: "Price|Net" gives "Net". A blank
    // title falls back to the field's display name, and without a field to the field name.
    Box = FColumn->Title()->Caption().section(u'|', -1).trimmed();
    if (Box.isEmpty())
      Box = FColumn->Field() ? FColumn->Field()->DisplayName() : FColumn->FieldName();
  }
  ParseSTFilterExpressionEh(Text, Parsed, Default, Box);
  // Texts become stored values in two steps, the pick list first and the lookup list second.
  // GetExpressionAsText goes back in the opposite order, and the two must stay mirrored.
  CheckRecodeKeyList(Parsed, true);
  if (ListIsLookup())
    RecodeToKeys(Parsed);
  FExpression = Parsed;
  FExpressionStr = Text;
}

String TSTColumnFilterEh::GetExpressionAsText()
{
  // The work is done on a copy, so the expression in force keeps its keys while the copy is turned
  // into shown texts.
  TSTFilterExpressionEh Shown = FExpression;
  if (ListIsLookup()) {
    Shown.Operand1 = MapOperandValues(Shown.Operand1, [this](const Variant& V) { return KeyToDisplay(V); });
    Shown.Operand2 = MapOperandValues(Shown.Operand2, [this](const Variant& V) { return KeyToDisplay(V); });
  }
  CheckRecodeKeyList(Shown, false);
  return STFilterExpressionToTextEh(Shown);
}

String TSTColumnFilterEh::CurrentDataField() const
{
  // The filter's own setting wins, then the lookup field, then the column's lookup parameters. The
  // other Current methods ask in the same order, so that fields and list fit together. A lookup
  // may name several fields separated by semicolons.
  if (!FDataField.isEmpty())
    return FDataField;
  if (TField* F = LookupFieldOfColumn(FColumn))
    return F->KeyFields();
  if (FColumn && FColumn->LookupParams() && FColumn->LookupParams()->LookupActive())
    return FColumn->LookupParams()->KeyFieldNames();
  return FColumn ? FColumn->FieldName() : String();
}

String TSTColumnFilterEh::CurrentKeyField() const
{
  if (!FKeyField.isEmpty())
    return FKeyField;
  if (TField* F = LookupFieldOfColumn(FColumn))
    return F->LookupKeyFields();
  if (FColumn && FColumn->LookupParams() && FColumn->LookupParams()->LookupActive())
    return FColumn->LookupParams()->LookupKeyFieldNames();
  return String();
}

TDataSet* TSTColumnFilterEh::CurrentListDataSet() const
{
  // A list source that is set ends the search even when it has no dataset. The answer is null
  // then, and the field's own lookup dataset is not used in its place.
  if (ListSource())
    return OwnListDataSet(this);
  if (TField* F = LookupFieldOfColumn(FColumn))
    return F->LookupDataSet();
  if (FColumn && FColumn->LookupParams() && FColumn->LookupParams()->LookupActive())
    return FColumn->LookupParams()->LookupDataSet();
  return nullptr;
}

String TSTColumnFilterEh::CurrentListField() const
{
  if (!FListField.isEmpty())
    return FListField;
  if (TField* F = LookupFieldOfColumn(FColumn))
    return F->LookupResultField();
  if (FColumn && FColumn->LookupParams() && FColumn->LookupParams()->LookupActive())
    return FColumn->LookupParams()->LookupDisplayFieldName();
  return String();
}

bool TSTColumnFilterEh::ListIsLookup() const
{
  // A key field, a list dataset and a list field are all needed to translate. If one is missing,
  // operands are compared with the data as they were typed.
  return !CurrentKeyField().isEmpty() && CurrentListDataSet() && !CurrentListField().isEmpty();
}

// A display text to its key; a text the list does not hold stays unfound
// (Unassigned, which matches nothing), the empty text is Null.
Variant TSTColumnFilterEh::DisplayToKey(const Variant& Value)
{
  if (Value.IsNull() || Value.IsEmpty())
    return Value;
  TDataSet* List = CurrentListDataSet();
  // With a closed list the value passes through untranslated, so the text itself stays the
  // operand.
  if (!List || !List->Active())
    return Value;
  const Variant Key = List->Lookup(CurrentListField(), Value, CurrentKeyField());
  if (!Key.IsNull() && !Key.IsEmpty())
    return Key;
  return VarToStr(Value).isEmpty() ? Null : Unassigned;
}

Variant TSTColumnFilterEh::KeyToDisplay(const Variant& Value)
{
  if (Value.IsNull() || Value.IsEmpty())
    return Value;
  TDataSet* List = CurrentListDataSet();
  if (!List || !List->Active())
    return Value;
  const Variant Text = List->Lookup(CurrentKeyField(), Value, CurrentListField());
  // A key the list does not hold is shown as the key itself, so the condition keeps a visible
  // operand.
  return Text.IsNull() || Text.IsEmpty() ? Value : Text;
}

void TSTColumnFilterEh::RecodeToKeys(TSTFilterExpressionEh& E)
{
  TDataSet* List = CurrentListDataSet();
  if (!List || !List->Active())
    return;
  auto Recode = [this](const Variant& V) { return DisplayToKey(V); };
  if (IsCompareOperator(E.Operator1)) {
    E.Operand1 = MapOperandValues(E.Operand1, Recode);
    // An empty text in a lookup column means no key. The operand of ='' becomes Null through
    // DisplayToKey, and the operator is changed to foNull, because an equality with Null is a
    // different test.
    if (E.Operator1 == foEqual && E.Operand1.IsNull())
      E.Operator1 = foNull;
  }
  if (IsCompareOperator(E.Operator2)) {
    E.Operand2 = MapOperandValues(E.Operand2, Recode);
    if (E.Operator2 == foEqual && E.Operand2.IsNull())
      E.Operator2 = foNull;
  }
}

void TSTColumnFilterEh::CheckRecodeKeyList(TSTFilterExpressionEh& E, bool DisplayToData)
{
  if (!FColumn || !FColumn->HasKeyList() || !FColumn->HasPickList())
    return;
  TStrings* From = DisplayToData ? FColumn->PickList() : FColumn->KeyList();
  TStrings* To = DisplayToData ? FColumn->KeyList() : FColumn->PickList();
  auto Recode = [&](const Variant& V) -> Variant {
    if (V.IsNull() || V.IsEmpty())
      return V;
    const Integer I = From->IndexOf(VarToStr(V));
    // A value that is not listed, or whose position lies past the end of the other list, is kept
    // as it is.
    return I >= 0 && I < To->Count() ? Variant(To->Strings(I)) : V;
  };
  if (IsCompareOperator(E.Operator1))
    E.Operand1 = MapOperandValues(E.Operand1, Recode);
  if (IsCompareOperator(E.Operator2))
    E.Operand2 = MapOperandValues(E.Operand2, Recode);
}

// A value by all it holds: a float to its last digit, a date-time to its
// microsecond, for two values that display alike to read apart.
static String ExactValueTextEh(const Variant& V)
{
  if (V.VType() == varDouble || V.VType() == varSingle) {
    // These are the shortest digits that read back to the same double. The sum 0.1 + 0.2 gives
    // 0.30000000000000004 and so stays apart from 0.3.
    String T = QString::number(V.AsDouble(), 'g', QLocale::FloatingPointShortest);
    return T.replace(u'.', FormatSettings.DecimalSeparator);
  }
  if (V.VType() == varDate || VarIsSQLTimeStamp(V)) {
    // The time format ends at milliseconds, so the remaining 0 to 999 microseconds are appended as
    // three padded digits: 45 microseconds after .120 read .120045. The remainder of a negative
    // count is negative, hence the absolute value.
    const std::int64_t Micros = FilterDateTimeMicroseconds(V.AsDateTime()) % 1000;
    String T = FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss.zzz"), V.AsDateTime());
    return Micros == 0 ? T : T + QStringLiteral("%1").arg(std::abs(Micros), 3, 10, QLatin1Char('0'));
  }
  return VarToStr(V);
}

void TSTColumnFilterEh::SetExpressionFromCheckedValues(TStrings* Items, const std::vector<bool>& Checks)
{
  const TSTOperandTypeEh Type = FColumn && FColumn->Field() ? STFilterOperandTypeOfFieldEh(FColumn->Field()->DataType())
                                                            : botNon;
  const bool LookupActive = ListIsLookup();
  QStringList Written;
  for (std::size_t I = 0; I < Checks.size() && Integer(I) < Items->Count(); ++I) {
    auto* Item = dynamic_cast<TCustomListboxItemEh*>(Items->Objects(Integer(I)));
    // Checks runs parallel to Items with the command rows included. Those rows are no data items
    // and add nothing, but they must not be left out of the counting.
    if (!Item || !Item->IsDataItem() || !Checks[I])
      continue;
    const String Text = Items->Strings(Integer(I));
    // An unquoted Null is the null value, while 'Null' in quotes would be a text. Numbers, dates
    // and booleans have no empty text, so an empty row of theirs also means Null.
    if (Item == STFilterNullItemEh() ||
        (Text.isEmpty() && !LookupActive && (Type == botNumber || Type == botDateTime || Type == botBoolean)))
      Written << QStringLiteral("Null");
    else
      Written << QuotedStr(Text);
  }
  String Expr;
  // One tick gives ='Oak', two give in ('Oak','Elm'). With no tick the text stays empty and the
  // condition is cleared.
  if (Written.size() == 1)
    Expr = u'=' + Written.front();
  else if (Written.size() > 1)
    Expr = QStringLiteral("in (") + Written.join(u',') + u')';
  // The internal setter is used because SetExpressionStr would call Changed, which reloads the
  // filter editor and clears the Items of the list being ticked. The editor's text is therefore
  // set separately below.
  InternalSetExpressionStr(Expr);
  TCustomDBGridEh* G = Grid();
  if (!G)
    return;
  if (G->FilterEdit() && G->FilterEdit()->Visible() && G->FilterEdit()->FColumn == FColumn)
    SetDBEditEhValueAndText(G->FilterEdit(), Null, Expr);
  G->InvalidateTitle();
  if (G->STFilter()->InstantApply())
    G->InternalApplyFilter();
}

void TSTColumnFilterEh::GetListValuesCheckingState(TStrings* Items, std::vector<bool>& Checks)
{
  std::vector<Variant> Chosen;
  const TSTFilterExpressionEh& E = FExpression;
  // Ticks can express an "in" list, one equality or Null, and either of these joined by OR to a
  // second equality. For other conditions Chosen stays empty and no row is ticked.
  const bool OrEqual = E.Relation == foOR && E.Operator2 == foEqual;
  if (E.Operator1 == foIn) {
    Chosen = STFilterOperandValuesEh(E.Operand1);
  } else if (E.Operator1 == foEqual || E.Operator1 == foNull) {
    Chosen.push_back(E.Operator1 == foNull ? Null : E.Operand1);
    if (OrEqual)
      Chosen.push_back(E.Operand2);
  }
  if (ListIsLookup())
    for (Variant& V : Chosen)
      V = KeyToDisplay(V);
  const bool PickTranslated = FColumn && (FColumn->GetBarType() == ctKeyPickList ||
                                          FColumn->GetBarType() == ctKeyImageList ||
                                          FColumn->GetBarType() == ctCheckboxes);
  // Checks merely grows and its entries are only ever set to true here. Ticks of an earlier
  // condition survive unless the caller clears them first, as DropDown does.
  Checks.resize(std::size_t(std::max<Integer>(Items->Count(), Integer(Checks.size()))), false);
  for (const Variant& V : Chosen) {
    // An unassigned value stands for a text the list did not hold, so no row can belong to it.
    if (V.IsEmpty())
      continue;
    const String ChosenText = VarToStr(V), ExactText = ExactValueTextEh(V);
    for (Integer I = 0; I < Items->Count(); ++I) {
      auto* Item = dynamic_cast<TCustomListboxItemEh*>(Items->Objects(I));
      if (!Item || !Item->IsDataItem())
        continue;
      // The null row is recognised by its item object and pairs with Null alone. A real value that
      // reads like the null row's caption is thus not mistaken for it.
      if ((Item == STFilterNullItemEh()) != V.IsNull())
        continue;
      if (V.IsNull()) {
        Checks[std::size_t(I)] = true;
        continue;
      }
      String Text = Items->Strings(I);
      // These columns keep keys in the condition while the rows show pick texts, so the row's text
      // is turned into its key before the two are compared.
      if (PickTranslated) {
        const Integer P = FColumn->PickList()->IndexOf(Text);
        if (P >= 0 && P < FColumn->KeyList()->Count())
          Text = FColumn->KeyList()->Strings(P);
      }
      // A row shows the full value when several values display alike, so the exact text is
      // accepted beside the ordinary one.
      if (Text == ChosenText || Text == ExactText)
        Checks[std::size_t(I)] = true;
    }
  }
}

String TSTColumnFilterEh::GetOperandAsString(TSTFilterOperatorEh Operator, const Variant& Value)
{
  auto ElementText = [&](const Variant& V) {
    const Variant Shown = ListIsLookup() ? KeyToDisplay(V) : V;
    String T;
    if (VarType(Shown) == varDate)
      T = DateToStr(Shown.AsDateTime());
    else
      T = VarToStr(Shown);
    // Quotes go around a text that would read differently without them: a comma inside an "in"
    // list, outer spaces, a leading quote, or an ending that looks like a relation. In a list the
    // single value 1,5 would otherwise become two.
    const bool Quote = ((Operator == foIn || Operator == foNotIn) && T.contains(u',')) || T.startsWith(u' ') ||
                       T.endsWith(u' ') || T.startsWith(u'\'') || EndsWithRelationWord(T);
    return Quote ? QuotedStr(T) : T;
  };
  if (!Value.IsArray())
    return ElementText(Value);
  QStringList Parts;
  for (const Variant& V : STFilterOperandValuesEh(Value))
    Parts << ElementText(V);
  return Parts.join(u',');
}

// ---------------------------------------------------------------------------
// TSTDBGridEhFilter

TSTDBGridEhFilter::TSTDBGridEhFilter(TCustomDBGridEh* AGrid) : FFont(std::make_unique<TFont>()), FGrid(AGrid)
{
  // The handler is attached before the first refresh; FRefreshingFont keeps that refresh from
  // being taken for a font of the filter's own.
  FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
  RefreshDefaultFont();
}

TSTDBGridEhFilter::~TSTDBGridEhFilter() = default;

void TSTDBGridEhFilter::Assign(TPersistent* Source)
{
  if (auto* S = dynamic_cast<TSTDBGridEhFilter*>(Source)) {
    SetVisible(S->FVisible);
    FLocal = S->FLocal;
    return;
  }
  inherited::Assign(Source);
}

void TSTDBGridEhFilter::FontChanged(TObject* Sender)
{
  (void)Sender;
  // The refresh's own Assign and SetColor stop here. Otherwise following the grid's font would
  // itself switch ParentFont off.
  if (FRefreshingFont)
    return;
  // A font a description sets is the filter's own, loading or not.
  FParentFont = false;
  FGrid->LayoutChanged();
}

void TSTDBGridEhFilter::RefreshDefaultFont()
{
  if (!FParentFont)
    return;
  FRefreshingFont = true;
  ScopeExit Done([&] { FRefreshingFont = false; });
  FFont->Assign(DefaultFont());
  // The blue has to come after the Assign, which brings the grid's text colour along.
  FFont->SetColor(clBlue);
}

TFont* TSTDBGridEhFilter::DefaultFont() { return FGrid->Font(); }

void TSTDBGridEhFilter::SetColor(TColor Value)
{
  if (Value == FColor)
    return;
  FColor = Value;
  FGrid->Invalidate();
}

void TSTDBGridEhFilter::SetFilterButtonDrawTime(TDBGridFilterButtonDrawTimeEh Value)
{
  if (Value == FFilterButtonDrawTime)
    return;
  FFilterButtonDrawTime = Value;
  FGrid->Invalidate();
}

TEditButtonDrawBackTimeEh TSTDBGridEhFilter::FilterButtonDrawBackTime() const
{
  // Until a value is stored the setting follows the grid's column defaults and changes with them.
  if (FFilterButtonDrawBackTimeStored)
    return FFilterButtonDrawBackTime;
  return FGrid->ColumnDefValues()->EditButtonDrawBackTime();
}

void TSTDBGridEhFilter::SetFilterButtonDrawBackTime(TEditButtonDrawBackTimeEh Value)
{
  // Setting the value already in effect still counts when nothing is stored yet: from then on the
  // setting no longer follows the column defaults.
  if (FFilterButtonDrawBackTimeStored && Value == FFilterButtonDrawBackTime)
    return;
  FFilterButtonDrawBackTime = Value;
  FFilterButtonDrawBackTimeStored = true;
  FGrid->Invalidate();
}

void TSTDBGridEhFilter::SetFilterButtonDrawBackTimeStored(bool Value)
{
  if (Value == FFilterButtonDrawBackTimeStored)
    return;
  // The value in effect is fetched while the flag is still false, so the getter answers from the
  // column defaults. Storing it then leaves the look of the buttons unchanged.
  if (Value)
    FFilterButtonDrawBackTime = FilterButtonDrawBackTime();
  FFilterButtonDrawBackTimeStored = Value;
  FGrid->Invalidate();
}

void TSTDBGridEhFilter::SetParentFont(bool Value)
{
  if (Value == FParentFont)
    return;
  FParentFont = Value;
  RefreshDefaultFont();
  FGrid->Invalidate();
}

void TSTDBGridEhFilter::SetHorzLineColor(TColor Value)
{
  if (Value == FHorzLineColor)
    return;
  FHorzLineColor = Value;
  FGrid->Invalidate();
}

void TSTDBGridEhFilter::SetVertLineColor(TColor Value)
{
  if (Value == FVertLineColor)
    return;
  FVertLineColor = Value;
  FGrid->Invalidate();
}

void TSTDBGridEhFilter::SetInstantApply(bool Value)
{
  FInstantApply = Value;
  // An explicit choice is remembered even when it equals the current value, so that it is saved
  // with the form.
  FIsInstantApplyStored = true;
}

void TSTDBGridEhFilter::SetLocation(TSTFilterLocationEh Value)
{
  if (Value == FLocation)
    return;
  FLocation = Value;
  FGrid->LayoutChanged();
}

void TSTDBGridEhFilter::SetRowHeight(Integer Value)
{
  if (Value == FRowHeight)
    return;
  FRowHeight = Value;
  FGrid->LayoutChanged();
}

void TSTDBGridEhFilter::SetRowLines(Integer Value)
{
  if (Value == FRowLines)
    return;
  FRowLines = Value;
  FGrid->LayoutChanged();
}

void TSTDBGridEhFilter::SetVisible(bool Value)
{
  if (Value == FVisible)
    return;
  FVisible = Value;
  // Leaving the editing mode puts the typed text into its column and hides the editor before the
  // layout drops the row it stands in.
  if (!Value)
    FGrid->ExitFilterEditMode();
  FGrid->LayoutChanged();
}

TColor TSTDBGridEhFilter::GetColor()
{
  // With clDefault the colour is mixed anew from the window colour and the grid's fixed colour, so
  // it follows a change of FixedColor.
  if (FColor != clDefault)
    return FColor;
  return MixColorsByFactorEh(clWindow, FGrid->FixedColor(), 8);
}

TColor TSTDBGridEhFilter::GetHorzLineColor()
{
  return FHorzLineColor != clDefault ? FHorzLineColor : FGrid->GridLineParams()->GetDarkColor();
}

TColor TSTDBGridEhFilter::GetVertLineColor()
{
  return FVertLineColor != clDefault ? FVertLineColor : FGrid->GridLineParams()->GetDarkColor();
}

Integer TSTDBGridEhFilter::RowFullRowHeight()
{
  const bool SameSize = FFont->Size() == DefaultFont()->Size();
  // With the grid's font size and no setting of its own the row is as tall as a standard data row,
  // and nothing needs to be measured.
  if (SameSize && FRowLines <= 0 && FRowHeight <= 0)
    return FGrid->StdDefaultRowHeight();
  TCanvas* C = FGrid->Canvas();
  C->Font()->Assign(FFont.get());
  const Integer TextHeight = C->TextHeight(QStringLiteral("Wg"));
  // Line count and extra height add up: 2 lines of 16, an interlinear of 4 and a RowHeight of 3
  // give 39. With RowHeight 20 and no lines the result is 24, as no text height is counted then.
  if (FRowLines > 0 || FRowHeight > 0)
    return TextHeight * std::max<Integer>(FRowLines, 0) + FGrid->Interlinear() + FRowHeight;
  return TextHeight + FGrid->Interlinear();
}

// A row no taller than one and a half buttons wide gives its button its own
// height; a taller one, the standard button's.
void TSTDBGridEhFilter::UpdateInplaceEditorButtonHeight()
{
  const Integer ButtonW = FGrid->InplaceEditorButtonWidth();
  const Integer Height = RowFullRowHeight();
  // With a button 17 wide the limit is (51 + 1) / 2 = 26: a row of 26 gives the button its full
  // height, a row of 27 the standard height.
  FInplaceEditorButtonHeight =
    Height > (ButtonW * 3 + 1) / 2 ? EditButtonHeightForWidthEh(ButtonW, FGrid->Flat()) : Height;
}

// ---------------------------------------------------------------------------
// The dataset side.

void GetGridSTFilterTextEh(TCustomDBGridEh* Grid, const TSTFilterConditionWriterEh& Writer,
                           const TSTFilterDateToTextEh& DateToText, String& Text, bool UseInList,
                           bool NullAsEquality, bool UseLike, bool UseFieldOrigin)
{
  // The output is emptied first, so a grid without a dataset or without conditions yields an empty
  // text and nothing from an earlier call.
  Text.clear();
  if (!Grid->DataLink()->DataSet())
    return;
  for (Integer I = 0; I < Grid->Columns()->Count(); ++I) {
    TColumnEh* Column = Grid->Columns()->Columns(I);
    TSTColumnFilterEh* F = Column->STFilter();
    const TSTFilterExpressionEh E = F->Expression();
    // A column without a condition or without a known operand type adds nothing, and neither does
    // one without a field.
    if (E.Operator1 == foNon || E.ExpressionType == botNon)
      continue;
    TField* Field = Column->Field();
    if (!Field)
      continue;
    String Name = F->GetFilterFieldName();
    // The origin replaces the name just when the filter has no DataField of its own, as an
    // explicit setting must win.
    if (UseFieldOrigin && !Field->Origin().isEmpty() && F->DataField().isEmpty())
      Name = Field->Origin();
    // A pattern goes to the dataset in its LIKE's form: "[" and an escaped
    // "%" or "_" are literal there too.
    const auto Operand = [UseLike](TSTFilterOperatorEh Op, const Variant& V, QChar Escape) {
      if (!UseLike || (Op != foLike && Op != foNotLike) || !VarIsStr(V))
        return V;
      return Variant(STFilterLikeDatasetPatternEh(V.AsString(), Escape));
    };
    String Condition;
    // UseInList is passed on for the first operand alone; the second condition further down gets
    // false.
    Writer(E.Operator1, Operand(E.Operator1, F->GetOperand1(), E.Escape1), Name, Condition, UseInList,
           NullAsEquality, UseLike, DateToText);
    if (E.Relation != foNon && E.Operator2 != foNon) {
      String Second;
      Writer(E.Operator2, Operand(E.Operator2, F->GetOperand2(), E.Escape2), Name, Second, false, NullAsEquality,
             UseLike, DateToText);
      Condition += u' ' + STFilterOperatorTextEh(E.Relation) + Second;
      // The columns are joined by AND, which binds tighter than OR. Without the parentheses A=1 OR
      // A=2 AND B=3 would mean A=1 OR (A=2 AND B=3).
      if (E.Relation == foOR)
        Condition = u'(' + Condition + u')';
    }
    Text += Condition + QStringLiteral(" AND ");
  }
  // Each condition brought a trailing " AND " of five characters, and the last one is cut off
  // here.
  if (Text.endsWith(QStringLiteral(" AND ")))
    Text.chop(5);
}

std::shared_ptr<TSTGridRecordFilterEh> TSTGridRecordFilterEh::FromGrid(TCustomDBGridEh* Grid)
{
  // The conditions are copied, so a dataset that holds this filter goes on with the same ones
  // while the columns are edited, until the filter is applied again.
  auto R = std::make_shared<TSTGridRecordFilterEh>();
  for (Integer I = 0; I < Grid->Columns()->Count(); ++I) {
    TColumnEh* Column = Grid->Columns()->Columns(I);
    // STFilter() would create a filter for the column just by asking, so HasSTFilter is tested
    // first.
    if (!Column->HasSTFilter())
      continue;
    TSTColumnFilterEh* F = Column->STFilter();
    TSTFilterExpressionEh E = F->Expression();
    if (E.Operator1 == foNon || E.ExpressionType == botNon)
      continue;
    E.Operand1 = F->GetOperand1();
    E.Operand2 = F->GetOperand2();
    // A lookup over several key fields names them as "A;B". They become two trimmed names, and
    // Accepts compares their values as one array in the same order.
    QStringList Names = F->GetFilterFieldName().split(u';', Qt::SkipEmptyParts);
    if (Names.isEmpty())
      continue;
    for (QString& N : Names)
      N = N.trimmed();
    R->FConditions.push_back({Names, E});
  }
  return R;
}

bool TSTGridRecordFilterEh::Accepts(TDataSet* DataSet) const
{
  // The conditions are joined by AND and the first failure ends the test. With no condition at all
  // the record is accepted.
  for (const TCondition& C : FConditions) {
    Variant Value;
    if (C.FieldNames.size() == 1) {
      TField* F = DataSet->FindField(C.FieldNames.front());
      if (!F)
        return false;   // a filter on a field the data lacks shows nothing
      Value = F->Value();
    } else {
      // The parts are gathered in the order of the names, because a compound key matches by
      // position.
      std::vector<Variant> Parts;
      for (const QString& N : C.FieldNames) {
        TField* F = DataSet->FindField(N);
        if (!F)
          return false;
        Parts.push_back(F->Value());
      }
      Value = VarArrayOf(Parts);
    }
    if (!STFilterValueMatchesEh(C.Expression, Value, true))
      return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Dataset features: the record filter on the platform's ADO datasets and on
// the memory table; the ADO datasets' sort.

String SortOrderOfMarkersEh(TCustomDBGridEh* Grid)
{
  String Order;
  // The columns come in the order they were marked for sorting, and that order is kept in the
  // text, for example "Name, Price DESC".
  for (TColumnEh* Column : Grid->SortMarkedColumns()) {
    const TSortMarkerEh Marker = Column->Title()->SortMarker();
    if (Marker == smNoneEh || Column->FieldName().isEmpty())
      continue;
    if (!Order.isEmpty())
      Order += QStringLiteral(", ");
    Order += Column->FieldName();
    // The marker does not fix the direction by itself: the behaviour object translates it. Without
    // such an object the ascending order is used.
    if (Grid->Center() && Grid->Center()->GetSortOrderForSortMarker(Grid, Column, Marker) == soDescEh)
      Order += QStringLiteral(" DESC");
  }
  return Order;
}

namespace {

TFilterRecordEvent RecordFilterProc(const std::shared_ptr<TSTGridRecordFilterEh>& Filter)
{
  // The lambda shares ownership, so the conditions live as long as the dataset keeps the event.
  // Accept is joined by AND, so a record already refused stays refused.
  return [Filter](TDataSet* DataSet, bool& Accept) { Accept = Accept && Filter->Accepts(DataSet); };
}

class TADODataSetFeaturesEh : public TDatasetFeaturesEh {
public:
  void ApplySorting(TCustomDBGridEh* Grid, TDataSet* DataSet, bool IsReopen) override
  {
    (void)IsReopen;
    if (auto* DS = dynamic_cast<TCustomADODataSet*>(DataSet))
      DS->SetSort(SortOrderOfMarkersEh(Grid));
  }
  void ApplyFilter(TCustomDBGridEh* Grid, TDataSet* DataSet, bool IsReopen) override
  {
    (void)IsReopen;
    auto* DS = dynamic_cast<TCustomADODataSet*>(DataSet);
    if (!DS)
      return;
    // A filter still lying on another dataset is withdrawn first, or that dataset would stay
    // filtered after the grid has moved on.
    if (Grid->FSTFilteredDataSet != DS)
      Grid->ReleaseSTFilterDataSet();
    const auto Filter = TSTGridRecordFilterEh::FromGrid(Grid);
    // The grid itself is the key of the extra filter, which lets ReleaseSTFilterDataSet take it
    // off again with the same pointer. Without conditions an empty event removes it.
    DS->SetExtraRecordFilter(Grid, Filter->Empty() ? TFilterRecordEvent() : RecordFilterProc(Filter));
    Grid->FSTFilteredDataSet = Filter->Empty() ? nullptr : DS;
    DS->FreeNotification(Grid);
  }
};

} // namespace

std::shared_ptr<TDatasetFeaturesEh> MakeADODataSetFeaturesEh() { return std::make_shared<TADODataSetFeaturesEh>(); }

void ApplyGridSTFilterToMemTableEh(TCustomDBGridEh* Grid, TCustomMemTableEh* Table)
{
  IMemTableEh* MT = Table;
  if (Grid->FSTFilteredDataSet != Table)
    Grid->ReleaseSTFilterDataSet();   // its mark on another dataset goes with it
  const auto Filter = TSTGridRecordFilterEh::FromGrid(Grid);
  // With no condition left the item is removed and both pointers are cleared, so a later apply
  // adds a new item and does not update a removed one.
  if (Filter->Empty()) {
    if (Grid->FSTFilterItem)
      MT->RemoveExtraFilter(Grid->FSTFilterItem);
    Grid->FSTFilterItem = nullptr;
    Grid->FSTFilteredDataSet = nullptr;
    return;
  }
  const TFilterRecordEvent Proc = RecordFilterProc(Filter);
  // The existing item is updated in place where possible, so that repeated applies do not pile up
  // filters. If the table refuses the update, a new item is added and its pointer replaces the old
  // one.
  if (!Grid->FSTFilterItem || !MT->UpdateExtraFilter(Grid->FSTFilterItem, String(), Proc, false))
    Grid->FSTFilterItem = MT->AddExtraFilter(String(), Proc);
  Grid->FSTFilteredDataSet = Table;
  Table->FreeNotification(Grid);
}

// The grid hears of the filtered dataset's free, so the dataset it names is
// there, whichever the grid shows now; one on its way out takes its filters.
void TCustomDBGridEh::ReleaseSTFilterDataSet()
{
  // Both fields are cleared before the dataset is called, so if lifting the filter leads back
  // here, the nested call finds nothing to release.
  TDataSet* DS = std::exchange(FSTFilteredDataSet, nullptr);
  TMemTableFilterItemEh* Item = std::exchange(FSTFilterItem, nullptr);
  if (!DS || DS->ComponentState().Contains(csDestroying))
    return;
  if (auto* ADO = dynamic_cast<TCustomADODataSet*>(DS))
    ADO->SetExtraRecordFilter(this, nullptr);
  else if (auto* MT = dynamic_cast<TCustomMemTableEh*>(DS); MT && Item)
    static_cast<IMemTableEh*>(MT)->RemoveExtraFilter(Item);
}

void TCustomDBGridEh::CheckSTFilterDataSet()
{
  // A link going inactive while its dataset stays open is let go of it: the
  // source takes another dataset or none, or the grid another source.
  TDataSet* Shown = DataLink()->DataSet();
  const bool LetGo = !DataLink()->Active() && Shown && Shown->Active();
  if (FSTFilteredDataSet && (FSTFilteredDataSet != Shown || LetGo))
    ReleaseSTFilterDataSet();
}

// ---------------------------------------------------------------------------
// The grid: settings, filter cells and their editor.

TSTColumnFilterEh* TColumnEh::STFilter()
{
  // Created on first use. Code that just wants to know whether a column filters should ask
  // HasSTFilter, which leaves the column without one.
  if (!FSTFilter)
    FSTFilter.reset(CreateSTFilter());
  return FSTFilter.get();
}

TSTColumnFilterEh* TColumnEh::CreateSTFilter()
{
  return new TSTColumnFilterEh(this);
}

Integer TColumnTitleEh::GetFilterButtonAreaWidth()
{
  TCustomDBGridEh* G = Column()->GetGrid();
  // The member is read directly because STFilter() would create the settings while a title is
  // merely being measured. Zero means that no room is set aside for a button.
  if (!G || !G->FSTFilter || !G->FSTFilter->Visible() || G->FSTFilter->Location() != stflInTitleFilterEh ||
      !Column()->STFilter()->Visible())
    return 0;
  return G->TitleFilterButtonWidth();
}

TSTDBGridEhFilter* TCustomDBGridEh::STFilter()
{
  if (FSTFilter)
    return FSTFilter.get();
  FSTFilter = std::make_unique<TSTDBGridEhFilter>(this);
  // Up at the first record (or with Ctrl) edits the filter row.
  if (!FilterRowKeyHook)
    FilterRowKeyHook = [](TCustomDBGridEh* Grid, Word& Key, TShiftState Shift) {
      // Ctrl+T works just with the filter buttons in the titles and opens the list of the current
      // column. The Up key further down needs the filter row under the titles, so a given location
      // leaves one of the two keys active.
      if (Key == 'T' && Shift.Contains(ssCtrl)) {
        TSTDBGridEhFilter* F = Grid->FSTFilter.get();
        const Integer Index = Grid->GetSelectedIndex();
        if (!F || !F->Visible() || F->Location() != stflInTitleFilterEh || Index < 0 ||
            Index >= Grid->Columns()->Count() || !Grid->Columns()->Columns(Index)->STFilter()->Visible() ||
            !FilterDropDownFormProc)
          return false;
        Key = 0;
        Grid->OpenInTitleFilterListbox(Grid->Columns()->Columns(Index));
        return true;
      }
      if (Key != VK_UP || !Grid->FSTFilter || !Grid->FSTFilter->Visible() ||
          Grid->FSTFilter->Location() != stflUnderTitleFilterEh)
        return false;
      Integer Index = Grid->GetSelectedIndex();
      // If the current column cannot be filtered, the first filterable one from the left is taken.
      // With none the loop ends at Count and the key is left to the grid.
      if (!Grid->IsFilterableColumn(Index))
        for (Index = 0; Index < Grid->Columns()->Count() && !Grid->IsFilterableColumn(Index); ++Index) {
        }
      if (Index >= Grid->Columns()->Count())
        return false;
      Grid->StartFilterEdit(Index);
      return true;
    };
  return FSTFilter.get();
}

Integer TCustomDBGridEh::SubTitleRowCount()
{
  return FSTFilter && FSTFilter->Visible() && FSTFilter->Location() == stflUnderTitleFilterEh ? 1 : 0;
}

void TCustomDBGridEh::InvalidateTitle()
{
  if (!HandleAllocated())
    return;
  for (Integer R = 0; R < TopDataOffset() && R < RowCount(); ++R)
    InvalidateRow(R);
}

bool TCustomDBGridEh::IsFilterableColumn(Integer Index)
{
  // While the filter row is not shown SubTitleRowCount is 0 and no column counts as filterable,
  // which also keeps StartFilterEdit from opening an editor with no row to stand in.
  if (Index < 0 || Index >= Columns()->Count() || SubTitleRowCount() == 0)
    return false;
  TColumnEh* Column = Columns()->Columns(Index);
  return Column->Visible() && Column->STFilter()->Visible();
}

void TCustomDBGridEh::SetFilterEditMode(bool Value)
{
  if (Value == FFilterEditMode)
    return;
  if (Value)
    StartFilterEdit(GetSelectedIndex());
  else
    ExitFilterEditMode();
}

TInplaceFilterEditEh* TCustomDBGridEh::CreateInplaceFilterEdit() { return new TInplaceFilterEditEh(this); }

void TCustomDBGridEh::StartFilterEdit(Integer Index)
{
  if (!IsFilterableColumn(Index))
    return;
  // A pending change of the current record is settled before the filter takes over. If the record
  // cannot be posted, the exception leaves the grid out of filter editing.
  if (DataLink()->Active())
    DataLink()->DataSet()->CheckBrowseMode();
  // The editor is made once and then reused. It is hidden before it gets its parent, so it does
  // not appear before UpdateFilterEdit has placed it.
  if (!FFilterEdit) {
    FFilterEdit = CreateInplaceFilterEdit();
    FFilterEdit->Hide();
    FFilterEdit->SetParent(this);
    FFilterEdit->Font()->Assign(STFilter()->Font());
    FFilterEdit->SetColor(STFilter()->GetColor());
    FFilterEdit->SetFlat(Flat());
  }
  // The typed text belongs to the column being left. It is stored while FFilterCol still names
  // that column, so this must come before the new index is set.
  if (FFilterEdit->Visible() && FFilterCol >= 0 && FFilterCol != Index) {
    SetColumnFilterFromEdit(FFilterCol);
    FFilterEdit->Hide();
  }
  FFilterCol = Index;
  FFilterEditMode = true;
  HideEditor();
  if (FOptions.Contains(dgRowSelect))
    MakeCellVisible(TGridCoord(DataColToGridCol(Index), Row()), true, false);   // keeps the current row
  else
    MoveToDataColumn(Index, 0, false);
  InvalidateTitle();
  InvalidateRow(Row());
  UpdateFilterEdit(true);
}

void TCustomDBGridEh::ExitFilterEditMode()
{
  // While the filter settings are being updated the mode is left alone, as in UpdateFilterEdit.
  if (!FFilterEditMode || (FSTFilter && FSTFilter->Updating()))
    return;
  // The mode is switched off first. Storing the text may call Changed, and its UpdateFilterEdit
  // would otherwise reload and focus the editor that is being left.
  FFilterEditMode = false;
  InvalidateTitle();
  InvalidateRow(Row());
  if (FFilterEdit && FFilterEdit->Visible()) {
    // The focus is read before the editor is hidden, since a hidden control no longer has it. The
    // grid takes the focus just when the editor held it.
    const bool HadFocus = FFilterEdit->Focused();
    SetColumnFilterFromEdit(FFilterCol);
    FFilterEdit->Hide();
    if (HadFocus && CanFocus())
      SetFocus();
  }
  if (FOptions.Contains(dgAlwaysShowEditor) && !IsDestroying())
    ShowEditor();
}

bool TCustomDBGridEh::CanShowFilterEdit()
{
  // With dghClearSelection a selection and filter typing exclude each other, so the editor stays
  // hidden while something is selected, although the mode itself remains on.
  return FFilterEditMode && !(Selection()->SelectionType() != gstNon && FOptionsEh.Contains(dghClearSelection));
}

// Brings the editor in line with the grid. With Prepare its text and column are loaded anew, which
// discards unsaved typing; without it the editor is just placed again and keeps what was typed.
void TCustomDBGridEh::UpdateFilterEdit(bool Prepare)
{
  if (FSTFilter && FSTFilter->Updating())
    return;
  if (!FFilterEditMode || !FFilterEdit) {
    if (FFilterEditMode)
      ExitFilterEditMode();
    return;
  }
  if (!IsFilterableColumn(FFilterCol)) {
    AbandonFilterEdit();
    return;
  }
  // Rows count from 0, so TitleRowCount() is the index of the row right below the titles, where
  // the filter row stands.
  TRect R = CellRect(DataColToGridCol(FFilterCol), TitleRowCount(), false);
  R.Left += 1;
  if (!CanShowFilterEdit() || R.Width() <= 0) {
    FFilterEdit->Hide();
    return;
  }
  if (Prepare) {
    PrepareFilterEdit(FFilterCol);
    FFilterEdit->SelectAll();
  }
  FFilterEdit->SetBoundsRect(R);
  FFilterEdit->Show();
  // The focus moves to the filter editor just when the grid or its cell editor has it. A
  // repositioning must not take it from another control.
  if (HandleAllocated() && (Focused() || (InplaceEditor() && InplaceEditor()->Focused())))
    FFilterEdit->SetFocus();
}

void TCustomDBGridEh::FilterColumnsChanged()
{
  if (!FFilterEditMode || !FFilterEdit || !FFilterEdit->FColumn)
    return;
  // The column pointer stays right when columns are moved, while FFilterCol is a position and has
  // to be read again from it.
  const Integer Index = FFilterEdit->FColumn->Index();
  if (Index >= 0)
    FFilterCol = Index;
  UpdateFilterEdit(false);
}

void TCustomDBGridEh::PlaceFilterEdit()
{
  if (FFilterEditMode && FFilterEdit && !IsDestroying())
    UpdateFilterEdit(false);
}

// The column of the typed filter went out of sight: the typing ends and the
// text filters nothing, since no one could see which column it filtered.
void TCustomDBGridEh::AbandonFilterEdit()
{
  FFilterEditMode = false;
  if (!FFilterEdit)
    return;
  const bool HadFocus = FFilterEdit->Focused();
  FFilterEdit->Hide();
  if (IsDestroying())
    return;
  InvalidateTitle();
  if (HadFocus && CanFocus())
    SetFocus();
}

void TCustomDBGridEh::FilterColumnDeleting(TColumnEh* Column)
{
  if (!FFilterEdit)
    return;
  // The column is recognised by the editor's pointer or, during editing, by the position, as
  // either may still refer to it.
  const bool Edited = FFilterEdit->FColumn == Column ||
                      (FFilterEditMode && FFilterCol >= 0 && FFilterCol < Columns()->Count() &&
                       Columns()->Columns(FFilterCol) == Column);
  if (!Edited)
    return;
  // The pointer is cleared before the editor is hidden, so that nothing run by the hiding reaches
  // a column on its way out. The typed text is dropped with the column.
  FFilterEdit->FColumn = nullptr;
  const bool HadFocus = FFilterEdit->Focused();
  FFilterEdit->Hide();
  FFilterCol = -1;
  if (!FFilterEditMode)
    return;
  FFilterEditMode = false;
  if (IsDestroying())
    return;
  InvalidateTitle();
  if (HadFocus && CanFocus())
    SetFocus();
}

void TCustomDBGridEh::PrepareFilterEdit(Integer Index)
{
  TColumnEh* Column = Columns()->Columns(Index);
  TSTColumnFilterEh* F = Column->STFilter();
  FFilterEdit->FColumn = Column;
  FFilterEdit->Items()->Clear();
  SetDBEditEhValueAndText(FFilterEdit, Null, F->ExpressionStr());
  // A width or row count that is not positive falls back to 100 or 17.
  FFilterEdit->DropDownBox()->SetWidth(F->DropDownListWidth() > 0 ? F->DropDownListWidth() : 100);
  FFilterEdit->DropDownBox()->SetRows(F->DropDownListRows() > 0 ? F->DropDownListRows() : 17);
}

void TCustomDBGridEh::SetColumnFilterFromEdit(Integer Index)
{
  if (!FFilterEdit || Index < 0 || Index >= Columns()->Count())
    return;
  TColumnEh* Column = Columns()->Columns(Index);
  if (Column->FieldName().isEmpty())
    return;
  // An unchanged text is not set again, which saves the parsing and the reload that Changed would
  // start.
  if (Column->STFilter()->ExpressionStr() != FFilterEdit->Text())
    Column->STFilter()->SetExpressionStr(FFilterEdit->Text());
}

void TCustomDBGridEh::FillSTFilterListValues(TColumnEh* Column, TStrings* Items)
{
  // The grid's handler is asked first, then the column's, then the behaviour object's, until one
  // sets Processed. If RaiseEvent returns false, a held object may be gone and the filling ends
  // without touching the column again.
  bool Processed = false;
  if (OnFillSTFilterListValues &&
      !RaiseEvent(EventHolds(Column), OnFillSTFilterListValues, this, Column, Items, Processed))
    return;
  if (!Processed && Column->OnFillSTFilterListValues &&
      !RaiseEvent(EventHolds(Column), Column->OnFillSTFilterListValues, this, Column, Items, Processed))
    return;
  if (!Processed && FCenter && FCenter->OnFillSTFilterListValues &&
      !RaiseEvent(EventHolds(Column), FCenter->OnFillSTFilterListValues, this, Column, Items, Processed))
    return;
  if (!Processed)
    DefaultFillSTFilterListValues(Column, Items);
}

void TCustomDBGridEh::DefaultFillSTFilterListValues(TColumnEh* Column, TStrings* Items)
{
  // The command rows belong to the drop-down of the filter row. With the buttons in the titles
  // just the data values are filled in.
  if (STFilter()->Location() == stflUnderTitleFilterEh)
    DefaultFillSTFilterListCommandValues(Column, Items);
  DefaultFillSTFilterListDataValues(Column, Items);
}

void TCustomDBGridEh::DefaultFillSTFilterListCommandValues(TColumnEh* Column, TStrings* Items)
{
  // The behaviour object's default calls back into the grid's Standard method, so both branches
  // end in the same code unless the object does something else.
  if (FCenter)
    FCenter->DefaultFillSTFilterListCommandValues(this, Column, Items);
  else
    StandardFillSTFilterListCommandValues(Column, Items, true, true);
}

void TCustomDBGridEh::DefaultFillSTFilterListDataValues(TColumnEh* Column, TStrings* Items)
{
  if (FCenter)
    FCenter->DefaultFillSTFilterListDataValues(this, Column, Items);
  else
    StandardFillSTFilterListDataValues(Column, Items);
}

void TDBGridEhCenter::DefaultFillSTFilterListValues(TCustomDBGridEh* Grid, TColumnEh* Column, TStrings* Items)
{
  Grid->DefaultFillSTFilterListValues(Column, Items);
}

// No dataset-feature handler fills lists here: the standard ones serve.
void TDBGridEhCenter::DefaultFillSTFilterListCommandValues(TCustomDBGridEh* Grid, TColumnEh* Column, TStrings* Items)
{
  StandardFillSTFilterListCommandValues(Grid, Column, Items, true, true);
}

void TDBGridEhCenter::DefaultFillSTFilterListDataValues(TCustomDBGridEh* Grid, TColumnEh* Column, TStrings* Items)
{
  StandardFillSTFilterListDataValues(Grid, Column, Items);
}

void TDBGridEhCenter::StandardFillSTFilterListCommandValues(TCustomDBGridEh* Grid, TColumnEh* Column,
                                                            TStrings* Items, bool AddEmpties, bool AddNotEmpties)
{
  Grid->StandardFillSTFilterListCommandValues(Column, Items, AddEmpties, AddNotEmpties);
}

void TDBGridEhCenter::StandardFillSTFilterListDataValues(TCustomDBGridEh* Grid, TColumnEh* Column, TStrings* Items)
{
  Grid->StandardFillSTFilterListDataValues(Column, Items);
}

void TCustomDBGridEh::StandardFillSTFilterListCommandValues(TColumnEh* Column, TStrings* Items, bool AddEmpties,
                                                            bool AddNotEmpties)
{
  // The guard ends the update of the list on an exception as well, so the list does not stay
  // frozen.
  Items->BeginUpdate();
  ScopeExit End([&] { Items->EndUpdate(); });
  TGridLibLanguageConsts* L = GridLibLanguageConsts();
  // The sorting rows appear under the same conditions as sorting by a click on the title:
  // automatic marking is on and the title acts as a button.
  if (FOptionsEh.Contains(dghAutoSortMarking) && Column->Title()->TitleButton()) {
    Items->AddObject(L->STFilterListItem_SortingByAscend(), STFilterSortItemEh(smUpEh));
    Items->AddObject(L->STFilterListItem_SortingByDescend(), STFilterSortItemEh(smDownEh));
    Items->AddObject(QStringLiteral("-"), STFilterLineItemEh());
  }
  Items->AddObject(L->STFilterListItem_ClearFilter(), STFilterSpecItemEh(ptFilterSpecItemClearFilter));
  // With InstantApply a choice filters at once, so a separate row for applying would have nothing
  // to do.
  if (!STFilter()->InstantApply())
    Items->AddObject(L->STFilterListItem_ApplyFilter(), STFilterSpecItemEh(ptFilterApply));
  Items->AddObject(L->STFilterListItem_CustomFilter(), STFilterSpecItemEh(ptFilterSpecItemDialog));
  Items->AddObject(L->STFilterListItem_All(), STFilterSpecItemEh(ptFilterSpecItemAll));
  if (AddNotEmpties)
    Items->AddObject(L->STFilterListItem_NotEmpties(), STFilterSpecItemEh(ptFilterSpecItemNotEmties));
  if (AddEmpties)
    Items->AddObject(L->STFilterListItem_Empties(), STFilterSpecItemEh(ptFilterSpecItemEmpties));
}

// A value of the list and the text it shows.
struct TListValueEh {
  Variant Value;
  String Text;
};

// The values as the server's DISTINCT ... ORDER BY gives them: texts in the
// collation the client follows, exact values apart (Болт and болт are two),
// numbers by value, Null last, shown as «(пусто)» apart from an empty text.
// Values that display alike show all they hold.
static void AddDistinctValuesEh(std::vector<TListValueEh>& Values, TStrings* Items)
{
  const auto Order = [](const Variant& A, const Variant& B) {
    // A Null compares as greater than a value: for a value against Null the result is 0 - 1 = -1,
    // which puts the value first. Two Nulls give 0 and later merge into one row.
    if (A.IsNull() || B.IsNull())
      return int(A.IsNull()) - int(B.IsNull());
    if (VarIsStr(A) && VarIsStr(B))
      return CollateText(A.AsString(), B.AsString(), true);
    const TVariantRelationship R = VarCompareValue(A, B);
    return R == vrLessThan ? -1 : R == vrGreaterThan ? 1 : 0;
  };
  std::stable_sort(Values.begin(), Values.end(),
                   [&](const TListValueEh& A, const TListValueEh& B) { return Order(A.Value, B.Value) < 0; });
  // Removing duplicates looks at neighbours alone, so it needs the sorted order and the same
  // comparison as the sort. Of equal values the first one read is kept.
  Values.erase(std::unique(Values.begin(), Values.end(),
                           [&](const TListValueEh& A, const TListValueEh& B) { return Order(A.Value, B.Value) == 0; }),
               Values.end());
  // Counts the rows that would show the same text. Prices 1.001 and 1.004 that both display as
  // 1.00 are therefore listed by their exact values, while a unique text stays as formatted.
  QHash<String, int> Shown;
  for (const TListValueEh& V : Values)
    ++Shown[V.Text];
  Items->BeginUpdate();
  ScopeExit End([&] { Items->EndUpdate(); });
  for (const TListValueEh& V : Values) {
    if (V.Value.IsNull())
      Items->AddObject(STFilterNullValueTextEh(), STFilterNullItemEh());
    else
      Items->AddObject(Shown.value(V.Text) > 1 ? ExactValueTextEh(V.Value) : V.Text, STFilterDataItemEh());
  }
}

// A column filter's own list: the distinct texts of its list field.
static bool FillOwnListValuesEh(TColumnEh* Column, TStrings* Items)
{
  TSTColumnFilterEh* F = Column->STFilter();
  TDataSet* List = F->ListSource() ? F->ListSource()->DataSet() : nullptr;
  // A list source that is set but not open returns true with no rows added. The caller then does
  // not fill the list from the grid's own data.
  if (!List || !List->Active())
    return F->ListSource() != nullptr;
  TField* Field = List->FindField(F->ListField().isEmpty() ? Column->FieldName() : F->ListField());
  if (!Field)
    return true;
  std::vector<TListValueEh> Values;
  List->DisableControls();
  ScopeExit Enable([&] { List->EnableControls(); });
  const TBookmark Mark = List->GetBookmark();
  // Guards run in reverse order: the position is restored first and the controls are enabled after
  // it, so the bound controls do not show the jump.
  ScopeExit Back([&] {
    if (List->BookmarkValid(Mark))
      List->GotoBookmark(Mark);
  });
  for (List->First(); !List->Eof(); List->Next())
    if (!Field->IsNull())
      Values.push_back({Field->Value(), Field->DisplayText()});
  AddDistinctValuesEh(Values, Items);
  return true;
}

// The column's distinct values in the records the other columns' conditions
// leave.
void TCustomDBGridEh::StandardFillSTFilterListDataValues(TColumnEh* Column, TStrings* Items)
{
  // A list source of the filter takes over completely; the grid's records are read just when there
  // is none.
  if (Column->HasSTFilter() && FillOwnListValuesEh(Column, Items))
    return;
  TField* Field = Column->Field();
  TDataSet* DS = DataLink()->Active() ? DataLink()->DataSet() : nullptr;
  if (!Field || !DS)
    return;
  std::vector<TSTFilterExpressionEh> Others;
  std::vector<TField*> OtherFields;
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* C = Columns()->Columns(I);
    if (C == Column || !C->HasSTFilter())
      continue;
    // The conditions of the other columns are copied with their fields before the scan, so the
    // loop over the records does no searching by name.
    const TSTFilterExpressionEh E = C->STFilter()->Expression();
    TField* F = DS->FindField(C->STFilter()->GetFilterFieldName());
    if (E.Operator1 == foNon || !F)
      continue;
    Others.push_back(E);
    OtherFields.push_back(F);
  }
  // The column's own condition holds no record back from its list, so the
  // values are read beside the grid's filter, from every record.
  std::vector<TListValueEh> Values;
  // Remembered before the release, which clears FSTFilteredDataSet; afterwards it could no longer
  // be told whether a filter has to be laid again.
  const bool Filtered = FSTFilteredDataSet == DS;
  if (Filtered)
    ReleaseSTFilterDataSet();
  {
    // Declared first and therefore run last of the three guards: the position comes back, the
    // controls are enabled, and then the filter is applied again, after an exception too.
    ScopeExit Refilter([&] {
      if (Filtered)
        ApplyFilterByFeatures();
    });
    DS->DisableControls();
    ScopeExit Enable([&] { DS->EnableControls(); });
    const TBookmark Mark = DS->GetBookmark();
    ScopeExit Back([&] {
      if (DS->BookmarkValid(Mark))
        DS->GotoBookmark(Mark);
    });
    for (DS->First(); !DS->Eof(); DS->Next()) {
      bool Pass = true;
      // The first condition that fails ends the loop, since a record must pass them all.
      for (std::size_t I = 0; I < Others.size() && Pass; ++I)
        Pass = STFilterValueMatchesEh(Others[I], OtherFields[I]->Value(), true);
      if (Pass)
        Values.push_back({Field->Value(), Field->IsNull() ? String() : Field->DisplayText()});
    }
  }
  AddDistinctValuesEh(Values, Items);
}

void TCustomDBGridEh::InternalApplyFilter()
{
  // What stands in the editor may not have been stored yet, and without this step the filter would
  // be built from the old text.
  if (FFilterEdit && FFilterEdit->Visible() && FFilterCol >= 0)
    SetColumnFilterFromEdit(FFilterCol);
  const Integer SaveLeft = LeftCol();
  // Runs after the filter was applied, and also when a handler or the dataset raises an exception:
  // the first visible column is restored during filter editing, the editor is placed again and
  // active sums are recalculated.
  ScopeExit Restore([&] {
    if (FFilterEditMode && LeftCol() != SaveLeft)
      SetLeftCol(SaveLeft);
    if (FFilterEdit && FFilterEdit->Visible())
      UpdateFilterEdit(false);
    if (SumList()->Active())
      SumList()->RecalcAll();
    Invalidate();
  });
  ++FSTFilterApplyCount;
  // A handler replaces the standard filtering completely. If it still wants it, it has to call
  // DefaultApplyFilter itself.
  if (OnApplyFilter)
    RaiseEvent(EventHolds(), OnApplyFilter, this);
  else
    DefaultApplyFilter();
}

void TCustomDBGridEh::DefaultApplyFilter()
{
  ScopeExit Done([&] {
    UpdateScrollBars();
    Invalidate();
  });
  if (FCenter)
    FCenter->ApplyFilter(this);
}

void TCustomDBGridEh::ApplyFilterByFeatures()
{
  TDataSet* DS = DataLink()->Active() ? DataLink()->DataSet() : nullptr;
  // Without features for this dataset, or with an inactive link, nothing happens and the records
  // stay as they are.
  if (TDatasetFeaturesEh* Features = FindDataSetFeaturesEh(DS))
    Features->ApplyFilter(this, DS, false);
}

void TCustomDBGridEh::ClearFilter()
{
  // Ending the editing stores the typed text in its column, so it has to come before the loop,
  // which then clears that condition too. The dataset is not filtered anew here; the caller
  // applies the change.
  ExitFilterEditMode();
  for (Integer I = 0; I < Columns()->Count(); ++I)
    if (Columns()->Columns(I)->HasSTFilter())
      Columns()->Columns(I)->STFilter()->Clear();
  Invalidate();
}

bool TCustomDBGridEh::FilterRowMouseDown(TMouseButton Button, Integer X, Integer Y)
{
  if (SubTitleRowCount() == 0 || (Button != mbLeft && Button != mbRight))
    return false;
  const TGridCoord Cell = MouseCoord(X, Y);
  // A click counts when it falls in the filter row, directly below the titles, and right of the
  // indicator column.
  if (Cell.Y != TitleRowCount() || Cell.X < FIndicatorOffset)
    return false;
  const Integer Index = Cell.X - FIndicatorOffset;
  if (!IsFilterableColumn(Index))
    return false;
  // The selection must go before the editing starts, because CanShowFilterEdit keeps the editor
  // hidden while something is selected under this option.
  if (FOptionsEh.Contains(dghClearSelection))
    Selection()->Clear();
  StartFilterEdit(Index);
  return true;
}

void TCustomDBGridEh::DrawSubTitleCell(Integer ACol, Integer ARow, TColumnEh* Column, TRect ARect,
                                       TGridDrawState State)
{
  (void)ACol;
  (void)ARow;
  TCanvas* C = Canvas();
  C->Font()->Assign(STFilter()->Font());
  // Under a themed title row the filter text takes the grid's own text colour.
  if (IsTitleThemedFill() && C->Font()->Color() == clWindowText)
    C->Font()->SetColor(FInternalFontColor);
  // The background is filled before the column is tested, so a cell without a filter is painted
  // too and shows nothing left from before.
  C->Brush()->SetColor(STFilter()->GetColor());
  C->FillRect(ARect);
  if (!Column || !Column->STFilter()->Visible())
    return;
  TRect TextRect = ARect;
  const Integer ButtonWidth = FInplaceEditorButtonWidth > 0 ? FInplaceEditorButtonWidth : GetSystemMetrics(SM_CXVSCROLL);
  // The button is left out when the cell is not wider than two buttons, so that some text stays
  // readable: with a button of 17 the cell must be at least 35 wide.
  const bool Button = Column->STFilter()->IsDropDownButtonVisible() && ARect.Width() > ButtonWidth * 2;
  if (Button)
    TextRect.Right -= ButtonWidth + (Flat() ? 1 : 0);
  TextRect.Left += 2;
  C->TextRect(TextRect, TextRect.Left, TextRect.Top + 2, Column->STFilter()->ExpressionStr());
  if (!Button)
    return;
  const Integer ButtonHeight =
    STFilter()->InplaceEditorButtonHeight() > 0 ? STFilter()->InplaceEditorButtonHeight() : ARect.Height();
  // The button hangs from the top of the cell and is cut at the bottom edge, so a short row is not
  // painted over.
  const TRect B(ARect.Right - ButtonWidth, ARect.Top, ARect.Right, std::min(ARect.Bottom, ARect.Top + ButtonHeight));
  const bool OverButton = State.Contains(gdHotTrack) && FHotTrackEditButton == 0;
  const bool CellHot = State.Contains(gdHotTrack) && FOptionsEh.Contains(dghHotTrack);
  // The buttons of the row stay faint until the mouse comes near.
  if (STFilter()->FilterButtonDrawBackTime() == edbtAlwaysEh) {
    Integer Transparency = 80;
    if (ComponentState().Contains(csDesigning))
      Transparency = 30;
    else if (FFilterEditMode || OverButton)
      Transparency = 0;
    else if (CellHot)
      Transparency = 30;
    DrawCellEditButton(Column, C, true, -1, nullptr, Transparency, nullptr, STFilter()->GetColor(),
                       DataLink()->Active(), Flat(), OverButton, 0, B, B, ebsDropDownEh);
  } else {
    const bool Back = STFilter()->FilterButtonDrawBackTime() == edbtWhenHotEh && OverButton;
    DrawCellEditButton(Column, C, Back, -1, nullptr, 0, nullptr, STFilter()->GetColor(), DataLink()->Active(),
                       Flat(), OverButton, 0, B, B, ebsAltDropDownEh);
  }
}

// ---------------------------------------------------------------------------
// The filter button in the titles and its value list.

namespace {

// A funnel: the button of a column that filters. One list for the
// program, owned by the application; the pointer goes with it.
class TFilteredButtonImagesEh : public TImageList {
public:
  explicit TFilteredButtonImagesEh(TComponent* AOwner);
  ~TFilteredButtonImagesEh() override;
};

TFilteredButtonImagesEh* GFilteredButtonImages = nullptr;

TFilteredButtonImagesEh::TFilteredButtonImagesEh(TComponent* AOwner) : TImageList(AOwner)
{
  SetWidth(9);
  SetHeight(9);
  TBitmap Bmp;
  Bmp.SetSize(9, 9);
  TCanvas* C = Bmp.Canvas();
  C->Brush()->SetColor(clFuchsia);
  C->FillRect(TRect(0, 0, 9, 9));
  C->Brush()->SetColor(clBlack);
  C->Pen()->SetColor(clBlack);
  C->Polygon({TPoint(0, 1), TPoint(8, 1), TPoint(5, 4), TPoint(5, 8), TPoint(3, 8), TPoint(3, 4)});
  // Fuchsia is the mask colour: the area painted with it above becomes transparent, and just the
  // black funnel remains.
  AddMasked(&Bmp, clFuchsia);
}

TFilteredButtonImagesEh::~TFilteredButtonImagesEh()
{
  if (GFilteredButtonImages == this)
    GFilteredButtonImages = nullptr;
}

TCustomImageList* FilteredButtonImages()
{
  if (!GFilteredButtonImages)
    GFilteredButtonImages = new TFilteredButtonImagesEh(Application);
  return GFilteredButtonImages;
}

} // namespace

Integer TCustomDBGridEh::TitleFilterButtonWidth()
{
  return Flat() ? FInplaceEditorButtonWidth + (StyleThemesEnabledEh() ? 0 : 1) : GetSystemMetrics(SM_CXVSCROLL);
}

TRect TCustomDBGridEh::CalcTitleFilterButtonRect(TColumnEh* Column, TRect CellRect)
{
  (void)Column;
  if (FOptionsEh.Contains(dghFixed3D))
    CellRect.Inflate(-1, -1);
  // The button takes at most half the cell, so a narrow column keeps room for its caption.
  const Integer W = std::min(TitleFilterButtonWidth(), CellRect.Width() / 2);
  TRect R(CellRect.Right - W, CellRect.Top, CellRect.Right, CellRect.Bottom);
  if (UseRightToLeftAlignment())
    R = TRect(CellRect.Left, CellRect.Top, CellRect.Left + W, CellRect.Bottom);
  const Integer H = FInplaceEditorButtonHeight;
  if (H > 0 && CellRect.Height() > H) {
    // A taller cell gets the button centred: with a height of 40 and a button of 17 it starts 11
    // below the top and ends at 28.
    R.Top = CellRect.Top + (CellRect.Height() - H) / 2;
    R.Bottom = R.Top + H;
  }
  return R;
}

Integer TCustomDBGridEh::TitleFilterButtonHitTest(TGridCoord Cell, TPoint P, TRect& ButtonRect, TColumnEh*& Column)
{
  Column = nullptr;
  ButtonRect = TRect();
  if (!FOptions.Contains(dgTitles) || Cell.Y != 0 || Cell.X < FIndicatorOffset || !FSTFilter ||
      !FSTFilter->Visible() || FSTFilter->Location() != stflInTitleFilterEh)
    return 0;
  TColumnEh* C = GridColumn(Cell.X);
  if (!C || !C->STFilter()->Visible())
    return 0;
  TRect R = CellRect(Cell.X, Cell.Y, false);
  // Of multi-level titles only the column's own leaf carries the button.
  if (IsUseMultiTitle())
    if (const TDBGridMultiTitleNodeEh* Leaf = ColumnLeaf(C->Index()))
      R.Top = std::max(R.Top, R.Bottom - Leaf->FHeight);
  const TRect B = CalcTitleFilterButtonRect(C, R);
  if (!PtInRect(B, P))
    return 0;
  ButtonRect = B;
  Column = C;
  return 8;
}

bool TCustomDBGridEh::InTitleFilterButtonShown(TColumnEh* Column, TGridDrawState State)
{
  if (!Column || !FSTFilter || !FSTFilter->Visible() || FSTFilter->Location() != stflInTitleFilterEh ||
      !Column->STFilter()->Visible())
    return false;
  // A column that filters shows its button whatever the draw time says, as the button is the sign
  // that records are held back.
  if (!Column->STFilter()->ExpressionStr().isEmpty())
    return true;
  // During a drag, a resize or another operation of the grid the buttons do not react to the
  // mouse.
  const bool NoMouseOperation = FGridState == gsNormalEh && FDBGridEhState == dgsNormal;
  switch (FSTFilter->FilterButtonDrawTime()) {
  case fbdtAlwaysEh:
    return true;
  case fbdtWhenCellHotEh:
    return ComponentState().Contains(csDesigning) ||
           (FInTitleFilterListboxVisible && FInTitleFilterListboxColumn == Column) ||
           (State.Contains(gdHotTrack) && NoMouseOperation);
  // In this mode an open list keeps the buttons of the whole row visible, while the cell mode
  // above keeps just the one of the list's own column.
  case fbdtWhenRowHotEh:
    return ComponentState().Contains(csDesigning) || FInTitleFilterListboxVisible ||
           (FMouseInTrackRowRect && NoMouseOperation);
  }
  return false;
}

void TCustomDBGridEh::DrawInTitleFilterButton(TCanvas* ACanvas, TColumnEh* Column, const TRect& ButtonRect,
                                              TGridDrawState State)
{
  const bool NoMouseOperation = FGridState == gsNormalEh && FDBGridEhState == dgsNormal;
  const bool Hot = State.Contains(gdHotTrack) && FHotTrackEditButton == 0 && NoMouseOperation;
  const bool Open = FInTitleFilterListboxVisible && FInTitleFilterListboxColumn == Column;
  const bool Filtered = !Column->STFilter()->ExpressionStr().isEmpty();
  Integer Transparency = 80;
  // The stronger states are tested first: a hot, open or filtering button is drawn fully, one in a
  // cell under the mouse at 30, and the rest at 80. In the designer 30 is used throughout unless
  // the button is hot with its background drawn.
  if (ComponentState().Contains(csDesigning))
    Transparency = 30;
  else if (Hot || Open || Filtered)
    Transparency = 0;
  else if (State.Contains(gdHotTrack) && !FHotTrackMultiTitleOver)
    Transparency = 30;
  bool Back = false;
  switch (FSTFilter->FilterButtonDrawBackTime()) {
  case edbtAlwaysEh:
    Back = true;
    break;
  case edbtWhenHotEh:
    Back = Hot || Open;
    break;
  case edbtNeverEh:
    break;
  }
  if (Back && Hot)
    Transparency = 0;
  // A filtering column gets image 0 of the list, the funnel, in place of the drop-down arrow.
  TCustomImageList* Images = Filtered ? FilteredButtonImages() : nullptr;
  DrawCellEditButton(Column, ACanvas, Back, Filtered ? 0 : -1, Images, Transparency, nullptr, clNone,
                     DataLink()->Active(), Flat(), Hot || Open, Open ? 1 : 0, ButtonRect, ButtonRect,
                     Filtered ? ebsGlyphEh : ebsAltDropDownEh);
}

void TCustomDBGridEh::SetInTitleFilterListbox(TColumnEh* Column)
{
  if (!Column && FInTitleFilterListboxVisible && HandleAllocated())
    // The press that closed the list must not open it again.
    PostMessage(this, WM_USER, WPARAM(static_cast<HWND>(this)), LPARAM(FInTitleFilterListboxColumn));
  FInTitleFilterListboxVisible = Column != nullptr;
  // The column is kept when the list closes, so it is meaningful together with the visible flag
  // alone; the drawing methods test both.
  if (Column)
    FInTitleFilterListboxColumn = Column;
  InvalidateTitle();
}

bool TCustomDBGridEh::IsInTitleFilterClosePending(TColumnEh* Column)
{
  // The same notice the cell buttons' drop-downs leave, for the column.
  return IsDropDownClosePending(Column);
}

void TCustomDBGridEh::OpenInTitleFilterListbox(TColumnEh* Column)
{
  // Besides a missing column or list form, an open list or a pending close notice for the column
  // stops the call. Without the last test the click that closed the list would open it again.
  if (!Column || !FilterDropDownFormProc || FInTitleFilterListboxVisible || IsInTitleFilterClosePending(Column))
    return;
  FilterDropDownFormProc(this, Column);
  InvalidateTitle();
}

// ---------------------------------------------------------------------------
// The filter-row editor.

namespace {

bool AtTextStart(TCustomEdit* E) { return E->SelStart() == 0 && E->SelLength() == 0; }
bool AtTextEnd(TCustomEdit* E) { return E->SelStart() == E->Text().size() && E->SelLength() == 0; }

// Edits the next (Step 1) or previous (-1) filterable column, wrapping round
// when Wrap; ToEnd goes to the last or first one.
void StepFilterColumn(TCustomDBGridEh* G, Integer Step, bool Wrap, bool ToEnd = false)
{
  const Integer N = G->Columns()->Count();
  if (N == 0)
    return;
  if (ToEnd) {
    // Starts at the outer edge and walks inwards until a column can be filtered: with five columns
    // and Step 1 it tries 4, 3, 2 and so on.
    for (Integer I = Step > 0 ? N - 1 : 0; I >= 0 && I < N; I -= Step)
      if (G->IsFilterableColumn(I)) {
        G->StartFilterEdit(I);
        return;
      }
    return;
  }
  Integer I = G->FilterCol();
  // At most N steps are made, so the search ends even if no column can be filtered. With Wrap the
  // last step comes back to the starting column, which is then edited again.
  for (Integer Tried = 0; Tried < N; ++Tried) {
    I += Step;
    if (I < 0 || I >= N) {
      if (!Wrap)
        return;
      I = I < 0 ? N - 1 : 0;
    }
    if (G->IsFilterableColumn(I)) {
      G->StartFilterEdit(I);
      return;
    }
  }
}

} // namespace

TInplaceFilterEditEh::TInplaceFilterEditEh(TComponent* AOwner) : TDBComboBoxEh(AOwner) {}

TCustomDBGridEh* TInplaceFilterEditEh::Grid() const { return dynamic_cast<TCustomDBGridEh*>(Owner()); }

TColor TInplaceFilterEditEh::GetPopupListboxColor() { return Grid() ? Grid()->Color() : Color(); }

TFont* TInplaceFilterEditEh::GetPopupListboxFont() { return Grid() ? Grid()->Font() : Font(); }

TInplaceFilterEditEh::~TInplaceFilterEditEh()
{
  if (DroppedFilterEditEh == this)
    DroppedFilterEditEh = nullptr;
}

void TInplaceFilterEditEh::CloseUp(bool Accept)
{
  // Ticking a row sets this flag, and the list must stay open for further ticks, so the request to
  // close is ignored.
  if (FColumn && FColumn->STFilter()->FInFilterListBox)
    return;
  inherited::CloseUp(Accept);
  // The mode that keeps earlier ticks lasts for one opening of the list; the next one starts
  // without it.
  if (FColumn)
    FColumn->STFilter()->FEnterNotClearData = false;
}

void TInplaceFilterEditEh::DropDown(TEditButtonEh* AEditButton)
{
  if (TCustomDBGridEh* G = Grid(); G && FColumn) {
    Items()->Clear();
    G->FillSTFilterListValues(FColumn, Items());
    // The old ticks are cleared to the new number of rows first, because
    // GetListValuesCheckingState merely adds ticks and the rows may have changed since the last
    // opening.
    FColumn->STFilter()->FListValuesCheckingState.assign(std::size_t(Items()->Count()), false);
    FColumn->STFilter()->GetListValuesCheckingState(Items(), FColumn->STFilter()->FListValuesCheckingState);
  }
  SetItemIndex(-1);
  // Set before the list opens, as its rows already ask GetColumn for their column when they are
  // painted.
  DroppedFilterEditEh = this;
  inherited::DropDown(AEditButton);
}

void TInplaceFilterEditEh::SelectNextValue(bool IsPrior)
{
  (void)IsPrior;   // the typed text never steps through the list
}

void TInplaceFilterEditEh::KeyDown(Word& Key, TShiftState Shift)
{
  TCustomDBGridEh* G = Grid();
  // While the list is open it gets the keys, so arrows, Home and Esc act on its rows and not on
  // the columns.
  if (!G || ListVisible()) {
    inherited::KeyDown(Key, Shift);
    return;
  }
  const bool Plain = !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
  switch (Key) {
  case VK_DOWN:
    if (Plain || Shift == TShiftState{ssCtrl}) {
      // The column is read before the mode ends and then selected in the grid. A plain Down goes
      // to the first record, while Ctrl+Down stays at the current one.
      const Integer Col = G->FilterCol();
      G->ExitFilterEditMode();
      if (G->DataLink()->Active() && Plain)
        G->DataLink()->DataSet()->First();
      G->SetSelectedIndex(Col);
      if (G->CanFocus())
        G->SetFocus();
      Key = 0;
      return;
    }
    break;
  case VK_UP:
    if (Plain) {
      // Nothing lies above the filter row for the key to reach, so it is used up here and does not
      // get to the inherited combo box.
      Key = 0;
      return;
    }
    break;
  case VK_TAB:
    if (G->Options().Contains(dgTabs)) {
      // Tab goes round from the last filterable column to the first, and Shift+Tab the other way.
      StepFilterColumn(G, Shift.Contains(ssShift) ? -1 : 1, true);
      Key = 0;
      return;
    }
    break;
  case VK_HOME:
  case VK_END:
    // Inside the text Home and End move the caret as usual. With the caret already at that end, or
    // with Ctrl, they go to the first or last filterable column.
    if (Shift.Contains(ssCtrl) || (Key == VK_HOME ? AtTextStart(this) : AtTextEnd(this))) {
      StepFilterColumn(G, Key == VK_HOME ? -1 : 1, false, true);
      Key = 0;
      return;
    }
    break;
  case VK_LEFT:
  case VK_RIGHT: {
    // In a right-to-left grid the columns run the other way, so there the Right key means the
    // previous column and is tested against the start of the text.
    const bool Left = (Key == VK_LEFT) != G->UseRightToLeftAlignment();
    if (Shift.Contains(ssCtrl) || (Left ? AtTextStart(this) : AtTextEnd(this))) {
      StepFilterColumn(G, Left ? -1 : 1, true);
      Key = 0;
      return;
    }
    break;
  }
  case VK_F2:
    // The caret goes behind the last character and the selection is dropped, so typing adds to the
    // condition and does not replace it.
    SetSelStart(Text().size());
    SetSelLength(0);
    Key = 0;
    return;
  case VK_ESCAPE:
    // The text goes back to the condition in force.
    if (FColumn)
      SetDBEditEhValueAndText(this, Null, FColumn->STFilter()->ExpressionStr());
    Key = 0;
    return;
  default:
    break;
  }
  inherited::KeyDown(Key, Shift);
}

void TInplaceFilterEditEh::KeyPress(QChar& Key)
{
  // KeyDown has already dealt with the Tab key, and the character that follows must not end up in
  // the text.
  if (Key == QChar(u'\t')) {
    Key = QChar();
    return;
  }
  // With the list closed Enter applies the filter, which also stores the typed text. With the list
  // open it goes on to the combo box.
  if (Key == QChar(u'\r') && !ListVisible()) {
    Key = QChar();
    if (TCustomDBGridEh* G = Grid())
      G->InternalApplyFilter();
    return;
  }
  inherited::KeyPress(Key);
}

void TInplaceFilterEditEh::WMGetDlgCode(TMessage& Message)
{
  inherited::WMGetDlgCode(Message);
  // Without this flag the window would use Tab to leave the control, and KeyDown could not step
  // through the columns.
  if (TCustomDBGridEh* G = Grid(); G && G->Options().Contains(dgTabs))
    Message.Result |= DLGC_WANTTAB;
}

void SetDBEditEhValueAndText(TCustomDBEditEh* Edit, const Variant& Value, const String& Text)
{
  // The text is set last so that it stays visible; setting the value after it could replace it
  // with the text of that value.
  Edit->SetValue(Value);
  Edit->SetText(Text);
}

// ---------------------------------------------------------------------------
// Items of the filter lists.

TColumnEh* TDBGridFilterPopupListboxItemEh::GetColumn(TCustomListboxEh* Listbox)
{
  // The owner chain leads from a list box to the editor it belongs to. A popup list outside that
  // chain falls back to the editor noted by DropDown.
  for (TComponent* O = Listbox; O; O = O->Owner())
    if (auto* Edit = dynamic_cast<TInplaceFilterEditEh*>(O))
      return Edit->FColumn;
  return DroppedFilterEditEh ? DroppedFilterEditEh->FColumn : nullptr;
}

void TPopupListboxItemEhLine::DrawItem(TCustomListboxEh* Listbox, Integer Index, TRect Rect, TGridDrawState State)
{
  (void)Index;
  (void)State;
  TCanvas* C = Listbox->Canvas();
  C->Brush()->SetColor(Listbox->Color());
  C->FillRect(Rect);
  C->Pen()->SetColor(clBtnShadow);
  const Integer Y = (Rect.Top + Rect.Bottom) / 2;
  C->MoveTo(Rect.Left, Y);
  C->LineTo(Rect.Right, Y);
}

void TPopupListboxItemEhSort::Execute(TCustomListboxEh* Sender, Integer ItemIndex, TPoint InItemPos,
                                      TShiftState Shift)
{
  (void)ItemIndex;
  (void)InItemPos;
  (void)Shift;
  TColumnEh* Column = GetColumn(Sender);
  if (!Column || !Column->GetGrid())
    return;
  // The marker is set first, since SortMarkingChanged works from the markers on the titles.
  Column->Title()->SetSortMarker(FSortState);
  Column->GetGrid()->SortMarkingChanged();
}

void TPopupListboxItemEhSpec::Execute(TCustomListboxEh* Sender, Integer ItemIndex, TPoint InItemPos,
                                      TShiftState Shift)
{
  (void)ItemIndex;
  (void)InItemPos;
  (void)Shift;
  TColumnEh* Column = GetColumn(Sender);
  TCustomDBGridEh* G = Column ? Column->GetGrid() : nullptr;
  if (!G)
    return;
  TSTColumnFilterEh* F = Column->STFilter();
  switch (FType) {
  // Clears the conditions of the whole grid, while the next case clears just this column.
  case ptFilterSpecItemClearFilter: G->ClearFilter(); break;
  case ptFilterSpecItemAll: F->SetExpressionStr(String()); break;
  case ptFilterSpecItemEmpties: F->SetExpressionStr(QStringLiteral("=Null")); break;
  case ptFilterSpecItemNotEmties: F->SetExpressionStr(QStringLiteral("<>Null")); break;
  case ptFilterApply: G->InternalApplyFilter(); return;
  case ptFilterSpecItemDialog: {
    // The text typed so far is stored first, so that the dialog opens with it and not with the
    // older condition.
    if (G->FilterEdit() && G->FilterEdit()->Visible() && G->FilterCol() >= 0)
      G->SetColumnFilterFromEdit(G->FilterCol());
    if (TCustomDBGridEh::SimpleFilterDialogProc && TCustomDBGridEh::SimpleFilterDialogProc(Column) &&
        G->STFilter()->InstantApply())
      G->InternalApplyFilter();
    if (G->FilterEdit() && G->FilterEdit()->Visible())
      SetDBEditEhValueAndText(G->FilterEdit(), Null, F->ExpressionStr());
    return;
  }
  }
  // An open editor is given the new text. Otherwise applying the filter would store the editor's
  // old text over the condition just chosen.
  if (G->FilterEdit() && G->FilterEdit()->Visible())
    SetDBEditEhValueAndText(G->FilterEdit(), Null, F->ExpressionStr());
  // Clearing takes effect at once. The other choices change just the condition, unless
  // InstantApply or the behaviour object asks for filtering right away.
  if (FType == ptFilterSpecItemClearFilter || (G->Center() && G->Center()->FilterEditCloseUpApplyFilter()) ||
      G->STFilter()->InstantApply())
    G->InternalApplyFilter();
}

void TPopupListboxItemEhData::DrawItem(TCustomListboxEh* Listbox, Integer Index, TRect Rect, TGridDrawState State)
{
  TColumnEh* Column = GetColumn(Listbox);
  // The ticks are kept by row number in the column's filter, not in the item, because one item
  // object serves all data rows. A row beyond the stored ticks is drawn unticked.
  const bool Checked = Column && Index >= 0 &&
                       std::size_t(Index) < Column->STFilter()->FListValuesCheckingState.size() &&
                       Column->STFilter()->FListValuesCheckingState[std::size_t(Index)];
  TCanvas* C = Listbox->Canvas();
  const bool Selected = State.Contains(gdSelected);
  C->Brush()->SetColor(Selected ? clHighlight : Listbox->Color());
  C->Font()->SetColor(Selected ? clHighlightText : Listbox->Font()->Color());
  C->FillRect(Rect);
  // The box shrinks with the row to keep a margin: a row of 18 gets 13, a row of 12 gets 10.
  const Integer Box = std::min<Integer>(13, Rect.Height() - 2);
  TRect B(Rect.Left + 2, Rect.Top + (Rect.Height() - Box) / 2, Rect.Left + 2 + Box,
          Rect.Top + (Rect.Height() - Box) / 2 + Box);
  PaintButtonControlEh(C, B, clNone, bcsCheckboxEh, 0, true, false, true, Checked ? 1 : 0);
  C->Brush()->SetStyle(bsClear);
  String Text = Listbox->Items()->Strings(Index);
  if (Text.isEmpty())
    Text = GridLibLanguageConsts()->STFilterListItem_Empties();
  C->TextOut(B.Right + 4, Rect.Top + 1, Text);
}

void TPopupListboxItemEhData::Execute(TCustomListboxEh* Sender, Integer ItemIndex, TPoint InItemPos,
                                      TShiftState Shift)
{
  (void)InItemPos;
  (void)Shift;
  TColumnEh* Column = GetColumn(Sender);
  if (!Column || ItemIndex < 0)
    return;
  TSTColumnFilterEh* F = Column->STFilter();
  // The new condition may lead to a request to close the list; while the flag is set CloseUp
  // ignores it. The guard resets the flag on an exception too.
  F->FInFilterListBox = true;
  ScopeExit Done([&] { F->FInFilterListBox = false; });
  auto& Checks = F->FListValuesCheckingState;
  Checks.resize(std::max<std::size_t>(Checks.size(), std::size_t(Sender->Items()->Count())), false);
  // A plain choice starts from no ticks, so the toggle below turns just the chosen row on. With
  // FEnterNotClearData the earlier ticks stay, and choosing a ticked row again takes its tick
  // away.
  if (!F->FEnterNotClearData)
    std::fill(Checks.begin(), Checks.end(), false);
  Checks[std::size_t(ItemIndex)] = !Checks[std::size_t(ItemIndex)];
  F->SetExpressionFromCheckedValues(Sender->Items(), Checks);
  Sender->InvalidateIndex(ItemIndex);
}

TPopupListboxItemEhSort* STFilterSortItemEh(TSortMarkerEh State)
{
  // One shared object per direction lives as long as the program. The lists hold mere pointers to
  // it and must not free it.
  static TPopupListboxItemEhSort Up(smUpEh), Down(smDownEh);
  return State == smDownEh ? &Down : &Up;
}

TPopupListboxItemEhSpec* STFilterSpecItemEh(TPopupListboxItemEhSpecType Type)
{
  // The type is used as the index, so the entries must stand in the order of the enumeration. A
  // new type needs its entry at the matching place.
  static TPopupListboxItemEhSpec Items[] = {
    TPopupListboxItemEhSpec(ptFilterSpecItemClearFilter), TPopupListboxItemEhSpec(ptFilterSpecItemAll),
    TPopupListboxItemEhSpec(ptFilterSpecItemEmpties),     TPopupListboxItemEhSpec(ptFilterSpecItemNotEmties),
    TPopupListboxItemEhSpec(ptFilterSpecItemDialog),      TPopupListboxItemEhSpec(ptFilterApply)};
  return &Items[Type];
}

TPopupListboxItemEhLine* STFilterLineItemEh()
{
  static TPopupListboxItemEhLine Line;
  return &Line;
}

TPopupListboxItemEhData* STFilterDataItemEh()
{
  static TPopupListboxItemEhData Data;
  return &Data;
}

TPopupListboxItemEhData* STFilterNullItemEh()
{
  // A second object of the same class: its address alone tells the null row from a row whose value
  // happens to have the same text.
  static TPopupListboxItemEhData Data;
  return &Data;
}

String STFilterNullValueTextEh()
{
  return QStringLiteral("(пусто)");
}

// ---------------------------------------------------------------------------
// Registration.

void TCustomDBGridEh::RegisterSTFilterClasses()
{
  RegisterEnum<TSTFilterLocationEh>("TSTFilterLocationEh", {"stflUnderTitleFilterEh", "stflInTitleFilterEh"});
  RegisterEnum<TDBGridFilterButtonDrawTimeEh>("TDBGridFilterButtonDrawTimeEh",
                                              {"fbdtAlwaysEh", "fbdtWhenRowHotEh", "fbdtWhenCellHotEh"});
  using SF = TSTColumnFilterEh;
  RegisterClassInfo<SF, TPersistent>("TSTColumnFilterEh")
    .Property("DataField", &SF::DataField, &SF::SetDataField, String())
    .Property("KeyField", &SF::KeyField, &SF::SetKeyField, String())
    .Property("ListField", &SF::ListField, &SF::SetListField, String())
    .Property("ListSource", &SF::ListSource, &SF::SetListSource)
    .Property("Visible", &SF::Visible, &SF::SetVisible, true);
  using GF = TSTDBGridEhFilter;
  // FilterButtonDrawBackTime, Font and InstantApply are given no default here; their Stored tests
  // decide whether they are saved.
  RegisterClassInfo<GF, TPersistent>("TSTDBGridEhFilter")
    .Property("Color", &GF::Color, &GF::SetColor, clDefault).Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("FilterButtonDrawBackTimeStored", &GF::FilterButtonDrawBackTimeStored,
              &GF::SetFilterButtonDrawBackTimeStored, false)
    .Property("FilterButtonDrawBackTime", &GF::FilterButtonDrawBackTime, &GF::SetFilterButtonDrawBackTime)
    .Stored(&GF::FilterButtonDrawBackTimeStored)
    .Property("FilterButtonDrawTime", &GF::FilterButtonDrawTime, &GF::SetFilterButtonDrawTime, fbdtAlwaysEh)
    .Property("Font", &GF::Font, &GF::SetFont).Stored(&GF::IsFontStored)
    .Property("ParentFont", &GF::ParentFont, &GF::SetParentFont, true)
    .Property("HorzLineColor", &GF::HorzLineColor, &GF::SetHorzLineColor, clDefault)
    .Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("InstantApply", &GF::InstantApply, &GF::SetInstantApply).Stored(&GF::IsInstantApplyStored)
    .Property("Local", &GF::Local, &GF::SetLocal, false)
    .Property("Location", &GF::Location, &GF::SetLocation, stflUnderTitleFilterEh)
    .Property("RowHeight", &GF::RowHeight, &GF::SetRowHeight, 0)
    .Property("RowLines", &GF::RowLines, &GF::SetRowLines, 0)
    .Property("VertLineColor", &GF::VertLineColor, &GF::SetVertLineColor, clDefault)
    .Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("Visible", &GF::Visible, &GF::SetVisible, false);
  // Made on first use: reading or writing the property makes them.
  RegisterClassInfo<TColumnEh, TBaseColumnEh>("TColumnEh")
    .Property("STFilter", [](const TColumnEh* C) { return const_cast<TColumnEh*>(C)->STFilter(); });
  RegisterClassInfo<TCustomDBGridEh, TCustomDBAxisGridEh>("TCustomDBGridEh")
    .Property("STFilter", [](const TCustomDBGridEh* G) { return const_cast<TCustomDBGridEh*>(G)->STFilter(); });
}
