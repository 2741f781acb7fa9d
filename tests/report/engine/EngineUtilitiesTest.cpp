// EngineUtilitiesTest.cpp: text search in a stored page, the datasets of a
// form and of the data modules, published properties by name, and the
// report classes known by name.
#include "report/engine/QRReport.h"

#include "tests/report/engine/MemoryRows.h"

#include "platform/gui/Forms.h"
#include "platform/gui/Metafile.h"
#include "platform/rtl/TypInfo.h"

#include <gtest/gtest.h>

TEST(QREngineUtilities, TextInAStoredPage)
{
  // The inner block ends the canvas's life before the search, since a metafile canvas hands its
  // recording to the metafile when it is destroyed.
  TMetafile Page;
  {
    TMetafileCanvas C(&Page, nullptr);
    C.Font()->SetName(QStringLiteral("Arial"));
    C.TextOut(10, 10, QStringLiteral("Итоговая ведомость"));
    C.TextOut(10, 40, QStringLiteral("Quantity"));
    // An amount as the Russian number format shows it: no-break blanks.
    C.TextOut(10, 70, QString::fromUtf8("Итого: 1\u00a0234\u00a0567,89"));
  }
  struct Case { const char* Text; bool MatchCase; bool Found; };
  // The cases cover letter case in Russian and Latin text, parts of a record, an empty search
  // text, which finds nothing, and amounts whose blanks differ from the stored ones.
  const Case Cases[] = {
    {"итоговая", false, true},
    {"итоговая", true, false},
    {"Итоговая вед", true, true},
    {"ВЕДОМОСТЬ", false, true},
    {"quantity", false, true},
    {"quantity", true, false},
    // Each text record is searched by itself.
    {"ведомость Quantity", false, false},
    {"", false, false},
    // An amount is found as typed, with ordinary blanks or none.
    {"1 234 567,89", false, true},
    {"1234567,89", true, true},
    {"567,89", false, true},
    {"Итого: 1 234", true, true},
    {"1 234 568", false, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(TextInMetafile(QString::fromUtf8(C.Text), &Page, C.MatchCase), C.Found);
  }
}

// The three datasets have different owners: a data module, the form itself, and a panel owned by
// the form. The last is found only if the search goes down through owned components.
TEST(QREngineUtilities, DataSetsOfAFormAndOfTheDataModules)
{
  TDataModule Module(nullptr);
  auto* Shared = new TMemoryRows(&Module, QStringLiteral("Shared"), {{"A"}}, {});
  TForm Form(nullptr);
  auto* Own = new TMemoryRows(&Form, QStringLiteral("Own"), {{"A"}}, {});
  auto* Panel = new TPanel(&Form);
  auto* Inner = new TMemoryRows(Panel, QStringLiteral("Inner"), {{"A"}}, {});

  // With no form given only the data modules are searched, so the form's two datasets stay out
  // although the form exists.
  const auto Modules = GetDataSetList(nullptr, true);
  ASSERT_EQ(Modules.size(), 1u);
  EXPECT_EQ(Modules[0].first, QStringLiteral("Shared"));
  EXPECT_EQ(Modules[0].second, Shared);

  // The form's datasets come first, nested ones included, and those of the data modules follow.
  const auto All = GetDataSetList(&Form, true);
  ASSERT_EQ(All.size(), 3u);
  EXPECT_EQ(All[0].second, Own);
  EXPECT_EQ(All[1].second, Inner);
  EXPECT_EQ(All[2].second, Shared);
  // False leaves the data modules out, so Own and Inner remain.
  EXPECT_EQ(GetDataSetList(&Form, false).size(), 2u);
}

TEST(QREngineUtilities, PublishedPropertiesByName)
{
  RegisterQRReportClasses();
  TQRReport Report(nullptr);
  Report.SetReportTitle(QStringLiteral("Ведомость"));
  auto* Band = Report.CreateBand(rbDetail);
  Band->SetForceNewPage(true);
  // Property names are matched without regard to case.
  EXPECT_TRUE(HasPublishedProperty(Band, QStringLiteral("forcenewpage")));
  EXPECT_FALSE(HasPublishedProperty(Band, QStringLiteral("ReprintOnNewPage"))) << "a group's only";
  EXPECT_TRUE(GetBooleanProperty(Band, QStringLiteral("ForceNewPage")));
  EXPECT_FALSE(GetBooleanProperty(Band, QStringLiteral("KeepOnOnePage")));
  // An unknown name answers false, just like the existing KeepOnOnePage above, so only
  // HasPublishedProperty tells the two apart.
  EXPECT_FALSE(GetBooleanProperty(Band, QStringLiteral("NoSuchProperty")));
  EXPECT_EQ(GetStringProperty(&Report, QStringLiteral("ReportTitle")), QStringLiteral("Ведомость"));
  // An unknown string property likewise gives an empty string and raises nothing.
  EXPECT_EQ(GetStringProperty(&Report, QStringLiteral("NoSuchProperty")), String());
  // Finding a class by its name relies on the registration at the top of the test.
  for (const char* Name : {"TQRReport", "TQRBand", "TQRGroup", "TQRSubDetail", "TQRChildBand"})
    EXPECT_NE(GetClass(QString::fromLatin1(Name)), nullptr) << Name;
}
