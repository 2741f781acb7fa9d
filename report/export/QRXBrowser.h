// QRXBrowser.h: the viewer of report XML documents: pages with thumbnails,
// zoom, paging, text search, printing, saving and loading.
#pragma once

#include "platform/gui/Forms.h"
#include "report/export/QRXDocument.h"

class TDrawGrid;
class TGroupBox;
class TLabel;
class TListBox;
class TMenuItem;
class TPageControl;
class TPopupMenu;
class TScrollBox;
class TSpeedButton;
class TSplitter;
class TStatusBar;
class TTabSheet;
class TToolBar;
class TToolButton;
class TEdit;
class TCheckBox;
class TOpenDialog;
class TPrinter;

enum TQRXZoomState { qrxZoomToFit, qrxZoomToWidth, qrxZoomOther, qrxZoom100 };

class TQRXSearchDlg : public TForm {
  VELMORA_CLASS(TQRXSearchDlg)
public:
  explicit TQRXSearchDlg(TComponent* AOwner);
  void GetText(String& atext) const;
  bool GetCase() const;

  TLabel* Label1 = nullptr;
  TEdit* Edit1 = nullptr;
  TCheckBox* CheckBox1 = nullptr;
  TSpeedButton* SpeedButton1 = nullptr;   // Cancel
  TSpeedButton* SpeedButton2 = nullptr;   // Search
  bool cancel = false;
};

class TQRXStandardViewer : public TForm {
  VELMORA_CLASS(TQRXStandardViewer)
public:
  explicit TQRXStandardViewer(TComponent* AOwner);
  ~TQRXStandardViewer() override;
  // The viewer with every command off until a document's first page.
  static TQRXStandardViewer* CreatePreview(TComponent* AOwner);

  void SetDocument(TQRXDocument* aDoc);
  TQRXDocument* Document() const { return FQRXDocument; }
  void NewPage(Integer pnum);
  void ReportCompleted(Integer pnum);
  void UpdateInfo();
  void SelectPage(Integer aPageNumber);
  void ResizeThumb();
  TImage* GetImage() const { return Image1; }
  // Searches the document and lists the hits; answers their number.
  Integer Search(const String& Text, bool MatchCase);
  // Asks for the search text with the search dialog.
  bool GetTextSearch(bool& MatchCase, String& AText);
  void SetZoom(Extended Zoom, TQRXZoomState State);
  // Before printing: the report's printer is selected and takes the
  // report's printer settings; the document prints their page range.
  void ApplyPrinterSettings(TPrinter* APrinter);
  TQRXZoomState ZoomState() const { return FZoomState; }

  void ZoomFitClick(TObject* Sender);
  void ZoomToWidthClick(TObject* Sender);
  void Zoom100Click(TObject* Sender);
  void N50Click(TObject* Sender);
  void FirstPageClick(TObject* Sender);
  void PreviousPageClick(TObject* Sender);
  void nextpageClick(TObject* Sender);
  void LastPageClick(TObject* Sender);
  void GotoPageButtonClick(TObject* Sender);
  void FindButtonClick(TObject* Sender);
  void SearchResultBoxClick(TObject* Sender);
  void PrintClick(TObject* Sender);
  void PrintSetupClick(TObject* Sender);
  void SaveReportClick(TObject* Sender);
  void LoadReportClick(TObject* Sender);
  void copybuttonClick(TObject* Sender);
  void cancelbuttonClick(TObject* Sender);
  void ExitButtonClick(TObject* Sender);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

  TToolBar* ToolBar1 = nullptr;
  TToolButton* ZoomFit = nullptr;
  TToolButton* ZoomToWidth = nullptr;
  TToolButton* Zoom100 = nullptr;
  TSpeedButton* ZoomPickButton = nullptr;
  TToolButton* FirstPage = nullptr;
  TToolButton* PreviousPage = nullptr;
  TToolButton* nextpage = nullptr;
  TToolButton* LastPage = nullptr;
  TToolButton* GotoPageButton = nullptr;
  TToolButton* FindButton = nullptr;
  TToolButton* PrintSetup = nullptr;
  TToolButton* Print = nullptr;
  TToolButton* SaveReport = nullptr;
  TToolButton* LoadReport = nullptr;
  TToolButton* copybutton = nullptr;
  TToolButton* cancelbutton = nullptr;
  TSpeedButton* ExitButton = nullptr;
  TPageControl* Tabs = nullptr;
  TTabSheet* TabThumbs = nullptr;
  TTabSheet* TabSearchResult = nullptr;
  TDrawGrid* ThumbGrid = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TLabel* SearchTextLabel = nullptr;
  TListBox* SearchResultBox = nullptr;
  TSplitter* Splitter1 = nullptr;
  TScrollBox* ScrollBox1 = nullptr;
  TImage* Image1 = nullptr;
  TStatusBar* StatusBar = nullptr;
  TPopupMenu* Zoommenu = nullptr;
  TOpenDialog* Open1 = nullptr;

  Integer PageNumber = 1;
  // Kept for the caller; printing always takes the report's own settings.
  bool UseQRPrinterSetup = false;
  // Where Print puts the pages instead of the printer; empty: the printer.
  String PrintFileName;

private:
  void ThumbGridDrawCell(Integer ARow, const TRect& Rect);
  void ApplyZoomState();
  Integer PageCount() const { return FQRXDocument ? FQRXDocument->Pagecount() : 0; }
  void EnableCommands(bool Loaded);

  TQRXDocument* FQRXDocument = nullptr;
  TQRXZoomState FZoomState = qrxZoomOther;
  std::vector<const TPageItem*> FHits;
  bool FSelectingThumb = false;
  bool reportFinished = false;
  std::unique_ptr<TQRXDocument> FLoaded;
};

// The standard preview interface: forwards to a TQRXStandardViewer that
// lives on after the interface is freed.
class TQRXMLStandardPreviewInterface : public TQRXMLPreviewInterface {
public:
  explicit TQRXMLStandardPreviewInterface(TComponent* Owner);
  void Show() override;
  void ShowModal() override;
  TImage* GetImageControl() override;
  void SetDocument(TQRXDocument* aDoc) override;
  void newpage(Integer pnum) override;
  void ReportCompleted(Integer pnum) override;
  TQRXStandardViewer* Viewer() const { return FStandPrev; }

private:
  TQRXStandardViewer* FStandPrev = nullptr;
};

// Makes the standard viewer the one documents show themselves in, and the
// one a report's or composite report's PreviewXML opens.
void RegisterQRXStandardViewer();
// The viewers open now.
std::vector<TQRXStandardViewer*> QRXViewers();
