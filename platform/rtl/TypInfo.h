// TypInfo.h: the class registry and published-property metadata: what the
// form-description reader and writer know about each class, enumeration and set.
#pragma once

#include "platform/rtl/System.h"
#include "platform/rtl/Variants.h"

#include <QHash>
#include <QStringList>

#include <any>
#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

class TPersistent;
class TComponent;
class TCollection;
class TCollectionItem;

// What a published property holds; decides how it is read and written.
enum class TPropKind {
  Integer,      // 32-bit integers (and integer types with identifiers, such as colours)
  Int64,
  Enumeration,  // written as an identifier of its registered enumeration
  Boolean,      // False / True
  Set,          // [a, b] of a registered enumeration
  Float,        // double, TDateTime
  String,
  Char,
  Class,        // a TPersistent sub-object owned by the instance, read in place (Font, Lines)
  Component,    // a reference to a component, resolved by name after loading
  Collection,   // a TCollection sub-object: < item ... end >
  Event,        // a std::function member bound by name to a handler of the root
  Variant,      // a Variant: written with the type of the value it holds
};

// The identifiers of an enumeration, in value order starting at MinValue.
struct TEnumInfo {
  String Name;
  QStringList Names;
  int MinValue = 0;
  bool Registered() const { return !Names.isEmpty(); }
};

String GetEnumName(const TEnumInfo* Info, int Value);
// -1 when the identifier is not one of the enumeration's (compared ignoring case).
int GetEnumValue(const TEnumInfo* Info, const String& Name);

// Identifiers for some values of an integer property (colour and cursor names).
using TIdentToInt = bool (*)(const String& Ident, Int64& Value);
using TIntToIdent = bool (*)(Int64 Value, String& Ident);

// One published property. The accessors take the instance as TObject and cast it
// to the registering class; which ones are set depends on Kind.
struct TPropInfo {
  String Name;
  TPropKind Kind = TPropKind::Integer;
  String TypeName;                             // for messages: "TFont", "TAlign", "Integer"
  const TEnumInfo* (*EnumType)() = nullptr;   // Enumeration and Set
  TClass (*PropClass)() = nullptr;             // Class, Component, Collection
  bool (*AcceptsObject)(const TObject*) = nullptr;  // Component: the value fits the property's type

  bool HasDefault = false;                     // ordinal kinds: written only when not the default
  Int64 OrdDefault = 0;
  double FloatDefault = 0.0;
  String StrDefault;
  std::function<bool(const TObject*)> IsStored;  // empty: always stored
  // Whether the instance holds the value it is made with, where its owner
  // makes it with another than the default (a silver font, a framed box):
  // a value is left out only when it is the default and this holds too,
  // so the default set on such an instance is written. Empty: it holds.
  std::function<bool(const TObject*)> HoldsMadeValue;

  std::function<Int64(const TObject*)> GetOrd;          // Integer, Int64, Enumeration, Boolean, Set (bits), Char
  std::function<void(TObject*, Int64)> SetOrd;
  std::function<double(const TObject*)> GetFloat;
  std::function<void(TObject*, double)> SetFloat;
  std::function<String(const TObject*)> GetStr;
  std::function<void(TObject*, const String&)> SetStr;
  std::function<TObject*(const TObject*)> GetObj;       // Class, Component, Collection
  std::function<void(TObject*, TObject*)> SetObj;       // may be empty for sub-objects read in place
  std::function<::Variant(const TObject*)> GetVar;      // Variant
  std::function<void(TObject*, const ::Variant&)> SetVar;

  // Events: whether one is assigned; assign a bound handler (false when the
  // handler's parameter list does not fit the event); clear it.
  std::function<bool(const TObject*)> EventAssigned;
  std::function<bool(TObject*, const std::any&)> SetEvent;
  std::function<void(TObject*)> ClearEvent;
  // A handler of the event's own type that does nothing, for a check that
  // binds every event of a class without a handler of each type at hand.
  std::function<std::any()> EmptyHandler;

  TIdentToInt IdentToInt = nullptr;
  TIntToIdent IntToIdent = nullptr;

  bool Writable() const;
  bool Stored(const TObject* Instance) const;
  // Whether a description may leave the value out: it is the default and
  // the instance holds what it is made with.
  bool LeftOut(const TObject* Instance, bool IsDefault) const
  {
    return IsDefault && (!HoldsMadeValue || HoldsMadeValue(Instance));
  }
};

// A published handler of a root class (Button1Click): Bind gives the handler
// bound to a root instance, as std::function<R(Args...)> inside std::any.
struct THandlerInfo {
  String Name;
  std::function<std::any(TObject* Root)> Bind;
};

// A name that compares and hashes ignoring case, as the names of published
// members and components do; looking one up copies no text.
struct TCaseInsensitiveName {
  String Name;
  friend bool operator==(const TCaseInsensitiveName& A, const TCaseInsensitiveName& B)
  {
    return A.Name.size() == B.Name.size() && A.Name.compare(B.Name, Qt::CaseInsensitive) == 0;
  }
};
size_t qHash(const TCaseInsensitiveName& Key, size_t Seed = 0) noexcept;

// A registered class: its name, parent, factories and published members.
// Read the parent through ParentClass(): it completes the registrations
// still waiting (DeferRegistration) when this class is not registered yet.
struct TClassInfo {
  String Name;
  TClass Parent = nullptr;
  bool Registered = false;   // by RegisterClassInfo, not only made by StaticClass
  const std::type_info* Type = nullptr;
  bool (*IsInstance)(const TObject*) = nullptr;
  TComponent* (*CreateComponent)(TComponent* Owner) = nullptr;
  TPersistent* (*CreatePersistent)() = nullptr;
  TCollectionItem* (*CreateItem)(TCollection* Collection) = nullptr;
  std::vector<TPropInfo> OwnProps;       // in registration order
  std::vector<THandlerInfo> OwnHandlers;
  // Where not empty, the only inherited properties the class publishes (a
  // control that shows none of its grid's settings).
  QStringList KeptInherited;

  // The published properties with the inherited ones first (a property
  // registered again by a descendant replaces the inherited one in place).
  const std::vector<const TPropInfo*>& Properties() const;
  const TPropInfo* FindProperty(const String& Name) const;   // ignoring case
  const THandlerInfo* FindHandler(const String& Name) const; // this class and its ancestors
  bool InheritsFrom(TClass AClass) const;
  TClass ParentClass() const;

  mutable std::vector<const TPropInfo*> FPropCache;
  // FPropCache by case-folded name: every property a description sets is
  // looked up here.
  mutable QHash<TCaseInsensitiveName, const TPropInfo*> FPropIndex;
  mutable unsigned FPropCacheGeneration = 0;
};

// Class registry by name (the reader creates components through it).
void RegisterClass(TClass AClass);
void RegisterClasses(std::initializer_list<TClass> Classes);
void UnRegisterClass(TClass AClass);
TClass GetClass(const String& ClassName);   // nullptr when unknown
TClass FindClass(const String& ClassName);  // EClassNotFound "Class %s not found"
std::vector<TClass> RegisteredClasses();    // every class registered by name, in name order

// A registration that may wait: the client registers at its start what its
// first windows read, and the rest once it is idle. Whatever asks the
// registry for what may be in a waiting registration (a class not found by
// name, a class or enumeration not registered yet, the list of all classes)
// runs every waiting one first, in the order they were given, so that it
// finds what it would have found had they all run at once. A waiting
// registration must not change what was registered before it.
void DeferRegistration(void (*Register)());
void CompletePendingRegistrations();
bool RegistrationsPending();
String ClassNameOf(TClass AClass);
bool ClassInheritsFrom(TClass AClass, TClass Ancestor);

// Published-property access by name, for code that reads another class's
// properties (the report controls, the grid's data-source probe).
const TPropInfo* GetPropInfo(const TObject* Instance, const String& PropName);
const TPropInfo* GetPropInfo(TClass AClass, const String& PropName);
bool IsPublishedProp(const TObject* Instance, const String& PropName);
Int64 GetOrdProp(const TObject* Instance, const TPropInfo* PropInfo);
void SetOrdProp(TObject* Instance, const TPropInfo* PropInfo, Int64 Value);
String GetStrProp(const TObject* Instance, const TPropInfo* PropInfo);
void SetStrProp(TObject* Instance, const TPropInfo* PropInfo, const String& Value);
double GetFloatProp(const TObject* Instance, const TPropInfo* PropInfo);
void SetFloatProp(TObject* Instance, const TPropInfo* PropInfo, double Value);
TObject* GetObjectProp(const TObject* Instance, const TPropInfo* PropInfo);
void SetObjectProp(TObject* Instance, const TPropInfo* PropInfo, TObject* Value);
String GetEnumProp(const TObject* Instance, const TPropInfo* PropInfo);
void SetEnumProp(TObject* Instance, const TPropInfo* PropInfo, const String& Value);
String GetSetProp(const TObject* Instance, const TPropInfo* PropInfo, bool Brackets = false);
void SetSetProp(TObject* Instance, const TPropInfo* PropInfo, const String& Value);
// By name; an unknown property raises EPropertyError "Unknown property: '%s'".
Int64 GetOrdProp(const TObject* Instance, const String& PropName);
void SetOrdProp(TObject* Instance, const String& PropName, Int64 Value);
String GetStrProp(const TObject* Instance, const String& PropName);
void SetStrProp(TObject* Instance, const String& PropName, const String& Value);
TObject* GetObjectProp(const TObject* Instance, const String& PropName);

namespace typinfo_detail {

unsigned& RegistryGeneration();
// Every class registered so far, without completing the waiting
// registrations: for a check of what the start registers.
std::vector<TClass> ClassesRegisteredSoFar();
TClassInfo* NewClassInfo(const char* Name, const std::type_info& Type);
void RegisterName(TClass AClass);

template <class T> struct IsTSet : std::false_type {};
template <class E> struct IsTSet<TSet<E>> : std::true_type { using Enum = E; };

template <class E>
struct EnumHolder {
  static inline TEnumInfo Info;
};

template <class T>
TClassInfo* MakeClassInfo(const char* Name)
{
  TClassInfo* Info = NewClassInfo(Name, typeid(T));
  Info->IsInstance = [](const TObject* Obj) { return dynamic_cast<const T*>(Obj) != nullptr; };
  if constexpr (!std::is_abstract_v<T>) {
    if constexpr (std::is_base_of_v<TComponent, T> && std::is_constructible_v<T, TComponent*>)
      Info->CreateComponent = [](TComponent* Owner) -> TComponent* { return new T(Owner); };
    else if constexpr (std::is_base_of_v<TCollectionItem, T> && std::is_constructible_v<T, TCollection*>)
      Info->CreateItem = [](TCollection* C) -> TCollectionItem* { return new T(C); };
    else if constexpr (std::is_base_of_v<TPersistent, T> && std::is_default_constructible_v<T>)
      Info->CreatePersistent = []() -> TPersistent* { return new T(); };
  }
  return Info;
}

template <class T>
TClassInfo* ClassInfoFor(const char* Name)
{
  static TClassInfo* Info = MakeClassInfo<T>(Name);
  return Info;
}

} // namespace typinfo_detail

// In the body of every class that the registry must know by its own name:
//   class TButton : public TWinControl {
//     VELMORA_CLASS(TButton)
//   public: ...
// It leaves the access at public.
#define VELMORA_CLASS(Cls)                                                           \
public:                                                                               \
  static TClass StaticClass() { return ::typinfo_detail::ClassInfoFor<Cls>(#Cls); } \
  TClass ClassType() const override { return StaticClass(); }

// The enumeration's identifiers, in value order from 0 (or from MinValue).
//   RegisterEnum<TAlign>("TAlign", {"alNone", "alTop", "alBottom", ...});
template <class E>
void RegisterEnum(const char* TypeName, std::initializer_list<const char*> Names, int MinValue = 0)
{
  static_assert(std::is_enum_v<E>, "RegisterEnum takes an enumeration");
  TEnumInfo& Info = typinfo_detail::EnumHolder<E>::Info;
  Info.Name = QString::fromLatin1(TypeName);
  Info.Names.clear();
  for (const char* N : Names)
    Info.Names << QString::fromLatin1(N);
  Info.MinValue = MinValue;
}

template <class E>
const TEnumInfo* EnumInfoOf()
{
  const TEnumInfo* Info = &typinfo_detail::EnumHolder<E>::Info;
  if (!Info->Registered() && RegistrationsPending())
    CompletePendingRegistrations();
  return Info;
}
const TEnumInfo* BooleanEnumInfo();

// Registration of a class and its published members, a few lines per class:
//   RegisterClassInfo<TButton, TWinControl>("TButton")
//     .Property("Caption", &TButton::Caption, &TButton::SetCaption)
//     .Property("Default", &TButton::Default, &TButton::SetDefault, false)
//     .Event("OnClick", &TButton::OnClick);
//   RegisterClassInfo<TForm30, TForm>("TForm30").Handler("Button1Click", &TForm30::Button1Click);
// The modifiers Stored(), NoDefault() and Idents() apply to the property
// registered last. Registering again is harmless: a member of the same name is
// replaced.
template <class C>
class TClassBuilder {
public:
  explicit TClassBuilder(TClassInfo* Info) : FInfo(Info) {}
  TClass Class() const { return FInfo; }

  // A property without a default: ordinal values are always written, strings
  // when not empty, floats when not 0, sub-objects when they hold anything.
  template <class G, class S>
  TClassBuilder& Property(const char* Name, G Getter, S Setter)
  {
    TPropInfo P = MakeProp(Name, Getter, Setter);
    return Add(std::move(P));
  }

  // A property with its default: not written when it holds the default.
  template <class G, class S, class D>
  TClassBuilder& Property(const char* Name, G Getter, S Setter, D Default)
  {
    TPropInfo P = MakeProp(Name, Getter, Setter);
    using V = ValueOf<G>;
    P.HasDefault = true;
    if constexpr (std::is_same_v<V, String>)
      P.StrDefault = String(Default);
    else if constexpr (std::is_floating_point_v<V> || std::is_same_v<V, TDateTime>)
      P.FloatDefault = double(Default);
    else
      P.OrdDefault = ToOrd<V>(V(Default));
    return Add(std::move(P));
  }

  // A sub-object that is read in place (Font, Lines, Columns).
  template <class G>
  TClassBuilder& Property(const char* Name, G Getter)
  {
    return Property(Name, Getter, nullptr);
  }

  TClassBuilder& Stored(bool Value)
  {
    Last().IsStored = [Value](const TObject*) { return Value; };
    return *this;
  }
  template <class B>
  TClassBuilder& Stored(bool (B::*Pred)() const)
  {
    Last().IsStored = [Pred](const TObject* Obj) { return (static_cast<const C*>(Obj)->*Pred)(); };
    return *this;
  }
  template <class B>
  TClassBuilder& MadeWith(bool (B::*Pred)() const)
  {
    Last().HoldsMadeValue = [Pred](const TObject* Obj) { return (static_cast<const C*>(Obj)->*Pred)(); };
    return *this;
  }
  // Publishes of the inherited properties only these.
  TClassBuilder& KeepInherited(std::initializer_list<const char*> Names)
  {
    FInfo->KeptInherited.clear();
    for (const char* N : Names)
      FInfo->KeptInherited << QString::fromLatin1(N);
    ++typinfo_detail::RegistryGeneration();
    return *this;
  }
  TClassBuilder& NoDefault()
  {
    Last().HasDefault = false;
    return *this;
  }
  TClassBuilder& Idents(TIdentToInt ToInt, TIntToIdent ToIdent)
  {
    Last().IdentToInt = ToInt;
    Last().IntToIdent = ToIdent;
    return *this;
  }

  // An event: a std::function data member of the class.
  template <class Sig, class B>
  TClassBuilder& Event(const char* Name, std::function<Sig> B::*Member)
  {
    using F = std::function<Sig>;
    TPropInfo P;
    P.Name = QString::fromLatin1(Name);
    P.Kind = TPropKind::Event;
    P.TypeName = QStringLiteral("event");
    P.EventAssigned = [Member](const TObject* Obj) { return bool(static_cast<const C*>(Obj)->*Member); };
    P.SetEvent = [Member](TObject* Obj, const std::any& Handler) {
      const F* Fn = std::any_cast<F>(&Handler);
      if (!Fn)
        return false;
      static_cast<C*>(Obj)->*Member = *Fn;
      return true;
    };
    P.ClearEvent = [Member](TObject* Obj) { static_cast<C*>(Obj)->*Member = nullptr; };
    P.EmptyHandler = EmptyHandlerOf<F>;
    return Add(std::move(P));
  }

  // An event the class keeps in an object of its own (a button, an inner
  // grid): Slot(Obj) gives the std::function it is stored in.
  // Peek(Obj) gives it as well, without making the object that keeps it.
  template <class F, class S>
  TClassBuilder& EventAt(const char* Name, S Slot)
  {
    return EventAt<F>(Name, Slot, Slot);
  }
  template <class F, class S, class K>
  TClassBuilder& EventAt(const char* Name, S Slot, K Peek)
  {
    TPropInfo P;
    P.Name = QString::fromLatin1(Name);
    P.Kind = TPropKind::Event;
    P.TypeName = QStringLiteral("event");
    P.EventAssigned = [Peek](const TObject* Obj) {
      F* Fn = Peek(const_cast<C*>(static_cast<const C*>(Obj)));
      return Fn && bool(*Fn);
    };
    P.SetEvent = [Slot](TObject* Obj, const std::any& Handler) {
      const F* Given = std::any_cast<F>(&Handler);
      F* Fn = Slot(static_cast<C*>(Obj));
      if (!Given || !Fn)
        return false;
      *Fn = *Given;
      return true;
    };
    P.ClearEvent = [Slot](TObject* Obj) {
      if (F* Fn = Slot(static_cast<C*>(Obj)))
        *Fn = nullptr;
    };
    P.EmptyHandler = EmptyHandlerOf<F>;
    return Add(std::move(P));
  }

  // A published handler of a root class, bound by name to event properties.
  template <class R, class B, class... A>
  TClassBuilder& Handler(const char* Name, R (B::*Method)(A...))
  {
    THandlerInfo H;
    H.Name = QString::fromLatin1(Name);
    H.Bind = [Method](TObject* Root) -> std::any {
      C* Self = static_cast<C*>(Root);
      return std::function<R(A...)>([Self, Method](A... Args) -> R { return (Self->*Method)(std::forward<A>(Args)...); });
    };
    for (THandlerInfo& Old : FInfo->OwnHandlers)
      if (Old.Name.compare(H.Name, Qt::CaseInsensitive) == 0) {
        Old = std::move(H);
        return *this;
      }
    FInfo->OwnHandlers.push_back(std::move(H));
    return *this;
  }

private:
  template <class F>
  static std::any EmptyHandlerOf()
  {
    return F([](auto&&...) -> typename F::result_type { return typename F::result_type(); });
  }

  template <class G>
  using ValueOf = std::decay_t<std::invoke_result_t<G, const C*>>;

  template <class V>
  static Int64 ToOrd(const V& Value)
  {
    if constexpr (typinfo_detail::IsTSet<V>::value)
      return Int64(Value.Bits());
    else if constexpr (std::is_same_v<V, QChar>)
      return Int64(Value.unicode());
    else
      return Int64(Value);
  }
  template <class V>
  static V FromOrd(Int64 Value)
  {
    if constexpr (typinfo_detail::IsTSet<V>::value)
      return V::FromBits(std::uint64_t(Value));
    else if constexpr (std::is_same_v<V, QChar>)
      return QChar(char16_t(Value));
    else
      return static_cast<V>(Value);
  }

  template <class G, class S>
  TPropInfo MakeProp(const char* Name, G Getter, S Setter)
  {
    using V = ValueOf<G>;
    constexpr bool HasSetter = !std::is_same_v<S, std::nullptr_t>;
    TPropInfo P;
    P.Name = QString::fromLatin1(Name);
    auto Get = [Getter](const TObject* Obj) -> V { return std::invoke(Getter, static_cast<const C*>(Obj)); };

    if constexpr (std::is_same_v<V, ::Variant>) {
      P.Kind = TPropKind::Variant;
      P.TypeName = QStringLiteral("Variant");
      P.GetVar = Get;
      if constexpr (HasSetter)
        P.SetVar = [Setter](TObject* Obj, const ::Variant& Value) { std::invoke(Setter, static_cast<C*>(Obj), Value); };
    } else if constexpr (std::is_same_v<V, String>) {
      P.Kind = TPropKind::String;
      P.TypeName = QStringLiteral("String");
      P.GetStr = Get;
      if constexpr (HasSetter)
        P.SetStr = [Setter](TObject* Obj, const String& Value) { std::invoke(Setter, static_cast<C*>(Obj), Value); };
    } else if constexpr (std::is_floating_point_v<V> || std::is_same_v<V, TDateTime>) {
      P.Kind = TPropKind::Float;
      P.TypeName = std::is_same_v<V, TDateTime> ? QStringLiteral("TDateTime") : QStringLiteral("Double");
      P.GetFloat = [Get](const TObject* Obj) { return double(Get(Obj)); };
      if constexpr (HasSetter)
        P.SetFloat = [Setter](TObject* Obj, double Value) { std::invoke(Setter, static_cast<C*>(Obj), V(Value)); };
    } else if constexpr (std::is_pointer_v<V>) {
      using T = std::remove_cv_t<std::remove_pointer_t<V>>;
      static_assert(std::is_base_of_v<TPersistent, T>, "a class property holds a TPersistent descendant");
      if constexpr (std::is_base_of_v<TCollection, T>)
        P.Kind = TPropKind::Collection;
      else if constexpr (std::is_base_of_v<TComponent, T>)
        P.Kind = TPropKind::Component;
      else
        P.Kind = TPropKind::Class;
      P.PropClass = []() -> TClass { return T::StaticClass(); };
      P.AcceptsObject = [](const TObject* Obj) { return Obj == nullptr || dynamic_cast<const T*>(Obj) != nullptr; };
      P.GetObj = [Get](const TObject* Obj) -> TObject* { return const_cast<T*>(Get(Obj)); };
      if constexpr (HasSetter)
        P.SetObj = [Setter](TObject* Obj, TObject* Value) {
          std::invoke(Setter, static_cast<C*>(Obj), dynamic_cast<T*>(Value));
        };
    } else {
      if constexpr (std::is_same_v<V, bool>) {
        P.Kind = TPropKind::Boolean;
        P.TypeName = QStringLiteral("Boolean");
        P.EnumType = &BooleanEnumInfo;
      } else if constexpr (typinfo_detail::IsTSet<V>::value) {
        P.Kind = TPropKind::Set;
        P.EnumType = &EnumInfoOf<typename typinfo_detail::IsTSet<V>::Enum>;
      } else if constexpr (std::is_enum_v<V>) {
        P.Kind = TPropKind::Enumeration;
        P.EnumType = &EnumInfoOf<V>;
      } else if constexpr (std::is_same_v<V, QChar> || std::is_same_v<V, char16_t>) {
        P.Kind = TPropKind::Char;
        P.TypeName = QStringLiteral("Char");
      } else {
        static_assert(std::is_integral_v<V>, "unsupported published property type");
        P.Kind = (sizeof(V) < 4 || (sizeof(V) == 4 && std::is_signed_v<V>)) ? TPropKind::Integer : TPropKind::Int64;
        P.TypeName = QStringLiteral("Integer");
      }
      P.GetOrd = [Get](const TObject* Obj) { return ToOrd<V>(Get(Obj)); };
      if constexpr (HasSetter)
        P.SetOrd = [Setter](TObject* Obj, Int64 Value) { std::invoke(Setter, static_cast<C*>(Obj), FromOrd<V>(Value)); };
    }
    return P;
  }

  TClassBuilder& Add(TPropInfo P)
  {
    ++typinfo_detail::RegistryGeneration();
    // Names of another length never match; the length test keeps a class
    // of many hundred properties from comparing each pair of names.
    for (std::size_t I = 0; I < FInfo->OwnProps.size(); ++I)
      if (FInfo->OwnProps[I].Name.size() == P.Name.size() &&
          FInfo->OwnProps[I].Name.compare(P.Name, Qt::CaseInsensitive) == 0) {
        FInfo->OwnProps[I] = std::move(P);
        FLast = I;
        return *this;
      }
    FInfo->OwnProps.push_back(std::move(P));
    FLast = FInfo->OwnProps.size() - 1;
    return *this;
  }
  TPropInfo& Last()
  {
    ++typinfo_detail::RegistryGeneration();
    return FInfo->OwnProps.at(FLast);
  }

  TClassInfo* FInfo;
  std::size_t FLast = 0;
};

// Gives C its parent and its name in the registry and starts its member list.
template <class C, class Base>
TClassBuilder<C> RegisterClassInfo(const char* Name)
{
  static_assert(std::is_base_of_v<Base, C>, "the parent must be a base of the class");
  TClassInfo* Info = const_cast<TClassInfo*>(C::StaticClass());
  Info->Name = QString::fromLatin1(Name);
  Info->Parent = Base::StaticClass();
  Info->Registered = true;
  ++typinfo_detail::RegistryGeneration();
  typinfo_detail::RegisterName(Info);
  return TClassBuilder<C>(Info);
}
