// DB.cpp: the dataset record protocol, definitions, data sources and links.
#include "platform/data/DB.h"
#include "platform/data/ConnectionLoss.h"
#include "platform/data/DBAggregateField.h"
#include "platform/data/FilterExprParser.h"

#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <cmath>
#include <exception>

// ---------------------------------------------------------------------------
// Errors and texts

static TLoginDialogProc& LoginDialogSlot()
{
  // A function-local static is constructed on the first call, so a handler can be installed from
  // another file's static initialiser without depending on the order in which files are
  // initialised.
  static TLoginDialogProc Proc;
  return Proc;
}

// Hands back the previous handler, so a caller that installs its own for a while can put the old
// one back. An empty function removes the handler.
TLoginDialogProc SetLoginDialogProc(TLoginDialogProc Proc)
{
  return std::exchange(LoginDialogSlot(), std::move(Proc));
}

const TLoginDialogProc& LoginDialogProc() { return LoginDialogSlot(); }

// Each argument replaces the first "%s" still in the text: "Index '%s' not found" with {"IX1"}
// gives "Index 'IX1' not found". Arguments beyond the placeholders are dropped, and placeholders
// beyond the arguments stay in the text as they are.
String FmtText(const char* Text, const QStringList& Args)
{
  String S = QString::fromUtf8(Text);
  for (const String& A : Args) {
    const qsizetype P = S.indexOf(QLatin1String("%s"));
    if (P < 0)
      break;
    S.replace(P, 2, A);
  }
  return S;
}

// Does not return. Callers such as TFieldDefs::Find go on to use an index or pointer straight
// after the check, so this has to keep throwing on both paths. A named component puts its name
// before the message, as in "Orders: ...".
void DatabaseError(const String& Message, const TComponent* Component)
{
  if (Component && !Component->Name().isEmpty())
    throw EDatabaseError(Component->Name() + QStringLiteral(": ") + Message);
  throw EDatabaseError(Message);
}

// The position in this table is the numeric value of the TFieldType, so a type added to the enum
// needs its name at the same place here, or the names after it shift by one.
static const char* const FieldTypeNames[] = {
  "Unknown", "String", "SmallInt", "Integer", "Word", "Boolean", "Float", "Currency", "BCD", "Date",
  "Time", "DateTime", "Bytes", "VarBytes", "AutoInc", "Blob", "Memo", "Graphic", "FmtMemo", "ParadoxOle",
  "DBaseOle", "TypedBinary", "Cursor", "FixedChar", "WideString", "LargeInt", "ADT", "Array", "Reference",
  "DataSet", "OraBlob", "OraClob", "Variant", "Interface", "IDispatch", "Guid", "TimeStamp", "FMTBcd",
  "FixedWideChar", "WideMemo", "OraTimeStamp", "OraInterval", "LongWord", "ShortInt", "Byte", "Extended",
  "Connection", "Params", "Stream", "TimeStampOffset", "Object", "Single"};

// A value outside the table, such as one cast from a bad number, gives "Unknown" instead of
// reading past the array.
String FieldTypeName(TFieldType Type)
{
  const int I = int(Type);
  if (I < 0 || I >= int(std::size(FieldTypeNames)))
    return QStringLiteral("Unknown");
  return QString::fromLatin1(FieldTypeNames[I]);
}

// Blank parts are dropped and the rest trimmed: "id; ;name;" gives "id" and "name". A text of
// nothing but separators gives an empty list.
static QStringList SplitFieldNames(const String& Names)
{
  QStringList R;
  for (const QString& N : Names.split(u';'))
    if (!N.trimmed().isEmpty())
      R << N.trimmed();
  return R;
}

bool IsNumericFieldType(TFieldType T)
{
  switch (T) {
  case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftAutoInc:
  case ftLargeint: case ftFMTBcd: case ftLongWord: case ftShortint: case ftByte: case ftExtended: case ftSingle:
    return true;
  default:
    return false;
  }
}

// Wider than the date family in TypeFamily: ftOraTimeStamp and ftTimeStampOffset count as dates
// here but belong to no family there, so a persistent field of those types binds just to a column
// of the very same type.
bool IsDateTimeFieldType(TFieldType T)
{
  return T == ftDate || T == ftTime || T == ftDateTime || T == ftTimeStamp || T == ftOraTimeStamp ||
         T == ftTimeStampOffset;
}

// ---------------------------------------------------------------------------
// Definitions and parameters

TFieldDef::TFieldDef(TCollection* Collection) : TCollectionItem(Collection) {}

// The flag lives in the attribute set and has no member of its own. CreateField reads it from
// there, so SetAttributes and SetRequired affect the same state.
void TFieldDef::SetRequired(bool Value)
{
  if (Value)
    FAttributes.Include(faRequired);
  else
    FAttributes.Exclude(faRequired);
  Changed(false);
}

// Builds the field object for this definition and attaches it to the dataset as the last step,
// when its name, size and flags are in place. A type without a field class raises before anything
// is allocated.
TField* TFieldDef::CreateField(TComponent* Owner)
{
  TFieldClass Make = FieldClass();
  if (!Make)
    DatabaseError(FmtText("Field '%s' is of an unknown type", {FName}));
  TField* F = Make(Owner);
  try {
    F->FFieldName = FName;
    // Size is copied just for the kinds that use it; other fields keep what their constructor gave
    // them. The casts go by base class, so TWideStringField takes the string branch and
    // TFMTBCDField the BCD branch.
    if (auto* S = dynamic_cast<TStringField*>(F)) {
      S->FSize = FSize;
      S->SetFixedChar(FDataType == ftFixedChar || FDataType == ftFixedWideChar);
    } else if (auto* B = dynamic_cast<TBCDField*>(F)) {
      B->FSize = FSize;
      B->SetPrecision(FPrecision);
    } else if (FDataType == ftBlob || FDataType == ftMemo || FDataType == ftWideMemo) {
      F->FSize = FSize;
    }
    F->FRequired = FAttributes.Contains(faRequired);
    F->FReadOnly = FAttributes.Contains(faReadonly);
    F->FVisible = !FAttributes.Contains(faHiddenCol);
    // Definitions that belong to no dataset still yield a field, but a detached one which the
    // caller has to attach.
    if (auto* Defs = dynamic_cast<TFieldDefs*>(Collection()); Defs && Defs->DataSet())
      F->SetDataSet(Defs->DataSet());
  } catch (...) {
    // A failure halfway, for instance while attaching, must not leave a half-configured field
    // behind with its owner.
    delete F;
    throw;
  }
  return F;
}

void TFieldDef::Assign(TPersistent* Source)
{
  if (auto* S = dynamic_cast<TFieldDef*>(Source)) {
    FName = S->FName;
    FDataType = S->FDataType;
    FSize = S->FSize;
    FPrecision = S->FPrecision;
    FAttributes = S->FAttributes;
    FInternalCalcField = S->FInternalCalcField;
    // One notification after the whole copy, so a listener does not see a definition with the new
    // name and the old type.
    Changed(false);
    return;
  }
  TCollectionItem::Assign(Source);
}

TFieldDefs::TFieldDefs(TDataSet* ADataSet) : TCollection(TFieldDef::StaticClass()), FDataSet(ADataSet) {}

TFieldDef* TFieldDefs::AddFieldDef() { return static_cast<TFieldDef*>(TCollection::Add()); }

void TFieldDefs::Add(const String& Name, TFieldType DataType, Integer Size, bool Required)
{
  if (Name.isEmpty())
    DatabaseError(QString::fromUtf8(dbconsts::SFieldNameMissing), FDataSet);
  // The four setters below would each report a change; the update bracket holds them together. The
  // scope guard closes the bracket even if a setter raises, since an open one would leave the
  // collection waiting for its end.
  BeginUpdate();
  ScopeExit Done([&] { EndUpdate(); });
  TFieldDef* D = AddFieldDef();
  D->SetName(Name);
  D->SetDataType(DataType);
  D->SetSize(Size);
  D->SetRequired(Required);
}

// A linear search that ignores case and returns the first of duplicate names, or -1. Find turns
// the -1 into an error, so its result needs no null check.
Integer TFieldDefs::IndexOf(const String& Name) const
{
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I)->Name().compare(Name, Qt::CaseInsensitive) == 0)
      return I;
  return -1;
}

TFieldDef* TFieldDefs::Find(const String& Name) const
{
  const Integer I = IndexOf(Name);
  if (I < 0)
    DatabaseError(FmtText(dbconsts::SFieldNotFound, {Name}), FDataSet);
  return Items(I);
}

// Reads the definitions from the dataset once and then keeps them. FUpdated is cleared by a
// dePropertyChange event and by OpenFields. It is set after the call returns, so a failed read is
// tried again on the next Update.
void TFieldDefs::Update()
{
  if (FUpdated || !FDataSet)
    return;
  FDataSet->InternalInitFieldDefs();
  FUpdated = true;
}

// This overload is the collection's change notification, not the refresh above. While the dataset
// is still loading, its definitions arrive one property at a time, so nothing is passed on.
void TFieldDefs::Update(TCollectionItem* Item)
{
  (void)Item;
  if (FDataSet && !FDataSet->ComponentState().Contains(csLoading))
    FDataSet->DefChanged(this);
}

TPersistent* TFieldDefs::GetOwner() const { return FDataSet; }

TIndexDef::TIndexDef(TCollection* Collection) : TCollectionItem(Collection) {}

void TIndexDef::Assign(TPersistent* Source)
{
  if (auto* S = dynamic_cast<TIndexDef*>(Source)) {
    FName = S->FName;
    FFields = S->FFields;
    FOptions = S->FOptions;
    FDescFields = S->FDescFields;
    FCaseInsFields = S->FCaseInsFields;
    return;
  }
  TCollectionItem::Assign(Source);
}

TIndexDefs::TIndexDefs(TDataSet* ADataSet) : TCollection(TIndexDef::StaticClass()), FDataSet(ADataSet) {}

TIndexDef* TIndexDefs::AddIndexDef() { return static_cast<TIndexDef*>(TCollection::Add()); }

void TIndexDefs::Add(const String& Name, const String& Fields, TIndexOptions Options)
{
  TIndexDef* D = AddIndexDef();
  D->SetName(Name);
  D->SetFields(Fields);
  D->SetOptions(Options);
}

Integer TIndexDefs::IndexOf(const String& Name) const
{
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I)->Name().compare(Name, Qt::CaseInsensitive) == 0)
      return I;
  return -1;
}

TIndexDef* TIndexDefs::Find(const String& Name) const
{
  const Integer I = IndexOf(Name);
  if (I < 0)
    DatabaseError(FmtText("Index '%s' not found", {Name}), FDataSet);
  return Items(I);
}

// Works like TFieldDefs::Update: without a dataset there is nothing to ask, and an error leaves
// FUpdated false so that the next call asks again.
void TIndexDefs::Update()
{
  if (FUpdated || !FDataSet)
    return;
  FDataSet->UpdateIndexDefs();
  FUpdated = true;
}

TPersistent* TIndexDefs::GetOwner() const { return FDataSet; }

TParam::TParam(TCollection* Collection) : TCollectionItem(Collection) {}

// Stores the value and, when no type was set, derives one from it. The type sticks after that: a
// first value of 5 makes the parameter ftInteger, and a later text changes the value but not the
// type.
void TParam::SetValue(const Variant& V)
{
  FValue = V;
  FBound = true;
  if (FDataType == ftUnknown) {
    // The mask strips the array and by-reference bits before the switch. Unsigned kinds go to the
    // next wider signed type, because a varWord of 65535 does not fit a Smallint. Null and Empty
    // reach the default and leave the type unknown, so the next real value can still decide it.
    switch (VarType(V) & varTypeMask) {
    case varSmallint: case varShortInt: case varByte: FDataType = ftSmallint; break;
    case varInteger: case varWord: FDataType = ftInteger; break;
    case varInt64: case varLongWord: case varUInt64: FDataType = ftLargeint; break;
    case varSingle: case varDouble: FDataType = ftFloat; break;
    case varCurrency: FDataType = ftBCD; break;
    case varFMTBcd: FDataType = ftFMTBcd; break;
    case varDate: FDataType = ftDateTime; break;
    case varSQLTimeStamp: FDataType = ftTimeStamp; break;
    case varSQLTimeStampOffset: FDataType = ftTimeStampOffset; break;
    case varBoolean: FDataType = ftBoolean; break;
    case varOleStr: case varUString: FDataType = ftWideString; break;
    case varString: FDataType = ftString; break;
    default: break;
    }
  }
}

// Unlike SetValue, this overwrites a type set earlier, and the name as well, with those of the
// field. The parameter's direction, size and precision stay as they were.
void TParam::AssignField(TField* Field)
{
  FName = Field->FieldName();
  FDataType = Field->DataType();
  FValue = Field->Value();
  FBound = true;
}

void TParam::Assign(TPersistent* Source)
{
  if (auto* S = dynamic_cast<TParam*>(Source)) {
    FName = S->FName;
    FDataType = S->FDataType;
    FParamType = S->FParamType;
    FValue = S->FValue;
    FBound = S->FBound;
    FSize = S->FSize;
    FPrecision = S->FPrecision;
    FNumericScale = S->FNumericScale;
    return;
  }
  TCollectionItem::Assign(Source);
}

TParams::TParams(TPersistent* Owner) : TCollection(TParam::StaticClass()), FOwner(Owner) {}

TParam* TParams::AddParam() { return static_cast<TParam*>(TCollection::Add()); }

TParam* TParams::CreateParam(TFieldType FldType, const String& ParamName, TParamType ParamType)
{
  TParam* P = AddParam();
  P->SetName(ParamName);
  P->SetDataType(FldType);
  P->SetParamType(ParamType);
  return P;
}

// Returns null for an unknown name, for callers that can do without the parameter; ParamByName
// raises instead.
TParam* TParams::FindParam(const String& Name) const
{
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I)->Name().compare(Name, Qt::CaseInsensitive) == 0)
      return Items(I);
  return nullptr;
}

TParam* TParams::ParamByName(const String& Name) const
{
  TParam* P = FindParam(Name);
  // The owner is a plain TPersistent. When it is also a component its name leads the message;
  // otherwise the cast gives null and the message stands alone.
  if (!P)
    DatabaseError(FmtText(dbconsts::SParameterNotFound, {Name}), dynamic_cast<TComponent*>(FOwner));
  return P;
}

// ---------------------------------------------------------------------------
// TDataSource

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource()
{
  // The handlers go first: letting go of the dataset below still notifies the links, but must not
  // call into a form that is itself being destroyed.
  OnStateChange = nullptr;
  OnDataChange = nullptr;
  OnUpdateData = nullptr;
  // A destructor may not raise: a link that fails to let go of the data
  // (a grid's layout) is reported and let go of all the same.
  RunReportingErrors(this, [this] { SetDataSet(nullptr); });
  // The dataset is still set here if the switch above stopped between telling the links and
  // clearing the pointer. Taking the pointer out first keeps later steps from reaching the dataset
  // through this source.
  if (TDataSet* D = std::exchange(FDataSet, nullptr)) {
    D->RemoveFreeNotification(this);
    RunReportingErrors(this, [&] { D->RemoveDataSource(this); });
  }
  // Letting go normally takes the link off the list through RemoveDataLink. A link that refuses,
  // such as one whose source is fixed, is popped by hand; without that the loop would meet the
  // same link for ever.
  while (!FDataLinks.empty()) {
    TDataLink* Link = FDataLinks.back();
    RunReportingErrors(this, [&] { Link->SetDataSource(nullptr); });
    if (!FDataLinks.empty() && FDataLinks.back() == Link)
      FDataLinks.pop_back();
  }
}

void TDataSource::SetDataSet(TDataSet* ADataSet)
{
  if (ADataSet == FDataSet)
    return;
  // Walks from the new dataset to its master source, that source's dataset, and so on. If Lines
  // takes its master from this source, pointing this source at Lines is refused here, before
  // anything has changed.
  for (TDataSet* D = ADataSet; D; ) {   // no cycle through master sources
    TDataSource* S = D->GetDataSource();
    if (S == this)
      DatabaseError(QString::fromUtf8(dbconsts::SCircularDataLink), this);
    D = S ? S->DataSet() : nullptr;
  }
  // The links let go of the old dataset while it is still theirs, and take
  // the new one as a new one, also between two open datasets.
  if (FDataSet) {
    // Let go of the old dataset even when a link raises: it may be on its
    // way out of memory. A link may have switched the source itself
    // meanwhile: this switch supersedes it.
    const auto Release = [&] {
      if (TDataSet* Old = FDataSet) {
        Old->RemoveDataSource(this);
        Old->RemoveFreeNotification(this);
      }
    };
    try {
      // A link letting go may end an edit on the old dataset (a grid leaving
      // its row); that state is no longer the links' to follow.
      const bool Outer = FLettingGo;
      // While the flag is up, UpdateState answers dsInactive whatever the dataset says. Without
      // it, the state event of an edit that ends during the switch would make the links active
      // again on the dataset they are leaving. The outer value is restored because switches can
      // nest.
      FLettingGo = true;
      ScopeExit Restore([&] { FLettingGo = Outer; });
      SetState(dsInactive);
    } catch (...) {
      Release();
      FDataSet = nullptr;
      throw;
    }
    Release();
  }
  FDataSet = ADataSet;
  // The dataset sizes its record window for these links first. When UpdateStateOfLinks then makes
  // them active, they compute their range over records already fetched.
  if (FDataSet) {
    FDataSet->AddDataSource(this);
    // Asks for the opRemove notification, through which this source drops its pointer if the
    // dataset is freed first.
    FDataSet->FreeNotification(this);
  }
  UpdateStateOfLinks();
}

// The links hear the dataset replaced even where the state stays (a closed
// dataset for another closed one, or for none).
void TDataSource::UpdateStateOfLinks()
{
  const TDataSetState Before = FState;
  UpdateState();
  // When the state did change, SetState has already sent this event. When it did not, the links
  // still need it, since TDataLink::UpdateState compares the dataset it last saw with the present
  // one.
  if (FState == Before)
    NotifyDataLinks(deUpdateState, 0);
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  // The pointer is cleared before the links are told, so that UpdateState sees no dataset and does
  // not ask a dying one for its state.
  if (Operation == opRemove && AComponent == FDataSet) {
    FDataSet->RemoveDataSource(this);
    FDataSet = nullptr;
    UpdateStateOfLinks();
  }
}

// Disabling the source makes its links see dsInactive while the dataset itself stays open;
// enabling it shows them the dataset's current state again.
void TDataSource::SetEnabled(bool Value)
{
  if (Value == FEnabled)
    return;
  FEnabled = Value;
  UpdateState();
}

void TDataSource::Edit()
{
  // Starts an edit from browse state alone, so a dataset that is already editing or inserting is
  // left as it is. With AutoEdit off, editing has to be started on the dataset.
  if (FAutoEdit && FState == dsBrowse && FDataSet)
    FDataSet->Edit();
}

// Follows the chain of master sources, starting with this source's own dataset. The walk ends
// because SetDataSet refuses a dataset that would close a circle.
bool TDataSource::IsLinkedTo(TDataSet* ADataSet) const
{
  for (TDataSet* D = FDataSet; D; ) {
    if (D == ADataSet)
      return true;
    TDataSource* S = D->GetDataSource();
    D = S ? S->DataSet() : nullptr;
  }
  return false;
}

// The link must be on the list before the buffer count is worked out, as the dataset takes the
// largest count among its links. UpdateState comes last, so the link turns active over a window
// that is already large enough for it.
void TDataSource::AddDataLink(TDataLink* Link)
{
  FDataLinks.push_back(Link);
  Link->FDataSource = this;
  if (FDataSet)
    FDataSet->UpdateBufferCount();
  Link->UpdateState();
}

// The reverse of AddDataLink. The link's source pointer is cleared before its UpdateState, which
// therefore turns it inactive; afterwards the dataset may shrink its window to what the remaining
// links need.
void TDataSource::RemoveDataLink(TDataLink* Link)
{
  auto It = std::find(FDataLinks.begin(), FDataLinks.end(), Link);
  if (It != FDataLinks.end())
    FDataLinks.erase(It);
  Link->FDataSource = nullptr;
  Link->UpdateState();
  if (FDataSet)
    FDataSet->UpdateBufferCount();
}

void TDataSource::NotifyDataLinks(TDataEvent Event, NativeInt Info)
{
  // A link may leave the list while it handles an event. Every link hears
  // it whatever an earlier one raised (a record that cannot be posted as
  // the first lets go): one not told would stay on a dataset it left.
  std::vector<TDataLink*> Links = FDataLinks;
  TEveryStep Each;
  for (TDataLink* L : Links) {
    // The loop runs over a copy, so the live list decides whether a link may still be called: one
    // removed by an earlier link's reaction may already be gone from memory.
    if (std::find(FDataLinks.begin(), FDataLinks.end(), L) == FDataLinks.end())
      continue;
    Each.Step([&] { L->DataEvent(Event, Info); });
  }
  Each.Finish();
}

TEventHolds TDataSource::EventHolds() const { return TEventHolds(this, nullptr, Owner(), FDataSet); }

void TDataSource::DataEvent(TDataEvent Event, NativeInt Info)
{
  // Handled before the inactive check, because this event is what brings an inactive source to
  // life.
  if (Event == deUpdateState) {
    UpdateState();
    return;
  }
  if (FState == dsInactive)
    return;
  // The links go before the application's handler, so a handler that reads a control finds it
  // already showing the new data.
  NotifyDataLinks(Event, Info);
  switch (Event) {
  case deFieldChange:
    // OnDataChange gets the changed field here and null in the cases below, which tells a handler
    // that the whole record or its position may have changed.
    RaiseEvent(EventHolds(), OnDataChange, this, reinterpret_cast<TField*>(Info));
    break;
  case deRecordChange:
  case deDataSetChange:
  case deDataSetScroll:
  case deLayoutChange:
    RaiseEvent(EventHolds(), OnDataChange, this, nullptr);
    break;
  case deUpdateRecord:
    RaiseEvent(EventHolds(), OnUpdateData, this);
    break;
  default: break;
  }
}

void TDataSource::UpdateState()
{
  // Links follow the dataset's state just while the source is enabled, has a dataset and is not
  // letting go of it; otherwise they see an inactive source.
  SetState(FEnabled && FDataSet && !FLettingGo ? FDataSet->State() : dsInactive);
}

void TDataSource::SetState(TDataSetState Value)
{
  if (Value == FState)
    return;
  const TDataSetState Prev = FState;
  // Stored before the links are told, because they read State() while handling the event.
  FState = Value;
  NotifyDataLinks(deUpdateState, 0);
  if (!RaiseEvent(EventHolds(), OnStateChange, this))
    return;
  // Leaving dsInactive also puts a record in front of the handlers for the first time, so
  // OnDataChange follows OnStateChange without waiting for a scroll.
  if (Prev == dsInactive)
    RaiseEvent(EventHolds(), OnDataChange, this, nullptr);
}

// ---------------------------------------------------------------------------
// TDataLink

TDataLink::TDataLink() = default;

TDataLink::~TDataLink()
{
  // The source's dataset may fetch again for the links that stay.
  if (TDataSource* Source = FDataSource)
    RunReportingErrors(this, [&] { Source->RemoveDataLink(this); });
}

void TDataLink::SetDataSource(TDataSource* ADataSource)
{
  if (ADataSource == FDataSource)
    return;
  if (FDataSourceFixed)
    DatabaseError(QStringLiteral("Operation not allowed in a DBCtrlGrid"));
  // The old source has to release the link first: AddDataLink overwrites FDataSource, and the link
  // would otherwise stay on two lists.
  if (FDataSource)
    FDataSource->RemoveDataLink(this);
  if (ADataSource)
    ADataSource->AddDataLink(this);
}

TDataSet* TDataLink::DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }

void TDataLink::SetReadOnly(bool Value)
{
  if (Value == FReadOnly)
    return;
  FReadOnly = Value;
  UpdateState();
}

// The dataset's active record counted from the top of this link's window: with the dataset at
// buffer 7 and the window starting at buffer 5, the answer is 2.
Integer TDataLink::ActiveRecord() const
{
  if (!FDataSource || !DataSet() || FDataSource->State() == dsSetKey)
    return 0;
  return DataSet()->FActiveRecord - FFirstRecord;
}

void TDataLink::SetActiveRecord(Integer Value)
{
  if (!FDataSource || !DataSet() || FDataSource->State() == dsSetKey)
    return;
  // Moves the dataset's active record within its buffers without fetching, scrolling or notifying.
  // Code that steps through rows this way to read them must put the old value back, or the dataset
  // stays on another record unannounced.
  DataSet()->FActiveRecord = Value + FFirstRecord;
}

void TDataLink::SetBufferCount(Integer Value)
{
  if (Value == FBufferCount)
    return;
  // The new count is stored first because UpdateBufferCount reads it back from the links. An
  // inactive link just stores it, and it counts once the dataset opens.
  FBufferCount = Value;
  if (FActive) {
    DataSet()->UpdateBufferCount();
    UpdateRange();
  }
}

// The records of the window: none past the dataset's.
Integer TDataLink::RecordCount() const
{
  if (!DataSet())
    return 0;
  // With 20 buffered records, a window starting at 15 and 10 rows, the result is 5. The lower
  // bound of 0 covers a window start that lies past the records for a moment.
  return std::max(Integer(0), std::min(DataSet()->FRecordCount - FFirstRecord, FBufferCount));
}

bool TDataLink::Bof() const { return DataSet() && DataSet()->Bof(); }
bool TDataLink::Eof() const { return DataSet() && DataSet()->Eof(); }
Integer TDataLink::MoveBy(Integer Distance) { return DataSet() ? DataSet()->MoveBy(Distance) : 0; }

bool TDataLink::Edit()
{
  if (!FReadOnly && FDataSource)
    FDataSource->Edit();
  // The answer comes from the state event that a successful Edit sends back through SetEditing. It
  // is false for a read-only link, and also when the source does not start edits by itself.
  return FEditing;
}

void TDataLink::UpdateRecord()
{
  // While the control writes its value into the field, the field reports a change that would come
  // back as RecordChanged. The flag makes DataEvent swallow that echo, which could otherwise reset
  // the text being stored.
  FUpdating = true;
  ScopeExit Done([&] { FUpdating = false; });
  UpdateData();
}

void TDataLink::SetActive(bool Value)
{
  if (Value == FActive)
    return;
  // The window is placed before ActiveChanged runs, so that reactions can already use ActiveRecord
  // and RecordCount. Going inactive puts the window back at the first buffer.
  FActive = Value;
  if (Value)
    UpdateRange();
  else
    FFirstRecord = 0;
  ActiveChanged();
}

void TDataLink::SetEditing(bool Value)
{
  if (Value == FEditing)
    return;
  FEditing = Value;
  EditingChanged();
}

void TDataLink::UpdateState()
{
  // The link follows the whole state whatever its reactions raise.
  TEveryStep Each;
  Each.Step([&] { SetActive(FDataSource && FDataSource->State() != dsInactive); });
  Each.Step([&] {
    // Setting a search key counts as editing too, since controls accept input then. A read-only
    // link does not become editing whatever state the source is in.
    SetEditing(FDataSource && (FDataSource->State() == dsEdit || FDataSource->State() == dsInsert ||
                               FDataSource->State() == dsSetKey) && !FReadOnly);
  });
  // An active link has learned of its new dataset from ActiveChanged, because a switch passes
  // through the inactive state. DataSetReplaced is for a link that stays inactive, such as one
  // moved from one closed dataset to another.
  const TDataSet* Now = DataSet();
  if (Now != FDataSetSeen) {
    FDataSetSeen = Now;
    if (!FActive)
      Each.Step([&] { DataSetReplaced(); });
  }
  Each.Finish();
}

// Keeps the dataset's active record inside this link's window.
void TDataLink::UpdateRange()
{
  TDataSet* D = DataSet();
  if (!D)
    return;
  // Min and Max bound the window's start. With 20 records, 5 rows and the active record at 12, Min
  // is 8 and Max is 15, lowered to 12 so that the window does not begin below the active record. A
  // start of 0 becomes 8.
  Integer Min = D->FActiveRecord - FBufferCount + 1;
  if (Min < 0)
    Min = 0;
  // A window past the dataset's records would show rows of nothing.
  Integer Max = D->FRecordCount - FBufferCount;
  if (Max < 0)
    Max = 0;
  if (Max > D->FActiveRecord)
    Max = D->FActiveRecord;
  if (FFirstRecord < Min)
    FFirstRecord = Min;
  if (FFirstRecord > Max)
    FFirstRecord = Max;
  // If the active record is not on the window's last row, one more record before it is brought in.
  // In the same example a start of 14 becomes 12 and then 11, so the active record is on the
  // second row.
  if (FFirstRecord != 0 && D->FActiveRecord - FFirstRecord < FBufferCount - 1)
    --FFirstRecord;
}

void TDataLink::DataEvent(TDataEvent Event, NativeInt Info)
{
  if (Event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!FActive)
    return;
  switch (Event) {
  case deFieldChange:
  case deRecordChange:
    // Changes the link itself is writing are not reported back to it; UpdateRecord holds the flag.
    if (!FUpdating)
      RecordChanged(reinterpret_cast<TField*>(Info));
    break;
  case deDataSetChange:
  case deDataSetScroll:
  case deLayoutChange: {
    Integer Count = 0;
    if (FDataSource->State() != dsSetKey) {
      const Integer Active = DataSet()->FActiveRecord;
      // Info is how far the buffers moved. Take a full window of 5 with the active record at 4 and
      // a step forward: Info is -1, First -1 and Last 3, so Count is 1 and the window starts at 0
      // again. Count is what DataSetScrolled gets: the rows to shift by.
      const Integer First = FFirstRecord + (Event == deDataSetScroll ? Integer(Info) : 0);
      const Integer Last = First + FBufferCount - 1;
      if (Active > Last)
        Count = Active - Last;
      else if (Active < First)
        Count = Active - First;
      // Fewer records after the window's first than it has rows (a row
      // deleted near the end, beside a larger window): it moves up.
      const Integer Highest = std::max(Integer(0), DataSet()->FRecordCount - FBufferCount);
      if (First + Count > Highest)
        Count = Highest - First;
      FFirstRecord = First + Count;
    }
    if (Event == deDataSetChange)
      DataSetChanged();
    else if (Event == deDataSetScroll)
      DataSetScrolled(Count);
    else
      LayoutChanged();
    break;
  }
  case deUpdateRecord: UpdateRecord(); break;
  case deCheckBrowseMode: CheckBrowseMode(); break;
  // Info is the address of a TField pointer here, so that a link can change the caller's variable;
  // for deFieldChange it is the field itself.
  case deFocusControl: FocusControl(*reinterpret_cast<TField**>(Info)); break;
  case deDisabledStateChange: DisabledStateChanged(); break;
  default: break;
  }
}

// ---------------------------------------------------------------------------
// TDataSet: life and state

TDataSet::TDataSet(TComponent* AOwner)
  : TComponent(AOwner),
    FFields(std::make_unique<TFields>(this)),
    FFieldDefs(std::make_unique<TFieldDefs>(this)),
    FIndexDefs(std::make_unique<TIndexDefs>(this))
{
}

TDataSet::~TDataSet()
{
  // Marks the object as being destroyed before anything else. SetActive then leaves out the close
  // events, and UpdateBufferCount returns before it calls a virtual method of the class that is
  // already gone.
  Destroying();
  RunReportingErrors(this, [&] { SetActive(false); });
  // SetDataSet(nullptr) takes the source off this list through RemoveDataSource, which is what
  // moves the loop on.
  while (!FDataSources.empty()) {
    TDataSource* Source = FDataSources.back();
    RunReportingErrors(this, [&] { Source->SetDataSet(nullptr); });
  }
  DestroyFields();
  // persistent fields that others own stay, detached from this dataset
  for (TField* F : std::vector<TField*>(FFields->begin(), FFields->end()))
    F->FDataSet = nullptr;
  FFields->Clear();
}

// One handler per key: setting it again replaces the handler in its old place, so the order in
// which watches run stays the same.
void TDataSet::Watch(const void* Key, TDataSetWatch Handler)
{
  const auto It = std::find_if(FWatches.begin(), FWatches.end(), [&](const auto& W) { return W.first == Key; });
  if (It != FWatches.end())
    It->second = std::move(Handler);
  else
    FWatches.emplace_back(Key, std::move(Handler));
}

void TDataSet::Unwatch(const void* Key) noexcept
{
  std::erase_if(FWatches, [&](const auto& W) { return W.first == Key; });
}

// Runs the event's handler and the watches. Before a delete, the handler comes first and an
// exception from it or from a watch goes straight out and stops the delete. After an event, the
// watches come first and the handler follows.
void TDataSet::RunWatched(TDataSetNotifyEvent TDataSet::*Handler, TWatchedEvent Event)
{
  const bool Before = Event == wdBeforeDelete;
  // A scroll of a dataset nobody watches costs its handler alone, and
  // nothing without one.
  if (!Before && FWatches.empty()) {
    if (Handler && this->*Handler)
      RaiseEvent(EventHolds(), this->*Handler, this);
    return;
  }
  if (Before)
    RaiseBefore(this->*Handler);
  // Once the event has happened, one failing watch must not keep the others or the handler from
  // hearing of it. The first exception is kept and raised at the end, unless the handler raises
  // its own before that.
  std::exception_ptr Raised;
  if (!FWatches.empty()) {
    // A watch may end or set others: each is looked up as its turn comes,
    // and runs from a copy, which its own end leaves whole.
    std::vector<const void*> Keys;
    for (const auto& W : FWatches)
      Keys.push_back(W.first);
    for (const void* Key : Keys) {
      const auto It = std::find_if(FWatches.begin(), FWatches.end(), [&](const auto& W) { return W.first == Key; });
      if (It == FWatches.end())
        continue;
      const TDataSetWatch Run = It->second;
      if (Before) {
        Run(this, Event);
        continue;
      }
      try {
        Run(this, Event);
      } catch (...) {
        if (!Raised)
          Raised = std::current_exception();
      }
    }
  }
  if (!Before && Handler)
    RaiseEvent(EventHolds(), this->*Handler, this);
  if (Raised)
    std::rethrow_exception(Raised);
}

void TDataSet::Loaded()
{
  inherited::Loaded();
  // SetActive merely notes the wish while the component is being read, as the properties it needs
  // may not be set yet. The flag is cleared before opening, so a failed open is not repeated by a
  // later Loaded.
  if (FStreamedActive) {
    FStreamedActive = false;
    SetActive(true);
  }
}

void TDataSet::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  // A field freed by its owner leaves the list here, or the dataset would go on using a dead
  // pointer.
  if (auto* F = dynamic_cast<TField*>(AComponent); F && F->FDataSet == this)
    FFields->Remove(F);
}

// Passes on the fields that Root owns. Those made by CreateFields belong to the dataset itself, so
// they are not passed as children of a form and are created afresh at each opening.
void TDataSet::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
  for (TField* F : *FFields)
    if (F->Owner() == Root)
      Proc(F);
}

void TDataSet::CheckActive() const
{
  if (FState == dsInactive)
    DatabaseError(QString::fromUtf8(dbconsts::SDataSetClosed), this);
}

void TDataSet::CheckInactive() const
{
  if (FState != dsInactive)
    DatabaseError(QString::fromUtf8(dbconsts::SDataSetOpen), this);
}

void TDataSet::CheckCanModify() const
{
  if (!CanModify())
    DatabaseError(QString::fromUtf8(dbconsts::SDataSetReadOnly), this);
}

// Each change of state clears FModified, so an edit begins unmodified. CheckBrowseMode relies on
// this when it chooses between posting and cancelling.
void TDataSet::SetState(TDataSetState Value)
{
  if (Value == FState)
    return;
  FState = Value;
  FModified = false;
  DataEvent(deUpdateState, 0);
}

// Switches the state silently: no event is sent, and the raised count keeps DataEvent from
// reaching the sources. Must be paired with RestoreState, on the exception path too. Unlike
// DisableControls, it neither records a state nor schedules a refresh.
TDataSetState TDataSet::SetTempState(TDataSetState Value)
{
  const TDataSetState Old = FState;
  FState = Value;
  ++FDisableCount;
  return Old;
}

void TDataSet::RestoreState(TDataSetState Value)
{
  FState = Value;
  --FDisableCount;
}

void TDataSet::AddDataSource(TDataSource* Source)
{
  FDataSources.push_back(Source);
  UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* Source)
{
  auto It = std::find(FDataSources.begin(), FDataSources.end(), Source);
  if (It != FDataSources.end())
    FDataSources.erase(It);
  UpdateBufferCount();
}

void TDataSet::DataEvent(TDataEvent Event, NativeInt Info)
{
  switch (Event) {
  case deFieldChange: {
    TField* F = reinterpret_cast<TField*>(Info);
    // Changes of calculated and lookup fields do not make the record modified, since they are not
    // stored.
    if (F->FieldKind() == fkData || F->FieldKind() == fkInternalCalc)
      FModified = true;
    const THeldObject Self(this);
    F->Change();
    // Freed by the handler (it waits for the field's setter to end) or
    // closed: its record buffers are gone, and so is this change.
    if (Self.Gone() || !Active())
      return;
    UpdateCalcFields();
    break;
  }
  case deFieldListChange: FFields->Changed(); break;
  case dePropertyChange: FFieldDefs->SetUpdated(false); break;
  default: break;
  }
  // Sources are told just while notifications are on and the dataset is not block-reading. The
  // list is copied because a reaction may attach or detach a source during the loop.
  if (FDisableCount == 0 && FState != dsBlockRead) {
    std::vector<TDataSource*> Sources = FDataSources;
    for (TDataSource* S : Sources)
      S->DataEvent(Event, Info);
    return;
  }
  // The event itself is lost while controls are disabled, but its weight is remembered: after a
  // close or a layout change, EnableControls sends deLayoutChange instead of the lighter
  // deDataSetChange.
  if ((Event == deUpdateState && FState == dsInactive) || Event == deLayoutChange)
    FEnableEvent = deLayoutChange;
}

void TDataSet::DisableControls()
{
  // Just the outermost call records the state and resets the pending event; nested calls raise the
  // count alone.
  if (FDisableCount == 0) {
    FDisableState = FState;
    FEnableEvent = deDataSetChange;
  }
  ++FDisableCount;
}

void TDataSet::EnableControls()
{
  // A surplus call is ignored, which keeps the count from going negative.
  if (FDisableCount == 0)
    return;
  if (--FDisableCount != 0)
    return;
  // The state goes out first, so that links are active again before the refresh arrives. If the
  // dataset was closed when controls were disabled, the state change is enough: links becoming
  // active read everything anew.
  if (FState != FDisableState)
    DataEvent(deUpdateState, 0);
  if (FDisableState != dsInactive && FState != dsInactive)
    DataEvent(FEnableEvent, 0);
}

// ---------------------------------------------------------------------------
// Opening

void TDataSet::SetActive(bool Value)
{
  const TOperationCall Holding(this);
  // While the component is being read, the value is kept for Loaded to act on.
  if (ComponentState().Contains(csReading) || ComponentState().Contains(csLoading)) {
    FStreamedActive = Value;
    return;
  }
  if (Active() == Value)
    return;
  if (Value) {
    DoBeforeOpen();
    try {
      OpenCursor(false);
    } catch (...) {
      // The state is written directly, without events, because the links have not yet heard of an
      // opening. An error from the clean-up is swallowed so that the caller gets the one that made
      // the opening fail.
      FState = dsInactive;
      try {
        CloseCursor();
      } catch (...) {
      }
      throw;
    }
    SetState(dsBrowse);
    DoAfterOpen();
    // An empty dataset has no record to scroll to, so AfterScroll stays silent.
    if (!IsEmpty())
      DoAfterScroll();
  } else {
    const bool Destroying = ComponentState().Contains(csDestroying);
    if (!Destroying)
      DoBeforeClose();
    // A link that raises on the state does not leave the cursor open.
    try {
      // Links go inactive before CloseCursor frees the record buffers they read from.
      SetState(dsInactive);
    } catch (...) {
      CloseCursor();
      throw;
    }
    CloseCursor();
    if (!Destroying)
      DoAfterClose();
  }
}

void TDataSet::CloseWhileDestroying() noexcept
{
  // The first try closes with the usual events. If a BeforeClose handler raised and left the
  // dataset open, it is marked as being destroyed, and the second try then closes without calling
  // the handlers.
  RunReportingErrors(this, [&] { Close(); });
  if (!Active())
    return;
  Destroying();
  RunReportingErrors(this, [&] { Close(); });
}

void TDataSet::OpenCursor(bool InfoQuery)
{
  if (InfoQuery) {
    InternalInitFieldDefs();
    return;
  }
  // No fields at this point means none were set up beforehand, so OpenFields creates one per
  // column. Persistent fields turn that off.
  FDefaultFields = FFields->Count() == 0;
  // While this is false, UpdateBufferCount does nothing, so links attached during InternalOpen do
  // not fetch from a half-open cursor. It stays false after a failed opening, and CloseCursor then
  // asks IsCursorOpen instead.
  FInternalOpenComplete = false;
  InternalOpen();
  FInternalOpenComplete = true;
  ClearBuffers();
  UpdateBufferCount();
  // ClearBuffers sets both end flags, and the first record fetched clears both. The cursor does
  // stand at the beginning, so FBOF is set again; FEOF stays true just for an empty dataset.
  FBOF = true;
}

// The order matters: definitions are read anew, since those of an earlier opening may no longer
// fit, then fields are created from them, and last the fields are matched to them by name.
void TDataSet::OpenFields()
{
  FieldDefs()->SetUpdated(false);
  InternalInitFieldDefs();
  FieldDefs()->SetUpdated(true);
  if (DefaultFields())
    CreateFields();
  BindFields(true);
}

void TDataSet::CloseCursor()
{
  // Record buffers are freed while the cursor still exists. The positions are then reset, so that
  // a read after closing finds no record.
  SetBufListSize(0);
  FBufferCount = 0;
  FRecordCount = 0;
  FActiveRecord = 0;
  FCurrentRecord = -1;
  FBOF = FEOF = true;
  // Covers a full opening and also one that failed after the cursor itself had been opened.
  if (FInternalOpenComplete || IsCursorOpen())
    InternalClose();
  FInternalOpenComplete = false;
}

void TDataSet::CreateFields()
{
  for (Integer I = 0; I < FFieldDefs->Count(); ++I) {
    TFieldDef* D = FFieldDefs->Items(I);
    if (D->DataType() == ftUnknown || D->Attributes().Contains(faHiddenCol))
      continue;
    // Passing this dataset as the owner is what lets DestroyFields tell these fields from
    // persistent ones.
    D->CreateField(this);
  }
}

void TDataSet::DestroyFields()
{
  // Works on a copy because Remove changes the list. Fields with another owner, such as a form,
  // are kept for the next opening.
  for (TField* F : std::vector<TField*>(FFields->begin(), FFields->end())) {
    if (F->Owner() == this) {
      FFields->Remove(F);
      delete F;
    }
  }
}

// Integers of every width, decimals and floats, texts, dates: a persistent
// field of one kind reads a column of a kin kind.
static int TypeFamily(TFieldType T)
{
  switch (T) {
  case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: case ftLongWord:
  case ftShortint: case ftByte: return 1;
  case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: case ftExtended: case ftSingle: return 2;
  case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar: case ftGuid:
  case ftMemo: case ftWideMemo: case ftFmtMemo: return 3;
  case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: return 4;
  case ftBoolean: return 5;
  case ftBlob: case ftBytes: case ftVarBytes: case ftGraphic: case ftTypedBinary: return 6;
  // 0 means no family: such a type reads a column of exactly the same type and no other.
  default: return 0;
  }
}

// A persistent ftInteger field reads an ftLargeint column, as both are in family 1; an ftFloat
// field (family 2) does not read an ftInteger column.
bool TDataSet::FieldReadsColumn(const TField* Field, const TFieldDef* Def) const
{
  return Def->DataType() == Field->DataType() ||
         (TypeFamily(Def->DataType()) != 0 && TypeFamily(Def->DataType()) == TypeFamily(Field->DataType()));
}

void TDataSet::BindFields(bool Binding)
{
  for (TField* F : *FFields) {
    if (!Binding) {
      if (F->FieldKind() == fkData)
        F->FFieldNo = 0;
      continue;
    }
    if (F->FieldKind() == fkData || F->FieldKind() == fkInternalCalc) {
      const Integer I = FFieldDefs->IndexOf(F->FieldName());
      if (I < 0) {
        // A data field without its column stops the opening. An internally calculated field may
        // lack one and is then left unbound.
        if (F->FieldKind() == fkData)
          DatabaseError(FmtText(dbconsts::SFieldNotFound, {F->DisplayName()}), this);
        continue;
      }
      TFieldDef* D = FFieldDefs->Items(I);
      if (F->FieldKind() == fkData && !FieldReadsColumn(F, D))
        DatabaseError(FmtText(dbconsts::SFieldTypeMismatch, {F->DisplayName(), FieldTypeName(F->DataType()),
                                                             FieldTypeName(D->DataType())}), this);
      F->FFieldNo = D->FieldNo();
    } else {
      // -1 marks a field that reads no column: calculated, lookup and aggregate kinds end up here.
      F->FFieldNo = -1;
      F->Bind(true);
    }
  }
}

bool TDataSet::HasCalcFields() const
{
  for (TField* F : *FFields)
    if (F->FieldKind() == fkCalculated || F->FieldKind() == fkLookup)
      return true;
  return false;
}

// ---------------------------------------------------------------------------
// Record buffers

TRecordBuffer TDataSet::ActiveBuffer() const
{
  if (FBuffers.empty() || FActiveRecord < 0 || FActiveRecord >= Integer(FBuffers.size()))
    return 0;
  return FBuffers[std::size_t(FActiveRecord)];
}

// Decides which record a field's value is read from. The temporary states dsCalcFields and
// dsFilter point the same fields at another buffer, so a handler can use them without moving the
// cursor. 0 means there is no record.
TRecordBuffer TDataSet::StateBuffer() const
{
  switch (FState) {
  case dsBrowse:
  case dsBlockRead: return IsEmpty() ? 0 : ActiveBuffer();
  case dsEdit:
  case dsInsert:
  case dsNewValue:
  case dsOldValue:
  case dsCurValue: return ActiveBuffer();
  case dsCalcFields: return FCalcBuffer;
  case dsFilter: return FFilterBuffer;
  default: return 0;
  }
}

void TDataSet::SetBufListSize(Integer Value)
{
  // One buffer more than the window holds. The fetching methods read into this spare at index
  // FRecordCount before they know whether a record exists, so a failed fetch damages none of the
  // records on show.
  const std::size_t Want = Value > 0 ? std::size_t(Value) + 1 : 0;
  while (FBuffers.size() > Want) {
    TRecordBuffer B = FBuffers.back();
    FBuffers.pop_back();
    FreeRecordBuffer(B);
  }
  while (FBuffers.size() < Want)
    FBuffers.push_back(AllocRecordBuffer());
}

void TDataSet::SetBufferCount(Integer Value)
{
  if (Value <= 0)
    DatabaseError(QString::fromUtf8(dbconsts::SInvalidBufferCount), this);
  if (Value == FBufferCount)
    return;
  // When records are added or dropped at the front, the same record gets another index. Shifting
  // the start of each active link's window by the same amount keeps the same rows on screen.
  auto AdjustFirstRecord = [this](Integer Delta) {
    if (!Delta)
      return;
    for (TDataSource* S : FDataSources)
      for (TDataLink* L : S->FDataLinks)
        if (L->Active())
          L->FFirstRecord += Delta;
  };
  if (Value > FBufferCount) {
    SetBufListSize(Value);
    FBufferCount = Value;
    // A larger window is filled with following records first. Those before the window are fetched
    // just for the room that remains, and their number shifts the links.
    GetNextRecords();
    AdjustFirstRecord(GetPriorRecords());
    return;
  }
  // Shrinking: keep the active record; drop records before it first.
  Integer Delta = 0;
  if (FActiveRecord > Value - 1) {
    // Shrinking to 5 with the active record at 7 gives a Delta of 3: three records rotate from the
    // front to the back, fall off with the count, and the active record ends at 4, the last row.
    Delta = FActiveRecord - (Value - 1);
    for (Integer I = 0; I < Delta; ++I)
      MoveBuffer(0, FRecordCount - 1);
    FActiveRecord -= Delta;
    // If the cursor's own record was among those dropped, -1 forces the next access to position
    // the cursor again.
    FCurrentRecord = FCurrentRecord >= Delta ? FCurrentRecord - Delta : -1;
    FRecordCount -= Delta;
  }
  if (FRecordCount > Value) {
    FRecordCount = Value;
    if (FCurrentRecord >= Value)
      FCurrentRecord = -1;
  }
  FBufferCount = Value;
  SetBufListSize(Value);
  AdjustFirstRecord(-Delta);
}

void TDataSet::UpdateBufferCount()
{
  // while destroying, the derived class (and IsCursorOpen) is already gone
  if (ComponentState().Contains(csDestroying) || !IsCursorOpen() || !FInternalOpenComplete)
    return;
  // The window is as large as the hungriest link needs, and at least one record, since a dataset
  // without links still has a current one.
  Integer Max = 1;
  for (TDataSource* S : FDataSources)
    for (TDataLink* L : S->FDataLinks)
      if (L->BufferCount() > Max)
        Max = L->BufferCount();
  SetBufferCount(Max);
}

void TDataSet::MoveBuffer(Integer CurIndex, Integer NewIndex)
{
  if (CurIndex == NewIndex)
    return;
  // Rotates the buffer handles without touching their contents: with a b c d, moving 0 to 3 gives
  // b c d a, and moving 3 to 0 gives d a b c.
  const TRecordBuffer B = FBuffers[std::size_t(CurIndex)];
  if (CurIndex < NewIndex)
    std::move(FBuffers.begin() + CurIndex + 1, FBuffers.begin() + NewIndex + 1, FBuffers.begin() + CurIndex);
  else
    std::move_backward(FBuffers.begin() + NewIndex, FBuffers.begin() + CurIndex, FBuffers.begin() + CurIndex + 1);
  FBuffers[std::size_t(NewIndex)] = B;
}

void TDataSet::ClearBuffers()
{
  // Forgets the records but keeps the allocated buffers. A current record of -1 means the cursor's
  // position matches no buffer.
  FRecordCount = 0;
  FActiveRecord = 0;
  FCurrentRecord = -1;
  FBOF = true;
  FEOF = true;
}

void TDataSet::ActivateBuffers()
{
  FRecordCount = 1;
  FActiveRecord = 0;
  FCurrentRecord = 0;
  FBOF = false;
  FEOF = false;
}

void TDataSet::SetCurrentRecord(Integer Index)
{
  if (FCurrentRecord == Index)
    return;
  // Puts the underlying cursor on the record of this buffer, as its bookmark flag tells. For a
  // freshly inserted buffer, which has no place in the data yet, the cursor stays where it is. The
  // early return above saves repositioning when nothing moved.
  const TRecordBuffer B = FBuffers[std::size_t(Index)];
  switch (GetBookmarkFlag(B)) {
  case bfCurrent: InternalSetToRecord(B); break;
  case bfBOF: InternalFirst(); break;
  case bfEOF: InternalLast(); break;
  default: break;
  }
  FCurrentRecord = Index;
}

void TDataSet::UpdateCursorPos()
{
  if (FRecordCount > 0)
    SetCurrentRecord(FActiveRecord);
}

bool TDataSet::GetNextRecord()
{
  TGetMode Mode = gmNext;
  if (FRecordCount > 0) {
    SetCurrentRecord(FRecordCount - 1);
    // The last buffered row is the one being inserted, and its bookmark is that of an existing
    // record. That record has to be fetched itself; gmNext would step over it.
    if (FState == dsInsert && FCurrentRecord == FActiveRecord && GetBookmarkFlag(ActiveBuffer()) == bfCurrent)
      Mode = gmCurrent;
  }
  const bool Ok = GetRecord(FBuffers[std::size_t(FRecordCount)], Mode, true) == grOK;
  if (!Ok) {
    CursorPosChanged();
    return false;
  }
  // While the window has room it grows by one. When full, the buffers rotate: r1 r2 r3 with r4 in
  // the spare become r2 r3 r4, and r1's buffer is the new spare. FActiveRecord keeps its index, so
  // it then means the next record; MoveBy counts on that.
  if (FRecordCount == 0)
    ActivateBuffers();
  else if (FRecordCount < FBufferCount)
    ++FRecordCount;
  else
    MoveBuffer(0, FRecordCount);
  FCurrentRecord = FRecordCount - 1;
  return true;
}

bool TDataSet::GetPriorRecord()
{
  if (FRecordCount > 0)
    SetCurrentRecord(0);
  const bool Ok = GetRecord(FBuffers[std::size_t(FRecordCount)], gmPrior, true) == grOK;
  if (!Ok) {
    CursorPosChanged();
    return false;
  }
  if (FRecordCount == 0) {
    ActivateBuffers();
  } else {
    // The fetched record moves from the spare to the front. In a growing window FActiveRecord
    // rises by one to stay on the same record; in a full one the last record falls into the spare,
    // and the index now means the record before.
    MoveBuffer(FRecordCount, 0);
    if (FRecordCount < FBufferCount) {
      ++FRecordCount;
      ++FActiveRecord;
    }
  }
  FCurrentRecord = 0;
  return true;
}

Integer TDataSet::GetNextRecords()
{
  Integer N = 0;
  while (FRecordCount < FBufferCount && GetNextRecord())
    ++N;
  return N;
}

Integer TDataSet::GetPriorRecords()
{
  Integer N = 0;
  while (FRecordCount < FBufferCount && GetPriorRecord())
    ++N;
  return N;
}

void TDataSet::InitRecord(TRecordBuffer Buffer)
{
  // Leaves the buffer flagged bfInserted. Append, and Insert into an empty dataset, replace the
  // flag afterwards, so they must call this first.
  InternalInitRecord(Buffer);
  ClearCalcFields(Buffer);
  SetBookmarkFlag(Buffer, bfInserted);
}

void TDataSet::InternalHandleException() {}

void TDataSet::GetCalcFields(TRecordBuffer Buffer)
{
  if (!HasCalcFields())
    return;
  const TDataSetState Save = FState;
  // Set directly, without events, so that fields read and write through FCalcBuffer while the
  // values are computed. The guard restores the state even when a handler raises.
  FState = dsCalcFields;
  ScopeExit Restore([&] { FState = Save; });
  CalculateFields(Buffer);
}

void TDataSet::CalcLookupValue(TField* Field) { Field->CalcLookupValue(); }

void TDataSet::CalculateFields(TRecordBuffer Buffer)
{
  FCalcBuffer = Buffer;
  // Lookup values are filled in before OnCalcFields runs, so the handler can use them. Old results
  // are cleared first, since the buffer may have held another record.
  if (FState != dsInternalCalc) {
    ClearCalcFields(Buffer);
    for (TField* F : *FFields)
      if (F->FieldKind() == fkLookup)
        F->CalcLookupValue();
  }
  DoOnCalcFields();
}

void TDataSet::UpdateCalcFields()
{
  // The dsCalcFields check stops recursion: a handler that assigns a field sends deFieldChange,
  // which leads back here.
  if (FState == dsSetKey || FState == dsCalcFields || FState == dsFilter || !FAutoCalcFields)
    return;
  if (FState == dsEdit || FState == dsInsert)
    GetCalcFields(ActiveBuffer());
}

bool TDataSet::RecordFilterAccepts(TRecordBuffer Buffer)
{
  return RecordFilterAccepts(Buffer, OnFilterRecord);
}

bool TDataSet::RecordFilterAccepts(TRecordBuffer Buffer, const TFilterRecordEvent& Accepts)
{
  if (!Accepts)
    return true;
  // The outer buffer is saved because filtering one record may start another filtering before it
  // ends.
  const TRecordBuffer SaveBuffer = FFilterBuffer;
  FFilterBuffer = Buffer;
  const TDataSetState Save = SetTempState(dsFilter);
  ScopeExit Restore([&] {
    RestoreState(Save);
    FFilterBuffer = SaveBuffer;
  });
  // A record is accepted unless the handler says otherwise, so a handler that does nothing filters
  // nothing out.
  bool Accept = true;
  Accepts(this, Accept);
  return Accept;
}

Variant TDataSet::GetOldFieldValue(TField* Field) const
{
  Variant V;
  if (!GetFieldData(Field, V))
    return Null;
  return V;
}

// ---------------------------------------------------------------------------
// Navigation

void TDataSet::First()
{
  const TOperationCall Holding(this);
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  {
    // The guard makes the controls redraw even when a fetch raises, as the old records are already
    // gone from the window. FBOF is set here because fetching the first record cleared it.
    ScopeExit Done([&] {
      FBOF = true;
      DataEvent(deDataSetChange, 0);
    });
    InternalFirst();
    GetNextRecord();
    GetNextRecords();
  }
  DoAfterScroll();
}

void TDataSet::Last()
{
  const TOperationCall Holding(this);
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  {
    ScopeExit Done([&] {
      FEOF = true;
      DataEvent(deDataSetChange, 0);
    });
    InternalLast();
    // Fills the window backwards from the end. With 50 records and a window of 10, the nine
    // further fetches push the active record from index 0 to 9, so it stays on the last record.
    GetPriorRecord();
    GetPriorRecords();
  }
  DoAfterScroll();
}

Integer TDataSet::MoveBy(Integer Distance)
{
  const TOperationCall Holding(this);
  CheckBrowseMode();
  Integer Result = 0;
  DoBeforeScroll();
  // At the end being moved towards, nothing happens: the result is 0 and AfterScroll does not
  // fire, although BeforeScroll already has.
  if ((Distance > 0 && !FEOF) || (Distance < 0 && !FBOF)) {
    FBOF = false;
    FEOF = false;
    Integer ScrollCount = 0;
    {
      ScopeExit Notify([&] { DataEvent(deDataSetScroll, ScrollCount); });
      while (Distance > 0) {
        if (FActiveRecord < FRecordCount - 1) {
          ++FActiveRecord;
        } else {
          // Shift is 0 while the window still grows, when the active index itself moves, and 1
          // once it is full, when the records slide under a fixed index. With a full window of 5,
          // active record 3 and a Distance of 3, one step stays inside the window and two slide,
          // so ScrollCount is -2 and the result 3.
          const Integer Shift = FRecordCount < FBufferCount ? 0 : 1;
          if (!GetNextRecord()) {
            FEOF = true;
            break;
          }
          ScrollCount -= Shift;
          if (Shift == 0)
            ++FActiveRecord;
        }
        --Distance;
        ++Result;
      }
      while (Distance < 0) {
        if (FActiveRecord > 0) {
          --FActiveRecord;
        } else {
          const Integer Shift = FRecordCount < FBufferCount ? 0 : 1;
          if (!GetPriorRecord()) {
            FBOF = true;
            break;
          }
          ScrollCount += Shift;
          // In a growing window GetPriorRecord raised the index to stay on the old record; 0 makes
          // the new first record the active one.
          if (Shift == 0)
            FActiveRecord = 0;
        }
        ++Distance;
        --Result;
      }
    }
    DoAfterScroll();
  }
  return Result;
}

void TDataSet::Resync(TResyncMode Mode)
{
  // Rebuilds the window around the record the cursor stands on. With rmExact a missing record is
  // an error. Otherwise the next record and then the previous one takes its place, which is how
  // the cursor lands on a neighbour after a delete.
  if (Mode.Contains(rmExact)) {
    CursorPosChanged();
    if (GetRecord(FBuffers[std::size_t(FRecordCount)], gmCurrent, true) != grOK)
      DatabaseError(QString::fromUtf8(dbconsts::SRecordNotFound), this);
  } else if (GetRecord(FBuffers[std::size_t(FRecordCount)], gmCurrent, false) != grOK &&
             GetRecord(FBuffers[std::size_t(FRecordCount)], gmNext, false) != grOK &&
             GetRecord(FBuffers[std::size_t(FRecordCount)], gmPrior, false) != grOK) {
    ClearBuffers();
    DataEvent(deDataSetChange, 0);
    return;
  }
  // How many records should come before the current one: half a window when centring, so 4 for a
  // window of 9, otherwise as many as before, which keeps the row where it was on screen. Read
  // before ActivateBuffers resets FActiveRecord.
  Integer Count = Mode.Contains(rmCenter) ? (FBufferCount - 1) / 2 : FActiveRecord;
  MoveBuffer(FRecordCount, 0);
  ActivateBuffers();
  ScopeExit Done([&] { DataEvent(deDataSetChange, 0); });
  while (Count > 0 && GetPriorRecord())
    --Count;
  // Fills the rest downwards. If the data ends too early, the remaining room is filled with
  // records from above.
  GetNextRecords();
  GetPriorRecords();
}

void TDataSet::Refresh()
{
  const TOperationCall Holding(this);
  CheckBrowseMode();
  DoBeforeRefresh();
  // Puts the cursor on the active record before the data is read again, because Resync rebuilds
  // the window from the cursor and the last fetch may have left it elsewhere.
  UpdateCursorPos();
  InternalRefresh();
  Resync({});
  DoAfterRefresh();
}

// ---------------------------------------------------------------------------
// Bookmarks

bool TDataSet::BookmarkAvailable() const
{
  return (FState == dsBrowse || FState == dsEdit || FState == dsInsert) && !IsEmpty() &&
         GetBookmarkFlag(ActiveBuffer()) == bfCurrent;
}

TBookmark TDataSet::GetBookmark() const
{
  // A record being inserted has no bookmark of its own, and an empty dataset has none at all.
  // Callers such as Locate test for the empty result before going back.
  if (!BookmarkAvailable())
    return TBookmark();
  return GetBookmarkData(ActiveBuffer());
}

void TDataSet::GotoBookmark(const TBookmark& Bookmark)
{
  const TOperationCall Holding(this);
  if (Bookmark.isEmpty())
    return;
  CheckBrowseMode();
  DoBeforeScroll();
  InternalGotoBookmark(Bookmark);
  // With rmExact a bookmark whose record has disappeared raises an error instead of stopping
  // silently on a neighbour.
  Resync({rmExact, rmCenter});
  DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark& Bookmark) const
{
  (void)Bookmark;
  return false;
}

Integer TDataSet::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const
{
  if (Bookmark1.isEmpty() && Bookmark2.isEmpty())
    return 0;
  if (Bookmark1.isEmpty())
    return -1;
  if (Bookmark2.isEmpty())
    return 1;
  // Unequal bookmarks are ordered by their own comparison, which matches the order of records just
  // where a bookmark's contents grow with the position.
  return Bookmark1 == Bookmark2 ? 0 : (Bookmark1 < Bookmark2 ? -1 : 1);
}

// ---------------------------------------------------------------------------
// Editing

void TDataSet::CheckOperation(const std::function<void()>& Operation, const TDataSetErrorEvent& ErrorEvent)
{
  // Repeats the operation for as long as the error handler asks for a retry. The cursor is
  // positioned again each time, because the failed attempt or the handler may have moved it.
  // Without a handler the action stays daFail and the error goes to the caller.
  for (;;) {
    try {
      UpdateCursorPos();
      Operation();
      return;
    } catch (EDatabaseError& E) {
      TDataAction Action = daFail;
      if (ErrorEvent)
        ErrorEvent(this, E, Action);
      if (Action == daFail)
        throw;
      if (Action == daAbort)
        Abort();
    }
  }
}

void TDataSet::Edit()
{
  const TOperationCall Holding(this);
  if (FState == dsEdit || FState == dsInsert)
    return;
  // There is no record to edit in an empty dataset, so a new one is begun instead.
  if (FRecordCount == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeEdit();
  // Runs before the state changes: if the storage refuses the edit, the dataset simply stays in
  // browse state.
  CheckOperation([this] { InternalEdit(); }, OnEditError);
  GetCalcFields(ActiveBuffer());
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
  DoAfterEdit();
}

void TDataSet::BeginInsertAppend()
{
  // Ends a pending edit by posting or cancelling it, so the new row does not overwrite the buffer
  // of an unfinished one.
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeInsert();
  DoBeforeScroll();
}

void TDataSet::EndInsertAppend()
{
  SetState(dsInsert);
  try {
    DoOnNewRecord();
  } catch (...) {
    // A handler that raises cancels the insertion: back to browse state, with the window rebuilt
    // from the data so that the new row disappears.
    UpdateCursorPos();
    SetState(dsBrowse);
    Resync({});
    throw;
  }
  // Defaults filled in by OnNewRecord do not count as the user's change. A new row left untouched
  // is therefore cancelled, not posted, by CheckBrowseMode.
  FModified = false;
  DataEvent(deDataSetChange, 0);
  DoAfterInsert();
  DoAfterScroll();
}

void TDataSet::Insert()
{
  const TOperationCall Holding(this);
  BeginInsertAppend();
  // Must be read before the buffers move, while the active buffer is still the record that the new
  // row goes in front of.
  const TBookmark OldCurrent = GetBookmark();
  // The spare buffer becomes the new row, and the records from the active one on move down. With a
  // b c on show and b active, the result is a, new, b, and c falls into the spare if the window
  // was full.
  MoveBuffer(FRecordCount, FActiveRecord);
  const TRecordBuffer Buffer = ActiveBuffer();
  InitRecord(Buffer);
  if (FRecordCount == 0)
    SetBookmarkFlag(Buffer, bfBOF);
  else
    SetBookmarkData(Buffer, OldCurrent);
  if (FRecordCount < FBufferCount)
    ++FRecordCount;
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Append()
{
  const TOperationCall Holding(this);
  BeginInsertAppend();
  ClearBuffers();
  const TRecordBuffer Buffer = FBuffers[0];
  InitRecord(Buffer);
  // Marks the row as standing after the last record. When GetPriorRecords positions the cursor by
  // this buffer it goes to the end of the data, so the rows fetched above the new one are the last
  // records.
  SetBookmarkFlag(Buffer, bfEOF);
  FRecordCount = 1;
  FBOF = false;
  GetPriorRecords();
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::DoOnNewRecord() { RaiseEvent(EventHolds(), OnNewRecord, this); }

void TDataSet::InternalPost()
{
  for (TField* F : *FFields) {
    // Read-only fields are exempt, since a user could not fill them in. The control gets the focus
    // before the error is raised, so the message appears with the cursor on the empty field.
    if (F->Required() && !F->ReadOnly() && F->FieldKind() == fkData && F->IsNull()) {
      F->FocusControl();
      DatabaseError(FmtText(dbconsts::SFieldRequired, {F->DisplayName()}), this);
    }
  }
}

void TDataSet::UpdateRecord()
{
  if (FState != dsEdit && FState != dsInsert && FState != dsSetKey)
    DatabaseError(QString::fromUtf8(dbconsts::SNotEditing), this);
  // The links answer this event by writing text still held in their controls into the fields.
  // Skipping it would post the record without the last typed value.
  DataEvent(deUpdateRecord, 0);
}

void TDataSet::Post()
{
  const TOperationCall Holding(this);
  // Also accepts dsSetKey, which has no record to store; the check that follows ends the call for
  // that state.
  UpdateRecord();
  if (FState != dsEdit && FState != dsInsert)
    return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforePost();
  // A handler that posted, cancelled or closed the record left nothing to post.
  if (FState != dsEdit && FState != dsInsert)
    return;
  try {
    CheckOperation([this] { InternalPost(); }, OnPostError);
  } catch (const ECommitOutcomeUnknown&) {
    // The server may hold the record: it is not left to be posted again.
    try {
      Cancel();
    } catch (...) {
      // the unknown outcome is the news
    }
    throw;
  }
  // The storage's notifications ran handlers (a grid's footers): one that
  // closed the dataset leaves it closed.
  if (FState == dsInactive)
    return;
  // The state changes before Resync, because fetching treats the row specially while the dataset
  // is in dsInsert.
  SetState(dsBrowse);
  Resync({});
  RefilterAfter([this] { DoAfterPost(); });
}

void TDataSet::Cancel()
{
  const TOperationCall Holding(this);
  if (FState != dsEdit && FState != dsInsert)
    return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeCancel();
  // Noted before the state changes. Cancelling an insertion moves to another record and so counts
  // as a scroll; cancelling an edit does not.
  const bool ScrollEvents = FState == dsInsert;
  if (ScrollEvents)
    DoBeforeScroll();
  UpdateCursorPos();
  InternalCancel();
  if (FState == dsInactive)
    return;
  SetState(dsBrowse);
  Resync({});
  RefilterAfter([&] {
    DoAfterCancel();
    if (ScrollEvents)
      DoAfterScroll();
  });
}

void TDataSet::BrowseModeBeforeRefilter()
{
  try {
    CheckBrowseMode();
  } catch (...) {
    // The pending edit could not be ended, so the rows cannot be chosen again now. The flag makes
    // RefilterAfter do it once a later Post or Cancel has ended that edit.
    if (FState == dsEdit || FState == dsInsert)
      FRefilterPutOff = true;
    throw;
  }
}

// After an edit's end and its events (the totals follow the post first,
// then the rows chosen anew), whatever the events threw.
void TDataSet::RefilterAfter(const std::function<void()>& Events)
{
  // Closing drops the postponed choice. If a handler has begun another edit, the flag stays for
  // the end of that one. It is cleared before the rows are chosen, so that an edit ended within
  // does not start the choice again.
  const auto Refilter = [this] {
    if (FState == dsInactive)
      FRefilterPutOff = false;
    else if (FRefilterPutOff && FState == dsBrowse) {
      FRefilterPutOff = false;
      ChooseRowsAgain();
    }
  };
  try {
    Events();
  } catch (...) {
    Refilter();
    throw;
  }
  Refilter();
}

void TDataSet::Delete()
{
  const TOperationCall Holding(this);
  CheckActive();
  // A row that was never stored has nothing to delete, so it is just cancelled, without the delete
  // events.
  if (FState == dsInsert || FState == dsSetKey) {
    Cancel();
    return;
  }
  if (FRecordCount == 0)
    DatabaseError(QString::fromUtf8(dbconsts::SDataSetEmpty), this);
  DataEvent(deCheckBrowseMode, 0);
  // A delete may start from dsEdit as well as dsBrowse, so the check after the handlers compares
  // with this state and not with a fixed one.
  const TDataSetState Was = FState;
  DoBeforeDelete();
  DoBeforeScroll();
  // A handler that closed the dataset, emptied it, posted or began an edit
  // left no record to delete as it was asked.
  if (FState != Was || FRecordCount == 0)
    return;
  CheckOperation([this] { InternalDelete(); }, OnDeleteError);
  if (FState == dsInactive)
    return;
  SetState(dsBrowse);
  // The deleted record can no longer be fetched as the current one, so Resync settles on a
  // neighbour, or empties the window if there is none.
  Resync({});
  DoAfterDelete();
  DoAfterScroll();
}

void TDataSet::CheckBrowseMode()
{
  CheckActive();
  DataEvent(deCheckBrowseMode, 0);
  switch (FState) {
  case dsEdit:
  case dsInsert:
    // Brings in the controls' pending text first, since that may be what makes the record
    // modified. The choice below then posts real changes and cancels an untouched edit or new row.
    UpdateRecord();
    if (FModified)
      Post();
    else
      Cancel();
    break;
  case dsSetKey: Post(); break;
  default: break;
  }
}

void TDataSet::ClearFields()
{
  if (FState != dsEdit && FState != dsInsert)
    DatabaseError(QString::fromUtf8(dbconsts::SNotEditing), this);
  // Read-only and calculated fields keep their values.
  for (TField* F : *FFields)
    if (F->FieldKind() == fkData && !F->ReadOnly())
      F->SetData(Null);
  DataEvent(deRecordChange, 0);
}

// ---------------------------------------------------------------------------
// Fields by name

Variant TDataSet::FieldValues(const String& FieldName) const
{
  // One name gives the plain value; "id;name" gives a variant array with the values in the order
  // of the names, the form Locate accepts as its key values.
  const QStringList Names = SplitFieldNames(FieldName);
  if (Names.size() <= 1)
    return FieldByName(FieldName.trimmed())->Value();
  std::vector<Variant> Vals;
  for (const String& N : Names)
    Vals.push_back(FieldByName(N)->Value());
  return VarArrayOf(Vals);
}

void TDataSet::SetFieldValues(const String& FieldName, const Variant& Value)
{
  const std::vector<TField*> List = GetFieldList(FieldName);
  // A single field gets the value whole, even when it is an array.
  if (List.size() == 1) {
    List[0]->SetValue(Value);
    return;
  }
  // several names take the elements of a variant array, in order
  const int Low = VarIsArray(Value) ? VarArrayLowBound(Value, 1) : 0;
  // Elements are taken from the array's own lower bound: for bounds 1 to 2, the first field gets
  // element 1. A value that is not an array goes into each of the named fields.
  for (std::size_t I = 0; I < List.size(); ++I)
    List[I]->SetValue(VarIsArray(Value) ? Value.GetElement(Low + int(I)) : Value);
}

void TDataSet::GetFieldNames(QStringList& List) const
{
  List.clear();
  if (FFields->Count() > 0) {
    for (TField* F : *FFields)
      List << F->FieldName();
    return;
  }
  // Without field objects, as in a dataset not yet opened, the names come from the definitions,
  // which are read from the dataset if need be.
  FFieldDefs->Update();
  for (Integer I = 0; I < FFieldDefs->Count(); ++I)
    List << FFieldDefs->Items(I)->Name();
}

std::vector<TField*> TDataSet::GetFieldList(const String& FieldNames) const
{
  std::vector<TField*> R;
  for (const String& N : SplitFieldNames(FieldNames))
    R.push_back(FieldByName(N));
  return R;
}

// ---------------------------------------------------------------------------
// Filtering

void TDataSet::SetFiltered(bool Value) { FFiltered = Value; }
// These setters just store the value; nothing here chooses the rows again.
void TDataSet::SetFilterText(const String& Value) { FFilterText = Value; }
void TDataSet::SetFilterOptions(TFilterOptions Value) { FFilterOptions = Value; }
void TDataSet::SetOnFilterRecord(const TFilterRecordEvent& Value) { OnFilterRecord = Value; }

// ---------------------------------------------------------------------------
// Search

static bool KeyMatches(TField* F, const Variant& Key, TLocateOptions Options)
{
  const Variant V = F->Value();
  const bool KeyNull = VarIsNull(Key) || VarIsEmpty(Key);
  // Null matches Null and nothing else, so a search for Null finds empty fields, and a search for
  // a blank text does not.
  if (VarIsNull(V) || KeyNull)
    return VarIsNull(V) && KeyNull;
  const bool Text = F->DataType() == ftString || F->DataType() == ftWideString ||
                    F->DataType() == ftFixedChar || F->DataType() == ftFixedWideChar ||
                    F->DataType() == ftMemo || F->DataType() == ftWideMemo;
  // A fixed-char field's text comes without its padding.
  const auto* S = dynamic_cast<const TStringField*>(F);
  // A text on either side makes it a text comparison: an integer field holding 42 is compared as
  // "42" with the key '42', whereas an integer key goes to VarEquals.
  if (Text || VarIsStr(Key))
    return LocateTextMatches(F->AsString(), VarToStr(Key), Options, S && S->FixedChar());
  return VarEquals(V, Key);
}

bool TDataSet::MatchesLocate(const std::vector<TField*>& Fields, const Variant& KeyValues,
                             TLocateOptions Options) const
{
  if (Fields.size() == 1 && !VarIsArray(KeyValues))
    return KeyMatches(Fields[0], KeyValues, Options);
  // With several fields the key values must be an array, one element per field, and a row has to
  // match in each of them.
  for (std::size_t I = 0; I < Fields.size(); ++I)
    if (!KeyMatches(Fields[I], KeyValues.GetElement(VarArrayLowBound(KeyValues, 1) + int(I)), Options))
      return false;
  return true;
}

bool TDataSet::Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options)
{
  CheckBrowseMode();
  // Fields are resolved before the cursor moves, so an unknown name raises with the position
  // unchanged.
  const std::vector<TField*> Fields = GetFieldList(KeyFields);
  const TBookmark Start = GetBookmark();
  // The scan walks the dataset record by record. With controls disabled they refresh once at the
  // end and not for each row passed.
  DisableControls();
  bool Found = false;
  {
    ScopeExit Enable([&] { EnableControls(); });
    for (First(); !Eof(); Next())
      if (MatchesLocate(Fields, KeyValues, Options)) {
        Found = true;
        break;
      }
    // A failed search returns to the starting record while controls are still disabled, so the
    // user sees no movement. An empty bookmark means there was no record to go back to.
    if (!Found && !Start.isEmpty())
      GotoBookmark(Start);
  }
  return Found;
}

Variant TDataSet::Lookup(const String& KeyFields, const Variant& KeyValues, const String& ResultFields)
{
  CheckBrowseMode();
  const std::vector<TField*> Fields = GetFieldList(KeyFields);
  const TBookmark Start = GetBookmark();
  Variant Result = Null;
  DisableControls();
  ScopeExit Enable([&] { EnableControls(); });
  // Matches whole values, with no options, and reads the result fields while the cursor stands on
  // the first matching row. Without a match the result stays Null.
  for (First(); !Eof(); Next())
    if (MatchesLocate(Fields, KeyValues, {})) {
      Result = FieldValues(ResultFields);
      break;
    }
  // Unlike Locate, this goes back to the starting record after a match too.
  if (!Start.isEmpty())
    GotoBookmark(Start);
  return Result;
}

// ---------------------------------------------------------------------------
// Registration

void RegisterDBClasses()
{
  // The names are given without values, so each list has to follow the order of its enumerators.
  RegisterEnum<TFieldKind>("TFieldKind", {"fkData", "fkCalculated", "fkLookup", "fkInternalCalc", "fkAggregate"});
  RegisterEnum<TFilterOption>("TFilterOption", {"foCaseInsensitive", "foNoPartialCompare"});
  RegisterEnum<TAutoRefreshFlag>("TAutoRefreshFlag", {"arNone", "arAutoInc", "arDefault"});
  RegisterEnum<TParamType>("TParamType", {"ptUnknown", "ptInput", "ptOutput", "ptInputOutput", "ptResult"});
  RegisterEnum<TFieldType>("TFieldType", {
    "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat", "ftCurrency", "ftBCD",
    "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic",
    "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString",
    "ftLargeint", "ftADT", "ftArray", "ftReference", "ftDataSet", "ftOraBlob", "ftOraClob", "ftVariant",
    "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd", "ftFixedWideChar", "ftWideMemo",
    "ftOraTimeStamp", "ftOraInterval", "ftLongWord", "ftShortint", "ftByte", "ftExtended", "ftConnection",
    "ftParams", "ftStream", "ftTimeStampOffset", "ftObject", "ftSingle"});

  RegisterEnum<TFieldAttribute>("TFieldAttribute",
                                {"faHiddenCol", "faReadonly", "faRequired", "faLink", "faUnNamed", "faFixed"});
  RegisterEnum<TIndexOption>("TIndexOption", {"ixPrimary", "ixUnique", "ixDescending", "ixCaseInsensitive",
                                              "ixExpression", "ixNonMaintained"});
  // A class registered here comes after the parent it names, if that parent is registered here as
  // well; keep this order when adding one.
  RegisterClassInfo<TFieldDef, TCollectionItem>("TFieldDef")
    .Property("Name", &TFieldDef::Name, &TFieldDef::SetName)
    .Property("Attributes", &TFieldDef::Attributes, &TFieldDef::SetAttributes, TFieldAttributes())
    .Property("DataType", &TFieldDef::DataType, &TFieldDef::SetDataType, ftUnknown)
    .Property("Precision", &TFieldDef::Precision, &TFieldDef::SetPrecision, 0)
    .Property("Size", &TFieldDef::Size, &TFieldDef::SetSize, 0);
  RegisterClassInfo<TFieldDefs, TCollection>("TFieldDefs");
  RegisterClassInfo<TIndexDef, TCollectionItem>("TIndexDef")
    .Property("Name", &TIndexDef::Name, &TIndexDef::SetName)
    .Property("DescFields", &TIndexDef::DescFields, &TIndexDef::SetDescFields)
    .Property("Fields", &TIndexDef::Fields, &TIndexDef::SetFields)
    .Property("CaseInsFields", &TIndexDef::CaseInsFields, &TIndexDef::SetCaseInsFields)
    .Property("Options", &TIndexDef::Options, &TIndexDef::SetOptions, TIndexOptions());
  RegisterClassInfo<TIndexDefs, TCollection>("TIndexDefs");

  RegisterClassInfo<TField, TComponent>("TField")
    .Property("Alignment", &TField::Alignment, &TField::SetAlignment, taLeftJustify)
    .Property("AutoGenerateValue", &TField::AutoGenerateValue, &TField::SetAutoGenerateValue, arNone)
    .Property("DefaultExpression", &TField::DefaultExpression, &TField::SetDefaultExpression)
    .Property("DisplayLabel", &TField::DisplayLabel, &TField::SetDisplayLabel)
    .Property("DisplayWidth", &TField::DisplayWidth, &TField::SetDisplayWidth)
    .Property("EditMask", &TField::EditMask, &TField::SetEditMask)
    .Property("FieldKind", &TField::FieldKind, &TField::SetFieldKind, fkData)
    .Property("FieldName", &TField::FieldName, &TField::SetFieldName)
    .Property("Calculated", &TField::Calculated, &TField::SetCalculated, false)
    .Property("Lookup", &TField::Lookup, &TField::SetLookup, false)
    .Property("LookupDataSet", &TField::LookupDataSet, &TField::SetLookupDataSet)
    .Property("LookupKeyFields", &TField::LookupKeyFields, &TField::SetLookupKeyFields)
    .Property("LookupResultField", &TField::LookupResultField, &TField::SetLookupResultField)
    .Property("KeyFields", &TField::KeyFields, &TField::SetKeyFields)
    .Property("LookupCache", &TField::LookupCache, &TField::SetLookupCache, false)
    .Property("Origin", &TField::Origin, &TField::SetOrigin)
    .Property("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly, false)
    .Property("Required", &TField::Required, &TField::SetRequired, false)
    .Property("Visible", &TField::Visible, &TField::SetVisible, true)
    .Event("OnChange", &TField::OnChange)
    .Event("OnGetText", &TField::OnGetText)
    .Event("OnSetText", &TField::OnSetText)
    .Event("OnValidate", &TField::OnValidate);
  RegisterClassInfo<TAggregateField, TField>("TAggregateField")
    .Property("Active", &TAggregateField::Active, &TAggregateField::SetActive, false)
    .Property("DisplayFormat", &TAggregateField::DisplayFormat, &TAggregateField::SetDisplayFormat)
    .Property("Expression", &TAggregateField::Expression, &TAggregateField::SetExpression);
  // Size has its accessors in TField but is registered by each class that has a meaningful one,
  // with its own last argument: 20 here, 4 for TBCDField and 0 for TBlobField.
  RegisterClassInfo<TStringField, TField>("TStringField")
    .Property("FixedChar", &TStringField::FixedChar, &TStringField::SetFixedChar, false)
    .Property("Size", &TField::Size, &TField::SetSize, 20)
    .Property("Transliterate", &TStringField::Transliterate, &TStringField::SetTransliterate, true);
  RegisterClassInfo<TWideStringField, TStringField>("TWideStringField");
  RegisterClassInfo<TNumericField, TField>("TNumericField")
    .Property("DisplayFormat", &TNumericField::DisplayFormat, &TNumericField::SetDisplayFormat)
    .Property("EditFormat", &TNumericField::EditFormat, &TNumericField::SetEditFormat);
  RegisterClassInfo<TIntegerField, TNumericField>("TIntegerField")
    .Property("MaxValue", &TIntegerField::MaxValue, &TIntegerField::SetMaxValue, 0)
    .Property("MinValue", &TIntegerField::MinValue, &TIntegerField::SetMinValue, 0);
  RegisterClassInfo<TSmallintField, TIntegerField>("TSmallintField");
  RegisterClassInfo<TLargeintField, TIntegerField>("TLargeintField");
  RegisterClassInfo<TAutoIncField, TIntegerField>("TAutoIncField");
  RegisterClassInfo<TFloatField, TNumericField>("TFloatField")
    .Property("Currency", &TFloatField::IsCurrency, &TFloatField::SetCurrency, false)
    .Property("Precision", &TFloatField::Precision, &TFloatField::SetPrecision, 15);
  RegisterClassInfo<TBCDField, TNumericField>("TBCDField")
    .Property("Currency", &TBCDField::IsCurrency, &TBCDField::SetCurrency, false)
    .Property("Precision", &TBCDField::Precision, &TBCDField::SetPrecision, 0)
    .Property("Size", &TField::Size, &TField::SetSize, 4);
  // Registers Size again because this class differs from TBCDField in the last argument, 8 instead
  // of 4.
  RegisterClassInfo<TFMTBCDField, TBCDField>("TFMTBCDField")
    .Property("Size", &TField::Size, &TField::SetSize, 8);
  RegisterClassInfo<TBooleanField, TField>("TBooleanField")
    .Property("DisplayValues", &TBooleanField::DisplayValues, &TBooleanField::SetDisplayValues);
  RegisterClassInfo<TDateTimeField, TField>("TDateTimeField")
    .Property("DisplayFormat", &TDateTimeField::DisplayFormat, &TDateTimeField::SetDisplayFormat);
  RegisterClassInfo<TDateField, TDateTimeField>("TDateField");
  RegisterClassInfo<TTimeField, TDateTimeField>("TTimeField");
  RegisterClassInfo<TSQLTimeStampOffsetField, TDateTimeField>("TSQLTimeStampOffsetField");
  RegisterClassInfo<TBlobField, TField>("TBlobField")
    .Property("Size", &TField::Size, &TField::SetSize, 0);
  RegisterClassInfo<TMemoField, TBlobField>("TMemoField");
  RegisterClassInfo<TWideMemoField, TMemoField>("TWideMemoField");

  RegisterClassInfo<TDataSource, TComponent>("TDataSource")
    .Property("AutoEdit", &TDataSource::AutoEdit, &TDataSource::SetAutoEdit, true)
    .Property("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet)
    .Property("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled, true)
    .Event("OnDataChange", &TDataSource::OnDataChange)
    .Event("OnStateChange", &TDataSource::OnStateChange)
    .Event("OnUpdateData", &TDataSource::OnUpdateData);

  RegisterClassInfo<TDataSet, TComponent>("TDataSet")
    .Property("Active", &TDataSet::Active, &TDataSet::SetActive, false)
    .Property("AutoCalcFields", &TDataSet::AutoCalcFields, &TDataSet::SetAutoCalcFields, true)
    .Property("Filter", &TDataSet::Filter, &TDataSet::SetFilter)
    .Property("Filtered", &TDataSet::Filtered, &TDataSet::SetFilteredValue, false)
    .Property("FilterOptions", &TDataSet::FilterOptions, &TDataSet::SetFilterOptionsValue)
    .Event("AfterCancel", &TDataSet::AfterCancel)
    .Event("AfterClose", &TDataSet::AfterClose)
    .Event("AfterDelete", &TDataSet::AfterDelete)
    .Event("AfterEdit", &TDataSet::AfterEdit)
    .Event("AfterInsert", &TDataSet::AfterInsert)
    .Event("AfterOpen", &TDataSet::AfterOpen)
    .Event("AfterPost", &TDataSet::AfterPost)
    .Event("AfterRefresh", &TDataSet::AfterRefresh)
    .Event("AfterScroll", &TDataSet::AfterScroll)
    .Event("BeforeCancel", &TDataSet::BeforeCancel)
    .Event("BeforeClose", &TDataSet::BeforeClose)
    .Event("BeforeDelete", &TDataSet::BeforeDelete)
    .Event("BeforeEdit", &TDataSet::BeforeEdit)
    .Event("BeforeInsert", &TDataSet::BeforeInsert)
    .Event("BeforeOpen", &TDataSet::BeforeOpen)
    .Event("BeforePost", &TDataSet::BeforePost)
    .Event("BeforeRefresh", &TDataSet::BeforeRefresh)
    .Event("BeforeScroll", &TDataSet::BeforeScroll)
    .Event("OnCalcFields", &TDataSet::OnCalcFields)
    .Event("OnDeleteError", &TDataSet::OnDeleteError)
    .Event("OnEditError", &TDataSet::OnEditError)
    .Event("OnFilterRecord", &TDataSet::OnFilterRecord)
    .Event("OnNewRecord", &TDataSet::OnNewRecord)
    .Event("OnPostError", &TDataSet::OnPostError);
  // TField and TNumericField are described above but not listed here; they serve as parents for
  // the concrete field classes.
  RegisterClasses({TStringField::StaticClass(), TWideStringField::StaticClass(), TIntegerField::StaticClass(),
                   TSmallintField::StaticClass(), TLargeintField::StaticClass(), TAutoIncField::StaticClass(),
                   TFloatField::StaticClass(), TBCDField::StaticClass(), TFMTBCDField::StaticClass(),
                   TBooleanField::StaticClass(), TDateTimeField::StaticClass(), TDateField::StaticClass(),
                   TTimeField::StaticClass(), TSQLTimeStampOffsetField::StaticClass(), TBlobField::StaticClass(), TMemoField::StaticClass(),
                   TWideMemoField::StaticClass(), TDataSource::StaticClass()});
  // A dataset's parameters (a memory table's Params) as its description holds them.
  RegisterClassInfo<TParam, TCollectionItem>("TParam")
    .Property("DataType", &TParam::DataType, &TParam::SetDataType, ftUnknown)
    .Property("Name", &TParam::Name, &TParam::SetName)
    .Property("NumericScale", &TParam::NumericScale, &TParam::SetNumericScale, 0)
    .Property("ParamType", &TParam::ParamType, &TParam::SetParamType)
    .Property("Precision", &TParam::Precision, &TParam::SetPrecision, 0)
    .Property("Size", &TParam::Size, &TParam::SetSize, 0)
    .Property("Value", &TParam::Value, &TParam::SetValue);
  RegisterClassInfo<TParams, TCollection>("TParams");
}
