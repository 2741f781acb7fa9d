// XmlViewerHookTest.cpp: the report and the composite report show
// themselves in the XML document viewer that registers itself at start-up,
// and say so when none has.
#include "report/engine/QRReport.h"

#include "platform/rtl/ScopeExit.h"

#include <gtest/gtest.h>

namespace {

// Stands for the viewer's library: records what it was asked to show.
struct TShownDocument {
  TComponent* Source = nullptr;
  TQRXPreviewSettings Settings;
  bool Modal = false;
  int Count = 0;
};

class TRecordingViewer : public TQRXPreviewInterface {
public:
  explicit TRecordingViewer(TShownDocument& Shown) : FShown(Shown) {}
  void Show(TComponent* Source, const TQRXPreviewSettings& Settings, bool Modal) override
  {
    FShown.Source = Source;
    FShown.Settings = Settings;
    FShown.Modal = Modal;
    ++FShown.Count;
  }

private:
  TShownDocument& FShown;
};

}   // namespace

TEST(QRXPreview, WithoutAViewerTheReportSaysSo)
{
  ASSERT_FALSE(QRXPreviewInterfaceClass());
  TQRReport Report(nullptr);
  bool Asked = false;
  Report.BeforePreview = [&](TObject*) { Asked = true; };
  try {
    Report.PreviewXML(true);
    FAIL() << "no error";
  } catch (const EQRError& E) {
    EXPECT_TRUE(E.Message().contains(QStringLiteral("XML document viewer"))) << E.Message().toStdString();
  }
  EXPECT_TRUE(Asked);
  TQRCompositeReport Composite(nullptr);
  EXPECT_THROW(Composite.PreviewXML(false), EQRError);
}

TEST(QRXPreview, TheRegisteredViewerShowsTheReport)
{
  TShownDocument Shown;
  QRXPreviewInterfaceClass() = [&Shown] { return std::make_unique<TRecordingViewer>(Shown); };
  ScopeExit Unregister([] { QRXPreviewInterfaceClass() = nullptr; });

  TQRReport Report(nullptr);
  Report.SetPrevShowThumbs(false);
  Report.SetPreviewWidth(0);   // reads as 500
  Report.SetPreviewHeight(700);
  Report.SetPreviewLeft(12);
  Report.SetPrevInitialZoom(qrZoomToWidth);
  Report.SetPreviewInitialState(wsMaximized);
  Report.PreviewXML(true);
  ASSERT_EQ(Shown.Count, 1);
  EXPECT_EQ(Shown.Source, &Report);
  EXPECT_TRUE(Shown.Modal);
  EXPECT_FALSE(Shown.Settings.ShowThumbs);
  EXPECT_TRUE(Shown.Settings.ShowSearch);
  EXPECT_EQ(Shown.Settings.Width, 500);
  EXPECT_EQ(Shown.Settings.Height, 700);
  EXPECT_EQ(Shown.Settings.Left, 12);
  EXPECT_EQ(Shown.Settings.ZoomState, qrZoomToWidth);
  EXPECT_EQ(Shown.Settings.WindowState, wsMaximized);

  // The viewer's clicks reach the application through the report.
  std::vector<String> Events;
  Report.OnPrevXEvent = [&](TObject*, TPrevEventType Type, const String& Name, const String& Text, Integer Rec) {
    Events.push_back(QStringLiteral("%1 %2 %3 %4").arg(int(Type)).arg(Name, Text).arg(Rec));
  };
  Report.FirePrevXEvent(nullptr, etControlClick, QStringLiteral("QRDBText1"), QStringLiteral("Болт"), 3);
  EXPECT_EQ(Events, std::vector<String>{QStringLiteral("2 QRDBText1 Болт 3")});

  // A composite report shows itself with its first report's settings.
  TQRCompositeReport Composite(nullptr);
  Composite.OnAddReports = [&](TObject*) { Composite.Reports().push_back(&Report); };
  Composite.PreviewXML(false);
  ASSERT_EQ(Shown.Count, 2);
  EXPECT_EQ(Shown.Source, &Composite);
  EXPECT_FALSE(Shown.Modal);
  EXPECT_EQ(Shown.Settings.Height, 700);
}
