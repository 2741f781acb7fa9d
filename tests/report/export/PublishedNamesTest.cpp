// PublishedNamesTest.cpp: every property and event the libraries publish
// loads from a form description that sets it, holds after the description is
// written back and read again, and is written only as it is stored: a
// default is left out, a value the layout never stores is not written.
#include "tests/report/export/PublishedNamesRig.h"

namespace {

using namespace published_rig;

// The value at Path from the host, as a description writes it.
String ValueAt(TComponent* Root, const TPublished& P)
{
  const QStringList Parts = QString::fromLatin1(P.Path).split(QLatin1Char('.'));
  TObject* Obj = Root->FindComponent(QStringLiteral("Host1"));
  Integer First = 0;
  if (TComponent* Named = Root->FindComponent(Parts[0]); Named && Parts.size() > 1) {
    Obj = Named;
    First = 1;
  }
  for (Integer I = First; I < Parts.size() - 1; ++I)
    Obj = Step(Obj, Parts[I]);
  if (!Obj)
    return QStringLiteral("<no object>");
  const TPropInfo* Info = GetPropInfo(Obj, Parts.back());
  if (!Info)
    return QStringLiteral("<no property>");
  switch (Info->Kind) {
  case TPropKind::Integer:
  case TPropKind::Int64: {
    const Int64 V = GetOrdProp(Obj, Info);
    String Ident;
    if (Info->IntToIdent && Info->IntToIdent(V, Ident))
      return Ident;
    return QString::number(V);
  }
  case TPropKind::Boolean: return GetOrdProp(Obj, Info) ? QStringLiteral("True") : QStringLiteral("False");
  case TPropKind::Enumeration: return GetEnumProp(Obj, Info);
  case TPropKind::Set: return GetSetProp(Obj, Info, true);
  case TPropKind::Float: return QString::number(GetFloatProp(Obj, Info), 'f', 6);
  case TPropKind::String: return QLatin1Char('\'') + GetStrProp(Obj, Info) + QLatin1Char('\'');
  case TPropKind::Variant: return VarToStr(Info->GetVar(Obj));
  case TPropKind::Event: return dynamic_cast<TPersistent*>(Obj)->EventHandlerName(Info->Name);
  case TPropKind::Component: {
    auto* C = dynamic_cast<TComponent*>(GetObjectProp(Obj, Info));
    return C ? C->Name() : QStringLiteral("nil");
  }
  default: return QStringLiteral("<object>");
  }
}

// A value of the table as ValueAt gives it: lengths with six decimals.
String Expected(const TPropInfo* Info, const char* Text)
{
  String S = QString::fromUtf8(Text);
  if (Info->Kind == TPropKind::Set)
    S.remove(QLatin1Char(' '));
  return Info->Kind == TPropKind::Float ? QString::number(S.toDouble(), 'f', 6) : S;
}

// Whether Text sets the name: by its path from the host, or inside the
// component or collection item the path starts from.
bool Writes(const String& Text, const TPublished& P)
{
  String Path = QString::fromLatin1(P.Path);
  if (Path.startsWith(QLatin1String("Sub1.")))
    Path = Path.mid(5);
  const String Name = Path.mid(Path.lastIndexOf(QLatin1Char('.')) + 1);
  return Text.contains(QLatin1Char(' ') + Path + QStringLiteral(" = ")) ||
         (Path.contains(QLatin1Char('[')) && (Text.contains(QLatin1Char(' ') + Name + QStringLiteral(" = ")) ||
                                              Text.contains(QLatin1Char('.') + Name + QStringLiteral(" = "))));
}

class PublishedNames : public ::testing::TestWithParam<TPublished> {
protected:
  static void SetUpTestSuite() { RegisterAll(); }
};

TEST_P(PublishedNames, LoadWriteBackAndReadAgain)
{
  const TPublished& P = GetParam();
  TClass C = GetClass(QLatin1String(P.Class));
  ASSERT_NE(C, nullptr) << P.Class << " is not registered";
  const TPropInfo* Info = GetPropInfo(C, QLatin1String(P.Name));
  ASSERT_NE(Info, nullptr) << P.Class << "." << P.Name << " is not registered";
  if (P.Kept == TKept::NoHost)
    return;
  if (P.Kept == TKept::ReadOnly) {
    EXPECT_FALSE(Info->Writable());
    TPublishedRootEh Bare(nullptr);
    ReadComponentFromText(Description(P, true), &Bare);
    EXPECT_FALSE(Writes(WriteComponentToText(&Bare), P));
    return;
  }
  // Sub-objects and collections are read in place.
  EXPECT_TRUE(Info->Writable() || Info->Kind == TPropKind::Class || Info->Kind == TPropKind::Collection);

  // Loads and holds the value.
  const String Text = Description(P, false);
  TPublishedRootEh First(nullptr);
  ASSERT_NO_THROW(ReadComponentFromText(Text, &First)) << Text.toStdString();
  const String Want = Expected(Info, P.Kept == TKept::Ignored ? P.Default : P.Value);
  EXPECT_EQ(ValueAt(&First, P).toStdString(), Want.toStdString()) << Text.toStdString();

  // Written back as it is stored, and read again.
  const String Back = WriteComponentToText(&First);
  EXPECT_EQ(Writes(Back, P), P.Kept == TKept::Stored) << Back.toStdString();
  TPublishedRootEh Second(nullptr);
  ASSERT_NO_THROW(ReadComponentFromText(Back, &Second)) << Back.toStdString();
  EXPECT_EQ(ValueAt(&Second, P).toStdString(), Want.toStdString()) << Back.toStdString();
  EXPECT_EQ(WriteComponentToText(&Second).toStdString(), Back.toStdString());

  // A host that sets nothing writes a default not at all, a value without
  // default always.
  if (P.Kept == TKept::Stored && !std::strchr(P.Path, '[') && !P.Body) {
    TPublishedRootEh Bare(nullptr);
    ReadComponentFromText(Description(P, true), &Bare);
    const String BareText = WriteComponentToText(&Bare);
    if (P.Default) {
      EXPECT_EQ(ValueAt(&Bare, P).toStdString(), Expected(Info, P.Default).toStdString());
      EXPECT_FALSE(Writes(BareText, P)) << BareText.toStdString();
    } else {
      EXPECT_TRUE(Writes(BareText, P) || ValueAt(&Bare, P) == QStringLiteral("''")) << BareText.toStdString();
    }
  }
}

// Every object a description reaches from a host, as the census walk
// meets it six steps deep (each object entered, each collection and list of
// lines on the way), is registered as the class it is, so the names its own
// class publishes are read and written, not those of a base.
QStringList Unregistered(TObject* Host, const String& HostName)
{
  QStringList Found;
  const auto Check = [&](TObject* Obj, const String& Where) {
    TClass C = Obj ? Obj->ClassType() : nullptr;
    if (C && GetClass(ClassNameOf(C)) != C)
      Found << (Where.isEmpty() ? HostName : HostName + QLatin1Char('.') + Where) + QStringLiteral(": ") +
                 ClassNameOf(C);
  };
  TWalkVisitor Visit;
  Visit.Entered = [&](TObject* Obj, const TWalkPath& Path) { Check(Obj, PathText(Path)); };
  Visit.Collection = [&](TObject*, const TPropInfo* Info, TCollection* Items, const TWalkPath& Path) {
    Check(Items, PathText(Path, Info->Name));
  };
  Visit.Property = [&](TObject* Owner, const TPropInfo* Info, const TWalkPath& Path) {
    if (Info->Kind == TPropKind::Class)
      Check(dynamic_cast<TStrings*>(Info->GetObj(Owner)), PathText(Path, Info->Name));
  };
  WalkPublished(Host, Visit, 6);
  return Found;
}

TEST(PublishedObjects, EveryReachableObjectIsRegisteredAsItsClass)
{
  RegisterAll();
  // The components of both libraries a form or report holds, beside the table's.
  QStringList Hosts = {
    "TMemTableEh", "TPivotDataSourceEh", "TPreviewBox", "TDBEditEh", "TDBNumberEditEh", "TDBDateTimeEditEh",
    "TDBComboBoxEh", "TDBLookupComboboxEh", "TDBCheckBoxEh", "TDBImageEh", "TDBRichEditEh",
    "TQRLabel", "TQRDBText", "TQRExpr", "TQRMemo", "TQRShape", "TQRImage", "TQRDBImage",
    "TQRBand", "TQRChildBand", "TQRGroup", "TQRCompositeReport", "TQRPGrid", "TQRPCheckBox", "TQRHRule",
    "TQRGrImage", "TQRHTMLLabel", "TQRWebLabel", "TQRWebButton"};
  for (const TPublished& P : Table)
    if (*P.Host && !Hosts.contains(QLatin1String(P.Host)))
      Hosts << QLatin1String(P.Host);
  for (const String& Host : Hosts) {
    SCOPED_TRACE(Host.toStdString());
    // A grid's column and a driver's macro bring their items' objects along.
    String Body;
    if (Host == QLatin1String("TDBGridEh"))
      Body = QString::fromLatin1(Column) +
             QStringLiteral("        CellButtons = <\n          item\n          end>\n"
                            "        Footers = <\n          item\n          end>\n      end>\n"
                            "    DataGrouping.GroupLevels = <\n      item\n        ColumnName = 'name'\n      end>\n"
                            "    DataGrouping.Footers = <\n      item\n      end>\n");
    if (Host == QLatin1String("TMemTableEh"))
      Body = QStringLiteral("FieldDefs = <\n      item\n        Name = 'id'\n        DataType = ftInteger\n      end>\n"
                            "    IndexDefs = <\n      item\n        Name = 'ById'\n        Fields = 'id'\n      end>\n");
    const String Text = QStringLiteral("object Root: TPublishedRootEh\n  object Host1: %1\n    %2  end\nend\n")
                          .arg(Host, Body);
    TPublishedRootEh Root(nullptr);
    ASSERT_NO_THROW(ReadComponentFromText(Text, &Root)) << Text.toStdString();
    const QStringList Wrong = Unregistered(Root.FindComponent(QStringLiteral("Host1")), Host);
    EXPECT_TRUE(Wrong.isEmpty()) << Wrong.join(QLatin1Char('\n')).toStdString();
  }
}

std::string RowName(const ::testing::TestParamInfo<TPublished>& Info)
{
  std::string Name = std::string(Info.param.Class) + "_" + Info.param.Name;
  return Name + "_" + std::to_string(Info.index);
}

INSTANTIATE_TEST_SUITE_P(EveryPublishedName, PublishedNames, ::testing::ValuesIn(Table), RowName);

} // namespace
