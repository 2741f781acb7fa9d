// GridImportBareLoop.cpp: the bare ODBC loop of bench_grid_import.
#include "GridImportBareLoop.h"

#include "BenchBareOdbc.h"

#include <cstring>

class TBareInsert::TLink : public TBareOdbcLink {
public:
  using TBareOdbcLink::TBareOdbcLink;

  // Stops at the first step that fails; the transaction is then rolled back and the result is
  // false.
  bool Insert(const std::vector<TBenchRow>& R)
  {
    // Without this each execute would commit by itself, and a failure midway would leave the
    // earlier rows in the table.
    SQLSetConnectAttr(FDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    SQLHSTMT H = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, FDbc, &H);
    const std::u16string Sql = u"insert into bench_import (id, name, price, d_made) values (?, ?, ?, ?)";
    bool Ok = SQL_SUCCEEDED(
        SQLPrepareW(H, const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(Sql.c_str())), SQL_NTS));
    // The driver keeps the addresses of these variables and reads them at each SQLExecute, so they
    // have to outlive the loop.
    SQLINTEGER Id = 0;
    SQLWCHAR Name[64] = {};
    SQLCHAR Price[32] = {};
    SQL_DATE_STRUCT Date{};
    SQLLEN IdLen = 0, NameLen = SQL_NTS, PriceLen = SQL_NTS, DateLen = 0;
    Ok = Ok && SQL_SUCCEEDED(SQLBindParameter(H, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &Id, 0, &IdLen)) &&
         SQL_SUCCEEDED(SQLBindParameter(H, 2, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 40, 0, Name, sizeof Name,
                                        &NameLen)) &&
         SQL_SUCCEEDED(SQLBindParameter(H, 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_NUMERIC, 12, 2, Price, sizeof Price,
                                        &PriceLen)) &&
         SQL_SUCCEEDED(SQLBindParameter(H, 4, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 0, 0, &Date, 0,
                                        &DateLen));
    for (std::size_t I = 0; Ok && I < R.size(); ++I) {
      Id = R[I].Id;
      // The terminator is copied too: the length is bound as SQL_NTS, so a short name written over
      // a longer one ends where it should.
      std::memcpy(Name, R[I].Name.c_str(), (R[I].Name.size() + 1) * sizeof(SQLWCHAR));
      std::memcpy(Price, R[I].Price.c_str(), R[I].Price.size() + 1);
      Date = SQL_DATE_STRUCT{SQLSMALLINT(R[I].Date.year), SQLUSMALLINT(R[I].Date.month), SQLUSMALLINT(R[I].Date.day)};
      Ok = SQL_SUCCEEDED(SQLExecute(H));
    }
    // The diagnostics belong to the statement handle, so they are read before it is freed.
    if (!Ok)
      Fail(SQL_HANDLE_STMT, H);
    SQLFreeHandle(SQL_HANDLE_STMT, H);
    // Ok comes last so that SQLEndTran always runs, and so that a successful rollback still
    // returns false.
    Ok = SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, FDbc, Ok ? SQL_COMMIT : SQL_ROLLBACK)) && Ok;
    // Restored only after the transaction has ended, since switching autocommit on commits
    // whatever is still open.
    SQLSetConnectAttr(FDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    return Ok;
  }
};


TBareInsert::TBareInsert(const QString& ConnectionString) : FLink(std::make_unique<TLink>(ConnectionString)) {}
// Defined here, where TLink is complete, as unique_ptr needs for deleting it.
TBareInsert::~TBareInsert() = default;
bool TBareInsert::Connected() const { return FLink->Connected(); }
bool TBareInsert::Insert(const std::vector<TBenchRow>& Rows) { return FLink->Insert(Rows); }
