// DBAxisGridsEhDropDownBox.cpp: the settings of a bar's drop-down list of
// records, the list's dataset and field, and the filter typed text puts on it.
#include "gridlib/axisgrid/DBAxisGridsEh.h"

#include "gridlib/axisgrid/DBLookupUtilsEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "platform/data/FilterExprParser.h"

// ---------------------------------------------------------------------------
// TColumnDropDownBoxEh

TColumnDropDownBoxEh::TColumnDropDownBoxEh(TPersistent* Owner)
  : FOwner(Owner), FSpecRow(std::make_unique<TSpecRowEh>(this))
{
}

// FSpecRow is held by a unique_ptr, so it goes with the box without a delete here.
TColumnDropDownBoxEh::~TColumnDropDownBoxEh() = default;

// A source of another class goes to the inherited method. For another box, plain settings are
// copied field by field, while columns, their default values and the options go through setters,
// because they live with the lookup grid's owner and not in this object.
void TColumnDropDownBoxEh::Assign(TPersistent* Source)
{
  auto* Src = dynamic_cast<TColumnDropDownBoxEh*>(Source);
  if (!Src) {
    inherited::Assign(Source);
    return;
  }
  FAlign = Src->FAlign;
  FAutoDrop = Src->FAutoDrop;
  FAutoFitColWidths = Src->FAutoFitColWidths;
  SetColumnDefValues(Src->ColumnDefValues());
  // Only customized columns are copied. Otherwise this box's own columns are cleared, so that an
  // earlier customized set does not outlive the assignment.
  if (Src->IsColumnsStored())
    SetColumns(Src->Columns());
  else if (TGridAxisBarsEh* Own = Columns())
    Own->Clear();
  SetOptions(Src->Options());
  FRows = Src->FRows;
  FWidth = Src->FWidth;
  FSizable = Src->FSizable;
  FShowTitles = Src->FShowTitles;
  FUseMultiTitle = Src->FUseMultiTitle;
  // The setter is used instead of a plain field copy because it also asks the owner for a free
  // notification on the new source.
  SetListSource(Src->FListSource);
}

// An owner path of "Grid.Columns[0]" gives "Grid.Columns[0].DropDownBox"; with no owner, or an
// owner whose path is empty, the bare "DropDownBox" is returned.
String TColumnDropDownBoxEh::GetNamePath() const
{
  const String Path = FOwner ? FOwner->GetNamePath() : String();
  return Path.isEmpty() ? QStringLiteral("DropDownBox") : Path + QStringLiteral(".DropDownBox");
}

// Setting the same source again does nothing. Null may be set too and is passed on to the owner;
// TAxisBarEh::LookupGridFreeNotification ignores it.
void TColumnDropDownBoxEh::SetListSource(TDataSource* Value)
{
  if (Value == FListSource)
    return;
  FListSource = Value;
  if (ILookupGridOwner* Owner = LookupGridOwner())
    Owner->LookupGridFreeNotification(Value);
}

// The box keeps no column list itself: this is the lookup grid's own list, and null while there is
// no owner or no grid, so callers must check it.
TGridAxisBarsEh* TColumnDropDownBoxEh::Columns() const
{
  ILookupGridOwner* Owner = LookupGridOwner();
  TCustomDBAxisGridEh* Grid = Owner ? Owner->GetLookupGrid() : nullptr;
  return Grid ? Grid->AxisBars() : nullptr;
}

// Without a lookup grid there is nowhere to keep the columns, and the value is dropped silently.
void TColumnDropDownBoxEh::SetColumns(TGridAxisBarsEh* Value)
{
  if (TGridAxisBarsEh* Own = Columns(); Own && Value)
    Own->Assign(Value);
}

// Serves both as the stored test of the Columns property and as the choice between copying and
// clearing in Assign.
bool TColumnDropDownBoxEh::IsColumnsStored() const
{
  TGridAxisBarsEh* Own = Columns();
  return Own && Own->State() == csCustomized;
}

TAxisBarDefValuesEh* TColumnDropDownBoxEh::ColumnDefValues() const
{
  ILookupGridOwner* Owner = LookupGridOwner();
  TCustomDBAxisGridEh* Grid = Owner ? Owner->GetLookupGrid() : nullptr;
  return Grid ? Grid->ColumnDefValues() : nullptr;
}

void TColumnDropDownBoxEh::SetColumnDefValues(TAxisBarDefValuesEh* Value)
{
  if (TAxisBarDefValuesEh* Own = ColumnDefValues(); Own && Value)
    Own->Assign(Value);
}

// With no owner this reads as an empty set, and SetOptions has no effect.
TDBLookupGridEhOptions TColumnDropDownBoxEh::Options() const
{
  ILookupGridOwner* Owner = LookupGridOwner();
  return Owner ? Owner->GetLookupGridOptions() : TDBLookupGridEhOptions();
}

void TColumnDropDownBoxEh::SetOptions(TDBLookupGridEhOptions Value)
{
  if (ILookupGridOwner* Owner = LookupGridOwner())
    Owner->SetLookupGridOptions(Value);
}

// The first name of a semicolon list, trimmed: " Name ; City" gives "Name". An empty list, or one
// that starts with a semicolon, gives an empty string, which sends GetDropDownBoxListField to its
// fallbacks.
String TColumnDropDownBoxEh::GetActualListField() const
{
  return FListFieldNames.section(QLatin1Char(';'), 0, 0).trimmed();
}

// A dataset that implements IMemTableEh names its own wildcard; any other, or none, gets "*".
String TColumnDropDownBoxEh::GetLikeWildcardForSeveralCharacters() const
{
  TDataSet* DataSet = FListSource ? FListSource->DataSet() : nullptr;
  if (!DataSet)
    return QStringLiteral("*");
  if (auto* MemTable = dynamic_cast<IMemTableEh*>(DataSet))
    return MemTable->GetLikeWildcardForSeveralCharacters();
  return QStringLiteral("*");
}

void TColumnDropDownBoxEh::RegisterClass()
{
  RegisterEnum<TLSAutoFilterTypeEh>("TLSAutoFilterTypeEh", {"lsftBeginsWithEh", "lsftContainsEh"});
  RegisterEnum<TDBLookupGridEhOption>("TDBLookupGridEhOption",
                                      {"dlgColumnResizeEh", "dlgColLinesEh", "dlgRowLinesEh", "dlgAutoSortMarkingEh",
                                       "dlgMultiSortMarkingEh", "dlgAutoFitRowHeightEh"});
  using D = TColumnDropDownBoxEh;
  RegisterClassInfo<TColumnDropDownBoxEh, TPersistent>("TColumnDropDownBoxEh")
    .Property("AutoFitColWidths", &D::AutoFitColWidths, &D::SetAutoFitColWidths, true)
    .Property("ColumnDefValues", &D::ColumnDefValues, &D::SetColumnDefValues)
    .Property("Columns", &D::Columns, &D::SetColumns)
    .Stored(&D::IsColumnsStored)
    .Property("ListFieldNames", &D::ListFieldNames, &D::SetListFieldNames, "")
    .Property("ListSource", &D::ListSource, &D::SetListSource)
    .Property("ListSourceAutoFilter", &D::ListSourceAutoFilter, &D::SetListSourceAutoFilter, false)
    .Property("ListSourceAutoFilterType", &D::ListSourceAutoFilterType, &D::SetListSourceAutoFilterType,
              lsftBeginsWithEh)
    .Property("Options", &D::Options, &D::SetOptions, TDBLookupGridEhOptions{dlgColLinesEh})
    .Property("SortLocal", &D::SortLocal, &D::SetSortLocal, false)
    .Property("UseMultiTitle", &D::UseMultiTitle, &D::SetUseMultiTitle, false);
}

// ---------------------------------------------------------------------------
// The bar's list

TDataSet* TAxisBarEh::GetDropDownListDataSet()
{
  // The box's ListSource wins over the bar's lookup, but only if it has a dataset; a source
  // without one falls through to the lookup dataset.
  if (TDataSource* Source = FDropDownBox->ListSource(); Source && Source->DataSet())
    return Source->DataSet();
  if (LookupIsSetUpEh())
    return FLookupParams->LookupDataSet();
  return nullptr;
}

// For a ctDataList bar the choice runs from the first listed name, to a list field named like the
// bar's own field, to the list's first field. The result is empty if there is no list or it has no
// fields.
String TAxisBarEh::GetDropDownBoxListField()
{
  if (GetBarType() != ctDataList)
    return LookupDisplayFieldNameEh();
  const String Actual = FDropDownBox->GetActualListField();
  if (!Actual.isEmpty())
    return Actual;
  TDataSource* Source = FDropDownBox->ListSource();
  TDataSet* List = Source ? Source->DataSet() : nullptr;
  if (!List)
    return String();
  if (List->FindField(FieldName()))
    return FieldName();
  return List->Fields()->Count() > 0 ? List->Fields()->Fields(0)->FieldName() : String();
}

void TAxisBarEh::DropDownBoxApplyTextFilter(TDataSet* DataSet, const String& FieldName,
                                            TLSAutoFilterTypeEh Operation, const String& FilterText)
{
  DefaultDropDownBoxApplyTextFilter(DataSet, FieldName, Operation, FilterText);
}

void TAxisBarEh::DefaultDropDownBoxApplyTextFilter(TDataSet* DataSet, const String& FieldName,
                                                   TLSAutoFilterTypeEh Operation, const String& FilterText)
{
  const String W = FDropDownBox->GetLikeWildcardForSeveralCharacters();
  // With "*" as the wildcard, typing "an" gives "*an*" for lsftContainsEh and "an*" otherwise.
  const String Prefix = Operation == lsftContainsEh ? W : String();
  if (!DataSet)
    return;
  // Empty text clears the expression only; the filter options and the filtered state stay as they
  // are.
  if (FilterText.isEmpty()) {
    DataSet->SetFilter(String());
    return;
  }
  // Starts from the dataset's present options so that only the case flag changes.
  TFilterOptions Options = DataSet->FilterOptions();
  if (CaseInsensitiveTextSearch())
    Options.Include(foCaseInsensitive);
  else
    Options.Exclude(foCaseInsensitive);
  DataSet->SetFilterOptionsValue(Options);
  // Typed wildcards, brackets and quotes match themselves.
  String Pattern = Prefix + FilterLikeEscape(FilterText) + W;
  // A quote inside the literal must be doubled or it would end it early: O'Br becomes O''Br.
  Pattern.replace(QLatin1Char('\''), QLatin1String("''"));
  DataSet->SetFilter(FilterBracketName(FieldName) + QStringLiteral(" like '") + Pattern + QLatin1Char('\''));
  // Switched on last, so a dataset that was not filtered does not first run with its old
  // expression.
  DataSet->SetFilteredValue(true);
}

void TAxisBarEh::DropDownSpecRowChanged(TObject* Sender)
{
  (void)Sender;
  Changed(false);
}

void TAxisBarEh::FillMRUAutogenItems(TMRUListEh* Sender, TStrings* AutogenItems)
{
  (void)Sender;
  (void)AutogenItems;
  // No dataset class of this program offers its field values to the list:
  // the automatic items stay as the list has them.
}

// Does nothing unless the grid's inplace editor is already visible and is a
// TDBAxisGridInplaceEdit; it does not open the editor itself.
void TAxisBarEh::DropDown()
{
  TCustomDBAxisGridEh* G = Grid();
  if (!G || !G->InplaceEditorVisible())
    return;
  if (auto* Edit = dynamic_cast<TDBAxisGridInplaceEdit*>(G->InplaceEditor()))
    Edit->DropDown();
}

// The grid, not the bar, is registered to be told when the component is freed. A null component or
// a bar without a grid is ignored.
void TAxisBarEh::LookupGridFreeNotification(TComponent* AComponent)
{
  if (AComponent && Grid())
    AComponent->FreeNotification(Grid());
}
