// ADODBSeam.h: what the connection's part of ADODB gives the dataset's part
// (ADODB.cpp to ADODBDataSet.cpp); not for use outside them.
#pragma once

#include "platform/data/ADODB.h"

// Values across the seam to the driver and back.
bool IsNotANumber(const Variant& V);
odbc::TValue ToOdbcValue(const Variant& V, odbc::TValueKind Kind, int Precision = 0, int Scale = 0);
Variant FromOdbcValue(const odbc::TValue& V);
// A value read as a number, false where it is none.
bool AsNumber(const Variant& V, double& Number);
// Tells the installed write reporter of a write the client sent.
void ReportWrite(const TWriteReport& Report);
// The question asked when a row changed meanwhile.
TRowChangedQuery& RowChangedQuery();
