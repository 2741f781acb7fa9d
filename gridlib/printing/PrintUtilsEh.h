// PrintUtilsEh.h: the grid print services: page margins, page headers and
// footers with page macros, the page machinery of a print service, and the
// grid service that cuts a table of column widths and row heights into pages,
// fits it to a number of pages and prints rich text before and after it.
// A concrete service per grid kind supplies the sizes and draws the cells.
#pragma once

#include "gridlib/printing/PrntsEh.h"
#include "platform/rtl/Currency.h"

#include <functional>
#include <memory>
#include <vector>

class TCustomRichEdit;
class TDynVarsEh;
class TBasePrintServiceComponentEh;
class TBaseGridPrintServiceEh;
class TPrinterPreview;

enum TPageColontitleLineTypeEh { pcltNonEh, pcltSingleLineEh, pcltDoubleLineEh };
enum TPrintColotSchemaEh { pcsFullColorEh, pcsAdaptedColorEh, pcsBlackAndWhiteEh };
enum TScalingModeEh { smAdjustToScaleEh, smFitToPagesEh };
enum TPrintPageDataMode { ppdmPrintDataEh, ppdmLayoutDataEh };

// Whether the user's unit of length is the centimetre (else the inch).
bool RegionalMetricIsCentimetreEh();

// Page margins in inches; the CurRegionalMetric... properties show them in
// the user's unit.
class TPageMarginsEh : public TPersistent {
  VELMORA_CLASS(TPageMarginsEh)
public:
  TPageMarginsEh() = default;
  void Assign(TPersistent* Source) override;

  Currency Bottom() const { return FBottom; }
  void SetBottom(Currency Value) { FBottom = Value; }
  Currency Footer() const { return FFooter; }
  void SetFooter(Currency Value) { FFooter = Value; }
  Currency Header() const { return FHeader; }
  void SetHeader(Currency Value) { FHeader = Value; }
  Currency Left() const { return FLeft; }
  void SetLeft(Currency Value) { FLeft = Value; }
  Currency Right() const { return FRight; }
  void SetRight(Currency Value) { FRight = Value; }
  Currency Top() const { return FTop; }
  void SetTop(Currency Value) { FTop = Value; }

  Currency CurRegionalMetricLeft() const { return ToRegional(FLeft); }
  void SetCurRegionalMetricLeft(Currency Value) { FLeft = FromRegional(Value); }
  Currency CurRegionalMetricRight() const { return ToRegional(FRight); }
  void SetCurRegionalMetricRight(Currency Value) { FRight = FromRegional(Value); }
  Currency CurRegionalMetricTop() const { return ToRegional(FTop); }
  void SetCurRegionalMetricTop(Currency Value) { FTop = FromRegional(Value); }
  Currency CurRegionalMetricBottom() const { return ToRegional(FBottom); }
  void SetCurRegionalMetricBottom(Currency Value) { FBottom = FromRegional(Value); }
  Currency CurRegionalMetricHeader() const { return ToRegional(FHeader); }
  void SetCurRegionalMetricHeader(Currency Value) { FHeader = FromRegional(Value); }
  Currency CurRegionalMetricFooter() const { return ToRegional(FFooter); }
  void SetCurRegionalMetricFooter(Currency Value) { FFooter = FromRegional(Value); }

private:
  static Currency ToRegional(Currency Inches);
  static Currency FromRegional(Currency Value);
  Currency FBottom = Currency(0.75);
  Currency FFooter = Currency(0.3);
  Currency FHeader = Currency(0.3);
  Currency FLeft = Currency(0.7);
  Currency FRight = Currency(0.7);
  Currency FTop = Currency(0.75);
};

// A page header or footer: three rich texts and a rule line.
class TPageColontitleEh : public TPersistent {
  VELMORA_CLASS(TPageColontitleEh)
public:
  TPageColontitleEh() = default;
  void Assign(TPersistent* Source) override;

  TPageColontitleLineTypeEh LineType() const { return FLineType; }
  void SetLineType(TPageColontitleLineTypeEh Value) { FLineType = Value; }
  String LeftText() const { return FLeftText; }
  void SetLeftText(const String& Value) { SetText(FLeftText, Value, taLeftJustify); }
  String CenterText() const { return FCenterText; }
  void SetCenterText(const String& Value) { SetText(FCenterText, Value, taCenter); }
  String RightText() const { return FRightText; }
  void SetRightText(const String& Value) { SetText(FRightText, Value, taRightJustify); }

private:
  static void SetText(String& Field, const String& Value, TAlignment Alignment);
  String FCenterText;
  String FLeftText;
  TPageColontitleLineTypeEh FLineType = pcltNonEh;
  String FRightText;
};

// Rich text kept in a String: RTF's bytes one to a character. Loading takes
// RTF, or any other text as plain text.
void LoadRichTextEh(TCustomRichEdit* Edit, const String& Text);
String RichTextOfEh(const TCustomRichEdit* Edit);

// Text as rich text with every paragraph aligned so (plain text becomes
// one run of the default font).
String AlignedRichTextEh(const String& Text, TAlignment Alignment);

// The page setup dialog of the print services; installed by the dialog's
// unit (RegisterPrintingClasses), so that the services do not depend on it.
using TPageSetupDialogProcEh = std::function<bool(TBasePrintServiceComponentEh* Service)>;
TPageSetupDialogProcEh& PageSetupDialogProcEh();

class TBasePrintServiceComponentEh : public TComponent {
  VELMORA_CLASS(TBasePrintServiceComponentEh)
  using inherited = TComponent;
public:
  explicit TBasePrintServiceComponentEh(TComponent* AOwner);
  ~TBasePrintServiceComponentEh() override;

  TPrintColotSchemaEh ColorSchema() const { return FColorSchema; }
  void SetColorSchema(TPrintColotSchemaEh Value) { FColorSchema = Value; }
  Integer FitToPagesTall() const { return FFitToPagesTall; }
  void SetFitToPagesTall(Integer Value) { FFitToPagesTall = std::max(Value, 1); }
  Integer FitToPagesWide() const { return FFitToPagesWide; }
  void SetFitToPagesWide(Integer Value) { FFitToPagesWide = std::max(Value, 1); }
  TPrinterOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TPrinterOrientation Value) { FOrientation = Value; }
  TPageColontitleEh* PageFooter() const { return FPageFooter.get(); }
  void SetPageFooter(TPageColontitleEh* Value) { FPageFooter->Assign(Value); }
  TPageColontitleEh* PageHeader() const { return FPageHeader.get(); }
  void SetPageHeader(TPageColontitleEh* Value) { FPageHeader->Assign(Value); }
  TPageMarginsEh* PageMargins() const { return FPageMargins.get(); }
  void SetPageMargins(TPageMarginsEh* Value) { FPageMargins->Assign(Value); }
  Integer Scale() const { return FScale; }
  // A scale below 1 would leave nothing to print.
  void SetScale(Integer Value) { FScale = std::max(Value, 1); }
  TScalingModeEh ScalingMode() const { return FScalingMode; }
  void SetScalingMode(TScalingModeEh Value) { FScalingMode = Value; }
  TDynVarsEh* SubstitutionVars() const { return FSubstitutionVars.get(); }
  String TextAfterContent() const { return FTextAfterContent; }
  void SetTextAfterContent(const String& Value) { FTextAfterContent = Value; }
  String TextBeforeContent() const { return FTextBeforeContent; }
  void SetTextBeforeContent(const String& Value) { FTextBeforeContent = Value; }

  TCanvas* Canvas() const { return FPrinter ? FPrinter->Canvas() : nullptr; }
  TCanvas* ControlCanvas() { return GetControlCanvas(); }
  TRect LogDataPrintRec() const { return FLogDataPrintRec; }
  TRect PhysDataPrintRec() const { return FPhysDataPrintRec; }
  TVirtualPrinter* Printer() const { return FPrinter; }
  Integer PrnPhysOffSetX() const { return FPrnPhysOffSetX; }
  Integer PrnPhysOffSetY() const { return FPrnPhysOffSetY; }
  double ScaleX() const { return FScaleX; }
  double ScaleY() const { return FScaleY; }
  Integer PrintDataScale() const { return FPrintDataScale; }
  Integer LogPelsXOnControl() const { return FLogPelsXOnControl; }
  Integer LogPelsYOnControl() const { return FLogPelsYOnControl; }
  Integer LogPelsXOnPrinter() const { return FLogPelsXOnPrinter; }
  Integer LogPelsYOnPrinter() const { return FLogPelsYOnPrinter; }
  Integer PageCount() const { return FPageCount; }
  Integer PageHeight() const { return FPrinter ? FPrinter->PageHeight() : 0; }
  Integer PageWidth() const { return FPrinter ? FPrinter->PageWidth() : 0; }
  // The page macros' current values, "&[Page]" first.
  String MacroValues[6];

  TNotifyEvent OnAfterPrint;
  TNotifyEvent OnAfterPrintPage;
  TNotifyEvent OnBeforePrint;
  TNotifyEvent OnBeforePrintPage;
  TNotifyEvent OnPrinterSetupDialog;
  TNotifyEvent OnAfterPrintPageContent;
  TNotifyEvent OnBeforePrintPageContent;

  // Prints on the real printer.
  virtual void Print();
  // Prints into the shared preview window.
  virtual void Preview();
  virtual void PrintTo(TVirtualPrinter* VPrinter);
  TColor MapPrintColor(TColor Color) const;
  // Replaces the page macros in one rich text.
  String ReplaceMacros(const String& RichText);

protected:
  virtual TCanvas* GetControlCanvas() { return nullptr; }
  virtual void PrepareToPrint();
  virtual void PrintPages() {}
  virtual void PrintPageColontitles();
  virtual void BeginPageContent() {}
  virtual void PrintPageContent() {}
  virtual void InitPageMetrics();
  virtual TPrinterPreview* InitPreviewPrinter();
  virtual void PrintPageHeader();
  virtual void PrintPageFooter();
  virtual void PrintColontitle(TPageColontitleEh* Colontitle, TRect Rect);
  virtual void DrawColontitleLine(TPageColontitleEh* Colontitle, TRect& Rect, bool IsHeader);
  virtual void InitMacroValues();
  virtual void StartPrint();
  virtual void FinishPrint();
  virtual void StartNewPage();
  virtual void InitPageData();
  virtual void RestorePageMapping();

  // A rich-text control without a window, for texts being prepared.
  TCustomRichEdit* SubstituteRichEdit();
  // Replaces each of Names by the value beside it, in one forward pass.
  String ReplaceInRichText(const String& RichText, const std::vector<std::pair<String, String>>& Pairs);
  // Renders rich text into a rectangle of the printer canvas.
  void DrawRichTextInRect(const String& RichText, const TRect& Rect);

  TPrintColotSchemaEh FColorSchema = pcsFullColorEh;
  Integer FFitToPagesTall = 1;
  Integer FFitToPagesWide = 1;
  TRect FLogDataPrintRec;
  Integer FLogPelsXOnControl = ScreenPixelsPerInch;
  Integer FLogPelsXOnPrinter = 600;
  Integer FLogPelsYOnControl = ScreenPixelsPerInch;
  Integer FLogPelsYOnPrinter = 600;
  TPrinterOrientation FOrientation = poPortrait;
  Integer FPageCount = 0;
  std::unique_ptr<TPageColontitleEh> FPageFooter;
  std::unique_ptr<TPageColontitleEh> FPageHeader;
  std::unique_ptr<TPageMarginsEh> FPageMargins;
  Integer FPenW = 8;
  TRect FPhysDataPrintRec;
  Integer FPrintDataScale = 100;
  TVirtualPrinter* FPrinter = nullptr;
  Integer FPrnPhysOffSetX = 0;
  Integer FPrnPhysOffSetY = 0;
  Integer FScale = 100;
  double FScaleX = 1;
  double FScaleY = 1;
  TScalingModeEh FScalingMode = smAdjustToScaleEh;
  std::unique_ptr<TCustomRichEdit> FSubstituteRichEdit;
  std::unique_ptr<TDynVarsEh> FSubstitutionVars;
  String FTextAfterContent;
  String FTextBeforeContent;
};

using TPrintServiceGridDataEventEh =
    std::function<void(TBaseGridPrintServiceEh* PrintService, Integer& GridHeight, Integer& FullHeight, bool& Processed)>;
// The data printed (or laid out) before the grid and after it.
using TPrintServicePrintDataBeforeGridEventEh = TPrintServiceGridDataEventEh;
using TPrintServiceCalcLayoutDataBeforeGridEventEh = TPrintServiceGridDataEventEh;
using TPrintServicePrintDataAfterGridEventEh = TPrintServiceGridDataEventEh;
using TPrintServiceCalcLayoutDataAfterGridEventEh = TPrintServiceGridDataEventEh;

class TBaseGridPrintServiceEh : public TBasePrintServiceComponentEh {
  VELMORA_CLASS(TBaseGridPrintServiceEh)
  using inherited = TBasePrintServiceComponentEh;
public:
  explicit TBaseGridPrintServiceEh(TComponent* AOwner);
  ~TBaseGridPrintServiceEh() override;

  TPrintServicePrintDataBeforeGridEventEh OnPrintDataBeforeGrid;
  TPrintServiceCalcLayoutDataBeforeGridEventEh OnCalcLayoutDataBeforeGrid;
  TPrintServicePrintDataAfterGridEventEh OnPrintDataAfterGrid;
  TPrintServiceCalcLayoutDataAfterGridEventEh OnCalcLayoutDataAfterGrid;

  void DefaultPrintDataBeforeGrid(Integer& BeforeGridHeight, Integer& FullHeight);
  void DefaultCalcLayoutDataBeforeGrid(Integer& BeforeGridHeight, Integer& FullHeight);
  void DefaultPrintDataAfterGrid(Integer& AfterGridHeight, Integer& FullHeight);
  void DefaultCalcLayoutDataAfterGrid(Integer& AfterGridHeight, Integer& FullHeight);

  // Column widths and row heights in logical units, filled by the concrete
  // service in PrepareLayoutData.
  std::vector<Integer> ColWidths;
  std::vector<Integer> RowHeights;
  // First column of each column page, first row of each row page.
  std::vector<Integer> PageStartCols;
  std::vector<Integer> PageStartRows;

  // The scale that lays the table out on PagesTall x PagesWide pages.
  virtual Integer CalcFitToPagesScale(Integer PagesTall, Integer PagesWide);
  // Runs the page setup dialog on this service; previews again on OK.
  virtual void ShowPageSetupDialog();

protected:
  struct TCellBorderEh {
    bool HasBorder = false;
    Integer Width = 0;
    TColor Color = clBlack;
  };
  // Sides: 0 top, 1 left, 2 bottom, 3 right.
  virtual TCellBorderEh GetPrintCellBorder(Integer ACol, Integer ARow, Integer Side);
  virtual void DrawPrintCellBorder(const TRect& ARect, Integer Side, Integer Shift, Integer Width, TColor Color);
  virtual void FillBorderLine(TPoint From, TPoint To, Integer Width, bool Horizontal);
  virtual void CalcBorderLinePoints(const TRect& ARect, Integer Side, Integer Shift, Integer Width, TPoint& From,
                                    TPoint& To);
  virtual void DrawCellBottomRightBorders(Integer ACol, Integer ARow, Integer Flags, TRect& ARect);
  virtual void PrintCell(Integer ACol, Integer ARow, TRect ARect);
  virtual void PrintCellData(Integer ACol, Integer ARow, const TRect& ARect) { (void)ACol, (void)ARow, (void)ARect; }
  virtual void DrawCellTopLeftBorders(Integer ACol, Integer ARow, Integer Flags, const TRect& ARect);
  virtual void CalcBeforeAfterGridHeights();
  virtual bool PageCellIsDrawn(Integer ACol, Integer ARow);
  virtual void PrepareLayoutData() {}
  virtual void PrintAllPages();
  virtual void PrintGridCells(const TRect& GridRect);
  virtual void CalcPageLayout();
  virtual void ProcessDataBeforeGrid();
  virtual void ProcessDataAfterGrid();
  virtual void PrintRichTextBlock(const String& Text, Integer& OnPageHeight, Integer& FullHeight, Integer& Offset);
  virtual void AddPageDrawnCell(Integer ACol, Integer ARow);

  void PrepareToPrint() override;
  void PrintPages() override;
  void BeginPageContent() override;
  void PrintPageContent() override;
  TPrinterPreview* InitPreviewPrinter() override;

  // Pages laid out in the layout pass.
  Integer ColsPageCount() const { return FColsPageCount; }
  Integer RowsPageCount() const { return FRowsPageCount; }
  Integer ExtraPageCount() const { return FExtraPageCount; }
  TPrintPageDataMode PrintPageMode() const { return FPrintPageMode; }

  TRect FGridLogRect;
  Integer FAfterGridFullHeight = 0;
  Integer FAfterGridOnPageHeight = 0;
  Integer FBeforeGridFullHeight = 0;
  Integer FBeforeGridOnPageHeight = 0;
  std::unique_ptr<TCustomRichEdit> FBefortAfterRichText;
  Integer FColsPageCount = 0;
  Integer FRowsPageCount = 0;
  Integer FExtraPageCount = 0;
  std::vector<TPoint> FPageDrawenCells;
  Integer FPageFinishCol = 0;
  Integer FPageFinishRow = 0;
  Integer FPageStartCol = 0;
  Integer FPageStartRow = 0;
  TPrintPageDataMode FPrintPageMode = ppdmPrintDataEh;

private:
  // Whether a print stopped by the user should end after this page.
  bool PrintStopped();
  // Pages needed for Sizes at a page length of PageLen.
  static Integer CountPages(const std::vector<Integer>& Sizes, Int64 PageLen);
  static Integer FitScale(const std::vector<Integer>& Sizes, Int64 Extra, Integer Avail, Integer Pages);
  String SubstitutedText(const String& Text);
  void ProcessGridData(bool BeforeGrid);
  void TextBlockAt(const String& Text, Integer& Height, Integer& FullHeight, Integer Offset);
};

// Print services by grid kind: each kind registers how to make a service
// for its grids, so that a grid's unit needs no printing code.
struct TGridPrintServiceKindEh {
  std::function<bool(TComponent* Grid)> Accepts;
  std::function<TBaseGridPrintServiceEh*(TComponent* Grid, TComponent* AOwner)> Create;
};
void RegisterGridPrintServiceKindEh(TGridPrintServiceKindEh Kind);

// The published properties of the margins, headers and print services.
void RegisterPrintUtilsEhClasses();
// A new print service for the grid (owned by AOwner), or nullptr when no
// kind serves it.
TBaseGridPrintServiceEh* CreateGridPrintServiceEh(TComponent* Grid, TComponent* AOwner);
