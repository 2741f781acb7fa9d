// GridImportFuzzSupport.h: a grid over a memory table of every simple kind
// of column, to paste fuzzed bytes into; what the paste leaves must still
// show and save.
#pragma once

#include "gridlib/memtable/MemTableEh.h"
#include "gridlib/tools/DBGridEhImpExp.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Forms.h"

#include <QApplication>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace grid_import_fuzz {

inline void StartApplication(int* Argc, char*** Argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication App(*Argc, *Argv);
  Application->Initialize();
  // An import error asks; the fuzzer answers "go on".
  SetMessageBoxHook([](const TMessageBoxRequest&) { return Integer(IDYES); });
}

class TPasteTarget {
public:
  TPasteTarget()
  {
    Table = std::make_unique<TMemTableEh>(nullptr);
    Table->FieldDefs()->Add(QStringLiteral("id"), ftInteger);
    Table->FieldDefs()->Add(QStringLiteral("s_name"), ftWideString, 40);
    Table->FieldDefs()->Add(QStringLiteral("n_price"), ftFloat);
    Table->FieldDefs()->Add(QStringLiteral("d_made"), ftDate);
    Table->FieldDefs()->Add(QStringLiteral("b_done"), ftBoolean);
    Table->FieldDefs()->Add(QStringLiteral("m_data"), ftBlob);
    Table->CreateDataSet();
    for (int I = 1; I <= 3; ++I) {
      Table->Append();
      Table->FieldByName(QStringLiteral("id"))->SetAsInteger(I);
      Table->FieldByName(QStringLiteral("s_name"))->SetAsString(QStringLiteral("Деталь"));
      Table->Post();
    }
    Table->First();
    Source = std::make_unique<TDataSource>(nullptr);
    Source->SetDataSet(Table.get());
    Grid = std::make_unique<TDBGridEh>(nullptr);
    for (const char* F : {"id", "s_name", "n_price", "d_made", "b_done", "m_data"})
      Grid->Columns()->Add()->SetFieldName(QString::fromLatin1(F));
    Grid->SetDataSource(Source.get());
    Grid->SetAllowedOperations({alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh});
    Grid->Selection()->SetSelectionType(gstNon);
  }
  ~TPasteTarget()
  {
    Grid->SetDataSource(nullptr);
  }

  // Pastes the bytes; a refused paste must leave the table as it was.
  void Paste(TDBGridEhImportClass Reader, const uint8_t* Bytes, size_t Size)
  {
    TBytesStream In(QByteArray(reinterpret_cast<const char*>(Bytes), qsizetype(Size)));
    try {
      ImportDBGridEhFromStream(Reader, Grid.get(), &In, false);
    } catch (const Exception&) {
      if (Table->State() == dsBrowse && Table->RecordCount() < 3)
        std::abort();
    }
    if (Table->State() != dsBrowse)
      Table->Cancel();
    // Whatever went in shows and copies again.
    for (Table->First(); !Table->Eof(); Table->Next())
      for (TField* F : *Table->Fields())
        (void)F->DisplayText();
    TMemoryStream Out;
    ExportDBGridEhToStream(ExportClassEh<TDBGridEhExportAsGRIDDBIF>(), Grid.get(), &Out, true);
  }

  std::unique_ptr<TMemTableEh> Table;
  std::unique_ptr<TDataSource> Source;
  std::unique_ptr<TDBGridEh> Grid;
};

} // namespace grid_import_fuzz

// Each fuzz target that includes this starts the application once.
extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv)
{
  grid_import_fuzz::StartApplication(Argc, Argv);
  return 0;
}
