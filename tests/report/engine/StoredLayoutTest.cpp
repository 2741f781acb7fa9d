// StoredLayoutTest.cpp: a report layout read from its form description
// (links between bands, datasets, settings of the report and its preview,
// events), generated over the server and written back to the same text.
#include "report/engine/QRCtrls.h"
#include "report/engine/QRReport.h"

#include "tests/report/engine/PageDump.h"
#include "tests/report/engine/ReportTestSupport.h"

#include "platform/data/ADODB.h"
#include "platform/gui/Forms.h"

#include <gtest/gtest.h>

namespace {

class TLayoutForm : public TForm {
  VELMORA_CLASS(TLayoutForm)
public:
  using TForm::TForm;
  void Report1StartPage(TCustomQRReport* Sender) { StartedPages.push_back(Sender->PageNumber()); }
  std::vector<Integer> StartedPages;
};

void RegisterLayoutForm()
{
  RegisterGuiClasses();
  RegisterADOClasses();
  RegisterQRCtrlsClasses();
  RegisterClassInfo<TLayoutForm, TForm>("TLayoutForm").Handler("Report1StartPage", &TLayoutForm::Report1StartPage);
}

// Orders grouped by customer with a total per customer, each order with its
// lines between a header and a footer band, a page footer but not on the
// last page.
const char* const LayoutText = R"(object LayoutForm: TLayoutForm
  Left = 0
  Top = 0
  Font.Height = -11
  Font.Name = 'Tahoma'
  ClientHeight = 201
  ClientWidth = 304
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object QueryOrders: TADOQuery
    FilterOptions = []
    SQL.Strings = (
      'select * from (values (1, '#39'Альфа'#39', 100.5), (2, '#39'Альфа'#39', 20.0),'
      
        ' (3, '#39'Бета'#39', 5.25)) as t(order_no, customer, amount) order by or' +
        'der_no')
  end
  object QueryLines: TADOQuery
    FilterOptions = []
    SQL.Strings = (
      
        'select * from (values ('#39'болт'#39'), ('#39'гайка'#39')) as t(item) order by i' +
        'tem')
  end
  object Report1: TQRReport
    Left = 0
    Top = 0
    Width = 794
    Height = 1123
    Color = clWhite
    Font.Height = -13
    Font.Name = 'Arial'
    ParentColor = False
    ParentFont = False
    TabOrder = 0
    BevelOuter = bvNone
    Page.PaperSize = A4
    Page.Values = (
      100.000000000000000000
      2970.000000000000000000
      100.000000000000000000
      2100.000000000000000000
      100.000000000000000000
      100.000000000000000000
      0.000000000000000000)
    ReportTitle = 'Orders'
    Description.Strings = (
      'Orders by customer')
    Functions.Strings = (
      'PAGENUMBER'
      'COLUMNNUMBER'
      'REPORTTITLE'
      'TOTAL')
    Functions.DATA = (
      '0'
      '0'
      #39#39
      'SUM(QueryOrders.amount)')
    Options = [FirstPageHeader]
    PrinterSettings.Copies = 2
    PrinterSettings.OutputBin = Auto
    PrinterSettings.Duplex = False
    PrinterSettings.FirstPage = 0
    PrinterSettings.LastPage = 0
    PrinterSettings.UseStandardprinter = False
    PrinterSettings.UseCustomBinCode = False
    PrinterSettings.CustomBinCode = 0
    PrinterSettings.ExtendedDuplex = 0
    PrinterSettings.UseCustomPaperCode = False
    PrinterSettings.CustomPaperCode = 0
    PrinterSettings.PrintMetaFile = False
    PrinterSettings.MemoryLimit = 250000
    PrinterSettings.PrintQuality = 600
    PrinterSettings.Collate = 0
    PrinterSettings.ColorOption = 0
    PreviewInitialState = wsMaximized
    PrevInitialZoom = qrZoom100
    PreviewDefaultSaveType = stQRP
    PrevShowThumbs = False
    Units = Native
    OnStartPage = Report1StartPage
    DataSet = QueryOrders
    object TitleBand1: TQRBand
      Left = 38
      Top = 38
      Width = 718
      Height = 19
      Color = clWhite
      ParentColor = False
      TabOrder = 0
      BevelOuter = bvNone
      Size.Values = (
        50.000000000000000000
        1900.000000000000000000)
      BandType = rbTitle
      object TitleBand1Text: TQRLabel
        Left = 0
        Top = 0
        Width = 44
        Height = 16
        Color = clWhite
        ParentColor = False
        TabOrder = 0
        Size.Values = (
          42.333333333333340000
          0.000000000000000000
          0.000000000000000000
          116.416666666666700000)
        Caption = 'Заказы'
        FontSize = 10
      end
    end
    object CustomerGroup: TQRGroup
      Left = 38
      Top = 57
      Width = 718
      Height = 19
      Color = clWhite
      ParentColor = False
      TabOrder = 1
      BevelOuter = bvNone
      Size.Values = (
        50.000000000000000000
        1900.000000000000000000)
      Expression = 'QueryOrders.customer'
      FooterBand = GroupFooterBand2
      Master = Report1
      object Customer: TQRDBText
        Left = 0
        Top = 0
        Width = 54
        Height = 16
        Color = clWhite
        ParentColor = False
        TabOrder = 0
        Size.Values = (
          42.333333333333340000
          0.000000000000000000
          0.000000000000000000
          142.875000000000000000)
        DataSet = QueryOrders
        DataField = 'customer'
        MaxBreakChars = 0
        FontSize = 10
      end
    end
    object DetailBand1: TQRBand
      Left = 38
      Top = 76
      Width = 718
      Height = 302
      Color = clWhite
      ParentColor = False
      TabOrder = 2
      BevelOuter = bvNone
      Size.Values = (
        800.000000000000000000
        1900.000000000000000000)
      BandType = rbDetail
      object OrderNo: TQRDBText
        Left = 0
        Top = 0
        Width = 53
        Height = 16
        Color = clWhite
        ParentColor = False
        TabOrder = 0
        Size.Values = (
          42.333333333333340000
          0.000000000000000000
          0.000000000000000000
          140.229166666666700000)
        DataSet = QueryOrders
        DataField = 'order_no'
        MaxBreakChars = 0
        FontSize = 10
      end
    end
    object Lines: TQRSubDetail
      Left = 38
      Top = 397
      Width = 718
      Height = 302
      Color = clWhite
      ParentColor = False
      TabOrder = 3
      BevelOuter = bvNone
      Size.Values = (
        800.000000000000000000
        1900.000000000000000000)
      DataSet = QueryLines
      FooterBand = GroupFooterBand1
      HeaderBand = GroupHeaderBand1
      Master = Report1
      object Item: TQRDBText
        Left = 0
        Top = 0
        Width = 26
        Height = 16
        Color = clWhite
        ParentColor = False
        TabOrder = 0
        Size.Values = (
          42.333333333333340000
          0.000000000000000000
          0.000000000000000000
          68.791666666666670000)
        DataSet = QueryLines
        DataField = 'item'
        MaxBreakChars = 0
        FontSize = 10
      end
    end
    object GroupHeaderBand1: TQRBand
      Left = 38
      Top = 378
      Width = 718
      Height = 19
      Color = clWhite
      ParentColor = False
      TabOrder = 4
      BevelOuter = bvNone
      Size.Values = (
        50.000000000000000000
        1900.000000000000000000)
      BandType = rbGroupHeader
      object GroupHeaderBand1Text: TQRLabel
        Left = 0
        Top = 0
        Width = 54
        Height = 16
        Color = clWhite
        ParentColor = False
        TabOrder = 0
        Size.Values = (
          42.333333333333340000
          0.000000000000000000
          0.000000000000000000
          142.875000000000000000)
        Caption = 'позиции:'
        FontSize = 10
      end
    end
    object GroupFooterBand1: TQRBand
      Left = 38
      Top = 699
      Width = 718
      Height = 19
      Color = clWhite
      ParentColor = False
      TabOrder = 5
      BevelOuter = bvNone
      Size.Values = (
        50.000000000000000000
        1900.000000000000000000)
      BandType = rbGroupFooter
      object GroupFooterBand1Text: TQRLabel
        Left = 0
        Top = 0
        Width = 36
        Height = 16
        Color = clWhite
        ParentColor = False
        TabOrder = 0
        Size.Values = (
          42.333333333333340000
          0.000000000000000000
          0.000000000000000000
          95.250000000000000000)
        Caption = 'конец'
        FontSize = 10
      end
    end
    object GroupFooterBand2: TQRBand
      Left = 38
      Top = 718
      Width = 718
      Height = 19
      Color = clWhite
      ParentColor = False
      TabOrder = 6
      BevelOuter = bvNone
      Size.Values = (
        50.000000000000000000
        1900.000000000000000000)
      BandType = rbGroupFooter
      object GroupFooterBand2Text: TQRLabel
        Left = 0
        Top = 0
        Width = 33
        Height = 16
        Color = clWhite
        ParentColor = False
        TabOrder = 0
        Size.Values = (
          42.333333333333340000
          0.000000000000000000
          0.000000000000000000
          87.312500000000000000)
        Caption = 'итого'
        FontSize = 10
      end
      object Sum: TQRExpr
        Left = 189
        Top = 0
        Width = 43
        Height = 16
        Color = clWhite
        ParentColor = False
        TabOrder = 1
        Size.Values = (
          42.333333333333340000
          500.000000000000000000
          0.000000000000000000
          113.770833333333300000)
        AutoSize = False
        ResetAfterPrint = True
        Expression = 'SUM(QueryOrders.amount)'
        FontSize = 10
      end
    end
    object PageFooterBand1: TQRBand
      Left = 38
      Top = 737
      Width = 718
      Height = 19
      Color = clWhite
      ParentColor = False
      TabOrder = 7
      BevelOuter = bvNone
      Size.Values = (
        50.000000000000000000
        1900.000000000000000000)
      BandType = rbPageFooter
      object PageFooterBand1Text: TQRLabel
        Left = 0
        Top = 0
        Width = 24
        Height = 16
        Color = clWhite
        ParentColor = False
        TabOrder = 0
        Size.Values = (
          42.333333333333340000
          0.000000000000000000
          0.000000000000000000
          63.500000000000000000)
        Caption = 'стр.'
        FontSize = 10
      end
      object PageNo: TQRExpr
        Left = 189
        Top = 0
        Width = 93
        Height = 16
        Color = clWhite
        ParentColor = False
        TabOrder = 1
        Size.Values = (
          42.333333333333340000
          500.000000000000000000
          0.000000000000000000
          246.062500000000000000)
        AutoSize = False
        Expression = 'PAGENUMBER'
        FontSize = 10
      end
    end
  end
end
)";

}   // namespace

TEST(QRStoredLayout, ReadGeneratedAndWrittenBack)
{
  RegisterLayoutForm();
  TADOConnection Db(nullptr);
  OpenTestConnection(Db);

  auto Form = std::make_unique<TLayoutForm>(nullptr, 0);
  const String Text = QString::fromUtf8(LayoutText);
  ReadComponentFromText(Text, Form.get());
  auto* Report = dynamic_cast<TQRReport*>(Form->FindComponent(QStringLiteral("Report1")));
  auto* Orders = dynamic_cast<TADOQuery*>(Form->FindComponent(QStringLiteral("QueryOrders")));
  auto* Lines = dynamic_cast<TADOQuery*>(Form->FindComponent(QStringLiteral("QueryLines")));
  ASSERT_TRUE(Report && Orders && Lines);
  EXPECT_EQ(Report->DataSet(), Orders);
  EXPECT_EQ(Report->PrinterSettings()->Copies, 2);
  EXPECT_EQ(Report->PrinterSettings()->MemoryLimit, 250000);
  EXPECT_EQ(Report->PreviewInitialState(), wsMaximized);
  EXPECT_EQ(Report->Functions()->IndexOf(QStringLiteral("TOTAL")), 3);
  for (TADOQuery* Q : std::vector<TADOQuery*>{Orders, Lines}) {
    Q->SetConnection(&Db);
    Q->Open();
  }

  Report->Prepare();
  ASSERT_NE(Report->QRPrinter(), nullptr);
  const auto Pages = DumpPages(*Report->QRPrinter());
  // The footer of the last page stays away (Options without LastPageFooter);
  // each customer's total counts its own orders only.
  EXPECT_EQ(PagesAsText(Pages),
            "Заказы Альфа 1 позиции: болт гайка конец стр. 1"
            " | 2 позиции: болт гайка конец итого 120,5 Бета стр. 2"
            " | 3 позиции: болт гайка конец итого 5,25");
  EXPECT_EQ(Form->StartedPages, (std::vector<Integer>{1, 2, 3}));

  for (TADOQuery* Q : std::vector<TADOQuery*>{Orders, Lines}) {
    Q->Close();
    Q->SetConnection(nullptr);
  }
  EXPECT_EQ(WriteComponentToText(Form.get()).toStdString(), Text.toStdString());
}

// A control that does not size itself keeps the width and place its form
// stores, in pixels and as lengths.
TEST(QRStoredLayout, AControlKeepsItsStoredBounds)
{
  RegisterLayoutForm();
  for (const char* AutoSize : {"True", "False"}) {
    SCOPED_TRACE(AutoSize);
    auto Form = std::make_unique<TLayoutForm>(nullptr, 0);
    ReadComponentFromText(QString::fromUtf8(R"(object LayoutForm: TLayoutForm
  object Report1: TQRReport
    object Title: TQRBand
      BandType = rbTitle
      object Total: TQRExpr
        Left = 189
        Top = 0
        Width = 43
        Height = 16
        Size.Values = (
          42.333333333333340000
          500.000000000000000000
          0.000000000000000000
          113.770833333333300000)
        AutoSize = )") + QString::fromLatin1(AutoSize) + QStringLiteral(R"(
        Expression = 'SUM(QueryOrders.amount)'
      end
    end
  end
end
)"), Form.get());
    auto* Total = dynamic_cast<TQRExpr*>(Form->FindComponent(QStringLiteral("Total")));
    ASSERT_NE(Total, nullptr);
    EXPECT_EQ(Total->Width(), 43);
    EXPECT_EQ(Total->Left(), 189);
    EXPECT_DOUBLE_EQ(double(Total->Size()->GetValue(1)), 50.0);   // mm
    EXPECT_NEAR(double(Total->Size()->GetValue(3)), 11.377, 0.001);
  }
}
