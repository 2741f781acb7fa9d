// XMLSpreadsheetFormatEh.h: a writer of the spreadsheet application's XML
// workbook format (one worksheet, UTF-8) with a style table that merges
// equal styles.
#pragma once

#include "platform/gui/Graphics.h"
#include "platform/rtl/Classes.h"

#include <array>
#include <vector>

enum TSpShHorizontalAlignmentEh { haDefaultEh, haLeftJustifyEh, haRightJustifyEh, haCenterEh };
enum TSpShVerticalAlignmentEh { vaDefaultEh, vaTopEh, vaCenterEh, vaBottomEh };
enum TSpShInteriorPatternEh { ipNoneEh, ipSolidEh };
enum TSpShBorderPosEh { bpLeftEh, bpTopEh, bpRightEh, bpBottomEh };

struct TSpShBorderEh {
  bool Present = false;
  Integer Weight = 1;
  TColor Color = clDefault;
  bool operator==(const TSpShBorderEh&) const = default;
};

struct TSpShInteriorEh {
  TSpShInteriorPatternEh Pattern = ipNoneEh;
  TColor Color = clDefault;
  bool operator==(const TSpShInteriorEh&) const = default;
};

struct TSpShFontEh {
  String Name;
  Integer CharSet = -1;
  String Family = QStringLiteral("Swiss");
  Integer Size = 11;
  TColor Color = clDefault;
  TFontStyles Style;
  bool operator==(const TSpShFontEh&) const = default;
};

struct TSpShMergeCells {
  Integer ColSpan = 0;
  Integer RowSpan = 0;
};

// One cell style; a default-constructed one is what InitializeStyle makes.
struct TSpShStyleEh {
  Integer StyleNum = 0;
  String StyleName;
  TSpShHorizontalAlignmentEh AlignmentHorizontal = haDefaultEh;
  TSpShVerticalAlignmentEh AlignmentVertical = vaDefaultEh;
  Integer AlignmentRotate = 0;
  bool AlignmentWrapText = false;
  std::array<TSpShBorderEh, 4> Border;   // left, top, right, bottom
  TSpShInteriorEh Interior;
  TSpShFontEh Font;
  TSpShMergeCells MergeCells;
  String SpShNumberFormat;
};

using TSpShStyleArrEh = std::vector<TSpShStyleEh>;

class TXMLSpreadsheetExportEh : public TObject {
  VELMORA_CLASS(TXMLSpreadsheetExportEh)
public:
  TXMLSpreadsheetExportEh();

  static void InitializeStyle(TSpShStyleEh& AStyle);
  // Name, point size, style and colour of Font.
  static void SetFont(TSpShStyleEh& AStyle, TFont* Font);

  void BeginRow();
  void EndRow();
  // ColumnWidth in pixels.
  void AddColumn(Integer ColumnWidth);
  // ColIndex: the cell's 1-based column, 0 to follow the previous cell.
  // CellType: "String", "Number" or "DateTime".
  void AddCell(const TSpShStyleEh& AStyle, Integer ColIndex, const String& CellType, const String& CellValue);
  void ExportToStream(TStream* AStream);

  Integer ColCount() const { return FColCount; }
  Integer RowCount() const { return FRowCount; }
  const TSpShStyleArrEh& Styles() const { return FStyles; }

private:
  String StyleNameOf(const TSpShStyleEh& AStyle);
  String StylesBlock() const;

  // Full integers: a worksheet may well pass 65,535 rows.
  Integer FColCount = 0;
  Integer FRowCount = 0;
  // Where the cells written reach, merges included: the table's expanded
  // counts must cover them or the spreadsheet refuses the file.
  Integer FCellCol = 0;
  Integer FMaxCellCol = 0;
  Integer FMaxCellRow = 0;
  TSpShStyleArrEh FStyles;
  String FXMLStream;
};

// The clipboard's "XML Spreadsheet" format, registered by the function
// (the grid tools' registration calls it); 0 before.
extern Word CF_XML_SPREADSHEET;
void RegisterXMLSpreadsheetClipboardFormatEh();

// Text as XML 1.0 element content or attribute value (XmlText, XmlAttr),
// each line break as LF.
String XMLSpShEscapeText(const String& S, bool Attribute = false);
// "#RRGGBB" of a colour (system colours resolved).
String XMLSpShColorText(TColor Color);
