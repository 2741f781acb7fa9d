// RichEditFormsEh.cpp: the rich-text editor window.
#include "gridlib/editors/RichEditFormsEh.h"

#include "gridlib/editors/DBCtrlsEh.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"

#include <array>
#include <cmath>

namespace {

// The shared window; it forgets itself when freed.
TRichEditWinEh* GlobalRichEditWin = nullptr;

// At 96 pixels to the inch and 72 points to the inch, one point is 96 / 72 pixels. The ruler uses
// this to turn indents into marker positions and back, so both directions must share it.
constexpr double PixelsPerPoint = 4.0 / 3.0;
// Pairs of description and mask, divided by bars. The open and save dialogs share the list.
const char* const RichEditFileFilter = "Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT";

// The signature is case-sensitive: "{\RTF" is plain text.
bool IsRichEditRtf(const String& Text)
{
  // Only the very start is tested, so a blank before the brace makes the text plain.
  return Text.startsWith(QLatin1String("{\\rtf")) || Text.startsWith(QLatin1String("{urtf"));
}

// The platform's default font, its size in points from its pixel height.
void ApplyDefaultFont(TTextAttributes* Attributes)
{
  // A font height may be negative, hence the absolute value. A height of -11 at 96 pixels per inch
  // gives 11 * 72 / 96, cut to 8 points.
  const TFont Default;
  Attributes->SetName(Default.Name());
  Attributes->SetSize(Integer(std::abs(Default.Height()) * 72 / Screen->PixelsPerInch()));
}

// Draws the tool bar's glyph Index (16 x 16) on a fuchsia ground that the
// image list masks out: file, clipboard, style, alignment and font images.
void DrawToolbarGlyph(TCanvas* C, int Index)
{
  C->Brush()->SetColor(clFuchsia);
  C->FillRect(TRect(0, 0, 16, 16));
  // Black pen and white brush are the starting state for the cases below. A case that needs
  // another fill sets the brush itself, and setting it before the ground is filled would spoil the
  // mask.
  C->Pen()->SetColor(clBlack);
  C->Brush()->SetColor(clWhite);
  // Each segment is start x, start y, end x, end y within the 16 x 16 glyph.
  const auto Lines = [C](std::initializer_list<std::array<int, 4>> Segments) {
    for (const auto& S : Segments) {
      C->MoveTo(S[0], S[1]);
      C->LineTo(S[2], S[3]);
    }
  };
  const auto Letter = [C](const char* Text, TFontStyles Style) {
    // With a clear brush the text does not paint a box behind the letter, so the fuchsia ground
    // stays and is masked out.
    C->Brush()->SetStyle(bsClear);
    C->Font()->SetName(QStringLiteral("Arial"));
    C->Font()->SetHeight(-13);
    C->Font()->SetStyle(Style);
    C->Font()->SetColor(clBlack);
    C->TextOut(4, 0, QString::fromLatin1(Text));
  };
  switch (Index) {
    case 1: // open: a folder
      C->Brush()->SetColor(clYellow);
      C->Polygon({TPoint(1, 4), TPoint(6, 4), TPoint(7, 6), TPoint(14, 6), TPoint(14, 13), TPoint(1, 13)});
      break;
    case 2: // save: a disk
      C->Brush()->SetColor(clNavy);
      C->Rectangle(2, 2, 14, 14);
      C->Brush()->SetColor(clWhite);
      C->Rectangle(4, 2, 12, 7);
      break;
    case 3: // print: a printer
      C->Rectangle(4, 1, 12, 6);
      C->Brush()->SetColor(clSilver);
      C->Rectangle(1, 6, 15, 12);
      C->Brush()->SetColor(clWhite);
      C->Rectangle(4, 10, 12, 15);
      break;
    case 4: // undo: a bent arrow
      Lines({{{4, 4, 11, 4}}, {{11, 4, 13, 7}}, {{13, 7, 11, 11}}, {{4, 4, 7, 1}}, {{4, 4, 7, 7}}});
      break;
    case 5: // cut: scissors
      C->Ellipse(2, 10, 7, 15);
      C->Ellipse(9, 10, 14, 15);
      Lines({{{5, 10, 11, 1}}, {{11, 10, 5, 1}}});
      break;
    case 6: // copy: two sheets
      C->Rectangle(1, 1, 9, 11);
      C->Rectangle(6, 5, 14, 15);
      break;
    case 7: // paste: a board with a sheet
      C->Brush()->SetColor(clOlive);
      C->Rectangle(1, 2, 11, 15);
      C->Brush()->SetColor(clWhite);
      C->Rectangle(6, 6, 15, 15);
      break;
    case 8: Letter("B", TFontStyles{fsBold}); break;
    case 9: Letter("I", TFontStyles{fsItalic}); break;
    case 10: Letter("U", TFontStyles{fsUnderline}); break;
    case 11: Lines({{{1, 3, 15, 3}}, {{1, 6, 10, 6}}, {{1, 9, 15, 9}}, {{1, 12, 10, 12}}}); break;
    case 12: Lines({{{1, 3, 15, 3}}, {{4, 6, 12, 6}}, {{1, 9, 15, 9}}, {{4, 12, 12, 12}}}); break;
    case 13: Lines({{{1, 3, 15, 3}}, {{6, 6, 15, 6}}, {{1, 9, 15, 9}}, {{6, 12, 15, 12}}}); break;
    case 14: // bullets
      C->Brush()->SetColor(clBlack);
      // Three rows, each a dot 3 pixels high with a line through its middle row: for Y = 7 the dot
      // spans 7 to 10 and the line lies at 8.
      for (int Y : {2, 7, 12}) {
        C->Ellipse(1, Y, 4, Y + 3);
        Lines({{{6, Y + 1, 15, Y + 1}}});
      }
      break;
    case 15: Letter("A", TFontStyles{}); break;
    // Index 0 ends here and leaves the plain fuchsia ground, which becomes a fully masked image.
    default: break;
  }
}

} // namespace

// The bytes are decoded with the code page that SetRichEditTextEh uses to encode "{\rtf" text.
// Change both together, or characters outside ASCII will not survive the way out and back.
String RichEditTextEh(TCustomRichEdit* Editor) { return CodePageToString(Editor->RtfText(), CP_RUSSIAN_ANSI); }

void SetRichEditTextEh(TCustomRichEdit* Editor, const String& Text)
{
  // This test must come first, since IsRichEditRtf accepts "{urtf" as well and would send it
  // through the code page instead of UTF-8. Whatever matches neither signature, the empty string
  // included, is set as plain text.
  if (Text.startsWith(QLatin1String("{urtf")))
    Editor->SetRtfText(Text.toUtf8());
  else if (IsRichEditRtf(Text))
    Editor->SetRtfText(StringToCodePage(Text, CP_RUSSIAN_ANSI));
  else
    Editor->SetText(Text);
}

// The order matters: BuildControls makes what the later lines refer to, and FormCreate comes last
// because it fills the font list and reads the editor's selection.
TRichEditWinEh::TRichEditWinEh(TComponent* AOwner) : TCustomDropDownFormEh(AOwner, 0)
{
  SetName(QStringLiteral("RichEditWinEh"));
  SetCaption(QStringLiteral("Rich Editor"));
  SetClientWidth(771);
  SetClientHeight(408);
  SetBorderIcons(TBorderIcons{});
  SetPosition(poScreenCenter);
  SetFormElements(TDropDownFormElementsEh{ddfeLeftGripEh, ddfeRightGripEh});
  SetDropDownMode(true);
  {
    // Controls that are set up must not act on an editor not made yet.
    FUpdating = true;
    // The flag drops at the end of this block, also when building throws, so the format handlers
    // are live again before FormCreate runs.
    const ScopeExit Built([&] { FUpdating = false; });
    BuildControls();
  }
  SetActiveControl(Editor);
  // The form base reports through these events: InitForm brings the caller's parameters into the
  // editor, and ReturnParams writes the edited text back.
  OnInitForm = [this](TCustomDropDownFormEh* S, TDynVarsEh* P) { CustomDropDownFormEhInitForm(S, P); };
  OnReturnParams = [this](TCustomDropDownFormEh* S, TDynVarsEh* P) { CustomDropDownFormEhReturnParams(S, P); };
  OnShow = [this](TObject* S) { FormShow(S); };
  FormCreate(this);
}

TRichEditWinEh::~TRichEditWinEh()
{
  // A window made apart from GlobalRef must leave the shared pointer alone when it is freed.
  if (GlobalRichEditWin == this)
    GlobalRichEditWin = nullptr;
  // The children outlive this part of the window while the form base tears
  // them down: none may call back into it then.
  Ruler->OnResize = nullptr;
  Editor->OnChange = nullptr;
  Editor->OnSelectionChange = nullptr;
  Editor->OnKeyDown = nullptr;
  FontName->OnChange = nullptr;
  FontSize->OnChange = nullptr;
  FontSizeOld->OnChange = nullptr;
}

TRichEditWinEh* TRichEditWinEh::GlobalRef()
{
  // The window is made on first use and belongs to Application. If it is freed earlier, the
  // destructor clears the pointer and the next call builds another.
  if (!GlobalRichEditWin)
    GlobalRichEditWin = new TRichEditWinEh(Application);
  return GlobalRichEditWin;
}

// ---------------------------------------------------------------------------
// Building the window.

void TRichEditWinEh::BuildControls()
{
  // The editor is made last. Events from controls built before it can therefore arrive while
  // Editor is still null, which is why Resize and SetEditRect test for it and why FUpdating is set
  // during the build.
  BuildMenu();
  OpenDialog = new TOpenDialog(this);
  OpenDialog->SetName(QStringLiteral("OpenDialog"));
  OpenDialog->Filter = QString::fromLatin1(RichEditFileFilter);
  SaveDialog = new TSaveDialog(this);
  SaveDialog->SetName(QStringLiteral("SaveDialog"));
  SaveDialog->Filter = QString::fromLatin1(RichEditFileFilter);
  PrintDialog = new TPrintDialog(this);
  PrintDialog->SetName(QStringLiteral("PrintDialog"));
  FontDialog1 = new TFontDialog(this);
  FontDialog1->SetName(QStringLiteral("FontDialog1"));
  FontDialog1->Font()->SetName(QStringLiteral("Tahoma"));
  FontDialog1->Font()->SetHeight(-11);

  // Must precede the ruler, whose top is computed from StandardToolBar further down.
  BuildToolBar();

  Ruler = new TPanel(this);
  Ruler->SetName(QStringLiteral("Ruler"));
  Ruler->SetParent(this);
  Ruler->SetAlign(alTop);
  Ruler->SetHeight(26);
  Ruler->SetBevelOuter(bvNone);
  Ruler->SetAlignment(taLeftJustify);
  Ruler->Font()->SetName(QStringLiteral("Arial"));
  Ruler->Font()->SetHeight(-11);
  // Attached before RulerLine exists, so RulerResize has to test for the line.
  Ruler->OnResize = [this](TObject* S) { RulerResize(S); };
  RulerLine = new TBevel(this);
  RulerLine->SetName(QStringLiteral("RulerLine"));
  RulerLine->SetParent(Ruler);
  RulerLine->SetBounds(4, 12, 9, 2);
  // The platform has no symbol font: the markers are drawn as triangles.
  const auto MakeMarker = [this](const char* Name, Integer Left, Integer Top, Integer Height, const String& Glyph) {
    // The three markers share their press and move handlers. Release is attached separately to
    // each, because each one writes a different indent of the paragraph.
    auto* L = new TLabel(this);
    L->SetName(QString::fromLatin1(Name));
    L->SetParent(Ruler);
    // The width must stay 10 whatever the glyph measures: dragging uses half of it, and the
    // offsets in the release handlers count on that 5.
    L->SetAutoSize(false);
    L->SetBounds(Left, Top, 10, Height);
    L->SetCaption(Glyph);
    L->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, Integer X, Integer Y) {
      RulerItemMouseDown(S, B, Sh, X, Y);
    };
    L->OnMouseMove = [this](TObject* S, TShiftState Sh, Integer X, Integer Y) { RulerItemMouseMove(S, Sh, X, Y); };
    return L;
  };
  FirstInd = MakeMarker("FirstInd", 2, 2, 9, QStringLiteral("▼"));
  FirstInd->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, Integer X, Integer Y) {
    FirstIndMouseUp(S, B, Sh, X, Y);
  };
  LeftInd = MakeMarker("LeftInd", 2, 12, 11, QStringLiteral("▲"));
  LeftInd->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, Integer X, Integer Y) {
    LeftIndMouseUp(S, B, Sh, X, Y);
  };
  // The left position is only a start value. SelectionChange places the marker from the ruler's
  // width and the right indent.
  RightInd = MakeMarker("RightInd", 575, 14, 11, QStringLiteral("▲"));
  RightInd->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, Integer X, Integer Y) {
    RightIndMouseUp(S, B, Sh, X, Y);
  };

  // Under the tool bar, whatever order the aligned controls settle in.
  Ruler->SetTop(StandardToolBar->Top() + StandardToolBar->Height());

  Panel1 = new TPanel(this);
  Panel1->SetName(QStringLiteral("Panel1"));
  Panel1->SetParent(this);
  Panel1->SetAlign(alBottom);
  Panel1->SetHeight(41);
  Panel1->SetBevelOuter(bvNone);
  Panel1->SetCaption(String());
  // A right-aligned panel carries the two buttons, so they keep to the right edge when the window
  // is widened.
  Panel2 = new TPanel(this);
  Panel2->SetName(QStringLiteral("Panel2"));
  Panel2->SetParent(Panel1);
  Panel2->SetAlign(alRight);
  Panel2->SetWidth(185);
  Panel2->SetBevelOuter(bvNone);
  Panel2->SetCaption(String());
  OKButton = new TButton(this);
  OKButton->SetName(QStringLiteral("OKButton"));
  OKButton->SetParent(Panel2);
  OKButton->SetBounds(25, 10, 75, 25);
  OKButton->SetCaption(QStringLiteral("&OK"));
  OKButton->SetDefault(true);
  // The buttons use click handlers rather than fixed modal results, because in drop-down mode the
  // window also has to be closed and OK must respect read-only.
  OKButton->OnClick = [this](TObject* S) { OKButtonClick(S); };
  CancelButton = new TButton(this);
  CancelButton->SetName(QStringLiteral("CancelButton"));
  CancelButton->SetParent(Panel2);
  CancelButton->SetBounds(106, 10, 75, 25);
  CancelButton->SetCaption(QStringLiteral("Cancel"));
  CancelButton->SetCancel(true);
  CancelButton->OnClick = [this](TObject* S) { CancelButtonClick(S); };

  StatusBar = new TStatusBar(this);
  StatusBar->SetName(QStringLiteral("StatusBar"));
  StatusBar->SetParent(this);
  StatusBar->SetAlign(alBottom);
  // The positions count: UpdateCursorPos writes to panel 1 and SetModifiedIndicator to panel 2,
  // both counted from 0. Inserting a panel before them means changing those indexes.
  const struct {
    Integer Width;
    TAlignment Alignment;
  } Panels[] = {{20, taLeftJustify}, {120, taLeftJustify}, {60, taCenter}, {50, taLeftJustify}};
  for (const auto& P : Panels) {
    TStatusPanel* Panel = StatusBar->Panels()->Add();
    Panel->SetWidth(P.Width);
    Panel->SetAlignment(P.Alignment);
  }

  Editor = new TRichEdit(this);
  Editor->SetName(QStringLiteral("Editor"));
  Editor->SetParent(this);
  Editor->SetAlign(alClient);
  Editor->Font()->SetName(QStringLiteral("Courier New"));
  Editor->Font()->SetHeight(-11);
  // The selection stays visible while the focus is in a font box of the tool bar, so the user
  // still sees which text a new font will apply to.
  Editor->SetHideSelection(false);
  Editor->SetScrollBars(ssVertical);
  // The Tab key enters a tab into the text instead of moving to the next control.
  Editor->SetWantTabs(true);
  Editor->OnChange = [this](TObject* S) { RichEditChange(S); };
  // This is what keeps tool bar, ruler and caret position in step with the text. OnChange above
  // only refreshes the modified mark.
  Editor->OnSelectionChange = [this](TObject* S) { SelectionChange(S); };
  Editor->OnKeyDown = [this](TObject* S, Word& Key, TShiftState Shift) { EditorKeyDown(S, Key, Shift); };
  // The first dropped file is loaded as Open loads it.
  Editor->OnDropFiles = [this](TObject*, const QStringList& Files) {
    if (!Files.isEmpty())
      PerformFileOpen(Files.first());
  };
}

void TRichEditWinEh::BuildMenu()
{
  MainMenu = new TMainMenu(this);
  MainMenu->SetName(QStringLiteral("MainMenu"));
  // Makes an item owned by the window and appends it to Parent, so the order of the calls is the
  // order in the menu. A caption of "-" gives a separator line.
  const auto Item = [this](TMenuItem* Parent, const char* Name, const String& Caption, TShortCut Key,
                           TNotifyEvent OnClick) {
    auto* I = new TMenuItem(this);
    if (Name)
      I->SetName(QString::fromLatin1(Name));
    I->SetCaption(Caption);
    I->SetShortCut(Key);
    I->OnClick = std::move(OnClick);
    Parent->Add(I);
    return I;
  };
  TMenuItem* File = Item(MainMenu->Items(), "File1", QStringLiteral("&File"), scNone, nullptr);
  FileNewItem = Item(File, "FileNewItem", QStringLiteral("&New"), scCtrl | 'N', nullptr);
  FileOpenItem = Item(File, "FileOpenItem", QStringLiteral("&Open..."), scCtrl | 'O', [this](TObject* S) { FileOpen(S); });
  FileSaveItem = Item(File, "FileSaveItem", QStringLiteral("&Save"), scCtrl | 'S', [this](TObject* S) { FileSave(S); });
  FileSaveAsItem = Item(File, "FileSaveAsItem", QStringLiteral("Save &As..."), scNone,
                        [this](TObject* S) { FileSaveAs(S); });
  Item(File, "N1", QStringLiteral("-"), scNone, nullptr);
  FilePrintItem = Item(File, "FilePrintItem", QStringLiteral("&Print"), scCtrl | 'P', [this](TObject* S) { FilePrint(S); });
  Item(File, "N4", QStringLiteral("-"), scNone, nullptr);
  FileExitItem = Item(File, "FileExitItem", QStringLiteral("E&xit"), scAlt | 'X', [this](TObject* S) { FileExit(S); });
  TMenuItem* Edit = Item(MainMenu->Items(), "Edit1", QStringLiteral("&Edit"), scNone, nullptr);
  EditUndoItem = Item(Edit, "EditUndoItem", QStringLiteral("&Undo"), scCtrl | 'Z', [this](TObject* S) { EditUndo(S); });
  Item(Edit, "N2", QStringLiteral("-"), scNone, nullptr);
  EditCutItem = Item(Edit, "EditCutItem", QStringLiteral("Cu&t"), scCtrl | 'X', [this](TObject* S) { EditCut(S); });
  EditCopyItem = Item(Edit, "EditCopyItem", QStringLiteral("&Copy"), scCtrl | 'C', [this](TObject* S) { EditCopy(S); });
  EditPasteItem = Item(Edit, "EditPasteItem", QStringLiteral("&Paste"), scCtrl | 'V', [this](TObject* S) { EditPaste(S); });
  Item(Edit, "N5", QStringLiteral("-"), scNone, nullptr);
  miEditFont = Item(Edit, "miEditFont", QStringLiteral("&Font..."), scNone, [this](TObject* S) { SelectFont(S); });
  SetMenu(MainMenu);
}

// Image is the number of a case in DrawToolbarGlyph, because BuildToolBar fills the image list in
// that order: 5 gives the scissors of CutButton.
TToolButton* TRichEditWinEh::AddToolButton(const char* Name, Integer Image, const String& Hint, TNotifyEvent OnClick)
{
  auto* B = new TToolButton(this);
  B->SetName(QString::fromLatin1(Name));
  B->SetParent(StandardToolBar);
  B->SetImageIndex(Image);
  B->SetHint(Hint);
  B->OnClick = std::move(OnClick);
  return B;
}

TToolButton* TRichEditWinEh::AddSeparator(const char* Name)
{
  auto* B = new TToolButton(this);
  B->SetName(QString::fromLatin1(Name));
  B->SetParent(StandardToolBar);
  B->SetStyle(tbsSeparator);
  B->SetWidth(8);
  return B;
}

void TRichEditWinEh::BuildToolBar()
{
  StandardToolBar = new TToolBar(this);
  StandardToolBar->SetName(QStringLiteral("StandardToolBar"));
  StandardToolBar->SetParent(this);
  StandardToolBar->SetAlign(alTop);
  StandardToolBar->SetShowHint(true);
  ToolbarImages = new TImageList(this);
  ToolbarImages->SetName(QStringLiteral("ToolbarImages"));
  ToolbarImages->SetWidth(16);
  ToolbarImages->SetHeight(16);
  // The loop covers the glyphs from 0 to 15. The blank one at 0 is added as well, so that list
  // positions equal the case numbers. A new glyph needs a new case and a higher bound here.
  for (int I = 0; I < 16; ++I) {
    TBitmap Glyph(16, 16);
    DrawToolbarGlyph(Glyph.Canvas(), I);
    ToolbarImages->AddMasked(&Glyph, clFuchsia);
  }
  StandardToolBar->SetImages(ToolbarImages);
  OpenButton = AddToolButton("OpenButton", 1, QStringLiteral("Open an existing file"), [this](TObject* S) { FileOpen(S); });
  SaveButton = AddToolButton("SaveButton", 2, QStringLiteral("Save current file"), [this](TObject* S) { FileSave(S); });
  PrintButton = AddToolButton("PrintButton", 3, QStringLiteral("Print current file"), [this](TObject* S) { FilePrint(S); });
  AddSeparator("ToolButton5");
  CutButton = AddToolButton("CutButton", 5, QStringLiteral("Delete selected item"), [this](TObject* S) { EditCut(S); });
  CopyButton = AddToolButton("CopyButton", 6, QStringLiteral("Copy selected item to clipboard"),
                             [this](TObject* S) { EditCopy(S); });
  PasteButton = AddToolButton("PasteButton", 7, QStringLiteral("Paste contents of clipboard"),
                              [this](TObject* S) { EditPaste(S); });
  UndoButton = AddToolButton("UndoButton", 4, QStringLiteral("Undo the last action"), [this](TObject* S) { EditUndo(S); });
  AddSeparator("ToolButton10");
  FontName = new TComboBox(this);
  FontName->SetName(QStringLiteral("FontName"));
  FontName->SetParent(StandardToolBar);
  FontName->SetWidth(173);
  FontName->SetDropDownCount(10);
  FontName->SetHint(QStringLiteral("Font Name|Select font name"));
  FontName->OnChange = [this](TObject* S) { FontNameChange(S); };
  FontSize = new TComboBox(this);
  FontSize->SetName(QStringLiteral("FontSize"));
  FontSize->SetParent(StandardToolBar);
  FontSize->SetWidth(55);
  FontSize->SetDropDownCount(16);
  // These are suggestions only. Another size can be typed, and FontSizeChange then reads the text
  // of the box.
  for (const int Size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
    FontSize->Items()->Add(QString::number(Size));
  FontSize->OnChange = [this](TObject* S) { FontSizeChange(S); };
  AddSeparator("ToolButton11");
  BoldButton = AddToolButton("BoldButton", 8, QStringLiteral("Bold"), [this](TObject* S) { BoldButtonClick(S); });
  ItalicButton = AddToolButton("ItalicButton", 9, QStringLiteral("Italic"), [this](TObject* S) { ItalicButtonClick(S); });
  UnderlineButton = AddToolButton("UnderlineButton", 10, QStringLiteral("Underline"),
                                  [this](TObject* S) { UnderlineButtonClick(S); });
  // A check button keeps its Down state, which the click handlers read and SelectionChange sets.
  for (TToolButton* B : {BoldButton, ItalicButton, UnderlineButton})
    B->SetStyle(tbsCheck);
  AddSeparator("ToolButton16");
  // One handler serves the three alignment buttons and tells them apart by their Tag.
  const auto Align = [this](TObject* S) { AlignButtonClick(S); };
  LeftAlign = AddToolButton("LeftAlign", 11, QStringLiteral("Align Left"), Align);
  CenterAlign = AddToolButton("CenterAlign", 12, QStringLiteral("Center"), Align);
  RightAlign = AddToolButton("RightAlign", 13, QStringLiteral("Align Right"), Align);
  // The tags are indexes into the ByTag table of AlignButtonClick: 0 left, 1 right, 2 centre. They
  // do not follow the order of the buttons on the bar.
  LeftAlign->SetTag(0);
  CenterAlign->SetTag(2);
  RightAlign->SetTag(1);
  for (TToolButton* B : {LeftAlign, CenterAlign, RightAlign}) {
    B->SetStyle(tbsCheck);
    // Grouped check buttons release each other, so SelectionChange need only press the one that
    // applies.
    B->SetGrouped(true);
  }
  AddSeparator("ToolButton20");
  BulletsButton = AddToolButton("BulletsButton", 14, QStringLiteral("Bullets|Enter bullet mode"),
                                [this](TObject* S) { BulletsButtonClick(S); });
  BulletsButton->SetStyle(tbsCheck);
  FontSizeOld = new TEdit(this);
  FontSizeOld->SetName(QStringLiteral("FontSizeOld"));
  FontSizeOld->SetParent(StandardToolBar);
  FontSizeOld->SetWidth(40);
  FontSizeOld->SetVisible(false);
  FontSizeOld->OnChange = [this](TObject* S) { FontSizeOldChange(S); };
  UpDown1 = new TUpDown(this);
  UpDown1->SetName(QStringLiteral("UpDown1"));
  UpDown1->SetParent(StandardToolBar);
  UpDown1->SetVisible(false);
  UpDown1->SetAssociate(FontSizeOld);
  AddSeparator("ToolButton1");
  tbSelectFont = AddToolButton("tbSelectFont", 15, QStringLiteral("Font"), [this](TObject* S) { SelectFont(S); });
}

// ---------------------------------------------------------------------------
// Parameters.

void TRichEditWinEh::SetReadOnly(bool Value)
{
  // The base keeps the flag that ReadOnly() returns. The editor then refuses changes and OK is
  // disabled, while Cancel stays available to leave the window.
  inherited::SetReadOnly(Value);
  Editor->SetReadOnly(Value);
  OKButton->SetEnabled(!Value);
}

void TRichEditWinEh::SetDynParams(TDynVarsEh* DynParams)
{
  inherited::SetDynParams(DynParams);
  // Only the first parameter carries the text. A null or empty list leaves the editor as it is,
  // unlike CustomDropDownFormEhInitForm, which clears it.
  if (DynParams && DynParams->Count() > 0)
    SetRichEditTextEh(Editor, VarToStrSafeEh(DynParams->Items(0)->Value()));
}

void TRichEditWinEh::GetDynParams(TDynVarsEh*& DynParams)
{
  // DynParams is passed by reference and the base may set it, so it is tested only after this
  // call.
  inherited::GetDynParams(DynParams);
  if (DynParams && DynParams->Count() > 0)
    DynParams->Items(0)->SetValue(Variant(RichEditTextEh(Editor)));
}

void TRichEditWinEh::CustomDropDownFormEhInitForm(TCustomDropDownFormEh*, TDynVarsEh* DynParams)
{
  // A null list is treated like an empty one.
  const Integer Count = DynParams ? DynParams->Count() : 0;
  if (Count == 0) {
    FPassParams = pspByFieldNamesEh;
    // What another caller left must not pass for this one's text.
    Editor->Clear();
  } else {
    // One parameter stands for a single field value, several for the values of a record. In both
    // cases the editor shows the first.
    FPassParams = Count == 1 ? pspFieldValueEh : pspRecordValuesEh;
    SetRichEditTextEh(Editor, VarToStrSafeEh(DynParams->Items(0)->Value()));
  }
  // Applies the window's own state again. The window is shared, and FileOpen may have left the
  // editor read-only for a file opened that way.
  SetReadOnly(ReadOnly());
}

void TRichEditWinEh::CustomDropDownFormEhReturnParams(TCustomDropDownFormEh*, TDynVarsEh* DynParams)
{
  // The counterpart of the init handler: the text goes back to the first parameter, and with no
  // parameters there is nowhere to put it.
  if (DynParams && DynParams->Count() > 0)
    DynParams->Items(0)->SetValue(Variant(RichEditTextEh(Editor)));
}

void TRichEditWinEh::OKButtonClick(TObject*)
{
  // A read-only window cannot confirm what it may not change.
  if (ReadOnly())
    return;
  // The result is set before Close, so that it is already in place for whatever runs on closing.
  // Outside drop-down mode the result alone is enough to end a modal window.
  SetModalResult(mrOk);
  if (DropDownMode())
    Close();
}

void TRichEditWinEh::CancelButtonClick(TObject*)
{
  // Follows the same path as OK but without the read-only test, since leaving without a change is
  // permitted in every state.
  SetModalResult(mrCancel);
  if (DropDownMode())
    Close();
}

void TRichEditWinEh::EditorKeyDown(TObject*, Word& Key, TShiftState)
{
  if (Key == VK_ESCAPE) {
    // Zeroing the key marks it as handled, so Escape is not processed a second time after the
    // window has been cancelled.
    Key = 0;
    CancelButtonClick(this);
  }
}

// Sets no modal result, unlike the OK and Cancel handlers.
void TRichEditWinEh::FileExit(TObject*) { Close(); }

// ---------------------------------------------------------------------------
// Files, printing and the clipboard.

void TRichEditWinEh::PerformFileOpen(const String& AFileName)
{
  // Loading comes first: if it throws, FFileName still names the previous file. The menu, the tool
  // bar and dropped files all arrive here.
  Editor->Lines()->LoadFromFile(AFileName);
  FFileName = AFileName;
  if (Editor->CanFocus())
    Editor->SetFocus();
  // Replacing the text can mark the editor as modified, so the flag is cleared after the load and
  // the status bar is refreshed from it.
  Editor->SetModified(false);
  SetModifiedIndicator();
}

void TRichEditWinEh::FileOpen(TObject*)
{
  // With this option removed the dialog shows its read-only check box, whose state comes back as
  // ofReadOnly.
  OpenDialog->Options.Exclude(ofHideReadOnly);
  if (!OpenDialog->Execute())
    return;
  PerformFileOpen(OpenDialog->FileName);
  // Either source is enough: the user's check box or the window's own read-only state. Leaving the
  // box unchecked cannot make a read-only window editable.
  Editor->SetReadOnly(OpenDialog->Options.Contains(ofReadOnly) || ReadOnly());
}

String TRichEditWinEh::SaveFileName(const String& AFileName)
{
  // The comparison ignores case, so "notes.RTF" stays as it is, while "notes" becomes "notes.rtf".
  // A name shorter than four characters is compared whole and gets the extension.
  if (AFileName.right(4).compare(QLatin1String(".RTF"), Qt::CaseInsensitive) == 0)
    return AFileName;
  return AFileName + QStringLiteral(".rtf");
}

// Save takes the same way as Save As, so the file dialog appears each time and FFileName is not
// used as the target.
void TRichEditWinEh::FileSave(TObject* Sender) { FileSaveAs(Sender); }

void TRichEditWinEh::FileSaveAs(TObject*)
{
  if (!SaveDialog->Execute())
    return;
  // The extension is completed before the existence test, so the question concerns the file that
  // will really be written: typing "notes" asks about "notes.rtf".
  const String Name = SaveFileName(SaveDialog->FileName);
  if (FileExists(Name)
      && MessageDlg(QStringLiteral("OK to overwrite %1").arg(Name), mtConfirmation, {mbYes, mbNo, mbCancel}) != mrYes)
    return;
  Editor->Lines()->SaveToFile(Name);
  // Name and modified flag change only after the write has returned. If saving throws, the text
  // still counts as modified.
  FFileName = Name;
  Editor->SetModified(false);
  SetModifiedIndicator();
}

void TRichEditWinEh::FilePrint(TObject*)
{
  // FFileName goes along as the caption of the print job. It is empty until a file has been opened
  // or saved.
  if (PrintDialog->Execute())
    Editor->Print(FFileName);
}

void TRichEditWinEh::EditUndo(TObject*)
{
  // Undo is a message to the editor's window. Without a handle nothing has been typed that could
  // be undone, so none is created for it.
  if (Editor->HandleAllocated())
    Editor->Perform(EM_UNDO, 0, 0);
}

void TRichEditWinEh::EditCut(TObject*) { Editor->CutToClipboard(); }
void TRichEditWinEh::EditCopy(TObject*) { Editor->CopyToClipboard(); }
void TRichEditWinEh::EditPaste(TObject*) { Editor->PasteFromClipboard(); }

// ---------------------------------------------------------------------------
// Formats.

void TRichEditWinEh::SelectFont(TObject*)
{
  // The font dialog takes the activation: a dropped-down window must stay.
  const bool Keep = KeepFormVisible();
  SetKeepFormVisible(true);
  // Puts back the earlier value rather than false, because a caller may already have asked for the
  // window to stay. It also runs when the dialog throws.
  const ScopeExit Restore([&] { SetKeepFormVisible(Keep); });
  TTextAttributes* Sel = Editor->SelAttributes();
  // The dialog opens with the format of the selection, so confirming it unchanged keeps name,
  // size, style and colour.
  FontDialog1->Font()->SetName(Sel->Name());
  FontDialog1->Font()->SetSize(Sel->Size());
  FontDialog1->Font()->SetStyle(Sel->Style());
  FontDialog1->Font()->SetColor(Sel->Color());
  if (FontDialog1->Execute())
    Sel->Assign(FontDialog1->Font());
  // The attributes changed without the caret moving, so the tool bar is brought up to date
  // explicitly.
  SelectionChange(this);
  if (Editor->CanFocus())
    Editor->SetFocus();
}

void TRichEditWinEh::SetStyleButton(TFontStyle Style, bool Down)
{
  // SelectionChange presses these buttons to show a format. The flag keeps that from being taken
  // for a click and written back to the text.
  if (FUpdating)
    return;
  // Starts from the present styles and alters one of them: pressing Italic on bold text gives bold
  // and italic.
  TFontStyles S = Editor->SelAttributes()->Style();
  if (Down)
    S.Include(Style);
  else
    S.Exclude(Style);
  Editor->SelAttributes()->SetStyle(S);
}

// For this and the next two handlers, Down() already has its new state when the click arrives, so
// it says what the text should become.
void TRichEditWinEh::BoldButtonClick(TObject*) { SetStyleButton(fsBold, BoldButton->Down()); }
void TRichEditWinEh::ItalicButtonClick(TObject*) { SetStyleButton(fsItalic, ItalicButton->Down()); }
void TRichEditWinEh::UnderlineButtonClick(TObject*) { SetStyleButton(fsUnderline, UnderlineButton->Down()); }

void TRichEditWinEh::AlignButtonClick(TObject* Sender)
{
  if (FUpdating)
    return;
  // Indexed by the tags given in BuildToolBar: tag 1 is right and tag 2 is centre. Keep the two in
  // step.
  static const TAlignment ByTag[] = {taLeftJustify, taRightJustify, taCenter};
  const auto Tag = static_cast<TComponent*>(Sender)->Tag();
  // The range test guards the table against a sender whose tag is none of the three.
  if (Tag >= 0 && Tag < 3)
    Editor->Paragraph()->SetAlignment(ByTag[Tag]);
}

void TRichEditWinEh::BulletsButtonClick(TObject*)
{
  if (FUpdating)
    return;
  Editor->Paragraph()->SetNumbering(BulletsButton->Down() ? nsBullet : nsNone);
}

void TRichEditWinEh::FontNameChange(TObject*)
{
  if (FUpdating)
    return;
  // The index is -1 when the text was typed and not picked from the list, and the typed name is
  // then used.
  const Integer I = FontName->ItemIndex();
  Editor->SelAttributes()->SetName(I >= 0 ? FontName->Items()->Strings(I) : FontName->Text());
}

void TRichEditWinEh::FontSizeChange(TObject*)
{
  if (FUpdating)
    return;
  // The same choice as for the font name: a picked 12 comes from the list, a typed 13 from the
  // text of the box.
  const Integer I = FontSize->ItemIndex();
  Editor->SelAttributes()->SetSize(StrToInt(I >= 0 ? FontSize->Items()->Strings(I) : FontSize->Text()));
}

void TRichEditWinEh::FontSizeOldChange(TObject*)
{
  if (FUpdating)
    return;
  Editor->SelAttributes()->SetSize(StrToInt(FontSizeOld->Text()));
}

void TRichEditWinEh::ShowHint(const String& Hint)
{
  // A hint replaces the panels with one line of text. An empty hint brings the panels back with
  // caret position and modified mark.
  StatusBar->SetSimplePanel(!Hint.isEmpty());
  if (!Hint.isEmpty())
    StatusBar->SetSimpleText(Hint);
}

// ---------------------------------------------------------------------------
// The controls follow the selection.

void TRichEditWinEh::FormCreate(TObject*)
{
  // Collects the font names of at most 32 characters and sorts them without regard to case before
  // they go into the box.
  QStringList Names;
  for (const String& N : Screen->Fonts())
    if (N.size() <= 32)
      Names << N;
  Names.sort(Qt::CaseInsensitive);
  // The list is filled between BeginUpdate and EndUpdate, so that the box need not refresh for
  // each name.
  FontName->Items()->BeginUpdate();
  for (const String& N : Names)
    FontName->Items()->Add(N);
  FontName->Items()->EndUpdate();
  String Ticks;
  // The scale of the ruler is its caption: a hundred tab stops, each followed by a bar.
  for (int I = 0; I < 100; ++I)
    Ticks += QStringLiteral("\t|");
  Ruler->SetCaption(Ticks);
  SelectionChange(this);
  ApplyDefaultFont(Editor->SelAttributes());
}

// Copies the state of the selection into ruler, tool bar and status bar. It runs on caret moves,
// and also after resizes, the font dialog and marker drags, which change the state without moving
// the caret.
void TRichEditWinEh::SelectionChange(TObject*)
{
  // Setting the controls below can fire their handlers. While the flag is set those return at
  // once. Without it, merely showing a format would apply it to the whole selection.
  FUpdating = true;
  const ScopeExit Done([&] { FUpdating = false; });
  TParaAttributes* P = Editor->Paragraph();
  // An indent of 36 points gives 48 pixels, plus 2 for the edge, so the marker stands at 50.
  // FirstIndMouseUp reverses this: (50 + 5 - 6) / (4 / 3) = 36.75, cut to 36. The constants of
  // both methods belong together.
  FirstInd->SetLeft(Integer(std::trunc(P->FirstIndent() * PixelsPerPoint)) + 2);
  // The left indent counts from the first-line indent, so the two are added: 18 and 18 points put
  // this marker at 50 too.
  LeftInd->SetLeft(Integer(std::trunc((P->LeftIndent() + P->FirstIndent()) * PixelsPerPoint)) + 2);
  // Measured from the right edge. With a ruler 600 wide and no indent, 6 points make 8 pixels and
  // the marker stands at 600 - 8 - 6 = 586.
  RightInd->SetLeft(Ruler->ClientWidth() - Integer(std::trunc((P->RightIndent() + 6) * PixelsPerPoint)) - 6);
  const TFontStyles S = Editor->SelAttributes()->Style();
  BoldButton->SetDown(S.Contains(fsBold));
  ItalicButton->SetDown(S.Contains(fsItalic));
  UnderlineButton->SetDown(S.Contains(fsUnderline));
  BulletsButton->SetDown(P->Numbering() == nsBullet);
  // Size and name are set as text, not by index, because the selection may use values that the
  // lists do not contain.
  FontSize->SetText(QString::number(Editor->SelAttributes()->Size()));
  FontName->SetText(Editor->SelAttributes()->Name());
  switch (P->Alignment()) {
    case taRightJustify: RightAlign->SetDown(true); break;
    case taCenter: CenterAlign->SetDown(true); break;
    default: LeftAlign->SetDown(true); break;
  }
  UpdateCursorPos();
}

void TRichEditWinEh::UpdateCursorPos()
{
  const Integer Start = Editor->SelStart();
  const Integer Line = Editor->LineFromChar(Start);
  // Position and line count from 0, the display from 1. With the caret at 15 in a line that starts
  // at 12, Col is 3 and is shown as 4.
  const Integer Col = Start - Editor->LineIndex(Line);
  StatusBar->Panels()->Items(1)->SetText(
      QString::asprintf("Line: %3d   Col: %3d", int(Line + 1), int(Col + 1)));
  // Cut and Copy need a selection, and their buttons and menu items are switched together so that
  // they agree.
  const bool Selected = Editor->SelLength() > 0;
  CopyButton->SetEnabled(Selected);
  EditCopyItem->SetEnabled(Selected);
  CutButton->SetEnabled(Selected);
  EditCutItem->SetEnabled(Selected);
}

void TRichEditWinEh::SetModifiedIndicator()
{
  StatusBar->Panels()->Items(2)->SetText(Editor->Modified() ? QStringLiteral("Modified") : String());
}

void TRichEditWinEh::RichEditChange(TObject*) { SetModifiedIndicator(); }

void TRichEditWinEh::SetEditRect()
{
  // The formatting rectangle belongs to the editor's window, so there is nothing to set before
  // that window exists. FormShow and Resize call again later.
  if (!Editor || !Editor->HandleAllocated())
    return;
  TRect R = Editor->ClientRect();
  // Leaves a margin of 6 pixels on the left and right between the text and the editor's edge.
  R.Left += 6;
  R.Right -= 6;
  Editor->Perform(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&R));
}

void TRichEditWinEh::Resize()
{
  inherited::Resize();
  // The rectangle is computed from the client area, so it has to be set anew after each resize.
  // SelectionChange follows because the right marker depends on the ruler's width.
  SetEditRect();
  // Resizes come while the window is being built.
  if (Editor && StatusBar && RightInd)
    SelectionChange(this);
}

void TRichEditWinEh::FormShow(TObject*)
{
  TTextAttributes* Def = Editor->DefAttributes();
  // With text present, the default format takes name and size from the selection. An empty editor
  // starts with the platform's default font.
  if (Editor->GetTextLen() > 0) {
    Def->SetName(Editor->SelAttributes()->Name());
    Def->SetSize(Editor->SelAttributes()->Size());
  } else {
    ApplyDefaultFont(Def);
  }
  UpdateCursorPos();
  SetModifiedIndicator();
  // By the time the window is shown the editor can have its handle, which earlier calls during the
  // build may have lacked.
  SetEditRect();
  if (Editor->CanFocus())
    Editor->SetFocus();
}

// ---------------------------------------------------------------------------
// The ruler.

void TRichEditWinEh::RulerResize(TObject*)
{
  // The line keeps the same gap on both sides: starting at 4 in a ruler 600 wide, it becomes 592
  // long.
  if (RulerLine)
    RulerLine->SetWidth(Ruler->ClientWidth() - RulerLine->Left() * 2);
}

void TRichEditWinEh::RulerItemMouseDown(TObject* Sender, TMouseButton, TShiftState, Integer X, Integer)
{
  auto* Marker = static_cast<TControl*>(Sender);
  // Half the marker's width, 5 pixels. It is kept in a field because the move and release handlers
  // use it as well.
  FDragOfs = Marker->Width() / 2;
  // X counts from the marker's own left edge, so this centres the marker under the pointer: a
  // press at X = 8 on a marker at 50 moves it to 53.
  Marker->SetLeft(Marker->Left() + X - FDragOfs);
  FDragging = true;
}

void TRichEditWinEh::RulerItemMouseMove(TObject* Sender, TShiftState, Integer X, Integer)
{
  // Moves also arrive when the pointer merely passes over a marker, and those must not shift it.
  if (!FDragging)
    return;
  auto* Marker = static_cast<TControl*>(Sender);
  // As the marker follows the pointer, X is measured from its new place each time. A pointer 3
  // pixels right of the centre moves it by 3.
  Marker->SetLeft(Marker->Left() + X - FDragOfs);
}

void TRichEditWinEh::FirstIndMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  FDragging = false;
  // Removes the 2 pixel edge, allowing for the marker's half width, and converts to whole points.
  // See the worked number in SelectionChange.
  Editor->Paragraph()->SetFirstIndent(Integer(std::trunc((FirstInd->Left() + FDragOfs - 6) / PixelsPerPoint)));
  // The left indent is stored relative to the first line, so it must be recomputed after the first
  // indent changes. With LeftInd at 36 points, moving FirstInd from 0 to 18 turns the left indent
  // from 36 into 18, and the marker stays where it is.
  LeftIndMouseUp(Sender, Button, Shift, X, Y);
}

void TRichEditWinEh::LeftIndMouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer)
{
  FDragging = false;
  TParaAttributes* P = Editor->Paragraph();
  // The marker shows the distance from the ruler's start, so the first indent is subtracted to get
  // the relative value.
  P->SetLeftIndent(Integer(std::trunc((LeftInd->Left() + FDragOfs - 6) / PixelsPerPoint)) - P->FirstIndent());
  // Cutting to whole points can leave the marker slightly off, so it is placed again from the
  // stored indent.
  SelectionChange(this);
}

void TRichEditWinEh::RightIndMouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer)
{
  FDragging = false;
  // Reverses the placement in SelectionChange: for a ruler 600 wide and a marker at 586, (600 + 5
  // - 586 - 2) / (4 / 3) is 12.75, cut to 12, and less 12 gives an indent of 0. A marker at 546
  // gives 42 - 12 = 30 points.
  Editor->Paragraph()->SetRightIndent(
      Integer(std::trunc((Ruler->ClientWidth() + FDragOfs - RightInd->Left() - 2) / PixelsPerPoint)) - 12);
  SelectionChange(this);
}

void RegisterRichEditFormsEhClasses()
{
  // The base form and the rich edit classes come first, since the window derives from the one and
  // contains the other.
  RegisterDropDownFormEhClasses();
  RegisterRichEditClasses();
  // Repeated calls find the class already known and do not register it twice.
  if (!GetClass(QStringLiteral("TRichEditWinEh"))) {
    RegisterClassInfo<TRichEditWinEh, TCustomDropDownFormEh>("TRichEditWinEh");
    RegisterClass(TRichEditWinEh::StaticClass());
  }
  // Only the function is stored here. The shared window itself is built when someone first asks
  // for it, not at registration.
  RegisterDropDownFormGlobalRefEh(TRichEditWinEh::StaticClass(), [] { return TRichEditWinEh::GlobalRef(); });
}
