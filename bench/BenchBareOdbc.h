// BenchBareOdbc.h: a connection of the bare ODBC loops the benchmarks time
// the client against: the driver alone, no layer of ours.
#pragma once

#include "platform/data/Odbc.h"

#include <QString>

#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <string>

// Opens one ODBC 3 connection in its constructor and closes it in its destructor; derived classes
// reach the handles as protected members. A failed connect is not thrown: the first diagnostic
// goes to stderr and Connected() stays false, so it has to be asked before FDbc is used.
class TBareOdbcLink {
public:
  explicit TBareOdbcLink(const QString& ConnectionString)
  {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &FEnv);
    // The version has to be declared before a connection handle can be allocated from the
    // environment.
    SQLSetEnvAttr(FEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, FEnv, &FDbc);
    const std::u16string Text = ConnectionString.toStdU16String();
    // Held until the constructor returns, so this connect takes its turn with other holders of the
    // lock.
    const std::lock_guard<std::mutex> Hold(odbc::DriverConnectLock());
    FConnected = SQL_SUCCEEDED(SQLDriverConnectW(FDbc, nullptr,
                                                 const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(Text.c_str())),
                                                 SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
    if (!FConnected)
      Fail(SQL_HANDLE_DBC, FDbc);
  }
  ~TBareOdbcLink()
  {
    if (FConnected)
      SQLDisconnect(FDbc);
    // ODBC wants the connection freed before the environment it came from.
    SQLFreeHandle(SQL_HANDLE_DBC, FDbc);
    SQLFreeHandle(SQL_HANDLE_ENV, FEnv);
  }
  TBareOdbcLink(const TBareOdbcLink&) = delete;
  TBareOdbcLink& operator=(const TBareOdbcLink&) = delete;
  bool Connected() const { return FConnected; }

protected:
  // The driver's first diagnostic of Handle, on stderr.
  static void Fail(SQLSMALLINT Type, SQLHANDLE Handle)
  {
    SQLCHAR State[6] = {}, Text[1024] = {};
    SQLINTEGER Native = 0;
    SQLSMALLINT Len = 0;
    SQLGetDiagRecA(Type, Handle, 1, State, &Native, Text, sizeof(Text), &Len);
    std::fprintf(stderr, "bare ODBC loop: %s %s\n", State, Text);
  }

  SQLHENV FEnv = SQL_NULL_HENV;
  SQLHDBC FDbc = SQL_NULL_HDBC;
  bool FConnected = false;
};
