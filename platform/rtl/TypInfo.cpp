// TypInfo.cpp: the class registry and access to published properties by name.
#include "platform/rtl/TypInfo.h"

#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>

namespace {

// Holds the table of class descriptions, finds classes by name, and reads and writes published
// properties through the accessor functions that each property record carries. Registrations may
// be deferred: they wait in Pending() and run together at the first lookup that needs them, so
// walks along the Parent links call CompleteFor first. A property is found from the object's
// ClassType() through FindProperty, which answers from a per-class cache stamped with
// RegistryGeneration. The accessors taking a name resolve it with NeedProp and pass on to the
// overloads taking a TPropInfo, which raise EPropertyError when the property lacks the accessor
// asked for.
std::deque<TClassInfo>& AllClassInfos()
{
  static std::deque<TClassInfo> Infos;   // stable addresses
  return Infos;
}

// A local static is built on first use, so a registration made during static initialisation finds
// the map ready whatever the order of the source files.
QHash<QString, TClass>& ClassesByName()
{
  static QHash<QString, TClass> Map;
  return Map;
}

// Storing and searching by the upper-case form makes class names case-insensitive: "TObject" and
// "tobject" both become "TOBJECT".
QString Key(const String& Name) { return Name.toUpper(); }

struct TPendingRegistrations {
  std::mutex Lock;
  std::vector<void (*)()> List;
  // Lets a lookup see without taking Lock that nothing waits. It stays true until the whole list
  // has run.
  std::atomic<bool> Any{false};
};

TPendingRegistrations& Pending()
{
  static TPendingRegistrations P;
  return P;
}

// The thread running the waiting registrations: a lookup they make finds
// what the ones before them registered, as it would have at once.
thread_local bool GCompleting = false;

// Whether the class and each of its ancestors are registered.
bool RegisteredWithAncestors(TClass C)
{
  for (; C; C = C->Parent)
    if (!C->Registered)
      return false;
  return true;
}

// Tests the flag first, so that once nothing waits a lookup costs one atomic read and no walk up
// the parents. When it does act it runs the whole list, not just the entries for C.
void CompleteFor(TClass C)
{
  if (RegistrationsPending() && !RegisteredWithAncestors(C))
    CompletePendingRegistrations();
}

} // namespace

void DeferRegistration(void (*Register)())
{
  TPendingRegistrations& P = Pending();
  std::lock_guard Guard(P.Lock);
  P.List.push_back(Register);
  // Set under the same lock that guards the clearing in CompletePendingRegistrations, so an entry
  // just added cannot have its flag wiped.
  P.Any.store(true, std::memory_order_release);
}

bool RegistrationsPending() { return Pending().Any.load(std::memory_order_acquire); }

void CompletePendingRegistrations()
{
  TPendingRegistrations& P = Pending();
  if (!P.Any.load(std::memory_order_acquire) || GCompleting)
    return;
  // Another thread asking meanwhile waits until all have run.
  std::lock_guard Guard(P.Lock);
  // A lookup made by a running registration comes back here on the same thread; the flag makes it
  // return instead of locking the non-recursive mutex again.
  GCompleting = true;
  // Also resets the flag when a registration throws. Any then stays true, and the entries still
  // listed run at the next request.
  ScopeExit Done([] { GCompleting = false; });
  while (!P.List.empty()) {
    // Off the list before it runs: one that fails is not run twice.
    void (*Register)() = P.List.front();
    P.List.erase(P.List.begin());
    // Runs with Lock held, so a registration must not call DeferRegistration itself.
    Register();
  }
  // Release pairs with the acquire in RegistrationsPending: a thread that reads false also sees
  // what the registrations wrote.
  P.Any.store(false, std::memory_order_release);
}

namespace typinfo_detail {

unsigned& RegistryGeneration()
{
  static unsigned Generation = 1;
  return Generation;
}

// The new entry is not yet found by name; the caller fills it in and then calls RegisterName, as
// TObject::StaticClass does.
TClassInfo* NewClassInfo(const char* Name, const std::type_info& Type)
{
  TClassInfo& Info = AllClassInfos().emplace_back();
  Info.Name = QString::fromLatin1(Name);
  Info.Type = &Type;
  return &Info;
}

void RegisterName(TClass AClass) { ::RegisterClass(AClass); }

// Runs no waiting registration and goes by the Registered flag in order of creation, while
// RegisteredClasses completes the list first and goes by the name map.
std::vector<TClass> ClassesRegisteredSoFar()
{
  std::vector<TClass> Classes;
  for (const TClassInfo& Info : AllClassInfos())
    if (Info.Registered)
      Classes.push_back(&Info);
  return Classes;
}

} // namespace typinfo_detail

const TEnumInfo* BooleanEnumInfo()
{
  static const TEnumInfo Info{QStringLiteral("Boolean"), {QStringLiteral("False"), QStringLiteral("True")}, 0};
  return &Info;
}

String GetEnumName(const TEnumInfo* Info, int Value)
{
  if (!Info)
    return QString::number(Value);
  // Names start at MinValue: with MinValue 2 and three names, value 3 gives index 1, while 7 gives
  // index 5 and comes back as the text "7".
  const int I = Value - Info->MinValue;
  if (I < 0 || I >= Info->Names.size())
    return QString::number(Value);
  return Info->Names[I];
}

// Gives the ordinal, not the index, and -1 for an unknown name or a null Info; the setters below
// take a negative result as failure.
int GetEnumValue(const TEnumInfo* Info, const String& Name)
{
  if (!Info)
    return -1;
  for (int I = 0; I < Info->Names.size(); ++I)
    if (Info->Names[I].compare(Name, Qt::CaseInsensitive) == 0)
      return I + Info->MinValue;
  return -1;
}

bool TPropInfo::Writable() const
{
  switch (Kind) {
  case TPropKind::String:
    return bool(SetStr);
  case TPropKind::Float:
    return bool(SetFloat);
  case TPropKind::Class:
  case TPropKind::Component:
  case TPropKind::Collection:
    return bool(SetObj);
  case TPropKind::Event:
    return bool(SetEvent);
  case TPropKind::Variant:
    return bool(SetVar);
  // Char lands here too, since its value is kept as an ordinal; SetStrProp relies on this before
  // it calls SetOrd.
  default:
    return bool(SetOrd);
  }
}

bool TPropInfo::Stored(const TObject* Instance) const
{
  return !IsStored || IsStored(Instance);
}

// Names differing only in case must hash alike, or the property index would miss them. ASCII
// letters are folded by adding 32 ('N' 78 to 'n' 110), which spares them the Unicode lookup.
size_t qHash(const TCaseInsensitiveName& Key, size_t Seed) noexcept
{
  size_t H = Seed ^ size_t(Key.Name.size());
  for (QChar C : Key.Name) {
    const char16_t U = C.unicode();
    const char16_t Folded = U < 128 ? (U >= 'A' && U <= 'Z' ? char16_t(U + 32) : U) : QChar::toCaseFolded(U);
    H = H * 31 + Folded;
  }
  return H;
}

// Starts from the parent's finished list, so each level adds only its own changes. The returned
// reference is the cache itself, and its contents are replaced when a later call finds a new
// generation.
const std::vector<const TPropInfo*>& TClassInfo::Properties() const
{
  CompleteFor(this);
  const unsigned Gen = typinfo_detail::RegistryGeneration();
  if (FPropCacheGeneration == Gen)
    return FPropCache;
  std::vector<const TPropInfo*> List;
  if (Parent)
    List = Parent->Properties();
  // An empty KeptInherited keeps everything. The filter runs before OwnProps are added, so it
  // cannot drop a property this class declares.
  if (!KeptInherited.isEmpty())
    std::erase_if(List, [this](const TPropInfo* P) { return !KeptInherited.contains(P->Name, Qt::CaseInsensitive); });
  QHash<TCaseInsensitiveName, const TPropInfo*> Index;
  Index.reserve(qsizetype(List.size() + OwnProps.size()));
  for (const TPropInfo* P : List)
    Index.insert(TCaseInsensitiveName{P->Name}, P);
  for (const TPropInfo& P : OwnProps) {
    const TCaseInsensitiveName Key{P.Name};
    auto It = Index.find(Key);
    if (It != Index.end()) {
      // A redeclared property takes the place of the inherited one: a parent's A, B, C with own B,
      // D gives A, own B, C, D. The list holds addresses within OwnProps, so whatever moves those
      // elements must also change the generation.
      std::replace(List.begin(), List.end(), It.value(), &P);
      It.value() = &P;
      continue;
    }
    List.push_back(&P);
    Index.insert(Key, &P);
  }
  FPropCache = std::move(List);
  FPropIndex = std::move(Index);
  FPropCacheGeneration = Gen;
  return FPropCache;
}

const TPropInfo* TClassInfo::FindProperty(const String& Name) const
{
  // Called for its effect: it brings FPropIndex up to date.
  Properties();
  return FPropIndex.value(TCaseInsensitiveName{Name}, nullptr);
}

// Searches from this class upwards, so a handler declared here hides an ancestor's of the same
// name.
const THandlerInfo* TClassInfo::FindHandler(const String& Name) const
{
  CompleteFor(this);
  for (TClass C = this; C; C = C->Parent)
    for (const THandlerInfo& H : C->OwnHandlers)
      if (H.Name.compare(Name, Qt::CaseInsensitive) == 0)
        return &H;
  return nullptr;
}

// A class counts as inheriting from itself; a null AClass gives false.
bool TClassInfo::InheritsFrom(TClass AClass) const
{
  CompleteFor(this);
  for (TClass C = this; C; C = C->Parent)
    if (C == AClass)
      return true;
  return false;
}

TClass TClassInfo::ParentClass() const
{
  CompleteFor(this);
  return Parent;
}

void RegisterClass(TClass AClass)
{
  if (!AClass || AClass->Name.isEmpty())
    return;
  // A second class with the same name replaces the first in the map.
  ClassesByName().insert(Key(AClass->Name), AClass);
}

void RegisterClasses(std::initializer_list<TClass> Classes)
{
  for (TClass C : Classes)
    RegisterClass(C);
}

void UnRegisterClass(TClass AClass)
{
  if (!AClass)
    return;
  auto It = ClassesByName().find(Key(AClass->Name));
  // Removes the entry only while it still names this class, so another class that has since taken
  // the name stays registered.
  if (It != ClassesByName().end() && It.value() == AClass)
    ClassesByName().erase(It);
}

// Waiting registrations run only when the name is missing, and then the map is asked once more.
// Inside a running registration the completing call returns at once, so the second search sees
// just what is registered so far.
TClass GetClass(const String& ClassName)
{
  const QString K = Key(ClassName);
  if (TClass C = ClassesByName().value(K, nullptr))
    return C;
  if (!RegistrationsPending())
    return nullptr;
  CompletePendingRegistrations();
  return ClassesByName().value(K, nullptr);
}

TClass FindClass(const String& ClassName)
{
  TClass C = GetClass(ClassName);
  if (!C)
    throw EClassNotFound(QStringLiteral("Class %1 not found").arg(ClassName));
  return C;
}

std::vector<TClass> RegisteredClasses()
{
  CompletePendingRegistrations();
  QStringList Keys = ClassesByName().keys();
  // QHash gives its keys in no fixed order; sorting makes the result repeatable.
  Keys.sort();
  std::vector<TClass> Classes;
  Classes.reserve(std::size_t(Keys.size()));
  for (const QString& K : Keys)
    Classes.push_back(ClassesByName().value(K));
  return Classes;
}

String ClassNameOf(TClass AClass) { return AClass ? AClass->Name : QString(); }

bool ClassInheritsFrom(TClass AClass, TClass Ancestor)
{
  return AClass && Ancestor && AClass->InheritsFrom(Ancestor);
}

// ---------------------------------------------------------------------------

const TPropInfo* GetPropInfo(TClass AClass, const String& PropName)
{
  return AClass ? AClass->FindProperty(PropName) : nullptr;
}

const TPropInfo* GetPropInfo(const TObject* Instance, const String& PropName)
{
  return Instance ? GetPropInfo(Instance->ClassType(), PropName) : nullptr;
}

bool IsPublishedProp(const TObject* Instance, const String& PropName)
{
  return GetPropInfo(Instance, PropName) != nullptr;
}

// A null Instance ends in the same exception as an unknown name, so callers get a non-null result.
static const TPropInfo* NeedProp(const TObject* Instance, const String& PropName)
{
  const TPropInfo* P = GetPropInfo(Instance, PropName);
  if (!P)
    throw EPropertyError(QStringLiteral("Unknown property: '%1'").arg(PropName));
  return P;
}

static void CheckWritable(const TPropInfo* P)
{
  if (!P->Writable())
    throw EPropertyError(QStringLiteral("Property %1 is read-only").arg(P->Name));
}

Int64 GetOrdProp(const TObject* Instance, const TPropInfo* PropInfo)
{
  if (!PropInfo->GetOrd)
    throw EPropertyError(QStringLiteral("Invalid property type: %1").arg(PropInfo->Name));
  return PropInfo->GetOrd(Instance);
}

void SetOrdProp(TObject* Instance, const TPropInfo* PropInfo, Int64 Value)
{
  if (!PropInfo->SetOrd)
    throw EPropertyError(QStringLiteral("Property %1 is read-only").arg(PropInfo->Name));
  PropInfo->SetOrd(Instance, Value);
}

String GetStrProp(const TObject* Instance, const TPropInfo* PropInfo)
{
  if (PropInfo->Kind == TPropKind::Char)
    return QString(QChar(char16_t(PropInfo->GetOrd(Instance))));
  if (!PropInfo->GetStr)
    throw EPropertyError(QStringLiteral("Invalid property type: %1").arg(PropInfo->Name));
  return PropInfo->GetStr(Instance);
}

void SetStrProp(TObject* Instance, const TPropInfo* PropInfo, const String& Value)
{
  CheckWritable(PropInfo);
  if (PropInfo->Kind == TPropKind::Char) {
    // Only the first 16-bit unit is kept: "AB" stores 65, and an empty text stores 0.
    PropInfo->SetOrd(Instance, Value.isEmpty() ? 0 : Value[0].unicode());
    return;
  }
  if (!PropInfo->SetStr)
    throw EPropertyError(QStringLiteral("Invalid property type: %1").arg(PropInfo->Name));
  PropInfo->SetStr(Instance, Value);
}

double GetFloatProp(const TObject* Instance, const TPropInfo* PropInfo)
{
  if (!PropInfo->GetFloat)
    throw EPropertyError(QStringLiteral("Invalid property type: %1").arg(PropInfo->Name));
  return PropInfo->GetFloat(Instance);
}

void SetFloatProp(TObject* Instance, const TPropInfo* PropInfo, double Value)
{
  CheckWritable(PropInfo);
  // CheckWritable looks at the setter that fits the property's own Kind; a property written
  // through SetOrd passes it and is refused here.
  if (!PropInfo->SetFloat)
    throw EPropertyError(QStringLiteral("Invalid property type: %1").arg(PropInfo->Name));
  PropInfo->SetFloat(Instance, Value);
}

TObject* GetObjectProp(const TObject* Instance, const TPropInfo* PropInfo)
{
  if (!PropInfo->GetObj)
    throw EPropertyError(QStringLiteral("Invalid property type: %1").arg(PropInfo->Name));
  return PropInfo->GetObj(Instance);
}

void SetObjectProp(TObject* Instance, const TPropInfo* PropInfo, TObject* Value)
{
  if (!PropInfo->SetObj)
    throw EPropertyError(QStringLiteral("Property %1 is read-only").arg(PropInfo->Name));
  // The check comes before the setter, so a refused object leaves the property unchanged. It is
  // also asked about a null Value.
  if (PropInfo->AcceptsObject && !PropInfo->AcceptsObject(Value))
    throw EPropertyError(QStringLiteral("Invalid property value"));
  PropInfo->SetObj(Instance, Value);
}

String GetEnumProp(const TObject* Instance, const TPropInfo* PropInfo)
{
  return GetEnumName(PropInfo->EnumType ? PropInfo->EnumType() : nullptr, int(GetOrdProp(Instance, PropInfo)));
}

// Without an EnumType no name can be resolved, so every text is refused.
void SetEnumProp(TObject* Instance, const TPropInfo* PropInfo, const String& Value)
{
  const int V = GetEnumValue(PropInfo->EnumType ? PropInfo->EnumType() : nullptr, Value);
  if (V < 0)
    throw EPropertyError(QStringLiteral("Invalid enumeration name: %1").arg(Value));
  SetOrdProp(Instance, PropInfo, V);
}

String GetSetProp(const TObject* Instance, const TPropInfo* PropInfo, bool Brackets)
{
  const TEnumInfo* E = PropInfo->EnumType ? PropInfo->EnumType() : nullptr;
  const std::uint64_t Bits = std::uint64_t(GetOrdProp(Instance, PropInfo));
  QStringList Names;
  // The bit number is the enumeration's ordinal: bits value 5 has bits 0 and 2 set and lists those
  // two names. A bit without a name appears as its number.
  for (int I = 0; I < 64; ++I)
    if (Bits & (std::uint64_t(1) << I))
      Names << GetEnumName(E, I);
  const String S = Names.join(QLatin1Char(','));
  return Brackets ? QLatin1Char('[') + S + QLatin1Char(']') : S;
}

void SetSetProp(TObject* Instance, const TPropInfo* PropInfo, const String& Value)
{
  const TEnumInfo* E = PropInfo->EnumType ? PropInfo->EnumType() : nullptr;
  String S = Value.trimmed();
  if (S.startsWith(QLatin1Char('[')) && S.endsWith(QLatin1Char(']')))
    S = S.mid(1, S.size() - 2);
  // Built from nothing, so the text replaces the whole set; "[]" stores 0. An unknown name throws
  // before anything is written.
  std::uint64_t Bits = 0;
  for (const String& Part : S.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const int V = GetEnumValue(E, Part.trimmed());
    // The bounds keep the shift below within the 64 bits.
    if (V < 0 || V > 63)
      throw EPropertyError(QStringLiteral("Invalid enumeration name: %1").arg(Part.trimmed()));
    Bits |= std::uint64_t(1) << V;
  }
  SetOrdProp(Instance, PropInfo, Int64(Bits));
}

// Each call by name repeats the property search; code that uses one property many times can fetch
// its TPropInfo once and use the other overload.
Int64 GetOrdProp(const TObject* Instance, const String& PropName)
{
  return GetOrdProp(Instance, NeedProp(Instance, PropName));
}

void SetOrdProp(TObject* Instance, const String& PropName, Int64 Value)
{
  SetOrdProp(Instance, NeedProp(Instance, PropName), Value);
}

String GetStrProp(const TObject* Instance, const String& PropName)
{
  return GetStrProp(Instance, NeedProp(Instance, PropName));
}

void SetStrProp(TObject* Instance, const String& PropName, const String& Value)
{
  SetStrProp(Instance, NeedProp(Instance, PropName), Value);
}

TObject* GetObjectProp(const TObject* Instance, const String& PropName)
{
  return GetObjectProp(Instance, NeedProp(Instance, PropName));
}
