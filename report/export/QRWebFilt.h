// QRWebFilt.h: the HTML document filter: a report run written as absolutely
// positioned elements in 96-dpi pixels, as one document or one file per
// page with links between them, pictures as JPEG files beside the HTML.
#pragma once

#include "report/engine/QRPrntr.h"

#include <QHash>

#include <functional>
#include <memory>
#include <vector>

class TControl;
class TCustomQRReport;
class TQRHTMLImage;

// The order is part of the interface.
enum TTextEncoding {
  AnsiEncoding, ASCIIEncoding, BigEndianUnicodeEncoding, DefaultEncoding, UnicodeEncoding, UTF7Encoding,
  UTF8Encoding
};

// A text filter's common part: the start font, the paper and the line list.
class TQRGAbstractExportFilter : public TQRExportFilter {
  VELMORA_CLASS(TQRGAbstractExportFilter)
public:
  using TQRExportFilter::TQRExportFilter;
  ~TQRGAbstractExportFilter() override;

  String GetDescription() const override { return String(); }
  String GetFileExtension() const override { return String(); }
  String GetName() const override { return QStringLiteral("QRAbstract"); }
  void Start(Integer PaperWidth, Integer PaperHeight, TFont* Font) override;
  void EndPage() override;
  void Finish() override;
  void Abandon() override;
  void NewPage() override;

  virtual void OpenStream(const String& FileName);
  virtual void CloseStream();
  virtual void ProcessPage();
  virtual void StorePage() {}
  void AddLine(const String& Line) { finalDoc->Add(Line); }

protected:
  std::unique_ptr<TStream> FStream;
  Extended FCharWidth = 0;
  Extended FCharHeight = 0;
  Extended FPaperWidth = 0;
  Extended FPaperHeight = 0;
  Integer FLineCount = 0;
  Integer FColCount = 0;
  bool FPageProcessed = false;
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TFont> FActiveFont;
  String FControlName;
};

class TQRGHTMLDocumentFilter : public TQRGAbstractExportFilter {
  VELMORA_CLASS(TQRGHTMLDocumentFilter)
public:
  explicit TQRGHTMLDocumentFilter(const String& Filename);
  ~TQRGHTMLDocumentFilter() override;

  String GetName() const override { return QStringLiteral("HTML document"); }
  String GetDescription() const override { return QStringLiteral("HTML document for web publishing"); }
  String GetFileExtension() const override { return QStringLiteral("HTM"); }
  bool GetStreaming() const override { return false; }

  void Start(Integer PaperWidth, Integer PaperHeight, TFont* Font) override;
  void EndPage() override;
  void Finish() override;
  void NewPage() override;
  void AcceptGraphic(Extended Xoff, Extended Yoff, TControl* GControl) override;
  void TextOut(Extended X, Extended Y, TFont* Font, TColor BGColor, TAlignment Alignment,
               const String& Text) override;
  void TextOutRec(const TExportInfoRec& ExportInfo) override;
  // A rich text's words over its picture, unseen but there to find and copy.
  void AcceptPictureText(const TExportInfoRec& Info) override;
  void OpenStream(const String& FileName) override;
  void CloseStream() override;
  void ProcessPage() override;

  // A web control at a pixel position of the page; its element is written
  // by the handler the web controls register.
  void AcceptControl(Extended Xoff, Extended Yoff, TControl* GControl);
  void acceptImageURL(TQRHTMLImage* htmlImg, Integer xp, Integer yp);
  // A band's fragment; every "!xx!" in it becomes the band's top.
  void acceptHTMLTag(const String& anstr, Integer yp);
  void EnableJavascript(TCustomQRReport* qrep);
  void SetHTMLBody(TColor BodyCol, const String& BGPic, const String& BExtra);
  // Ends a document that collected several reports and saves it.
  void EndConcat();
  // The head's style and script elements, with the library the page
  // scripts register; nothing with the script layer off.
  virtual void WriteScriptHead();
  // Puts the collected script lines and style rules into the head.
  void MergeScripts();
  void WriteHintBox();

  // The document when no file name was given.
  TStream* Stream() const { return FStream.get(); }
  bool FreeStream() const { return FFreeStream; }
  void SetFreeStream(bool Value) { FFreeStream = Value; }
  Integer PageLength() const { return FPageLength; }
  void SetPageLength(Integer Value) { FPageLength = Value; }
  // Pages written so far (in multi-page mode, page files).
  Integer PageCount() const { return FPagesDone; }
  // The files written: the document, or the page files in order.
  const QStringList& WrittenFiles() const { return FWrittenFiles; }

  // For the web controls and the scripts.
  bool JavascriptEnabled() const { return FEnableJavascript; }
  TCustomQRReport* ParentReport() const { return parentreport; }
  // Pixels from the document's top to the current page's top.
  Integer PageOffset() const;
  Integer PageNumber() const { return FPageNumber; }
  String CurrentBandName() const;
  TStringList* ScriptList() const { return javalist.get(); }
  TStringList* ToLoadList() const { return FDropDownsToLoad.get(); }
  TStringList* SplittersToClose() const { return FSplittersToClose.get(); }
  TStringList* Stylesheet() const { return FStylesheet.get(); }
  bool SearchCode = false;
  bool IndexCode = false;
  bool PostCode = false;
  bool GetCode = false;
  bool zoomCode = false;
  String LinkPrefix;

  // Class-wide settings: one value for every filter of the class. A new
  // filter resets all but TextEncoding and FirstLastLinks.
  static bool TransparentTextBG();
  static void SetTransparentTextBG(bool Value);
  // Folder of the picture files, relative to the HTML file's folder when
  // not absolute; empty: beside the HTML file.
  static String PictureDir();
  static void SetPictureDir(const String& Value);
  static bool MultiPage();
  static void SetMultiPage(bool Value);
  static bool PageLinks();
  static void SetPageLinks(bool Value);
  // The last page's number for the "Last page" link; 0: the pages counted.
  static Integer FinalPage();
  static void SetFinalPage(Integer Value);
  static bool FirstLastLinks();
  static void SetFirstLastLinks(bool Value);
  static bool Concat();
  static void SetConcat(bool Value);
  static Integer ConcatCount();
  static void SetConcatCount(Integer Value);
  static String LinkFontName();
  static void SetLinkFontName(const String& Value);
  static Integer LinkFontSize();
  static void SetLinkFontSize(Integer Value);
  static TTextEncoding TextEncoding();
  static void SetTextEncoding(TTextEncoding Value);
  static Extended PxPerMM();
  // The script layer's switch, which the web-form export turns on.
  static bool JavascriptSwitch();
  static void SetJavascriptSwitch(bool Value);

  // Hooks of the web controls and page scripts.
  using TControlWriter = std::function<void(TQRGHTMLDocumentFilter& Filter, Extended Xoff, Extended Yoff,
                                            TControl* GControl)>;
  static TControlWriter& ControlWriter();
  // Adds the style and script library lines to Style and Script.
  using TScriptHeadWriter =
    std::function<void(TQRGHTMLDocumentFilter& Filter, QStringList& Style, QStringList& Script)>;
  static TScriptHeadWriter& ScriptHeadWriter();
  // The finder's highlighter script beside the page, under a name of this
  // export's own: made and written at the first call.
  String HilitorFile();

private:
  struct TPendingPage;

  void OpenDocument(const String& FileName);
  String BodyAttrs() const;
  String CharsetMeta() const;
  // Page N's file: the names chosen when the pages are saved, else the
  // names they are chosen from (out.htm gives out1.html, out2.html, ...).
  String PageFileName(Integer N) const;
  String TitleLine(const String& FileName) const;
  String PageLink(Integer N) const;
  String NavigationBlock(Integer N, Integer PageMaxY, bool LastPage, Integer PageTotal) const;
  void CloseLines(const String& LoadedIndent);
  void SaveLines(const QStringList& Lines, const String& FileName, bool Replacing);
  void SavePendingPages();
  bool LastPageTest();
  void Rule(Integer X, Integer Y, Integer P, Integer W, const String& Colour);
  void Block(Integer X, Integer Y, Integer H, Integer W, const String& Colour);
  void Picture(TControl* GControl, Integer L, Integer T, Integer W, Integer H);
  String PicturePath(const String& File, String& Src) const;
  // A shape the page's blocks and rules cannot draw, as a styled block.
  void CssShape(Integer Kind, Integer X, Integer Y, Integer W, Integer H, TPen* Pen, TBrush* Brush);
  // The picture file of a control: the HTML file's name with the control's
  // (or "picture"), unique among the pictures of this export and never the
  // name of a file already in the folder; a picture control printed
  // again keeps its file, a database picture takes a new one.
  String PictureFile(const TControl* Control, bool Database);
  // An element id not yet used in this file, made from Name.
  String UniqueId(const String& Name);

  bool FFreeStream = true;
  Integer FPageLength = 2500;
  TColor FBodyColor = TColor(0xFFFFFF);
  String FBackgroundPic;
  bool FFirstReport = true;
  Integer FReportNumber = 1;
  String FExtraBody;
  Integer FPageNumber = 1;
  Integer FNextPicnum = 0;
  QHash<const TControl*, String> FPictureFiles;
  QHash<String, bool> FPictureNames;   // lower case
  Integer FNextTextNum = 0;
  Integer FPageMaxY = 0;
  bool HTMFirstPage = true;
  bool HTMLastPage = false;
  std::unique_ptr<TStringList> FSplittersToClose;
  std::unique_ptr<TStringList> FDropDownsToLoad;
  std::unique_ptr<TStringList> FStylesheet;
  std::unique_ptr<TStringList> javalist;
  bool FEnableJavascript = false;
  TCustomQRReport* parentreport = nullptr;
  bool doneHintBox = false;

  // The mode the run was started in: EndConcat finishes in it.
  bool FMultiPageRun = false;
  bool FDocumentOpen = false;
  // A page was begun and not ended yet.
  bool FPageOpen = false;
  Integer FPagesDone = 0;
  String FRecordControlName;
  std::vector<TPendingPage> FPendingPages;
  QStringList FWrittenFiles;
  QStringList FPageNames;   // the page files chosen, without the folder
  String FHilitorFile;
  Integer FTitleLine = 0;   // of the document being made
  QHash<String, Integer> FUsedIds;
};

// Text of a text item: markup characters as entities, blanks kept.
String QRHTMLText(const String& S);
// "#rrggbb" of a colour (system colours resolved).
String QRColorToHTML(TColor C);
// A relative link: each folder and file name percent-encoded.
String QRHTMLRelativeURL(const String& RelativePath);
// The style rule of a box with rounded corners and an optional shadow.
String QRRoundedRule(const String& Id, Integer R, bool Shadow);

// Registers the filter classes, adds the filter to the engine's filter
// library and connects the engine's web-form and HTML-image hooks.
void RegisterQRGHTMLDocumentFilter();
