// DBGridEhImpExp.h: moving a data grid's contents to and from byte streams
// and files (the export and import walks over the selection or the whole
// grid), the text, Unicode text, CSV and grid record formats, and the
// grid's clipboard commands built on them.
#pragma once

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/foundation/GridPlatformEh.h"

#include <memory>
#include <vector>

class TStringList;

// The cell parameters an exporter receives for each data cell.
using TColCellParamsEh = TAxisColCellParamsEh;
// Footer values accumulated over the exported rows, exact as the grid's
// (index: column + footer row * number of exported columns).
using TFooterValues = std::vector<TFooterTotalEh>;

// ---------------------------------------------------------------------------
// Export: walks the exported part of the grid and calls the writing
// operations that a format overrides.

class TDBGridEhExport : public TObject {
  VELMORA_CLASS(TDBGridEhExport)
public:
  TDBGridEhExport();
  ~TDBGridEhExport() override;

  virtual void ExportToStream(TStream* AStream, bool IsExportAll);
  // Creates the file (an existing one is truncated) and exports into it.
  virtual void ExportToFile(const String& FileName, bool IsExportAll);

  TCustomDBGridEh* DBGridEh() const { return FDBGridEh; }
  void SetDBGridEh(TCustomDBGridEh* Value) { FDBGridEh = Value; }
  // The exported columns; set from the selection when left unset. Not owned.
  TColumnsEhList* ExpCols() const { return FExpCols; }
  void SetExpCols(TColumnsEhList* Value) { FExpCols = Value; }

protected:
  virtual void AccumulateFooterValues();
  virtual void WritePrefix() {}
  virtual void WriteSuffix() {}
  virtual void WriteTitle(TColumnsEhList* ColumnsList) { (void)ColumnsList; }
  virtual void WriteRecord(TColumnsEhList* ColumnsList);
  virtual void WriteDataCell(TColumnEh* Column, TColCellParamsEh* ColCellParams)
  {
    (void)Column;
    (void)ColCellParams;
  }
  virtual void WriteFooter(TColumnsEhList* ColumnsList, Integer FooterNo);
  virtual void WriteFooterCell(Integer DataCol, Integer Row, const String& Text, TAlignment Alignment,
                               TColor Background, TFont* AFont, TColumnEh* Column)
  {
    (void)DataCol, (void)Row, (void)Text, (void)Alignment, (void)Background, (void)AFont, (void)Column;
  }
  // The text of a sum or count footer accumulated over the exported rows.
  String GetFooterValueText(Integer FooterNo, Integer ColumnIndex);

  TStream* Stream() const { return FStream; }

  std::unique_ptr<TColCellParamsEh> FColCellParamsEh;
  TCustomDBGridEh* FDBGridEh = nullptr;
  TColumnsEhList* FExpCols = nullptr;
  TStream* FStream = nullptr;
  TFooterValues FooterValues;

private:
  TDataSet* DataSet() const;
  TField* FooterField(TColumnEh* Column, TColumnFooterEh* Footer) const;
  TAxisBarEhType BarTypeOf(TColumnsEhList* ColumnsList, Integer Index);
  void StartFooters(Integer ColumnCount);
  void WriteHead(TColumnsEhList* Columns);
  void WriteFooters(TColumnsEhList* Columns);

  std::unique_ptr<TFont> FCellFont;
  std::unique_ptr<TFont> FFooterFont;
  TColumnsEhList* FBarTypesOf = nullptr;
  std::vector<TAxisBarEhType> FBarTypes;
};

// A class of exporter: answers a new exporter of its class.
using TDBGridEhExportClass = std::unique_ptr<TDBGridEhExport> (*)();
template <class T>
TDBGridEhExportClass ExportClassEh()
{
  return []() -> std::unique_ptr<TDBGridEhExport> { return std::make_unique<T>(); };
}

// ---------------------------------------------------------------------------
// Import: walks the part of the grid that receives data and calls the
// reading operations that a format overrides.

class TDBGridEhImport : public TObject {
  VELMORA_CLASS(TDBGridEhImport)
public:
  TDBGridEhImport() = default;
  ~TDBGridEhImport() override;

  virtual void ImportFromStream(TStream* AStream, bool IsImportAll);
  virtual void ImportFromFile(const String& FileName, bool IsImportAll);

  TCustomDBGridEh* DBGridEh() const { return FDBGridEh; }
  void SetDBGridEh(TCustomDBGridEh* Value) { FDBGridEh = Value; }

protected:
  virtual void ReadPrefix() {}
  virtual void ReadSuffix() {}
  virtual void ReadRecord(TColumnsEhList* ColumnsList);
  virtual void ReadValue(TColumnEh* Column) { (void)Column; }
  // The line of the source the record last read came from (1-based), for a
  // refusal of the server to name it; 0 where the format has no lines.
  virtual qsizetype RecordLine() const { return 0; }
  // What the source holds, known before a value is stored: the number of its
  // records (-1 when unknown) and the line of one (1-based; 0 when the
  // format has no lines). CheckFieldsFit raises, naming the line and the
  // field, when a record holds a value past the receiving columns.
  virtual qsizetype RecordsInSource() const { return -1; }
  virtual qsizetype LineOfRecord(qsizetype Index) const { (void)Index; return 0; }
  virtual void CheckFieldsFit(Integer Columns) const { (void)Columns; }
  // Refuses Text for a cell that cannot take it (Column null: no cell),
  // unless the cell already shows it.
  static void RefuseUntakenValue(TColumnEh* Column, const String& Text);
  // The refusal of a value past the columns: Where names its line or record.
  [[noreturn]] static void RaiseFieldPastColumns(const String& Where, qsizetype Field, const String& Text,
                                                 Integer Columns);

  // The checks before a value goes into Field: the dataset can be modified
  // and is in edit or insert state after Edit.
  static bool FieldReadyForValue(TField* Field);
  // Runs Store; an error asks whether to go on (Yes), stop the import
  // silently (No) or stop asking (All).
  void StoreValueGuarded(const std::function<void()>& Store);

  TCustomDBGridEh* FDBGridEh = nullptr;
  TStream* FStream = nullptr;
  TColumnsEhList* FImpCols = nullptr;
  bool Eos = false;
  bool FIgnoreAll = false;
  // The dataset was in insert state when the import began: the user's own
  // new record, which one record read into stays open for them.
  bool FBeganInInsert = false;

private:
  void AppendLoop(TDataSet* DS, bool AppendMode, Integer I);
  void StoreWholeOrNone(TDataSet* DS, const std::function<void()>& Walk);
  std::unique_ptr<TColumnsEhList> FOwnImpCols;
};

using TDBGridEhImportClass = std::unique_ptr<TDBGridEhImport> (*)();
template <class T>
TDBGridEhImportClass ImportClassEh()
{
  return []() -> std::unique_ptr<TDBGridEhImport> { return std::make_unique<T>(); };
}

void ExportDBGridEhToStream(TDBGridEhExportClass ExportClass, TCustomDBGridEh* Grid, TStream* Stream,
                            bool IsExportAll);
void ImportDBGridEhFromStream(TDBGridEhImportClass ImportClass, TCustomDBGridEh* Grid, TStream* Stream,
                              bool IsImportAll);

// The grid's visible columns in their order.
std::unique_ptr<TColumnsEhList> VisibleColumnsListEh(TCustomDBGridEh* Grid);
// The visible columns of the grid's rectangle selection, left to right.
std::unique_ptr<TColumnsEhList> RectColumnsListEh(TCustomDBGridEh* Grid);

// ---------------------------------------------------------------------------
// Tab-separated text, Unicode text and CSV.

// The separator and quote of CSV for the whole library (NUL: none).
extern QChar DBGridEhCSVSeparator;
extern QChar DBGridEhCSVQuoteChar;

// Tab-separated text: cells by TAB, rows by CR LF, no terminator. A cell
// holding a TAB, a line break or a leading quote is quoted as spreadsheets
// do, so that it reads back into one cell. The bytes are Windows-1251, or
// UTF-8 with its byte-order mark when that code page cannot hold the text.
class TDBGridEhExportAsText : public TDBGridEhExport {
  VELMORA_CLASS(TDBGridEhExportAsText)
public:
  void ExportToStream(TStream* AStream, bool IsExportAll) override;

protected:
  virtual void WriteRowSeparator();
  virtual void WriteCellSeparator();
  void WriteTitle(TColumnsEhList* ColumnsList) override;
  void WriteRecord(TColumnsEhList* ColumnsList) override;
  void WriteDataCell(TColumnEh* Column, TColCellParamsEh* ColCellParams) override;
  void WriteFooter(TColumnsEhList* ColumnsList, Integer FooterNo) override;
  void WriteFooterCell(Integer DataCol, Integer Row, const String& Text, TAlignment Alignment, TColor Background,
                       TFont* AFont, TColumnEh* Column) override;
  void WriteSuffix() override;
  // Appends a cell's text as it goes into the output.
  virtual void AppendCell(const String& Text);
  // Adds a piece of the text to the bytes written at the end.
  virtual void EncodeText(const String& Text);
  void FlushText();
  void AppendBytes(const QByteArray& Bytes);

  bool FirstRec = true;
  bool FirstCell = true;
  String FStringValue;
  // The bytes not yet written: all of them, or the last piece when the
  // bytes are written through as they are made.
  QByteArray FBytes;
  bool FUtf8 = false;

private:
  void RewriteAsUtf8();
  bool FWriteThrough = false;
  Int64 FStart = 0;
};

// The same in UTF-16 little-endian, without byte-order mark.
class TDBGridEhExportAsUnicodeText : public TDBGridEhExportAsText {
  VELMORA_CLASS(TDBGridEhExportAsUnicodeText)
protected:
  void EncodeText(const String& Text) override;
};

// Separated values, every cell quoted (titles, numbers and footers too),
// rows by CR LF; the display text of every cell.
class TDBGridEhExportAsCSV : public TDBGridEhExportAsText {
  VELMORA_CLASS(TDBGridEhExportAsCSV)
public:
  TDBGridEhExportAsCSV();
  QChar Separator() const { return FSeparator; }
  void SetSeparator(QChar Value) { FSeparator = Value; }
  QChar QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(QChar Value) { FQuoteChar = Value; }

protected:
  void WriteCellSeparator() override;
  void WriteDataCell(TColumnEh* Column, TColCellParamsEh* ColCellParams) override;
  void AppendCell(const String& Text) override;

private:
  QChar FSeparator;
  QChar FQuoteChar;
};

// What the next character of separated text is to its reader: one more of
// the field, the separator (a tab in text), a line end, or the end.
enum TImportTextSreamState { itssChar, itssTab, itssNewLine, itssEof };

// Splits separated text into rows of fields as spreadsheets write it:
// lines end with CR LF, LF or CR; a field that begins with Quote runs to
// its closing quote (a doubled quote is one) and may hold separators and
// line breaks; a NUL ends the text. A line empty or of blanks and tabs only
// adds no row (nor does a final line break). Lines, when given, receives each row's first line
// (1-based), for a refusal to name it.
std::vector<std::vector<String>> ParseSeparatedTextEh(const String& Text, QChar Separator, QChar Quote,
                                                       std::vector<qsizetype>* Lines = nullptr);

// Reads tab-separated text into the grid; a row per line, a value per
// field, by position. The whole file in one encoding: the one its byte-order
// mark names (UTF-8, UTF-16LE/BE), else UTF-8, else Windows-1251; a byte
// that encoding cannot read refuses the file, naming its line.
class TDBGridEhImportAsText : public TDBGridEhImport {
  VELMORA_CLASS(TDBGridEhImportAsText)
public:
  void ImportFromStream(TStream* AStream, bool IsImportAll) override;

protected:
  void ReadPrefix() override;
  void ReadSuffix() override;
  void ReadRecord(TColumnsEhList* ColumnsList) override;
  void ReadValue(TColumnEh* Column) override;
  qsizetype RecordLine() const override;
  qsizetype RecordsInSource() const override { return qsizetype(FRows.size()); }
  qsizetype LineOfRecord(qsizetype Index) const override;
  void CheckFieldsFit(Integer Columns) const override;
  // The rest of the stream as text.
  virtual String DecodeText(const QByteArray& Bytes) const;
  virtual const char* ClassNameForErrors() const { return "TDBGridEhImportAsText"; }

  String FLastString;
  // The records read, and the line of the source each began on.
  std::vector<std::vector<String>> FRows;
  std::vector<qsizetype> FRowLines;

private:
  void StoreText(TColumnEh* Column, const String& Text);
  std::size_t FRowIndex = 0;
  std::size_t FFieldIndex = 0;
};

// The same from UTF-16 little-endian (a byte-order mark is skipped).
class TDBGridEhImportAsUnicodeText : public TDBGridEhImportAsText {
  VELMORA_CLASS(TDBGridEhImportAsUnicodeText)
protected:
  String DecodeText(const QByteArray& Bytes) const override;
  const char* ClassNameForErrors() const override { return "TDBGridEhImportAsUnicodeText"; }
};

// The tables of HTML (as a browser copies them): a record per row, a value
// per cell's text; a line is a row of the tables. HTML without a table
// has nothing to paste and is refused.
class TDBGridEhImportAsHtml : public TDBGridEhImportAsText {
  VELMORA_CLASS(TDBGridEhImportAsHtml)
protected:
  void ReadPrefix() override;
  const char* ClassNameForErrors() const override { return "TDBGridEhImportAsHtml"; }
};

// ---------------------------------------------------------------------------
// GRIDDBIF: the grid's own record format (typed values by position).

#pragma pack(push, 1)
struct TGRIDDBIF_BOF {
  char Signatura[7];
  Byte Version;
  Integer ColCount;
};
#pragma pack(pop)
static_assert(sizeof(TGRIDDBIF_BOF) == 12, "the header is 12 bytes on every compiler");

// Value tags.
enum : Byte {
  GRIDDBIF_End = 0, GRIDDBIF_NoValue = 1, GRIDDBIF_Null = 2, GRIDDBIF_Integer = 3, GRIDDBIF_Float = 4,
  GRIDDBIF_AnsiText = 5, GRIDDBIF_Binary = 6, GRIDDBIF_WideText = 7
};

// Writes the header, a descriptor per column, a tagged value per cell and
// the end tag. Text fields go out as UTF-16, so that no character is lost.
class TDBGridEhExportAsGRIDDBIF : public TDBGridEhExport {
  VELMORA_CLASS(TDBGridEhExportAsGRIDDBIF)
protected:
  void WritePrefix() override;
  void WriteDataCell(TColumnEh* Column, TColCellParamsEh* ColCellParams) override;
  void WriteSuffix() override;
};

// Reads one value; false at the end tag. Value is Unassigned for a tag
// that carries no value. Raises on an unknown tag, a length that is
// negative, odd for UTF-16 or longer than what remains, and a short stream.
bool ReadValueFromGRIDDBIFStream(TStream* Stream, Variant& Value);

// Reads a GRIDDBIF stream into the grid, values to columns by position.
// The whole stream is checked before a value is stored: a stream cut short
// or with a false length stores nothing.
class TDBGridEhImportAsGRIDDBIF : public TDBGridEhImport {
  VELMORA_CLASS(TDBGridEhImportAsGRIDDBIF)
public:
  TDBGridEhImportAsGRIDDBIF();
  ~TDBGridEhImportAsGRIDDBIF() override;
  void ImportFromStream(TStream* AStream, bool IsImportAll) override;

protected:
  void ReadPrefix() override;
  void ReadRecord(TColumnsEhList* ColumnsList) override;
  void ReadValue(TColumnEh* Column) override;
  qsizetype RecordsInSource() const override;
  void CheckFieldsFit(Integer Columns) const override;

  TGRIDDBIF_BOF Prefix{};
  Variant LastValue;
  std::unique_ptr<TStringList> FieldNames;
  bool UseFieldNames = false;

private:
  void ReadGRIDDBIFPrefix();
  void ReadAhead();
  void StoreValue(TColumnEh* Column, const Variant& Value);
  std::vector<Variant> FValues;
  std::size_t FNext = 0;
};

// ---------------------------------------------------------------------------
// Clipboard commands on the grid's selection.

// The grid's named formats, registered by RegisterDBGridEhImpExpEh.
extern Word CF_CSV;
extern Word CF_GRIDDBIF;
extern Word CF_RICH_TEXT_FORMAT;
extern Word CF_HTML;

// One format a copy puts on the clipboard: its producer and the NUL bytes
// added after it.
struct TDBGridEhClipboardProducerEh {
  Word Format;
  TDBGridEhExportClass Producer;
  Integer Terminator;
};
// The formats of a copy, in the order they are put.
const std::vector<TDBGridEhClipboardProducerEh>& DBGridEhClipboardProducersEh();

// Registers the clipboard formats and gives every grid its clipboard
// commands (CopyDBGridEhToClipboard … DeleteDBGridEhSelection).
void RegisterDBGridEhImpExpEh();

void PutStreamToClipboardEh(Word Format, TMemoryStream* Stream);
void GetStreamFromClipboardEh(Word Format, TStream* Stream);

// Asks before the selection of kind Kind is deleted or cleared; true to go on.
bool ConfirmDBGridEhSelectionDelete(TCustomDBGridEh* Grid, TDBGridEhSelectionType Kind);

void CopyDBGridEhToClipboardProc(TCustomDBGridEh* Grid, bool ForWholeGrid);
void PasteDBGridEhFromClipboardProc(TCustomDBGridEh* Grid, bool ForWholeGrid);
void CutDBGridEhToClipboardProc(TCustomDBGridEh* Grid, bool ForWholeGrid);
void DeleteDBGridEhSelectionProc(TCustomDBGridEh* Grid, bool ForWholeGrid);
