// QRNewXLSXFilt.h: the XLSX export filter: every text item of a report run
// becomes one cell of a single-sheet spreadsheet workbook.
#pragma once

#include "report/engine/QRPrntr.h"

#include <QByteArray>
#include <QHash>

#include <memory>
#include <deque>
#include <vector>

// The base of the spreadsheet filters: it takes no page content itself.
class TQXLSXAbstractExportFilter : public TQRExportFilter {
  VELMORA_CLASS(TQXLSXAbstractExportFilter)
  using inherited = TQRExportFilter;
public:
  explicit TQXLSXAbstractExportFilter(const String& Filename);

  String GetDescription() const override { return String(); }
  String GetFileExtension() const override { return QStringLiteral("xlsx"); }
  String GetName() const override { return QStringLiteral("QRAbstract"); }
  bool GetStreaming() const override { return false; }
  void EndPage() override { FPageProcessed = true; }

protected:
  Integer FLineCount = 0;
  Integer FColCount = 0;
  bool FPageProcessed = false;
};

// The settings a filter starts with. Each filter copies them when it is made
// and keeps its own from then on, so that two filters alive at the same time
// do not disturb each other.
struct TQRXLSXSettings {
  bool QR506Compat = false;
  String WorkSheetname = QStringLiteral("Untitled Sheet");
  // The sheet column (from 0) of report column 1; taken by a filter made on
  // a file name with the "+++" prefix, otherwise a filter starts with 1.
  Integer sheetLeftMargin = 1;
};

// One accepted text item.
struct XLXSTextItem {
  enum TValueKind : unsigned char { vkText, vkNumber, vkFormula };
  Integer row = 0;
  Integer col = 0;
  Extended X = 0;
  Extended Y = 0;       // with the offset of the pages before
  String text;          // as the report printed it
  String fontname;
  TExportType exportAs = exptText;
  bool fontbold = false;
  bool fontitalic = false;
  bool fontstrike = false;
  Integer fontsize = 0;
  TColor fontcolor = clBlack;
  String controlName;
  TXLNumFormat XLNumFormat = nfGeneral;
  // What is written: the cell's fill, alignment, number format and style,
  // its kind, and for a number its canonical text.
  TColor fillcolor = clWhite;
  TAlignment alignment = taLeftJustify;
  TXLNumFormat cellFormat = nfGeneral;
  Integer style = 0;
  TValueKind kind = vkText;
  double value = 0;     // a number's value, a date's serial
  Extended width = 0;   // of the control, 0.1 mm
  bool wrap = false;    // the control printed it on several lines
};

class TQRXLSXDocumentFilter : public TQXLSXAbstractExportFilter {
  VELMORA_CLASS(TQRXLSXDocumentFilter)
  using inherited = TQXLSXAbstractExportFilter;
public:
  // A file name with the prefix "+++" (the preview's Save) loses it, and
  // the filter takes its sheet left margin from the shared settings.
  explicit TQRXLSXDocumentFilter(const String& Filename);
  ~TQRXLSXDocumentFilter() override;

  // The settings new filters start with.
  static TQRXLSXSettings& DefaultSettings();

  String GetDescription() const override;
  String GetName() const override;
  String GetFileExtension() const override { return QStringLiteral("xlsx"); }

  void Start(Integer PaperWidth, Integer PaperHeight, TFont* Font) override;
  void NewPage() override;
  void EndPage() override;
  void TextOutRec(const TExportInfoRec& ExportInfo) override;
  // A rich text's words are its cell.
  void AcceptPictureText(const TExportInfoRec& Info) override { TextOutRec(Info); }
  // The sheet is named after the report.
  void PrepareUserSave(const String& Title) override;
  void Finish() override;
  void EndConcat();

  // Widths (in characters) of the sheet columns startcol..endcol, counted
  // from 1; without any, each column takes the width of its widest control.
  void SetColWidths(Integer startcol, Integer endcol, Extended cwidth);
  void SetDocumentProperties(const String& author, const String& title, const String& company);
  void NewDocument(const String& author, const String& title, const String& company);

  bool QR506Compat() const { return FSettings.QR506Compat; }
  void SetQR506Compat(bool Value) { FSettings.QR506Compat = Value; }
  String WorkSheetname() const { return FSettings.WorkSheetname; }
  void SetWorkSheetname(const String& Value) { FSettings.WorkSheetname = Value; }
  Integer sheetLeftMargin() const { return FSettings.sheetLeftMargin; }
  void SetsheetLeftMargin(Integer Value) { FSettings.sheetLeftMargin = Value; }
  bool Concatenating() const { return FConcatenating; }
  void SetConcatenating(bool Value) { FConcatenating = Value; }

  Integer Itemcount() const { return FItemcount; }
  const std::deque<XLXSTextItem>& Items() const { return FItems; }

  // The name the sheet is given: WorkSheetname made valid for a spreadsheet
  // (no []:*?/\, no quote at either end, at most 31 characters, not empty).
  static String ValidSheetName(const String& Name);
  // The letters of sheet column Index (from 0: 0 "A", 26 "AA", 16383 "XFD");
  // empty past the last column a spreadsheet has.
  static QByteArray ColumnLetters(Integer Index);
  // The number a numeric item's text shows, in the canonical form ("-1234.5")
  // or as a date serial; HasDate, HasTime and HasSeconds say which parts a
  // date or time had. False when the text is no number.
  static bool ParseNumber(const String& Text, double& Value, bool& HasDate, bool& HasTime, bool& HasSeconds);

private:
  struct TStyleCache;
  Integer StyleIndex(const XLXSTextItem& Item, bool Underline);
  Integer FontIndex(const XLXSTextItem& Item, bool Underline);
  Integer FillIndex(TColor Color);
  Integer NumFmtIndex(TXLNumFormat Format);
  static Integer AddUnique(std::vector<QByteArray>& List, QHash<QByteArray, Integer>& Index, const QByteArray& Tag);
  struct TSheetPlan;
  struct TSheetCursor;
  bool PlaceCells(TSheetPlan& Plan);
  template <class TOut>
  void PutCells(TOut& Out, const TSheetPlan& Plan, TSheetCursor& At, qint64 Limit) const;
  bool NextSheetPiece(TSheetPlan& Plan, QByteArray& Piece);
  QByteArray StylesPart() const;
  QByteArray WorkbookPart() const;
  void WritePackage(TSheetPlan& Plan, const QByteArray& Styles, const QByteArray& Workbook);

  TQRXLSXSettings FSettings;
  Integer FLastRecordNum = 0;
  Integer FPagenumber = 1;
  bool FConcatenating = false;
  // A deque: a million items grow without being moved.
  std::deque<XLXSTextItem> FItems;
  Integer FItemcount = 0;
  Extended FPageYOffset = 0;
  Extended FMaxYValue = 0;

  // The style tables of this filter's workbook.
  std::vector<QByteArray> FFonts, FFills, FCellXfs, FCols, FNumFmts;
  QHash<QByteArray, Integer> FFontIndex, FFillIndex, FXfIndex;
  QHash<Integer, Integer> FNumFmtIds;   // custom format number by TXLNumFormat
  std::unique_ptr<TStyleCache> FStyleCache;   // cell style by the item's look
};

// Adds the XLSX filter to the platform's class registry (text controls hand
// it whole text records by that name) and to the preview's Save types.
void RegisterQRNewXLSXFilt();
