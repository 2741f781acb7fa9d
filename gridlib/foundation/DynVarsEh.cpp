// DynVarsEh.cpp: named Variant values and their stand-by variable.
#include "gridlib/foundation/DynVarsEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/foundation/GridPlatformEh.h"
#include "gridlib/foundation/ToolCtrlsEh.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

// Keeps named Variant values in collections that look names up without regard to case and refuse a
// second variable of the same name. Each collection holds one stand-by variable outside its items,
// which GetDynVar hands out when a name is missing. Reading it gives an empty value; writing its
// name or data runs CheckAdoptDummy, which moves it into the collection and puts a new stand-by in
// its place. Changes travel through the collection's Update to OnChange, and bulk work brackets
// them with BeginUpdate and EndUpdate. The string collection also converts itself to and from
// name=value text.
static String DuplicateNameText(const String& VarName)
{
  return Format(GridLibLanguageConsts()->DuplicateVarNameEh(), {VarName});
}

// ---------------------------------------------------------------------------

TCustomDynVarEh::TCustomDynVarEh(TCollection* Collection) : TCollectionItem(Collection) {}

TCustomDynVarEh* TCustomDynVarEh::CreateAsDummy(TCustomDynVarsEh* AOwnerWhenDummy)
{
  // The item class, not GetDynVarClass: a collection makes its first stand-by
  // variable while it is still being constructed.
  const TCustomDynVarClassEh VarClass = AOwnerWhenDummy->ItemClass();
  auto* Var = static_cast<TCustomDynVarEh*>(VarClass->CreateItem(nullptr));
  Var->FIsDummy = true;
  Var->FOwnerWhenDummy = AOwnerWhenDummy;
  return Var;
}

TCustomDynVarsEh* TCustomDynVarEh::VarCollection() const
{
  // The cast is unchecked, so a variable may only be placed in a collection derived from
  // TCustomDynVarsEh.
  return static_cast<TCustomDynVarsEh*>(Collection());
}

// Does nothing for a variable that is already a member. A stand-by is accepted only while its
// owner still points to it.
void TCustomDynVarEh::CheckAdoptDummy()
{
  if (!FIsDummy)
    return;
  TCustomDynVarsEh* Owner = FOwnerWhenDummy;
  if (!Owner || Owner->FDummyVar != this)
    throw Exception(QStringLiteral("DummyVar must be same as collection DummyVar"));
  // The flag and the owner pointer are cleared after this call, so when it raises, the variable is
  // still a complete stand-by and a later write can try again.
  Owner->AddDynVar(this);   // raises when the name has been taken meanwhile
  FIsDummy = false;
  FOwnerWhenDummy = nullptr;
  // The old pointer is overwritten rather than deleted, because the adopted variable now belongs
  // to the collection.
  Owner->NewDummyVar();
}

void TCustomDynVarEh::SetData(const Variant& Value)
{
  // Adoption comes before the store: if it raises, the data stays as it was, and once it succeeds
  // Changed has a collection to notify.
  CheckAdoptDummy();
  FData = Value;
  Changed(false);
}

String TCustomDynVarEh::DataAsString() const
{
  return FData.IsEmpty() || FData.IsNull() ? String() : FData.AsString();
}

void TCustomDynVarEh::SetName(const String& Value)
{
  // A stand-by has no collection of its own, so the name is checked against its owner. Passing
  // this as the exception lets a variable change only the case of its name, such as "width" to
  // "Width".
  TCustomDynVarsEh* Owner = FIsDummy ? FOwnerWhenDummy : VarCollection();
  if (Owner)
    Owner->CheckNameIsFree(Value, this);
  // Adopted under the new name, so the name check of adoption sees it.
  const String OldName = FName;
  FName = Value;
  try {
    CheckAdoptDummy();
  } catch (...) {
    FName = OldName;
    throw;
  }
  Changed(false);
}

bool TCustomDynVarEh::IsEqual(const TCustomDynVarEh* Other) const
{
  // Types must match before values are compared, so the integer 1 and the string "1" differ. Names
  // are compared here with case, unlike in FindDynVar.
  if (!Other || FData.VType() != Other->FData.VType())
    return false;
  if (!FData.IsEmpty() && !VarValuesEqualEh(FData, Other->FData))
    return false;
  return FName == Other->FName && IsNull() == Other->IsNull();
}

String TCustomDynVarEh::DisplayName() const
{
  if (FName.isEmpty() && FData.IsEmpty())
    return inherited::DisplayName();
  String Value;
  if (FData.IsEmpty())
    Value = QStringLiteral("(Empty)");
  else if (FData.IsNull())
    Value = QStringLiteral("(Null)");
  else {
    // The text is for display only, so a value that can't be converted shows as "?" instead of
    // raising. A variable A with nothing assigned shows as "A=(Empty)".
    try {
      Value = FData.AsString();
    } catch (const Exception&) {
      Value = QStringLiteral("?");
    }
  }
  return (FName.isEmpty() ? QStringLiteral("(EmptyName)") : FName) + QLatin1Char('=') + Value;
}

void TCustomDynVarEh::AssignTo(TPersistent* Dest)
{
  auto* D = dynamic_cast<TCustomDynVarEh*>(Dest);
  if (!D) {
    inherited::AssignTo(Dest);
    return;
  }
  // The name goes first because it can raise on a duplicate, and the target's value is then
  // untouched. If the target is a stand-by, this call adopts it under the new name.
  D->SetName(FName);
  D->SetData(FData);
}

// ---------------------------------------------------------------------------

bool TDynVarEh::AsBoolean() const { return IsNull() ? false : FData.AsBoolean(); }
// Unassigned and Null values read as the zero of the type in these getters, so reading a missing
// name through the stand-by needs no check beforehand.
Currency TDynVarEh::AsCurrency() const { return IsNull() ? Currency() : FData.AsCurrency(); }
TDateTime TDynVarEh::AsDateTime() const { return IsNull() ? TDateTime(0.0) : FData.AsDateTime(); }
double TDynVarEh::AsFloat() const { return IsNull() ? 0.0 : FData.AsDouble(); }
Integer TDynVarEh::AsInteger() const { return IsNull() ? 0 : FData.AsInteger(); }
TObject* TDynVarEh::AsRefObject() const { return IsNull() ? nullptr : VarToRefObjectEh(FData); }

void TDynVarEh::SetAsRefObject(TObject* Value)
{
  Variant V;
  RefObjectToVarEh(Value, V);
  SetData(V);
}

void TDynVarEh::SetAsString(const String& Value)
{
  CheckAdoptDummy();
  FData = Variant(Value);
}

// ---------------------------------------------------------------------------

TCustomDynVarsEh::TCustomDynVarsEh(TPersistent* AOwner, TClass ItemClass) : TCollection(ItemClass), FOwner(AOwner)
{
  // Virtual calls made during this constructor don't reach a derived class's override, but the
  // item class handed to the base constructor is already in place.
  NewDummyVar();
}

TCustomDynVarsEh::~TCustomDynVarsEh()
{
  // The variables go without telling the owner each time; the last change
  // still reaches it, and what it raises is reported.
  RunReportingErrors(this, [this] {
    BeginUpdate();
    Clear();
  });
  // The stand-by is not among the items, so Clear doesn't free it.
  delete FDummyVar;
}

void TCustomDynVarsEh::NewDummyVar()
{
  FDummyVar = TCustomDynVarEh::CreateAsDummy(this);
}

TCustomDynVarEh* TCustomDynVarsEh::FindDynVar(const String& VarName) const
{
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I)->FName.compare(VarName, Qt::CaseInsensitive) == 0)
      return Items(I);
  return nullptr;
}

TCustomDynVarEh* TCustomDynVarsEh::GetDynVar(const String& VarName)
{
  // Missing names share one object. If A and B are both missing, looking up A and then B returns
  // the same pointer, now named B and emptied, and a write through the first pointer would create
  // B. Write or finish reading before the next lookup.
  if (TCustomDynVarEh* Var = FindDynVar(VarName))
    return Var;
  // Named without the renaming rules: naming alone never adopts it.
  FDummyVar->FName = VarName;
  FDummyVar->FData = Variant();
  return FDummyVar;
}

void TCustomDynVarsEh::CheckNameIsFree(const String& VarName, const TCustomDynVarEh* Except) const
{
  // An empty name is compared like any other, so only one unnamed variable passes this check.
  const TCustomDynVarEh* Found = FindDynVar(VarName);
  if (Found && Found != Except)
    throw Exception(DuplicateNameText(VarName));
}

TCustomDynVarEh* TCustomDynVarsEh::CreateVar(const String& VarName, const Variant& AValue)
{
  // Checked before Add, so a duplicate leaves the collection unchanged.
  CheckNameIsFree(VarName, nullptr);
  BeginUpdate();
  // Name and value are stored directly, without SetName or SetData; the bracket holds the notice
  // back until both are set, and ends even if something raises.
  ScopeExit Done([&] { EndUpdate(); });
  auto* Var = static_cast<TCustomDynVarEh*>(Add());
  Var->FName = VarName;
  Var->FData = AValue;
  return Var;
}

void TCustomDynVarsEh::DeleteDynVar(const String& VarName)
{
  if (TCustomDynVarEh* Var = FindDynVar(VarName))
    delete Var;
}

void TCustomDynVarsEh::AddDynVar(TCustomDynVarEh* Value)
{
  if (!Value || Value->Collection() == this)
    return;
  // Checked before the move, so on a duplicate Value stays where it was.
  CheckNameIsFree(Value->FName, Value);
  Value->SetCollection(this);
}

void TCustomDynVarsEh::RemoveDynVar(TCustomDynVarEh* Value)
{
  if (Value && Value->Collection() == this)
    Value->SetCollection(nullptr);
}

bool TCustomDynVarsEh::IsEqual(const TCustomDynVarsEh* Value) const
{
  if (!Value || Value->Count() != Count())
    return false;
  // Compares position by position: A=1, B=2 is not equal to B=2, A=1.
  for (Integer I = 0; I < Count(); ++I)
    if (!Items(I)->IsEqual(Value->Items(I)))
      return false;
  return true;
}

void TCustomDynVarsEh::AssignValues(const TCustomDynVarsEh* Value)
{
  if (!Value)
    return;
  // Names without a match here are skipped, so this never adds a variable. A match also takes over
  // the source's spelling, so "width" can become "Width".
  for (Integer I = 0; I < Value->Count(); ++I)
    if (TCustomDynVarEh* Own = FindDynVar(Value->Items(I)->FName))
      Own->Assign(Value->Items(I));
}

void TCustomDynVarsEh::AssignTo(TPersistent* Dest)
{
  auto* D = dynamic_cast<TCustomDynVarsEh*>(Dest);
  if (!D) {
    inherited::AssignTo(Dest);
    return;
  }
  // Without this, Clear would empty the source before it is copied.
  if (D == this)
    return;
  D->BeginUpdate();
  ScopeExit Done([&] { D->EndUpdate(); });
  D->Clear();
  // Add makes items of the target's own item class, so the two collections may hold different
  // kinds of variables.
  for (Integer I = 0; I < Count(); ++I)
    D->CreateVar(Items(I)->FName, Items(I)->FData);
}

void TCustomDynVarsEh::Update(TCollectionItem* Item)
{
  inherited::Update(Item);
  if (OnChange)
    RaiseEvent(this, OnChange, this);
}

// ---------------------------------------------------------------------------

TDynVarsEh::TDynVarsEh(TPersistent* AOwner) : TCustomDynVarsEh(AOwner, TDynVarEh::StaticClass()) {}

TDynVarEh* TDynVarsEh::CreateDynVar(const String& VarName, TObject* AValue)
{
  Variant V;
  RefObjectToVarEh(AValue, V);
  return CreateDynVar(VarName, V);
}

// ---------------------------------------------------------------------------

TStringVarsEh::TStringVarsEh(TPersistent* AOwner) : TCustomDynVarsEh(AOwner, TStringVarEh::StaticClass()) {}

TStringVarEh* TStringVarsEh::VarOrRaise(const String& VarName) const
{
  // Unlike GetDynVar, a missing name gives no stand-by here, so SetVarValue can change a variable
  // but not create one.
  TStringVarEh* Var = FindDynVar(VarName);
  if (!Var)
    throw Exception(QStringLiteral("A Variable named '%1' doesn't exist in the Collection '%2'")
                      .arg(VarName, QStringLiteral("TStringVarsEh")));
  return Var;
}

String TStringVarsEh::GetVarValue(const String& VarName) const { return VarOrRaise(VarName)->Value(); }

void TStringVarsEh::SetVarValue(const String& VarName, const String& Value)
{
  VarOrRaise(VarName)->SetValue(Value);
}

String TStringVarsEh::GetAsTextString() const
{
  String Text;
  // A=1 and an empty B give "A=1", CR LF, "B=", CR LF.
  for (Integer I = 0; I < Count(); ++I)
    Text += Items(I)->Name() + QLatin1Char('=') + Items(I)->Value() + QStringLiteral("\r\n");
  return Text;
}

// Lines end at CR LF, CR or LF; a break at the very end opens no new line.
static QStringList SplitTextLines(const String& Text)
{
  QStringList Lines;
  qsizetype Start = 0;
  for (qsizetype I = 0; I < Text.size(); ++I) {
    const QChar C = Text.at(I);
    if (C != QLatin1Char('\r') && C != QLatin1Char('\n'))
      continue;
    Lines << Text.mid(Start, I - Start);
    // Skips the LF of a CR LF pair, which would otherwise count as a second break and add an empty
    // line. Two separate breaks in a row do give an empty line between them.
    if (C == QLatin1Char('\r') && I + 1 < Text.size() && Text.at(I + 1) == QLatin1Char('\n'))
      ++I;
    Start = I + 1;
  }
  if (Start < Text.size())
    Lines << Text.mid(Start);
  return Lines;
}

void TStringVarsEh::SetFromTextString(const String& TextString)
{
  BeginUpdate();
  ScopeExit Done([&] { EndUpdate(); });
  // The old variables go first, so a repeated name further down raises with only the lines before
  // it loaded.
  Clear();
  for (const String& Line : SplitTextLines(TextString)) {
    // Only the first equals sign divides the line: "a=b=c" gives the name "a" and the value "b=c".
    const qsizetype Eq = Line.indexOf(QLatin1Char('='));
    if (Eq < 0)
      CreateDynVar(String(), String());
    else
      CreateDynVar(Line.left(Eq), Line.mid(Eq + 1));
  }
}

// ---------------------------------------------------------------------------

void RegisterDynVarsEhClasses()
{
  static bool Done = false;
  if (Done)
    return;
  Done = true;
  RegisterClassInfo<TCustomDynVarEh, TCollectionItem>("TCustomDynVarEh");
  // Writing these properties runs the same setters as code does, with their name check, adoption
  // and change notice.
  RegisterClassInfo<TDynVarEh, TCustomDynVarEh>("TDynVarEh")
    .Property("Name", &TDynVarEh::Name, &TDynVarEh::SetName)
    .Property("Value", &TDynVarEh::Value, &TDynVarEh::SetValue);
  RegisterClassInfo<TStringVarEh, TCustomDynVarEh>("TStringVarEh")
    .Property("Name", &TStringVarEh::Name, &TStringVarEh::SetName)
    .Property("Value", &TStringVarEh::Value, &TStringVarEh::SetValue);
  RegisterClassInfo<TCustomDynVarsEh, TCollection>("TCustomDynVarsEh");
  RegisterClassInfo<TDynVarsEh, TCustomDynVarsEh>("TDynVarsEh");
  RegisterClassInfo<TStringVarsEh, TCustomDynVarsEh>("TStringVarsEh");
}
