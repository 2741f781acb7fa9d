// DBGridEhXMLSpreadsheetExp.cpp: the grid's cells into the XML workbook
// writer. Numbers are written with a point through invariant formatting;
// no process-wide setting changes during an export.
#include "gridlib/tools/DBGridEhXMLSpreadsheetExp.h"

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/foundation/TextValuesEh.h"
#include "gridlib/tools/DBGridEhRTFExp.h"
#include "gridlib/tools/XMLSpreadsheetFormatEh.h"
#include "platform/data/DB.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>

namespace {

// Builds the exported part of the grid as typed, styled cells in a workbook writer and streams the
// book at the end. WritePrefix creates the writer and gives it the column widths. The title,
// record and footer methods open a row, have its cells added and close it; WriteDataCell and
// WriteFooterCell add those of records and footers. WriteSuffix streams the finished book and
// releases the writer. The row methods use the writer unchecked, so they may run only between
// those two.
TSpShHorizontalAlignmentEh SpShAlignment(TAlignment A)
{
  switch (A) {
  case taRightJustify: return haRightJustifyEh;
  case taCenter: return haCenterEh;
  default: return haLeftJustifyEh;
  }
}

bool IsSpShBinaryType(TFieldType T)
{
  switch (T) {
  case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftParadoxOle: case ftDBaseOle:
  case ftTypedBinary: case ftOraBlob:
    return true;
  default:
    return false;
  }
}

// A format of digits, grouping and a point only shows a plain number.
bool IsPlainNumberFormat(const String& Format)
{
  // An empty format passes too, as the loop finds nothing to object to. #,##0.00 passes, while 0%
  // fails and its field goes out as a String cell.
  for (QChar C : Format)
    if (C != QLatin1Char('#') && C != QLatin1Char(',') && C != QLatin1Char('.') && C != QLatin1Char('0'))
      return false;
  return true;
}

// A number as a spreadsheet reads it: a point, no grouping, every digit.
String SpShNumberText(const Variant& V)
{
  const TFormatSettings Invariant = TFormatSettings::Invariant();
  // The mask strips the flag bits from the variant's type and leaves the bare type to switch on.
  // Currency and BCD values have their own conversions, so they don't pass through a Double.
  switch (V.VType() & varTypeMask) {
  case varCurrency: return CurrToStr(V.AsCurrency(), Invariant);
  case varFMTBcd: return VarFMTBcdToInvariantStr(V);
  case varSingle:
  case varDouble:
    // No Number cell holds an infinity or NaN: the server's text goes as text.
    if (!std::isfinite(V.AsDouble()))
      return FieldValueToDisplayTextEh(V, nullptr, String());
    return FloatToStr(V.AsDouble(), Invariant);
  default: return V.AsString();
  }
}

// Day 1 of the spreadsheet's calendar is 1900-01-01: earlier moments, times
// of day included (day 0 is 1899-12-30), have no DateTime cell.
bool SpShHasDateTimeCell(TDateTime Value) { return Value >= EncodeDate(1900, 1, 1); }

} // namespace

TDBGridEhExportAsXMLSpreadsheet::TDBGridEhExportAsXMLSpreadsheet() = default;

// Defined here, where the writer's type is complete: the header only declares it, and a unique_ptr
// can't delete an incomplete type.
TDBGridEhExportAsXMLSpreadsheet::~TDBGridEhExportAsXMLSpreadsheet() = default;

void TDBGridEhExportAsXMLSpreadsheet::WritePrefix()
{
  XMLSpreadsheet = std::make_unique<TXMLSpreadsheetExportEh>();
  if (!FExpCols)
    return;
  for (Integer I = 0; I < FExpCols->Count(); ++I)
    XMLSpreadsheet->AddColumn(FExpCols->Items(I)->Width());
}

void TDBGridEhExportAsXMLSpreadsheet::WriteSuffix()
{
  // Taking the writer out first leaves the member null and frees the book on return, even if
  // streaming throws. Without a WritePrefix before it nothing is written.
  std::unique_ptr<TXMLSpreadsheetExportEh> Writer = std::move(XMLSpreadsheet);
  if (Writer)
    Writer->ExportToStream(FStream);
}

TColor TDBGridEhExportAsXMLSpreadsheet::CellInterior(TColor Color) const
{
  // Without xmlssColoredEh titles, data and footers all get the grid's own colour.
  return FOptions.Contains(xmlssColoredEh) ? Color : FDBGridEh->Color();
}

void TDBGridEhExportAsXMLSpreadsheet::InitLineBorders(TSpShStyleEh& Style, bool Horz, bool Vert) const
{
  TDBGridLineParamsEh* Lines = FDBGridEh->GridLineParams();
  if (Horz)
    for (TSpShBorderPosEh P : {bpTopEh, bpBottomEh})
      Style.Border[P] = {true, 1, Lines->GetDataHorzColor()};
  if (Vert)
    for (TSpShBorderPosEh P : {bpLeftEh, bpRightEh})
      Style.Border[P] = {true, 1, Lines->GetDataVertColor()};
}

void TDBGridEhExportAsXMLSpreadsheet::InitTitleStyle(TSpShStyleEh& Style, TFont* Font, TColor Color,
                                                     TAlignment Alignment, bool Vertical) const
{
  TXMLSpreadsheetExportEh::InitializeStyle(Style);
  Style.Interior.Color = CellInterior(Color);
  InitLineBorders(Style, FDBGridEh->TitleParams()->HorzLines(), FDBGridEh->TitleParams()->VertLines());
  Style.AlignmentWrapText = FDBGridEh->OptionsEh().Contains(dghAutoFitRowHeight);
  if (Vertical)
    Style.AlignmentRotate = 90;
  Style.AlignmentHorizontal = SpShAlignment(Alignment);
  Style.AlignmentVertical = vaCenterEh;
  TXMLSpreadsheetExportEh::SetFont(Style, Font);
}

void TDBGridEhExportAsXMLSpreadsheet::WriteTitle(TColumnsEhList* ColumnsList)
{
  if (ColumnsList->Count() == 0)
    return;
  if (FDBGridEh->IsUseMultiTitle()) {
    WriteMultiTitle(ColumnsList);
    return;
  }
  XMLSpreadsheet->BeginRow();
  for (Integer I = 0; I < ColumnsList->Count(); ++I) {
    TColumnTitleEh* Title = ColumnsList->Items(I)->Title();
    TSpShStyleEh Style;
    InitTitleStyle(Style, Title->Font(), Title->Color(), Title->Alignment(), Title->Orientation() == tohVertical);
    XMLSpreadsheet->AddCell(Style, 0, QStringLiteral("String"), Title->Caption());
  }
  XMLSpreadsheet->EndRow();
}

void TDBGridEhExportAsXMLSpreadsheet::WriteMultiTitle(TColumnsEhList* ColumnsList)
{
  const TTitleExpLevelsEh Levels = ExportTitleLevelsEh(FDBGridEh, ColumnsList);
  // Levels run from the top title row down to level 0, the columns' own titles. The unsigned index
  // is tested before it is lowered, so it can't wrap inside the loop: two levels give 1 and 0,
  // none gives no row.
  for (std::size_t Level = Levels.size(); Level-- > 0;) {
    XMLSpreadsheet->BeginRow();
    bool AfterGap = false;
    for (Integer I = 0; I < ColumnsList->Count(); ++I) {
      const TTitleExpCellEh& Cell = Levels[Level][std::size_t(I)];
      // A null Node means no cell is written here, so the next cell can't simply follow on and has
      // to name its column. If columns 0 and 1 share a title and column 2 has its own, AfterGap
      // makes I = 2 pass 3, as the writer counts from 1; 0 means right after the previous cell.
      if (!Cell.Node) {
        AfterGap = true;
        continue;
      }
      TColumnTitleEh* Title = ColumnsList->Items(I)->Title();
      TSpShStyleEh Style;
      if (Level == 0)
        InitTitleStyle(Style, Title->Font(), Title->Color(), Title->Alignment(), Title->Orientation() == tohVertical);
      else
        InitTitleStyle(Style, FDBGridEh->TitleFont(), FDBGridEh->FixedColor(), taCenter, false);
      // The merge counts the extra cells: a title over two columns has ColSpan 2 and gives 1.
      Style.MergeCells.ColSpan = Cell.ColSpan - 1;
      Style.MergeCells.RowSpan = Cell.RowSpan - 1;
      XMLSpreadsheet->AddCell(Style, AfterGap ? I + 1 : 0, QStringLiteral("String"), Cell.Node->Text());
      AfterGap = false;
    }
    XMLSpreadsheet->EndRow();
  }
}

void TDBGridEhExportAsXMLSpreadsheet::WriteRecord(TColumnsEhList* ColumnsList)
{
  XMLSpreadsheet->BeginRow();
  inherited::WriteRecord(ColumnsList);
  XMLSpreadsheet->EndRow();
}

void TDBGridEhExportAsXMLSpreadsheet::WriteFooter(TColumnsEhList* ColumnsList, Integer FooterNo)
{
  XMLSpreadsheet->BeginRow();
  inherited::WriteFooter(ColumnsList, FooterNo);
  XMLSpreadsheet->EndRow();
}

void TDBGridEhExportAsXMLSpreadsheet::WriteDataCell(TColumnEh* Column, TColCellParamsEh* ColCellParams)
{
  TSpShStyleEh Style;
  Style.Interior.Color = CellInterior(ColCellParams->Background());
  InitLineBorders(Style, FDBGridEh->GridLineParams()->DataHorzLines(), FDBGridEh->GridLineParams()->DataVertLines());
  Style.AlignmentWrapText = FDBGridEh->OptionsEh().Contains(dghAutoFitRowHeight);
  Style.AlignmentHorizontal = SpShAlignment(ColCellParams->Alignment());
  TXMLSpreadsheetExportEh::SetFont(Style, ColCellParams->Font());

  const QString TypeString = QStringLiteral("String");
  TField* Field = Column->Field();
  String Type = TypeString;
  String Value;
  // The order of these tests decides. OnGetText comes before the null test, so a handler may
  // supply text for a null, and a pick list gives its shown text. Edit text wins over display text
  // when both options are set. Only non-null fields without those options reach the typed
  // branches.
  if (!Field) {
    Value = ColCellParams->Text();
  } else if (Field->OnGetText) {
    Value = Field->Text();
  } else if (Column->GetBarType() == ctKeyPickList) {
    Value = ColCellParams->Text();
  } else if (Field->IsNull()) {
    // empty text
  } else if (FOptions.Contains(xmlssDataAsEditTextEh)) {
    Value = Field->Text();
  } else if (FOptions.Contains(xmlssDataAsDisplayTextEh)) {
    Value = ColCellParams->Text();
  } else if (IsDateTimeFieldType(Field->DataType()) && !SpShHasDateTimeCell(Field->AsDateTime())) {
    // A bare time of 08:00 lies on day 0, before 1900-01-01, so the shown text goes out instead.
    Value = ColCellParams->Text();
  } else if (IsSpShBinaryType(Field->DataType())) {
    // nothing a cell can show
  } else if (IsDateTimeFieldType(Field->DataType())) {
    // 5 March 2024, 14:30 gives 2024-03-05T14:30:00.000. The quoted T is literal and nn stands for
    // minutes; invariant settings keep the separators fixed.
    Type = QStringLiteral("DateTime");
    Value = FormatDateTime(QStringLiteral("yyyy-mm-dd\"T\"hh:nn:ss.zzz"), Field->AsDateTime(),
                           TFormatSettings::Invariant());
    Style.SpShNumberFormat = QStringLiteral("Short Date");
  } else if (IsNumericFieldType(Field->DataType())) {
    // 1234.5 shown under #,##0.00 becomes a Number cell holding 1234.5; the grouping isn't carried
    // over.
    const Variant V = Field->Value();
    // An infinity or NaN in a Number cell makes the spreadsheet refuse the file.
    if (IsPlainNumberFormat(Column->DisplayFormat()) && std::isfinite(V.AsDouble()))
      Type = QStringLiteral("Number");
    Value = SpShNumberText(V);
  } else {
    Value = Field->AsString();
  }
  XMLSpreadsheet->AddCell(Style, 0, Type, Value);
}

void TDBGridEhExportAsXMLSpreadsheet::WriteFooterCell(Integer DataCol, Integer Row, const String& Text,
                                                      TAlignment Alignment, TColor Background, TFont* AFont,
                                                      TColumnEh* Column)
{
  (void)DataCol, (void)Background;
  TColumnFooterEh* Footer = Column->UsedFooter(Row);
  TSpShStyleEh Style;
  Style.Interior.Color = CellInterior(Footer->Color());
  Style.AlignmentWrapText = FDBGridEh->OptionsEh().Contains(dghAutoFitRowHeight);
  // Footers get all four borders, whatever line settings the grid has for its data.
  InitLineBorders(Style, true, true);
  Style.AlignmentHorizontal = SpShAlignment(Alignment);
  TXMLSpreadsheetExportEh::SetFont(Style, AFont);

  String Type = QStringLiteral("String");
  String Value;
  // Static text stays a String even when it reads as digits. fvtNon still adds an empty cell, so
  // that the footers after it keep their columns.
  switch (Footer->ValueType()) {
  case fvtNon: break;
  case fvtStaticText: Value = Text; break;
  default: {
    // The footer's text follows the program's number format; a cell gets a
    // number only when the text is one, written as the spreadsheet reads it.
    // Every digit of the total goes: a Double would keep fifteen.
    String Plain = Text.trimmed();
    // With a comma as the separator, 1,234.50 becomes 1234.50 before the parse. If the parse
    // fails, the original Text goes out, separators and spaces included.
    Plain.remove(FormatSettings.ThousandSeparator);
    String Decimal;
    if (!Plain.isEmpty() && TextToDecimalEh(Plain, Decimal)) {
      Type = QStringLiteral("Number");
      Value = Decimal;
    } else {
      Value = Text;
    }
    break;
  }
  }
  XMLSpreadsheet->AddCell(Style, 0, Type, Value);
}
