// ReportedErrors.h: what the application is told of errors no caller could
// take (a destructor's cleanup, the toolkit's event delivery), while it lives.
#pragma once

#include "platform/rtl/SysUtils.h"

#include <utility>
#include <vector>

namespace testsupport {

class TReportedErrors {
public:
  TReportedErrors()
  {
    Texts().clear();
    FKept = std::exchange(ReportUnhandledErrorProc, [](TObject*) {
      try {
        throw;
      } catch (const Exception& E) {
        Texts().push_back(E.Message());
      } catch (...) {
        Texts().push_back(QStringLiteral("<not an Exception>"));
      }
    });
  }
  ~TReportedErrors() { ReportUnhandledErrorProc = FKept; }
  TReportedErrors(const TReportedErrors&) = delete;
  TReportedErrors& operator=(const TReportedErrors&) = delete;

  static std::vector<String>& Texts()
  {
    static std::vector<String> List;
    return List;
  }

private:
  void (*FKept)(TObject*);
};

} // namespace testsupport
