// QRXDocument.h: a report XML document held in memory: loaded, built page
// by page from a report run, rendered, searched, printed, saved, and
// converted to HTML and PDF.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Graphics.h"
#include "report/engine/QRReport.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TCanvas;
class TCustomQRReport;
class TImage;
class TPrinter;
class TQRXDocument;

// One clickable or searchable thing of a rendered page, in its pixels.
class TPageItem : public TObject {
public:
  Integer xpos = 0;
  Integer ypos = 0;
  Integer width = 0;
  Integer height = 0;
  Integer DBRecord = 0;   // the item's record, or the page index in the text index
  String controlID;
  String cText;
};

// A hint the application gave for a control of the document.
class THintItem : public TObject {
public:
  String controlID;
  String hint;
};

// What a viewer of a document offers the document.
class TQRXMLPreviewInterface : public TComponent {
public:
  using TComponent::TComponent;
  virtual void Show() {}
  virtual void ShowModal() {}
  virtual TImage* GetImageControl() { return nullptr; }
  virtual void SetDocument(TQRXDocument* /*aDoc*/) {}
  virtual void newpage(Integer /*pnum*/) {}
  virtual void ReportCompleted(Integer /*pnum*/) {}
};

// The viewer every document shows itself in; empty: no viewer.
using TQRXMLPreviewInterfaceClass = std::function<TQRXMLPreviewInterface*(TComponent* Owner)>;
TQRXMLPreviewInterfaceClass& QRXMLPreviewInterfaceClass();

// How a document goes to HTML: stored for forms, every page in one file.
enum THTMLMode { hmSinglePage, hmMultipage };

// One element of a page with its attributes and text.
struct TQRXItem {
  QHash<String, String> Attributes;
  String Text;
  // The attribute, or the default the document type declares for it.
  String Attr(const String& Name) const;
  bool Has(const String& Name) const { return Attributes.contains(Name); }
};

struct TQRXPage {
  String Number;
  std::vector<TQRXItem> Items;
};

class TQRXDocument : public TComponent {
  VELMORA_CLASS(TQRXDocument)
public:
  explicit TQRXDocument(TComponent* AOwner);
  ~TQRXDocument() override;

  // Producing and showing.
  void ViewReport(TCustomQRReport* QReport);
  void ViewReportModal(TCustomQRReport* QReport);
  // All reports of the composite in one document; its first report answers
  // the viewer's events and holds the printer settings.
  void ViewCompositeReport(TQRCompositeReport* CReport, bool Modal = false);
  bool SaveReportAsXML(TCustomQRReport* QReport, const String& fileName);
  void ViewDocument(bool modal);
  // False, with LoadError() saying why, when nothing could be loaded.
  bool LoadAndViewXML(const String& filename, TStream* inStream, bool modal);
  void acceptPage(const TStringList& plist);
  void FinishReport();
  // The paper of the run that streams its pages in, in millimetres.
  void SetPageSize(Extended WidthMM, Extended HeightMM);

  // Loading and saving. A failed load keeps the document as it was and
  // LoadError() says why.
  bool LoadFromFile(const String& filename);
  bool ExternalLoadFromFile(const String& filename);
  bool LoadFromStream(TStream* instream);
  // A whole document given as its text.
  bool LoadXMLText(const QByteArray& Text);
  const String& LoadError() const { return FLoadError; }
  void InitialiseDoc(const String& title, Extended pagewidth, Extended pageheight, const String& papername,
                     const String& orient, const String& stylesheetURI);
  void SaveToFile(const String& filename) const;
  void SaveToStream(TStream* outstr) const;
  QByteArray SaveToBytes() const;
  // The pages as one HTML file, its pictures beside it.
  void SaveAsHTMLFile(const String& htmfile);
  // The same into a stream; the pictures go into the current folder.
  void SaveAsHTMLStream(TStream* htmstream);
  // Appends a page given as its XML ("<Page …>…</Page>"); false, with
  // LoadError() saying why, when it is no page.
  bool AddPage(const String& pagenode);
  void SaveAsPDFFile(const String& pdffile);
  void SaveAsPDFStream(TStream* pdfstream);
  void ReplaceToken(const String& token, const String& replacement);
  void ReNumberpages(const String& pagetoken, const String& counttoken);

  // Rendering.
  void RenderPage(Integer pagenum);
  // A page at the zoom, white behind; empty when there is no such page.
  // Never nullptr: an empty bitmap when the page is not there or too large.
  std::unique_ptr<TBitmap> RenderPageImage(Integer pagenum, Extended Zoom, bool Images = true) const;
  std::unique_ptr<TBitmap> RenderThumbnail(Integer pagenum, const TRect& thumbRect) const;
  void RenderPageToBM(TBitmap* pagemap, Integer pagenum);
  // The page at zoom 100 onto a metafile's canvas, at the canvas's resolution.
  void RenderPageToMetafile(TCanvas* metacanvas, Integer pagenum);
  // The image control that shows the pages RenderPage renders.
  void SetImageControl(TImage* iCont);
  TImage* ImageControl() const { return FImageControl; }
  // Pages FirstPage..LastPage on the printer (or its file).
  void Print(TPrinter* aprinter);
  void ZoomToWidth(Integer reqWidth);
  void ZoomToHeight(Integer reqHeight);
  // The page last rendered with RenderPage.
  TBitmap* PageImage() const { return FPageImage.get(); }

  // Items and search.
  String GetControlFromPosition(Integer x, Integer y, String& cText, Integer& DBRecordNum) const;
  String GetBandFromPosition(Integer x, Integer y, String& cText, Integer& DBRecordNum) const;
  void MakeTextIndex();
  void IndexOnePage(Integer pn);
  void FindText(const String& cText, bool matchCase, std::vector<std::pair<String, const TPageItem*>>& resList) const;
  void SetSearchText(const String& Value) { FSearchText = Value; }
  const String& SearchText() const { return FSearchText; }
  void AddHint(const String& controlName, const String& hintText);
  String GetHint(const String& cName) const;
  void FireEvent(TPrevEventType eventNum, const String& cName, const String& CText, Integer rec);
  // A document is read from its file or stream: there is no connection to
  // choose, so this does nothing.
  void ShowConnectionDlg() {}

  TCustomQRReport* Report() const { return FCurrentQR; }
  void SetReport(TCustomQRReport* Value);
  bool DocumentLoaded() const { return FDocumentLoaded; }
  bool DisplayFinished() const { return FDisplayFinished; }
  bool LoadedFromFile() const { return FLoadedFromFile; }
  Integer Pagecount() const { return Integer(FPages.size()); }
  Extended Pagewidth() const { return FPagewidth; }
  Extended Pageheight() const { return FPageheight; }
  const String& Papername() const { return FPapername; }
  // The printing orientation a layout asks for; landscape also turns the
  // loaded pages' printing to landscape.
  TPrinterOrientation Orientation() const { return FPOrientation; }
  void SetOrientation(TPrinterOrientation Value)
  {
    FPOrientation = Value;
    FOrientation = Value == poLandscape ? 1 : 0;
  }
  const String& ReportTitle() const { return FTitle; }
  void SetReportTitle(const String& Value) { FTitle = Value; }
  Integer CurrentPage() const { return FCurrentPage; }
  void SetCurrentPage(Integer Value);
  Extended GetZoom() const { return FZoomfactor; }
  void SetZoomFactor(Extended Value);
  // Setting the file loads it and renders the current page.
  const String& DocumentFile() const { return FDocumentFile; }
  void SetDocumentFile(const String& Value);
  const std::vector<TQRXPage>& Pages() const { return FPages; }
  const TQRXPage* GetPage(Integer Pagenum) const;

  // Viewer options.
  bool ShowImagesInThumbs = true;
  bool Showthumbs = false;
  bool ShowSearch = false;
  bool ShowToolbar = true;
  bool ShowPrintButtons = true;
  bool ShowSaveButton = true;
  bool ShowLoadButton = true;
  bool ShowProgress = false;
  Integer InitViewerWidth = 700;
  Integer InitViewerHeight = 650;
  Integer InitViewerTop = 50;
  Integer InitViewerLeft = 50;
  Integer FirstPage = 0;
  Integer LastPage = 0;
  // Set when CurrentPage moved to another page.
  bool PageHasChanged = false;
  // How the viewer opens: its zoom (stored only), zoom state and window state.
  Integer InitViewerZoom = 100;
  TQRZoomState InitViewerZoomState = qrZoomOther;
  TWindowState InitViewerState = wsNormal;
  String CurrentFile;
  // Stored for forms; conversion writes one file without picture links.
  THTMLMode HTMLExportMode = hmSinglePage;
  String HTMLImageURL;
  // Stored for forms and never called: viewer events reach the report's
  // OnPrevXEvent (and OnViewerEvent).
  TMouseEvent OnClick;
  TMouseEvent OnBandClick;
  TMouseEvent OnMouseOver;
  TMouseEvent OnMouseOut;
  TNotifyEvent OnPrintClicked;
  TNotifyEvent OnPrintSetupClicked;
  TNotifyEvent OnSaveClicked;
  TNotifyEvent OnLoadClicked;
  // Called for a viewer event the report does not take; answers true when
  // it handled it.
  std::function<bool(TPrevEventType, const String&, const String&, Integer)> OnViewerEvent;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  struct TParsed;
  // Where and how a page is drawn: the canvas, the zoom in percent, the
  // canvas's pixels per millimetre, the offsets in millimetres, and whether
  // the items are kept for hit testing (the page on screen only).
  struct TQRXRender {
    TCanvas* Canvas;
    Extended Zoom;
    Extended PixelsPerMM;
    bool Images;
    bool Register;
    Extended OffsetX;
    Extended OffsetY;
  };
  // An item's place and size in zoomed millimetres, its layer and colour.
  struct TQRXItemGeometry {
    Extended X = 0;
    Extended Y = 0;
    Extended Width = 0;
    Extended Height = 0;
    Integer LY = 0;
    TColor Color = clBlack;
  };
  bool Adopt(TParsed&& P);
  bool LoadXMLFile(const String& name);
  void ClearPageItems();
  void ClearTextIndex();
  static TQRXItemGeometry ReadItemGeometry(const TQRXItem& It, const TQRXRender& R);
  void RenderPageTo(const TQRXRender& R, const TQRXPage& Page) const;
  void DrawTextItem(const TQRXRender& R, const TQRXItem& It) const;
  void DrawBandItem(const TQRXRender& R, const TQRXItem& It) const;
  void DrawVectorItem(const TQRXRender& R, const TQRXItem& It) const;
  void DrawGraphicItem(const TQRXRender& R, const TQRXItem& It) const;
  void DrawImageItem(const TQRXRender& R, const TQRXItem& It) const;
  void DrawImagePlaceholder(const TQRXRender& R, const TQRXItem& It) const;
  void RegisterItem(const TQRXRender& R, const TQRXItem& It, Integer L, Integer T, Integer W, Integer H,
                    const String& Text) const;
  std::unique_ptr<TBitmap> RenderOneThumb(Integer pagenum, const TRect& thumbRect) const;
  // Old: the pictures of the set saved before under the name, replaced.
  void WriteHTML(TStream* Out, const String& Dir, const String& Base, TMadeFiles& Made);
  void Run(TCustomQRReport* QReport, const String& Title, const std::function<void(TQRExportFilter*)>& Export,
           bool Modal);

  std::vector<TQRXPage> FPages;
  QHash<String, String> FHeaderAttr;
  QHash<String, String> FHeaderFields;
  String FStylesheet;
  TCustomQRReport* FCurrentQR = nullptr;
  std::unique_ptr<TCustomQRReport> FOwnReport;
  Integer FCurrentPage = 0;
  Extended FPagewidth = 0;
  Extended FPageheight = 0;
  String FPapername;
  Integer FOrientation = 0;
  TPrinterOrientation FPOrientation = poPortrait;
  Extended FZoomfactor = 100;
  bool FDocumentLoaded = false;
  bool FDisplayFinished = false;
  bool FLoadedFromFile = false;
  String FTitle;
  String FLoadError;
  String FSearchText;
  std::unique_ptr<TBitmap> FPageImage = std::make_unique<TBitmap>();
  mutable std::vector<std::unique_ptr<TPageItem>> FPageItems;
  mutable std::vector<std::unique_ptr<TPageItem>> FPageBands;
  std::vector<std::unique_ptr<TPageItem>> FTextindex;
  std::vector<std::unique_ptr<THintItem>> FHintlist;
  String FDocumentFile;
  TImage* FImageControl = nullptr;
  TQRXMLPreviewInterface* FPreview = nullptr;
};

// Registers the document class with its published properties and events.
void RegisterQRXDocumentClasses();
