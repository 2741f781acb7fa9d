// DBNumberEditTest.cpp: the number editor on a form read from its
// description, over numeric(15,2) and integer columns of the test server:
// display and edit formats with grouping while typing, both decimal
// separators, the typing filter and limits, half-even rounding that large
// values survive, stepping, paste, and the popup calculator's result posted.
#include "gridlib/editors/CalculatorEh.h"
#include "gridlib/editors/DBCtrlsEh.h"
#include "platform/data/ADODB.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/Windows.h"

#include "tests/gridlib/editors/EditorsTestSupport.h"
#include "tests/platform/gui/GuiTestSupport.h"
#include "tests/support/TestDatabase.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <cmath>
#include <map>

namespace {

const char* const PriceFormText = R"(object PriceForm: TForm
  Left = 0
  Top = 0
  Caption = 'Цена'
  ClientHeight = 160
  ClientWidth = 320
  object PriceEdit: TDBNumberEditEh
    Left = 90
    Top = 8
    Width = 200
    Height = 21
    DataField = 'price'
    DataSource = ItemSource
    DisplayFormat = ',0.00'
    EditButton.Visible = True
  end
  object QtyEdit: TDBNumberEditEh
    Left = 90
    Top = 40
    Width = 200
    Height = 21
    DataField = 'qty'
    DataSource = ItemSource
    DecimalPlaces = 0
    MaxValue = 100
  end
  object StepEdit: TDBNumberEditEh
    Left = 90
    Top = 72
    Width = 200
    Height = 21
    Increment = 0.5
  end
  object RateEdit: TDBNumberEditEh
    Left = 90
    Top = 128
    Width = 200
    Height = 21
    DataField = 'rate'
    DataSource = ItemSource
    DecimalPlaces = 4
  end
  object OtherEdit: TEdit
    Left = 90
    Top = 104
    Width = 200
    Height = 21
  end
  object ItemSource: TDataSource
    DataSet = Items
  end
  object Items: TADOQuery
    SQL.Strings = (
      'select * from ne_item order by id')
  end
end
)";

const QChar Nbsp(0x00A0);

class DBNumberEditTest : public editors_test::TableFormTest {
protected:
  static void SetUpTestSuite()
  {
    RegisterADOClasses();
    RegisterStdCtrlsClasses();
    RegisterDBCtrlsEhNumberEditClasses();
  }
  void SetUp() override
  {
    GuiTest::SetUp();
    ReadForm({"drop table if exists ne_item",
              "create table ne_item (id serial primary key, price numeric(15,2), qty integer, rate numeric(15,4))",
              "insert into ne_item (price, qty, rate) values (1234.5, 5, 1.5), (null, null, null)"},
             PriceFormText);
    Price = Find("PriceEdit");
    Qty = Find("QtyEdit");
    Step = Find("StepEdit");
    Rate = Find("RateEdit");
    Other = editors_test::Find<TEdit>(Form, "OtherEdit");
    OpenAndShow();
  }
  TDBNumberEditEh* Find(const char* Name) { return editors_test::Find<TDBNumberEditEh>(Form, Name); }
  // Posts the record the editors wrote into and reads a column back.
  std::string Posted(const char* Column)
  {
    Items->Post();
    return Db1(std::string("select ") + Column + " from ne_item where id = 1");
  }
  static void Backspace(TWinControl* Control)
  {
    gui_test::Key(Control, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
  }
  static String Grouped(const char* Text) { return QString::fromUtf8(Text).replace(QLatin1Char('_'), Nbsp); }

  TDBNumberEditEh *Price = nullptr, *Qty = nullptr, *Step = nullptr, *Rate = nullptr;
  TEdit* Other = nullptr;
};

} // namespace

TEST_F(DBNumberEditTest, DisplaysGroupsWhileTypingAndPosts)
{
  EXPECT_EQ(Price->Text(), Grouped("1_234,50"));
  EXPECT_EQ(Price->EditFormat(), QStringLiteral(",0.00"));
  EXPECT_EQ(Price->Value().AsDouble(), 1234.5);
  EXPECT_EQ(Qty->Text(), QStringLiteral("5"));

  Focus(Price);
  EXPECT_EQ(Price->Text(), Grouped("1_234,50"));
  Price->SelectAll();
  // A full stop stands for the decimal separator.
  gui_test::Type(Price, QStringLiteral("1234567.89"));
  EXPECT_EQ(Price->Text(), Grouped("1_234_567,89"));
  EXPECT_EQ(Price->Value().AsDouble(), 1234567.89);
  Focus(Other);
  EXPECT_EQ(Posted("price"), "1234567.89");
  EXPECT_EQ(Price->Text(), Grouped("1_234_567,89"));

  // Backspace after a group separator only steps over it.
  Focus(Price);
  Price->SelectAll();
  gui_test::Type(Price, QStringLiteral("12345"));
  ASSERT_EQ(Price->Text(), Grouped("12_345"));
  Price->SetSelStart(3);
  Backspace(Price);
  EXPECT_EQ(Price->Text(), Grouped("12_345"));
  EXPECT_EQ(Price->SelStart(), 2);
}

// The key filter keeps every key that may stand in a number, whatever value
// it makes; only a character no number holds is refused, with a beep.
TEST_F(DBNumberEditTest, TypingFilterAndLimits)
{
  int Beeps = 0;
  auto OldBeep = SetMessageBeepHook([&](UINT) { ++Beeps; });
  // qty: no decimals, 0 to 100.
  Focus(Qty);
  Qty->SelectAll();
  gui_test::Type(Qty, QStringLiteral("-5,"));
  EXPECT_EQ(Qty->Text(), QStringLiteral("-5,"));
  EXPECT_EQ(Beeps, 0);
  gui_test::Type(Qty, QStringLiteral("xж"));
  EXPECT_EQ(Qty->Text(), QStringLiteral("-5,"));
  EXPECT_EQ(Beeps, 2);
  Qty->SelectAll();
  gui_test::Type(Qty, QStringLiteral("100"));
  EXPECT_EQ(Qty->Value().AsDouble(), 100);
  Focus(Other);
  EXPECT_EQ(Posted("qty"), "100");
  SetMessageBeepHook(OldBeep);

  // Many decimals take as many integer digits as are typed.
  Step->SetDecimalPlaces(20);
  Focus(Step);
  gui_test::Type(Step, QStringLiteral("12345678901234567890,5"));
  EXPECT_EQ(Step->Text(), QStringLiteral("12345678901234567890,5"));
}

TEST_F(DBNumberEditTest, ClampsAndRoundsHalfEven)
{
  struct TCase {
    double Min, Max;
    Cardinal Places;
    double In, Out;
  };
  const TCase Cases[] = {
    {0, 0, 0, 2.5, 2},        {0, 0, 0, 3.5, 4},          {0, 0, 0, -2.5, -2},
    {0, 0, 2, 0.125, 0.12},   {0, 0, 2, 0.375, 0.38},     {0, 0, 2, 1234.5, 1234.5},
    // Too large to scale into 64 bits, or too many decimals: left as they are.
    {0, 0, 2, 1e300, 1e300},  {0, 0, 2, -9.3e16, -9.3e16}, {0, 0, 20, 1.23456789, 1.23456789},
    {0, 100, 0, 150, 100},    {0, 100, 0, -5, 0},          {5, 0, 2, 3, 5},
    {0, 7, 2, 9, 7},          {10, 5, 2, 3, 3},            {10, 5, 2, 30, 30},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Min << ".." << C.Max << " dp " << C.Places << " in " << C.In);
    auto* E = new TDBNumberEditEh(Form);
    if (C.Min != 0)
      E->SetMinValue(C.Min);
    if (C.Max != 0)
      E->SetMaxValue(C.Max);
    E->SetDecimalPlaces(C.Places);
    const double Out = E->AdjustValue(C.In);
    EXPECT_TRUE(std::isfinite(Out));
    EXPECT_DOUBLE_EQ(Out, C.Out);
    delete E;
  }
}

TEST_F(DBNumberEditTest, StepsByIncrement)
{
  Focus(Step);
  ASSERT_TRUE(Step->Value().IsNull());
  gui_test::Key(Step, Qt::Key_Up);
  EXPECT_EQ(Step->Value().AsDouble(), 0.5);
  Step->SetValue(Null);
  gui_test::Key(Step, Qt::Key_Down);
  EXPECT_EQ(Step->Value().AsDouble(), 0.5);
  Step->SetValue(1.0);
  gui_test::Wheel(Step, 1);
  EXPECT_EQ(Step->Value().AsDouble(), 1.5);
  gui_test::Key(Step, Qt::Key_Down);
  gui_test::Key(Step, Qt::Key_Down);
  EXPECT_EQ(Step->Value().AsDouble(), 0.5);
  EXPECT_EQ(Step->Text(), QStringLiteral("0,5"));
}

// An editor with no field keeps the value read from what was typed: a
// typed minus zero stays minus zero when the box is left, as a float8
// column keeps it; zero written without a sign stays plus zero.
TEST_F(DBNumberEditTest, MinusZeroTypedIntoAnEditorWithNoFieldKeepsItsSign)
{
  struct TCase {
    const char* Typed;
    bool Negative;
  };
  const TCase Cases[] = {{"-0", true}, {"-0,000", true}, {"-0e5", true}, {"0", false}, {"0,0", false}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Typed);
    Step->SetValue(Null);
    Focus(Step);
    gui_test::Type(Step, QString::fromUtf8(C.Typed));
    Focus(Other);
    const Variant V = Step->Value();
    ASSERT_FALSE(V.IsNull());
    EXPECT_EQ(V.AsDouble(), 0.0);
    EXPECT_EQ(std::signbit(V.AsDouble()), C.Negative);
  }
}

TEST_F(DBNumberEditTest, PasteAndLeftoverExponent)
{
  Focus(Price);
  Clipboard()->SetAsText(QStringLiteral("2 500.75"));
  gui_test::Key(Price, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
  EXPECT_EQ(Price->Value().AsDouble(), 2500.75);
  {
    gui_test::MessageBoxRecorder Boxes;
    Clipboard()->SetAsText(QStringLiteral("много"));
    gui_test::Key(Price, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    EXPECT_TRUE(Boxes.Requests.empty());
  }
  // The paste stays as written until the box is left.
  EXPECT_EQ(Price->Text(), QStringLiteral("2 500.75"));
  EXPECT_EQ(Price->Value().AsDouble(), 2500.75);
  Focus(Other);
  EXPECT_EQ(Posted("price"), "2500.75");

  // Deleting back from an exponent leaves "1E": no number, no error.
  Focus(Step);
  Step->SetValue(1e20);
  Focus(Other);
  Focus(Step);
  ASSERT_EQ(Step->Text(), QStringLiteral("1E20"));
  Step->SetSelStart(4);
  gui_test::MessageBoxRecorder Boxes;
  Backspace(Step);
  Backspace(Step);
  EXPECT_TRUE(Boxes.Requests.empty());
  EXPECT_EQ(Step->Text(), QStringLiteral("1E"));
  EXPECT_TRUE(Step->Value().IsNull());
}

TEST_F(DBNumberEditTest, ButtonIsTheDropDownKind)
{
  // Every editor made in code or read has the drop-down button, Alt+Down by
  // default, hooked to the editor's layout.
  TDBNumberEditEh Made(Form);
  for (TDBNumberEditEh* E : {Price, Step, &Made}) {
    auto* B = dynamic_cast<TDropDownEditButtonEh*>(E->EditButton());
    ASSERT_NE(B, nullptr) << E->Name().toStdString();
    EXPECT_EQ(B->ShortCut(), AltDownShortCutEh);
  }
  // The description's visible button is laid out once the form is read.
  EXPECT_TRUE(Price->ButtonsBox()->Visible());
  EXPECT_GT(Price->ButtonsBox()->ButtonsWidth(), 0);
  EXPECT_FALSE(Step->ButtonsBox()->Visible());
  Step->EditButton()->SetVisible(true);
  EXPECT_TRUE(Step->ButtonsBox()->Visible());
  EXPECT_GT(Step->ButtonsBox()->ButtonsWidth(), 0);
}

TEST_F(DBNumberEditTest, CalculatorResultIsPosted)
{
  Focus(Price);
  gui_test::Key(Price, Qt::Key_Down, Qt::AltModifier);
  Application->ProcessMessages();
  ASSERT_TRUE(Price->CalculatorVisible());
  // Keys go to the calculator; the first Enter computes, the second accepts.
  gui_test::Type(Price, QStringLiteral("*2"));
  gui_test::Key(Price, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  Application->ProcessMessages();
  EXPECT_TRUE(Price->CalculatorVisible());
  gui_test::Key(Price, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  Application->ProcessMessages();
  EXPECT_FALSE(Price->CalculatorVisible());
  EXPECT_EQ(Price->Value().AsDouble(), 2469);
  Focus(Other);
  EXPECT_EQ(Posted("price"), "2469.00");

  // After an error the pick changes nothing.
  Focus(Price);
  gui_test::Key(Price, Qt::Key_Down, Qt::AltModifier);
  Application->ProcessMessages();
  ASSERT_TRUE(Price->CalculatorVisible());
  gui_test::Type(Price, QStringLiteral("/0="));
  gui_test::Key(Price, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  Application->ProcessMessages();
  EXPECT_FALSE(Price->CalculatorVisible());
  EXPECT_EQ(Price->Value().AsDouble(), 2469);
  // Esc closes without taking the value.
  gui_test::Key(Price, Qt::Key_Down, Qt::AltModifier);
  Application->ProcessMessages();
  gui_test::Type(Price, QStringLiteral("5"));
  gui_test::Key(Price, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
  Application->ProcessMessages();
  EXPECT_FALSE(Price->CalculatorVisible());
  EXPECT_EQ(Price->Value().AsDouble(), 2469);
  // The wheel turns the open calculator's number, not the editor's.
  gui_test::Key(Price, Qt::Key_Down, Qt::AltModifier);
  Application->ProcessMessages();
  ASSERT_TRUE(Price->CalculatorVisible());
  gui_test::Wheel(Price, 1);
  EXPECT_EQ(Price->Value().AsDouble(), 2469);
  gui_test::Key(Price, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  Application->ProcessMessages();
  EXPECT_FALSE(Price->CalculatorVisible());
  EXPECT_EQ(Price->Value().AsDouble(), 2470);
  // Leaving the editor closes the calculator without taking its value.
  gui_test::Key(Price, Qt::Key_Down, Qt::AltModifier);
  Application->ProcessMessages();
  ASSERT_TRUE(Price->CalculatorVisible());
  gui_test::Type(Price, QStringLiteral("7"));
  Focus(Other);
  EXPECT_FALSE(Price->CalculatorVisible());
  EXPECT_FALSE(Price->DroppedDown());
  EXPECT_EQ(Price->Value().AsDouble(), 2470);
}

// While the calculator takes the keys the editor shows no caret; it comes
// back however the calculator closes, and the editor's text stays as it was.
TEST_F(DBNumberEditTest, CaretHiddenWhileTheCalculatorIsOpen)
{
  ASSERT_GT(QGuiApplication::styleHints()->cursorFlashTime(), 0);
  // The record in edit: the editor's window takes keys and shows its caret.
  Items->Edit();
  Focus(Price);
  Price->SetSelLength(0);
  ASSERT_TRUE(gui_test::CaretBlinks(Price));
  const String Text = Price->Text();
  for (const int CloseKey : {Qt::Key_Escape, Qt::Key_Return}) {
    SCOPED_TRACE(CloseKey == Qt::Key_Escape ? "Esc" : "Enter");
    gui_test::Key(Price, Qt::Key_Down, Qt::AltModifier);
    Application->ProcessMessages();
    ASSERT_TRUE(Price->CalculatorVisible());
    EXPECT_FALSE(gui_test::CaretBlinks(Price));
    EXPECT_EQ(Price->Text(), Text);
    gui_test::Key(Price, CloseKey, Qt::NoModifier, QString(QChar(CloseKey == Qt::Key_Escape ? 27 : 13)));
    Application->ProcessMessages();
    ASSERT_FALSE(Price->CalculatorVisible());
    Price->SetSelLength(0);
    EXPECT_TRUE(gui_test::CaretBlinks(Price));
  }
  // Closed by the focus going away and coming back.
  gui_test::Key(Price, Qt::Key_Down, Qt::AltModifier);
  Application->ProcessMessages();
  ASSERT_TRUE(Price->CalculatorVisible());
  Focus(Other);
  EXPECT_FALSE(Price->CalculatorVisible());
  Focus(Price);
  Price->SetSelLength(0);
  EXPECT_TRUE(gui_test::CaretBlinks(Price));
}

TEST_F(DBNumberEditTest, CalculatorClosedByTheEditorEndsItsCall)
{
  std::vector<bool> Ends;
  Price->OnCloseUp = [&](TObject*, bool Accept) { Ends.push_back(Accept); };
  TPopupCalculatorFormEh* Calc = nullptr;
  Integer Owned = -1;
  // Each close ends the form's call once, not accepted, and leaves nothing
  // of the call behind.
  const auto ExpectEnded = [&] {
    EXPECT_FALSE(Price->CalculatorVisible());
    ASSERT_NE(Calc, nullptr);
    EXPECT_FALSE(Calc->Visible());
    EXPECT_FALSE(Calc->CallbackProc());
    EXPECT_EQ(Calc->SysParams(), nullptr);
    if (Owned < 0)
      Owned = Calc->ComponentCount();
    EXPECT_EQ(Calc->ComponentCount(), Owned);
  };
  Focus(Price);
  for (int Round = 0; Round < 3; ++Round) {
    gui_test::Key(Price, Qt::Key_Down, Qt::AltModifier);
    Application->ProcessMessages();
    ASSERT_TRUE(Price->CalculatorVisible());
    for (Integer I = 0; !Calc && I < Price->ComponentCount(); ++I)
      Calc = dynamic_cast<TPopupCalculatorFormEh*>(Price->Components(I));
    gui_test::Type(Price, QStringLiteral("9"));
    if (Round < 2) {
      gui_test::Key(Price, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
      Application->ProcessMessages();
      ExpectEnded();
      EXPECT_TRUE(Price->Focused());
    } else {
      // The focus moving away stays where it went.
      Focus(Other);
      ExpectEnded();
      EXPECT_TRUE(Other->Focused());
      EXPECT_FALSE(Price->Focused());
    }
  }
  EXPECT_EQ(Ends, std::vector<bool>(3, false));
  EXPECT_EQ(Price->Value().AsDouble(), 1234.5);
}

TEST_F(DBNumberEditTest, CurrencyEditFormat)
{
  Step->SetCurrency(true);
  EXPECT_EQ(Step->EditFormat(), QStringLiteral(",#.00"));
  Step->SetDisplayFormat(QStringLiteral("#,##0.000 'шт';-0.0"));
  EXPECT_EQ(Step->EditFormat(), QStringLiteral("#,##0.000"));
  Step->SetDisplayFormat(QStringLiteral("0.00E+00"));
  EXPECT_EQ(Step->EditFormat(), QStringLiteral("0.00"));
}

// Typed key by key and pasted through the clipboard, as people write
// numbers: a value reaches the server exactly, or the paste is refused
// whole with a beep and the old value stays.
TEST_F(DBNumberEditTest, TypedAndPastedNumbersReachTheServerExactly)
{
  enum TWay { Typed, Pasted };
  struct TCase {
    TWay Way;
    String Input;
    const char* Stored;   // nullptr: refused, 1234.50 stays
  };
  const TCase Cases[] = {
    {Typed, QStringLiteral(",5"), "0.50"},
    {Typed, QStringLiteral(".5"), "0.50"},
    {Typed, QStringLiteral("-,25"), "-0.25"},
    {Typed, QStringLiteral("1.5"), "1.50"},
    {Typed, QStringLiteral("\uFF11\uFF12,5"), "12.50"},   // full-width digits
    {Typed, QStringLiteral("\u0663"), "3.00"},              // an Arabic-Indic digit
    {Pasted, QStringLiteral("1.5"), "1.50"},
    {Pasted, QStringLiteral("1,234.56"), "1234.56"},
    {Pasted, QStringLiteral("1.234,56"), "1234.56"},
    {Pasted, QStringLiteral("\u22125"), "-5.00"},
    {Pasted, QStringLiteral("(100)"), "-100.00"},
    {Pasted, QStringLiteral(",5"), "0.50"},
    {Pasted, QStringLiteral(" 2\u00A0500,75\r\n"), "2500.75"},
    {Pasted, QStringLiteral("12abc34"), nullptr},
    {Pasted, QStringLiteral("1 234,56 руб."), nullptr},
  };
  int Beeps = 0;
  auto OldBeep = SetMessageBeepHook([&](UINT) { ++Beeps; });
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << (C.Way == Typed ? "typed '" : "pasted '") << C.Input.toStdString() << "'");
    Items->Edit();
    Items->FieldByName(QStringLiteral("price"))->SetAsFloat(1234.5);
    Items->Post();
    Focus(Price);
    Price->SelectAll();
    Beeps = 0;
    if (C.Way == Typed) {
      gui_test::Type(Price, C.Input);
    } else {
      Clipboard()->SetAsText(C.Input);
      gui_test::Key(Price, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    }
    EXPECT_EQ(Beeps, C.Stored || C.Way == Typed ? 0 : 1);
    Focus(Other);
    if (Items->State() == dsBrowse) {
      EXPECT_EQ(Db1("select price from ne_item where id = 1"), C.Stored ? C.Stored : "1234.50");
    } else {
      EXPECT_EQ(Posted("price"), C.Stored ? C.Stored : "1234.50");
    }
  }
  SetMessageBeepHook(OldBeep);

  // Text assigned from code that is no number says so, in Russian.
  try {
    Price->SetText(QStringLiteral("12abc34"));
    ADD_FAILURE() << "accepted";
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("В поле \"price\" должно быть число, а введено \"12abc34\"."));
  }
}

// A number past the editor's limit, or finer than its field takes, is
// refused on leaving with a message naming the limit, typed or pasted; the
// server keeps its value. Never clamped, never rounded.
TEST_F(DBNumberEditTest, ValuesPastALimitOrFinerThanTheFieldAreRefused)
{
  enum TWay { Typed, Pasted };
  struct TCase {
    TWay Way;
    Cardinal Places;
    const char* Input;
    const char* Stored;   // nullptr: refused, 5 stays
    String Message;       // the refusal of a typed number
  };
  const TCase Cases[] = {
    {Typed, 0, "101", nullptr, QStringLiteral("В поле \"qty\" число не больше 100, а введено \"101\".")},
    {Pasted, 0, "101", nullptr, QStringLiteral("В поле \"qty\" число не больше 100, а введено \"101\".")},
    {Pasted, 0, "99999999999", nullptr,
     QStringLiteral("В поле \"qty\" число не больше 100, а введено \"99999999999\".")},
    {Pasted, 0, "-5", nullptr, QStringLiteral("В поле \"qty\" число не меньше 0, а введено \"-5\".")},
    {Typed, 0, "100", "100", String()},
    // The default two decimals over an integer column.
    {Typed, 2, "1.5", nullptr, QStringLiteral("В поле \"qty\" должно быть целое число, а введено \"1,5\".")},
    {Typed, 2, "2,5", nullptr, QStringLiteral("В поле \"qty\" должно быть целое число, а введено \"2,5\".")},
    {Pasted, 2, "7,4", nullptr, QStringLiteral("В поле \"qty\" должно быть целое число, а введено \"7,4\".")},
    {Typed, 2, "7", "7", String()},
  };
  String Message;
  Application->OnException = [&](TObject*, const Exception& E) { Message = E.Message(); };
  int Beeps = 0;
  auto OldBeep = SetMessageBeepHook([&](UINT) { ++Beeps; });
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << (C.Way == Typed ? "typed '" : "pasted '") << C.Input << "' places "
                                    << C.Places);
    Items->Edit();
    Items->FieldByName(QStringLiteral("qty"))->SetAsInteger(5);
    Items->Post();
    Qty->SetDecimalPlaces(C.Places);
    Focus(Qty);
    Qty->SelectAll();
    Beeps = 0;
    Message.clear();
    if (C.Way == Typed) {
      gui_test::Type(Qty, QString::fromLatin1(C.Input));
    } else {
      Clipboard()->SetAsText(QString::fromLatin1(C.Input));
      gui_test::Key(Qty, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    }
    try {
      Focus(Other);
    } catch (const Exception& E) {
      Message = E.Message();
    }
    EXPECT_EQ(Message, C.Message);
    EXPECT_EQ(Beeps, 0);
    if (Items->State() != dsBrowse && C.Stored)
      Items->Post();
    else if (Items->State() != dsBrowse)
      Items->Cancel();
    EXPECT_EQ(Db1("select qty from ne_item where id = 1"), C.Stored ? C.Stored : "5");
  }
  SetMessageBeepHook(OldBeep);
  Application->OnException = nullptr;
}

// A number beyond what the field holds is refused on leaving with a Russian
// message naming the field; the server keeps its value.
TEST_F(DBNumberEditTest, NumbersBeyondTheFieldAreRefusedInRussian)
{
  std::vector<String> Errors;
  Application->OnException = [&](TObject*, const Exception& E) { Errors.push_back(E.Message()); };
  struct TCase {
    TDBNumberEditEh* Edit;
    const char* Typed;
    const char* Column;
    const char* Kept;
  };
  const TCase Cases[] = {
    {Price, "99999999999999", "price", "1234.50"},      // 14 digits, numeric(15,2) holds 13
    {Price, "-10000000000000", "price", "1234.50"},
    {Qty, "99999999999", "qty", "5"},                    // beyond int4
  };
  // Without the editor's own limits, the field's range is what is left.
  Qty->SetMinValue(0);
  Qty->SetMaxValue(0);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Typed);
    Errors.clear();
    Focus(C.Edit);
    C.Edit->SelectAll();
    gui_test::Type(C.Edit, QString::fromLatin1(C.Typed));
    try {
      Focus(Other);
    } catch (const Exception& E) {
      Errors.push_back(E.Message());   // what the message loop would show
    }
    ASSERT_FALSE(Errors.empty()) << "refused";
    for (const String& E : Errors) {
      EXPECT_TRUE(E.contains(QStringLiteral("не помещается в поле \"%1\"").arg(QString::fromLatin1(C.Column))))
        << E.toStdString();
    }
    if (Items->State() != dsBrowse)
      Items->Cancel();
    EXPECT_EQ(Db1(std::string("select ") + C.Column + " from ne_item where id = 1"), C.Kept);
  }
  Application->OnException = nullptr;
}

// One rule for every number a person enters, typed key by key or pasted: the
// whole text is read when the box is left; what the field holds is stored
// exactly, anything else is refused with the message naming the box and the
// limit, the text left as typed and the server's value kept.
TEST_F(DBNumberEditTest, TypedOrPastedEachNumberIsStoredExactlyOrRefused)
{
  enum TWay { Typed, Pasted };
  struct TCase {
    TWay Way;
    const char* Column;   // price numeric(15,2); qty integer 0..100; rate numeric(15,4)
    String Input;
    const char* Stored;   // nullptr: refused
    String Message;
  };
  const auto Msg = [](const char* Text) { return QString::fromUtf8(Text); };
  const TCase Cases[] = {
    {Typed, "qty", QStringLiteral("-5"), nullptr, Msg("В поле \"qty\" число не меньше 0, а введено \"-5\".")},
    {Typed, "qty", QStringLiteral("-"), nullptr, Msg("В поле \"qty\" должно быть число, а введено \"-\".")},
    {Typed, "price", QStringLiteral("-"), nullptr, Msg("В поле \"price\" должно быть число, а введено \"-\".")},
    {Typed, "price", QStringLiteral("-0.01"), "-0.01", String()},
    {Pasted, "qty", QStringLiteral("-"), nullptr, Msg("В поле \"qty\" должно быть число, а введено \"-\".")},
    {Typed, "price", QStringLiteral("1.005"), nullptr,
     Msg("В поле \"price\" не больше 2 знаков после запятой, а введено \"1,005\".")},
    {Pasted, "price", QStringLiteral("1.005"), nullptr,
     Msg("В поле \"price\" не больше 2 знаков после запятой, а введено \"1.005\".")},
    {Typed, "qty", QStringLiteral("100.001"), nullptr, Msg("В поле \"qty\" число не больше 100, а введено \"100,001\".")},
    {Pasted, "qty", QStringLiteral("100.001"), nullptr, Msg("В поле \"qty\" число не больше 100, а введено \"100.001\".")},
    {Typed, "qty", QStringLiteral("1e20"), nullptr, Msg("В поле \"qty\" число не больше 100, а введено \"1e20\".")},
    {Typed, "price", QStringLiteral("1e20"), nullptr,
     Msg("Число \"1e20\" не помещается в поле \"price\" (можно от -9999999999999,99 до 9999999999999,99).")},
    {Pasted, "price", QStringLiteral("1e20"), nullptr,
     Msg("Число \"1e20\" не помещается в поле \"price\" (можно от -9999999999999,99 до 9999999999999,99).")},
    {Typed, "price", QStringLiteral("1e2"), "100.00", String()},
    {Typed, "rate", QStringLiteral("1,00005"), nullptr,
     Msg("В поле \"rate\" не больше 4 знаков после запятой, а введено \"1,00005\".")},
    {Pasted, "rate", QStringLiteral("1,00005"), nullptr,
     Msg("В поле \"rate\" не больше 4 знаков после запятой, а введено \"1,00005\".")},
    {Typed, "rate", QStringLiteral("1,0005"), "1.0005", String()},
    {Typed, "price", QStringLiteral("1 234,50"), "1234.50", String()},
    {Typed, "price", QStringLiteral("1\u00A0234,50"), "1234.50", String()},
    {Typed, "price", QStringLiteral("1\u202F234,50"), "1234.50", String()},
    {Pasted, "price", QStringLiteral("1 234,50"), "1234.50", String()},
    {Pasted, "price", QStringLiteral("1\u00A0234,50"), "1234.50", String()},
    {Pasted, "price", QStringLiteral("1\u202F234,50"), "1234.50", String()},
    {Typed, "price", QStringLiteral("\u22125"), "-5.00", String()},
    {Pasted, "price", QStringLiteral("\u22125"), "-5.00", String()},
    {Typed, "qty", QStringLiteral("\u22125"), nullptr, Msg("В поле \"qty\" число не меньше 0, а введено \"\u22125\".")},
    {Pasted, "qty", QStringLiteral("01.02.2024"), nullptr,
     Msg("В поле \"qty\" должно быть число, а введено \"01.02.2024\".")},
  };
  const std::map<std::string, std::pair<TDBNumberEditEh*, const char*>> Boxes = {
    {"price", {Price, "1234.50"}}, {"qty", {Qty, "5"}}, {"rate", {Rate, "1.5000"}}};
  String Message;
  Application->OnException = [&](TObject*, const Exception& E) { Message = E.Message(); };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << (C.Way == Typed ? "typed '" : "pasted '") << C.Input.toStdString() << "' into "
                                    << C.Column);
    TDBNumberEditEh* Box = Boxes.at(C.Column).first;
    const char* Old = Boxes.at(C.Column).second;
    Items->Edit();
    Items->FieldByName(QStringLiteral("price"))->SetAsFloat(1234.5);
    Items->FieldByName(QStringLiteral("qty"))->SetAsInteger(5);
    Items->FieldByName(QStringLiteral("rate"))->SetAsFloat(1.5);
    Items->Post();
    Focus(Box);
    Box->SelectAll();
    if (C.Way == Typed) {
      gui_test::Type(Box, C.Input);
    } else {
      Clipboard()->SetAsText(C.Input);
      gui_test::Key(Box, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    }
    const String Shown = Box->Text();
    Message.clear();
    try {
      Focus(Other);
    } catch (const Exception& E) {
      Message = E.Message();
    }
    EXPECT_EQ(Message.toStdString(), C.Message.toStdString());
    if (!C.Stored) {
      EXPECT_EQ(Box->Text().toStdString(), Shown.toStdString()) << "the text stays for mending";
      EXPECT_TRUE(Box->Focused());
      Items->Cancel();
      EXPECT_EQ(Db1(std::string("select ") + C.Column + " from ne_item where id = 1"), Old);
      continue;
    }
    if (Items->State() != dsBrowse)
      Items->Post();
    EXPECT_EQ(Db1(std::string("select ") + C.Column + " from ne_item where id = 1"), C.Stored);
  }
  Application->OnException = nullptr;
}
