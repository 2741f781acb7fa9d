// PivotSample.h: the layout the pivot tool tests and the desktop samples
// set over their query: rows region and city, columns yr, the sum of amount.
#pragma once

#include "gridlib/pivot/PivotGridsEh.h"

inline TPivotDataSourceEh* NewSamplePivotSource(TComponent* Owner, TDataSet* Data)
{
  auto* Source = new TPivotDataSourceEh(Owner);
  Source->SetDataSet(Data);
  Source->PivotFields()->AddAllPivotFields(true);
  Source->PivotDataStructBeginUpdate();
  Source->RowFields()->Add(QStringLiteral("region"));
  Source->RowFields()->Add(QStringLiteral("city"));
  Source->ColumnFields()->Add(QStringLiteral("yr"));
  Source->ValueFieldDefs()->AddForPivotField(Source->PivotFields()->FindFieldByName(QStringLiteral("amount")), 0);
  Source->PivotDataStructEndUpdate();
  return Source;
}
