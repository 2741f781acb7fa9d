// PublishedObjectsWalkTest.cpp: the censuses that walk every registered name
// and class: each published name registered, each property of a component
// and each setting another object can mask read back as set.
#include "tests/report/export/PublishedNamesRig.h"

#include "platform/rtl/ScopeExit.h"
#include "tests/support/FailingAllocations.h"

#include <array>

namespace {

using namespace published_rig;

TEST(PublishedObjects, EveryPublishedNameIsRegistered)
{
  RegisterAll();
  QStringList Missing;
  for (const TPublishedName& N : EveryName) {
    TClass C = GetClass(QLatin1String(N.RegisteredOn));
    if (!C)
      Missing << QStringLiteral("%1.%2: class %3 not registered")
                   .arg(QLatin1String(N.Class), QLatin1String(N.Name), QLatin1String(N.RegisteredOn));
    else if (!GetPropInfo(C, QLatin1String(N.Name)))
      Missing << QStringLiteral("%1.%2: not registered on %3")
                   .arg(QLatin1String(N.Class), QLatin1String(N.Name), QLatin1String(N.RegisteredOn));
  }
  EXPECT_TRUE(Missing.isEmpty()) << Missing.join(QLatin1Char('\n')).toStdString();
}

// The walk below: every property of each creatable component the list of
// published names registers, and of every object its description sets in
// place as WalkPublished meets them (sub-objects, sub-components, a
// collection's items, one made if it has none; four steps deep), of every
// kind, set by a description to a value other than its own, holds after
// loading, is written and reads back.

// The lines of a host that set Lines ("Leaf = Value") at Path, items
// written whole (an item at Index after as many empty ones).
String PathLines(const TWalkPath& Path, std::size_t From, const QStringList& Lines, const String& Indent)
{
  String Dotted;
  for (std::size_t I = From; I < Path.size(); ++I) {
    if (!Path[I].Item) {
      Dotted += Path[I].Name + QLatin1Char('.');
      continue;
    }
    String Before;
    for (Integer K = 0; K < Path[I].Index; ++K)
      Before += Indent + QStringLiteral("  item\n") + Indent + QStringLiteral("  end\n");
    return Indent + Dotted + Path[I].Name + QStringLiteral(" = <\n") + Before + Indent + QStringLiteral("  item\n") +
           PathLines(Path, I + 1, Lines, Indent + QStringLiteral("    ")) + Indent + QStringLiteral("  end>\n");
  }
  String Text;
  for (const String& Line : Lines)
    Text += Indent + Dotted + Line + QLatin1Char('\n');
  return Text;
}

TObject* Follow(TObject* Obj, const TWalkPath& Path)
{
  for (const TWalkStep& S : Path) {
    if (!Obj)
      return nullptr;
    Obj = Step(Obj, S.Item ? S.Name + QStringLiteral("[%1]").arg(S.Index) : S.Name);
  }
  return Obj;
}

// A property's value as the walk compares it.
String WalkValue(TObject* Obj, const TPropInfo* Info)
{
  switch (Info->Kind) {
  case TPropKind::Float: return QString::number(GetFloatProp(Obj, Info), 'g', 15);
  case TPropKind::String: return GetStrProp(Obj, Info);
  case TPropKind::Variant: return VarToStr(Info->GetVar(Obj));
  case TPropKind::Event: return dynamic_cast<TPersistent*>(Obj)->EventHandlerName(Info->Name);
  case TPropKind::Component: {
    auto* C = dynamic_cast<TComponent*>(GetObjectProp(Obj, Info));
    return C ? C->Name() : QStringLiteral("nil");
  }
  case TPropKind::Class: {
    auto* L = dynamic_cast<TStrings*>(GetObjectProp(Obj, Info));
    return L ? L->ToStringList().join(QLatin1Char('|')) : String();
  }
  default: return QString::number(GetOrdProp(Obj, Info));
  }
}

// A description's quoted text of S.
String Quoted(const String& S)
{
  return QLatin1Char('\'') + String(S).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// What the walk sets: the value's text in a description, and the value as
// WalkValue gives it once set.
struct TWalkValue {
  String Text;
  String Want;
};

// What a kind of property is set to, given the property's own value on a
// host that sets nothing; an empty list: the kind has no other value.
struct TWalkContext {
  TObject* Owner;              // the object the property belongs to, as a bare host holds it
  const TPropInfo* Info;
  TComponent* Root;            // the bare description's root
};

using TWalkValues = std::vector<TWalkValue>;

const String Cyrillic = QStringLiteral("Проба «кавычек» и 'апострофа'");

TWalkValues OrdinalOther(const TWalkContext& C)
{
  const Int64 Own = GetOrdProp(C.Owner, C.Info);
  const Int64 Other = Own + 1 > (C.Info->Kind == TPropKind::Integer ? INT32_MAX : INT64_MAX - 1) ? Own - 1 : Own + 1;
  return {{QString::number(Other), QString::number(Other)}};
}

bool IsColour(const TPropInfo* Info)
{
  String Ident;
  return Info->IntToIdent && Info->IntToIdent(Int64(0x00FFFF), Ident) && Ident.startsWith(QLatin1String("cl"));
}

// A handler of the walk's root that fits the event: one that does nothing,
// under a name of its own, bound as the root's own handlers are.
String HandlerFor(const TPropInfo* Event)
{
  static QHash<const TPropInfo*, String> Names;
  if (const auto Found = Names.constFind(Event); Found != Names.constEnd())
    return *Found;
  const String Name = QStringLiteral("Handler%1").arg(Names.size() + 1);
  auto* Root = const_cast<TClassInfo*>(TPublishedRootEh::StaticClass());
  Root->OwnHandlers.push_back({Name, [Event](TObject*) { return Event->EmptyHandler(); }});
  Names.insert(Event, Name);
  return Name;
}

// The kinds of the walk, a row each.
struct TWalkKind {
  const char* Kind;
  bool (*Fits)(const TPropInfo*, TObject* Owner);
  TWalkValues (*Values)(const TWalkContext&);
};

const TWalkKind WalkKinds[] = {
  {"switch", [](const TPropInfo* P, TObject*) { return P->Kind == TPropKind::Boolean; },
   [](const TWalkContext& C) -> TWalkValues {
     const bool Own = GetOrdProp(C.Owner, C.Info) != 0;
     return {{Own ? QStringLiteral("False") : QStringLiteral("True"), Own ? QStringLiteral("0") : QStringLiteral("1")}};
   }},
  {"choice", [](const TPropInfo* P, TObject*) { return P->Kind == TPropKind::Enumeration; },
   [](const TWalkContext& C) -> TWalkValues {
     const TEnumInfo* E = C.Info->EnumType ? C.Info->EnumType() : nullptr;
     if (!E || E->Names.size() < 2)
       return {};
     const String Own = GetEnumProp(C.Owner, C.Info);
     const Integer Index = (E->Names.indexOf(Own) + 1) % E->Names.size();
     return {{E->Names[Index], QString::number(Index + E->MinValue)}};
   }},
  // A value beside the property's own (below it at the type's top).
  {"integer", [](const TPropInfo* P, TObject*) {
     return (P->Kind == TPropKind::Integer || P->Kind == TPropKind::Int64) && !P->IntToIdent;
   },
   OrdinalOther},
  // A colour without a name, and one of the named colours.
  {"colour", [](const TPropInfo* P, TObject*) { return IsColour(P); },
   [](const TWalkContext& C) -> TWalkValues {
     const Int64 Own = GetOrdProp(C.Owner, C.Info);
     TWalkValues V;
     if (Own != 0x336699)
       V.push_back({QStringLiteral("3368601"), QStringLiteral("3368601")});
     String Ident;
     const Int64 Named = Own == 0x0000FF ? 0x008000 : 0x0000FF;
     C.Info->IntToIdent(Named, Ident);
     V.push_back({Ident, QString::number(Named)});
     return V;
   }},
  {"identified integer", [](const TPropInfo* P, TObject*) {
     return (P->Kind == TPropKind::Integer || P->Kind == TPropKind::Int64) && P->IntToIdent && !IsColour(P);
   },
   OrdinalOther},
  // Cyrillic with quotes of both kinds; empty where the own value is not.
  {"string", [](const TPropInfo* P, TObject*) { return P->Kind == TPropKind::String; },
   [](const TWalkContext& C) -> TWalkValues {
     TWalkValues V{{Quoted(Cyrillic), Cyrillic}};
     if (!GetStrProp(C.Owner, C.Info).isEmpty())
       V.push_back({QStringLiteral("''"), String()});
     return V;
   }},
  {"character", [](const TPropInfo* P, TObject*) { return P->Kind == TPropKind::Char; },
   [](const TWalkContext& C) -> TWalkValues {
     const Int64 Other = GetOrdProp(C.Owner, C.Info) == 0x0416 ? 0x0414 : 0x0416;
     return {{QStringLiteral("#%1").arg(Other), QString::number(Other)}};
   }},
  {"float", [](const TPropInfo* P, TObject*) { return P->Kind == TPropKind::Float; },
   [](const TWalkContext& C) -> TWalkValues {
     const double Other = GetFloatProp(C.Owner, C.Info) + 1.25;
     return {{QString::number(Other, 'g', 15), QString::number(Other, 'g', 15)}};
   }},
  // The first element added or taken away.
  {"set", [](const TPropInfo* P, TObject*) { return P->Kind == TPropKind::Set; },
   [](const TWalkContext& C) -> TWalkValues {
     const TEnumInfo* E = C.Info->EnumType ? C.Info->EnumType() : nullptr;
     if (!E || E->Names.isEmpty())
       return {};
     const Int64 Other = GetOrdProp(C.Owner, C.Info) ^ 1;
     QStringList Names;
     for (int I = 0; I < 64; ++I)
       if (std::uint64_t(Other) & (std::uint64_t(1) << I))
         Names << GetEnumName(E, I);
     return {{QLatin1Char('[') + Names.join(QStringLiteral(", ")) + QLatin1Char(']'), QString::number(Other)}};
   }},
  {"variant", [](const TPropInfo* P, TObject*) { return P->Kind == TPropKind::Variant; },
   [](const TWalkContext&) -> TWalkValues {
     return {{Quoted(Cyrillic), Cyrillic}, {QStringLiteral("42"), QStringLiteral("42")}};
   }},
  // Lines with Cyrillic, quotes and an empty line.
  {"string list", [](const TPropInfo* P, TObject* Owner) {
     return P->Kind == TPropKind::Class && dynamic_cast<TStrings*>(P->GetObj(Owner));
   },
   [](const TWalkContext&) -> TWalkValues {
     return {{QStringLiteral("(\n      %1\n      ''\n      'two')").arg(Quoted(Cyrillic)),
              Cyrillic + QStringLiteral("||two")}};
   }},
  // Another component of the form that the property takes.
  {"reference", [](const TPropInfo* P, TObject*) { return P->Kind == TPropKind::Component; },
   [](const TWalkContext& C) -> TWalkValues {
     TObject* Own = GetObjectProp(C.Owner, C.Info);
     for (Integer I = 0; I < C.Root->ComponentCount(); ++I) {
       TComponent* Other = C.Root->Components(I);
       if (Other != Own && Other->Name() != QLatin1String("Host1") && C.Info->AcceptsObject(Other))
         return {{Other->Name(), Other->Name()}};
     }
     return {};
   }},
  // A handler of the root of the event's own type.
  {"event", [](const TPropInfo* P, TObject*) { return P->Kind == TPropKind::Event; },
   [](const TWalkContext& C) -> TWalkValues {
     const String Name = HandlerFor(C.Info);
     return {{Name, Name}};
   }},
};

// A case of the walk: a property at a path from the host, and its value.
struct TWalkCase {
  String Host;
  TWalkPath Path;
  const TPropInfo* Info;
  const char* Kind;
  TWalkValue Value;
};

// What the walk found: the cases done, and each it could not complete with
// what happened ("holds 3", "refused: ...", "read back 0").
struct TWalkOutcome {
  QStringList Lost;        // set and held, but not read back
  QStringList Unheld;      // loaded, holding another value; refused; no other value
  Integer Done = 0;
  QSet<String> Kinds;
};

const char* const WalkRoot = "object Root: TPublishedRootEh\n";
// The components the walk's references point to, beside the helpers.
const char* const WalkHelpers =
  "  object Source1: TDataSource\n  end\n"
  "  object Images1: TImageList\n  end\n"
  "  object MainMenu1: TMainMenu\n  end\n"
  "  object Driver1: TPublishingSQLDriverEh\n  end\n"
  "  object Preview1: TQRPreviewController\n  end\n"
  "  object Band1: TQRBand\n  end\n"
  "  object Child1: TQRChildBand\n  end\n";

String WalkDescription(const TWalkCase& Case)
{
  String Lines;
  if (Case.Info) {
    const String Name = Case.Info->Kind == TPropKind::Class ? Case.Info->Name + QStringLiteral(".Strings") : Case.Info->Name;
    Lines = PathLines(Case.Path, 0, {Name + QStringLiteral(" = ") + Case.Value.Text}, QStringLiteral("    "));
  }
  return QString::fromLatin1(WalkRoot) + QString::fromLatin1(Helpers) + QString::fromLatin1(WalkHelpers) +
         QStringLiteral("  object Host1: %1\n").arg(Case.Host) + Lines + QStringLiteral("  end\nend\n");
}

// Host made alone from a bare description into Bare: its component, or null
// for a component a description cannot hold alone or a sub-component that
// its owner names itself.
TObject* MadeAlone(const String& Host, TPublishedRootEh& Bare)
{
  const TWalkCase Plain{Host, {}, nullptr, "", {}};
  try {
    ReadComponentFromText(WalkDescription(Plain), &Bare);
  } catch (const Exception&) {
    return nullptr;
  }
  return Bare.FindComponent(QStringLiteral("Host1"));
}

// Collects the cases of every property the walk meets on Host.
void CollectCases(const TWalkContext& Base, TObject* Host, const String& HostName, std::vector<TWalkCase>& Cases,
                  TWalkOutcome& Out)
{
  TWalkVisitor Visit;
  Visit.Property = [&](TObject* Owner, const TPropInfo* Info, const TWalkPath& Path) {
    const bool Lines = Info->Kind == TPropKind::Class && dynamic_cast<TStrings*>(Info->GetObj(Owner));
    if (!Info->Writable() && !Lines)
      return;   // read only: nothing a description sets
    if (dynamic_cast<TComponent*>(Owner) && Info->Name == QLatin1String("Name"))
      return;   // a component's name: the walk finds the host by it
    for (const TWalkKind& K : WalkKinds) {
      if (!K.Fits(Info, Owner))
        continue;
      TWalkContext C = Base;
      C.Owner = Owner;
      C.Info = Info;
      const TWalkValues Values = K.Values(C);
      if (Values.empty())
        Out.Unheld << HostName + QLatin1Char('.') + PathText(Path, Info->Name) +
                        QStringLiteral(" (%1): no other value").arg(QLatin1String(K.Kind));
      for (const TWalkValue& V : Values)
        Cases.push_back({HostName, Path, Info, K.Kind, V});
      break;
    }
  };
  WalkPublished(Host, Visit);
}

void RunCase(const TWalkCase& Case, TWalkOutcome& Out)
{
  const String Where = Case.Host + QLatin1Char('.') + PathText(Case.Path, Case.Info->Name) +
                       QStringLiteral(" (%1) = %2").arg(QLatin1String(Case.Kind), Case.Value.Text);
  const String Text = WalkDescription(Case);
  TPublishedRootEh First(nullptr);
  try {
    ReadComponentFromText(Text, &First);
  } catch (const Exception& E) {
    Out.Unheld << Where + QStringLiteral(": refused: ") + E.Message();
    return;
  }
  TObject* Loaded = Follow(First.FindComponent(QStringLiteral("Host1")), Case.Path);
  const String Held = Loaded ? WalkValue(Loaded, Case.Info) : QStringLiteral("<no object>");
  if (Held != Case.Value.Want) {
    Out.Unheld << Where + QStringLiteral(": holds ") + Held;
    return;
  }
  if (!Case.Info->Stored(Loaded))
    return;   // kept by a property that is stored in its place
  const String Back = WriteComponentToText(&First);
  TPublishedRootEh Second(nullptr);
  try {
    ReadComponentFromText(Back, &Second);
  } catch (const Exception& E) {
    Out.Lost << Where + QStringLiteral(": written back, not read: ") + E.Message();
    return;
  }
  TObject* Read = Follow(Second.FindComponent(QStringLiteral("Host1")), Case.Path);
  const String Again = Read ? WalkValue(Read, Case.Info) : QStringLiteral("<no object>");
  if (Again != Case.Value.Want)
    Out.Lost << Where + QStringLiteral(": read back ") + Again;
  ++Out.Done;
  Out.Kinds.insert(QLatin1String(Case.Kind));
}

// What the walk cannot set or read back, and why: every line of its
// outcome matches one of these patterns ("Host.Path (kind) = value: what
// happened"), and every pattern matches a line.
struct TWalkException {
  const char* Pattern;   // a regular expression, anchored at the start
  const char* Reason;
};

const TWalkException WalkExceptions[] = {
  {R"(\w+\.TabOrder \(integer\) = (\d+): holds \d+)",
   "the place among the form's controls: the host stands last, and one beyond is the last place"},
  {R"(\w+\.(\w+\.|\w+\[0\]\.)*\w*Font\.Name \(string\) = '': holds \w+)",
   "a font always has a face: an empty name keeps the one it has"},
  {R"(T\w+\.(ControlLabel\.)?Caption \(string\) = '': holds Host1)",
   "an editor's label without a caption of its own shows the editor's name"},
  {R"((TCustomDBGridEh|TDBGridEh|TPivotGridEh)\.(ColCount|RowCount|FixedColCount|FixedRowCount|DefaultRowHeight|ContraColCount) \(integer\) = \d+: holds \d+)",
   "the grid lays out its cells from its columns, titles and data"},
  {R"((TCustomDBGridEh|TDBGridEh)\.DataGrouping\.GroupLevels\[0\]\.ColumnName \(string\) = .*: holds $)",
   "a group level names a column of the grid: the bare grid has none"},
  {R"(TQRGroup\.Master \(reference\) = Menu1: holds nil)", "a group's master is a report or a sub-detail band"},
  {R"(TQRPreview\.Outline \(reference\) = Menu1: holds nil)", "the outline takes any component and keeps none"},
  {R"(TDBDateTimeEditEh\.EditMask \(string\) = '': read back .+)",
   "the date editor does not publish EditMask (its mask is made from Kind and EditFormat); the masked edit box "
   "it is made from does: an empty mask reads back as the made one"},
  {R"(TCustomDropDownFormEh\.Visible \(switch\) = True: holds 0)", "a drop-down form shows when it drops down"},
  {R"((TDBDateTimeEditEh|TDBNumberEditEh)\.Value \(variant\) = .*: (holds|refused: .*Could not convert).*)",
   "the editor's value takes the editor's own type: a number is a date, a text is refused"},
  {R"(TMemTableEh\.Active \(switch\) = True: refused: Host1: MemTable doesn't have data\.)",
   "a table without data cannot be opened"},
  {R"(TPivotGridPrintServiceEh\.Page(Header|Footer)\.(Left|Center|Right)Text \(string\) = [^\n]*: holds \{\\rtf1[\s\S]*)",
   "a page's header and footer texts are kept as rich text: a plain text is made rich"},
  {R"((TPreviewBox\.PageIndex|TQRPreview\.PageNumber) \(integer\) = 2: holds 1)",
   "a page of the pages shown: there are none without a report"},
  {R"((TQR\w+|TCustomQRReport)\.(Width|Height) \(integer\) = \d+: holds \d+)",
   "a report's, band's or control's size is its stored length (Size.Values, Page): the pixels follow it"},
  {R"((TQR\w+|TCustomQRReport)\.Page\.(Width|Length) \(float\) = [\d.]+: holds \d+)",
   "the paper size gives the page's length and width; they are set with PaperSize = Custom"},
  {R"(TQR\w+\.HasChild \(switch\) = True: holds 0)", "a child band is made in a report; a band alone has none"},
  {R"(TQRSubDetail\.Bands\.Has(Header|Footer) \(switch\) = True: holds 0)",
   "a sub-detail's header and footer bands are made in a report"},
  {R"(TQRPGrid\.(ColumnSizes|RowSizes) \(string list\) = [\s\S]*: holds 20\|20\|20)",
   "one size a column or row of the grid, which has three"},
  {R"(TQR\w+\.Font\.Height \(integer\) = -10: read back -11)",
   "a text control keeps its point size (FontSize): a height between two point sizes reads back at the size"},
  {R"((TCustomGridEh)\.(ParentColor|TabStop) \(switch\) = \w+: read back \d)",
   "the base grid alone: made with a colour of its own and in the tab order, which the grids made from it "
   "register as theirs"},
  {R"(T\w+\.ControlLabel\.(Width|Height) \(integer\) = \d+: holds \d+)",
   "an editor's label takes its place and sizes itself to its caption once its editor has loaded"},
  {R"(T\w+\.(\w+\.|\w+\[0\]\.)*ExportAs \(choice\): no other value)", "a choice of one value"},
  {R"(T\w+\.(\w+\.|\w+\[0\]\.)*DropDownFormParams\.DropDownForm \(reference\): no other value)",
   "names a form of its own, not a component of the form"},
};

TEST(PublishedObjects, EveryPropertyOfAComponentRoundTrips)
{
  RegisterAll();
  TWalkOutcome Out;
  QSet<String> Hosts;
  for (const TPublishedName& N : EveryName) {
    const String Host = QLatin1String(N.RegisteredOn);
    TClass C = GetClass(Host);
    if (!C || !C->CreateComponent || Hosts.contains(Host))
      continue;
    Hosts.insert(Host);
    TPublishedRootEh Bare(nullptr);
    TObject* Owner = MadeAlone(Host, Bare);
    if (!Owner)
      continue;
    TPublishedRootEh BareBack(nullptr);
    ReadComponentFromText(WriteComponentToText(&Bare), &BareBack);
    if (!BareBack.FindComponent(QStringLiteral("Host1")))
      continue;   // a part of another control (an editor's label), written by it
    std::vector<TWalkCase> Cases;
    CollectCases({nullptr, nullptr, &Bare}, Owner, Host, Cases, Out);
    for (const TWalkCase& Case : Cases)
      RunCase(Case, Out);
  }

  // Every kind of the table was set somewhere and read back.
  for (const TWalkKind& K : WalkKinds)
    EXPECT_TRUE(Out.Kinds.contains(QLatin1String(K.Kind))) << K.Kind;

  std::vector<QRegularExpression> Patterns;
  for (const TWalkException& E : WalkExceptions)
    Patterns.emplace_back(QStringLiteral("^(?:%1)").arg(QString::fromUtf8(E.Pattern)));
  std::vector<bool> Used(Patterns.size(), false);
  QStringList Unexplained;
  for (const String& Line : Out.Unheld + Out.Lost) {
    bool Explained = false;
    for (std::size_t I = 0; I < Patterns.size(); ++I)
      if (Patterns[I].match(Line).hasMatch()) {
        Used[I] = true;
        Explained = true;
      }
    if (!Explained)
      Unexplained << Line;
  }
  EXPECT_TRUE(Unexplained.isEmpty()) << Unexplained.join(QLatin1Char('\n')).toStdString();
  for (std::size_t I = 0; I < Patterns.size(); ++I)
    EXPECT_TRUE(Used[I]) << "no case of the walk meets " << WalkExceptions[I].Pattern;
  EXPECT_GT(Out.Done, 0);
  RecordProperty("RoundTrips", Out.Done);
}

// Settings whose value depends on another one: a font under its parent's,
// an edit button's visibility under its action's, a column's font under the
// grid's, the lines below the rows under the options. What the first reading
// holds is written and read back, in whichever order the description gives
// them, and the second writing is the first.

// The object at Path ("Host1.Columns[0].Font") from the root.
TObject* ObjectAt(TComponent* Root, const QStringList& Path)
{
  TObject* Obj = Root->FindComponent(Path.value(0));
  for (qsizetype I = 1; Obj && I < Path.size(); ++I)
    Obj = Step(Obj, Path[I]);
  return Obj;
}

// The value of Info on Obj as a description spells it; empty for a kind
// not spelled on one line (a list, a reference, an event).
String Spelled(TObject* Obj, const TPropInfo* Info)
{
  String Ident;
  switch (Info->Kind) {
  case TPropKind::Set: return GetSetProp(Obj, Info, true).remove(QLatin1Char(' '));
  case TPropKind::Enumeration: return GetEnumProp(Obj, Info);
  case TPropKind::Boolean: return GetOrdProp(Obj, Info) ? QStringLiteral("True") : QStringLiteral("False");
  case TPropKind::String: return Quoted(GetStrProp(Obj, Info));
  case TPropKind::Char: return QStringLiteral("#%1").arg(GetOrdProp(Obj, Info));
  case TPropKind::Float: return QString::number(GetFloatProp(Obj, Info), 'g', 15);
  case TPropKind::Integer:
  case TPropKind::Int64:
    if (Info->IntToIdent && Info->IntToIdent(GetOrdProp(Obj, Info), Ident))
      return Ident;
    return QString::number(GetOrdProp(Obj, Info));
  default: return String();
  }
}

// The value at Path ("Host1.Font.Style") as a description spells it.
String SpelledAt(TComponent* Root, const String& Path)
{
  QStringList Parts = Path.split(QLatin1Char('.'));
  const String Leaf = Parts.takeLast();
  TObject* Obj = ObjectAt(Root, Parts);
  const TPropInfo* Info = Obj ? GetPropInfo(Obj, Leaf) : nullptr;
  if (!Info)
    return QStringLiteral("<none>");
  const String S = Spelled(Obj, Info);
  return S.isEmpty() ? WalkValue(Obj, Info) : S;
}

struct TDependentCase {
  String What;
  String Body;                                  // the root's components
  std::vector<std::pair<String, String>> Holds;  // path and the value it holds after each reading
  QStringList StoredAt;                         // objects stored in both writings ("Host1.Columns[0].Font")
};

std::vector<TDependentCase> DependentCases()
{
  std::vector<TDependentCase> Cases;
  // A control's own font the same as a plain one, under a parent's of
  // another style, colour, charset, size or face.
  struct FontKind { const char* Prop; const char* Parent; const char* Own; };
  const FontKind Kinds[] = {{"Style", "[fsBold]", "[]"},
                            {"Color", "clRed", "clWindowText"},
                            {"Charset", "RUSSIAN_CHARSET", "DEFAULT_CHARSET"},
                            {"Height", "-16", "-11"},
                            {"Name", "'Arial'", "'Tahoma'"}};
  for (const char* Host : {"TEdit", "TDBEditEh", "TDBGridEh", "TDBCheckBoxEh"})
    for (const FontKind& K : Kinds) {
      const String Body = QStringLiteral("  object Panel1: TPanel\n    Font.%1 = %2\n    ParentFont = False\n"
                                         "    object Host1: %3\n      Font.%1 = %4\n      ParentFont = False\n"
                                         "    end\n  end\n")
                            .arg(QLatin1String(K.Prop), QLatin1String(K.Parent), QLatin1String(Host),
                                 QLatin1String(K.Own));
      Cases.push_back({QStringLiteral("%1 font %2 under a parent's").arg(QLatin1String(Host), QLatin1String(K.Prop)),
                       Body,
                       {{QStringLiteral("Host1.Font.") + QLatin1String(K.Prop), QLatin1String(K.Own)},
                        {QStringLiteral("Panel1.Font.") + QLatin1String(K.Prop), QLatin1String(K.Parent)}},
                       {QStringLiteral("Host1.Font")}});
    }
  // An edit button, alone or in the list, with an action shown or hidden,
  // itself shown or hidden.
  for (const char* Host : {"TDBEditEh", "TDBComboBoxEh", "TDBDateTimeEditEh", "TDBNumberEditEh"})
    for (const char* ActionVisible : {"True", "False"})
      for (const char* ButtonVisible : {"True", "False"}) {
        const String Action = QStringLiteral("  object Action1: TAction\n    Visible = %1\n  end\n")
                                .arg(QLatin1String(ActionVisible));
        const bool Both = std::strcmp(ActionVisible, "True") == 0 && std::strcmp(ButtonVisible, "True") == 0;
        const String Want = Both ? QStringLiteral("True") : QString();
        Cases.push_back({QStringLiteral("%1 EditButton.Visible = %2, action's %3")
                           .arg(QLatin1String(Host), QLatin1String(ButtonVisible), QLatin1String(ActionVisible)),
                         Action + QStringLiteral("  object Host1: %1\n    EditButton.Action = Action1\n"
                                                 "    EditButton.Visible = %2\n  end\n")
                                    .arg(QLatin1String(Host), QLatin1String(ButtonVisible)),
                         {{QStringLiteral("Host1.EditButton.Visible"), Want}},
                         {}});
        Cases.push_back({QStringLiteral("%1 EditButtons[0].Visible = %2, action's %3")
                           .arg(QLatin1String(Host), QLatin1String(ButtonVisible), QLatin1String(ActionVisible)),
                         Action + QStringLiteral("  object Host1: %1\n    EditButtons = <\n      item\n"
                                                 "        Action = Action1\n        Visible = %2\n      end>\n  end\n")
                                    .arg(QLatin1String(Host), QLatin1String(ButtonVisible)),
                         {{QStringLiteral("Host1.EditButtons[0].Visible"), Want}},
                         {}});
      }
  // A column's, its title's and its footer's font equal to the grid's,
  // given before the grid's and after it.
  for (const char* Part : {"Font", "Title.Font", "Footer.Font"}) {
    const String Column = QStringLiteral("    Columns = <\n      item\n        FieldName = 'name'\n"
                                         "        %1.Name = 'Arial'\n      end>\n")
                            .arg(QLatin1String(Part));
    const String Grid = QStringLiteral("    Font.Name = 'Arial'\n");
    const String Own = QStringLiteral("Host1.Columns[0].") + QLatin1String(Part);
    for (bool ColumnFirst : {false, true})
      Cases.push_back({QStringLiteral("column %1 equal to the grid's, given %2")
                         .arg(QLatin1String(Part), ColumnFirst ? QStringLiteral("first") : QStringLiteral("last")),
                       QStringLiteral("  object Host1: TDBGridEh\n") + (ColumnFirst ? Column + Grid : Grid + Column) +
                         QStringLiteral("  end\n"),
                       {{Own + QStringLiteral(".Name"), QStringLiteral("'Arial'")}},
                       {Own}});
  }
  // The lines below the rows: a style the options do not imply, given
  // before the options and after them.
  for (const char* Style : {"dessNonEh", "dessSolidEh"})
    for (bool StyleFirst : {false, true}) {
      const String Options = QStringLiteral("    OptionsEh = [dghExtendVertLines]\n");
      const String Lines = QStringLiteral("    GridLineParams.VertEmptySpaceStyle = %1\n").arg(QLatin1String(Style));
      Cases.push_back({QStringLiteral("VertEmptySpaceStyle = %1 given %2 the options")
                         .arg(QLatin1String(Style), StyleFirst ? QStringLiteral("before") : QStringLiteral("after")),
                       QStringLiteral("  object Host1: TDBGridEh\n") + (StyleFirst ? Lines + Options : Options + Lines) +
                         QStringLiteral("  end\n"),
                       {{QStringLiteral("Host1.GridLineParams.VertEmptySpaceStyle"), QLatin1String(Style)}},
                       {}});
    }
  return Cases;
}

TEST(PublishedObjects, SettingsThatDependOnAnotherRoundTrip)
{
  RegisterAll();
  for (const TDependentCase& Case : DependentCases()) {
    SCOPED_TRACE(Case.What.toStdString());
    const String Text = QStringLiteral("object Root: TPublishedRootEh\n") + Case.Body + QStringLiteral("end\n");
    TPublishedRootEh First(nullptr);
    ASSERT_NO_THROW(ReadComponentFromText(Text, &First)) << Text.toStdString();
    const String Back = WriteComponentToText(&First);
    TPublishedRootEh Second(nullptr);
    ASSERT_NO_THROW(ReadComponentFromText(Back, &Second)) << Back.toStdString();
    for (const auto& [Path, Want] : Case.Holds) {
      const String Held = SpelledAt(&First, Path);
      if (!Want.isEmpty()) {
        EXPECT_EQ(Held.toStdString(), Want.toStdString()) << Path.toStdString() << "\n" << Text.toStdString();
      }
      EXPECT_EQ(SpelledAt(&Second, Path).toStdString(), Held.toStdString())
        << Path.toStdString() << "\n" << Back.toStdString();
    }
    for (const String& Path : Case.StoredAt) {
      QStringList Parts = Path.split(QLatin1Char('.'));
      const String Leaf = Parts.takeLast();
      for (TPublishedRootEh* Root : {&First, &Second}) {
        TObject* Obj = ObjectAt(Root, Parts);
        const TPropInfo* Info = Obj ? GetPropInfo(Obj, Leaf) : nullptr;
        ASSERT_NE(Info, nullptr) << Path.toStdString();
        EXPECT_TRUE(Info->Stored(Obj)) << Path.toStdString() << (Root == &First ? " first" : " second");
      }
    }
    EXPECT_EQ(WriteComponentToText(&Second).toStdString(), Back.toStdString());
  }
}

// The census of settings another object can mask. Enumerated from the
// registry: every class registered by name that a description can make
// alone; for each, every property the walk above collects for it (sub-
// objects, sub-components and a collection's items included, as
// WalkPublished meets them), set as follows, the description written and
// read back. The host then holds what the first reading held (where the
// case says what that is, it holds that too), and a second writing is the
// first.
//  - Under a parent: for each ParentX the host publishes, with X published
//    by the host and by its parent (a band for a report's control, a panel
//    for any other), every property at or under X (each of a font's) is
//    given on the parent another value and on the host the value a bare
//    host holds, ParentX False on both.
//  - Under an action: for each object of the host publishing Action, every
//    property it shares by name with an action, the object's own value
//    against another on the action and the other way round, the action
//    linked before the value and after it.
//  - Under the options: every property whose being stored the instance
//    decides (a predicate or a value it is made with), given the bare
//    host's value and another, with each set property Options... of the
//    host all set and none set, given before the property and after it.
struct TMaskCase {
  String What;
  String Body;                 // the root's components
  TWalkPath Path;              // from Host1 to the object of Info
  const TPropInfo* Info;
  String Want;                 // held after the first reading; empty: whatever it holds
};

String MaskHost(const String& Host, const String& Lines, const String& Indent)
{
  return Indent + QStringLiteral("object Host1: %1\n").arg(Host) + Lines + Indent + QStringLiteral("end\n");
}

// The cases of one host, given the cases of the walk and its bare instance.
void CollectMaskCases(const String& Host, TObject* Bare, const std::vector<TWalkCase>& Walk,
                      std::vector<TMaskCase>& Cases)
{
  // A report's control stands on a band, any other control on a panel.
  const TClass Panel = Bare->ClassType()->InheritsFrom(TQRPrintable::StaticClass()) ? TQRBand::StaticClass()
                                                                                      : TPanel::StaticClass();
  const TClass Action = TAction::StaticClass();
  QStringList Options;
  for (const TPropInfo* P : Bare->ClassType()->Properties())
    if (P->Kind == TPropKind::Set && P->Name.startsWith(QLatin1String("Options")) && P->Writable() && P->EnumType &&
        P->EnumType())
      Options << P->Name + QStringLiteral(" = [") + P->EnumType()->Names.join(QStringLiteral(", ")) + QLatin1Char(']')
              << P->Name + QStringLiteral(" = []");
  QSet<String> Done;
  for (const TWalkCase& W : Walk) {
    TObject* Owner = Follow(Bare, W.Path);
    const String Own = Owner ? Spelled(Owner, W.Info) : String();
    if (Own.isEmpty() || Own == W.Value.Text)
      continue;
    const String Leaf = W.Info->Name;
    const String Where = Host + QLatin1Char('.') + PathText(W.Path, Leaf);
    // Under a parent.
    const String X = W.Path.empty() ? Leaf : W.Path[0].Name;
    const String ParentX = QStringLiteral("Parent") + X;
    if ((W.Path.empty() || !W.Path[0].Item) && GetPropInfo(Bare->ClassType(), ParentX) &&
        GetPropInfo(Panel, X) && GetPropInfo(Panel, ParentX)) {
      const String Off = ParentX + QStringLiteral(" = False\n");
      Cases.push_back({Where + QStringLiteral(" = %1 under a parent's %2").arg(Own, W.Value.Text),
                       QStringLiteral("  object Parent1: %1\n").arg(Panel->Name) +
                         PathLines(W.Path, 0, {Leaf + QStringLiteral(" = ") + W.Value.Text}, QStringLiteral("    ")) +
                         QStringLiteral("    ") + Off +
                         MaskHost(Host,
                                  PathLines(W.Path, 0, {Leaf + QStringLiteral(" = ") + Own}, QStringLiteral("      ")) +
                                    QStringLiteral("      ") + Off,
                                  QStringLiteral("    ")) +
                         QStringLiteral("  end\n"),
                       W.Path, W.Info, Own});
    }
    // Under an action: the object's own value against another, and the
    // other way round, once each (the walk may give a property two values).
    TObject* ActionOwner = Follow(Bare, W.Path);
    const TPropInfo* Linked = ActionOwner ? GetPropInfo(ActionOwner, QStringLiteral("Action")) : nullptr;
    const TPropInfo* OnAction = GetPropInfo(Action, Leaf);
    if (Linked && Linked->Kind == TPropKind::Component && OnAction && OnAction->Writable() &&
        OnAction->Kind == W.Info->Kind && Leaf != QLatin1String("Name") && !Done.contains(Where)) {
      Done.insert(Where);
      TAction Plain(nullptr);
      const String ActionOwn = Spelled(&Plain, OnAction);
      for (const auto& [Mine, Its] : {std::pair{Own, W.Value.Text}, std::pair{W.Value.Text, ActionOwn}})
        for (bool LinkFirst : {true, false}) {
          const String Link = QStringLiteral("Action = Action2");
          const String Value = Leaf + QStringLiteral(" = ") + Mine;
          Cases.push_back({Where + QStringLiteral(" = %1, the action's %2, linked %3")
                             .arg(Mine, Its, LinkFirst ? QStringLiteral("first") : QStringLiteral("last")),
                           QStringLiteral("  object Action2: TAction\n    %1 = %2\n  end\n").arg(Leaf, Its) +
                             MaskHost(Host,
                                      PathLines(W.Path, 0, LinkFirst ? QStringList{Link, Value} : QStringList{Value, Link},
                                                QStringLiteral("    ")),
                                      QStringLiteral("  ")),
                           W.Path, W.Info, String()});
        }
    }
    // Under the options.
    if (W.Info->IsStored || W.Info->HoldsMadeValue)
      for (const String& Set : Options)
        for (const String& Mine : {Own, W.Value.Text})
          for (bool SetFirst : {true, false}) {
            const String Value = PathLines(W.Path, 0, {Leaf + QStringLiteral(" = ") + Mine}, QStringLiteral("    "));
            const String SetLine = QStringLiteral("    ") + Set + QLatin1Char('\n');
            Cases.push_back({Where + QStringLiteral(" = %1, %2 %3").arg(Mine, Set, SetFirst ? QStringLiteral("first") : QStringLiteral("last")),
                             MaskHost(Host, SetFirst ? SetLine + Value : Value + SetLine, QStringLiteral("  ")),
                             W.Path, W.Info, String()});
          }
  }
}

// What a case found wrong; empty when it holds.
String RunMaskCase(const TMaskCase& Case)
{
  const String Text = QString::fromLatin1(WalkRoot) + QString::fromLatin1(Helpers) + QString::fromLatin1(WalkHelpers) +
                      Case.Body + QStringLiteral("end\n");
  TPublishedRootEh First(nullptr);
  try {
    ReadComponentFromText(Text, &First);
  } catch (const Exception& E) {
    return QStringLiteral("refused: ") + E.Message();
  }
  TObject* Loaded = Follow(First.FindComponent(QStringLiteral("Host1")), Case.Path);
  if (!Loaded)
    return QStringLiteral("no object");
  const String Held = Spelled(Loaded, Case.Info);
  if (!Case.Want.isEmpty() && Held != Case.Want)
    return QStringLiteral("holds ") + Held;
  const String Back = WriteComponentToText(&First);
  TPublishedRootEh Second(nullptr);
  try {
    ReadComponentFromText(Back, &Second);
  } catch (const Exception& E) {
    return QStringLiteral("written back, not read: ") + E.Message();
  }
  TObject* Read = Follow(Second.FindComponent(QStringLiteral("Host1")), Case.Path);
  const String Again = Read ? Spelled(Read, Case.Info) : QStringLiteral("<no object>");
  if (Again != Held)
    return QStringLiteral("held %1, read back %2").arg(Held, Again);
  const QStringList W1 = Back.split(QLatin1Char('\n')), W2 = WriteComponentToText(&Second).split(QLatin1Char('\n'));
  for (qsizetype I = 0; I < std::max(W1.size(), W2.size()); ++I)
    if (W1.value(I) != W2.value(I))
      return QStringLiteral("the second writing differs: '%1' became '%2'")
        .arg(W1.value(I).trimmed(), W2.value(I).trimmed());
  return String();
}

// What the census cannot set or keep, and why (as WalkExceptions).
const TWalkException MaskExceptions[] = {
  {R"(T\w*Grid\w*\.(DefaultColWidth|GridLineWidth) = \d+, .*: held \d+, read back \d+)",
   "never stored: the grids that publish them lay out their cells from columns and data"},
  {R"((TMRUListboxEh|TPopupListboxFormEh)\.[\w.]+ = .* under a parent's .*: the second writing differs: 'ClientHeight = \d+' became 'ClientHeight = \d+')",
   "a drop-down list is a window of its own, never a panel's child: in a panel its client height follows the panel's"},
};

TEST(PublishedObjects, EverySettingAnotherObjectCanMaskRoundTrips)
{
  RegisterAll();
  std::vector<TMaskCase> Cases;
  QStringList Hosts, Unreadable;
  for (TClass C : RegisteredClasses()) {
    if (!C->CreateComponent || C == TPublishedRootEh::StaticClass())
      continue;
    TPublishedRootEh Bare(nullptr);
    TObject* Owner = MadeAlone(C->Name, Bare);
    if (!Owner)
      continue;
    TPublishedRootEh BareBack(nullptr);
    try {
      ReadComponentFromText(WriteComponentToText(&Bare), &BareBack);
    } catch (const Exception& E) {
      Unreadable << C->Name + QStringLiteral(": written bare, not read: ") + E.Message();
      continue;
    }
    if (!BareBack.FindComponent(QStringLiteral("Host1")))
      continue;   // a part of another control, written by it
    std::vector<TWalkCase> Walk;
    TWalkOutcome Ignored;
    CollectCases({nullptr, nullptr, &Bare}, Owner, C->Name, Walk, Ignored);
    const std::size_t Before = Cases.size();
    CollectMaskCases(C->Name, Owner, Walk, Cases);
    if (Cases.size() > Before)
      Hosts << C->Name;
  }
  std::vector<QRegularExpression> Patterns;
  for (const TWalkException& E : MaskExceptions)
    if (*E.Pattern)
      Patterns.emplace_back(QStringLiteral("^(?:%1)").arg(QString::fromUtf8(E.Pattern)));
  std::vector<bool> Used(Patterns.size(), false);
  QStringList Unexplained;
  const auto Judge = [&](const String& Line) {
    bool Explained = false;
    for (std::size_t I = 0; I < Patterns.size(); ++I)
      if (Patterns[I].match(Line).hasMatch())
        Used[I] = Explained = true;
    if (!Explained)
      Unexplained << Line;
  };
  for (const String& Line : Unreadable)
    Judge(Line);
  Integer Parents = 0, Bands = 0, Actions = 0, Options = 0;
  for (const TMaskCase& Case : Cases) {
    Parents += Case.What.contains(QLatin1String("under a parent's"));
    Bands += Case.Body.startsWith(QLatin1String("  object Parent1: TQRBand"));
    Actions += Case.What.contains(QLatin1String("the action's"));
    Options += Case.What.contains(QLatin1String(", Options"));
    if (const String Wrong = RunMaskCase(Case); !Wrong.isEmpty())
      Judge(Case.What + QStringLiteral(": ") + Wrong);
  }
  EXPECT_TRUE(Unexplained.isEmpty()) << Unexplained.size() << " settings lost:\n"
                                     << Unexplained.join(QLatin1Char('\n')).toStdString();
  for (std::size_t I = 0; I < Patterns.size(); ++I)
    EXPECT_TRUE(Used[I]) << "no case of the census meets " << MaskExceptions[I].Pattern;
  // Each kind of masking other object was met.
  EXPECT_GT(Parents, 0);
  EXPECT_GT(Bands, 0);
  EXPECT_GT(Actions, 0);
  EXPECT_GT(Options, 0);
  RecordProperty("Hosts", Hosts.join(QLatin1Char(' ')).toStdString());
  RecordProperty("Cases", Integer(Cases.size()));
}


// The census of values a bound field gives. Enumerated from the registry:
// every registered class a description can make alone whose objects (the host,
// its sub-objects, sub-components and a collection's items, as
// WalkPublished meets them) publish a reference typed for data sources or
// datasets. The references are bound in turn to the sources (or tables) of
// another module, each string property named after fields (...Field,
// ...Fields, ...FieldName(s)) to a field: the first of the table's fields the
// host reads bound to. A value of the walk that differs between two readings
// of the bound host, the field's label, width, alignment and size changed
// between them, is the field's. Left unset it follows the field: written and
// read again with the field changed, or with the tables closed, it is what the
// field then gives. Set (to what the field gives, and to the walk's own
// values) it holds as set whatever the field gives when the description is
// read again, both ways. Every other value of the walk that loads on a host
// bound to nothing (references and field names aside: the binding's own) loads
// after the binding too, the references resolving only at the end of the read;
// and no reading edits or changes a record of the tables.

// The field's label, width, alignment and size at one reading.
struct TFieldState {
  const char* Label;
  Integer Width;
  TAlignment Alignment;
  Integer Size;
};
const TFieldState FieldFirst{"Наименование", 25, taCenter, 30};
const TFieldState FieldThen{"Название товара", 12, taRightJustify, 20};

// Two tables of a text, a number and a date field with one record, and a
// source of each, in a module of their own that descriptions name
// "FieldRig". Each state makes the tables again; none leaves them closed.
class TFieldRig {
public:
  static constexpr const char* Fields[] = {"name", "amount", "day"};

  TFieldRig()
  {
    Module.SetName(QStringLiteral("FieldRig"));
    for (const char* Name : {"Data", "List"}) {
      auto* T = new TMemTableEh(&Module);
      T->SetName(QLatin1String(Name));
      auto* S = new TDataSource(&Module);
      S->SetName(QLatin1String(Name) + QStringLiteral("Source"));
      S->SetDataSet(T);
      Tables.push_back(T);
      Sources.push_back(S);
    }
    SetFindGlobalComponent([this](const String& Name) -> TComponent* {
      return Name.compare(Module.Name(), Qt::CaseInsensitive) == 0 ? &Module : nullptr;
    });
    Take(&FieldFirst);
  }
  ~TFieldRig() { SetFindGlobalComponent(nullptr); }
  TFieldRig(const TFieldRig&) = delete;
  TFieldRig& operator=(const TFieldRig&) = delete;

  void Take(const TFieldState* S)
  {
    for (TMemTableEh* T : Tables) {
      T->Close();
      if (!S)
        continue;
      T->FieldDefs()->Clear();
      T->FieldDefs()->Add(QStringLiteral("name"), ftWideString, S->Size);
      T->FieldDefs()->Add(QStringLiteral("amount"), ftFloat);
      T->FieldDefs()->Add(QStringLiteral("day"), ftDate);
      T->CreateDataSet();
      T->Append();
      T->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Болт"));
      T->FieldByName(QStringLiteral("amount"))->SetAsFloat(12.5);
      T->FieldByName(QStringLiteral("day"))->SetAsDateTime(EncodeDate(2024, 3, 1));
      T->Post();
      Made = RecordText(T);
      for (const char* Name : Fields) {
        TField* F = T->FieldByName(QLatin1String(Name));
        F->SetDisplayLabel(QString::fromUtf8(S->Label) + QLatin1Char(' ') + QLatin1String(Name));
        F->SetDisplayWidth(S->Width);
        F->SetAlignment(S->Alignment);
      }
    }
  }
  // The record shown again, as a form shows it once its data is open.
  void Show()
  {
    for (TMemTableEh* T : Tables)
      if (T->Active())
        T->Resync({});
  }
  static String RecordText(TMemTableEh* T)
  {
    QStringList Values;
    for (const char* Name : Fields)
      Values << T->FieldByName(QLatin1String(Name))->AsString();
    return Values.join(QLatin1Char(' '));
  }
  // What a reading did to the records: empty when each open table browses
  // its one record as made.
  String Touched() const
  {
    for (TMemTableEh* T : Tables) {
      if (!T->Active())
        continue;
      const String Record = RecordText(T);
      if (T->State() != dsBrowse || T->RecordCount() != 1 || Record != Made)
        return QStringLiteral("%1 in state %2 with %3 records, the first %4")
          .arg(T->Name())
          .arg(Integer(T->State()))
          .arg(T->RecordCount())
          .arg(Record);
    }
    return String();
  }

  TComponent Module{nullptr};
  std::vector<TMemTableEh*> Tables;
  std::vector<TDataSource*> Sources;
  String Made;   // the record as each table was made
};

// Lines of a host at their paths from it, the lines under one collection
// item written in one item.
using TPathLines = std::vector<std::pair<TWalkPath, String>>;

String TreeLines(const TPathLines& Lines, const String& Indent)
{
  String Text;
  QStringList Order;
  QHash<String, TPathLines> Items;
  for (const auto& [Path, Line] : Lines) {
    String Dotted;
    std::size_t I = 0;
    while (I < Path.size() && !Path[I].Item)
      Dotted += Path[I++].Name + QLatin1Char('.');
    if (I == Path.size()) {
      Text += Indent + Dotted + Line + QLatin1Char('\n');
      continue;
    }
    const String Key = Dotted + Path[I].Name;
    if (!Items.contains(Key))
      Order << Key;
    Items[Key].push_back({TWalkPath(Path.begin() + std::ptrdiff_t(I) + 1, Path.end()), Line});
  }
  for (const String& Key : Order)
    Text += Indent + Key + QStringLiteral(" = <\n") + Indent + QStringLiteral("  item\n") +
            TreeLines(Items[Key], Indent + QStringLiteral("    ")) + Indent + QStringLiteral("  end>\n");
  return Text;
}

bool NamesFields(const String& Name)
{
  static const QRegularExpression Pattern(QStringLiteral("(Field|Fields|FieldName|FieldNames)$"));
  return Pattern.match(Name).hasMatch();
}

// The lines that bind the references and field names the walk meets on
// Host to Field, each object's field names after all lines under it; Taken
// counts the references bound.
void CollectBindings(const TFieldRig& Rig, TObject* Host, const String& Field, TPathLines& Lines, Integer& Taken)
{
  TComponent Plain(nullptr);
  std::vector<TPathLines> Fields;   // of each object entered and not yet left
  TWalkVisitor Visit;
  Visit.Entered = [&](TObject*, const TWalkPath&) { Fields.emplace_back(); };
  Visit.Left = [&](TObject*, const TWalkPath&) {
    Lines.insert(Lines.end(), Fields.back().begin(), Fields.back().end());
    Fields.pop_back();
  };
  Visit.Property = [&](TObject*, const TPropInfo* Info, const TWalkPath& Path) {
    if (Info->Kind == TPropKind::Component && Info->Writable() && Info->AcceptsObject &&
        !Info->AcceptsObject(&Plain)) {
      const std::size_t Turn = std::size_t(Taken) % Rig.Sources.size();
      if (Info->AcceptsObject(Rig.Sources[Turn])) {
        Lines.push_back({Path, Info->Name + QStringLiteral(" = FieldRig.") + Rig.Sources[Turn]->Name()});
        ++Taken;
      } else if (Info->AcceptsObject(Rig.Tables[Turn])) {
        Lines.push_back({Path, Info->Name + QStringLiteral(" = FieldRig.") + Rig.Tables[Turn]->Name()});
        ++Taken;
      }
    } else if (Info->Kind == TPropKind::String && Info->Writable() && NamesFields(Info->Name)) {
      Fields.back().push_back({Path, Info->Name + QStringLiteral(" = '%1'").arg(Field)});
    }
  };
  WalkPublished(Host, Visit);
}

String BoundDescription(const String& Host, const TPathLines& Lines)
{
  return QString::fromLatin1(WalkRoot) + QString::fromLatin1(Helpers) + QString::fromLatin1(WalkHelpers) +
         QStringLiteral("  object Host1: %1\n").arg(Host) + TreeLines(Lines, QStringLiteral("    ")) +
         QStringLiteral("  end\nend\n");
}

// A value as the census compares it: spelled as a description spells it,
// else as the walk reads it.
String ValueOf(TObject* Obj, const TPropInfo* Info)
{
  if (!Obj)
    return QStringLiteral("<no object>");
  const String S = Spelled(Obj, Info);
  return S.isEmpty() ? WalkValue(Obj, Info) : S;
}

// Whether the walk's value loads on a host bound to nothing.
bool LoadsAlone(const TWalkCase& Case)
{
  TPublishedRootEh Alone(nullptr);
  try {
    ReadComponentFromText(WalkDescription(Case), &Alone);
  } catch (const Exception&) {
    return false;
  }
  return true;
}

// The states a description is read in: the field as first given, changed,
// and the tables closed.
const TFieldState* const FieldStates[] = {&FieldFirst, &FieldThen, nullptr};
const char* const FieldStateNames[] = {"as first given", "changed", "closed"};

struct TFieldCase {
  String What;
  String Host;
  TPathLines Lines;               // the binding, and the value set (if any)
  TWalkPath Path;
  const TPropInfo* Info;
  bool Set;
  std::array<String, 3> Bare;     // what the bare bound host holds in each state
  bool LoadOnly = false;          // a value not the field's: only its reading is tried
};

// Reads Text into Into in the rig's state, the record shown; the value of
// the case, or what refused the reading.
String ReadCase(TFieldRig& Rig, const TFieldCase& Case, const String& Text, TPublishedRootEh& Into, bool& Read)
{
  try {
    ReadComponentFromText(Text, &Into);
  } catch (const Exception& E) {
    Read = false;
    return QStringLiteral("refused: ") + E.Message();
  }
  Read = true;
  if (const String Touched = Rig.Touched(); !Touched.isEmpty()) {
    Read = false;
    return QStringLiteral("the reading wrote: ") + Touched;
  }
  Rig.Show();
  return ValueOf(Follow(Into.FindComponent(QStringLiteral("Host1")), Case.Path), Case.Info);
}

// What a case found wrong; empty when it holds.
String RunFieldCase(TFieldRig& Rig, const TFieldCase& Case)
{
  ScopeExit Restore([&] { Rig.Take(&FieldFirst); });
  Rig.Take(&FieldFirst);
  TPublishedRootEh First(nullptr);
  bool Read;
  const String Held = ReadCase(Rig, Case, BoundDescription(Case.Host, Case.Lines), First, Read);
  if (!Read || Case.LoadOnly)
    return Read ? String() : Held;
  if (!Case.Set && Held != Case.Bare[0])
    return QStringLiteral("holds %1, not the field's %2").arg(Held, Case.Bare[0]);
  const String Back = WriteComponentToText(&First);
  for (std::size_t S = 1; S < std::size(FieldStates); ++S) {
    Rig.Take(FieldStates[S]);
    TPublishedRootEh Again(nullptr);
    const String Value = ReadCase(Rig, Case, Back, Again, Read);
    const String Want = Case.Set ? Held : Case.Bare[S];
    if (Value != Want)
      return QStringLiteral("held %1, read back with the field %2: %3, not %4")
        .arg(Held, QLatin1String(FieldStateNames[S]), Value, Want);
    // Written in that state, and read with the field as first given.
    const String Forth = WriteComponentToText(&Again);
    Rig.Take(&FieldFirst);
    TPublishedRootEh Third(nullptr);
    const String Last = ReadCase(Rig, Case, Forth, Third, Read);
    const String WantFirst = Case.Set ? Held : Case.Bare[0];
    if (Last != WantFirst)
      return QStringLiteral("written with the field %1, read with it as first given: %2, not %3")
        .arg(QLatin1String(FieldStateNames[S]), Last, WantFirst);
  }
  return String();
}

// What the census cannot bind or keep, and why (as WalkExceptions).
const TWalkException FieldExceptions[] = {
  {R"(T\w+\.ControlLabel\.Width = \d+: held \d+, read back with the field changed: \d+, not \d+)",
   "an editor's label sizes itself to its caption, which is the field's label"},
  {R"(T\w+\.ControlLabel\.Caption = '': held .*)", "an empty caption is none: the label shows the field's"},
  {R"((TDBRichEditEh\.Lines|TDBLookupComboBox\.(Text|Items|ItemIndex)|TDBText\.Caption|(TDBEditEh|TDBComboBoxEh)\.Text|)"
   R"((TDBDateTimeEditEh|TDBNumberEditEh)\.Value) = [\s\S]*: )"
   R"(held (Болт|'Болт'|0|01\.03\.2024|12,5), read back with the field closed: (''|-1|), not (Болт|'Болт'|0|01\.03\.2024|12,5))",
   "a bound control's text, value, lines, list and label are its record's: one a description sets is shown "
   "until the source is found, then the field's (none with the tables closed)"},
  {R"(TDBCheckBoxEh\.State = \w+: held cbGrayed, read back with the field closed: cbUnchecked, not cbGrayed)",
   "a bound check box's state is its record's (unchecked with the tables closed)"},
  {R"((TDBDateTimeEditEh|TDBNumberEditEh)\.Value = '.*: refused: Error reading Host1\.Value: Could not convert .*)",
   "the editor's value takes the editor's own type, bound or not: a text is refused"},
  {R"(TDBEdit\.(Alignment|MaxLength) = \w+: held \w+, read back with the field changed: \w+, not \w+)",
   "the platform's data-aware edit takes its alignment and longest text from its field while bound: one set "
   "gives way to the field's"},
};

TEST(PublishedObjects, EveryValueABoundFieldGivesRoundTrips)
{
  RegisterAll();
  TFieldRig Rig;
  std::vector<TFieldCase> Cases;
  QStringList Bound, Wrongs;
  for (TClass C : RegisteredClasses()) {
    if (!C->CreateComponent || C == TPublishedRootEh::StaticClass())
      continue;
    // Bound to the first field it reads with in every state; the values of
    // the walk recorded at each reading.
    TPathLines Lines;
    std::vector<TWalkCase> Walk;
    std::vector<std::array<String, 3>> Values;
    QStringList Refused;
    bool Alone = true, Part = false;
    for (const char* Field : TFieldRig::Fields) {
      TPublishedRootEh Bare(nullptr);
      TObject* Owner = MadeAlone(C->Name, Bare);
      Integer Taken = 0;
      Lines.clear();
      if (Owner)
        CollectBindings(Rig, Owner, QLatin1String(Field), Lines, Taken);
      if (!Owner || Taken == 0) {
        Alone = false;
        break;
      }
      const String Text = BoundDescription(C->Name, Lines);
      std::array<std::unique_ptr<TPublishedRootEh>, 3> At;
      String Wrong;
      Walk.clear();
      Values.clear();
      for (std::size_t S = 0; S < std::size(FieldStates) && Wrong.isEmpty(); ++S) {
        Rig.Take(FieldStates[S]);
        At[S] = std::make_unique<TPublishedRootEh>(nullptr);
        try {
          ReadComponentFromText(Text, At[S].get());
        } catch (const Exception& E) {
          Wrong = QStringLiteral("%1 bound to %2 with the field %3: refused: %4")
                    .arg(C->Name, QLatin1String(Field), QLatin1String(FieldStateNames[S]), E.Message());
          break;
        }
        Rig.Show();
        TObject* Host = At[S]->FindComponent(QStringLiteral("Host1"));
        if (!Host) {
          Part = true;   // a part of another control, written by it
          break;
        }
        if (S == 0) {
          TWalkOutcome Ignored;
          CollectCases({nullptr, nullptr, At[0].get()}, Host, C->Name, Walk, Ignored);
          Values.resize(Walk.size());
        }
        for (std::size_t I = 0; I < Walk.size(); ++I) {
          TObject* Owner = Follow(Host, Walk[I].Path);
          Values[I][S] = Owner ? ValueOf(Owner, Walk[I].Info) : QStringLiteral("<no object>");
        }
      }
      Rig.Take(&FieldFirst);
      if (Wrong.isEmpty())
        break;
      Refused << Wrong;
    }
    if (!Alone || Part)
      continue;
    if (Refused.size() == qsizetype(std::size(TFieldRig::Fields))) {
      Wrongs << Refused;
      continue;
    }
    Bound << C->Name;
    QSet<String> Done;
    for (std::size_t I = 0; I < Walk.size(); ++I) {
      const TWalkCase& W = Walk[I];
      const std::array<String, 3>& V = Values[I];
      const String Where = C->Name + QLatin1Char('.') + PathText(W.Path, W.Info->Name);
      const auto Add = [&](const String& Value, bool LoadOnly = false) {
        TPathLines With = Lines;
        if (!Value.isEmpty()) {
          const String Name =
            W.Info->Kind == TPropKind::Class ? W.Info->Name + QStringLiteral(".Strings") : W.Info->Name;
          With.push_back({W.Path, Name + QStringLiteral(" = ") + Value});
        }
        Cases.push_back({Where + (Value.isEmpty() ? QStringLiteral(" unset") : QStringLiteral(" = ") + Value),
                         C->Name, With, W.Path, W.Info, !Value.isEmpty(), V, LoadOnly});
      };
      if ((V[0] == V[1] && V[0] == V[2]) || V[1] == QLatin1String("<no object>")) {
        if (W.Info->Kind != TPropKind::Component && !NamesFields(W.Info->Name) && LoadsAlone(W))
          Add(W.Value.Text, true);   // not the field's: it loads after the binding all the same
        continue;
      }
      if (!Done.contains(Where)) {
        Done.insert(Where);
        Add(String());
        if (W.Info->Kind != TPropKind::Component && W.Info->Kind != TPropKind::Event &&
            W.Info->Kind != TPropKind::Class && W.Info->Kind != TPropKind::Variant)
          Add(V[0]);   // what the field gives, set as the host's own
      }
      Add(W.Value.Text);
    }
  }
  for (const TFieldCase& Case : Cases)
    if (const String Wrong = RunFieldCase(Rig, Case); !Wrong.isEmpty())
      Wrongs << Case.What + QStringLiteral(": ") + Wrong;

  std::vector<QRegularExpression> Patterns;
  for (const TWalkException& E : FieldExceptions)
    if (*E.Pattern)
      Patterns.emplace_back(QStringLiteral("^(?:%1)").arg(QString::fromUtf8(E.Pattern)));
  std::vector<bool> Used(Patterns.size(), false);
  QStringList Unexplained;
  for (const String& Line : Wrongs) {
    bool Explained = false;
    for (std::size_t I = 0; I < Patterns.size(); ++I)
      if (Patterns[I].match(Line).hasMatch())
        Used[I] = Explained = true;
    if (!Explained)
      Unexplained << Line;
  }
  EXPECT_TRUE(Unexplained.isEmpty()) << Unexplained.size() << " values of a bound field lost:\n"
                                     << Unexplained.join(QLatin1Char('\n')).toStdString();
  for (std::size_t I = 0; I < Patterns.size(); ++I)
    EXPECT_TRUE(Used[I]) << "no case of the census meets " << FieldExceptions[I].Pattern;
  EXPECT_FALSE(Cases.empty());
  RecordProperty("Bound", Bound.join(QLatin1Char(' ')).toStdString());
  RecordProperty("Cases", Integer(Cases.size()));
}

// Every collection a description can fill: each registered class a
// description can make alone, each collection WalkPublished meets from it
// (through its sub-objects, sub-components and a collection's items,
// made when it has none; four steps deep). An item added there whose making
// fails at any one of its allocations leaves the collection as it was, and
// the host writes and frees whole.

// The collection at Path, its items before it made as the walk made them.
TCollection* CollectionAt(TObject* Host, const QStringList& Path)
{
  TObject* Obj = Host;
  for (qsizetype I = 0; Obj && I < Path.size(); ++I) {
    if (I + 1 < Path.size() && Path[I].endsWith(QLatin1Char(']'))) {
      auto* Items = dynamic_cast<TCollection*>(Step(Obj, Path[I].left(Path[I].indexOf(QLatin1Char('[')))));
      if (Items && Items->Count() == 0)
        Items->Add();
    }
    Obj = Step(Obj, Path[I]);
  }
  return dynamic_cast<TCollection*>(Obj);
}

TEST(PublishedObjects, AnItemThatCannotBeMadeLeavesItsCollectionAsItWas)
{
  RegisterAll();
  QStringList Wrongs, Walked;
  Integer Failures = 0;
  for (TClass C : RegisteredClasses()) {
    if (!C->CreateComponent || C == TPublishedRootEh::StaticClass())
      continue;
    QList<QStringList> Paths;
    {
      TPublishedRootEh Bare(nullptr);
      TObject* Owner = MadeAlone(C->Name, Bare);
      if (!Owner)
        continue;
      TWalkVisitor Visit;
      Visit.Collection = [&](TObject*, const TPropInfo* Info, TCollection*, const TWalkPath& Path) {
        Paths << PathText(Path, Info->Name).split(QLatin1Char('.'));
      };
      WalkPublished(Owner, Visit);
    }
    for (const QStringList& Path : Paths) {
      const String Where = C->Name + QLatin1Char('.') + Path.join(QLatin1Char('.'));
      for (long N = 1;; ++N) {
        TPublishedRootEh Bare(nullptr);
        TCollection* Items = CollectionAt(MadeAlone(C->Name, Bare), Path);
        if (!Items)
          break;
        const Integer Before = Items->Count();
        bool Raised = false;
        testsupport::FailAllocationAt(N);
        try {
          Items->Add();
        } catch (...) {
          Raised = true;
        }
        const bool Reached = testsupport::AllocationFailed();
        testsupport::FailAllocationAt(0);
        if (!Reached) {
          Walked << QStringLiteral("%1 (%2)").arg(Where).arg(N - 1);
          break;
        }
        ++Failures;
        if (Raised && Items->Count() != Before) {
          Wrongs << QStringLiteral("%1: allocation %2 failed, %3 items of %4").arg(Where).arg(N).arg(Items->Count()).arg(Before);
          break;
        }
        try {
          WriteComponentToText(&Bare);
        } catch (const Exception& E) {
          Wrongs << QStringLiteral("%1: allocation %2 failed, not written: %3").arg(Where, QString::number(N), E.Message());
          break;
        }
      }
    }
  }
  EXPECT_TRUE(Wrongs.isEmpty()) << Wrongs.join(QLatin1Char('\n')).toStdString();
  EXPECT_GT(Failures, 0);
  RecordProperty("Collections", Walked.join(QLatin1Char(' ')).toStdString());
}

} // namespace
