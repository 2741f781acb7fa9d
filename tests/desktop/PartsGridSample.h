// PartsGridSample.h: a memory table of three parts (id, s_name) shown in a
// TDBGridEh, for the desktop samples of keys and looks.
#pragma once

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "platform/data/DB.h"

#include <memory>

struct TPartsGridEh {
  std::unique_ptr<TMemTableEh> Table;
  std::unique_ptr<TDataSource> Link;
  TDBGridEh* Grid = nullptr;

  // The table on its first record, and the grid named DBGridEh1 with a
  // column for each field, placed on Owner at R.
  TPartsGridEh(TWinControl* Owner, const TRect& R)
  {
    Table = std::make_unique<TMemTableEh>(nullptr);
    Table->FieldDefs()->Add(QStringLiteral("id"), ftInteger);
    Table->FieldDefs()->Add(QStringLiteral("s_name"), ftWideString, 40);
    Table->CreateDataSet();
    for (auto [Id, Name] : {std::pair{1, "Болт М6"}, std::pair{2, "Гайка М6"}, std::pair{3, "Шайба плоская"}}) {
      Table->Append();
      Table->FieldByName(QStringLiteral("id"))->SetAsInteger(Id);
      Table->FieldByName(QStringLiteral("s_name"))->SetAsString(QString::fromUtf8(Name));
      Table->Post();
    }
    Table->First();
    Grid = new TDBGridEh(Owner);
    Grid->SetName(QStringLiteral("DBGridEh1"));
    Grid->SetParent(Owner);
    Grid->SetBounds(R.Left, R.Top, R.Width(), R.Height());
    for (const char* F : {"id", "s_name"}) {
      TColumnEh* C = Grid->Columns()->Add();
      C->SetFieldName(QString::fromLatin1(F));
      C->SetWidth(200);
    }
    Link = std::make_unique<TDataSource>(nullptr);
    Link->SetDataSet(Table.get());
    Grid->SetDataSource(Link.get());
  }
  ~TPartsGridEh() { Grid->SetDataSource(nullptr); }
};
