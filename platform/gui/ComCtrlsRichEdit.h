// ComCtrlsRichEdit.h: the rich edit control: formatted text with character
// and paragraph attributes, RTF and plain-text streaming, search, and the
// layout of a text range into a device rectangle for printing.
// The text lives in a document of its own, which needs no window: a hidden
// rich edit lays out and prints from any thread.
#pragma once

#include "platform/gui/ComCtrls.h"
#include "platform/gui/StdCtrls.h"

#include <memory>

class QTextBlockFormat;
class QTextCharFormat;
class QTextDocument;
class QTextCursor;
class TCustomRichEdit;
struct TRichEditLayout;

// The rich edit's messages. EM_FORMATRANGE carries a TFormatRange* (0:
// release the layout) and answers the stop position; EM_SETCHARFORMAT and
// EM_SETPARAFORMAT carry the platform's change of the selection's format,
// so that a descendant may act before any format changes.
enum : UINT {
  EM_GETRECT = 0x00B2, EM_SETRECT = 0x00B3, EM_SETRECTNP = 0x00B4, EM_UNDO = 0x00C7, EM_CANUNDO = 0x00C6,
  EM_EXLINEFROMCHAR = WM_USER + 54, EM_FORMATRANGE = WM_USER + 57, EM_GETEVENTMASK = WM_USER + 59,
  EM_SETCHARFORMAT = WM_USER + 68, EM_SETEVENTMASK = WM_USER + 69, EM_SETPARAFORMAT = WM_USER + 71,
  EM_GETTEXTLENGTHEX = WM_USER + 95
};
// Event mask bits: change and selection-change notifications.
inline constexpr DWORD ENM_CHANGE = 0x00000001;
inline constexpr DWORD ENM_SELCHANGE = 0x00080000;

enum class TAttributeType { atSelected, atDefaultText };
using enum TAttributeType;

enum class TConsistentAttribute { caBold, caColor, caFace, caItalic, caSize, caStrikeOut, caUnderline, caProtected };
using enum TConsistentAttribute;
using TConsistentAttributes = TSet<TConsistentAttribute>;

// The character attributes of the selection or the default ones.
class TTextAttributes : public TPersistent {
  VELMORA_CLASS(TTextAttributes)
public:
  TTextAttributes(TCustomRichEdit* AOwner, TAttributeType AType) : FRichEdit(AOwner), FType(AType) {}
  void Assign(TPersistent* Source) override;

  String Name() const;
  void SetName(const String& Value);
  // Points.
  Integer Size() const;
  void SetSize(Integer Value);
  // Pixels of the screen; negative as a font's height is.
  Integer Height() const;
  void SetHeight(Integer Value);
  TColor Color() const;
  void SetColor(TColor Value);
  TFontStyles Style() const;
  void SetStyle(TFontStyles Value);
  TFontCharset Charset() const;
  void SetCharset(TFontCharset Value);
  TFontPitch Pitch() const { return fpDefault; }
  void SetPitch(TFontPitch) {}
  // The attributes that are the same over the whole selection.
  TConsistentAttributes ConsistentAttributes() const;

protected:
  void AssignTo(TPersistent* Dest) override;

private:
  TCustomRichEdit* FRichEdit;
  TAttributeType FType;
};

enum class TNumberingStyle { nsNone, nsBullet };
using enum TNumberingStyle;

inline constexpr Integer MAX_TAB_STOPS = 32;

// The paragraph attributes of the selection's paragraphs. Indents and tab
// stops are in points.
class TParaAttributes : public TPersistent {
  VELMORA_CLASS(TParaAttributes)
public:
  explicit TParaAttributes(TCustomRichEdit* AOwner) : FRichEdit(AOwner) {}
  void Assign(TPersistent* Source) override;

  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);
  Integer FirstIndent() const;
  void SetFirstIndent(Integer Value);
  Integer LeftIndent() const;
  void SetLeftIndent(Integer Value);
  Integer RightIndent() const;
  void SetRightIndent(Integer Value);
  TNumberingStyle Numbering() const;
  void SetNumbering(TNumberingStyle Value);
  Integer Tab(Byte Index) const;
  void SetTab(Byte Index, Integer Value);
  Integer TabCount() const;
  void SetTabCount(Integer Value);

private:
  TCustomRichEdit* FRichEdit;
};

enum class TSearchType { stWholeWord, stMatchCase };
using enum TSearchType;
using TSearchTypes = TSet<TSearchType>;

// A range of characters; cpMax -1 runs to the end.
struct TCharRange {
  Integer cpMin = 0;
  Integer cpMax = -1;
};

// What the format-range layout is given: the device drawn on, the device
// measured for, the rectangle to fill and the page (both in twips of the
// device) and the characters.
struct TFormatRange {
  HDC hdc = nullptr;
  HDC hdcTarget = nullptr;
  TRect rc;
  TRect rcPage;
  TCharRange chrg;
};

// The lines of a rich edit: its paragraphs. Streams load and save RTF
// unless the rich edit holds plain text.
class TRichEditStrings : public TStrings {
public:
  explicit TRichEditStrings(TCustomRichEdit* AOwner) : FRichEdit(AOwner) {}
  String Get(Integer Index) const override;
  Integer GetCount() const override;
  void Put(Integer Index, const String& S) override;
  void Insert(Integer Index, const String& S) override;
  void Delete(Integer Index) override;
  void Clear() override;
  String Text() const override;
  void SetText(const String& Value) override;
  void LoadFromStream(TStream* Stream, TEncoding* Encoding = nullptr) override;
  void SaveToStream(TStream* Stream, TEncoding* Encoding = nullptr) const override;
  TCustomRichEdit* RichEdit() const { return FRichEdit; }

private:
  TCustomRichEdit* FRichEdit;
};

class QMimeData;

class TCustomRichEdit : public TWinControl {
  VELMORA_CLASS(TCustomRichEdit)
  using inherited = TWinControl;
public:
  explicit TCustomRichEdit(TComponent* AOwner);
  ~TCustomRichEdit() override;

  TStrings* Lines() const { return FLines.get(); }
  void SetLines(TStrings* Value);
  TTextAttributes* DefAttributes() const { return FDefAttributes.get(); }
  void SetDefAttributes(TTextAttributes* Value) { FDefAttributes->Assign(Value); }
  TTextAttributes* SelAttributes() const { return FSelAttributes.get(); }
  void SetSelAttributes(TTextAttributes* Value) { FSelAttributes->Assign(Value); }
  TParaAttributes* Paragraph() const { return FParagraph.get(); }

  // Lines load and save plain text instead of RTF.
  bool PlainText() const { return FPlainText; }
  void SetPlainText(bool Value) { FPlainText = Value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool Modified() const;
  void SetModified(bool Value);
  Integer MaxLength() const { return FMaxLength; }
  // The most characters the user may bring the text to; 0: no limit.
  // Text set by the program is not cut.
  void SetMaxLength(Integer Value) { FMaxLength = std::max(Value, 0); }
  // The selection shows only while the control has the focus.
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  bool HideScrollBars() const { return FHideScrollBars; }
  void SetHideScrollBars(bool Value) { FHideScrollBars = Value; }
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool Value);
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool Value) { FWantReturns = Value; }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // The page size Print lays the text out on, in pixels of the printer.
  TRect PageRect() const { return FPageRect; }
  void SetPageRect(const TRect& Value) { FPageRect = Value; }

  // Character positions: a paragraph break counts as one character.
  Integer SelStart() const;
  void SetSelStart(Integer Value);
  Integer SelLength() const;
  void SetSelLength(Integer Value);
  String SelText() const;
  void SetSelText(const String& Value);
  void SelectAll();
  void Clear();
  // Deletes the selection as the user's Delete does: not when the text may
  // not change.
  void ClearSelection() { Perform(WM_CLEAR, 0, 0); }
  // The length of the text as positions count it.
  Integer GetTextLen() const;
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void Undo();
  bool CanUndo() const;
  void ClearUndo();
  // The paragraph of a position and the position a paragraph starts at.
  Integer LineFromChar(Integer Pos) const;
  Integer LineIndex(Integer Line) const;

  // The first position of SearchStr within StartPos..StartPos+Length
  // (Length -1: to the end), or -1.
  Integer FindText(const String& SearchStr, Integer StartPos, Integer Length, TSearchTypes Options) const;
  // Lays out Range->chrg from its first character into Range->rc and, when
  // Render, draws it on Range->hdc; answers the position of the first
  // character that did not fit (the range's end when all did; the first
  // character itself when not even one line fits). A null Range releases
  // the layout kept between calls. UsedHeight, when given, receives the
  // height of the lines placed, in twips.
  Integer FormatRange(const TFormatRange* Range, bool Render, Integer* UsedHeight = nullptr);
  // Prints the text on the printer, page by page, as a document of that
  // title.
  void Print(const String& Caption);

  // The whole content as RTF and back (a text that is not RTF is loaded as
  // plain text).
  AnsiString RtfText() const;
  void SetRtfText(const AnsiString& Value);

  TNotifyEvent OnChange;
  TNotifyEvent OnSelectionChange;
  // Files dropped on the editor, in the order given; when assigned, a drop
  // of files goes here instead of into the text.
  std::function<void(TObject* Sender, const QStringList& Files)> OnDropFiles;

  // Platform only: the document behind the control.
  QTextDocument* Document() const { return FDocument.get(); }
  // The cursor the selection and the typing attributes live in.
  QTextCursor& Cursor() const;
  // The selection moved: the window's cursor and the events follow.
  void SelectionMoved();
  // Loads RTF, or plain text in the ANSI code page, as one change.
  void LoadContent(const QByteArray& Bytes, bool AsRtf);
  // The selection, or the typing attributes without one, take Format
  // (through EM_SETCHARFORMAT).
  void MergeSelectionFormat(const QTextCharFormat& Format);
  // Each paragraph of the selection changes by Change (through
  // EM_SETPARAFORMAT).
  void ChangeParagraphs(const std::function<void(QTextBlockFormat&)>& Change);
  // Puts clipboard or dropped data in place of Cursor's selection: RTF
  // with its formats, else text; under MaxLength only what fits, as text.
  void InsertMimeData(const QMimeData* Data, QTextCursor& Cursor);
  // The colour of text that has none of its own.
  TColor DefaultColor() const { return FDefColor; }
  void SetDefaultColor(TColor Value);
  // The document's default font changed: layouts kept are stale.
  void DefaultsChanged() { ++FContentVersion; }

protected:
  virtual void Change();
  virtual void SelectionChange();
  // Whether the text may change now; descendants ask their data. Asked
  // before every change the user makes.
  virtual bool EditCanModify() { return true; }
  bool CanModifyText() { return !FReadOnly && EditCanModify(); }
  // How many characters of Inserted the user may put in place of the
  // selection under MaxLength.
  Integer InsertRoom(Integer Inserted) const;
  TCaption GetText() const override;
  void SetTextValue(const TCaption& Value) override;
  QWidget* CreateWidget(QWidget* ParentWidget) override;
  void InitializeWidget() override;
  void DestroyWnd() override;
  void WMGetDlgCode(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;

private:
  friend class TRichEditWidget;
  void DocumentChanged();
  void WidgetSelectionChanged();
  void UpdateWidgetOptions();

  std::unique_ptr<QTextDocument> FDocument;
  std::unique_ptr<QTextCursor> FCursor;
  std::unique_ptr<TRichEditStrings> FLines;
  std::unique_ptr<TTextAttributes> FSelAttributes;
  std::unique_ptr<TTextAttributes> FDefAttributes;
  std::unique_ptr<TParaAttributes> FParagraph;
  std::unique_ptr<TRichEditLayout> FLayout;
  bool FPlainText = false;
  bool FReadOnly = false;
  Integer FMaxLength = 0;
  bool FHideSelection = true;
  bool FHideScrollBars = true;
  TScrollStyle FScrollBars = ssNone;
  bool FWantTabs = false;
  bool FWantReturns = true;
  bool FWordWrap = true;
  TAlignment FAlignment = taLeftJustify;
  TBorderStyle FBorderStyle = TBorderStyle::bsSingle;
  TRect FPageRect;
  TColor FDefColor = clWindowText;
  Integer FLoading = 0;
  Integer FContentVersion = 0;
  DWORD FEventMask = ENM_CHANGE | ENM_SELCHANGE;
  TRect FFormatRect;   // EM_SETRECT; empty: the client area
  Integer FLastSelStart = 0;
  Integer FLastSelLength = 0;
};

class TRichEdit : public TCustomRichEdit {
  VELMORA_CLASS(TRichEdit)
public:
  using TCustomRichEdit::TCustomRichEdit;
};

void RegisterRichEditClasses();
// The rich edit's published properties and events, for a class that
// publishes them (TRichEdit and the data-aware rich edits).
void RegisterRichEditPublishedProperties(TClass Class);
