// EditorPropertiesTest.cpp: form descriptions that set every published
// property of each text editor (and the style and activation names of the
// other editors and the drop-down form) load and are written back with the
// same settings; the parts left out of StyleElements keep their own colours;
// the editors answer for their data link and refresh their button faces on a
// system colour change.
#include "gridlib/editors/CalculatorEh.h"
#include "gridlib/editors/DBCtrlsEh.h"
#include "gridlib/editors/DBRichEditEh.h"
#include "gridlib/editors/DropDownFormEh.h"

#include "platform/data/DB.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/Themes.h"
#include "platform/rtl/ScopeExit.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QSet>

namespace {

// The root of the descriptions: one handler for each kind of editor event.
class TPropsFormEh : public TForm {
  VELMORA_CLASS(TPropsFormEh)
public:
  using TForm::TForm;
  void Flag(TObject*, bool&) {}
  void ButtonDown(TObject*, bool, bool&, bool&) {}
  void ImageIndex(TObject*, Integer&) {}
  void OpenForm(TControl*, TEditButtonEh*, TCustomForm*&, TDynVarsEh*) {}
  void CloseForm(TControl*, TEditButtonEh*, bool, TCustomForm*, TDynVarsEh*) {}
  void FieldData(TObject*, Variant&, bool&) {}
  void CloseUp(TObject*, bool) {}
  void Notify(TObject*) {}
  void ItemImage(TObject*, Integer, Integer&) {}
  void NotInList(TObject*, const String&, bool&) {}
  void DragDrop(TObject*, TObject*, Integer, Integer) {}
  void DragOver(TObject*, TObject*, Integer, Integer, TDragState, bool&) {}
  void EndDrag(TObject*, TObject*, Integer, Integer) {}
  void StartDrag(TObject*, TDragObject*&) {}
  void Gesture(TObject*, const TGestureEventInfo&, bool&) {}
  void MouseActivate(TObject*, TMouseButton, TShiftState, Integer, Integer, Integer, TMouseActivate&) {}
  void ContextPopup(TObject*, TPoint, bool&) {}
};

// A drop-down form read from a description of its own.
class TPropsDropFormEh : public TCustomDropDownFormEh {
  VELMORA_CLASS(TPropsDropFormEh)
public:
  explicit TPropsDropFormEh(TComponent* AOwner) : TCustomDropDownFormEh(AOwner, 0) {}
  void InitForm(TCustomDropDownFormEh*, TDynVarsEh*) {}
  void ReturnParams(TCustomDropDownFormEh*, TDynVarsEh*) {}
};

void RegisterPropsForm()
{
  RegisterDBCtrlsEhClasses();
  RegisterDBCtrlsEhNumberEditClasses();
  RegisterDBCtrlsEhDateTimeEditClasses();
  RegisterDBCtrlsEhComboBoxClasses();
  RegisterDBCtrlsEhImageClasses();
  RegisterDBRichEditEhClasses();
  RegisterCalculatorEhClasses();
  RegisterDBClasses();
  RegisterClassInfo<TPropsDropFormEh, TCustomDropDownFormEh>("TPropsDropFormEh")
    .Handler("InitForm", &TPropsDropFormEh::InitForm)
    .Handler("ReturnParams", &TPropsDropFormEh::ReturnParams);
  RegisterClassInfo<TPropsFormEh, TForm>("TPropsFormEh")
    .Handler("Flag", &TPropsFormEh::Flag)
    .Handler("ButtonDown", &TPropsFormEh::ButtonDown)
    .Handler("ImageIndex", &TPropsFormEh::ImageIndex)
    .Handler("OpenForm", &TPropsFormEh::OpenForm)
    .Handler("CloseForm", &TPropsFormEh::CloseForm)
    .Handler("FieldData", &TPropsFormEh::FieldData)
    .Handler("CloseUp", &TPropsFormEh::CloseUp)
    .Handler("Notify", &TPropsFormEh::Notify)
    .Handler("ItemImage", &TPropsFormEh::ItemImage)
    .Handler("NotInList", &TPropsFormEh::NotInList)
    .Handler("DragDrop", &TPropsFormEh::DragDrop)
    .Handler("DragOver", &TPropsFormEh::DragOver)
    .Handler("EndDrag", &TPropsFormEh::EndDrag)
    .Handler("StartDrag", &TPropsFormEh::StartDrag)
    .Handler("Gesture", &TPropsFormEh::Gesture)
    .Handler("MouseActivate", &TPropsFormEh::MouseActivate)
    .Handler("ContextPopup", &TPropsFormEh::ContextPopup);
}

// The settings every editor of the family publishes.
const char* const SharedSettings = R"(    AlwaysShowBorder = True
    AutoSize = False
    ControlLabel.Caption = 'Сумма'
    ControlLabel.Visible = True
    ControlLabelLocation.Spacing = 5
    ControlLabelLocation.Position = lpLeftCenterEh
    DynProps = <
      item
        Name = 'Склад'
      end>
    EditButtons = <
      item
        Style = ebsEllipsisEh
      end>
    EmptyDataInfo.Text = 'нет данных'
    Flat = True
    HighlightRequired = True
    Images = ImageList1
    MRUList.Active = True
    MRUList.Rows = 9
    ShowHint = True
    StyleElements = [seFont, seBorder]
    Tooltips = True
    OnCheckDrawRequiredState = Flag
    OnCloseDropDownForm = CloseForm
    OnGetImageIndex = ImageIndex
    OnOpenDropDownForm = OpenForm
    OnUpdateData = Flag
    BiDiMode = bdRightToLeft
    ParentBiDiMode = False
    Constraints.MaxHeight = 60
    Constraints.MinWidth = 40
    DragCursor = crHandPoint
    DragKind = dkDock
    DragMode = dmAutomatic
    ImeMode = imDisable
    ImeName = 'Русская'
    Touch.InteractiveGestures = [igZoom, igPan]
    OnDragDrop = DragDrop
    OnDragOver = DragOver
    OnEndDock = EndDrag
    OnEndDrag = EndDrag
    OnGesture = Gesture
    OnStartDock = StartDrag
    OnStartDrag = StartDrag
    BevelEdges = [beLeft, beBottom]
    BevelInner = bvLowered
    BevelKind = bkFlat
    BevelOuter = bvNone
    OnContextPopup = ContextPopup
)";

struct EditorCase {
  const char* Class;
  // Settings of a data-bound editor and of one that holds its own value.
  const char* Bound;
  const char* Own;
};

const EditorCase Cases[] = {
  {"TDBEditEh",
   "    Alignment = taRightJustify\n    DataField = 's_name'\n    DataSource = DataSource1\n"
   "    ReadOnly = True\n    WantReturns = True\n    WantTabs = True\n    WordWrap = True\n"
   "    EditButton.Style = ebsPlusEh\n    OnButtonClick = Flag\n    OnButtonDown = ButtonDown\n"
   "    OnGetFieldData = FieldData\n    EditMask = '000;1;_'\n",
   "    MaxLength = 40\n    PasswordChar = '*'\n    Text = 'Кладовщик'\n"},
  {"TDBNumberEditEh",
   "    Alignment = taCenter\n    DataField = 'n_qty'\n    DataSource = DataSource1\n    ReadOnly = True\n"
   "    currency = True\n    DecimalPlaces = 3\n    DisplayFormat = '0.000'\n    Increment = 2.500000000000000000\n"
   "    MaxValue = 100.000000000000000000\n    MinValue = -5.000000000000000000\n"
   "    EditButton.Style = ebsUpDownEh\n    OnButtonClick = Flag\n    OnButtonDown = ButtonDown\n"
   "    OnCloseUp = CloseUp\n    OnDropDown = Notify\n",
   "    MaxLength = 40\n    PasswordChar = '#'\n    Value = 12.500000000000000000\n"},
  {"TDBDateTimeEditEh",
   "    Alignment = taRightJustify\n    DataField = 'd_made'\n    DataSource = DataSource1\n    ReadOnly = True\n"
   "    Kind = dtkDateTimeEh\n    EditButton.Style = ebsUpDownEh\n    OnButtonClick = Flag\n"
   "    OnButtonDown = ButtonDown\n    OnCloseUp = CloseUp\n    OnDropDown = Notify\n",
   "    EditFormat = 'DD.MM.YYYY'\n    MaxLength = 40\n    Value = 45366d\n"},
  {"TDBComboBoxEh",
   "    Alignment = taCenter\n    DataField = 's_code'\n    DataSource = DataSource1\n    ReadOnly = True\n"
   "    WordWrap = True\n    CaseInsensitiveTextSearch = False\n    DropDownBox.Rows = 12\n"
   "    Items.Strings = (\n      'Сталь'\n      'Медь')\n    KeyItems.Strings = (\n      'S'\n      'C')\n"
   "    LimitTextToListValues = True\n    EditButton.Style = ebsGlyphEh\n    OnButtonClick = Flag\n"
   "    OnButtonDown = ButtonDown\n    OnCloseUp = CloseUp\n    OnDropDown = Notify\n"
   "    OnGetItemImageIndex = ItemImage\n    OnNotInList = NotInList\n    EditMask = '>LLLL;1;_'\n",
   "    MaxLength = 40\n    Text = 'Латунь'\n"},
};

String Description(const EditorCase& C)
{
  String Text = QStringLiteral("object PropsForm: TPropsFormEh\n  Left = 0\n  Top = 0\n  Caption = 'Свойства'\n"
                               "  object ImageList1: TImageList\n  end\n"
                               "  object DataSource1: TDataSource\n  end\n");
  for (const auto& [Name, Own] : {std::pair{"Bound", C.Bound}, std::pair{"Own", C.Own}})
    Text += QStringLiteral("  object %1: %2\n").arg(QString::fromLatin1(Name), QString::fromLatin1(C.Class)) +
            QString::fromUtf8(SharedSettings) + QString::fromUtf8(Own) + QStringLiteral("  end\n");
  return Text + QStringLiteral("end\n");
}

// The lines of one child's block, without its first and last line.
QStringList Block(const String& Text, const String& Name)
{
  const QStringList Lines = Text.split(QLatin1Char('\n'));
  QStringList Result;
  bool In = false;
  for (const String& L : Lines) {
    if (L.startsWith(QStringLiteral("  object %1:").arg(Name))) {
      In = true;
      continue;
    }
    if (In && L == QStringLiteral("  end"))
      break;
    if (In)
      Result << L;
  }
  return Result;
}

// The names of the published properties the library's own classes of Class
// register, down to the editor base.
QStringList LibraryProperties(TClass Class)
{
  QStringList Names;
  for (TClass C = Class; C; C = C->Parent) {
    for (const TPropInfo& P : C->OwnProps)
      if (!Names.contains(P.Name))
        Names << P.Name;
    if (C == TCustomDBEditEh::StaticClass())
      break;
  }
  return Names;
}

// One editor of each data-aware kind, owned by a form.
struct EveryEditor {
  explicit EveryEditor(TComponent* Owner)
    : Edit(new TDBEditEh(Owner)), Number(new TDBNumberEditEh(Owner)), Date(new TDBDateTimeEditEh(Owner)),
      Combo(new TDBComboBoxEh(Owner)), Check(new TDBCheckBoxEh(Owner)), Image(new TDBImageEh(Owner)),
      Rich(new TDBRichEditEh(Owner))
  {
  }
  std::vector<TControl*> All() const { return {Edit, Number, Date, Combo, Check, Image, Rich}; }
  TDBEditEh* Edit;
  TDBNumberEditEh* Number;
  TDBDateTimeEditEh* Date;
  TDBComboBoxEh* Combo;
  TDBCheckBoxEh* Check;
  TDBImageEh* Image;
  TDBRichEditEh* Rich;
};

class EditorProperties : public gui_test::GuiTest {
protected:
  static void SetUpTestSuite() { RegisterPropsForm(); }
  String ReadAndWrite(const String& Text)
  {
    auto Form = std::make_unique<TPropsFormEh>(nullptr);
    ReadComponentFromText(Text, Form.get());
    return WriteComponentToText(Form.get());
  }
};

} // namespace

TEST_F(EditorProperties, EveryPublishedPropertyLoadsAndIsWrittenBack)
{
  for (const EditorCase& C : Cases) {
    SCOPED_TRACE(C.Class);
    const String Text = Description(C);
    String Written;
    ASSERT_NO_THROW(Written = ReadAndWrite(Text)) << Text.toStdString();
    QStringList AllWritten;
    for (const char* Name : {"Bound", "Own"}) {
      SCOPED_TRACE(Name);
      const QStringList Wanted = Block(Text, QString::fromLatin1(Name));
      const QStringList Got = Block(Written, QString::fromLatin1(Name));
      for (const String& L : Wanted)
        EXPECT_TRUE(Got.contains(L)) << "not written back: " << L.toStdString() << "\nwritten:\n"
                                     << Got.join(QLatin1Char('\n')).toStdString();
      AllWritten << Got;
    }
    EXPECT_EQ(ReadAndWrite(Written).toStdString(), Written.toStdString()) << "a written description reads back the same";
    // Every property the editor publishes was set by one of the two, but
    // for a switch that is never written (read in the next test).
    for (const String& Name : LibraryProperties(GetClass(QString::fromLatin1(C.Class)))) {
      if (Name == QStringLiteral("LimitTextToListValuesStored"))
        continue;
      const bool Set = std::any_of(AllWritten.begin(), AllWritten.end(), [&](const String& L) {
        const String T = L.trimmed();
        return T.startsWith(Name + QStringLiteral(" =")) || T.startsWith(Name + QLatin1Char('.'));
      });
      EXPECT_TRUE(Set) << "never set: " << Name.toStdString();
    }
  }
}

// The editors have the same published list: a property one publishes and
// another lacks is a drift, unless the family leaves it out on purpose.
TEST_F(EditorProperties, TheEditorsShareOneList)
{
  const QStringList Plain = LibraryProperties(TDBEditEh::StaticClass());
  const QSet<String> LeftOut = {QStringLiteral("Text"), QStringLiteral("EditMask"), QStringLiteral("WordWrap"),
                                QStringLiteral("WantReturns"), QStringLiteral("WantTabs"),
                                QStringLiteral("PasswordChar"), QStringLiteral("OnGetFieldData")};
  for (TClass Class : {TDBNumberEditEh::StaticClass(), TDBDateTimeEditEh::StaticClass(),
                       TDBComboBoxEh::StaticClass()}) {
    SCOPED_TRACE(Class->Name.toStdString());
    const QStringList Own = LibraryProperties(Class);
    for (const String& Name : Plain)
      if (!LeftOut.contains(Name)) {
        EXPECT_TRUE(Own.contains(Name)) << Name.toStdString();
      }
  }
}

// Each data-aware editor tells whoever asks which data link it has.
TEST_F(EditorProperties, EveryDataAwareEditorAnswersForItsDataLink)
{
  TForm Form(nullptr, 0);
  auto Link = [](TControl* C) { return reinterpret_cast<TFieldDataLinkEh*>(C->Perform(CM_GETDATALINK, 0, 0)); };
  const EveryEditor E(&Form);
  EXPECT_EQ(Link(E.Edit), E.Edit->DataLink());
  EXPECT_EQ(Link(E.Number), E.Number->DataLink());
  EXPECT_EQ(Link(E.Date), E.Date->DataLink());
  EXPECT_EQ(Link(E.Combo), E.Combo->DataLink());
  EXPECT_EQ(Link(E.Check), E.Check->DataLink());
  EXPECT_EQ(Link(E.Image), E.Image->DataLink());
  EXPECT_EQ(Link(E.Rich), E.Rich->DataLink());
  for (TControl* C : E.All())
    EXPECT_NE(Link(C), nullptr) << C->ClassName().toStdString();
}

// A system colour change empties the cache of painted button faces, so that
// the buttons are painted again in the new colours.
TEST_F(EditorProperties, SystemColourChangeDropsTheCachedButtonFaces)
{
  const bool Was = UseButtonsBitmapCacheEh();
  SetUseButtonsBitmapCacheEh(true);
  TForm Form(nullptr, 0);
  auto* Edit = new TDBNumberEditEh(&Form);
  Edit->SetParent(&Form);
  auto* Image = new TDBImageEh(&Form);
  Image->SetParent(&Form);
  for (TControl* C : std::initializer_list<TControl*>{Edit, Image}) {
    TButtonBitmapInfoEh Key;
    Key.Size = TSize{16, 16};
    ButtonsBitmapCacheEh()->GetButtonBitmap(Key);
    ASSERT_GT(ButtonsBitmapCacheEh()->Count(), 0);
    C->Perform(CM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(ButtonsBitmapCacheEh()->Count(), 0) << C->ClassName().toStdString();
  }
  SetUseButtonsBitmapCacheEh(Was);
}

// The names the check box, the rich-text and image editors, the caption
// label and the placeholders publish beside the text editors' list. Written
// is what the description reads back as when it differs: a name that is
// never stored shows in what it governs (the rich-text editor's lines come
// from its field and are read but never written).
TEST_F(EditorProperties, StyleAndActivationNamesLoadAndAreWrittenBack)
{
  struct NameCase {
    const char* Class;
    const char* Settings;
    const char* Written;
  };
  const NameCase Cases[] = {
    {"TDBCheckBoxEh", "    StyleElements = [seClient]\n", nullptr},
    {"TDBRichEditEh",
     "    Alignment = taCenter\n    BorderStyle = bsNone\n    HideScrollBars = False\n    HideSelection = False\n"
     "    MaxLength = 500\n    PlainText = True\n    ScrollBars = ssVertical\n    StyleElements = [seFont, seBorder]\n"
     "    WantReturns = False\n    WantTabs = True\n    WordWrap = False\n    OnChange = Notify\n"
     "    OnSelectionChange = Notify\n",
     nullptr},
    {"TDBRichEditEh", "    Lines.Strings = (\n      'Текст')\n", ""},
    {"TDBImageEh", "    StyleElements = []\n", nullptr},
    {"TDBNumberEditEh", "    StyleElements = [seBorder]\n", nullptr},
    {"TDBEditEh", "    ControlLabel.StyleElements = [seFont]\n    ControlLabel.OnMouseActivate = MouseActivate\n",
     nullptr},
    {"TDBEditEh", "    Alignment = taCenter\n    EmptyDataInfo.AlignmentIsStored = True\n",
     "    Alignment = taCenter\n    EmptyDataInfo.Alignment = taCenter\n"},
    {"TDBComboBoxEh", "    KeyItems.Strings = (\n      'S')\n    LimitTextToListValuesStored = True\n",
     "    KeyItems.Strings = (\n      'S')\n    LimitTextToListValues = True\n"},
  };
  for (const NameCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Class) + "\n" + C.Settings);
    const String Text = QStringLiteral("object PropsForm: TPropsFormEh\n  object Own: %1\n").arg(QString::fromLatin1(C.Class)) +
                        QString::fromUtf8(C.Settings) + QStringLiteral("  end\nend\n");
    String Written;
    ASSERT_NO_THROW(Written = ReadAndWrite(Text));
    const QStringList Got = Block(Written, QStringLiteral("Own"));
    const QStringList Wanted =
        QString::fromUtf8(C.Written ? C.Written : C.Settings).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const String& L : Wanted)
      EXPECT_TRUE(Got.contains(L)) << "not written back: " << L.toStdString() << "\nwritten:\n"
                                   << Got.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ReadAndWrite(Written).toStdString(), Written.toStdString()) << "a written description reads back the same";
  }
}

// A drop-down form's description binds its elements and its two events.
TEST_F(EditorProperties, DropDownFormElementsAndEventsLoadAndAreWrittenBack)
{
  const String Text = QStringLiteral("object PropsDropForm: TPropsDropFormEh\n"
                                     "  FormElements = [ddfeRightGripEh, ddfeSizingBarEh]\n"
                                     "  OnInitForm = InitForm\n"
                                     "  OnReturnParams = ReturnParams\n"
                                     "end\n");
  auto Form = std::make_unique<TPropsDropFormEh>(nullptr);
  ASSERT_NO_THROW(ReadComponentFromText(Text, Form.get()));
  EXPECT_EQ(Form->FormElements(), (TDropDownFormElementsEh{ddfeRightGripEh, ddfeSizingBarEh}));
  EXPECT_TRUE(bool(Form->OnInitForm));
  EXPECT_TRUE(bool(Form->OnReturnParams));
  const String Written = WriteComponentToText(Form.get());
  for (const String& L : Text.split(QLatin1Char('\n')).mid(1, 3))
    EXPECT_TRUE(Written.split(QLatin1Char('\n')).contains(L)) << L.toStdString() << "\n" << Written.toStdString();
  // All four elements are the default, which is not written.
  Form->SetFormElements({ddfeLeftGripEh, ddfeRightGripEh, ddfeCloseButtonEh, ddfeSizingBarEh});
  EXPECT_FALSE(WriteComponentToText(Form.get()).contains(QStringLiteral("FormElements")));
}

// A rich-text editor bound to no field keeps its own text in the form
// description (as RTF; its lines are never written), formatting included;
// one bound to a field leaves its text to the field.
TEST_F(EditorProperties, RichEditOfNoFieldKeepsItsTextInTheDescription)
{
  const String Text = QStringLiteral("object PropsForm: TPropsFormEh\n  object Own: TDBRichEditEh\n"
                                     "    Lines.Strings = (\n      'Текст'\n      'вторая строка')\n  end\nend\n");
  const String Written = ReadAndWrite(Text);
  const QStringList Got = Block(Written, QStringLiteral("Own"));
  EXPECT_TRUE(std::any_of(Got.begin(), Got.end(), [](const String& L) { return L.trimmed().startsWith(QStringLiteral("RtfText =")); }))
      << Written.toStdString();
  EXPECT_FALSE(Written.contains(QStringLiteral("Lines.Strings")));
  EXPECT_EQ(ReadAndWrite(Written).toStdString(), Written.toStdString()) << "a written description reads back the same";

  auto Form = std::make_unique<TPropsFormEh>(nullptr);
  ReadComponentFromText(Written, Form.get());
  auto* Own = dynamic_cast<TDBRichEditEh*>(Form->FindComponent(QStringLiteral("Own")));
  ASSERT_NE(Own, nullptr);
  EXPECT_EQ(Own->Lines()->Text().trimmed(), QStringLiteral("Текст\r\nвторая строка"));

  Own->SetDataField(QStringLiteral("note"));
  EXPECT_FALSE(WriteComponentToText(Form.get()).contains(QStringLiteral("RtfText")));
}

// Under a custom style the editor paints its text, while it does not edit,
// in the style's colours; a part left out of StyleElements keeps the
// editor's own Color or Font colour.
TEST_F(EditorProperties, PartsLeftOutOfStyleElementsKeepTheirOwnColours)
{
  ASSERT_TRUE(TStyleManager::TrySetStyle(QStringLiteral("Graphite"), false));
  ScopeExit PlainAgain([] { TStyleManager::TrySetStyle(QStringLiteral("Windows"), false); });
  const QColor StyleBack(0x2B, 0x2B, 0x2B), StyleText(0xE6, 0xE6, 0xE6);
  const QColor OwnBack(255, 255, 0), OwnText(0, 0, 128);
  struct ColourCase {
    const char* Name;
    TStyleElements Elements;
    QColor Back, Text;
  };
  const ColourCase Cases[] = {
    {"all", AllStyleElements, StyleBack, StyleText},
    {"no client", {seFont, seBorder}, OwnBack, StyleText},
    {"no font", {seClient, seBorder}, StyleBack, OwnText},
    {"none", {}, OwnBack, OwnText},
  };
  TForm Form(nullptr, 0);
  Form.SetBounds(0, 0, 300, 120);
  auto* Focused = new TEdit(&Form);
  Focused->SetParent(&Form);
  Focused->SetBounds(8, 70, 100, 21);
  auto* Edit = new TDBEditEh(&Form);
  Edit->SetParent(&Form);
  Edit->SetBounds(8, 8, 200, 24);
  Edit->SetColor(clYellow);
  Edit->Font()->SetColor(clNavy);
  Edit->Font()->SetSize(14);
  Edit->SetText(QStringLiteral("Сталь"));
  Form.Show();
  Focused->SetFocus();
  const auto Near = [](QRgb P, const QColor& C) {
    return std::abs(qRed(P) - C.red()) + std::abs(qGreen(P) - C.green()) + std::abs(qBlue(P) - C.blue()) < 60;
  };
  for (const ColourCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Edit->SetStyleElements(C.Elements);
    Edit->Repaint();
    TBitmap Shot(Edit->Width(), Edit->Height());
    Edit->PaintTo(Shot.Canvas()->Handle(), 0, 0);
    const QImage I = Shot.Image().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(Near(I.pixel(I.width() - 12, I.height() / 2), C.Back)) << std::hex << I.pixel(I.width() - 12, I.height() / 2);
    Integer TextPixels = 0;
    for (Integer Y = 2; Y < I.height() - 2; ++Y)
      for (Integer X = 2; X < I.width() / 2; ++X)
        if (Near(I.pixel(X, Y), C.Text))
          ++TextPixels;
    EXPECT_GT(TextPixels, 5) << "the text in the expected colour";
  }
}

// A right click asks every editor's OnContextPopup once, with the client
// point; Handled keeps the editor's own menu and PopupMenu shut. A menu
// asked for from the keyboard gives (-1, -1). An edit box hears the window
// system's request on the press: the release asks no more.
TEST_F(EditorProperties, EveryEditorAsksItsContextPopupEvent)
{
  TForm Form(nullptr, 0);
  Form.SetBounds(0, 0, 500, 420);
  auto* Menu = new TPopupMenu(&Form);
  const EveryEditor E(&Form);
  const std::vector<TControl*> Controls = E.All();
  Integer Top = 30;
  for (TControl* C : Controls) {
    C->SetParent(&Form);
    C->SetBounds(120, Top, 150, C == E.Image || C == E.Rich ? 60 : 24);
    C->SetPopupMenu(Menu);
    Top += C->Height() + 10;
  }
  E.Edit->ControlLabel()->SetCaption(QStringLiteral("Сумма"));
  E.Edit->ControlLabel()->SetVisible(true);
  Form.Show();
  QApplication::setActiveWindow(Form.Widget());
  QCoreApplication::processEvents();

  std::vector<TPoint> Asked;
  TContextPopupEvent Record = [&](TObject*, TPoint MousePos, bool& Handled) {
    Asked.push_back(MousePos);
    Handled = true;
  };
  std::vector<TControl*> All = Controls;
  All.push_back(E.Edit->ControlLabel());
  for (TControl* C : All) {
    SCOPED_TRACE(C->ClassName().toStdString());
    C->OnContextPopup = Record;
    Asked.clear();
    gui_test::Click(C, QPoint(7, 6), Qt::RightButton);
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].X, 7);
    EXPECT_EQ(Asked[0].Y, 6);
    C->OnContextPopup = nullptr;
  }

  // The edit boxes' own menus come from the window system's request.
  for (TWinControl* C : std::initializer_list<TWinControl*>{E.Edit, E.Number, E.Date, E.Combo, E.Rich}) {
    SCOPED_TRACE(C->ClassName().toStdString());
    C->OnContextPopup = Record;
    QWidget* W = C->Widget();
    QPoint At(9, 8);
    if (QWidget* Inner = W->childAt(At)) {
      At = Inner->mapFrom(W, At);
      W = Inner;
    }
    Asked.clear();
    QMouseEvent Press(QEvent::MouseButtonPress, QPointF(At), W->mapToGlobal(QPointF(At)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(W, &Press);
    QContextMenuEvent Ask(QContextMenuEvent::Mouse, At, W->mapToGlobal(At));
    QCoreApplication::sendEvent(W, &Ask);
    QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(At), W->mapToGlobal(QPointF(At)), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(W, &Release);
    EXPECT_EQ(Asked.size(), 1u);
    Asked.clear();
    QContextMenuEvent Keyboard(QContextMenuEvent::Keyboard, QPoint(0, 0), W->mapToGlobal(QPoint(0, 0)));
    QCoreApplication::sendEvent(W, &Keyboard);
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].X, -1);
    EXPECT_EQ(Asked[0].Y, -1);
    C->OnContextPopup = nullptr;
  }
}

// The check box takes its action's caption, enabled state, hint and
// visibility, follows their changes and runs the action when clicked
// without an OnClick of its own; a box of its own value follows the
// action's check.
TEST_F(EditorProperties, CheckBoxFollowsItsActionAndRunsIt)
{
  TForm Form(nullptr, 0);
  auto* Action = new TAction(&Form);
  Action->SetCaption(QStringLiteral("Учитывать брак"));
  Action->SetHint(QStringLiteral("Брак идёт в расход"));
  Action->SetChecked(true);
  int Runs = 0;
  Action->OnExecute = [&](TObject*) { ++Runs; };
  auto* Box = new TDBCheckBoxEh(&Form);
  Box->SetParent(&Form);
  Box->SetAction(Action);
  EXPECT_EQ(Box->Action(), Action);
  EXPECT_EQ(Box->Caption(), QStringLiteral("Учитывать брак"));
  EXPECT_EQ(Box->Hint(), QStringLiteral("Брак идёт в расход"));
  EXPECT_TRUE(Box->Checked());
  Action->SetEnabled(false);
  EXPECT_FALSE(Box->Enabled());
  Action->SetEnabled(true);
  Action->SetCaption(QStringLiteral("Без брака"));
  EXPECT_EQ(Box->Caption(), QStringLiteral("Без брака"));
  Box->Click();
  EXPECT_EQ(Runs, 1);
  EXPECT_FALSE(Box->Checked());
  // An OnClick of its own is run instead.
  int Clicks = 0;
  Box->OnClick = [&](TObject*) { ++Clicks; };
  Box->Click();
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(Runs, 1);
  // An action freed leaves the box without one.
  delete Action;
  EXPECT_EQ(Box->Action(), nullptr);
}
