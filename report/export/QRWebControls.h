// QRWebControls.h: printable controls that turn an HTML export into a small
// web application (labels, buttons, menus, frames, splitters, a finder, a
// cross table...). On paper they print nothing; the HTML filter writes each
// as an element of the page and adds its script (QRWebScripts.h).
#pragma once

#include "report/engine/QRCtrls.h"
#include "report/engine/QRPCtrls.h"

// The filter appears here just as a reference parameter of QRWebAcceptControl, so this declaration
// is enough and includers of this header don't pull in the filter's own header.
class TQRGHTMLDocumentFilter;

// The order of every enumeration is stored in forms.
enum class TWebCursors {
  // The trailing underscore in default_ and auto_ is there because the bare words are C++
  // keywords. Ordinals count from 0, so crosshair is 2; a name inserted before it would make it 3,
  // and forms that stored 2 would load another cursor. New cursors go after no_drop.
  default_, auto_, crosshair, e_resize, grab, help, move, n_resize, ne_resize, nw_resize, pointer, progress,
  s_resize, se_resize, sw_resize, text, w_resize, wait, not_allowed, no_drop
};
enum TQRWebBorderStyles {
  // These enumerators are unscoped and so visible to all code that includes this header; the b_
  // prefix keeps words such as none and solid free. The prefix is shared with TQRWebBorderWidths,
  // so a name can't be used in both.
  b_none, b_hidden, b_dotted, b_dashed, b_solid, b_double, b_groove, b_ridge, b_inset, b_outset, b_initial,
  b_inherit
};
enum TQRWebBorderWidths { b_thin, b_medium, b_thick };
enum TQRWebDataType { wShortDate, wLongDate, wFullDateTime, wTimehhmm, wTimehhmmss, wDay, wMonth, wLocale };
// Scoped, unlike most of its neighbours, so short words such as null, get, next and last don't
// spill into the including code. null is 0 and is the value a new button starts with.
enum class TQRButtonAction { null, get, post, inWindow, first, prev, next, last, zoom, scripted, testEcho };
enum class TQRButtonDrawType { standard, canvas };
enum TQRWebMenuMode { mainMenu, subMenu };
enum TLoadContentMethod { lm_text, lm_get, lm_fromFile, lm_none };
enum TQRFrameMode { asNormal, subForm };
enum TQRCheckBoxStyle { cbHtml, cbText, cbImage };
enum class TQRWebSplitterAction { marker, toSplitter, drag, click };
enum TQRWebSplitterInitState { isOpen, isClosed };
enum TSplitterDirection { UpDown, LeftRight };

// CSS names: "e-resize", "dotted", "medium".
String QRWebCursorCSS(TWebCursors Value);
String QRWebBorderStyleCSS(TQRWebBorderStyles Value);
// Covers just the three named widths. A width given in pixels is not part of the enumeration;
// TQRWebBorderGroup::BorderWidthCSS is the call that takes both into account.
String QRWebBorderWidthCSS(TQRWebBorderWidths Value);
// A "#RRGGBB" text as a colour; false (and C unchanged) for any other text.
bool QRWebColorText(const String& Text, TColor& C);

// What a property naming another control must name.
enum class TQRWebRef { Frame, Button, ButtonOrOld, DropList, Input, Label, CheckBox, Any, Menu };

// The web-border group shared by several classes.
class TQRWebBorderGroup {
public:
  // The group is mixed in as a second base class and has no virtual functions, not even a
  // destructor. Code holding a TQRWebBorderGroup pointer may read and set the border, but must not
  // delete the control through it.
  TWebCursors WebCursor() const { return FWebCursor; }
  // Like the other setters of the group, this stores the value and nothing more: it asks for no
  // repaint and checks no range.
  void SetWebCursor(TWebCursors Value) { FWebCursor = Value; }
  TQRWebBorderStyles BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TQRWebBorderStyles Value) { FBorderStyle = Value; }
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value) { FBorderColor = Value; }
  TQRWebBorderWidths BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(TQRWebBorderWidths Value) { FBorderWidth = Value; }
  // From 1 up it replaces BorderWidth by that many pixels.
  Integer BorderPixelWidth() const { return FBorderPixelWidth; }
  // With BorderWidth b_medium, a value of 2 gives "2px", and going back to 0 gives "medium" again,
  // because the named width stays stored beside the pixel width. A negative value counts like 0.
  void SetBorderPixelWidth(Integer Value) { FBorderPixelWidth = Value; }

  // "medium" or "2px".
  String BorderWidthCSS() const;
  // "border-style:...;border-color:...;border-width:..." (no ";" at the end).
  String BorderCSS() const;

private:
  TWebCursors FWebCursor = TWebCursors::default_;
  TQRWebBorderStyles FBorderStyle = b_none;
  TColor FBorderColor = TColor(0);
  TQRWebBorderWidths FBorderWidth = b_thin;
  // 0 means that no pixel width is set and FBorderWidth decides.
  Integer FBorderPixelWidth = 0;
};

// A plain string property; a checked one stores through QRWebTakeReference.
#define QRWEB_STRING(Name)                                                                                           \
  String Name() const { return F##Name; }                                                                          \
  void Set##Name(const String& Value) { F##Name = Value; }
// The class using this must declare the matching String field itself and must convert to
// TQRPrintable: QRWEB_REFERENCE(ContentFrame, TQRWebRef::Frame) needs FContentFrame and yields
// ContentFrame() and SetContentFrame(). As a refused name leaves the field alone without any
// signal, a caller that needs to know must read the property back. The macro leaves the access
// level as it was, so it belongs in a public section.
#define QRWEB_REFERENCE(Name, Kind)                                                                                  \
  String Name() const { return F##Name; }                                                                          \
  void Set##Name(const String& Value) { QRWebTakeReference(this, F##Name, Value, Kind); }

// Stores Value in Field when it names a control of the kind on the report's
// first band (or is blank, or the control is being loaded); otherwise the
// old value stays and nothing is said.
void QRWebTakeReference(TQRPrintable* Self, String& Field, const String& Value, TQRWebRef Kind);

// Prints nothing: hands the control to the HTML filter when the report
// exports through it.
void QRWebPrintControl(TQRPrintable* Self, Integer OfsX, Integer OfsY);

// Common base of the drop list, the clock, the button family and the drop-down, so a property
// added here reaches them all. The frame, splitter and input controls have other bases and repeat
// the properties they need.
class TQRWebLabel : public TQRLabel, public TQRWebBorderGroup {
  VELMORA_CLASS(TQRWebLabel)
  using inherited = TQRLabel;
public:
  // Must create FWebStyle and FClickScript, which have no initialiser below: the setters of both
  // lists dereference them without a null check.
  explicit TQRWebLabel(TComponent* AOwner);
  ~TQRWebLabel() override;

  void Print(Integer OfsX, Integer OfsY) override;

  String QRWebColor() const { return FQRWebColor; }
  void SetQRWebColor(const String& Value);
  String QRWebFlashColor() const { return FQRWebFlashColor; }
  void SetQRWebFlashColor(const String& Value);
  bool CaptionIsHtml() const { return FCaptionIsHtml; }
  void SetCaptionIsHtml(bool Value) { FCaptionIsHtml = Value; }
  // The label keeps ownership. The pointer is good for as long as the label lives and must not be
  // deleted by the caller.
  TStrings* WebStyle() const { return FWebStyle.get(); }
  // Value is handed to Assign and not adopted, so the label keeps its own list object and pointers
  // obtained earlier from WebStyle stay valid.
  void SetWebStyle(TStrings* Value) { FWebStyle->Assign(Value); }
  bool RoundedCorners() const { return FRoundedCorners; }
  // The flag and CornerRadius are stored independently: switching the corners on leaves the radius
  // at its initial 0, and setting a radius does not switch them on.
  void SetRoundedCorners(bool Value) { FRoundedCorners = Value; }
  bool UseShadow() const { return FUseShadow; }
  void SetUseShadow(bool Value) { FUseShadow = Value; }
  Integer CornerRadius() const { return FCornerRadius; }
  void SetCornerRadius(Integer Value) { FCornerRadius = Value; }
  TStrings* ClickScript() const { return FClickScript.get(); }
  void SetClickScript(TStrings* Value) { FClickScript->Assign(Value); }
  // Reads the same field that TQRWebButton publishes as FlashColor. TQRDropDown has a field of its
  // own for its FlashColor, so there the two getters can differ.
  TColor FlashColorValue() const { return FFlashColor; }

protected:
  void Paint() override;

  // Protected because TQRWebButton reads and writes it directly. The initial value is light grey,
  // 192 in each channel.
  TColor FFlashColor = TColor(0xC0C0C0);

private:
  // Colours of this pair are kept as "#RRGGBB" text, two hexadecimal digits per channel; the
  // initial FF for each is 255, which makes white. FFlashColor, in contrast, is a TColor number.
  String FQRWebColor = QStringLiteral("#FFFFFF");
  String FQRWebFlashColor = QStringLiteral("#FFFFFF");
  bool FCaptionIsHtml = false;
  std::unique_ptr<TStringList> FWebStyle;
  bool FRoundedCorners = false;
  bool FUseShadow = false;
  Integer FCornerRadius = 0;
  std::unique_ptr<TStringList> FClickScript;
};

// Has no list of its own for the items. Code that treats the control as a plain TQRWebLabel and
// reads ClickScript gets the item lines, so it must tell the two classes apart before using the
// list as script.
class TQRWebDropList : public TQRWebLabel {
  VELMORA_CLASS(TQRWebDropList)
public:
  using TQRWebLabel::TQRWebLabel;
  // The items share the click script's list.
  TStrings* Items() const { return ClickScript(); }
  // Replaces the click script as well, since both names lead to one list: after storing three
  // items, ClickScript() returns those three lines, and a later SetClickScript overwrites the
  // items.
  void SetItems(TStrings* Value) { SetClickScript(Value); }
  QRWEB_STRING(Text)
  TColor ContentFlashColor() const { return FContentFlashColor; }
  void SetContentFlashColor(TColor Value) { FContentFlashColor = Value; }

private:
  String FText;
  // Separate from the flash colour inherited from the label; setting one does not affect the
  // other.
  TColor FContentFlashColor = TColor(0);
};

class TQRWebData : public TQRWebLabel {
  VELMORA_CLASS(TQRWebData)
public:
  using TQRWebLabel::TQRWebLabel;
  TQRWebDataType DataType() const { return FDataType; }
  void SetDataType(TQRWebDataType Value) { FDataType = Value; }
  // Seconds between updates; 0 shows the time once.
  Integer UpdateInterval() const { return FUpdateInterval; }
  // Counted in seconds, so 60 means one update a minute. The number is stored as given, negative
  // ones included.
  void SetUpdateInterval(Integer Value) { FUpdateInterval = Value; }

private:
  TQRWebDataType FDataType = wShortDate;
  Integer FUpdateInterval = 0;
};

// Also the base of TQRWebMenu and TQRWebMenuOption, which take over its constructor, so a property
// or initial value changed here changes menus and their options too.
class TQRWebButton : public TQRWebLabel {
  VELMORA_CLASS(TQRWebButton)
public:
  explicit TQRWebButton(TComponent* AOwner);

  TColor FlashColor() const { return FFlashColor; }
  // Writes the label's protected field, so FlashColorValue() returns the new colour as well.
  void SetFlashColor(TColor Value) { FFlashColor = Value; }
  TQRButtonDrawType DrawType() const { return FDrawType; }
  void SetDrawType(TQRButtonDrawType Value) { FDrawType = Value; }
  bool UseHTMLButton() const { return FUseHTMLButton; }
  void SetUseHTMLButton(bool Value) { FUseHTMLButton = Value; }
  // What is kept is the name, not a pointer. The check runs when the name is set, so renaming or
  // removing the frame later leaves the old text here, and code that uses it must look the control
  // up and cope with finding none.
  QRWEB_REFERENCE(DisplayControl, TQRWebRef::Frame)
  QRWEB_REFERENCE(WebStatusLabel, TQRWebRef::Label)
  QRWEB_REFERENCE(WebPageLabel, TQRWebRef::Label)
  // Names of inputs or drop lists, split at commas or else at blanks.
  String WebInputName() const { return FWebInputName; }
  // Takes several names, which QRWEB_REFERENCE can't do because it checks its value as one
  // control. As blanks separate names just when there is no comma, "a b" means two names, while
  // "a,b c" means "a" and "b c".
  void SetWebInputName(const String& Value);
  QRWEB_STRING(URLUpImage)
  QRWEB_STRING(URLOverImage)
  QRWEB_STRING(WebStatusMessage)
  TQRButtonAction ButtonAction() const { return FButtonAction; }
  void SetButtonAction(TQRButtonAction Value) { FButtonAction = Value; }
  QRWEB_STRING(Text)
  QRWEB_STRING(RequestURL)
  Integer ReportWindowLeft() const { return FReportWindowLeft; }
  // Left, top, width and height are four independent numbers with no range check. The initial 100,
  // 100, 400 and 400 describe a window reaching from 100 to 500 in both directions.
  void SetReportWindowLeft(Integer Value) { FReportWindowLeft = Value; }
  Integer ReportWindowTop() const { return FReportWindowTop; }
  void SetReportWindowTop(Integer Value) { FReportWindowTop = Value; }
  Integer ReportWindowWidth() const { return FReportWindowWidth; }
  void SetReportWindowWidth(Integer Value) { FReportWindowWidth = Value; }
  Integer ReportWindowHeight() const { return FReportWindowHeight; }
  void SetReportWindowHeight(Integer Value) { FReportWindowHeight = Value; }

private:
  TQRButtonDrawType FDrawType = TQRButtonDrawType::standard;
  bool FUseHTMLButton = false;
  String FDisplayControl, FWebStatusLabel, FWebPageLabel, FWebInputName, FURLUpImage, FURLOverImage;
  String FWebStatusMessage;
  TQRButtonAction FButtonAction = TQRButtonAction::null;
  String FText, FRequestURL;
  Integer FReportWindowLeft = 100;
  Integer FReportWindowTop = 100;
  Integer FReportWindowWidth = 400;
  Integer FReportWindowHeight = 400;
  String FDownImageURL;
};

// The tree is described from below: each option or sub-menu names its parent, and the parent
// learns its children in Prepare. Code that needs the children must therefore run after Prepare.
class TQRWebMenu : public TQRWebButton {
  VELMORA_CLASS(TQRWebMenu)
public:
  using TQRWebButton::TQRWebButton;
  // Collects the options and sub-menus that name this menu as parent.
  void Prepare() override;

  bool InheritParentStyle() const { return FInheritParentStyle; }
  void SetInheritParentStyle(bool Value) { FInheritParentStyle = Value; }
  QRWEB_REFERENCE(ParentMenu, TQRWebRef::Menu)
  Integer ExpansionPercent() const { return FExpansionPercent; }
  void SetExpansionPercent(Integer Value) { FExpansionPercent = Value; }
  bool DropOnRollover() const { return FDropOnRollover; }
  void SetDropOnRollover(bool Value) { FDropOnRollover = Value; }
  bool ExpandOnClick() const { return FExpandOnClick; }
  void SetExpandOnClick(bool Value) { FExpandOnClick = Value; }
  TQRWebMenuMode MenuMode() const { return FMenuMode; }
  // Independent of ParentMenu: setting the mode to subMenu names no parent, and naming a parent
  // leaves the mode at mainMenu. A form has to set both.
  void SetMenuMode(TQRWebMenuMode Value) { FMenuMode = Value; }
  // Comma lists ("a,b,") made by Prepare.
  const String& MenuOptions() const { return FMenuOptions; }
  // Returned by reference, so the text can change with the next Prepare; copy it if it has to last
  // longer.
  const String& SubMenus() const { return FSubMenus; }

private:
  bool FInheritParentStyle = false;
  String FParentMenu;
  Integer FExpansionPercent = 0;
  bool FDropOnRollover = false;
  bool FExpandOnClick = false;
  TQRWebMenuMode FMenuMode = mainMenu;
  // Both are empty until Prepare has run and have no setter. The comma after the last name also
  // marks a single name such as "a," as a comma list; splitting must drop the empty piece behind
  // it, which QRWebSplitNames does: "a,b," gives "a" and "b".
  String FMenuOptions, FSubMenus;
};

// Derives from the button and not from TQRWebMenu, so a test for TQRWebMenu does not match it, and
// ParentMenu and InheritParentStyle are declared a second time. A change to their handling has to
// be made in both classes.
class TQRWebMenuOption : public TQRWebButton {
  VELMORA_CLASS(TQRWebMenuOption)
public:
  using TQRWebButton::TQRWebButton;
  QRWEB_REFERENCE(ParentMenu, TQRWebRef::Menu)
  bool InheritParentStyle() const { return FInheritParentStyle; }
  void SetInheritParentStyle(bool Value) { FInheritParentStyle = Value; }

private:
  String FParentMenu;
  bool FInheritParentStyle = false;
};

class TQRDropDown : public TQRWebLabel {
  VELMORA_CLASS(TQRDropDown)
public:
  using TQRWebLabel::TQRWebLabel;
  Integer DropHeight() const { return FDropHeight; }
  void SetDropHeight(Integer Value) { FDropHeight = Value; }
  QRWEB_STRING(HTMLClosed)
  QRWEB_STRING(HTMLOpen)
  QRWEB_STRING(URLDropdownContent)
  bool DropScrolled() const { return FDropScrolled; }
  void SetDropScrolled(bool Value) { FDropScrolled = Value; }
  TColor FlashColor() const { return FDropFlashColor; }
  void SetFlashColor(TColor Value) { FDropFlashColor = Value; }
  TLoadContentMethod DropDownLoadMethod() const { return FDropDownLoadMethod; }
  // Setting the texts or URLDropdownContent does not change the method; it stays lm_text until set
  // here.
  void SetDropDownLoadMethod(TLoadContentMethod Value) { FDropDownLoadMethod = Value; }

private:
  Integer FDropHeight = 0;
  String FHTMLClosed, FHTMLOpen, FURLDropdownContent;
  bool FDropScrolled = false;
  // Kept apart from the label's FFlashColor: FlashColor() reads this field, while
  // FlashColorValue() still reads the label's.
  TColor FDropFlashColor = TColor(0);
  TLoadContentMethod FDropDownLoadMethod = lm_text;
};

// The controls below print nothing themselves either.
class TQRWebPrintable : public TQRPrintable {
  VELMORA_CLASS(TQRWebPrintable)
public:
  using TQRPrintable::TQRPrintable;
  // Does not call the inherited Print. The work sits in a free function because TQRWebCheckBox and
  // TQRWebSplitter need the same behaviour but have other base classes, and so can't inherit this
  // override.
  void Print(Integer OfsX, Integer OfsY) override { QRWebPrintControl(this, OfsX, OfsY); }

protected:
  // A rectangle and the name at (10, 10) at design time.
  void Paint() override;
};

class TQRReportFrame : public TQRWebPrintable, public TQRWebBorderGroup {
  VELMORA_CLASS(TQRReportFrame)
public:
  // Must create FWebStyle, since SetWebStyle dereferences it without a check.
  explicit TQRReportFrame(TComponent* AOwner);
  ~TQRReportFrame() override;

  TStrings* WebStyle() const { return FWebStyle.get(); }
  void SetWebStyle(TStrings* Value) { FWebStyle->Assign(Value); }
  bool AutoLoad() const { return FAutoLoad; }
  void SetAutoLoad(bool Value) { FAutoLoad = Value; }
  QRWEB_STRING(RequestURL)
  QRWEB_STRING(IndexKeyname)
  QRWEB_REFERENCE(ContentFrame, TQRWebRef::Frame)
  TQRFrameMode FrameMode() const { return FFrameMode; }
  void SetFrameMode(TQRFrameMode Value) { FFrameMode = Value; }
  Integer MinimumWidth() const { return FMinimumWidth; }
  // Only stores the limit: the control's present width is not adjusted, even when it is smaller.
  // MinimumHeight works the same way.
  void SetMinimumWidth(Integer Value) { FMinimumWidth = Value; }
  Integer MinimumHeight() const { return FMinimumHeight; }
  void SetMinimumHeight(Integer Value) { FMinimumHeight = Value; }
  bool RoundedCorners() const { return FRoundedCorners; }
  void SetRoundedCorners(bool Value) { FRoundedCorners = Value; }
  bool UseShadow() const { return FUseShadow; }
  void SetUseShadow(bool Value) { FUseShadow = Value; }
  Integer CornerRadius() const { return FCornerRadius; }
  void SetCornerRadius(Integer Value) { FCornerRadius = Value; }

protected:
  void Paint() override;

private:
  std::unique_ptr<TStringList> FWebStyle;
  bool FAutoLoad = false;
  String FRequestURL, FIndexKeyname, FContentFrame;
  TQRFrameMode FFrameMode = asNormal;
  Integer FMinimumWidth = 0;
  Integer FMinimumHeight = 0;
  bool FRoundedCorners = false;
  bool FUseShadow = false;
  Integer FCornerRadius = 0;
};

// Ties together controls that stand elsewhere on the first band; it owns none of them and holds
// just their names. Each name is checked by itself when set, so the finder may be filled in any
// order and may be left with some names blank.
class TQRWebFinder : public TQRWebPrintable {
  VELMORA_CLASS(TQRWebFinder)
public:
  using TQRWebPrintable::TQRWebPrintable;
  QRWEB_REFERENCE(SearchButton, TQRWebRef::ButtonOrOld)
  QRWEB_REFERENCE(NextButton, TQRWebRef::ButtonOrOld)
  QRWEB_REFERENCE(SearchInput, TQRWebRef::Input)
  QRWEB_REFERENCE(SearchCaseCheck, TQRWebRef::CheckBox)
  QRWEB_REFERENCE(SearchWordCheck, TQRWebRef::CheckBox)
  QRWEB_REFERENCE(SearchJumpCheck, TQRWebRef::CheckBox)
  QRWEB_REFERENCE(SearchLabel, TQRWebRef::Label)
  QRWEB_REFERENCE(TargetFrame, TQRWebRef::Frame)
  QRWEB_STRING(NoTextErrorMsg)
  TQRCheckBoxStyle CheckBoxStyle() const { return FCheckBoxStyle; }
  // A setting of the finder alone. The check boxes named above have a CheckBoxStyle of their own,
  // and changing one side does not change the other.
  void SetCheckBoxStyle(TQRCheckBoxStyle Value) { FCheckBoxStyle = Value; }

private:
  String FSearchButton, FNextButton, FSearchInput, FSearchCaseCheck, FSearchWordCheck, FSearchJumpCheck;
  String FSearchLabel, FTargetFrame, FNoTextErrorMsg;
  TQRCheckBoxStyle FCheckBoxStyle = cbHtml;
};

class TQRWebIndex : public TQRWebPrintable {
  VELMORA_CLASS(TQRWebIndex)
public:
  using TQRWebPrintable::TQRWebPrintable;
  // Asks for the kind Button, whereas the finder and the page selector ask for ButtonOrOld, so a
  // name accepted there is not necessarily accepted here. IndexControl below is a plain string and
  // takes any text unchecked.
  QRWEB_REFERENCE(IndexButton, TQRWebRef::Button)
  QRWEB_REFERENCE(ContentFrame, TQRWebRef::Frame)
  QRWEB_REFERENCE(IndexFrame, TQRWebRef::Frame)
  QRWEB_STRING(IndexControl)

private:
  String FIndexButton, FContentFrame, FIndexFrame, FIndexControl;
};

class TQRWebPageExtractor : public TQRWebPrintable {
  VELMORA_CLASS(TQRWebPageExtractor)
public:
  using TQRWebPrintable::TQRWebPrintable;
  // Each setter passes just its own field and kind to the check. A rule between two of the names,
  // such as the two frames being different ones, would need a setter written by hand.
  QRWEB_REFERENCE(ContentFrame, TQRWebRef::Frame)
  QRWEB_REFERENCE(DisplayFrame, TQRWebRef::Frame)
  QRWEB_REFERENCE(SelectButton, TQRWebRef::Button)
  QRWEB_REFERENCE(PageInput, TQRWebRef::Input)
  QRWEB_REFERENCE(PageLabel, TQRWebRef::Label)

private:
  String FContentFrame, FDisplayFrame, FSelectButton, FPageInput, FPageLabel;
};

// BorderColor and BorderWidth here are the class's own and not those of TQRWebBorderGroup, which
// is no base of it. BorderWidth is a plain number, so code written for the group's enumeration
// does not fit.
class TQRWebCrossTab : public TQRWebPrintable {
  VELMORA_CLASS(TQRWebCrossTab)
public:
  using TQRWebPrintable::TQRWebPrintable;
  QRWEB_REFERENCE(ContentFrame, TQRWebRef::Frame)
  QRWEB_REFERENCE(DisplayFrame, TQRWebRef::Frame)
  QRWEB_REFERENCE(XTabButton, TQRWebRef::Button)
  QRWEB_STRING(RowField)
  QRWEB_STRING(ColumnField)
  QRWEB_STRING(DataVariable)
  QRWEB_STRING(DisplayTablename)
  QRWEB_REFERENCE(DataFieldInput, TQRWebRef::DropList)
  bool DoRowTotals() const { return FDoRowTotals; }
  void SetDoRowTotals(bool Value) { FDoRowTotals = Value; }
  bool DoColumnTotals() const { return FDoColumnTotals; }
  void SetDoColumnTotals(bool Value) { FDoColumnTotals = Value; }
  bool UseDataVarInput() const { return FUseDataVarInput; }
  // Independent of DataFieldInput: naming a drop list there does not turn this flag on.
  void SetUseDataVarInput(bool Value) { FUseDataVarInput = Value; }
  QRWEB_STRING(XTabTitle)
  TColor HeadingColor() const { return FHeadingColor; }
  void SetHeadingColor(TColor Value) { FHeadingColor = Value; }
  TColor HeadingBackground() const { return FHeadingBackground; }
  void SetHeadingBackground(TColor Value) { FHeadingBackground = Value; }
  TColor CellColor() const { return FCellColor; }
  void SetCellColor(TColor Value) { FCellColor = Value; }
  TColor CellBackground() const { return FCellBackground; }
  void SetCellBackground(TColor Value) { FCellBackground = Value; }
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value) { FBorderColor = Value; }
  Integer BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(Integer Value) { FBorderWidth = Value; }
  Integer FontSize() const { return FFontSize; }
  void SetFontSize(Integer Value) { FFontSize = Value; }
  Integer RowHeight() const { return FRowHeight; }
  // Row height, font size and padding are stored separately and none is derived from another, so
  // enlarging the font leaves the rows at their old height unless this is set too.
  void SetRowHeight(Integer Value) { FRowHeight = Value; }
  Integer Padding() const { return FPadding; }
  void SetPadding(Integer Value) { FPadding = Value; }
  Integer TableOffsetX() const { return FTableOffsetX; }
  void SetTableOffsetX(Integer Value) { FTableOffsetX = Value; }
  Integer TableOffsetY() const { return FTableOffsetY; }
  void SetTableOffsetY(Integer Value) { FTableOffsetY = Value; }

private:
  String FContentFrame, FDisplayFrame, FXTabButton, FRowField, FColumnField, FDataVariable;
  // Every new cross table starts with this same name, so two of them on one page share it until
  // one is given another.
  String FDisplayTablename = QStringLiteral("table1");
  String FDataFieldInput;
  bool FDoRowTotals = false;
  bool FDoColumnTotals = false;
  bool FUseDataVarInput = false;
  String FXTabTitle;
  // TColor numbers, not "#RRGGBB" digits. To take a colour from CSS text, convert it with
  // QRWebColorText instead of copying the digits, so that the channels end up in the right order.
  TColor FHeadingColor = TColor(0xFF0000);
  TColor FHeadingBackground = TColor(0xF0CAA6);
  TColor FCellColor = TColor(0);
  TColor FCellBackground = TColor(0xFFFFFF);
  TColor FBorderColor = TColor(0);
  Integer FBorderWidth = 1;
  Integer FFontSize = 10;
  Integer FRowHeight = 20;
  Integer FPadding = 5;
  Integer FTableOffsetX = 50;
  Integer FTableOffsetY = 50;
};

// Based on the engine's check box and not on TQRWebPrintable, which is why Print is overridden
// again below.
class TQRWebCheckBox : public TQRPCheckBox, public TQRWebBorderGroup {
  VELMORA_CLASS(TQRWebCheckBox)
  using inherited = TQRPCheckBox;
public:
  using TQRPCheckBox::TQRPCheckBox;
  void Print(Integer OfsX, Integer OfsY) override { QRWebPrintControl(this, OfsX, OfsY); }

  TQRCheckBoxStyle CheckBoxStyle() const { return FCheckBoxStyle; }
  // Changes the style alone; the texts and image URLs keep their values, so switching back loses
  // nothing.
  void SetCheckBoxStyle(TQRCheckBoxStyle Value) { FCheckBoxStyle = Value; }
  Integer LeftMargin() const { return FLeftMargin; }
  void SetLeftMargin(Integer Value) { FLeftMargin = Value; }
  Integer TopMargin() const { return FTopMargin; }
  void SetTopMargin(Integer Value) { FTopMargin = Value; }
  QRWEB_STRING(Text)
  QRWEB_STRING(CheckedText)
  QRWEB_STRING(URLCheckedImage)
  QRWEB_STRING(URLUnCheckedImage)
  QRWEB_STRING(DesignBMPFile)

protected:
  void Paint() override;

private:
  TQRCheckBoxStyle FCheckBoxStyle = cbHtml;
  Integer FLeftMargin = 0;
  Integer FTopMargin = 0;
  String FText, FCheckedText, FURLCheckedImage, FURLUnCheckedImage, FDesignBMPFile;
};

class TQRWebPageSelect : public TQRWebPrintable {
  VELMORA_CLASS(TQRWebPageSelect)
public:
  using TQRWebPrintable::TQRWebPrintable;
  QRWEB_REFERENCE(PageButton, TQRWebRef::ButtonOrOld)
  QRWEB_REFERENCE(PageInput, TQRWebRef::Input)
  QRWEB_REFERENCE(WebPageLabel, TQRWebRef::Label)
  QRWEB_REFERENCE(TargetFrame, TQRWebRef::Frame)

private:
  // Names only: nothing here keeps these controls alive or learns when one of them goes away.
  String FPageButton, FPageInput, FWebPageLabel, FTargetFrame;
};

class TQRWebSplitter : public TQRShape, public TQRWebBorderGroup {
  VELMORA_CLASS(TQRWebSplitter)
  using inherited = TQRShape;
public:
  explicit TQRWebSplitter(TComponent* AOwner);
  void Print(Integer OfsX, Integer OfsY) override { QRWebPrintControl(this, OfsX, OfsY); }

  Integer PositionMax() const { return FPositionMax; }
  // Neither limit is compared with the other, so they can be set in either order. Moving from
  // 0..100 to 200..300 by setting the minimum first passes through 200..100, which a check in the
  // setter would refuse. The caller must leave them in order.
  void SetPositionMax(Integer Value) { FPositionMax = Value; }
  Integer PositionMin() const { return FPositionMin; }
  void SetPositionMin(Integer Value) { FPositionMin = Value; }
  TQRWebSplitterAction ActionMode() const { return FActionMode; }
  void SetActionMode(TQRWebSplitterAction Value) { FActionMode = Value; }
  // Accepts the kind Any, unlike the two frame names below, so code that looks this name up must
  // not assume a particular class.
  QRWEB_REFERENCE(TopSplitterName, TQRWebRef::Any)
  QRWEB_REFERENCE(LeftFrame, TQRWebRef::Frame)
  QRWEB_REFERENCE(RightFrame, TQRWebRef::Frame)
  QRWEB_STRING(Text)
  String QRWebColor() const { return FQRWebColor; }
  // The splitter has its own copy of this property because it derives from TQRShape and not from
  // TQRWebLabel. It is kept as text, while FlashColor is a TColor.
  void SetQRWebColor(const String& Value);
  QRWEB_STRING(TextClosed)
  TColor FlashColor() const { return FFlashColor; }
  void SetFlashColor(TColor Value) { FFlashColor = Value; }
  QRWEB_STRING(WebStatusMessage)
  QRWEB_REFERENCE(WebStatusLabel, TQRWebRef::Label)
  TQRWebSplitterInitState InitialState() const { return FInitialState; }
  void SetInitialState(TQRWebSplitterInitState Value) { FInitialState = Value; }
  TSplitterDirection Direction() const { return FDirection; }
  // Sets the direction alone; the size of the shape and the position limits stay as they are.
  void SetDirection(TSplitterDirection Value) { FDirection = Value; }

protected:
  void Paint() override;

private:
  Integer FPositionMax = 0;
  Integer FPositionMin = 0;
  TQRWebSplitterAction FActionMode = TQRWebSplitterAction::marker;
  String FTopSplitterName, FLeftFrame, FRightFrame, FText;
  String FQRWebColor = QStringLiteral("#FFFFFF");
  String FTextClosed;
  TColor FFlashColor = TColor(0);
  String FWebStatusMessage, FWebStatusLabel;
  TQRWebSplitterInitState FInitialState = isOpen;
  TSplitterDirection FDirection = UpDown;
};

class TQRWebInput : public TQRWebPrintable, public TQRWebBorderGroup {
  VELMORA_CLASS(TQRWebInput)
public:
  explicit TQRWebInput(TComponent* AOwner);
  QRWEB_STRING(InitialValue)

protected:
  void Paint() override;

private:
  String FInitialValue;
  String FPostButton;
};

class TQRWebTabs : public TQRWebPrintable {
  VELMORA_CLASS(TQRWebTabs)
public:
  using TQRWebPrintable::TQRWebPrintable;
  String SelectedColor() const { return FSelectedColor; }
  void SetSelectedColor(const String& Value);
  String SelectedFontColor() const { return FSelectedFontColor; }
  void SetSelectedFontColor(const String& Value);
  Integer InitialTab() const { return FInitialTab; }
  // Not compared with the number of names in TabButtons, so the two can be set in either order;
  // code using the number must allow for one that matches no tab.
  void SetInitialTab(Integer Value) { FInitialTab = Value; }
  // Names of web buttons, split at commas or else at blanks.
  String TabButtons() const { return FTabButtons; }
  // Holds a whole list of names in one string, which the single-name check behind QRWEB_REFERENCE
  // can't handle, hence a setter of its own.
  void SetTabButtons(const String& Value);

private:
  String FSelectedColor = QStringLiteral("#808080");
  String FSelectedFontColor = QStringLiteral("#808080");
  Integer FInitialTab = 0;
  String FTabButtons;
};

class TQRWebCanvas : public TQRWebPrintable, public TQRWebBorderGroup {
  VELMORA_CLASS(TQRWebCanvas)
public:
  // Must create FRenderCode: SetRenderCode calls Assign on it without a null check.
  explicit TQRWebCanvas(TComponent* AOwner);
  ~TQRWebCanvas() override;
  TStringList* RenderCode() const { return FRenderCode.get(); }
  // Goes through Assign, so the canvas keeps its own list object and Value remains the caller's to
  // free.
  void SetRenderCode(TStringList* Value) { FRenderCode->Assign(Value); }

private:
  std::unique_ptr<TStringList> FRenderCode;
};

// Exported as a picture by the HTML filter.
class TQRWebImage : public TQRImage {
  // Adds no data or behaviour to TQRImage. Its use is to be a type of its own, which forms can
  // name and code can tell from a plain image.
  VELMORA_CLASS(TQRWebImage)
public:
  using TQRImage::TQRImage;
};

// Names split at commas when there is one, else at blanks; empty pieces go.
QStringList QRWebSplitNames(const String& Value);
// The report's first band's controls, in order (none without a band).
std::vector<TControl*> QRWebFirstBandControls(const TCustomQRReport* Report);

// Registers the classes for form descriptions and connects the HTML
// filter's control and script-head hooks.
void RegisterQRWebControls();

// Writes a web control's element(s) and script; the filter's control hook.
void QRWebAcceptControl(TQRGHTMLDocumentFilter& Filter, Extended Xoff, Extended Yoff, TControl* GControl);
