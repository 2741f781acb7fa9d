// LayoutRoundTripTest.cpp: every stored report layout of the client, read
// and written back, gives a description that reads back to the same text,
// with its bands stacked by their heights from the first reading on.
#include "tests/app/reports/ReportsTestSupport.h"

#include "report/engine/QRReport.h"

#include <QStringList>

using namespace apptest;

namespace {

// A form of no stored description of its own, holding what a layout's
// description names.
class TLayoutReadRoot : public TForm {
  VELMORA_CLASS(TLayoutReadRoot)
public:
  explicit TLayoutReadRoot(TComponent* AOwner) : TForm(AOwner, 0) {}
  void FormCreate(TObject*) {}
};

void RegisterLayoutReadRoot()
{
  RegisterClassInfo<TLayoutReadRoot, TForm>("TLayoutReadRoot").Handler("FormCreate", &TLayoutReadRoot::FormCreate);
}

// The report's bands in their order on the page, each "name top height".
QStringList BandPlaces(TComponent* Root)
{
  auto* Report = dynamic_cast<TCustomQRReport*>(Root->FindComponent(QStringLiteral("Report1")));
  QStringList Places;
  if (!Report)
    return Places;
  Report->RebuildBandList();
  for (TQRCustomBand* B : Report->BandList())
    Places << QStringLiteral("%1 %2 %3").arg(B->Name()).arg(B->Top()).arg(B->Height());
  return Places;
}

using LayoutRoundTrip = ReportsTest;

} // namespace

TEST_F(LayoutRoundTrip, EveryLayoutIsWrittenBackAsItReadsOnTheFirstWrite)
{
  RegisterLayoutReadRoot();
  for (const char* Layout : {"TForm15", "TForm16", "TForm17", "TForm20", "TForm21", "TForm25"}) {
    SCOPED_TRACE(Layout);
    TLayoutReadRoot First(nullptr);
    ASSERT_TRUE(ReadComponentResource(&First, QString::fromLatin1(Layout)));
    const QStringList Places = BandPlaces(&First);
    ASSERT_FALSE(Places.isEmpty());
    // Each band stands where the one above it ends.
    auto* Report = dynamic_cast<TCustomQRReport*>(First.FindComponent(QStringLiteral("Report1")));
    const std::vector<TQRCustomBand*>& Bands = Report->BandList();
    for (std::size_t I = 1; I < Bands.size(); ++I)
      EXPECT_EQ(Bands[I]->Top(), Bands[I - 1]->Top() + Bands[I - 1]->Height())
        << Places.join(QLatin1String(", ")).toStdString();
    const String Written = WriteComponentToText(&First);
    TLayoutReadRoot Second(nullptr);
    ASSERT_NO_THROW(ReadComponentFromText(Written, &Second));
    EXPECT_EQ(BandPlaces(&Second), Places);
    EXPECT_EQ(WriteComponentToText(&Second).toStdString(), Written.toStdString());
  }
}
