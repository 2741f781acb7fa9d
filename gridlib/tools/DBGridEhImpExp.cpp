// DBGridEhImpExp.cpp: the export and import walks over a data grid, the
// text, Unicode text, CSV and grid record formats, and the grid's clipboard
// commands.
#include "gridlib/tools/DBGridEhImpExp.h"

#include "gridlib/tools/DBGridEhRTFExp.h"
#include "gridlib/tools/DBGridEhXMLSpreadsheetExp.h"
#include "gridlib/tools/XMLSpreadsheetFormatEh.h"

#include "gridlib/axisgrid/DBLookupUtilsEh.h"
#include "gridlib/dbgrid/DBGridEhStyle.h"
#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/foundation/TextValuesEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/data/Odbc.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Graphics.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string_view>

namespace {

// A date is a day count inside: its sum means nothing.
bool IsDateTimeFooterType(TFieldType T)
{
  return T == ftDate || T == ftTime || T == ftDateTime || T == ftTimeStamp || T == ftOraTimeStamp;
}

// Runs Restore while an exception leaves the walk: the exception in flight
// is the one the caller must see.
template <class F>
void RestoreQuietlyEh(F Restore) noexcept
{
  try {
    Restore();
  } catch (...) {
  }
}

// What a walk leaves when it fails: the grid where it was (GoBack) and the
// controls enabled.
void LeaveWalkQuietlyEh(TCustomDBGridEh* Grid, TDataSet* DS, bool GoBack) noexcept
{
  RestoreQuietlyEh([&] {
    if (GoBack)
      Grid->RestoreBookmark();
  });
  RestoreQuietlyEh([&] { DS->EnableControls(); });
}

// Visits the records of a rectangle selection from its top row to its
// bottom row (or the end of the data).
template <class F>
void ForEachRectRowEh(TDataSet* DS, TDBGridEhSelectionRect* Rect, F Visit)
{
  const TBookmark Bottom = Rect->BottomRow();
  DS->GotoBookmark(Rect->TopRow());
  while (!DS->Eof()) {
    Visit();
    if (DS->CompareBookmarks(DS->Bookmark(), Bottom) == 0)
      break;
    DS->Next();
  }
}

} // namespace

// The visible columns of a rectangle selection, from its left to its right column.
std::unique_ptr<TColumnsEhList> RectColumnsListEh(TCustomDBGridEh* Grid)
{
  TDBGridEhSelectionRect* R = Grid->Selection()->Rect();
  auto List = std::make_unique<TColumnsEhList>();
  for (Integer I = std::max(0, R->LeftCol()); I <= R->RightCol() && I < Grid->Columns()->Count(); ++I)
    if (Grid->Columns()->Columns(I)->Visible())
      List->Add(Grid->Columns()->Columns(I));
  return List;
}

std::unique_ptr<TColumnsEhList> VisibleColumnsListEh(TCustomDBGridEh* Grid)
{
  auto List = std::make_unique<TColumnsEhList>();
  for (Integer I = 0; I < Grid->Columns()->Count(); ++I)
    if (Grid->Columns()->Columns(I)->Visible())
      List->Add(Grid->Columns()->Columns(I));
  return List;
}

// ---------------------------------------------------------------------------
// Export.

TDBGridEhExport::TDBGridEhExport()
  : FColCellParamsEh(std::make_unique<TColCellParamsEh>()),
    FCellFont(std::make_unique<TFont>()),
    FFooterFont(std::make_unique<TFont>())
{
}

TDBGridEhExport::~TDBGridEhExport() = default;

TDataSet* TDBGridEhExport::DataSet() const
{
  TDataSource* Source = FDBGridEh ? FDBGridEh->DataSource() : nullptr;
  return Source ? Source->DataSet() : nullptr;
}

void TDBGridEhExport::StartFooters(Integer ColumnCount)
{
  FooterValues.assign(std::size_t(std::max(0, FDBGridEh->FooterRowCount() * ColumnCount)), TFooterTotalEh());
}

void TDBGridEhExport::WriteHead(TColumnsEhList* Columns)
{
  StartFooters(Columns->Count());
  WritePrefix();
  if (FDBGridEh->Options().Contains(dgTitles))
    WriteTitle(Columns);
}

void TDBGridEhExport::WriteFooters(TColumnsEhList* Columns)
{
  for (Integer N = 0; N < FDBGridEh->FooterRowCount(); ++N)
    WriteFooter(Columns, N);
}

void TDBGridEhExport::ExportToStream(TStream* AStream, bool IsExportAll)
{
  TDataSet* DS = DataSet();
  if (!DS)
    throw Exception(QStringLiteral("TDBGridEhExport.ExportToStream: the grid has no dataset"));
  FStream = AStream;
  FBarTypesOf = nullptr;
  const TDBGridEhSelectionType Kind = IsExportAll ? gstAll : FDBGridEh->Selection()->SelectionType();
  std::unique_ptr<TColumnsEhList> Built;
  const bool GoBack = Kind != gstNon;

  DS->DisableControls();
  FDBGridEh->SaveBookmark();
  bool Done = false;
  ScopeExit Leave([&] {
    if (!Done)
      LeaveWalkQuietlyEh(FDBGridEh, DS, GoBack);
  });

  switch (Kind) {
  case gstRecordBookmarks: {
    Built = VisibleColumnsListEh(FDBGridEh);
    if (!FExpCols)
      FExpCols = Built.get();
    WriteHead(Built.get());
    TBookmarkListEh* Rows = FDBGridEh->Selection()->Rows();
    for (Integer I = 0; I < Rows->Count(); ++I) {
      DS->GotoBookmark(Rows->Items(I));
      AccumulateFooterValues();
      WriteRecord(Built.get());
    }
    WriteFooters(Built.get());
    break;
  }
  case gstRectangle: {
    Built = RectColumnsListEh(FDBGridEh);
    if (!FExpCols)
      FExpCols = Built.get();
    WriteHead(Built.get());
    ForEachRectRowEh(DS, FDBGridEh->Selection()->Rect(), [&] {
      WriteRecord(Built.get());
      AccumulateFooterValues();
    });
    WriteFooters(Built.get());
    break;
  }
  case gstColumns:
  case gstAll: {
    TColumnsEhList* List = nullptr;
    if (Kind == gstColumns) {
      List = FDBGridEh->Selection()->Columns();
    } else {
      Built = VisibleColumnsListEh(FDBGridEh);
      List = Built.get();
    }
    if (!FExpCols)
      FExpCols = List;
    WriteHead(List);
    const Integer Count = DS->RecordCount();
    DS->First();
    while (!DS->Eof()) {
      WriteRecord(List);
      AccumulateFooterValues();
      if (DS->IsSequenced() && DS->RecNo() >= Count)
        break;
      DS->Next();
    }
    WriteFooters(List);
    break;
  }
  case gstNon: {
    if (DS->IsEmpty()) {
      Done = true;
      DS->EnableControls();
      FExpCols = nullptr;
      return;
    }
    Built = std::make_unique<TColumnsEhList>();
    const Integer Current = FDBGridEh->SelectedIndex();
    if (Current >= 0 && Current < FDBGridEh->Columns()->Count())
      Built->Add(FDBGridEh->Columns()->Columns(Current));
    if (!FExpCols)
      FExpCols = Built.get();
    WritePrefix();
    WriteRecord(Built.get());
    break;
  }
  }

  Done = true;
  {
    // The suffix is written after the grid is back where it was; a failure
    // there still enables the controls.
    ScopeExit Enable([&] { DS->EnableControls(); });
    if (GoBack)
      FDBGridEh->RestoreBookmark();
  }
  WriteSuffix();
  if (Built && FExpCols == Built.get())
    FExpCols = nullptr;
}

void TDBGridEhExport::ExportToFile(const String& FileName, bool IsExportAll)
{
  TSafeFileStream File(FileName);
  ExportToStream(&File, IsExportAll);
  File.Commit();
}

void TDBGridEhExport::WriteRecord(TColumnsEhList* ColumnsList)
{
  TColCellParamsEh* P = FColCellParamsEh.get();
  for (Integer I = 0; I < ColumnsList->Count(); ++I) {
    TColumnEh* Column = ColumnsList->Items(I);
    // Each cell starts from its column's font; a handler or the column may
    // have changed the copy on the cell before, else it is kept.
    TFont* Font = Column->Font();
    if (!FCellFont->Equals(*Font) || FCellFont->PixelsPerInch() != Font->PixelsPerInch())
      FCellFont->Assign(Font);
    P->SetRow(-1);
    P->SetCol(-1);
    P->SetState(TGridDrawState());
    P->SetFont(FCellFont.get());
    P->SetBackground(Column->Color());
    P->SetAlignment(Column->Alignment());
    // Only an image or check-box column shows these; reading them costs a
    // field read each on every cell.
    const TAxisBarEhType Kind = BarTypeOf(ColumnsList, I);
    P->SetImageIndex(Kind == ctKeyImageList ? Column->GetImageIndex() : -1);
    P->SetText(Column->DisplayText());
    P->SetCheckboxState(Kind == ctCheckboxes ? Column->CheckboxState() : cbUnchecked);
    if (FDBGridEh->OnGetCellParams) {
      TColor Background = P->Background();
      if (!RaiseEvent(this, FDBGridEh->OnGetCellParams, FDBGridEh, Column, FCellFont.get(), Background, TGridDrawState()))
        return;
      P->SetBackground(Background);
    }
    Column->GetColCellParams(false, P);
    WriteDataCell(Column, P);
  }
}

// A column's kind, read once a walk: it is asked on every cell.
TAxisBarEhType TDBGridEhExport::BarTypeOf(TColumnsEhList* ColumnsList, Integer Index)
{
  if (FBarTypesOf != ColumnsList || Integer(FBarTypes.size()) != ColumnsList->Count()) {
    FBarTypes.clear();
    for (Integer I = 0; I < ColumnsList->Count(); ++I)
      FBarTypes.push_back(ColumnsList->Items(I)->GetBarType());
    FBarTypesOf = ColumnsList;
  }
  return FBarTypes[std::size_t(Index)];
}

void TDBGridEhExport::WriteFooter(TColumnsEhList* ColumnsList, Integer FooterNo)
{
  for (Integer I = 0; I < ColumnsList->Count(); ++I) {
    TColumnEh* Column = ColumnsList->Items(I);
    TColumnFooterEh* Footer = Column->UsedFooter(FooterNo);
    FFooterFont->Assign(Footer->Font());
    TColor Background = Footer->Color();
    TAlignment Alignment = Footer->Alignment();
    String Text;
    if (Footer->ValueType() == fvtSum || Footer->ValueType() == fvtCount)
      Text = GetFooterValueText(FooterNo, I);
    else
      Text = FDBGridEh->GetFooterValue(FooterNo, Column);
    if (FDBGridEh->OnGetFooterParams && !RaiseEvent(this, FDBGridEh->OnGetFooterParams, FDBGridEh, Column->Index(), FooterNo, Column, FFooterFont.get(), Background,
                                   Alignment, TGridDrawState(), Text))
      return;
    WriteFooterCell(I, FooterNo, Text, Alignment, Background, FFooterFont.get(), Column);
  }
}

TField* TDBGridEhExport::FooterField(TColumnEh* Column, TColumnFooterEh* Footer) const
{
  const String Name = Footer->FieldName().isEmpty() ? Column->FieldName() : Footer->FieldName();
  return Name.isEmpty() ? nullptr : DataSet()->FindField(Name);
}

void TDBGridEhExport::AccumulateFooterValues()
{
  if (!FExpCols)
    return;
  const Integer ColCount = FExpCols->Count();
  for (Integer Row = 0; Row < FDBGridEh->FooterRowCount(); ++Row)
    for (Integer I = 0; I < ColCount; ++I) {
      TColumnEh* Column = FExpCols->Items(I);
      TColumnFooterEh* Footer = Column->UsedFooter(Row);
      const std::size_t At = std::size_t(I + Row * ColCount);
      if (At >= FooterValues.size())
        continue;
      TField* F = FooterField(Column, Footer);
      if (!F)
        continue;
      // Sums add up as the grid's footer adds them; the server's NaN makes
      // the sum NaN, as the server's own sum.
      if (Footer->ValueType() == fvtSum) {
        if (F->IsNull() || IsDateTimeFooterType(F->DataType()))
          continue;
        FooterValues[At].Add(F);
      } else if (Footer->ValueType() == fvtCount) {
        FooterValues[At].Sum.AddInt64(1);
      }
    }
}

String TDBGridEhExport::GetFooterValueText(Integer FooterNo, Integer ColumnIndex)
{
  if (!FExpCols || ColumnIndex < 0 || ColumnIndex >= FExpCols->Count())
    return String();
  TColumnEh* Column = FExpCols->Items(ColumnIndex);
  TColumnFooterEh* Footer = Column->UsedFooter(FooterNo);
  const std::size_t At = std::size_t(ColumnIndex + FooterNo * FExpCols->Count());
  const Int64 Count = At < FooterValues.size() ? FooterValues[At].Sum.Count() : 0;
  if (Footer->ValueType() == fvtCount) {
    if (!Footer->DisplayFormat().isEmpty())
      return FormatFloat(Footer->DisplayFormat(), double(Count));
    return QString::number(Count);
  }
  if (Footer->ValueType() != fvtSum)
    return String();
  // A date is a day count inside: its sum means nothing.
  TField* F = FooterField(Column, Footer);
  if (!F || !IsNumericFieldEh(F) || At >= FooterValues.size())
    return String();
  const TFooterTotalEh& Total = FooterValues[At];
  const Variant Sum = Total.Sum.Sum();
  return FooterTotalTextEh(Footer, Column, F, Sum.IsNull() ? Variant(Integer(0)) : Sum, Total.Overflow, false);
}

// ---------------------------------------------------------------------------
// Import.

TDBGridEhImport::~TDBGridEhImport() = default;

bool TDBGridEhImport::FieldReadyForValue(TField* Field)
{
  if (!Field)
    return false;
  TDataSet* DS = Field->DataSet();
  if (!DS || !DS->CanModify())
    return false;
  DS->Edit();
  return DS->State() == dsEdit || DS->State() == dsInsert;
}

void TDBGridEhImport::StoreValueGuarded(const std::function<void()>& Store)
{
  try {
    Store();
  } catch (const EAbort&) {
    throw;
  } catch (const Exception& E) {
    if (FIgnoreAll)
      return;
    const TGridLibLanguageConsts* L = GridLibLanguageConsts();
    // The value is named by its line of the source, where the format has lines.
    const qsizetype Line = RecordLine();
    const String Where = Line > 0 ? QStringLiteral("В строке %1: ").arg(Line) : String();
    const String Text = L->ErrorDuringInsertValue() + QLatin1Char('\n') + Where + E.Message() +
                        QStringLiteral("\n\n") + L->IgnoreError();
    switch (MessageDlg(Text, mtError, {mbYes, mbNo, mbAll})) {
    case mrYes:
      break;
    case mrAll:
      FIgnoreAll = true;
      break;
    default:
      Abort();
    }
  }
}

// A value for a cell that cannot take it is refused like any bad value,
// never dropped, unless the cell already shows it: a row copied from the
// grid and pasted back over itself loses nothing.
void TDBGridEhImport::RefuseUntakenValue(TColumnEh* Column, const String& Text)
{
  if (!Column) {
    if (Text.trimmed().isEmpty())
      return;   // a blank past the columns is no loss
    throw Exception(QStringLiteral("Значение \"%1\" некуда вставить: столбца для него нет.").arg(ArgText(Text)));
  }
  if (Text == Column->DisplayText() || Text == Column->EditText() ||
      (Column->Field() && Text == Column->Field()->AsString()))
    return;
  throw Exception(QStringLiteral("Значение \"%1\" не вставить в столбец \"%2\": его нельзя изменить.")
                      .arg(ArgText(Text), ArgText(Column->Title()->Caption())));
}

void TDBGridEhImport::RaiseFieldPastColumns(const String& Where, qsizetype Field, const String& Text,
                                            Integer Columns)
{
  throw Exception(QStringLiteral("Вставка не выполнена, ничего не записано: %1 поле %2 (\"%3\") некуда вставить, "
                                 "столбцов для вставки: %4.")
                      .arg(ArgText(Where), ArgText(Field + 1), ArgText(Text), ArgText(Columns)));
}

void TDBGridEhImport::ReadRecord(TColumnsEhList* ColumnsList)
{
  for (Integer I = 0; I < ColumnsList->Count(); ++I)
    ReadValue(ColumnsList->Items(I));
}

void TDBGridEhImport::AppendLoop(TDataSet* DS, bool AppendMode, Integer I)
{
  const auto Editing = [DS] { return DS->State() == dsEdit || DS->State() == dsInsert; };
  while (!Eos) {
    if (I > 0 && Editing())
      DS->Post();
    if (AppendMode)
      DS->Append();
    else
      DS->Insert();
    ReadRecord(FImpCols);
    if (!AppendMode && !Eos)
      DS->Next();
    ++I;
  }
  // One record brought into an insert the user began stays open for them;
  // any other is stored with the rest.
  if (Editing() && (I > 1 || !FBeganInInsert))
    DS->Post();
}

void TDBGridEhImport::ImportFromStream(TStream* AStream, bool IsImportAll)
{
  TDataSource* Source = FDBGridEh ? FDBGridEh->DataSource() : nullptr;
  TDataSet* DS = Source ? Source->DataSet() : nullptr;
  if (!DS)
    throw Exception(QStringLiteral("TDBGridEhImport.ImportFromStream: the grid has no dataset"));
  FStream = AStream;
  Eos = false;
  if (IsImportAll) {
    FDBGridEh->Selection()->Clear();
    DS->First();
    for (Integer I = 0; I < FDBGridEh->Columns()->Count(); ++I)
      if (FDBGridEh->Columns()->Columns(I)->Visible()) {
        FDBGridEh->SetSelectedIndex(I);
        break;
      }
  }
  bool AppendMode = DS->Eof();
  bool InsertState = DS->State() == dsInsert;
  FBeganInInsert = InsertState;
  const bool GoBack = !InsertState;
  if (GoBack)
    FDBGridEh->SaveBookmark();
  DS->DisableControls();
  bool Done = false;
  ScopeExit Leave([&] {
    FImpCols = nullptr;
    FOwnImpCols.reset();
    if (!Done)
      LeaveWalkQuietlyEh(FDBGridEh, DS, GoBack);
  });

  const TDBGridEhSelectionType Kind = FDBGridEh->Selection()->SelectionType();
  const auto Editing = [DS] { return DS->State() == dsEdit || DS->State() == dsInsert; };
  // The receiving columns.
  switch (Kind) {
  case gstRecordBookmarks:
  case gstAll:
    FOwnImpCols = VisibleColumnsListEh(FDBGridEh);
    break;
  case gstRectangle:
    FOwnImpCols = RectColumnsListEh(FDBGridEh);
    break;
  case gstColumns:
    break;
  case gstNon:
    FOwnImpCols = std::make_unique<TColumnsEhList>();
    for (Integer I = std::max(0, FDBGridEh->SelectedIndex()); I < FDBGridEh->Columns()->Count(); ++I)
      if (FDBGridEh->Columns()->Columns(I)->Visible())
        FOwnImpCols->Add(FDBGridEh->Columns()->Columns(I));
    break;
  }
  FImpCols = Kind == gstColumns ? FDBGridEh->Selection()->Columns() : FOwnImpCols.get();

  // Records the receiving rows cannot hold are refused before anything is
  // stored; Rows names those rows, Advice what the user can do.
  const auto CheckRecordsFit = [&](qsizetype Held, const String& Rows, const String& Advice) {
    const qsizetype Records = RecordsInSource();
    if (Records <= Held)
      return;
    const qsizetype Line = LineOfRecord(Held);
    throw Exception(QStringLiteral("Вставка не выполнена, ничего не записано: %1: %2, а записей во вставке: %3%4. %5")
                        .arg(Rows, ArgText(Held), ArgText(Records),
                             Line > 0 ? QStringLiteral(" (лишние начинаются в строке %1)").arg(Line) : String(),
                             Advice));
  };
  const String SelectAdvice =
    QStringLiteral("Выделите столько строк, сколько записей, или снимите выделение.");
  const String NoAppend = QStringLiteral("В список нельзя добавлять записи.");
  const auto RowsFromHere = [DS] {
    qsizetype Held = 0;
    if (DS->IsEmpty() || DS->Eof())
      return Held;
    const TBookmark Here = DS->Bookmark();
    for (; !DS->Eof(); DS->Next())
      ++Held;
    DS->GotoBookmark(Here);
    return Held;
  };
  // Records left when the receiving rows ran out (a source that cannot
  // count them beforehand) refuse the block; the block is then undone.
  const auto RaiseRecordsLeft = [&](const String& Rows) {
    throw Exception(QStringLiteral("Вставка не выполнена: записей во вставке больше, чем %1.").arg(Rows));
  };
  const auto Walk = [&] {
    ReadPrefix();
    CheckFieldsFit(FImpCols ? FImpCols->Count() : 0);

    // Begun in insert state every record is new; otherwise records are read
    // over the selected ones.
    if (InsertState) {
      AppendLoop(DS, AppendMode, 0);
    } else {
      switch (Kind) {
      case gstRecordBookmarks: {
        TBookmarkListEh* Rows = FDBGridEh->Selection()->Rows();
        CheckRecordsFit(Rows->Count(), QStringLiteral("выделено строк"), SelectAdvice);
        for (Integer I = 0; I < Rows->Count(); ++I) {
          DS->GotoBookmark(Rows->Items(I));
          ReadRecord(FImpCols);
        }
        if (!Eos)
          RaiseRecordsLeft(QStringLiteral("выделенных строк"));
        break;
      }
      case gstRectangle: {
        qsizetype Held = 0;
        ForEachRectRowEh(DS, FDBGridEh->Selection()->Rect(), [&] { ++Held; });
        CheckRecordsFit(Held, QStringLiteral("выделено строк"), SelectAdvice);
        ForEachRectRowEh(DS, FDBGridEh->Selection()->Rect(), [&] { ReadRecord(FImpCols); });
        if (!Eos)
          RaiseRecordsLeft(QStringLiteral("выделенных строк"));
        break;
      }
      case gstColumns:
      case gstAll:
        DS->First();
        CheckRecordsFit(RowsFromHere(), QStringLiteral("строк в списке"),
                        QStringLiteral("Выделенные столбцы или весь список принимают записи только в свои строки."));
        while (!DS->Eof()) {
          ReadRecord(FImpCols);
          DS->Next();
        }
        if (!Eos)
          RaiseRecordsLeft(QStringLiteral("строк в списке"));
        break;
      case gstNon: {
        if (GoBack)
          FDBGridEh->RestoreBookmark();
        if (!FDBGridEh->AllowedOperations().Contains(alopAppendEh))
          CheckRecordsFit(RowsFromHere(), QStringLiteral("строк от текущей до конца списка"), NoAppend);
        Integer Moves = 0;
        while (!DS->Eof()) {
          ReadRecord(FImpCols);
          if (Eos)
            break;
          DS->Next();
          ++Moves;
        }
        if (Moves > 0 && Editing())
          DS->Post();
        if (FDBGridEh->AllowedOperations().Contains(alopAppendEh)) {
          InsertState = true;
          AppendMode = true;
          AppendLoop(DS, AppendMode, Moves);
        } else if (!Eos) {
          RaiseRecordsLeft(QStringLiteral("строк до конца списка, а в список нельзя добавлять записи"));
        }
        break;
      }
      }
    }
    // The last record read over is stored with the others, not by the move
    // back afterwards.
    if (!InsertState && Editing())
      DS->Post();
  };
  // A record the server refused is named by its line, in the user's words
  // before the server's: the line being read, or the one a record sent
  // later with others was read from.
  const auto RaiseRefusedLine = [](const EOleException& E, qsizetype Line) {
    if (Line <= 0 || E.ConnectionLost())
      throw;
    throw EOleException(QStringLiteral("В строке %1 запись не сохранена: %2").arg(ArgText(Line), ArgText(E.Message())),
                        E.Source(), E.SqlState(), E.NativeError());
  };
  try {
    StoreWholeOrNone(DS, [&] {
      try {
        Walk();
      } catch (const ERecordRefused&) {
        throw;
      } catch (const EOleException& E) {
        RaiseRefusedLine(E, RecordLine());
      }
    });
  } catch (const ERecordRefused& E) {
    RaiseRefusedLine(E, qsizetype(E.Mark()));
  }

  Done = true;
  {
    ScopeExit Enable([&] { DS->EnableControls(); });
    if (GoBack && !InsertState)
      FDBGridEh->RestoreBookmark();
  }
  ReadSuffix();
}

// The records of one import are stored all or none. A dataset that can undo
// its changes runs the walk as one change of the server; a memory table
// whose changes no resolver took yet (cached updates, or no data driver)
// takes the records back itself and, when some were posted before the
// failure, says that none is kept. Elsewhere a record the failure cut short
// is dropped, never posted, and when records were stored before it the
// message says how many.
void TDBGridEhImport::StoreWholeOrNone(TDataSet* DS, const std::function<void()>& Walk)
{
  if (auto* Ado = dynamic_cast<TCustomADODataSet*>(DS)) {
    // New records go to the server many at a time, each marked with its line.
    Ado->ChangeAllOrNone(Walk, [this] { return qint64(RecordLine()); });
    return;
  }
  auto* MemTable = dynamic_cast<TCustomMemTableEh*>(DS);
  const bool Undoes = MemTable && MemTable->CanUndoChanges();
  Integer Posted = 0;
  const TDataSetNotifyEvent OwnAfterPost = DS->AfterPost;
  DS->AfterPost = [&Posted, OwnAfterPost](TDataSet* D) {
    ++Posted;
    RaiseEvent(D, OwnAfterPost, D);
  };
  ScopeExit Restore([&] { DS->AfterPost = OwnAfterPost; });
  try {
    if (Undoes)
      MemTable->ChangeAllOrNone(Walk);
    else
      Walk();
  } catch (...) {
    if (DS->State() == dsEdit || DS->State() == dsInsert)
      RestoreQuietlyEh([&] { DS->Cancel(); });
    if (Posted == 0)
      throw;
    String Reason;
    try {
      throw;
    } catch (const EAbort&) {
    } catch (const Exception& E) {
      Reason = E.Message() + QLatin1Char('\n');
    }
    if (Undoes)
      throw Exception(Reason + QStringLiteral("Вставка прервана: ни одна запись не сохранена."));
    throw Exception(Reason + QStringLiteral("Вставка прервана: записей сохранено до этого места: %1; "
                                            "запись, на которой она прервана, не сохранена.")
                                 .arg(Posted));
  }
}

void TDBGridEhImport::ImportFromFile(const String& FileName, bool IsImportAll)
{
  TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
  ImportFromStream(&File, IsImportAll);
}

// ---------------------------------------------------------------------------
// Tab-separated text, Unicode text and CSV.

QChar DBGridEhCSVSeparator = QLatin1Char(';');
QChar DBGridEhCSVQuoteChar = QLatin1Char('"');

namespace {

const QChar TabCharEh = QLatin1Char('\t');
const QChar QuoteCharEh = QLatin1Char('"');
const QByteArray Utf8BomEh("\xEF\xBB\xBF");

// A tab text cell that a reader would split or unquote.
bool TextCellNeedsQuotesEh(const String& Text)
{
  if (Text.startsWith(QuoteCharEh))
    return true;
  for (QChar C : Text)
    if (C == TabCharEh || C == QLatin1Char('\r') || C == QLatin1Char('\n'))
      return true;
  return false;
}

// Appends Text to Out in Quote with every Quote inside doubled.
void AppendQuotedEh(String& Out, const String& Text, QChar Quote)
{
  Out += Quote;
  qsizetype From = 0;
  for (qsizetype At; (At = Text.indexOf(Quote, From)) >= 0; From = At + 1) {
    Out.append(QStringView(Text).mid(From, At + 1 - From));
    Out += Quote;
  }
  Out.append(QStringView(Text).mid(From));
  Out += Quote;
}

// The text is encoded in pieces of about this many characters, so that a
// long export never holds it twice.
constexpr qsizetype TextChunkEh = 1 << 16;

// Calls Do(offset, count) over Size bytes in pieces a stream call takes
// (its count is an Integer).
template <class F>
void ForEachStreamPieceEh(qsizetype Size, F Do)
{
  for (qsizetype At = 0; At < Size;) {
    const Integer Piece = Integer(std::min<qsizetype>(Size - At, qsizetype(1) << 30));
    Do(At, Piece);
    At += Piece;
  }
}

bool IsLineEndEh(QChar C) { return C == QLatin1Char('\r') || C == QLatin1Char('\n'); }

} // namespace

void TDBGridEhExportAsText::ExportToStream(TStream* AStream, bool IsExportAll)
{
  FirstRec = true;
  FStringValue.clear();
  FBytes.clear();
  FUtf8 = false;
  // A new file of our own can be read back and rewritten if the code page
  // turns out not to hold the text, and a failed export leaves nothing of
  // it: its bytes go out as they are made. Any other stream gets the whole
  // text at the end, as a caller's stream must not keep half an export.
  FWriteThrough = dynamic_cast<TSafeFileStream*>(AStream) != nullptr;
  FStart = FWriteThrough ? AStream->Position() : 0;
  TDBGridEhExport::ExportToStream(AStream, IsExportAll);
}

void TDBGridEhExportAsText::WriteRowSeparator()
{
  if (FirstRec)
    FirstRec = false;
  else
    FStringValue += QStringLiteral("\r\n");
}

void TDBGridEhExportAsText::WriteCellSeparator()
{
  if (FirstCell)
    FirstCell = false;
  else
    FStringValue += TabCharEh;
}

void TDBGridEhExportAsText::AppendCell(const String& Text)
{
  if (FStringValue.size() >= TextChunkEh)
    FlushText();
  if (TextCellNeedsQuotesEh(Text))
    AppendQuotedEh(FStringValue, Text, QuoteCharEh);
  else
    FStringValue += Text;
}

void TDBGridEhExportAsText::WriteTitle(TColumnsEhList* ColumnsList)
{
  WriteRowSeparator();
  FirstCell = true;
  for (Integer I = 0; I < ColumnsList->Count(); ++I) {
    WriteCellSeparator();
    AppendCell(ColumnsList->Items(I)->Title()->Caption());
  }
}

void TDBGridEhExportAsText::WriteRecord(TColumnsEhList* ColumnsList)
{
  WriteRowSeparator();
  FirstCell = true;
  TDBGridEhExport::WriteRecord(ColumnsList);
}

void TDBGridEhExportAsText::WriteFooter(TColumnsEhList* ColumnsList, Integer FooterNo)
{
  WriteRowSeparator();
  FirstCell = true;
  TDBGridEhExport::WriteFooter(ColumnsList, FooterNo);
}

void TDBGridEhExportAsText::WriteDataCell(TColumnEh* Column, TColCellParamsEh* ColCellParams)
{
  WriteCellSeparator();
  TField* F = Column->Field();
  const bool EditFormat = F && dynamic_cast<TNumericField*>(F) && FDBGridEh->Center() &&
                          FDBGridEh->Center()->PreferEditFormatForNumberFields();
  AppendCell(EditFormat ? Column->EditText() : ColCellParams->Text());
}

void TDBGridEhExportAsText::WriteFooterCell(Integer, Integer, const String& Text, TAlignment, TColor, TFont*,
                                            TColumnEh*)
{
  WriteCellSeparator();
  AppendCell(Text);
}

void TDBGridEhExportAsText::FlushText()
{
  if (FStringValue.isEmpty())
    return;
  EncodeText(FStringValue);
  FStringValue.truncate(0);   // keeps its room for the next piece
}

void TDBGridEhExportAsText::WriteSuffix()
{
  FlushText();
  if (FUtf8 && !FWriteThrough)
    Stream()->WriteBuffer(Utf8BomEh);
  Stream()->WriteBuffer(FBytes);
  FBytes.clear();
  FUtf8 = false;
}

// The Windows-1251 bytes written so far become UTF-8 behind its mark, in
// the place they were written.
void TDBGridEhExportAsText::RewriteAsUtf8()
{
  if (!FWriteThrough) {
    FBytes = CodePageToString(FBytes, CP_RUSSIAN_ANSI).toUtf8();
    return;
  }
  Stream()->WriteBuffer(FBytes);
  const Int64 Written = Stream()->Position() - FStart;
  QByteArray Ansi(qsizetype(Written), Qt::Uninitialized);
  Stream()->Seek(FStart, soBeginning);
  ForEachStreamPieceEh(Ansi.size(),
                       [&](qsizetype At, Integer Piece) { Stream()->ReadBuffer(Ansi.data() + At, Piece); });
  // UTF-8 is never shorter than the code page, so the rewrite covers every
  // byte of what was there.
  Stream()->Seek(FStart, soBeginning);
  Stream()->WriteBuffer(Utf8BomEh);
  const QByteArray Utf8 = CodePageToString(Ansi, CP_RUSSIAN_ANSI).toUtf8();
  ForEachStreamPieceEh(Utf8.size(),
                       [&](qsizetype At, Integer Piece) { Stream()->WriteBuffer(Utf8.constData() + At, Piece); });
  FBytes.clear();
}

void TDBGridEhExportAsText::EncodeText(const String& Text)
{
  if (!FUtf8) {
    AnsiString Bytes;
    if (TryStringToCodePage(Text, CP_RUSSIAN_ANSI, Bytes)) {
      AppendBytes(Bytes);
      return;
    }
    // The code page would turn characters into '?': the whole text goes
    // out as UTF-8 instead (what came before was written without loss).
    RewriteAsUtf8();
    FUtf8 = true;
  }
  AppendBytes(Text.toUtf8());
}

// Doubling room: a long export adds thousands of pieces. Written through,
// the bytes go out a megabyte at a time (each write reaches the file).
void TDBGridEhExportAsText::AppendBytes(const QByteArray& Bytes)
{
  constexpr qsizetype WritePiece = 1 << 20;
  if (FWriteThrough && FBytes.size() + Bytes.size() > WritePiece && !FBytes.isEmpty()) {
    Stream()->WriteBuffer(FBytes);
    FBytes.resize(0);
  }
  if (FBytes.capacity() - FBytes.size() < Bytes.size())
    FBytes.reserve(std::max(FBytes.capacity() * 2, FBytes.size() + Bytes.size()));
  FBytes.append(Bytes);
}

void TDBGridEhExportAsUnicodeText::EncodeText(const String& Text)
{
  static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "UTF-16 code units are written as they lie in memory");
  AppendBytes(QByteArray::fromRawData(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2));
}

TDBGridEhExportAsCSV::TDBGridEhExportAsCSV() : FSeparator(DBGridEhCSVSeparator), FQuoteChar(DBGridEhCSVQuoteChar) {}

void TDBGridEhExportAsCSV::WriteCellSeparator()
{
  if (FirstCell)
    FirstCell = false;
  else if (!FSeparator.isNull())
    FStringValue += FSeparator;
}

// A spreadsheet opening the file evaluates a cell that starts like a
// formula ("=1+1", "@SUM(...)", "+7 999"); such a text, unless it is a number
// ("-5"), goes out behind an apostrophe so that it is read as text.
static bool NeedsFormulaGuard(const String& Text)
{
  // Asked of every cell: a plain array, not a string's search.
  constexpr std::u16string_view FormulaStarts = u"=+-@\t\r";
  if (Text.size() < 2 || FormulaStarts.find(Text[0].unicode()) == FormulaStarts.npos)
    return false;
  // The server's negative infinity is a value, not a formula.
  if (Text == QStringLiteral("-Infinity"))
    return false;
  String Decimal;
  return !TextToDecimalEh(Text, Decimal);
}

// Every cell of a long export passes here: the quoted text is written in
// place, without pieces of its own.
void TDBGridEhExportAsCSV::AppendCell(const String& Text)
{
  if (FStringValue.size() >= TextChunkEh)
    FlushText();
  const bool Guard = NeedsFormulaGuard(Text);
  if (FQuoteChar.isNull()) {
    if (Guard)
      FStringValue += QLatin1Char('\'');
    FStringValue += Text;
    return;
  }
  const QChar Quote = FQuoteChar;
  const QChar Apostrophe = QLatin1Char('\'');
  // The guard is a character of the cell: doubled when it is the quote.
  const qsizetype GuardSize = Guard ? (Quote == Apostrophe ? 2 : 1) : 0;
  const qsizetype Quotes = Text.count(Quote);
  const qsizetype From = FStringValue.size();
  FStringValue.resize(From + 2 + GuardSize + Text.size() + Quotes);
  QChar* To = FStringValue.data() + From;
  *To++ = Quote;
  for (qsizetype I = 0; I < GuardSize; ++I)
    *To++ = Apostrophe;
  if (Quotes == 0) {
    std::memcpy(static_cast<void*>(To), Text.constData(), std::size_t(Text.size()) * sizeof(QChar));
    To += Text.size();
  } else {
    for (const QChar C : Text) {
      *To++ = C;
      if (C == Quote)
        *To++ = Quote;
    }
  }
  *To = Quote;
}

void TDBGridEhExportAsCSV::WriteDataCell(TColumnEh*, TColCellParamsEh* ColCellParams)
{
  WriteCellSeparator();
  AppendCell(ColCellParams->Text());
}

namespace {

// The 1-based line of the text that holds position Pos (CR LF, LF, CR).
qsizetype LineOfPosition(const String& Text, qsizetype Pos)
{
  qsizetype Line = 1;
  for (qsizetype I = 0; I < Pos && I < Text.size(); ++I) {
    if (Text[I] == QLatin1Char('\n'))
      ++Line;
    else if (Text[I] == QLatin1Char('\r') && (I + 1 >= Text.size() || Text[I + 1] != QLatin1Char('\n')))
      ++Line;
  }
  return Line;
}

TImportTextSreamState CheckState(const String& Text, qsizetype I, qsizetype End, QChar Separator)
{
  if (I >= End)
    return itssEof;
  if (Text[I] == Separator)
    return itssTab;
  return IsLineEndEh(Text[I]) ? itssNewLine : itssChar;
}

}  // namespace

std::vector<std::vector<String>> ParseSeparatedTextEh(const String& Text, QChar Separator, QChar Quote,
                                                       std::vector<qsizetype>* Lines)
{
  std::vector<std::vector<String>> Rows;
  // A NUL ends the text (the clipboard's ends with one); text after it
  // would be lost unseen, so it is refused, naming its line.
  const qsizetype End = [&] {
    const qsizetype Nul = Text.indexOf(QChar(0));
    if (Nul < 0)
      return Text.size();
    for (qsizetype I = Nul; I < Text.size(); ++I)
      if (Text[I] != QChar(0) && !Text[I].isSpace())
        throw Exception(GridLibLanguageConsts()->InvalidTextFormat() +
                        QStringLiteral(": в строке %1 стоит символ NUL, а за ним ещё текст; ничего не записано.")
                            .arg(LineOfPosition(Text, Nul)));
    return Nul;
  }();
  qsizetype I = 0;
  qsizetype Line = 1;   // the line I stands on
  qsizetype RowLine = 1;
  const auto SkipLineEnd = [&] {
    if (Text[I] == QLatin1Char('\r') && I + 1 < End && Text[I + 1] == QLatin1Char('\n'))
      ++I;
    ++I;
    ++Line;
  };
  std::vector<String> Row;
  while (I < End) {
    if (Row.empty()) {
      // An empty line, or one of blanks and tabs only (the blank lines an
      // editor leaves at a file's end), is no row of empty values.
      qsizetype Blank = I;
      while (Blank < End && !IsLineEndEh(Text[Blank]) && Text[Blank].isSpace())
        ++Blank;
      if (Blank == End || IsLineEndEh(Text[Blank])) {
        I = Blank;
        if (I < End)
          SkipLineEnd();
        continue;
      }
      RowLine = Line;
    }
    String Field;
    if (!Quote.isNull() && Text[I] == Quote) {
      // A quoted field: runs to the quote not doubled; without one it is
      // plain text after all.
      qsizetype J = I + 1;
      String Inner;
      bool Closed = false;
      while (J < End) {
        if (Text[J] == Quote) {
          if (J + 1 < End && Text[J + 1] == Quote) {
            Inner += Quote;
            J += 2;
            continue;
          }
          Closed = true;
          ++J;
          break;
        }
        Inner += Text[J++];
      }
      // A quote left open runs into the following lines until some later
      // quote seems to close it (an inch mark: Труба 1/2"), and reading on
      // would merge those lines into one row. A field quoted for a line
      // break holds no separator beside it in what people paste, so a
      // quoted text that crosses a line end and a separator is refused.
      // So is one that crosses either and then goes on past its quote: no
      // reading of it keeps every line and field as they were written.
      const bool EndsField = CheckState(Text, J, End, Separator) != itssChar;
      const bool CrossesLine = std::any_of(Inner.cbegin(), Inner.cend(), IsLineEndEh);
      const bool CrossesField = Inner.contains(Separator);
      if (Closed && ((CrossesLine && CrossesField) || (!EndsField && (CrossesLine || CrossesField))))
        throw Exception(GridLibLanguageConsts()->InvalidTextFormat() +
                        QStringLiteral(": в строке %1 кавычка не закрыта").arg(LineOfPosition(Text, I)));
      // Text after the closing quote ('"Ромашка" ООО') makes it no quoted
      // field: the whole text is read as written, quotes and all.
      if (Closed && EndsField) {
        Field = Inner;
        Line += LineOfPosition(Text.mid(I, J - I), J - I) - 1;
        I = J;
      }
    }
    // Plain text (or what follows a closing quote) up to a separator or a line end.
    TImportTextSreamState State;
    while ((State = CheckState(Text, I, End, Separator)) == itssChar)
      Field += Text[I++];
    Row.push_back(Field);
    if (State == itssEof)
      break;
    if (State == itssTab) {
      ++I;
      if (CheckState(Text, I, End, Separator) == itssEof)
        Row.push_back(String());   // a separator at the very end: one more empty field
      continue;
    }
    // itssNewLine: CR LF, LF or CR.
    SkipLineEnd();
    Rows.push_back(std::move(Row));
    Row.clear();
    if (Lines)
      Lines->push_back(RowLine);
  }
  if (!Row.empty()) {
    Rows.push_back(std::move(Row));
    if (Lines)
      Lines->push_back(RowLine);
  }
  return Rows;
}

void TDBGridEhImportAsText::ImportFromStream(TStream* AStream, bool IsImportAll)
{
  FIgnoreAll = false;
  TDBGridEhImport::ImportFromStream(AStream, IsImportAll);
}

namespace {

// The length of the well-formed UTF-8 sequence at At (as Qt reads UTF-8:
// no overlong forms, no surrogates, nothing past U+10FFFF); 0 when the
// byte there starts none.
qsizetype Utf8SequenceAtEh(const QByteArray& Bytes, qsizetype At)
{
  const auto B = [&](qsizetype I) { return I < Bytes.size() ? unsigned(Byte(Bytes[I])) : 0u; };
  const unsigned Lead = B(At);
  const auto Tail = [&](qsizetype I) { return (B(I) & 0xC0) == 0x80; };
  if (Lead < 0x80)
    return 1;
  if (Lead >= 0xC2 && Lead <= 0xDF)
    return Tail(At + 1) ? 2 : 0;
  if (Lead >= 0xE0 && Lead <= 0xEF) {
    const unsigned Second = B(At + 1);
    if ((Lead == 0xE0 && Second < 0xA0) || (Lead == 0xED && Second > 0x9F))
      return 0;
    return Tail(At + 1) && Tail(At + 2) ? 3 : 0;
  }
  if (Lead >= 0xF0 && Lead <= 0xF4) {
    const unsigned Second = B(At + 1);
    if ((Lead == 0xF0 && Second < 0x90) || (Lead == 0xF4 && Second > 0x8F))
      return 0;
    return Tail(At + 1) && Tail(At + 2) && Tail(At + 3) ? 4 : 0;
  }
  return 0;
}

// A byte (or UTF-16 unit) of the file the chosen encoding cannot read.
struct TUnreadableEh {
  qsizetype Offset;   // in bytes, from the start of the text after its mark
  QByteArray Bytes;   // what stands there
};

// The UTF-16 code unit at byte At of Body.
unsigned Utf16UnitAtEh(const QByteArray& Body, qsizetype At, bool BigEndian)
{
  const unsigned Lo = Byte(Body[At + (BigEndian ? 1 : 0)]), Hi = Byte(Body[At + (BigEndian ? 0 : 1)]);
  return Lo | (Hi << 8);
}

// The refusal of a whole file naming the first byte its encoding cannot
// read by its line (CR LF, LF and CR each end one, as the reader counts)
// and its place in the line, and the other lines with such bytes.
[[noreturn]] void RaiseUnreadableTextEh(const QByteArray& Body, qsizetype Unit, bool BigEndian, const String& Encoding,
                                        const std::vector<TUnreadableEh>& Bad)
{
  const auto UnitAt = [&](qsizetype I) -> unsigned {
    return Unit == 1 ? unsigned(Byte(Body[I])) : Utf16UnitAtEh(Body, I, BigEndian);
  };
  std::vector<qsizetype> Lines;
  qsizetype FirstColumn = 0;
  qsizetype Line = 1, LineStart = 0;
  std::size_t Next = 0;
  for (qsizetype I = 0; I + Unit <= Body.size() && Next < Bad.size();) {
    while (Next < Bad.size() && Bad[Next].Offset < I + Unit) {
      if (Next == 0)
        FirstColumn = Bad[Next].Offset - LineStart + 1;
      if (Lines.empty() || Lines.back() != Line)
        Lines.push_back(Line);
      ++Next;
    }
    const unsigned C = UnitAt(I);
    I += Unit;
    if (C == '\r' && I + Unit <= Body.size() && UnitAt(I) == '\n')
      I += Unit;
    if (C == '\r' || C == '\n') {
      ++Line;
      LineStart = I;
    }
  }
  // A half unit at the very end.
  for (; Next < Bad.size(); ++Next) {
    if (Next == 0)
      FirstColumn = Bad[Next].Offset - LineStart + 1;
    if (Lines.empty() || Lines.back() != Line)
      Lines.push_back(Line);
  }
  String Others;
  if (Lines.size() > 1) {
    QStringList Rest;
    for (std::size_t I = 1; I < Lines.size() && I < 11; ++I)
      Rest << QString::number(Lines[I]);
    if (Lines.size() > 11)
      Rest << QStringLiteral("и ещё %1").arg(Lines.size() - 11);
    Others = QStringLiteral(" (такие байты и в строках %1)").arg(Rest.join(QStringLiteral(", ")));
  }
  throw Exception(GridLibLanguageConsts()->InvalidTextFormat() +
                  QStringLiteral(": файл прочитан как %1, а в строке %2 байт %3 (%4) в этой кодировке не читается%5; "
                                 "ничего не записано.")
                      .arg(Encoding, QString::number(Lines.front()), QString::number(FirstColumn),
                           QString::fromLatin1(Bad.front().Bytes.toHex(' ').toUpper()), Others));
}

Int64 BytesLeftEh(TStream* S) { return S->Size() - S->Position(); }

// What the stream holds from where it stands.
QByteArray ReadRestEh(TStream* S)
{
  return S->ReadBytes(Integer(std::max<Int64>(BytesLeftEh(S), 0)));
}

String DecodeUtf16Eh(const QByteArray& Body, bool BigEndian)
{
  std::vector<TUnreadableEh> Bad;
  const qsizetype Units = Body.size() / 2;
  const auto UnitAt = [&](qsizetype I) { return char16_t(Utf16UnitAtEh(Body, 2 * I, BigEndian)); };
  String Text(Units, Qt::Uninitialized);
  for (qsizetype I = 0; I < Units; ++I) {
    const char16_t C = UnitAt(I);
    Text[I] = QChar(C);
    // A surrogate stands only in its pair.
    const bool Paired = QChar::isHighSurrogate(C) ? I + 1 < Units && QChar::isLowSurrogate(UnitAt(I + 1))
                        : QChar::isLowSurrogate(C) ? I > 0 && QChar::isHighSurrogate(UnitAt(I - 1))
                                                   : true;
    if (!Paired)
      Bad.push_back({2 * I, Body.mid(2 * I, 2)});
  }
  if (Body.size() % 2 != 0)
    Bad.push_back({Body.size() - 1, Body.right(1)});
  if (!Bad.empty())
    RaiseUnreadableTextEh(Body, 2, BigEndian, BigEndian ? QStringLiteral("UTF-16BE") : QStringLiteral("UTF-16LE"),
                          Bad);
  return Text;
}

// ---------------------------------------------------------------------------
// Which 8-bit encoding a Russian text is in, judged by what its letters make.

// A legacy encoding a text file of this desktop may come in.
struct TLegacyEncodingEh {
  Cardinal CodePage;
  const char* Name;
};
constexpr TLegacyEncodingEh LegacyEncodingsEh[] = {
  {CP_WINDOWS_1251, "Windows-1251"}, {CP_KOI8_R, "KOI8-R"}, {CP_OEM_866, "CP866"}};

// Russian letter frequencies per thousand letters, а to я.
constexpr double RussianLetterFrequencyEh[32] = {
  80, 16, 45, 17, 30, 85, 9, 16, 73, 12, 35, 44, 32, 67, 109, 28,
  47, 55, 63, 26, 3, 10, 5, 14, 7, 4, 0.4, 19, 17, 3, 6, 20};

bool IsRussianLetterEh(QChar C)
{
  const char16_t U = C.unicode();
  return (U >= 0x0410 && U <= 0x044F) || U == 0x0401 || U == 0x0451;
}

// Characters that stand in Russian text beside letters without making it
// suspect: quotes, dashes, the number sign, the no-break space and a few
// marks of units and money.
bool IsCommonMarkEh(QChar C)
{
  switch (C.unicode()) {
  case 0x00A0: case 0x00AB: case 0x00BB: case 0x00B0: case 0x00A7: case 0x00A9: case 0x00AE: case 0x00B1:
  case 0x00B7: case 0x2013: case 0x2014: case 0x2018: case 0x2019: case 0x201C: case 0x201D: case 0x201E:
  case 0x2026: case 0x2116: case 0x20AC: case 0x2122: case 0x2022:
    return true;
  default:
    return false;
  }
}

// How much a line reads as Russian: each letter by its frequency (rare
// letters count against, common ones for), a small letter followed by a
// capital inside a word (what a text read in the wrong one of the Russian
// encodings shows) and any other character past ASCII against.
double RussianScoreEh(const String& Text, qsizetype* Letters = nullptr)
{
  double Score = 0;
  for (qsizetype I = 0; I < Text.size(); ++I) {
    const QChar C = Text[I];
    if (C.unicode() < 0x80)
      continue;
    const QChar Before = I > 0 ? Text[I - 1] : QChar(), After = I + 1 < Text.size() ? Text[I + 1] : QChar();
    if (IsRussianLetterEh(C)) {
      if (Letters)
        ++*Letters;
      const QChar Small = C.toLower();
      const int At = Small == QChar(0x0451) ? 5 : Small.unicode() - 0x0430;
      Score += std::log(RussianLetterFrequencyEh[At] / 30.0);
      if (C.isUpper() && Before.isLetter() && Before.isLower())
        Score -= 3;
      continue;
    }
    if (IsCommonMarkEh(C))
      Score -= Before.isLetter() && After.isLetter() ? 3 : 0;
    else
      Score -= 4;
  }
  return Score;
}

// A line of the file: where it starts and ends (its end mark left out).
struct TByteLineEh {
  qsizetype Start;
  qsizetype End;
};

// The lines as the reader counts them: CR LF, LF and CR each end one.
std::vector<TByteLineEh> ByteLinesEh(const QByteArray& Body)
{
  std::vector<TByteLineEh> Lines;
  qsizetype Start = 0;
  for (qsizetype I = 0; I < Body.size(); ++I) {
    if (Body[I] != '\r' && Body[I] != '\n')
      continue;
    Lines.push_back({Start, I});
    if (Body[I] == '\r' && I + 1 < Body.size() && Body[I + 1] == '\n')
      ++I;
    Start = I + 1;
  }
  Lines.push_back({Start, Body.size()});
  return Lines;
}

bool HasHighBytesEh(QByteArrayView Bytes)
{
  return std::any_of(Bytes.begin(), Bytes.end(), [](char B) { return Byte(B) >= 0x80; });
}

// What a line with bytes past ASCII shows of its encoding: UTF-8 (its
// sequences whole, a Russian letter among them and nothing else odd), UTF-8
// with spoilt bytes (more Russian letters whole than bytes astray), or no
// UTF-8 at all. Windows-1251 letters almost never form Russian UTF-8
// letters, a capital before a letter never does.
enum class TLineKindEh { Utf8, SpoiltUtf8, Other };

TLineKindEh Utf8KindOfLineEh(const QByteArray& Line)
{
  qsizetype Letters = 0, Stray = 0;
  bool Odd = false;
  for (qsizetype I = 0; I < Line.size();) {
    const qsizetype Length = Utf8SequenceAtEh(Line, I);
    if (Length == 0) {
      ++Stray;
      ++I;
      continue;
    }
    if (Length > 1) {
      const String C = QString::fromUtf8(Line.constData() + I, Length);
      if (C.size() == 1 && IsRussianLetterEh(C[0]))
        ++Letters;
      else if (C.size() != 1 || !IsCommonMarkEh(C[0]))
        Odd = true;
    }
    I += Length;
  }
  if (Stray == 0)
    return Letters > 0 && !Odd ? TLineKindEh::Utf8 : TLineKindEh::Other;
  return Letters > 0 && Letters >= Stray ? TLineKindEh::SpoiltUtf8 : TLineKindEh::Other;
}

// A file of no UTF-8 read in the legacy encoding its letters make best
// Russian of; one of its lines making much better Russian in another refuses
// the file, for a file is never read half in one encoding and half in
// another.
String DecodeLegacyTextEh(const QByteArray& Body, const std::vector<TByteLineEh>& Lines)
{
  constexpr std::size_t Count = std::size(LegacyEncodingsEh);
  std::vector<std::array<double, Count>> Scores;
  std::vector<std::size_t> Scored;
  std::vector<qsizetype> LettersOf;
  std::array<double, Count> Total{};
  for (std::size_t L = 0; L < Lines.size(); ++L) {
    const QByteArray Line = Body.mid(Lines[L].Start, Lines[L].End - Lines[L].Start);
    if (!HasHighBytesEh(Line))
      continue;
    std::array<double, Count> S{};
    qsizetype Letters = 0;
    for (std::size_t E = 0; E < Count; ++E) {
      S[E] = RussianScoreEh(CodePageToString(Line, LegacyEncodingsEh[E].CodePage), E == 0 ? &Letters : nullptr);
      Total[E] += S[E];
    }
    Scores.push_back(S);
    LettersOf.push_back(Letters);
    Scored.push_back(L);
  }
  // Windows-1251 first where the letters do not tell.
  const std::size_t Chosen = std::size_t(std::max_element(Total.begin(), Total.end()) - Total.begin());
  // A short line, or one in capitals, may read well in two; a line whose
  // letters read much better in another (half a letter's worth each) does
  // not belong to the file.
  for (std::size_t K = 0; K < Scored.size(); ++K)
    for (std::size_t E = 0; E < Count; ++E)
      if (Scores[K][E] > Scores[K][Chosen] + std::max(6.0, 0.5 * double(LettersOf[K])))
        throw Exception(GridLibLanguageConsts()->InvalidTextFormat() +
                        QStringLiteral(": файл прочитан как %1, а строка %2 читается как %3; в одной кодировке "
                                       "файл не читается, ничего не записано.")
                            .arg(QLatin1String(LegacyEncodingsEh[Chosen].Name), QString::number(Scored[K] + 1),
                                 QLatin1String(LegacyEncodingsEh[E].Name)));
  const TLegacyEncodingEh& Encoding = LegacyEncodingsEh[Chosen];
  const String Text = CodePageToString(Body, Encoding.CodePage);
  // Each of these gives every byte but a few a character, one for one.
  std::vector<TUnreadableEh> Bad;
  for (qsizetype I = 0; I < Text.size() && I < Body.size(); ++I)
    if (Text[I] == QChar::ReplacementCharacter)
      Bad.push_back({I, Body.mid(I, 1)});
  if (!Bad.empty() || Text.size() != Body.size())
    RaiseUnreadableTextEh(Body, 1, false, QLatin1String(Encoding.Name),
                          Bad.empty() ? std::vector<TUnreadableEh>{{0, Body.left(1)}} : Bad);
  return Text;
}

} // namespace

// The file is read in one encoding chosen from the whole of it: the one its
// byte-order mark names; else UTF-8 (what programs of this desktop write,
// often without the mark) when it is UTF-8 throughout or a line of it is
// Russian UTF-8, whole or spoilt; else the one of Windows-1251, KOI8-R and
// CP866 whose letters make Russian. A byte the chosen encoding cannot read,
// or a line that reads as another, refuses the file naming its line, never
// stored as other letters.
String TDBGridEhImportAsText::DecodeText(const QByteArray& Bytes) const
{
  if (Bytes.startsWith("\xFF\xFE") || Bytes.startsWith("\xFE\xFF"))
    return DecodeUtf16Eh(Bytes.mid(2), Bytes.startsWith("\xFE"));
  const bool Marked = Bytes.startsWith(Utf8BomEh);
  const QByteArray Body = Marked ? Bytes.mid(Utf8BomEh.size()) : Bytes;
  String Text;
  if (TryUtf8ToString(Body, Text))
    return Text;
  const std::vector<TByteLineEh> Lines = ByteLinesEh(Body);
  bool Utf8 = Marked;
  for (std::size_t L = 0; L < Lines.size() && !Utf8; ++L) {
    const QByteArray Line = Body.mid(Lines[L].Start, Lines[L].End - Lines[L].Start);
    Utf8 = HasHighBytesEh(Line) && Utf8KindOfLineEh(Line) != TLineKindEh::Other;
  }
  if (!Utf8)
    return DecodeLegacyTextEh(Body, Lines);
  std::vector<TUnreadableEh> Bad;
  for (qsizetype I = 0; I < Body.size();) {
    const qsizetype Length = Utf8SequenceAtEh(Body, I);
    if (Length == 0)
      Bad.push_back({I, Body.mid(I, 1)});
    I += std::max<qsizetype>(Length, 1);
  }
  RaiseUnreadableTextEh(Body, 1, false, QStringLiteral("UTF-8"), Bad);
}

String TDBGridEhImportAsUnicodeText::DecodeText(const QByteArray& Bytes) const
{
  qsizetype Units = 0;
  while (Units * 2 + 1 < Bytes.size() && (Bytes[Units * 2] != 0 || Bytes[Units * 2 + 1] != 0))
    ++Units;
  // Text after the end mark is read too, for the reader to name its line.
  if (std::any_of(Bytes.cbegin() + std::min(Bytes.size(), Units * 2), Bytes.cend(), [](char C) { return C != 0; }))
    Units = Bytes.size() / 2;
  // A half code unit at the end of the data is not UTF-16 text.
  if (Units * 2 + 1 == Bytes.size())
    throw Exception(String::fromLatin1(ClassNameForErrors()) + QStringLiteral(".CheckState: ") +
                    GridLibLanguageConsts()->InvalidTextFormat());
  String Text(Units, Qt::Uninitialized);
  std::memcpy(Text.data(), Bytes.constData(), std::size_t(Units) * 2);
  if (Text.startsWith(QChar(0xFEFF)))
    Text.remove(0, 1);
  return Text;
}

void TDBGridEhImportAsText::ReadPrefix()
{
  const QByteArray Bytes = ReadRestEh(FStream);
  // The whole text is split before a value is stored: bad text stores nothing.
  FRowLines.clear();
  FRows = ParseSeparatedTextEh(DecodeText(Bytes), TabCharEh, QuoteCharEh, &FRowLines);
  FRowIndex = 0;
  Eos = FRows.empty();
}

qsizetype TDBGridEhImportAsText::RecordLine() const
{
  return LineOfRecord(qsizetype(FRowIndex) - 1);
}

qsizetype TDBGridEhImportAsText::LineOfRecord(qsizetype Index) const
{
  return Index >= 0 && std::size_t(Index) < FRowLines.size() ? FRowLines[std::size_t(Index)] : 0;
}

// A field past the last column is lost unless it is blank (the tab an editor
// leaves at a line's end).
void TDBGridEhImportAsText::CheckFieldsFit(Integer Columns) const
{
  for (std::size_t R = 0; R < FRows.size(); ++R)
    for (std::size_t F = std::size_t(std::max(0, Columns)); F < FRows[R].size(); ++F)
      if (!FRows[R][F].trimmed().isEmpty())
        RaiseFieldPastColumns(QStringLiteral("в строке %1").arg(LineOfRecord(qsizetype(R))), qsizetype(F),
                              FRows[R][F], Columns);
}

void TDBGridEhImportAsText::ReadSuffix()
{
  FRows.clear();
  FRowLines.clear();
  FRowIndex = 0;
}

void TDBGridEhImportAsText::ReadRecord(TColumnsEhList* ColumnsList)
{
  if (FRowIndex >= FRows.size()) {
    Eos = true;
    return;
  }
  const std::vector<String>& Row = FRows[FRowIndex++];
  for (FFieldIndex = 0; FFieldIndex < Row.size() && Integer(FFieldIndex) < ColumnsList->Count(); ++FFieldIndex) {
    FLastString = Row[FFieldIndex];
    ReadValue(ColumnsList->Items(Integer(FFieldIndex)));
  }
  if (FRowIndex >= FRows.size())
    Eos = true;
}

void TDBGridEhImportAsText::ReadValue(TColumnEh* Column)
{
  if (Column)
    StoreText(Column, FLastString);
}

void TDBGridEhImportAsText::StoreText(TColumnEh* Column, const String& Text)
{
  TField* F = Column->Field();
  const bool Takes = Column->CanModify(false) && !(F && F->Lookup() && F->KeyFields().isEmpty());
  const auto NotInList = [&Text] {
    return Exception(Format(GridLibLanguageConsts()->ValueNotInListEh(), {Variant(Text)}));
  };
  StoreValueGuarded([&] {
    if (!Takes || !FieldReadyForValue(F)) {
      RefuseUntakenValue(Column, Text);
      return;
    }
    // Separated text has no other way to write Null: an empty cell is no
    // value, for a text field too, never an empty text.
    if (Text.isEmpty()) {
      Column->SetValueAsVariant(Null);
      return;
    }
    if (F->Lookup()) {
      // Only the row whose shown value is the text, never one that starts with
      // it, nor a case variant of it while the text itself is listed.
      TDataSet* List = F->LookupDataSet();
      if (!List || !LocateLookupTextEh(List, F->LookupResultField(), Text))
        throw NotInList();
      Column->SetValueAsVariant(List->FieldValues(F->LookupKeyFields()));
      return;
    }
    if (Column->GetBarType() == ctKeyPickList) {
      const Integer At = Column->PickList()->IndexOf(Text);
      if (At < 0 || At >= Column->KeyList()->Count())
        throw NotInList();
      Column->SetValueAsText(Column->KeyList()->Strings(At));
      return;
    }
    Column->SetValueAsText(Column->GetAcceptableEditText(Text));
  });
}

void TDBGridEhImportAsHtml::ReadPrefix()
{
  const QByteArray Bytes = ReadRestEh(FStream);
  FRows = HtmlTableRows(DecodeText(Bytes));
  FRowLines.clear();
  for (size_t Row = 1; Row <= FRows.size(); ++Row)
    FRowLines.push_back(qsizetype(Row));
  if (FRows.empty())
    throw Exception(QStringLiteral("В буфере обмена HTML без таблицы: вставлять нечего."));
  Eos = false;
}

// ---------------------------------------------------------------------------
// GRIDDBIF.

namespace {

const char GRIDDBIFSignature[7] = {'G', 'R', 'I', 'D', 'D', 'B', 'I'};

[[noreturn]] void RaiseGRIDDBIFFormatError()
{
  throw Exception(QStringLiteral("TDBGridEhImportAsGRIDDBIF.ReadPrefix: ") +
                  GridLibLanguageConsts()->InvalidGRIDDBIFFormat());
}

void ReadExactlyEh(TStream* S, void* Buffer, Integer Count)
{
  if (Count < 0 || BytesLeftEh(S) < Count || S->Read(Buffer, Count) != Count)
    RaiseGRIDDBIFFormatError();
}

// A length read before its bytes: never negative, never past the data.
Integer ReadLengthEh(TStream* S)
{
  Integer Length = 0;
  ReadExactlyEh(S, &Length, 4);
  if (Length < 0 || Length > BytesLeftEh(S))
    RaiseGRIDDBIFFormatError();
  return Length;
}

void WriteTagEh(TStream* S, Byte Tag) { S->WriteBuffer(&Tag, 1); }

void WriteBytesValueEh(TStream* S, Byte Tag, const QByteArray& Bytes)
{
  WriteTagEh(S, Tag);
  const Integer Length = Integer(Bytes.size());
  S->WriteBuffer(&Length, 4);
  S->WriteBuffer(Bytes);
}

void WriteWideTextEh(TStream* S, const String& Text)
{
  WriteBytesValueEh(S, GRIDDBIF_WideText,
                    QByteArray(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2));
}

enum class TGRIDDBIFKind { NoValue, Integer, Float, Decimal, AnsiText, Binary, WideText };

TGRIDDBIFKind GRIDDBIFKindOf(TFieldType T)
{
  switch (T) {
  case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftShortint: case ftByte:
    return TGRIDDBIFKind::Integer;
  case ftFloat: case ftCurrency: case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: case ftSingle:
    return TGRIDDBIFKind::Float;
  // A decimal would lose digits in a double: it goes as its exact text,
  // which every reader of the format takes as text.
  case ftBCD: case ftFMTBcd:
    return TGRIDDBIFKind::Decimal;
  // Text of any kind as UTF-16: an 8-bit code page would lose characters.
  case ftString: case ftMemo: case ftFixedChar: case ftOraClob: case ftWideString: case ftFixedWideChar:
  case ftWideMemo:
    return TGRIDDBIFKind::WideText;
  case ftBoolean: case ftLargeint: case ftGuid: case ftOraTimeStamp: case ftOraInterval: case ftLongWord:
  case ftExtended:
    return TGRIDDBIFKind::AnsiText;
  case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle:
  case ftTypedBinary: case ftOraBlob:
    return TGRIDDBIFKind::Binary;
  default:
    return TGRIDDBIFKind::NoValue;
  }
}

QByteArray FieldBytesEh(TField* F)
{
  if (auto* Blob = dynamic_cast<TBlobField*>(F))
    return Blob->AsBytes();
  return F->AsVariant().AsBytes();
}

bool IsNumericFieldEh(TField* F) { return dynamic_cast<TNumericField*>(F) != nullptr; }

// A decimal's exact digits with a point ("-1234.5678"); the server's NaN as
// the field shows it.
String DecimalTextEh(TField* F)
{
  if (auto* Exact = dynamic_cast<TFMTBCDField*>(F))
    return Exact->AsDecimalText();
  return VarFMTBcdToInvariantStr(F->AsVariant());
}

// A text meant for an exact decimal field is read as the exact number it
// writes; what is no number goes on as the text it is, to be refused there.
Variant DecimalValueEh(TField* F, const Variant& Value)
{
  if (!F || !VarIsStr(Value) || (F->DataType() != ftBCD && F->DataType() != ftFMTBcd))
    return Value;
  String Decimal;
  if (!TextToDecimalEh(Value.AsString(), Decimal))
    return Value;
  return VarFMTBcdCreate(Decimal);
}

} // namespace

void TDBGridEhExportAsGRIDDBIF::WritePrefix()
{
  TGRIDDBIF_BOF Bof{};
  std::memcpy(Bof.Signatura, GRIDDBIFSignature, sizeof Bof.Signatura);
  Bof.Version = 1;
  Bof.ColCount = FExpCols ? FExpCols->Count() : 0;
  Stream()->WriteBuffer(&Bof, sizeof Bof);
  for (Integer I = 0; I < Bof.ColCount; ++I) {
    const Byte Descriptor[2] = {Byte(FExpCols->Items(I)->Visible() ? 1 : 0), 0};
    Stream()->WriteBuffer(Descriptor, 2);
  }
}

void TDBGridEhExportAsGRIDDBIF::WriteDataCell(TColumnEh* Column, TColCellParamsEh*)
{
  TStream* S = Stream();
  if (Column->LookupParams() && Column->LookupParams()->LookupActive()) {
    TDataSet* DS = DBGridEh()->DataSource()->DataSet();
    TStringList Keys;
    for (TField* F : DS->GetFieldList(Column->LookupParams()->KeyFieldNames()))
      Keys.Add(F->AsString());
    WriteWideTextEh(S, Keys.CommaText());
    return;
  }
  TField* F = Column->Field();
  if (!F) {
    WriteTagEh(S, GRIDDBIF_NoValue);
    return;
  }
  if (F->IsNull()) {
    WriteTagEh(S, GRIDDBIF_Null);
    return;
  }
  switch (GRIDDBIFKindOf(F->DataType())) {
  case TGRIDDBIFKind::Integer: {
    WriteTagEh(S, GRIDDBIF_Integer);
    const Integer V = F->AsInteger();
    S->WriteBuffer(&V, 4);
    break;
  }
  case TGRIDDBIFKind::Float: {
    WriteTagEh(S, GRIDDBIF_Float);
    const double V = F->AsFloat();
    S->WriteBuffer(&V, 8);
    break;
  }
  case TGRIDDBIFKind::Decimal: WriteWideTextEh(S, DecimalTextEh(F)); break;
  case TGRIDDBIFKind::AnsiText: WriteBytesValueEh(S, GRIDDBIF_AnsiText, F->AsString().toUtf8()); break;
  case TGRIDDBIFKind::Binary: WriteBytesValueEh(S, GRIDDBIF_Binary, FieldBytesEh(F)); break;
  case TGRIDDBIFKind::WideText: WriteWideTextEh(S, F->AsString()); break;
  case TGRIDDBIFKind::NoValue: WriteTagEh(S, GRIDDBIF_NoValue); break;
  }
}

void TDBGridEhExportAsGRIDDBIF::WriteSuffix() { WriteTagEh(Stream(), GRIDDBIF_End); }

bool ReadValueFromGRIDDBIFStream(TStream* Stream, Variant& Value)
{
  Value = Variant();
  Byte Tag = 0;
  ReadExactlyEh(Stream, &Tag, 1);
  switch (Tag) {
  case GRIDDBIF_End:
    return false;
  case GRIDDBIF_NoValue:
    // A copied column without a field: nothing to store, not an error.
    return true;
  case GRIDDBIF_Null:
    Value = Null;
    return true;
  case GRIDDBIF_Integer: {
    Integer V = 0;
    ReadExactlyEh(Stream, &V, 4);
    Value = Variant(V);
    return true;
  }
  case GRIDDBIF_Float: {
    double V = 0;
    ReadExactlyEh(Stream, &V, 8);
    Value = Variant(V);
    return true;
  }
  case GRIDDBIF_AnsiText:
  case GRIDDBIF_Binary:
  case GRIDDBIF_WideText: {
    const Integer Length = ReadLengthEh(Stream);
    if (Tag == GRIDDBIF_WideText && Length % 2 != 0)
      RaiseGRIDDBIFFormatError();
    QByteArray Bytes(Length, Qt::Uninitialized);
    ReadExactlyEh(Stream, Bytes.data(), Length);
    if (Tag == GRIDDBIF_AnsiText)
      Value = Variant(QString::fromUtf8(Bytes));
    else if (Tag == GRIDDBIF_Binary)
      Value = Variant::FromBytes(Bytes);
    else
      Value = Variant(QString(reinterpret_cast<const QChar*>(Bytes.constData()), Length / 2));
    return true;
  }
  default:
    throw Exception(QStringLiteral("ReadValueFromGRIDDBIFStream: Unixpected value type: ") + IntToStr(Tag));
  }
}

TDBGridEhImportAsGRIDDBIF::TDBGridEhImportAsGRIDDBIF() = default;
TDBGridEhImportAsGRIDDBIF::~TDBGridEhImportAsGRIDDBIF() = default;

void TDBGridEhImportAsGRIDDBIF::ImportFromStream(TStream* AStream, bool IsImportAll)
{
  FIgnoreAll = false;
  UseFieldNames = false;
  FieldNames = std::make_unique<TStringList>();
  ScopeExit Free([&] {
    FieldNames.reset();
    FValues.clear();
  });
  TDBGridEhImport::ImportFromStream(AStream, IsImportAll);
}

void TDBGridEhImportAsGRIDDBIF::ReadGRIDDBIFPrefix()
{
  ReadExactlyEh(FStream, &Prefix, sizeof Prefix);
  if (std::memcmp(Prefix.Signatura, GRIDDBIFSignature, sizeof Prefix.Signatura) != 0)
    RaiseGRIDDBIFFormatError();
  // Each descriptor takes two bytes at least: a count past the data is false.
  if (Prefix.ColCount < 0 || Int64(Prefix.ColCount) * 2 > BytesLeftEh(FStream))
    RaiseGRIDDBIFFormatError();
  for (Integer I = 0; I < Prefix.ColCount; ++I) {
    Byte Visible = 0;
    ReadExactlyEh(FStream, &Visible, 1);
    QByteArray Name;
    for (char C = 0;;) {
      ReadExactlyEh(FStream, &C, 1);
      if (C == 0)
        break;
      Name += C;
    }
    FieldNames->AddObject(QString::fromUtf8(Name), reinterpret_cast<TObject*>(std::intptr_t(Visible)));
    if (!Name.isEmpty())
      UseFieldNames = true;
  }
}

void TDBGridEhImportAsGRIDDBIF::ReadPrefix()
{
  ReadGRIDDBIFPrefix();
  // Every value is read and checked before the first one is stored.
  FValues.clear();
  FNext = 0;
  Variant V;
  while (ReadValueFromGRIDDBIFStream(FStream, V))
    FValues.push_back(V);
  // Values without a column to hold them would make records without end.
  if (Prefix.ColCount == 0 && !FValues.empty())
    RaiseGRIDDBIFFormatError();
  Eos = false;
  ReadAhead();
}

// A value past the receiving columns would be lost; an empty one is no loss.
void TDBGridEhImportAsGRIDDBIF::CheckFieldsFit(Integer Columns) const
{
  for (std::size_t I = 0; Prefix.ColCount > 0 && I < FValues.size(); ++I) {
    const Integer Field = Integer(I % std::size_t(Prefix.ColCount));
    const Variant& V = FValues[I];
    if (Field >= Columns && !V.IsEmpty() && !V.IsNull() && !V.AsString().isEmpty())
      RaiseFieldPastColumns(QStringLiteral("в записи %1").arg(I / std::size_t(Prefix.ColCount) + 1), Field,
                            V.AsString(), Columns);
  }
}

qsizetype TDBGridEhImportAsGRIDDBIF::RecordsInSource() const
{
  return Prefix.ColCount > 0 ? (qsizetype(FValues.size()) + Prefix.ColCount - 1) / Prefix.ColCount : 0;
}

void TDBGridEhImportAsGRIDDBIF::ReadAhead()
{
  if (Eos)
    return;
  if (FNext >= FValues.size()) {
    LastValue = Variant();
    Eos = true;
    return;
  }
  LastValue = FValues[FNext++];
}

void TDBGridEhImportAsGRIDDBIF::ReadRecord(TColumnsEhList* ColumnsList)
{
  for (Integer I = 0; I < Prefix.ColCount; ++I)
    ReadValue(I < ColumnsList->Count() ? ColumnsList->Items(I) : nullptr);
}

void TDBGridEhImportAsGRIDDBIF::ReadValue(TColumnEh* Column)
{
  if (Eos)
    return;
  const Variant Value = LastValue;
  ReadAhead();
  StoreValue(Column, Value);
}

void TDBGridEhImportAsGRIDDBIF::StoreValue(TColumnEh* Column, const Variant& Value)
{
  if (Value.IsEmpty())
    return;
  if (!Column || !Column->CanModify(false)) {
    StoreValueGuarded([&] { RefuseUntakenValue(Column, Value.IsNull() ? String() : Value.AsString()); });
    return;
  }
  if (Column->LookupParams() && Column->LookupParams()->LookupActive()) {
    TDataSet* DS = DBGridEh()->DataSource()->DataSet();
    TStringList Items;
    Items.SetCommaText(Value.AsString());
    const std::vector<TField*> Keys = DS->GetFieldList(Column->LookupParams()->KeyFieldNames());
    for (std::size_t I = 0; I < Keys.size() && Integer(I) < Items.Count(); ++I)
      StoreValueGuarded([&] {
        if (!FieldReadyForValue(Keys[I])) {
          RefuseUntakenValue(Column, Items.Strings(Integer(I)));
          return;
        }
        if (Keys.size() == 1)
          Column->SetValueAsVariant(Variant(Items.Strings(Integer(I))));
        else
          Keys[I]->SetAsString(Items.Strings(Integer(I)));
      });
    return;
  }
  TField* F = Column->Field();
  StoreValueGuarded([&] {
    if (!FieldReadyForValue(F)) {
      RefuseUntakenValue(Column, Value.IsNull() ? String() : Value.AsString());
      return;
    }
    if (IsNumericFieldEh(F) && !Value.IsNull() && Value.AsString().isEmpty())
      Column->SetValueAsVariant(Null);
    else
      Column->SetValueAsVariant(DecimalValueEh(F, Value));
  });
}

// ---------------------------------------------------------------------------
// Clipboard.

Word CF_CSV = 0;
Word CF_GRIDDBIF = 0;
Word CF_RICH_TEXT_FORMAT = 0;
Word CF_HTML = 0;

void RegisterDBGridEhImpExpEh()
{
  CF_GRIDDBIF = RegisterClipboardFormat(QStringLiteral("GRIDDBIF"), QStringLiteral("application/x-velmora-griddbif"));
  CF_CSV = RegisterClipboardFormat(QStringLiteral("Csv"), QStringLiteral("text/csv"));
  CF_RICH_TEXT_FORMAT = RegisterClipboardFormat(QStringLiteral("Rich Text Format"), QStringLiteral("text/rtf"));
  CF_HTML = RegisterClipboardFormat(QStringLiteral("HTML Format"), QStringLiteral("text/html"));
  RegisterXMLSpreadsheetClipboardFormatEh();
  CopyDBGridEhToClipboard = CopyDBGridEhToClipboardProc;
  PasteDBGridEhFromClipboard = PasteDBGridEhFromClipboardProc;
  CutDBGridEhToClipboard = CutDBGridEhToClipboardProc;
  DeleteDBGridEhSelection = DeleteDBGridEhSelectionProc;
}

const std::vector<TDBGridEhClipboardProducerEh>& DBGridEhClipboardProducersEh()
{
  if (CF_GRIDDBIF == 0)
    RegisterDBGridEhImpExpEh();
  static const std::vector<TDBGridEhClipboardProducerEh> Producers = {
    {CF_TEXT, ExportClassEh<TDBGridEhExportAsText>(), 1},
    {CF_UNICODETEXT, ExportClassEh<TDBGridEhExportAsUnicodeText>(), 2},
    {CF_CSV, ExportClassEh<TDBGridEhExportAsCSV>(), 1},
    {CF_RICH_TEXT_FORMAT, ExportClassEh<TDBGridEhExportAsRTF>(), 1},
    {CF_GRIDDBIF, ExportClassEh<TDBGridEhExportAsGRIDDBIF>(), 0},
    {CF_XML_SPREADSHEET, ExportClassEh<TDBGridEhExportAsXMLSpreadsheet>(), 0},
  };
  return Producers;
}

void PutStreamToClipboardEh(Word Format, TMemoryStream* Stream)
{
  Clipboard()->SetFormatBytes(Format, Stream->Bytes());
}

void GetStreamFromClipboardEh(Word Format, TStream* Stream)
{
  if (!Clipboard()->HasFormat(Format))
    return;
  Stream->WriteBuffer(Clipboard()->FormatBytes(Format));
}

namespace {

TDataSet* GridDataSetEh(TCustomDBGridEh* Grid)
{
  TDataSource* Source = Grid ? Grid->DataSource() : nullptr;
  return Source ? Source->DataSet() : nullptr;
}

void ClearFieldEh(TField* F)
{
  TDataSet* DS = F ? F->DataSet() : nullptr;
  if (!DS || !DS->CanModify())
    return;
  DS->Edit();
  if (DS->State() == dsEdit || DS->State() == dsInsert)
    F->Clear();
}

void ClearCellsEh(TCustomDBGridEh* Grid, TColumnsEhList* Columns)
{
  for (Integer I = 0; I < Columns->Count(); ++I) {
    TColumnEh* Column = Columns->Items(I);
    if (!Column->CanModify(false))
      continue;
    if (Column->LookupParams() && Column->LookupParams()->LookupActive()) {
      for (TField* F : GridDataSetEh(Grid)->GetFieldList(Column->LookupParams()->KeyFieldNames()))
        ClearFieldEh(F);
    } else {
      ClearFieldEh(Column->Field());
    }
  }
}

void PostIfEditingEh(TDataSet* DS)
{
  if (DS->State() == dsEdit || DS->State() == dsInsert)
    DS->Post();
}

} // namespace

void CopyDBGridEhToClipboardProc(TCustomDBGridEh* Grid, bool ForWholeGrid)
{
  TDataSet* DS = GridDataSetEh(Grid);
  if (!DS)
    return;
  TClipboard* C = Clipboard();
  C->Open();
  DS->DisableControls();
  bool Done = false;
  // A copy that fails half-way leaves the clipboard as it was.
  ScopeExit Close([&] {
    RestoreQuietlyEh([&] { C->Close(Done); });
    RestoreQuietlyEh([&] { DS->EnableControls(); });
  });
  TMemoryStreamEh S;
  S.SetHalfMemoryDelta(0x8000);
  for (const TDBGridEhClipboardProducerEh& P : DBGridEhClipboardProducersEh()) {
    ExportDBGridEhToStream(P.Producer, Grid, &S, ForWholeGrid);
    const QByteArray Terminator(P.Terminator, '\0');
    S.WriteBuffer(Terminator);
    PutStreamToClipboardEh(P.Format, &S);
    S.Clear();
  }
  Done = true;
}

void PasteDBGridEhFromClipboardProc(TCustomDBGridEh* Grid, bool ForWholeGrid)
{
  if (CF_GRIDDBIF == 0)
    RegisterDBGridEhImpExpEh();
  TClipboard* C = Clipboard();
  C->Open();
  ScopeExit Close([&] { C->Close(); });
  TMemoryStreamEh S;
  const auto PasteAs = [&](Word Format, TDBGridEhImportClass Reader) {
    GetStreamFromClipboardEh(Format, &S);
    S.SetPosition(0);
    ImportDBGridEhFromStream(Reader, Grid, &S, ForWholeGrid);
  };
  if (C->HasFormat(CF_GRIDDBIF))
    PasteAs(CF_GRIDDBIF, ImportClassEh<TDBGridEhImportAsGRIDDBIF>());
  else if (C->HasFormat(CF_UNICODETEXT))
    PasteAs(CF_UNICODETEXT, ImportClassEh<TDBGridEhImportAsUnicodeText>());
  else if (C->HasFormat(CF_TEXT))
    PasteAs(CF_TEXT, ImportClassEh<TDBGridEhImportAsText>());
  else if (C->HasFormat(CF_HTML))
    PasteAs(CF_HTML, ImportClassEh<TDBGridEhImportAsHtml>());
  else
    throw Exception(QStringLiteral("В буфере обмена нет ни текста, ни таблицы: вставлять нечего."));
}

void CutDBGridEhToClipboardProc(TCustomDBGridEh* Grid, bool ForWholeGrid)
{
  CopyDBGridEhToClipboardProc(Grid, ForWholeGrid);
  DeleteDBGridEhSelectionProc(Grid, ForWholeGrid);
}

bool ConfirmDBGridEhSelectionDelete(TCustomDBGridEh* Grid, TDBGridEhSelectionType Kind)
{
  const TGridLibLanguageConsts* L = GridLibLanguageConsts();
  String Question;
  switch (Kind) {
  case gstRecordBookmarks: {
    const Integer Count = Grid->Selection()->Rows()->Count();
    Question = Count < 2 ? QStringLiteral("Delete record?")
                         : Format(L->DeleteMultipleRecordsQuestionEh(), {Variant(Count)});
    break;
  }
  // Clearing whole columns empties every record: it asks as a rectangle does.
  case gstRectangle:
  case gstColumns:
    Question = L->ClearSelectedCells();
    break;
  case gstAll:
    Question = L->DeleteAllRecordsQuestionEh();
    break;
  case gstNon:
    return false;
  }
  if (!Grid->Options().Contains(dgConfirmDelete))
    return true;
  return MessageDlg(Question, mtConfirmation, {mbOK, mbCancel}) == mrOk;
}

void DeleteDBGridEhSelectionProc(TCustomDBGridEh* Grid, bool ForWholeGrid)
{
  TDataSet* DS = GridDataSetEh(Grid);
  const TDBGridEhSelectionType Kind = ForWholeGrid ? gstAll : Grid->Selection()->SelectionType();
  if (!DS || Kind == gstNon)
    return;
  if (!ConfirmDBGridEhSelectionDelete(Grid, Kind))
    return;
  Grid->SaveBookmark();
  DS->DisableControls();
  ScopeExit Enable([&] { RestoreQuietlyEh([&] { DS->EnableControls(); }); });
  switch (Kind) {
  case gstRecordBookmarks: {
    TBookmarkListEh* Rows = Grid->Selection()->Rows();
    // A copy: deleting a record takes its bookmark out of the list.
    std::vector<TBookmark> Marks;
    for (Integer I = 0; I < Rows->Count(); ++I)
      Marks.push_back(Rows->Items(I));
    for (auto It = Marks.rbegin(); It != Marks.rend(); ++It) {
      if (!DS->BookmarkValid(*It))
        continue;
      DS->GotoBookmark(*It);
      DS->Delete();
    }
    Grid->Selection()->Clear();
    return;
  }
  case gstRectangle: {
    const std::unique_ptr<TColumnsEhList> Columns = RectColumnsListEh(Grid);
    ForEachRectRowEh(DS, Grid->Selection()->Rect(), [&] { ClearCellsEh(Grid, Columns.get()); });
    break;
  }
  case gstColumns:
    DS->First();
    while (!DS->Eof()) {
      ClearCellsEh(Grid, Grid->Selection()->Columns());
      DS->Next();
    }
    break;
  case gstAll:
    DS->First();
    while (!DS->IsEmpty())
      DS->Delete();
    return;
  case gstNon:
    return;
  }
  PostIfEditingEh(DS);
  Grid->RestoreBookmark();
}

// ---------------------------------------------------------------------------
// The class-parameterised routines.

void ExportDBGridEhToStream(TDBGridEhExportClass ExportClass, TCustomDBGridEh* Grid, TStream* Stream,
                            bool IsExportAll)
{
  std::unique_ptr<TDBGridEhExport> Exporter = ExportClass();
  Exporter->SetDBGridEh(Grid);
  Exporter->ExportToStream(Stream, IsExportAll);
}

void ImportDBGridEhFromStream(TDBGridEhImportClass ImportClass, TCustomDBGridEh* Grid, TStream* Stream,
                              bool IsImportAll)
{
  std::unique_ptr<TDBGridEhImport> Importer = ImportClass();
  Importer->SetDBGridEh(Grid);
  Importer->ImportFromStream(Stream, IsImportAll);
}
