// DescriptionRoundTripTest.cpp: every form and report description of the
// client, read, written back and read again, holds the values the file
// gave: not the same bytes (order, defaults left out and the spelling of
// texts may differ), the same values once read.
#include "tests/app/reports/ReportsTestSupport.h"

#include "platform/gui/Forms.h"
#include "platform/gui/Graphics.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/TypInfo.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <memory>
#include <optional>

using namespace apptest;

namespace {

// A value as the comparison sees it; an object's values are walked.
String Spelled(TObject* Obj, const TPropInfo* P)
{
  try {
    switch (P->Kind) {
    case TPropKind::Float: return QString::number(P->GetFloat(Obj), 'g', 17);
    case TPropKind::String: return QLatin1Char('\'') + P->GetStr(Obj) + QLatin1Char('\'');
    case TPropKind::Variant: {
      const Variant V = P->GetVar(Obj);
      return QStringLiteral("%1:%2").arg(int(V.VType())).arg(VarToStr(V));
    }
    case TPropKind::Event: return dynamic_cast<TPersistent*>(Obj)->EventHandlerName(P->Name);
    case TPropKind::Component:
    case TPropKind::Class:
    case TPropKind::Collection: {
      auto* C = dynamic_cast<TComponent*>(P->GetObj(Obj));
      return C ? C->Name() : QStringLiteral("nil");
    }
    default: return QString::number(P->GetOrd(Obj));
    }
  } catch (const Exception& E) {
    return QStringLiteral("<error %1>").arg(E.Message());
  }
}

// The differences between the values of A and B, which are of one class,
// at Path: every published property, each sub-object and collection item
// read in place, a picture's format and bytes, a list's lines.
void CompareValues(TObject* A, TObject* B, const String& Path, QStringList& Diffs, QSet<TObject*>& Seen, int Depth)
{
  if (!A || !B || Seen.contains(A) || Depth > 8)
    return;
  Seen.insert(A);
  if (A->ClassType() != B->ClassType()) {
    Diffs << QStringLiteral("%1: %2 became %3").arg(Path, A->ClassName(), B->ClassName());
    return;
  }
  if (auto* PA = dynamic_cast<TPicture*>(A)) {
    auto* PB = static_cast<TPicture*>(B);
    const String KA = PA->Graphic() ? PA->Graphic()->ClassName() : QStringLiteral("none");
    const String KB = PB->Graphic() ? PB->Graphic()->ClassName() : QStringLiteral("none");
    if (KA != KB)
      Diffs << QStringLiteral("%1: a %2 picture became a %3").arg(Path, KA, KB);
    else if (PA->Graphic() && PA->Graphic()->SaveToBytes() != PB->Graphic()->SaveToBytes())
      Diffs << QStringLiteral("%1: the picture's bytes changed").arg(Path);
    return;
  }
  if (auto* LA = dynamic_cast<TStrings*>(A)) {
    if (LA->Text() != static_cast<TStrings*>(B)->Text())
      Diffs << QStringLiteral("%1: lines changed").arg(Path);
    return;
  }
  if (auto* CA = dynamic_cast<TCollection*>(A)) {
    auto* CB = static_cast<TCollection*>(B);
    if (CA->Count() != CB->Count()) {
      Diffs << QStringLiteral("%1: %2 items became %3").arg(Path).arg(CA->Count()).arg(CB->Count());
      return;
    }
    for (Integer I = 0; I < CA->Count(); ++I)
      CompareValues(CA->Items(I), CB->Items(I), QStringLiteral("%1[%2]").arg(Path).arg(I), Diffs, Seen, Depth + 1);
    return;
  }
  for (const TPropInfo* P : A->ClassType()->Properties()) {
    const String Where = Path + QLatin1Char('.') + P->Name;
    if (P->Kind == TPropKind::Class || P->Kind == TPropKind::Collection || P->Kind == TPropKind::Component) {
      TObject* SA = nullptr;
      TObject* SB = nullptr;
      try {
        SA = P->GetObj(A);
        SB = P->GetObj(B);
      } catch (const Exception&) {
        continue;
      }
      // Objects read in place are walked; a reference is compared by name.
      auto* Comp = dynamic_cast<TComponent*>(SA);
      if (P->Kind != TPropKind::Component || (Comp && Comp->ComponentStyle().Contains(csSubComponent))) {
        if (!SA != !SB)
          Diffs << QStringLiteral("%1: one side has none").arg(Where);
        else
          CompareValues(SA, SB, Where, Diffs, Seen, Depth + 1);
        continue;
      }
    }
    const String VA = Spelled(A, P);
    const String VB = Spelled(B, P);
    if (VA != VB)
      Diffs << QStringLiteral("%1: %2 read back %3").arg(Where, VA, VB);
  }
}

// Every component A owns, at any depth, against the one of its name in B.
void CompareComponents(TComponent* A, TComponent* B, const String& Path, QStringList& Diffs, QSet<TObject*>& Seen)
{
  CompareValues(A, B, Path, Diffs, Seen, 0);
  const TComponent* ParentA = A->GetParentComponent();
  const TComponent* ParentB = B->GetParentComponent();
  if ((ParentA ? ParentA->Name() : String()) != (ParentB ? ParentB->Name() : String()))
    Diffs << QStringLiteral("%1: parent changed").arg(Path);
  for (Integer I = 0; I < A->ComponentCount(); ++I) {
    TComponent* CA = A->Components(I);
    if (CA->Name().isEmpty() || CA->ComponentStyle().Contains(csSubComponent))
      continue;
    TComponent* CB = B->FindComponent(CA->Name());
    if (!CB) {
      Diffs << QStringLiteral("%1.%2: lost").arg(Path, CA->Name());
      continue;
    }
    CompareComponents(CA, CB, Path + QLatin1Char('.') + CA->Name(), Diffs, Seen);
  }
}

// The text of a description as the platform spells it: through the binary
// form and back.
String Canonical(const String& Text)
{
  TStringStream In(Text);
  TMemoryStream Binary;
  ObjectTextToBinary(&In, &Binary);
  Binary.SetPosition(0);
  TStringStream Out;
  ObjectBinaryToText(&Binary, &Out);
  return Out.DataString();
}

// How many brackets a line of a description opens less those it closes,
// leaving out what stands inside quotes.
int BracketDepth(const String& Line)
{
  int Depth = 0;
  bool Quoted = false;
  for (QChar C : Line) {
    if (C == QLatin1Char('\''))
      Quoted = !Quoted;
    else if (!Quoted && (C == QLatin1Char('(') || C == QLatin1Char('{') || C == QLatin1Char('<')))
      ++Depth;
    else if (!Quoted && (C == QLatin1Char(')') || C == QLatin1Char('}') || C == QLatin1Char('>')))
      --Depth;
  }
  return Depth;
}

// A description's values by object and property path: "Form1.Image1|Picture.Data"
// to its value, the lines of a value that spans several joined.
QHash<String, String> ValuesByPath(const String& Text)
{
  static const QRegularExpression ObjectLine(QStringLiteral(R"(^\s*(object|inherited|inline)\s+(\w*)\s*:)"));
  static const QRegularExpression PropLine(QStringLiteral(R"(^\s*([\w.]+)\s*=\s*(.*)$)"));
  QHash<String, String> Values;
  QStringList Objects;
  String Key;
  int Open = 0;           // the brackets the value still has open
  bool Continues = false;  // a text cut over lines goes on
  for (const String& Line : Text.split(QLatin1Char('\n'))) {
    if (Open > 0 || Continues) {
      Values[Key] += QLatin1Char(' ') + Line.trimmed();
      Open += BracketDepth(Line);
      Continues = Open == 0 && Line.trimmed().endsWith(QLatin1Char('+'));
      continue;
    }
    if (const auto M = ObjectLine.match(Line); M.hasMatch()) {
      Objects << M.captured(2);
      continue;
    }
    if (Line.trimmed() == QLatin1String("end")) {
      if (!Objects.isEmpty())
        Objects.removeLast();
      continue;
    }
    if (const auto M = PropLine.match(Line); M.hasMatch()) {
      Key = Objects.join(QLatin1Char('.')) + QLatin1Char('|') + M.captured(1);
      const String Value = M.captured(2).trimmed();
      Values[Key] = Value;
      Open = BracketDepth(Value);
      Continues = Open == 0 && (Value.isEmpty() || Value.endsWith(QLatin1Char('+')));
    }
  }
  return Values;
}

// The published property Key ("Form1.Panel1.Image1|Picture.Data") names in
// Root and the object that holds it; no property where it names none.
std::pair<TObject*, const TPropInfo*> PublishedAt(TComponent* Root, const String& Key)
{
  const QStringList Objects = Key.section(QLatin1Char('|'), 0, 0).split(QLatin1Char('.'));
  TObject* Obj = Objects.size() > 1 ? Root->FindComponent(Objects.last()) : Root;
  const QStringList Path = Key.section(QLatin1Char('|'), 1).split(QLatin1Char('.'));
  for (qsizetype I = 0; Obj && I < Path.size(); ++I) {
    const TPropInfo* P = GetPropInfo(Obj, Path[I]);
    if (!P)
      break;
    if (I + 1 == Path.size())
      return {Obj, P};
    Obj = P->GetObj ? P->GetObj(Obj) : nullptr;
  }
  return {nullptr, nullptr};
}

// The value the platform's reader reads for P at the reader's place, in P's
// kind and spelled as Spelled() shows what an instance holds; none for a kind
// this comparison leaves to the instances' own (objects, handlers, variants),
// whose value is passed over.
std::optional<String> ReadFileValue(TReader& Reader, const TPropInfo* P)
{
  const TEnumInfo* Enum = P->EnumType ? P->EnumType() : nullptr;
  switch (P->Kind) {
  case TPropKind::Integer:
  case TPropKind::Int64: {
    if (Reader.NextValue() != vaIdent)
      return QString::number(Reader.ReadInt64());
    const String Ident = Reader.ReadIdent();
    Int64 Value = 0;
    if (!P->IdentToInt || !P->IdentToInt(Ident, Value))
      return QStringLiteral("<unread %1>").arg(Ident);
    return QString::number(Value);
  }
  case TPropKind::Boolean: return QString::number(Reader.ReadBoolean() ? 1 : 0);
  case TPropKind::Enumeration: return QString::number(GetEnumValue(Enum, Reader.ReadIdent()));
  case TPropKind::Set: {
    Reader.CheckValue(vaSet);
    Int64 Bits = 0;
    String Unread;
    for (String Name = Reader.ReadStr(); !Name.isEmpty(); Name = Reader.ReadStr()) {
      if (const int Bit = GetEnumValue(Enum, Name); Bit >= 0 && Bit < 64)
        Bits |= Int64(1) << Bit;
      else
        Unread = Name;
    }
    return Unread.isEmpty() ? QString::number(Bits) : QStringLiteral("<unread %1>").arg(Unread);
  }
  case TPropKind::Float: return QString::number(Reader.ReadFloat(), 'g', 17);
  case TPropKind::String: return QLatin1Char('\'') + Reader.ReadString() + QLatin1Char('\'');
  default: Reader.SkipValue(); return std::nullopt;
  }
}

// The properties of one component of a description and then its children,
// the prefix first, as the platform's reader reads them: each value Root's
// component holds in a published property, by path ("Form1.Panel1|Font.Name").
void ReadPublishedValues(TReader& Reader, TComponent* Root, QStringList Objects, QHash<String, String>& Values)
{
  TFilerFlags Flags;
  Integer ChildPos = 0;
  Reader.ReadPrefix(Flags, ChildPos);
  Reader.ReadStr();   // the class
  Objects << Reader.ReadStr();
  while (!Reader.EndOfList()) {
    const String Key = Objects.join(QLatin1Char('.')) + QLatin1Char('|') + Reader.ReadStr();
    const TPropInfo* Prop = PublishedAt(Root, Key).second;
    if (!Prop) {
      Reader.SkipValue();
      continue;
    }
    if (const std::optional<String> Value = ReadFileValue(Reader, Prop))
      Values.insert(Key, *Value);
  }
  Reader.ReadListEnd();
  while (!Reader.EndOfList())
    ReadPublishedValues(Reader, Root, Objects, Values);
  Reader.ReadListEnd();
}

// The values a description's text gives the published properties of Root
// (read from it), read alone from the file by the platform's own reader.
QHash<String, String> PublishedFileValues(const String& Text, TComponent* Root)
{
  TStringStream In(Text);
  TMemoryStream Binary;
  ObjectTextToBinary(&In, &Binary);
  Binary.SetPosition(0);
  TReader Reader(&Binary);
  Reader.ReadSignature();
  QHash<String, String> Values;
  ReadPublishedValues(Reader, Root, {}, Values);
  return Values;
}

// Whether what Holder holds for P agrees with Given, the value the file at
// Key (among Values) gives it as Spelled() shows values. Some a class works
// out from others as it loads: an auto-sized control's extent (from its text
// and font here) or an aligned one's (from its parent), a form's outer extent
// where the file gives its client extent too (from that and its frame), a
// tab order past the siblings' count (its place among
// them); a form's Visible is
// kept to take effect as the form's creation ends.
bool HoldsFileValue(TObject* Holder, const TPropInfo* P, const String& Given, const String& Key,
                    const QHash<String, String>& Values)
{
  const String Held = Spelled(Holder, P);
  if (Held == Given)
    return true;
  if (auto* Form = dynamic_cast<TCustomForm*>(Holder); Form && P->Name == QLatin1String("Visible"))
    return Given == QString::number(Form->Visible() || Form->FormState().Contains(fsVisible) ? 1 : 0);
  if (auto* Control = dynamic_cast<TWinControl*>(Holder); Control && P->Name == QLatin1String("TabOrder")) {
    // Tab orders the file gives past the siblings' count close up: each
    // control stands among its siblings in the order the file gives.
    const TWinControl* Parent = Control->Parent();
    const String Objects = Key.section(QLatin1Char('|'), 0, 0);
    const String Prefix = Objects.left(Objects.lastIndexOf(QLatin1Char('.')) + 1);
    if (!Parent || Given.toLongLong() < Control->TabOrder())
      return false;
    for (Integer I = 0; I < Parent->ControlCount(); ++I) {
      auto* Sibling = dynamic_cast<TWinControl*>(Parent->Controls(I));
      const auto Its = Values.constFind(Prefix + (Sibling ? Sibling->Name() : String()) + QStringLiteral("|TabOrder"));
      if (Sibling && Sibling != Control && Its != Values.cend() &&
          (Its->toLongLong() < Given.toLongLong()) != (Sibling->TabOrder() < Control->TabOrder()))
        return false;
    }
    return true;
  }
  const bool Width = P->Name == QLatin1String("Width");
  if (!Width && P->Name != QLatin1String("Height"))
    return false;
  if (dynamic_cast<TCustomForm*>(Holder))
    return Values.contains(Key.section(QLatin1Char('|'), 0, 0) + QStringLiteral("|Client") + P->Name);
  if (auto* Control = dynamic_cast<TControl*>(Holder)) {
    const TAlign A = Control->Align();
    if (A == alClient || (Width ? A == alTop || A == alBottom : A == alLeft || A == alRight))
      return true;
  }
  const TPropInfo* AutoSize = GetPropInfo(Holder, QStringLiteral("AutoSize"));
  return AutoSize && AutoSize->Kind == TPropKind::Boolean && AutoSize->GetOrd(Holder) != 0;
}

// The client's sources, beside the tests' (the run gives their root).
String AppDir()
{
  return QString::fromLocal8Bit(qgetenv("VELMORA_SOURCE_DIR")) + QStringLiteral("/app");
}

struct TDescription {
  String File;
  String ClassName;
  String Text;
};

// Every description file under the client's folder, enumerated from the
// tree, with the class its first line names.
std::vector<TDescription> ClientDescriptions()
{
  std::vector<TDescription> List;
  static const QRegularExpression Header(QStringLiteral(R"(^\s*(?:object|inherited|inline)\s+\w*\s*:\s*(\w+))"));
  QDirIterator It(AppDir(), {QStringLiteral("*.dfm")}, QDir::Files, QDirIterator::Subdirectories);
  while (It.hasNext()) {
    const String Path = It.next();
    QFile F(Path);
    if (!F.open(QIODevice::ReadOnly))
      continue;
    const String Text = QString::fromUtf8(F.readAll());
    List.push_back({Path, Header.match(Text).captured(1), Text});
  }
  std::sort(List.begin(), List.end(), [](const TDescription& L, const TDescription& R) { return L.File < R.File; });
  return List;
}

using DescriptionRoundTrip = ReportsTest;

} // namespace

// The rule: every *.dfm under app/ is read into a new instance of the class
// it names, which holds each value the file gives a published property (but
// those the class works out from others as it loads); written back (W1) and
// read again, the second instance holds every value of the first, W1 holds
// every value of the file that no published property carries (a picture's
// data, a list's lines) as the file spells it, and a second writing is W1.
TEST_F(DescriptionRoundTrip, EveryFormAndReportOfTheClientKeepsItsValues)
{
  const std::vector<TDescription> Descriptions = ClientDescriptions();
  ASSERT_GE(Descriptions.size(), 60u) << AppDir().toStdString();
  for (const TDescription& D : Descriptions) {
    SCOPED_TRACE(D.File.toStdString());
    const TClass C = GetClass(D.ClassName);
    ASSERT_TRUE(C && C->CreateComponent) << D.ClassName.toStdString() << " is not a registered form";
    std::unique_ptr<TComponent> First(C->CreateComponent(nullptr));
    ASSERT_NO_THROW(ReadComponentFromText(D.Text, First.get()));
    const String Written = WriteComponentToText(First.get());
    std::unique_ptr<TComponent> Second(C->CreateComponent(nullptr));
    ASSERT_NO_THROW(ReadComponentFromText(Written, Second.get())) << Written.toStdString();

    QStringList Diffs;
    QSet<TObject*> Seen;
    CompareComponents(First.get(), Second.get(), First->Name(), Diffs, Seen);
    EXPECT_TRUE(Diffs.isEmpty()) << Diffs.join(QLatin1Char('\n')).toStdString();

    const QHash<String, String> FromFile = ValuesByPath(Canonical(D.Text));
    const QHash<String, String> FromWrite = ValuesByPath(Written);
    const QHash<String, String> Given = PublishedFileValues(D.Text, First.get());
    QStringList Lost;
    for (auto It = Given.cbegin(); It != Given.cend(); ++It) {
      const auto [Holder, Prop] = PublishedAt(First.get(), It.key());
      if (!HoldsFileValue(Holder, Prop, It.value(), It.key(), FromFile))
        Lost << It.key() + QStringLiteral(": the file gives ") + It.value().left(60) + QStringLiteral(", read ") +
                  Spelled(Holder, Prop).left(60);
    }
    for (auto It = FromFile.cbegin(); It != FromFile.cend(); ++It) {
      if (PublishedAt(First.get(), It.key()).second)
        continue;
      if (!FromWrite.contains(It.key()))
        Lost << It.key() + QStringLiteral(": not written");
      else if (FromWrite.value(It.key()) != It.value())
        Lost << It.key() + QStringLiteral(": ") + It.value().left(60) + QStringLiteral(" written ") +
                  FromWrite.value(It.key()).left(60);
    }
    EXPECT_TRUE(Lost.isEmpty()) << Lost.join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(WriteComponentToText(Second.get()).toStdString(), Written.toStdString());
  }
}
