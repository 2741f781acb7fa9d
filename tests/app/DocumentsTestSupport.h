// DocumentsTestSupport.h: what the tests of the production documents share:
// a small enterprise with known stock in two warehouses, request lines
// added to it, and server rows as one text.
#pragma once

#include "tests/app/AppTestSupport.h"

#include <string>
#include <vector>

namespace apptest {

// The rows, each column's text (NULL for none) joined by "," and each row
// ended by ";".
std::string Joined(const std::vector<testsupport::Row>& Rows);
std::string Query(const std::string& Sql);

// Warehouses 21 and 22; sheet 101 (bought), paint 102, blank 103 (made of
// 101); product 110 (2 of sheet and 0.1 of paint a piece), 111 (1 blank
// and 0.5 of paint), 112 (2 of sheet and 1 of paint); their routes 1 to 4.
// Stock: sheet 30 (5 reserved) in 21 and 10 in 22, paint 4 in 21 and 1 (all
// reserved) in 22, blank 5 in 21. Requests 1 and 2 of one customer.
void SeedReservationFixture(testsupport::OdbcSession& Db);
// A request line of Product for Count pieces in Paint (0: none), its
// material from the product's route.
void AddLine(testsupport::OdbcSession& Db, int Id, int Request, int Product, const char* Count, int Paint);

// A clean database with the fixture above and the client's forms created,
// signed in as the demo account whose work the forms are.
class DocumentsTest : public AppTest {
protected:
  void SetUp() override;
  // The storekeeper's, unless the suite's forms are another's.
  virtual const char* Login() const { return "kladov"; }
};

}  // namespace apptest
