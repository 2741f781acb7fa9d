// QRPDFFilt.h: the PDF document filter: a report run (or the stored pages of
// one) written as a PDF 1.3 file with text, vector shapes and pictures.
#pragma once

#include "report/engine/QRPrntr.h"
#include "report/export/QRPDFConsts.h"

#include <map>
#include <memory>
#include <vector>

class TBitmap;
class TCustomQRReport;
struct TPDFFontFace;
class TTextFace;

enum TFontHandling { fhSubstitute, fhAutoEmbed, fhNoEmbedding };

// The base of the filters that write a document of their own to a file or
// to a stream.
class TQRPAbstractExportFilter : public TQRExportFilter {
  VELMORA_CLASS(TQRPAbstractExportFilter)
public:
  using TQRExportFilter::TQRExportFilter;

  String GetName() const override { return QStringLiteral("QRAbstract"); }
  String GetDescription() const override { return String(); }
  String GetFileExtension() const override { return String(); }
  virtual void CreateStream(const String& /*FileName*/) {}
  virtual void CloseStream() {}
  virtual void StorePage() {}
  void ProcessPage()
  {
    FPageProcessed = true;
    StorePage();
  }

  // Where the document goes when the filter has no file name; not owned.
  TStream* Stream() const { return FStream; }
  void SetStream(TStream* Value) { FStream = Value; }
  bool PageProcessed() const { return FPageProcessed; }

  // Stretches the width of shapes.
  Extended BGHFactor = 1.0;

protected:
  TStream* FStream = nullptr;
  bool FPageProcessed = false;
};

class TQRPDFDocumentFilter : public TQRPAbstractExportFilter {
  VELMORA_CLASS(TQRPDFDocumentFilter)
public:
  explicit TQRPDFDocumentFilter(const String& FileName);
  ~TQRPDFDocumentFilter() override;

  String GetName() const override { return QStringLiteral("PDF document"); }
  String GetDescription() const override { return QStringLiteral("PDF document filter"); }
  String GetFileExtension() const override { return QStringLiteral("PDF"); }
  bool GetStreaming() const override { return false; }

  void Start(Integer PaperWidth, Integer PaperHeight, TFont* Font) override;
  void NewPage() override;
  void EndPage() override {}
  void TextOut(Extended X, Extended Y, TFont* Font, TColor BGColor, TAlignment Alignment,
               const String& Text) override;
  void AcceptGraphic(Extended Xoff, Extended Yoff, TControl* GControl) override;
  // A rich text's words, unseen over its picture, a line under the other.
  void AcceptPictureText(const TExportInfoRec& Info) override;
  // Fonts embedded, and the report's title as the document's.
  void PrepareUserSave(const String& Title) override;
  void Finish() override;
  void CreateStream(const String& FileName) override;
  // Ends a run of concatenated reports and writes the document.
  void EndConcat();

  // A page of its own size (points) carrying the picture over all of it:
  // how stored pages are exported.
  void AddPageImage(TBitmap* Image, Extended WidthPt, Extended HeightPt);
  // A text of the page, not drawn but there to find and copy: the text of a
  // stored page over its picture. X, Y in points from the page's top left
  // corner, placed by the text alignment flags of the window system (TA_*).
  void AddPageText(Extended XPt, Extended YPt, TFont* Font, const String& Text, UINT Align);
  // The same text drawn in the font's colour, underlined or struck out as
  // its style says.
  void AddPageVisibleText(Extended XPt, Extended YPt, TFont* Font, const String& Text);
  // A shape and a picture of a page begun by AddPageImage; points from the
  // page's top left corner.
  // A box with Radius > 0 has rounded corners.
  void AddPageShape(TPDFShapeType Shape, Extended XPt, Extended YPt, Extended WPt, Extended HPt, Extended LineWidthPt,
                    bool Filled, bool Stroked, TColor Stroke, TColor Fill, Extended RadiusPt = 0);
  void AddPagePicture(TBitmap* Image, Extended XPt, Extended YPt, Extended WPt, Extended HPt);

  void SetDocumentInfo(const String& Creator, const String& Author, const String& Subject, const String& Title);
  // "Font name:Standard font"; an entry for the same pair is replaced.
  void AddFontMap(const String& Map);
  void AddTTFont(const String& FontName);
  // At least 256 widths (codes 0-255, 1/1000 em) separated by blanks.
  void AddCustomWidths(const String& FontName, const String& Widths);
  // The body of a /Differences array.
  void AddCustomEncoding(const String& FontName, const String& Differences);
  void SetMargins(Integer TopMarg, Integer LeftMarg);
  void SetPageParams(Extended lma, Extended tma, Extended x, Extended h, Extended w);
  // Report pages First..Last only; 0 for either means every page.
  void SetPageRange(Integer First, Integer Last);
  bool PageInRange() const;

  TFontHandling FontHandling() const { return FFontHandling; }
  void SetFontHandling(TFontHandling Value) { FFontHandling = Value; }
  // True: the text is drawn over the page's shapes and pictures.
  bool TextOnTop() const { return !FTextFirst; }
  void SetTextOnTop(bool Value) { FTextFirst = !Value; }
  bool Concatenating() const { return FConcatenating; }
  void SetConcatenating(bool Value) { FConcatenating = Value; }
  // Pictures LZW-coded, page contents and font files deflated.
  bool CompressionOn() const { return FCompressionOn; }
  void SetCompressionOn(bool Value) { FCompressionOn = Value; }
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode Value) { FBiDiMode = Value; }
  // The code page the texts of fonts with the default character set are
  // written in, as a number; anything else means 1252.
  const String& Codepage() const { return FCodepage; }
  void SetCodepage(const String& Value) { FCodepage = Value; }
  bool SuppressDateTime() const { return FSuppressDateTime; }
  void SetSuppressDateTime(bool Value) { FSuppressDateTime = Value; }
  // Lines "key,value" written into the document information.
  QStringList& MetaData() { return FMetaData; }
  Integer TopMargin() const { return FTopMargin; }
  Integer LeftMargin() const { return FLeftMargin; }
  Integer PageCount() const { return Integer(FPages.size()); }
  // The document as last written.
  const QByteArray& Document() const { return FDocument; }
  // Whether the filter lets go of its stream once the document is written;
  // a stream it made for want of a file name is the caller's to read
  // (false).
  bool FreeStream() const { return FFreeStream; }
  void SetFreeStream(bool Value) { FFreeStream = Value; }
  // Kept for callers that set it; no output depends on it.
  Integer PageLength() const { return FPageLength; }
  void SetPageLength(Integer Value) { FPageLength = Value; }

  // The code page, shared by every new filter, of the default character set.
  static String& DefaultCodepage();

private:
  struct TPdfPage;
  struct TPdfFont;

  TCustomQRReport* ParentReport() const { return FParentReport; }
  const TQRPrinter* Job() const;
  Extended DeviceX(Extended V) const;
  Extended DeviceY(Extended V) const;
  Extended PointsPerPixelX() const;
  Extended PointsPerPixelY() const;
  void StartPage(Extended WidthPt, Extended HeightPt);
  void StartReportPage();
  void EnsurePage();
  Cardinal DocumentCodePage() const;
  Integer FontIndex(TFont* Font);
  struct TPdfText;
  struct TPdfGlyphFont;
  // A text as the screen lays it out: of the code page's characters only,
  // in the font itself; else shaped, in visual order, in the glyphs of the
  // faces the screen draws it with.
  TPdfText LaidOutText(Integer FontNo, const String& Text);
  TPdfText ShapedText(Integer FontNo, const String& Text);
  Integer GlyphFontIndex(const TTextFace& Laid);
  // The code of a glyph standing for Chars in a face of shaped texts.
  Integer CodeOf(Integer GlyphFontNo, quint32 Glyph, const String& Chars, Integer Advance);
  // A text's whole width in points.
  Extended TextWidth(const TPdfText& Text, Extended Size) const;
  // A text from its top left corner, underlined or struck out as the font says.
  void DrawText(Extended XPt, Extended TopPt, TFont* Font, Integer FontNo, const TPdfText& Text);
  void TextItems(Extended XPt, Extended BaselinePt, TFont* Font, const TPdfText& Text, Integer FontNo,
                 bool Invisible = false);
  // Shown: the operands and operator that show the text ("<...> Tj", "[...] TJ").
  void TextItem(Extended XPt, Extended BaselinePt, TFont* Font, const QByteArray& Shown, const QByteArray& Resource,
                bool Invisible = false, Extended Stretch = 1);
  // The text item as page content: FText holds what shows it, Resource the
  // page's name of its font.
  void TextItem(const TPDFItemRec& Item, const QByteArray& Resource, bool Invisible, Extended Stretch);
  void GlyphDrawing(const TPdfGlyphFont& Face, quint32 Glyph, Extended XPt, Extended BaselinePt, TFont* Font);
  struct TGlyphDrawing;
  // Of FGlyphDrawings, the drawing of a glyph; -1 when it draws nothing.
  Integer GlyphDrawingIndex(const TPdfGlyphFont& Face, quint32 Glyph);
  void LineItem(Extended X, Extended Y, Extended W, Extended Thickness, TColor Color);
  // The shape's outline or its fill (Filled) as page content.
  void ShapeItem(const TPDFItemRec& Item);
  // Both of a shape, each where its pen or brush shows.
  void ShapeItems(TPDFShapeType Shape, Extended X, Extended Y, Extended W, Extended H, Extended Thickness,
                  bool Fill, bool Stroke, TColor StrokeColor, TColor FillColor);
  void ImageItem(TBitmap* Image, Extended X, Extended BottomY, Extended W, Extended H);
  // The picture item (its encoded pixels in imgstr) as page content.
  void ImageItem(const TPDFItemRec& Item);
  void ShapeOf(TControl* Control, Extended Xoff, Extended Yoff);
  void PictureOf(TControl* Control, Extended Xoff, Extended Yoff);
  void WriteDocument();
  QByteArray EncodingOf(const TPdfFont& Font) const;
  String StandardFontName(const TPdfFont& Font) const;
  bool Embedded(const TPdfFont& Font) const;

  std::vector<std::unique_ptr<TPdfPage>> FPages;
  std::vector<std::unique_ptr<TPdfFont>> FReportFonts;
  std::vector<std::unique_ptr<TPdfGlyphFont>> FGlyphFonts;
  // Glyphs drawn apart from the text, each once in the file: by their
  // outlines, or as pictures (colour glyphs of no outline).
  std::vector<std::unique_ptr<TGlyphDrawing>> FGlyphDrawings;
  std::map<std::pair<const TPdfGlyphFont*, quint32>, Integer> FGlyphDrawingNos;
  Integer FCarrierFont = -1;   // of FGlyphFonts: the unseen text of glyphs drawn as outlines
  QStringList FEmbedFonts;
  QStringList FSubstitutedFonts;
  TDictionary FCustomWidths;
  TDictionary FCustomEncodings;
  QStringList FMetaData;
  String FDocCreator;
  String FDocAuthor;
  String FDocSubject;
  String FDocTitle;
  String FCodepage;
  QByteArray FDocument;
  TCustomQRReport* FParentReport = nullptr;
  TFontHandling FFontHandling = fhNoEmbedding;
  TBiDiMode FBiDiMode = bdLeftToRight;
  Extended FPaperWidthPt = 595;
  Extended FPaperHeightPt = 842;
  Extended FAdjustLM = 0;
  Extended FAdjustTM = 0;
  Integer FTopMargin = 0;
  Integer FLeftMargin = 0;
  Integer FPDFFirstPage = 0;
  Integer FPDFLastPage = 0;
  bool FFirstPage = true;
  bool FPageOpen = false;
  bool FTextFirst = false;
  bool FConcatenating = false;
  bool FCompressionOn = true;
  bool FSuppressDateTime = false;
  bool FReportFinished = false;
  bool FFreeStream = false;
  Integer FPageLength = 2500;
  std::unique_ptr<TMemoryStream> FMemoryStream;
};

// Registers the filter with the engine's filter library and makes the report
// printer's stored-page export write PDF.
void RegisterQRPDFDocumentFilter();
// Writes pages FromPage..ToPage (0: from the first / to the last) of a job's
// stored pages as a PDF file, one picture per page.
void QRExportMetafileToPDF(TQRPrinter* Printer, const String& FileName, Integer FromPage, Integer ToPage);
