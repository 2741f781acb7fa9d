// ExportRecorder.h: an export filter that writes down what a run hands to
// it, and stand-ins registered under the class names by which the controls
// tell the PDF, HTML and XLSX filters apart.
#pragma once

#include "report/engine/QRCtrls.h"
#include "tests/report/engine/ControlTestSupport.h"

#include <vector>

class TExportRecorder : public TQRExportFilter {
  VELMORA_CLASS(TExportRecorder)
public:
  TExportRecorder() : TQRExportFilter(QStringLiteral("unused")) {}

  // "shape <kind> <colour>", "image <name> <w>x<h>" or "graphic <class>".
  void AcceptGraphic(Extended X, Extended Y, TControl* G) override
  {
    if (auto* S = dynamic_cast<TQRShape*>(G))
      Calls << QStringLiteral("shape %1 %2").arg(int(S->Shape())).arg(ColorToString(S->Brush()->Color()));
    else if (auto* I = dynamic_cast<TQRImage*>(G); I && I->Owner() == nullptr)
      Calls << QStringLiteral("image %1 %2x%3").arg(I->Name()).arg(I->Picture()->Width()).arg(I->Picture()->Height());
    else
      Calls << QStringLiteral("graphic %1").arg(G->ClassName());
    Points.push_back(TPoint(Integer(X), Integer(Y)));
  }
  void TextOut(Extended, Extended, TFont*, TColor, TAlignment, const String& Text) override
  {
    Calls << QStringLiteral("text %1").arg(Text);
  }
  void TextOutRec(const TExportInfoRec& Rec) override
  {
    Calls << QStringLiteral("record %1").arg(Rec.Text);
    Records.push_back(Rec);
  }

  QStringList Calls;
  std::vector<TPoint> Points;
  std::vector<TExportInfoRec> Records;
};

class TPdfStandIn : public TExportRecorder {
  VELMORA_CLASS(TPdfStandIn)
};
class THtmlStandIn : public TExportRecorder {
  VELMORA_CLASS(THtmlStandIn)
};
class TXlsxStandIn : public TExportRecorder {
  VELMORA_CLASS(TXlsxStandIn)
};

// The stand-ins take the names of the real filter classes, which are not
// linked into the engine's tests.
inline void RegisterFilterStandIns()
{
  RegisterClassInfo<TExportRecorder, TQRExportFilter>("TExportRecorder");
  RegisterClassInfo<TPdfStandIn, TExportRecorder>("TQRPDFDocumentFilter");
  RegisterClassInfo<THtmlStandIn, TExportRecorder>("TQRGHTMLDocumentFilter");
  RegisterClassInfo<TXlsxStandIn, TExportRecorder>("TQRXLSXDocumentFilter");
}

// A one-page control test whose filters may stand in for the real ones.
class ExportingControlTest : public ControlPageTest {
protected:
  ExportingControlTest() { RegisterFilterStandIns(); }
  ~ExportingControlTest() override { Report.SetExportFilter(nullptr); }
};
