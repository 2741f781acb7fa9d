// QRXMLSFilt.h: the report XML document filter: every page of a report run
// written as an XML page description (text, shapes, pictures, bands) that
// the document reader renders, searches and converts.
#pragma once

#include "report/engine/QRPrntr.h"

#include <functional>
#include <memory>

class TControl;
class TQRXDocument;

// Sender, the picture's control, the URL and whether to refer to it only.
using TQRXImageURLNeeded = std::function<void(TObject* Sender, TControl* ImageCtrl, String& ImageURL,
                                              bool& IncludeByRef)>;

class TQRXAbstractExportFilter : public TQRExportFilter {
  VELMORA_CLASS(TQRXAbstractExportFilter)
public:
  using TQRExportFilter::TQRExportFilter;
  ~TQRXAbstractExportFilter() override;

  String GetName() const override { return QStringLiteral("QRAbstract"); }
  String GetDescription() const override { return String(); }
  String GetFileExtension() const override { return String(); }
  bool GetStreaming() const override { return false; }
  void Start(Integer PaperWidth, Integer PaperHeight, TFont* Font) override;
  void EndPage() override;
  void Finish() override;

  virtual void CreateStream(const String& FileName);
  virtual void FreeStream();
  void ProcessPage();
  virtual void AfterProcessPage() {}

  // Pages go to FQRXDocument one by one instead of into one document.
  bool FSinglePageMode = false;
  TQRXDocument* FQRXDocument = nullptr;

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
};

class TQRXDocumentFilter : public TQRXAbstractExportFilter {
  VELMORA_CLASS(TQRXDocumentFilter)
public:
  explicit TQRXDocumentFilter(const String& FileName);

  String GetName() const override { return QStringLiteral("QRX document (XML)"); }
  String GetDescription() const override { return QStringLiteral("QRX document (XML)"); }
  String GetFileExtension() const override { return QStringLiteral("QRX"); }

  void Start(Integer PaperWidth, Integer PaperHeight, TFont* Font) override;
  void NewPage() override;
  void EndPage() override;
  void Finish() override;
  void AcceptGraphic(Extended Xoff, Extended Yoff, TControl* GControl) override;
  void AcceptBand(TControl* aBand, Extended Xoff, Extended Yoff, Extended Expanded) override;
  void TextOut(Extended X, Extended Y, TFont* Font, TColor BGColor, TAlignment Alignment,
               const String& Text) override;
  void TextOutRec(const TExportInfoRec& ExportInfo) override;
  // A rich text's words, a text item a line over its picture, unseen (Op 0)
  // but there to be found, copied and converted.
  void AcceptPictureText(const TExportInfoRec& Info) override;
  void CreateStream(const String& FileName) override;

  // The declaration, stylesheet and DTD lines.
  void LoadDTD(TStringList& dlist) const;
  // A whole document without pages; sizes in millimetres.
  void NewDocument(TStringList& doclist, Extended PaperWidth, Extended PaperHeight, const String& Papername,
                   const String& orient);
  void SetDocumentProperties(const String& author, const String& title, const String& copyright);
  void AddToStream(const TStringList& xmlInlist);
  // Commands "n?arg?arg" of a vector drawing.
  void AcceptVector(const TStringList& comms);
  void EndConcat();
  void AddLine(const String& S);
  // The document as saved by the last Finish without a file name.
  TStream* Stream() const { return FStream.get(); }
  // Hands the document's stream to the caller.
  std::unique_ptr<TStream> TakeStream() { return std::move(FStream); }

  bool FConcatenating = false;
  bool FCompressImages = true;
  bool FDoImages = true;
  String FDocType;
  String FCreator = QStringLiteral("QRXDocumentFilter");
  String FTitle;
  String FAuthor;
  String FDocDate;
  String FCopyright;
  String FOrientation = QStringLiteral("Portrait");
  String FXLStyleURL;
  Integer FLastRecordNum = 0;
  TQRXImageURLNeeded OnImageURLNeeded;
  Extended VertLineAdjust = 0;
  Extended HorizLineAdjust = 0;
  Extended LeftMarginAdjust = 0;

private:
  void HeaderLines(Extended WidthMM, Extended HeightMM);
  Extended MMPerDeviceX() const;
  Extended MMPerDeviceY() const;
  Integer DetailRecord() const;

  Integer FPagenumber = 1;
  bool FPageOpen = false;
  bool FHeaderWritten = false;
  // The box of the text record in hand, for the text written with it.
  Extended FControlLeft = 0;
  Extended FControlTop = 0;
  Extended FControlWidth = 0;
  Extended FControlHeight = 0;
  TTextLayout FVAlignment = tlTop;
  String FControlName;
  // The text written now is words of a picture, not drawn.
  bool FUnseen = false;
};

// A number in the document's form: "." and Decimals places, padded to Width.
String QRXNumber(Extended V, int Decimals, int Width = 0);

// Registers the filter class and adds it to the engine's filter library.
void RegisterQRXDocumentFilter();
