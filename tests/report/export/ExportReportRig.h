// ExportReportRig.h: what the export tests build their reports from: a query
// of the test server, a report over it with a title and a detail band, and
// the controls put on those bands, in a folder of the test's own.
#pragma once

#include "report/engine/QRCtrls.h"
#include "report/engine/QRReport.h"
#include "report/export/QRExportFilters.h"

#include "platform/data/ADODB.h"
#include "tests/report/engine/ReportTestSupport.h"

#include <QTemporaryDir>

#include <memory>

struct TExportReportRig {
  explicit TExportReportRig(const String& Sql)
  {
    RegisterQRCtrlsClasses();
    RegisterQRExportFilters();
    OpenTestConnection(Db);
    Query = new TADOQuery(Form.get());
    Query->SetName(QStringLiteral("Rows"));
    Query->SetConnection(&Db);
    Query->SQL()->SetText(Sql);
    Query->Open();
    Report = new TQRReport(Form.get());
    Report->SetName(QStringLiteral("Sheet"));
    Report->SetDataSet(Query);
  }

  // A control of 6 mm height at Left on Band; a text one in Arial 10 with a
  // width of its own.
  template <class T>
  T* Put(TQRCustomBand* Band, Extended Left, Extended Width)
  {
    auto* C = new T(Form.get());
    C->SetParent(Band);
    if constexpr (requires { C->SetAutoSize(false); }) {
      C->Font()->SetName(QStringLiteral("Arial"));
      C->Font()->SetSize(10);
      C->SetAutoSize(false);
    }
    C->Size()->SetLeft(Left);
    C->Size()->SetTop(0);
    C->Size()->SetWidth(Width);
    C->Size()->SetHeight(6);
    return C;
  }
  // A field of the query on the detail band.
  TQRDBText* Field(Extended Left, Extended Width, const char* Name)
  {
    auto* T = Put<TQRDBText>(Detail, Left, Width);
    T->SetDataSet(Query);
    T->SetDataField(QString::fromLatin1(Name));
    return T;
  }

  TADOConnection Db{nullptr};
  std::unique_ptr<TComponent> Form = std::make_unique<TComponent>(nullptr);
  TADOQuery* Query = nullptr;
  TQRReport* Report = nullptr;
  TQRBand* Title = nullptr;
  TQRBand* Detail = nullptr;
  TQRLabel* Caption = nullptr;
  QTemporaryDir Dir;
};
