// FormStreamTest.cpp: form descriptions, text and binary, through the class
// registry: round trips, every property kind, and read errors.
#include "platform/rtl/Classes.h"

#include "tests/platform/rtl/QtPrinters.h"
#include "tests/support/SameSlot.h"

#include <gtest/gtest.h>

namespace {

enum TAlignX { axNone, axTop, axBottom, axClient };
enum TStyleX { sxBold, sxItalic, sxUnderline };
using TStylesX = TSet<TStyleX>;

// The starting values Tahoma and 8 equal the defaults given in RegisterTestClasses. They have to
// stay equal: a property at its registered default is left out of a written form, so a reader gets
// it back from the constructor.
class TFontX : public TPersistent {
  VELMORA_CLASS(TFontX)
public:
  String FontName() const { return FName; }
  void SetFontName(const String& V) { FName = V; }
  Integer Size() const { return FSize; }
  void SetSize(Integer V) { FSize = V; }
  TStylesX Style() const { return FStyle; }
  void SetStyle(TStylesX V) { FStyle = V; }
  void Assign(TPersistent* Source) override
  {
    if (auto* F = dynamic_cast<TFontX*>(Source)) {
      FName = F->FName;
      FSize = F->FSize;
      FStyle = F->FStyle;
      return;
    }
    TPersistent::Assign(Source);
  }

private:
  String FName = QStringLiteral("Tahoma");
  Integer FSize = 8;
  TStylesX FStyle;
};

class TColumnX : public TCollectionItem {
  VELMORA_CLASS(TColumnX)
public:
  using TCollectionItem::TCollectionItem;
  String FieldName() const { return FFieldName; }
  void SetFieldName(const String& V) { FFieldName = V; }
  Integer Width() const { return FWidth; }
  void SetWidth(Integer V) { FWidth = V; }

private:
  String FFieldName;
  // Equals the default registered for Width. The first item in FullForm names no Width and relies
  // on this value.
  Integer FWidth = 64;
};

// Has a property of each kind the stream tests use: strings, numbers, an enumeration, a set inside
// an object, a variant, a string list, a collection, a reference, an event and a block of binary
// data. Live lets tests see whether a failed read left an instance behind.
class TButtonX : public TComponent {
  VELMORA_CLASS(TButtonX)
public:
  // The three sub-objects exist for the whole life of the button and belong to it. The getters
  // lend raw pointers, and a reader fills the objects in place.
  explicit TButtonX(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFontX>()),
    FLines(std::make_unique<TStringList>()), FColumns(std::make_unique<TOwnedCollection>(this, TColumnX::StaticClass()))
  {
    ++Live;
  }
  ~TButtonX() override { --Live; }
  static inline int Live = 0;
  String Caption() const { return FCaption; }
  void SetCaption(const String& V) { FCaption = V; }
  Integer Left() const { return FLeft; }
  void SetLeft(Integer V) { FLeft = V; }
  bool Default() const { return FDefault; }
  void SetDefault(bool V) { FDefault = V; }
  TAlignX Align() const { return FAlign; }
  void SetAlign(TAlignX V) { FAlign = V; }
  double Ratio() const { return FRatio; }
  void SetRatio(double V) { FRatio = V; }
  QChar Mark() const { return FMark; }
  void SetMark(QChar V) { FMark = V; }
  Variant Value() const { return FValue; }
  void SetValue(const Variant& V) { FValue = V; }
  TFontX* Font() const { return FFont.get(); }
  void SetFont(TFontX* V) { FFont->Assign(V); }
  TStrings* Lines() const { return FLines.get(); }
  void SetLines(TStrings* V) { FLines->Assign(V); }
  TCollection* Columns() const { return FColumns.get(); }
  TButtonX* Buddy() const { return FBuddy; }
  // Buddy is not owned. The free notification is what lets Notification clear FBuddy when the
  // other button goes; without it a button in another form could leave a dead pointer.
  void SetBuddy(TButtonX* V)
  {
    FBuddy = V;
    if (V)
      V->FreeNotification(this);
  }
  QByteArray Blob;
  TNotifyEvent OnClick;
  int LoadedCalls = 0;

protected:
  void Loaded() override
  {
    TComponent::Loaded();
    ++LoadedCalls;
  }
  // Data is not a registered property but a defined one: the first function takes the whole stored
  // block into Blob, the second writes it, and an empty Blob is not written at all.
  void DefineProperties(TFiler& Filer) override
  {
    TComponent::DefineProperties(Filer);
    Filer.DefineBinaryProperty(
      QStringLiteral("Data"), [this](TStream& S) { Blob = S.ReadBytes(Integer(S.Size())); },
      [this](TStream& S) { S.WriteBuffer(Blob); }, !Blob.isEmpty());
  }
  // Compares with the current FBuddy, so the end of a former buddy or of some other component
  // changes nothing.
  void Notification(TComponent* AComponent, TOperation Operation) override
  {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FBuddy)
      FBuddy = nullptr;
  }

private:
  String FCaption;
  Integer FLeft = 0;
  bool FDefault = false;
  TAlignX FAlign = axNone;
  double FRatio = 0;
  QChar FMark = QLatin1Char('*');
  Variant FValue;
  std::unique_ptr<TFontX> FFont;
  std::unique_ptr<TStringList> FLines;
  std::unique_ptr<TOwnedCollection> FColumns;
  TButtonX* FBuddy = nullptr;
};

class TFormX : public TComponent {
  VELMORA_CLASS(TFormX)
public:
  explicit TFormX(TComponent* AOwner) : TComponent(AOwner) { ++Live; }
  ~TFormX() override { --Live; }
  static inline int Live = 0;
  String Caption() const { return FCaption; }
  void SetCaption(const String& V) { FCaption = V; }
  // Keeps the sender, so a test can tell which button called and in which form the call landed.
  void Button1Click(TObject* Sender) { Clicks.push_back(Sender); }
  // Takes an int where OnClick passes a sender, so binding it to the event must be refused with an
  // error.
  void WrongSignature(int) {}
  std::vector<TObject*> Clicks;

private:
  String FCaption;
};

// A form inherited from TFormX, with a description of its own.
class TFormY : public TFormX {
  VELMORA_CLASS(TFormY)
public:
  using TFormX::TFormX;
};

// A freed button's address given to the next button.
class TSlotButtonX : public TSameSlot<TButtonX> {
  VELMORA_CLASS(TSlotButtonX)
public:
  using TSameSlot::TSameSlot;
};

// The order of the properties here is the order in which they are written. One with a default is
// left out when it holds that value. Left and Style have none and are written even as 0 and [],
// while an empty Caption or a Ratio of 0 is not.
void RegisterTestClasses()
{
  RegisterRtlClasses();
  RegisterEnum<TAlignX>("TAlignX", {"axNone", "axTop", "axBottom", "axClient"});
  RegisterEnum<TStyleX>("TStyleX", {"sxBold", "sxItalic", "sxUnderline"});
  RegisterClassInfo<TFontX, TPersistent>("TFontX")
    .Property("Name", &TFontX::FontName, &TFontX::SetFontName, QStringLiteral("Tahoma"))
    .Property("Size", &TFontX::Size, &TFontX::SetSize, 8)
    .Property("Style", &TFontX::Style, &TFontX::SetStyle);
  RegisterClassInfo<TColumnX, TCollectionItem>("TColumnX")
    .Property("FieldName", &TColumnX::FieldName, &TColumnX::SetFieldName)
    .Property("Width", &TColumnX::Width, &TColumnX::SetWidth, 64);
  // Columns has a getter and no setter, so its items are read straight into the collection the
  // button already owns.
  RegisterClassInfo<TButtonX, TComponent>("TButtonX")
    .Property("Caption", &TButtonX::Caption, &TButtonX::SetCaption)
    .Property("Left", &TButtonX::Left, &TButtonX::SetLeft)
    .Property("Default", &TButtonX::Default, &TButtonX::SetDefault, false)
    .Property("Align", &TButtonX::Align, &TButtonX::SetAlign, axNone)
    .Property("Ratio", &TButtonX::Ratio, &TButtonX::SetRatio)
    .Property("Mark", &TButtonX::Mark, &TButtonX::SetMark, QLatin1Char('*'))
    .Property("Value", &TButtonX::Value, &TButtonX::SetValue)
    .Property("Font", &TButtonX::Font, &TButtonX::SetFont)
    .Property("Lines", &TButtonX::Lines, &TButtonX::SetLines)
    .Property("Columns", &TButtonX::Columns)
    .Property("Buddy", &TButtonX::Buddy, &TButtonX::SetBuddy)
    .Event("OnClick", &TButtonX::OnClick);
  RegisterClassInfo<TSlotButtonX, TButtonX>("TSlotButtonX");
  RegisterClassInfo<TFormX, TComponent>("TFormX")
    .Property("Caption", &TFormX::Caption, &TFormX::SetCaption)
    .Handler("Button1Click", &TFormX::Button1Click)
    .Handler("WrongSignature", &TFormX::WrongSignature);
  RegisterClassInfo<TFormY, TFormX>("TFormY");
}

// Several tests compare written text with this string, so it must have exactly the layout the
// writer produces: registration order, 18 decimals, codes for Cyrillic letters, and the Left and
// empty Font.Style of Button2. Button1 names Button2 before it is defined, which makes the reader
// resolve a forward reference.
const char* const FullForm =
  "object FormX1: TFormX\n"
  "  Caption = 'Main'\n"
  "  object Button1: TButtonX\n"
  "    Caption = 'OK'\n"
  "    Left = 10\n"
  "    Default = True\n"
  "    Align = axClient\n"
  "    Ratio = 1.500000000000000000\n"
  "    Mark = '#'\n"
  "    Font.Name = 'Arial'\n"
  "    Font.Style = [sxBold, sxUnderline]\n"
  "    Lines.Strings = (\n"
  "      'first'\n"
  "      'second')\n"
  "    Columns = <\n"
  "      item\n"
  "        FieldName = 'id'\n"
  "      end\n"
  "      item\n"
  "        FieldName = 'name'\n"
  "        Width = 120\n"
  "      end>\n"
  "    Buddy = Button2\n"
  "    OnClick = Button1Click\n"
  "    Data = {\n"
  "      0102FF}\n"
  "  end\n"
  "  object Button2: TButtonX\n"
  "    Caption = #1055#1088#1080#1074#1077#1090\n"
  "    Left = 0\n"
  "    Font.Style = []\n"
  "  end\n"
  "end\n";

class FormStream : public ::testing::Test {
protected:
  // Runs once before the first test of the suite; the reader finds classes, enumerations and
  // handlers by the names registered here.
  static void SetUpTestSuite() { RegisterTestClasses(); }
};

TEST_F(FormStream, TextToComponentsToTextIsTheSameText)
{
  TFormX Form(nullptr);
  ReadComponentFromText(QString::fromUtf8(FullForm), &Form);
  EXPECT_EQ(WriteComponentToText(&Form, sofText), QString::fromUtf8(FullForm));
}

TEST_F(FormStream, TextToBinaryToTextIsTheSameText)
{
  TStringStream Text(QString::fromUtf8(FullForm));
  TMemoryStream Binary;
  ObjectTextToBinary(&Text, &Binary);
  Binary.SetPosition(0);
  EXPECT_EQ(TestStreamFormat(&Binary), sofBinary);
  TStringStream Back;
  ObjectBinaryToText(&Binary, &Back, sofText);
  EXPECT_EQ(Back.DataString(), QString::fromUtf8(FullForm));
}

TEST_F(FormStream, ReadsEveryPropertyKind)
{
  TFormX Form(nullptr);
  ReadComponentFromText(QString::fromUtf8(FullForm), &Form);
  auto* B1 = dynamic_cast<TButtonX*>(Form.FindComponent(QStringLiteral("Button1")));
  auto* B2 = dynamic_cast<TButtonX*>(Form.FindComponent(QStringLiteral("Button2")));
  ASSERT_TRUE(B1 && B2);
  EXPECT_EQ(Form.Caption(), QStringLiteral("Main"));
  EXPECT_EQ(B1->Caption(), QStringLiteral("OK"));
  EXPECT_EQ(B1->Left(), 10);
  EXPECT_TRUE(B1->Default());
  EXPECT_EQ(B1->Align(), axClient);
  EXPECT_DOUBLE_EQ(B1->Ratio(), 1.5);
  EXPECT_EQ(B1->Mark(), QLatin1Char('#'));
  EXPECT_EQ(B1->Font()->FontName(), QStringLiteral("Arial"));
  EXPECT_EQ(B1->Font()->Style(), TStylesX({sxBold, sxUnderline}));
  // The list gives its text with CR LF after each line, the last one included.
  EXPECT_EQ(B1->Lines()->Text(), QStringLiteral("first\r\nsecond\r\n"));
  ASSERT_EQ(B1->Columns()->Count(), 2);
  EXPECT_EQ(static_cast<TColumnX*>(B1->Columns()->Items(1))->Width(), 120);
  EXPECT_EQ(B1->Buddy(), B2);
  EXPECT_EQ(B1->Blob, QByteArray("\x01\x02\xFF", 3));
  EXPECT_EQ(B2->Caption(), QStringLiteral("Привет"));
  // Loaded has to be called exactly once for a component, and csLoading must be gone when the read
  // has ended.
  EXPECT_EQ(B1->LoadedCalls, 1);
  EXPECT_FALSE(B1->ComponentState().Contains(csLoading));
  ASSERT_TRUE(bool(B1->OnClick));
  // The handler was found by name in the form, so the call must land in this form's Clicks with B1
  // as the sender.
  B1->OnClick(B1);
  ASSERT_EQ(Form.Clicks.size(), 1u);
  EXPECT_EQ(Form.Clicks[0], B1);
}


// Puts a line feed after every line, the last one too, as the writer does.
String Lines(std::initializer_list<const char*> L)
{
  String R;
  for (const char* S : L)
    R += QString::fromUtf8(S) + QLatin1Char('\n');
  return R;
}

// A variant property keeps the type of what it holds, through text and binary;
// unassigned is its default and is not written.
TEST_F(FormStream, VariantPropertyKeepsItsType)
{
  struct Case { const char* Text; Variant Expected; };
  const Case Cases[] = {
    {"7", Variant(std::int8_t(7))},
    {"-100000", Variant(std::int32_t(-100000))},
    {"#1089#1082#1083#1072#1076", Variant(QStringLiteral("склад"))},
    {"2.500000000000000000", Variant(2.5)},
    {"True", Variant(true)},
    {"Null", Null},
  };
  // The text is built as the writer would give it, with Value between Left and Font.Style, so it
  // can serve both as input and as expected output. Whole numbers take the smallest type that
  // holds them: 7 comes back as an 8-bit value and -100000 as a 32-bit one.
  for (const Case& C : Cases) {
    const String Text = Lines({"object FormX1: TFormX", "  object Button1: TButtonX", "    Left = 0"}) +
                        QStringLiteral("    Value = %1\n").arg(QString::fromUtf8(C.Text)) +
                        Lines({"    Font.Style = []", "  end", "end"});
    TFormX Form(nullptr);
    ReadComponentFromText(Text, &Form);
    auto* B = dynamic_cast<TButtonX*>(Form.FindComponent(QStringLiteral("Button1")));
    ASSERT_NE(B, nullptr) << C.Text;
    EXPECT_EQ(B->Value().VType(), C.Expected.VType()) << C.Text;
    if (!VarIsNull(C.Expected))
      EXPECT_TRUE(B->Value() == C.Expected) << C.Text;
    EXPECT_EQ(WriteComponentToText(&Form, sofText), Text) << C.Text;
    // The same form goes through a binary stream as well, where the type must survive without the
    // text reader's help.
    TMemoryStream Binary;
    Binary.WriteComponent(&Form);
    Binary.SetPosition(0);
    TFormX Again(nullptr);
    Binary.ReadComponent(&Again);
    auto* B2 = dynamic_cast<TButtonX*>(Again.FindComponent(QStringLiteral("Button1")));
    ASSERT_NE(B2, nullptr);
    EXPECT_EQ(B2->Value().VType(), C.Expected.VType()) << C.Text;
  }
  // A value of no variant type is refused by name.
  TFormX Form(nullptr);
  EXPECT_THROW(ReadComponentFromText(Lines({"object FormX1: TFormX", "  object Button1: TButtonX", "    Value = (",
                                            "      'a')", "  end", "end"}),
                                     &Form),
               Exception);
}

struct ReadErrorCase {
  const char* Body;   // lines 3.. of a form whose line 2 is "object Button1: TButtonX"
  const char* Message;
};

String ReadErrorForm(const ReadErrorCase& C)
{
  return QStringLiteral("object FormX1: TFormX\n  object Button1: TButtonX\n") + QString::fromUtf8(C.Body) +
         QStringLiteral("\n  end\n  object Button2: TButtonX\n  end\nend\n");
}

// Errors in a property value name the path down to the property, such as Button1.Font.Style. A
// missing Buddy is reported without that path but with its line, and a fault inside a collection
// item names Button1.Columns and the line of the item's own property, here 5. 99999999999 is
// refused because it does not fit Integer.
const ReadErrorCase ReadErrorCases[] = {
  {"    Nope = 1", "Error reading Button1.Nope: Property Nope does not exist on line 3"},
  {"    Left = 'abc'", "Error reading Button1.Left: Invalid property value on line 3"},
  {"    Left = 99999999999", "Error reading Button1.Left: Invalid property value on line 3"},
  {"    Caption = 'x'\n    Align = axMiddle", "Error reading Button1.Align: Invalid property value on line 4"},
  {"    Default = 1", "Error reading Button1.Default: Invalid property value on line 3"},
  {"    Font.Style = [sxBold, sxStrike]", "Error reading Button1.Font.Style: Invalid property value on line 3"},
  {"    Font.Nope = 1", "Error reading Button1.Font.Nope: Property Nope does not exist on line 3"},
  {"    OnClick = Button9Click", "Error reading Button1.OnClick: Method Button9Click not found on line 3"},
  {"    OnClick = WrongSignature",
   "Error reading Button1.OnClick: Method WrongSignature does not fit event OnClick on line 3"},
  {"    Buddy = Button7", "Invalid property value: component Button7 not found on line 3"},
  {"    Columns = <\n      item\n        Nope = 2\n      end>",
   "Error reading Button1.Columns: Property Nope does not exist on line 5"},
  {"    Caption = 'open", "Unterminated string on line 3"},
  {"    object Inner: TNope\n    end", "Class TNope not found on line 3"},
  {"    object Button1: TButtonX\n    end", "A component named Button1 already exists on line 3"},
  {"    Left 5", "'=' expected on line 3"},
  {"    Data = {0G}", "Invalid binary value on line 3"},
};

TEST_F(FormStream, ReadErrorsNameTheLineAndLeaveNothingBehind)
{
  for (const ReadErrorCase& C : ReadErrorCases) {
    SCOPED_TRACE(C.Body);
    const String Text = ReadErrorForm(C);
    // The counters are set to zero before the block and read after it, when Form has gone, so
    // anything above zero was left behind by the reader.
    TButtonX::Live = 0;
    TFormX::Live = 0;
    {
      TFormX Form(nullptr);
      try {
        ReadComponentFromText(Text, &Form);
        ADD_FAILURE() << "no exception";
      } catch (const EReadError& E) {
        EXPECT_EQ(E.Message(), QString::fromUtf8(C.Message));
      }
      // The form handed in survives the failed read, but the components made in it must not, and
      // it must not stay in the loading state.
      EXPECT_EQ(Form.ComponentCount(), 0);
      EXPECT_FALSE(Form.ComponentState().Contains(csLoading));
    }
    // A root made by the reader goes too.
    try {
      // With a null root the reader makes the form itself, so after an error nobody else holds it
      // and the reader has to free it.
      ReadComponentFromText(Text, nullptr);
      ADD_FAILURE() << "no exception";
    } catch (const EReadError&) {
    }
    EXPECT_EQ(TButtonX::Live, 0);
    EXPECT_EQ(TFormX::Live, 0);
  }
}

// The compact form that the build stores gives the components, properties,
// references and handlers that the text gives.
TEST_F(FormStream, CompactFormReadsAsItsText)
{
  const char* const Texts[] = {
    FullForm,
    "object FormX1: TFormX\n  Caption = 'Empty'\nend\n",
    // Strings split over lines, and a reference to a component read later.
    "object FormX1: TFormX\n"
    "  Caption = \n"
    "    'part one, ' +\n"
    "    'part two'\n"
    "  object Button1: TButtonX\n"
    "    Buddy = Button3\n"
    "  end\n"
    "  object Button3: TButtonX\n"
    "    Caption = #1044'a'#1041\n"
    "    Ratio = -0.25\n"
    "  end\n"
    "end\n",
  };
  // Each text is read twice, directly and by way of CompileFormText and ReadCompactForm. The
  // results are compared with each other and not with the input, since the third text has split
  // strings and a short number that the writer would lay out differently.
  for (const char* Text : Texts) {
    SCOPED_TRACE(Text);
    TFormX FromText(nullptr);
    ReadComponentFromText(QString::fromUtf8(Text), &FromText);
    TFormX FromCompact(nullptr);
    ReadCompactForm(CompileFormText(QByteArray(Text)), &FromCompact);
    EXPECT_EQ(WriteComponentToText(&FromCompact), WriteComponentToText(&FromText));
    ASSERT_EQ(FromCompact.ComponentCount(), FromText.ComponentCount());
    for (Integer I = 0; I < FromText.ComponentCount(); ++I) {
      auto* A = dynamic_cast<TButtonX*>(FromText.Components(I));
      auto* B = dynamic_cast<TButtonX*>(FromCompact.Components(I));
      ASSERT_TRUE(A && B);
      EXPECT_EQ(B->Name(), A->Name());
      EXPECT_EQ(B->LoadedCalls, 1);
      EXPECT_EQ(B->Buddy() ? B->Buddy()->Name() : String(), A->Buddy() ? A->Buddy()->Name() : String());
      EXPECT_EQ(bool(B->OnClick), bool(A->OnClick));
    }
  }
  // The handler bound from the compact form calls the form it was read into.
  TFormX Form(nullptr);
  ReadCompactForm(CompileFormText(QByteArray(FullForm)), &Form);
  auto* B1 = dynamic_cast<TButtonX*>(Form.FindComponent(QStringLiteral("Button1")));
  ASSERT_TRUE(B1 && B1->OnClick);
  B1->OnClick(B1);
  ASSERT_EQ(Form.Clicks.size(), 1u);
  EXPECT_EQ(Form.Clicks[0], B1);
}

// A text that does not parse fails when it is compiled; one that parses but
// names what does not exist fails when it is read. Either way the message
// and its line are those of the text path.
TEST_F(FormStream, CompactFormErrorsNameTheLinesOfTheText)
{
  for (const ReadErrorCase& C : ReadErrorCases) {
    SCOPED_TRACE(C.Body);
    TButtonX::Live = 0;
    // Compiling and reading share one try block, so a row passes whichever of the two steps
    // raises.
    try {
      TFormX Form(nullptr);
      ReadCompactForm(CompileFormText(ReadErrorForm(C).toUtf8()), &Form);
      ADD_FAILURE() << "no exception";
    } catch (const EReadError& E) {
      EXPECT_EQ(E.Message(), QString::fromUtf8(C.Message));
    }
    EXPECT_EQ(TButtonX::Live, 0);
  }
}

// Pieces of a compact form, to damage them one at a time.
struct CompactParts {
  QByteArray Binary;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> Lines;   // offset, line
};

// Reads four bytes, lowest first: 2C 01 00 00 gives 300. The step through Byte keeps a char of
// 0x80 or more from spreading its sign into the higher bits. The caller must keep At + 3 inside
// the array.
std::uint32_t U32At(const QByteArray& B, qsizetype At)
{
  std::uint32_t V = 0;
  for (int I = 0; I < 4; ++I)
    V |= std::uint32_t(Byte(B[At + I])) << (8 * I);
  return V;
}

void AppendU32(QByteArray& B, std::uint32_t V)
{
  for (int I = 0; I < 4; ++I)
    B.append(char((V >> (8 * I)) & 0xFF));
}

// Works from the end: the last four bytes are the mark, the four before them the number of
// entries, and before those stand the entries of eight bytes each. Three entries make a tail of 32
// bytes, and what is left in front is the binary part. The count is used unchecked, so the input
// has to be undamaged.
CompactParts SplitForTest(const QByteArray& Compact)
{
  const std::uint32_t Count = U32At(Compact, Compact.size() - 8);
  CompactParts P;
  const qsizetype BinarySize = Compact.size() - 8 - qsizetype(Count) * 8;
  P.Binary = Compact.left(BinarySize);
  for (std::uint32_t I = 0; I < Count; ++I)
    P.Lines.emplace_back(U32At(Compact, BinarySize + I * 8), U32At(Compact, BinarySize + I * 8 + 4));
  return P;
}

// Count is passed separately from Lines so that a test can store a number that does not match the
// entries.
QByteArray JoinForTest(const CompactParts& P, std::uint32_t Count)
{
  QByteArray B = P.Binary;
  for (const auto& [Offset, Line] : P.Lines) {
    AppendU32(B, Offset);
    AppendU32(B, Line);
  }
  AppendU32(B, Count);
  B.append("VLN0");
  return B;
}

TEST_F(FormStream, DamagedCompactFormIsRefused)
{
  const QByteArray Good = CompileFormText(QByteArray(FullForm));
  ASSERT_TRUE(Good.startsWith("TPF0"));
  ASSERT_TRUE(Good.endsWith("VLN0"));
  const CompactParts Parts = SplitForTest(Good);
  // Taking the form apart and joining it again must give the same bytes; otherwise a refusal below
  // could come from the helpers and not from the damage.
  ASSERT_EQ(JoinForTest(Parts, std::uint32_t(Parts.Lines.size())), Good);

  // Gives the message of the refusal, or an empty string when the bytes were read without an
  // error. An exception of another type is not caught here and fails the test. The form is gone
  // before Live is checked.
  const auto Refusal = [](const QByteArray& Bytes) -> String {
    TButtonX::Live = 0;
    String Message;
    try {
      TFormX Form(nullptr);
      ReadCompactForm(Bytes, &Form);
    } catch (const EReadError& E) {
      Message = E.Message();
    }
    EXPECT_EQ(TButtonX::Live, 0);
    return Message;
  };

  struct Case {
    const char* What;
    QByteArray Bytes;
    const char* Message;
  };
  CompactParts Descending = Parts;
  // Needs at least three entries in ascending order; exchanging the second and third breaks the
  // order and leaves the offsets themselves valid.
  std::swap(Descending.Lines[1], Descending.Lines[2]);
  CompactParts PastTheEnd = Parts;
  // An offset equal to the size of the binary part is the first one that lies beyond it.
  PastTheEnd.Lines.back().first = std::uint32_t(Parts.Binary.size());
  CompactParts LineZero = Parts;
  LineZero.Lines[0].second = 0;
  CompactParts NoSignature = Parts;
  NoSignature.Binary[0] = 'X';
  const Case Cases[] = {
    {"text", QByteArray(FullForm), "Invalid compact form description: no line map"},
    {"no mark", Good.chopped(1), "Invalid compact form description: no line map"},
    {"count past the start", JoinForTest(Parts, 0x7FFFFFFF), "Invalid compact form description: damaged line map"},
    {"offsets out of order", JoinForTest(Descending, std::uint32_t(Parts.Lines.size())),
     "Invalid compact form description: damaged line map"},
    {"offset past the binary part", JoinForTest(PastTheEnd, std::uint32_t(Parts.Lines.size())),
     "Invalid compact form description: damaged line map"},
    {"line zero", JoinForTest(LineZero, std::uint32_t(Parts.Lines.size())),
     "Invalid compact form description: damaged line map"},
    {"no signature", JoinForTest(NoSignature, std::uint32_t(Parts.Lines.size())), "Invalid stream format"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    EXPECT_EQ(Refusal(C.Bytes), QString::fromUtf8(C.Message));
  }

  // The binary part cut anywhere, its line map still whole: refused, and
  // nothing made is left behind.
  for (qsizetype Cut = 4; Cut < Parts.Binary.size(); ++Cut) {
    SCOPED_TRACE(Cut);
    // Entries at or beyond the cut are dropped as well. Otherwise the check of the line map would
    // refuse the bytes first and the reader of the binary part would not be tested. The cuts start
    // at 4, so the signature stays whole.
    CompactParts Cutted;
    Cutted.Binary = Parts.Binary.left(Cut);
    for (const auto& L : Parts.Lines)
      if (L.first < Cut)
        Cutted.Lines.push_back(L);
    EXPECT_FALSE(Refusal(JoinForTest(Cutted, std::uint32_t(Cutted.Lines.size()))).isEmpty());
  }
}

// The build stores form descriptions compact, and a read error in one still
// names the line of its text.
TEST_F(FormStream, FormResourcesAreStoredCompact)
{
  for (const char* Name : {"TFormX", "TFormY", "TFormZ"}) {
    SCOPED_TRACE(Name);
    TResourceStream Stream(QString::fromLatin1(Name));
    const QByteArray Bytes = Stream.ReadBytes(Integer(Stream.Size()));
    EXPECT_TRUE(Bytes.startsWith("TPF0"));
    EXPECT_TRUE(Bytes.endsWith("VLN0"));
  }
  TFormX Form(nullptr);
  try {
    // The stored description of TFormZ names a property that does not exist. The line in the
    // message has to come from the line map, since the binary part is kept apart from the line
    // numbers.
    ReadFormResource(&Form, QStringLiteral("TFormZ"));
    ADD_FAILURE() << "no exception";
  } catch (const EReadError& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Error reading Button2.Nope: Property Nope does not exist on line 8"));
  }
  EXPECT_EQ(Form.ComponentCount(), 0);
}

TEST_F(FormStream, StoredValuesAreReadWithoutMakingAnything)
{
  const QByteArray Text = "object FormX1: TFormX\n"
                          "  Caption = 'Main'\n"
                          "  object Button1: TButtonX\n"
                          "    Caption = 'first ' +\n"
                          "      'second'\n"
                          "    Left = 10\n"
                          "    Default = True\n"
                          "    Font.Name = 'Arial'\n"
                          "  end\n"
                          "  object Button2: TButtonX\n"
                          "    Default = False\n"
                          "  end\n"
                          "end\n";
  // Left is missing from the expected values although the text sets it to 10: strings and the
  // Boolean come back, as text, and the whole number does not.
  const QHash<String, String> Button1{{QStringLiteral("Caption"), QStringLiteral("first second")},
                                      {QStringLiteral("Default"), QStringLiteral("True")},
                                      {QStringLiteral("Font.Name"), QStringLiteral("Arial")}};
  TButtonX::Live = 0;
  // The component name is matched without regard to case, split strings come back joined, and an
  // unknown component gives an empty result instead of an error.
  for (const QByteArray& Description : {Text, CompileFormText(Text)}) {
    SCOPED_TRACE(Description.left(4).constData());
    EXPECT_EQ(StoredComponentValues(Description, QStringLiteral("button1")), Button1);
    EXPECT_EQ(StoredComponentValues(Description, QStringLiteral("Button2")),
              (QHash<String, String>{{QStringLiteral("Default"), QStringLiteral("False")}}));
    EXPECT_EQ(StoredComponentValues(Description, QStringLiteral("FormX1")),
              (QHash<String, String>{{QStringLiteral("Caption"), QStringLiteral("Main")}}));
    EXPECT_TRUE(StoredComponentValues(Description, QStringLiteral("Button9")).isEmpty());
  }
  EXPECT_EQ(TButtonX::Live, 0);
  EXPECT_THROW(StoredComponentValues(QByteArray("object X: TFormX\n  Caption = 'open\nend\n"), QStringLiteral("X")),
               EReadError);
  // The first 40 bytes lack the closing mark and the line map, so the cut form must raise instead
  // of returning a partial result.
  EXPECT_THROW(StoredComponentValues(CompileFormText(Text).left(40), QStringLiteral("Button2")), EReadError);
}

TEST_F(FormStream, BinaryStreamRoundTrip)
{
  TFormX Form(nullptr);
  ReadComponentFromText(QString::fromUtf8(FullForm), &Form);
  TMemoryStream Binary;
  Binary.WriteComponent(&Form);
  Binary.SetPosition(0);
  EXPECT_EQ(TestStreamFormat(&Binary), sofBinary);
  EXPECT_EQ(Binary.Position(), 0);
  // A null root makes the reader create the form from the class name in the stream. The caller
  // owns the result, so it goes into a unique_ptr before any check can leave the test.
  TComponent* Copy = ReadComponentFromStream(&Binary, nullptr);   // created by class name
  std::unique_ptr<TComponent> Owned(Copy);
  ASSERT_NE(dynamic_cast<TFormX*>(Copy), nullptr);
  EXPECT_EQ(Copy->Name(), QStringLiteral("FormX1"));
  EXPECT_EQ(WriteComponentToText(Copy, sofText), QString::fromUtf8(FullForm));
  auto* B1 = static_cast<TButtonX*>(Copy->FindComponent(QStringLiteral("Button1")));
  B1->OnClick(B1);   // bound to the new root, not the old one
  EXPECT_EQ(static_cast<TFormX*>(Copy)->Clicks.size(), 1u);
  EXPECT_TRUE(Form.Clicks.empty());
}

TEST_F(FormStream, StreamFormatIsToldByItsFirstBytes)
{
  struct Case {
    QByteArray Bytes;
    TStreamOriginalFormat Format;
  };
  // Lengths are given where the bytes contain zeros; without them the array would end at the first
  // zero.
  const Case Cases[] = {
    {QByteArray("TPF0\x00", 5), sofBinary},
    {QByteArray("\xFF\x0A\x00", 3), sofBinary},
    {QByteArray(4, '\0'), sofBinary},
    {QByteArray("object A: TA\nend"), sofText},
    {QByteArray("inherited A: TA\nend"), sofText},
    {QByteArray("\xEF\xBB\xBFobject"), sofUTF8Text},
    {QByteArray("<xml/>"), sofUnknown},
    {QByteArray(), sofUnknown},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Bytes.toHex().toStdString());
    TBytesStream S(C.Bytes);
    EXPECT_EQ(TestStreamFormat(&S), C.Format);
  }
  TBytesStream Bad(QByteArray("<xml/>"));
  try {
    TFormX Form(nullptr);
    ReadComponentFromStream(&Bad, &Form);
    FAIL();
  } catch (const EReadError& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Invalid stream format"));
  }
}

TEST_F(FormStream, LongStringsFloatsAndBinaryKeepTheirLayout)
{
  TFormX Form(nullptr);
  auto* B = new TButtonX(&Form);
  B->SetName(QStringLiteral("Button1"));
  // The caption passes the limit of 64 characters on a line, so it is split into 64 and 6 letters
  // joined by a plus sign. The quote and the line break are written as the codes 39, 13 and 10.
  B->SetCaption(QString(70, QLatin1Char('a')) + QStringLiteral("'b\r\n"));
  B->SetRatio(-0.1);
  // A line of binary data holds 32 bytes, so 40 bytes fill one line of 64 digits and 16 digits of
  // a second.
  B->Blob = QByteArray(40, '\x11');
  const String Expected = Lines({
    "object FormX1: TFormX",
    "  object Button1: TButtonX",
    "    Caption = ",
    "      'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' +",
    "      'aaaaaa'#39'b'#13#10",
    "    Left = 0",
    "    Ratio = -0.100000000000000000",
    "    Font.Style = []",
    "    Data = {",
    "      1111111111111111111111111111111111111111111111111111111111111111",
    "      1111111111111111}",
    "  end",
    "end",
  });
  Form.SetName(QStringLiteral("FormX1"));
  EXPECT_EQ(WriteComponentToText(&Form), Expected);
  TFormX Back(nullptr);
  ReadComponentFromText(Expected, &Back);
  auto* B2 = static_cast<TButtonX*>(Back.FindComponent(QStringLiteral("Button1")));
  EXPECT_EQ(B2->Caption(), B->Caption());
  EXPECT_DOUBLE_EQ(B2->Ratio(), -0.1);
  EXPECT_EQ(B2->Blob, B->Blob);
}

TEST_F(FormStream, NonAsciiTextIsWrittenAsUtf8OrAsCodes)
{
  TFormX Form(nullptr);
  Form.SetName(QStringLiteral("F"));
  Form.SetCaption(QStringLiteral("Склад №1"));
  EXPECT_EQ(WriteComponentToText(&Form), Lines({"object F: TFormX", "  Caption = 'Склад №1'", "end"}));
  // With sofText the characters outside ASCII become codes, and the quoted text is interrupted
  // around them: the space and the 1 stay in quotes. Without it the text is kept as it is.
  EXPECT_EQ(WriteComponentToText(&Form, sofText),
            Lines({"object F: TFormX", "  Caption = #1057#1082#1083#1072#1076' '#8470'1'", "end"}));
  TFormX Back(nullptr);
  ReadComponentFromText(Lines({"object F: TFormX", "  Caption = 'Склад '#8470 +", "    '1'", "end"}), &Back);
  EXPECT_EQ(Back.Caption(), QStringLiteral("Склад №1"));
}

TEST_F(FormStream, ReadingOverAnObjectKeepsWhatTheStreamDoesNotName)
{
  TButtonX B(nullptr);
  B.SetCaption(QStringLiteral("kept"));
  B.SetLeft(7);
  // The stream names Left alone, so Caption must stay. The name in the header is applied too,
  // although B had none before.
  TBytesStream S(Lines({"object B: TButtonX", "  Left = 9", "end"}).toUtf8());
  ReadComponentFromStream(&S, &B);
  EXPECT_EQ(B.Caption(), QStringLiteral("kept"));
  EXPECT_EQ(B.Left(), 9);
  EXPECT_EQ(B.Name(), QStringLiteral("B"));
}

// Other forms are found by name among Roots while the finder lives.
class GlobalRoots {
public:
  // Keeps a reference to Roots, so forms added later are found too, and the vector must outlive
  // this object.
  explicit GlobalRoots(std::vector<TComponent*>& Roots)
  {
    SetFindGlobalComponent([&Roots](const String& Name) -> TComponent* {
      for (TComponent* R : Roots)
        if (R->Name().compare(Name, Qt::CaseInsensitive) == 0)
          return R;
      return nullptr;
    });
  }
  // Removes the finder; otherwise a later search would go into a vector that no longer exists.
  ~GlobalRoots() { SetFindGlobalComponent(nullptr); }
  // A copy would remove the finder at its own end while the first object still relies on it.
  GlobalRoots(const GlobalRoots&) = delete;
  GlobalRoots& operator=(const GlobalRoots&) = delete;
};

TEST_F(FormStream, ReferencesToAnotherFormWaitForIt)
{
  std::vector<TComponent*> Roots;
  const GlobalRoots Finder(Roots);
  TFormX A(nullptr);
  Roots.push_back(&A);
  ReadComponentFromText(Lines({"object FormA: TFormX", "  object Button1: TButtonX", "    Buddy = FormB.Target",
                               "  end", "end"}),
                        &A);
  auto* B1 = static_cast<TButtonX*>(A.FindComponent(QStringLiteral("Button1")));
  EXPECT_EQ(B1->Buddy(), nullptr);   // FormB is not there yet
  {
    TFormX B(nullptr);
    Roots.push_back(&B);
    // Reading FormB gives B its name, and the reference that waited in FormA is then filled in
    // without FormA being read again.
    ReadComponentFromText(Lines({"object FormB: TFormX", "  object Target: TButtonX", "  end", "end"}), &B);
    EXPECT_EQ(B1->Buddy(), B.FindComponent(QStringLiteral("Target")));
    EXPECT_EQ(WriteComponentToText(&A),
              Lines({"object FormA: TFormX", "  object Button1: TButtonX", "    Left = 0", "    Font.Style = []",
                     "    Buddy = FormB.Target", "  end", "end"}));
    // B leaves the list before the end of its scope, so the finder does not meet a freed form.
    Roots.pop_back();
  }
  EXPECT_EQ(B1->Buddy(), nullptr);   // its free notification cleared it
}


// A component whose reference waits for another form may be freed first;
// the reference must not land in whatever is made at its address next.
TEST_F(FormStream, ComponentFreedWhileItsReferenceWaits)
{
  std::vector<TComponent*> Roots;
  const GlobalRoots Finder(Roots);
  TFormX A(nullptr);
  Roots.push_back(&A);
  ReadComponentFromText(Lines({"object FormA: TFormX", "  object Button1: TSlotButtonX", "    Buddy = FormB.Target",
                               "  end", "  object Button2: TButtonX", "    Buddy = FormB.Target", "  end", "end"}),
                        &A);
  TComponent* Freed = A.FindComponent(QStringLiteral("Button1"));
  const void* Address = Freed;
  delete Freed;
  auto* Fresh = new TSlotButtonX(&A);
  // The test proves something just when the new button has the address of the freed one; a
  // reference still held by address would then land in Fresh.
  ASSERT_EQ(static_cast<const void*>(Fresh), Address);
  TFormX B(nullptr);
  Roots.push_back(&B);
  ReadComponentFromText(Lines({"object FormB: TFormX", "  object Target: TButtonX", "  end", "end"}), &B);
  EXPECT_EQ(Fresh->Buddy(), nullptr);
  // The other reference still finds its form.
  auto* B2 = static_cast<TButtonX*>(A.FindComponent(QStringLiteral("Button2")));
  EXPECT_EQ(B2->Buddy(), B.FindComponent(QStringLiteral("Target")));
  Roots.pop_back();
}

TEST_F(FormStream, InheritedFormsReadTheirDescriptionsOldestFirst)
{
  TFormY Form(nullptr);
  // TComponent is where the walk up the ancestors stops, so the descriptions of TFormX and TFormY
  // are read, in that order.
  ASSERT_TRUE(InitInheritedComponent(&Form, TComponent::StaticClass()));
  EXPECT_EQ(Form.Name(), QStringLiteral("FormY1"));   // named by the last description read
  EXPECT_EQ(Form.Caption(), QStringLiteral("Derived"));
  auto* B1 = static_cast<TButtonX*>(Form.FindComponent(QStringLiteral("Button1")));
  auto* B3 = static_cast<TButtonX*>(Form.FindComponent(QStringLiteral("Button3")));
  ASSERT_TRUE(B1 && B3);
  EXPECT_EQ(B1->Caption(), QStringLiteral("OK"));   // from the ancestor
  EXPECT_EQ(B1->Left(), 16);                         // overridden
  EXPECT_EQ(B3->Caption(), QStringLiteral("Новая"));
  EXPECT_EQ(B3->Buddy(), B1);
  B1->OnClick(B1);
  EXPECT_EQ(Form.Clicks.size(), 1u);
  // Two components, not three: the description of TFormY changes the Button1 made by that of
  // TFormX and makes no second one.
  EXPECT_EQ(Form.ComponentCount(), 2);
}

TEST_F(FormStream, ResourcesAreFoundByName)
{
  TFormX Form(nullptr);
  EXPECT_TRUE(ReadComponentResource(&Form, QStringLiteral("TFormX_RUS")));
  EXPECT_EQ(Form.Caption(), QStringLiteral("Русский"));
  // A missing resource is an ordinary answer here and gives false, while ReadFormResource below
  // raises for it.
  EXPECT_FALSE(ReadComponentResource(&Form, QStringLiteral("TFormX_DEU")));
  try {
    ReadFormResource(&Form, QStringLiteral("TNoSuchForm"));
    FAIL();
  } catch (const EResNotFound& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Resource TNoSuchForm not found"));
  }
}

TEST_F(FormStream, WritingAgainstAnAncestorWritesOnlyTheDifferences)
{
  TFormX Ancestor(nullptr);
  ReadFormResource(&Ancestor, QStringLiteral("TFormX"));
  TFormY Form(nullptr);
  InitInheritedComponent(&Form, TComponent::StaticClass());
  TMemoryStream Binary;
  // Button1 exists in Ancestor, so it is written as inherited with just its changed Left. Button3
  // has no counterpart there and is written as a new object with everything a fresh one gets, the
  // zero Left and the empty Font.Style included.
  Binary.WriteDescendent(&Form, &Ancestor);
  Binary.SetPosition(0);
  TStringStream Text;
  ObjectBinaryToText(&Binary, &Text);
  EXPECT_EQ(Text.DataString(), Lines({
                                 "inherited FormY1: TFormY",
                                 "  Caption = 'Derived'",
                                 "  inherited Button1: TButtonX",
                                 "    Left = 16",
                                 "  end",
                                 "  object Button3: TButtonX",
                                 "    Caption = 'Новая'",
                                 "    Left = 0",
                                 "    Font.Style = []",
                                 "    Buddy = Button1",
                                 "  end",
                                 "end",
                               }));
}


// A records list that stores its rows in one defined property, "Data".
class TRowsX : public TComponent {
  VELMORA_CLASS(TRowsX)
public:
  using TComponent::TComponent;
  std::vector<std::vector<Variant>> Rows;

protected:
  // Reader and writer have to mirror each other: one outer list holding one list per row. Each
  // ListBegin needs its ListEnd, or the next read would start in the wrong place. Rows are cleared
  // first, so reading replaces them, and an empty Rows is not written.
  void DefineProperties(TFiler& Filer) override
  {
    TComponent::DefineProperties(Filer);
    Filer.DefineProperty(
      QStringLiteral("Data"),
      [this](TReader& R) {
        Rows.clear();
        R.ReadListBegin();
        while (!R.EndOfList()) {
          R.ReadListBegin();
          Rows.emplace_back();
          while (!R.EndOfList())
            Rows.back().push_back(R.ReadVariant());
          R.ReadListEnd();
        }
        R.ReadListEnd();
      },
      [this](TWriter& W) {
        W.WriteListBegin();
        for (const auto& Row : Rows) {
          W.WriteListBegin();
          for (const Variant& V : Row)
            W.WriteVariant(V);
          W.WriteListEnd();
        }
        W.WriteListEnd();
      },
      !Rows.empty());
  }
};

TEST_F(FormStream, DefinedPropertiesCarryVariantsWithTheirTags)
{
  RegisterClassInfo<TRowsX, TComponent>("TRowsX");
  TRowsX Rows(nullptr);
  Rows.SetName(QStringLiteral("RecordsList"));
  // The four whole numbers each need a different size, from 8 to 64 bits, and the second row takes
  // the other kinds of value, an unassigned one included.
  Rows.Rows = {{Variant(Integer(1)), Variant(Integer(300)), Variant(Integer(-70000)), Variant(Int64(1) << 40)},
               {Variant(2.5), Variant(Currency::FromRaw(12345)), Variant(TDateTime(45000.5)), Variant(true),
                Variant(QStringLiteral("Сталь")), Unassigned}};
  TMemoryStream Binary;
  Binary.WriteComponent(&Rows);
  const QByteArray B = Binary.Bytes();
  // Data = ((int8 int16 int32 int64) (extended currency date true utf8 nil))
  const QByteArray Expected = QByteArray("\x04" "Data\x01\x01", 7) + QByteArray("\x02\x01\x03\x2C\x01", 5) +
                              QByteArray("\x04\x90\xEE\xFE\xFF", 5) + QByteArray("\x13\0\0\0\0\0\x01\0\0", 9) +
                              QByteArray("\x00\x01", 2);
  EXPECT_NE(B.indexOf(Expected), -1) << B.toHex().toStdString();
  EXPECT_NE(B.indexOf(QByteArray("\x05\0\0\0\0\0\0\0\xA0\x00\x40", 11)), -1);   // 2.5 as 80-bit extended
  Binary.SetPosition(0);
  TRowsX Back(nullptr);
  ReadComponentFromStream(&Binary, &Back);
  ASSERT_EQ(Back.Rows.size(), 2u);
  ASSERT_EQ(Back.Rows[1].size(), 6u);
  // The value went in as an Integer and comes back with the smallest type that holds it, so the
  // value survives but its type may not.
  EXPECT_EQ(Back.Rows[0][0].VType(), varShortInt);
  EXPECT_EQ(Back.Rows[0][1].VType(), varSmallint);
  EXPECT_EQ(Back.Rows[0][3].AsInt64(), Int64(1) << 40);
  EXPECT_DOUBLE_EQ(Back.Rows[1][0].AsDouble(), 2.5);
  EXPECT_EQ(Back.Rows[1][1].VType(), varCurrency);
  EXPECT_EQ(Back.Rows[1][1].AsCurrency().Raw(), 12345);
  EXPECT_EQ(Back.Rows[1][2].VType(), varDate);
  EXPECT_TRUE(Back.Rows[1][3].AsBoolean());
  EXPECT_EQ(Back.Rows[1][4].AsString(), QStringLiteral("Сталь"));
  EXPECT_TRUE(Back.Rows[1][5].IsEmpty());
  // The text form carries the same values.
  const String Text = WriteComponentToText(&Rows);
  // In text the suffix c marks a currency value and d a date, which lets the reader below restore
  // their types.
  EXPECT_EQ(Text, Lines({"object RecordsList: TRowsX", "  Data = (", "    (", "      1", "      300", "      -70000",
                         "      1099511627776)", "    (", "      2.500000000000000000", "      1.2345c",
                         "      45000.5d", "      True", "      'Сталь'", "      nil))", "end"}));
  TRowsX FromText(nullptr);
  ReadComponentFromText(Text, &FromText);
  EXPECT_EQ(FromText.Rows[1][1].AsCurrency().Raw(), 12345);
  EXPECT_EQ(FromText.Rows[1][2].VType(), varDate);
  TRowsX WithArray(nullptr);
  // An array variant has no stored form, so writing it must raise.
  WithArray.Rows = {{VarArrayOf({Variant(Integer(1))})}};
  TMemoryStream Refused;
  EXPECT_THROW(Refused.WriteComponent(&WithArray), EWriteError);
}


TEST_F(FormStream, ASecondInstanceOfAFormGetsANameOfItsOwn)
{
  TComponent Application(nullptr);
  auto* First = new TFormX(&Application);
  auto* Second = new TFormX(&Application);
  ReadFormResource(First, QStringLiteral("TFormX"));
  // Both forms share an owner, where names must be unique. The name FormX1 is taken by the first,
  // so the second gets _1 added instead of an error.
  ReadFormResource(Second, QStringLiteral("TFormX"));
  EXPECT_EQ(First->Name(), QStringLiteral("FormX1"));
  EXPECT_EQ(Second->Name(), QStringLiteral("FormX1_1"));
  EXPECT_EQ(Application.FindComponent(QStringLiteral("FormX1")), First);
}

} // namespace
