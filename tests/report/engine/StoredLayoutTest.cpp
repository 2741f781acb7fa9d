// StoredLayoutTest.cpp: report layouts read from their form description
// (links between bands, datasets, settings of the report and its preview,
// events, grids, check boxes, child bands and rich text), generated over the
// server, previewed and written back to the same text.
#include "report/engine/QRCtrls.h"
#include "report/engine/QRPCtrls.h"
#include "report/engine/QRPrev.h"
#include "report/engine/QRReport.h"
#include "report/engine/QRRichText.h"

#include "tests/platform/gui/GuiTestSupport.h"
#include "tests/report/engine/PageDump.h"
#include "tests/report/engine/ReportTestSupport.h"

#include "platform/data/ADODB.h"
#include "platform/gui/Forms.h"

#include <QDir>
#include <QImage>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The form class both layouts name in their first line. It has no fields for the controls on it,
// so its handlers find them by name, and it records what they saw for the tests to compare once
// the report has been generated.
class TLayoutForm : public TForm {
  VELMORA_CLASS(TLayoutForm)
public:
  using TForm::TForm;
  // Bound by the line "OnStartPage = Report1StartPage" in LayoutText. Each call appends the page
  // number, so a page started twice or out of order shows up in the recorded list.
  void Report1StartPage(TCustomQRReport* Sender) { StartedPages.push_back(Sender->PageNumber()); }
  // The detail's grid and check box show the current machine.
  void DetailBandBeforePrint(TQRCustomBand*, bool&)
  {
    // The lookup is repeated for each detail record, because the reader creates these components
    // from the text and the form keeps no pointers to them.
    auto* Items = dynamic_cast<TDataSet*>(FindComponent(QStringLiteral("QueryItems")));
    auto* Grid = dynamic_cast<TQRPGrid*>(FindComponent(QStringLiteral("QtyGrid")));
    auto* Box = dynamic_cast<TQRPCheckBox*>(FindComponent(QStringLiteral("InService")));
    // A missing or differently typed component leaves nothing recorded, so CheckedShown comes out
    // shorter than the test expects.
    if (!Items || !Grid || !Box)
      return;
    // The first index is the column: the layout gives the grid one row and two columns, so (0, 0)
    // holds the fixed heading and (1, 0) the quantity of the current record. In the page dump this
    // gives "кол-во 2" for the first machine.
    Grid->Cells(0, 0)->Caption = QStringLiteral("кол-во");
    Grid->Cells(1, 0)->Caption = Items->FieldByName(QStringLiteral("qty"))->AsString();
    Box->SetChecked(Items->FieldByName(QStringLiteral("in_service"))->AsBoolean());
    // Read back from the control instead of the field, so the list also proves that the check box
    // took the value.
    CheckedShown.push_back(Box->Checked());
  }
  // Page numbers in the order in which the pages were started.
  std::vector<Integer> StartedPages;
  // State of the check box for each detail record, in record order.
  std::vector<bool> CheckedShown;
};

// Runs for each TStoredLayout that is built, several times in one test process, so the
// registrations have to bear being repeated.
void RegisterLayoutForm()
{
  RegisterGuiClasses();
  RegisterADOClasses();
  RegisterQRCtrlsClasses();
  RegisterQRRichTextClasses();
  // The class and handler names here must match the spelling in the layout texts, since the text
  // refers to the form and its events by these strings alone.
  RegisterClassInfo<TLayoutForm, TForm>("TLayoutForm")
      .Handler("Report1StartPage", &TLayoutForm::Report1StartPage)
      .Handler("DetailBandBeforePrint", &TLayoutForm::DetailBandBeforePrint);
}

// A layout read into a new form, its queries opened on the test server and
// closed again before the form is written back.
struct TStoredLayout {
  // Form already exists when this body runs, because its member initializer comes first. The text
  // is read into that object rather than into a new one.
  explicit TStoredLayout(const String& Text)
  {
    // Has to come before the reading, which can only create components and bind events whose names
    // are known by then.
    RegisterLayoutForm();
    ReadComponentFromText(Text, Form.get());
    // Stays null when the text has no Report1 or it is of another class; the tests that use Report
    // assert on it first.
    Report = dynamic_cast<TQRReport*>(Form->FindComponent(QStringLiteral("Report1")));
  }
  // Gives null both for an unknown name and for a component that is not a T. T may be a base
  // class: the plant test looks up DetailBand as a TQRCustomBand.
  template <class T>
  T* Find(const char* Name) const
  {
    return dynamic_cast<T*>(Form->FindComponent(QString::fromLatin1(Name)));
  }
  // Collects the queries from the form's own component list, so a layout with any number of them
  // is opened and closed without naming them here.
  std::vector<TADOQuery*> Queries() const
  {
    std::vector<TADOQuery*> Found;
    for (Integer I = 0; I < Form->ComponentCount(); ++I)
      if (auto* Q = dynamic_cast<TADOQuery*>(Form->Components(I)))
        Found.push_back(Q);
    return Found;
  }
  // Must run before Prepare. The layout texts name no connection, so each query gets the test
  // connection here before it is opened.
  void OpenQueries()
  {
    OpenTestConnection(Db);
    for (TADOQuery* Q : Queries()) {
      Q->SetConnection(&Db);
      Q->Open();
    }
  }
  // Undoes OpenQueries so that the form can be written back as it was read: the layout has neither
  // an open query nor a connection, and either one left behind could appear in the written text.
  void CloseQueries()
  {
    for (TADOQuery* Q : Queries()) {
      Q->Close();
      Q->SetConnection(nullptr);
    }
  }

  // Declared before Form and therefore destroyed after it: when an assertion leaves a test early,
  // the queries on the form still point at this connection while they are torn down.
  TADOConnection Db{nullptr};
  std::unique_ptr<TLayoutForm> Form = std::make_unique<TLayoutForm>(nullptr, 0);
  // Points into Form, which owns the report; it must not be deleted here.
  TQRReport* Report = nullptr;
};

// Orders grouped by customer with a total per customer, each order with its
// lines between a header and a footer band, a page footer but not on the
// last page.
const char* const LayoutText = R"(object LayoutForm: TLayoutForm
  Left = 0
  Top = 0
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Orientation = 0
  Font.Pitch = fpDefault
  Font.Style = []
  Font.Quality = fqDefault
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
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Orientation = 0
    Font.Pitch = fpDefault
    Font.Style = []
    Font.Quality = fqDefault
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


// Machines grouped by shop with the quantity per shop (a report function that
// sums), each machine with a grid of its quantity, a check box for its
// service, a child band shown only for more than one piece and its parts in
// a sub-detail; the summary carries a rich text note.
const char* const PlantLayoutText = R"(object LayoutForm: TLayoutForm
  object QueryItems: TADOQuery
    SQL.Strings = (
      'select * from (values (1, '#39'Цех 1'#39', '#39'Станок'#39', 2, true),'
      ' (2, '#39'Цех 1'#39', '#39'Пресс'#39', 1, false),'
      ' (3, '#39'Цех 2'#39', '#39'Котёл'#39', 4, true))'
      ' as t(id, shop, name, qty, in_service) order by id')
  end
  object QueryParts: TADOQuery
    SQL.Strings = (
      'select * from (values ('#39'вал'#39'), ('#39'шкив'#39')) as t(part) order by part')
  end
  object Report1: TQRReport
    Font.Height = -13
    Font.Name = 'Arial'
    Page.PaperSize = A4
    Page.Values = (
      100.000000000000000000
      2970.000000000000000000
      100.000000000000000000
      2100.000000000000000000
      100.000000000000000000
      100.000000000000000000
      0.000000000000000000)
    ReportTitle = 'Equipment'
    Functions.Strings = (
      'PAGENUMBER'
      'COLUMNNUMBER'
      'REPORTTITLE'
      'SHOPQTY')
    Functions.DATA = (
      '0'
      '0'
      #39#39
      'SUM(QueryItems.qty)')
    Units = Native
    DataSet = QueryItems
    object TitleBand1: TQRBand
      Size.Values = (
        60.000000000000000000
        1900.000000000000000000)
      BandType = rbTitle
      object Title: TQRLabel
        Size.Values = (
          42.000000000000000000
          0.000000000000000000
          0.000000000000000000
          300.000000000000000000)
        Caption = 'Оборудование'
      end
    end
    object ShopGroup: TQRGroup
      Size.Values = (
        60.000000000000000000
        1900.000000000000000000)
      Expression = 'QueryItems.shop'
      FooterBand = ShopFooter
      Master = Report1
      object Shop: TQRDBText
        Size.Values = (
          42.000000000000000000
          0.000000000000000000
          0.000000000000000000
          300.000000000000000000)
        DataSet = QueryItems
        DataField = 'shop'
      end
    end
    object DetailBand: TQRBand
      Size.Values = (
        120.000000000000000000
        1900.000000000000000000)
      BandType = rbDetail
      BeforePrint = DetailBandBeforePrint
      object MachineName: TQRDBText
        Size.Values = (
          42.000000000000000000
          0.000000000000000000
          0.000000000000000000
          300.000000000000000000)
        DataSet = QueryItems
        DataField = 'name'
      end
      object QtyGrid: TQRPGrid
        Size.Values = (
          60.000000000000000000
          500.000000000000000000
          0.000000000000000000
          400.000000000000000000)
        Rows = 1
        Columns = 2
      end
      object InService: TQRPCheckBox
        Size.Values = (
          45.000000000000000000
          1000.000000000000000000
          0.000000000000000000
          45.000000000000000000)
        CheckmarkType = cmHook
      end
    end
    object ManyChild: TQRPChildBand
      Size.Values = (
        50.000000000000000000
        1900.000000000000000000)
      ParentBand = DetailBand
      Expression = 'QueryItems.qty > 1'
      object Many: TQRLabel
        Size.Values = (
          42.000000000000000000
          500.000000000000000000
          0.000000000000000000
          300.000000000000000000)
        Caption = 'много'
      end
    end
    object Parts: TQRSubDetail
      Size.Values = (
        50.000000000000000000
        1900.000000000000000000)
      DataSet = QueryParts
      Master = Report1
      object Part: TQRDBText
        Size.Values = (
          42.000000000000000000
          100.000000000000000000
          0.000000000000000000
          300.000000000000000000)
        DataSet = QueryParts
        DataField = 'part'
      end
    end
    object ShopFooter: TQRBand
      Size.Values = (
        60.000000000000000000
        1900.000000000000000000)
      BandType = rbGroupFooter
      object ShopTotalText: TQRLabel
        Size.Values = (
          42.000000000000000000
          0.000000000000000000
          0.000000000000000000
          300.000000000000000000)
        Caption = 'итого'
      end
      object ShopTotal: TQRExpr
        Size.Values = (
          42.000000000000000000
          500.000000000000000000
          0.000000000000000000
          300.000000000000000000)
        ResetAfterPrint = True
        Expression = 'SHOPQTY'
      end
    end
    object SummaryBand: TQRBand
      Size.Values = (
        100.000000000000000000
        1900.000000000000000000)
      BandType = rbSummary
      object AllTotal: TQRExpr
        Size.Values = (
          42.000000000000000000
          0.000000000000000000
          0.000000000000000000
          300.000000000000000000)
        Expression = 'SUM(QueryItems.qty)'
      end
      object Notes: TQRCustomRichText
        Size.Values = (
          50.000000000000000000
          500.000000000000000000
          0.000000000000000000
          1200.000000000000000000)
        AutoStretch = True
      end
    end
    object PageFooterBand1: TQRBand
      Size.Values = (
        60.000000000000000000
        1900.000000000000000000)
      BandType = rbPageFooter
      object PageNo: TQRExpr
        Size.Values = (
          42.000000000000000000
          0.000000000000000000
          0.000000000000000000
          300.000000000000000000)
        Expression = 'PAGENUMBER'
      end
    end
  end
end
)";

}   // namespace

// Takes one layout through its whole life: read, checked for its links and settings, generated
// from live queries, closed and written out again. The written text must equal the text read, so
// generating the report may not leave a trace in any stored property.
TEST(QRStoredLayout, ReadGeneratedAndWrittenBack)
{
  // The captions and the SQL hold Cyrillic letters, so the literal is decoded as UTF-8.
  const String Text = QString::fromUtf8(LayoutText);
  TStoredLayout L(Text);
  auto* Orders = L.Find<TADOQuery>("QueryOrders");
  auto* Lines = L.Find<TADOQuery>("QueryLines");
  TQRReport* Report = L.Report;
  ASSERT_TRUE(Report && Orders && Lines);
  // The text stores only the name QueryOrders; equality with the found query shows that the name
  // was turned into a pointer to that very component.
  EXPECT_EQ(Report->DataSet(), Orders);
  EXPECT_EQ(Report->PrinterSettings()->Copies, 2);
  EXPECT_EQ(Report->PrinterSettings()->MemoryLimit, 250000);
  EXPECT_EQ(Report->PreviewInitialState(), wsMaximized);
  // TOTAL is the fourth entry of Functions.Strings, hence index 3. Its formula stands at the same
  // position in Functions.DATA, so the two lists have to keep the same order.
  EXPECT_EQ(Report->Functions()->IndexOf(QStringLiteral("TOTAL")), 3);
  L.OpenQueries();

  Report->Prepare();
  ASSERT_NE(Report->QRPrinter(), nullptr);
  // The page breaks follow from the band heights. A page has 297 - 10 - 10 = 277 mm, and an order
  // takes 80 + 5 + 2 * 80 + 5 = 250 mm with its lines, header and footer. Page 1 holds title,
  // group header, order 1 and page footer, 265 mm, so the next 80 mm detail moves on. Page 2 holds
  // order 2, the total 100.5 + 20 = 120.5, the header of the next customer and the page footer,
  // again 265 mm, which pushes order 3 to page 3.
  const auto Pages = DumpPages(*Report->QRPrinter());
  // The footer of the last page stays away (Options without LastPageFooter);
  // each customer's total counts its own orders only.
  EXPECT_EQ(PagesAsText(Pages),
            "Заказы Альфа 1 позиции: болт гайка конец стр. 1"
            " | 2 позиции: болт гайка конец итого 120,5 Бета стр. 2"
            " | 3 позиции: болт гайка конец итого 5,25");
  // Filled by the handler the text names, so this fails if the event was not bound as well as when
  // a page start is missed or repeated.
  EXPECT_EQ(L.Form->StartedPages, (std::vector<Integer>{1, 2, 3}));

  // Needed before the writing: the comparison below allows no difference at all.
  L.CloseQueries();
  // The whole text is compared, including property order, the digits of the lengths and the places
  // where long strings are wrapped. A change to LayoutText must therefore be written just as the
  // writer would write it.
  EXPECT_EQ(WriteComponentToText(L.Form.get()).toStdString(), Text.toStdString());
}

// A control that does not size itself keeps the width and place its form
// stores, in pixels and as lengths.
TEST(QRStoredLayout, AControlKeepsItsStoredBounds)
{
  // Both settings must give the same bounds. The report is never prepared in this test, so what is
  // checked is the reading alone, before any printing could resize the control.
  for (const char* AutoSize : {"True", "False"}) {
    SCOPED_TRACE(AutoSize);
    // The value of AutoSize is spliced in between two raw literals. The second one begins with a
    // line break, which ends the "AutoSize = " line.
    TStoredLayout L(QString::fromUtf8(R"(object LayoutForm: TLayoutForm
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
)"));
    auto* Total = L.Find<TQRExpr>("Total");
    ASSERT_NE(Total, nullptr);
    // Width and Left are the stored pixels. At 96 pixels per inch 43 pixels are 43 * 25.4 / 96 =
    // 11.377 mm, which agrees with the stored length of 113.77 tenths of a millimetre.
    EXPECT_EQ(Total->Width(), 43);
    EXPECT_EQ(Total->Left(), 189);
    // Size.Values holds height, left, top and width in tenths of a millimetre, so index 1 is the
    // left edge: 500 gives 50 mm. The strict comparison matters, because a length worked out again
    // from the 189 pixels would be 189 * 25.4 / 96 = 50.006 mm and fail.
    EXPECT_DOUBLE_EQ(double(Total->Size()->GetValue(1)), 50.0);   // mm
    EXPECT_NEAR(double(Total->Size()->GetValue(3)), 11.377, 0.001);
  }
}

// The same RTF the rich edit stores: Cyrillic as Unicode escapes.
AnsiString RtfOf(const QString& Bold, const QString& Plain)
{
  const auto Escaped = [](const QString& T) {
    AnsiString R;
    for (QChar C : T)
      R += C.unicode() < 128 ? AnsiString(1, char(C.unicode())) : "\\u" + AnsiString::number(int(C.unicode())) + "?";
    return R;
  };
  // The blank after \b only ends the control word, but the one after the closing brace is text.
  // The plain part thus starts with a blank, which is why the expected page text has two blanks
  // between "Проверено" and "мастером". \fs counts half points, so 20 means 10 point.
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 {\\b " + Escaped(Bold) + "} " + Escaped(Plain) + "}";
}

// This test opens a preview window, so it runs on the GUI fixture, unlike the plain tests above.
class QRStoredPlantLayout : public gui_test::GuiTest {};

// Checks one generated report in three ways: by the texts on its page, by the ink of the grid and
// check box, which leave no text of their own to compare in full, and by a picture of the preview
// window.
TEST_F(QRStoredPlantLayout, GroupsSubDetailGridCheckBoxChildAndRichTextPreviewed)
{
  const String Text = QString::fromUtf8(PlantLayoutText);
  TStoredLayout L(Text);
  ASSERT_NE(L.Report, nullptr);
  auto* Notes = L.Find<TQRCustomRichText>("Notes");
  auto* Child = L.Find<TQRPChildBand>("ManyChild");
  auto* Grid = L.Find<TQRPGrid>("QtyGrid");
  // The check box is only looked up here to prove it exists; its handler finds it again by name
  // while the report runs.
  ASSERT_TRUE(Notes && Child && Grid && L.Find<TQRPCheckBox>("InService"));
  // Compared through the base class TQRCustomBand. Without this link the child band would have no
  // detail to follow.
  EXPECT_EQ(Child->ParentBand(), L.Find<TQRCustomBand>("DetailBand"));
  EXPECT_EQ(Grid->Columns(), 2);
  // The layout stores no text for Notes, so it is set here, and this must happen before Prepare.
  Notes->OwnRichEdit()->SetRtfText(RtfOf(QStringLiteral("Проверено"), QStringLiteral("мастером цеха")));
  L.OpenQueries();

  L.Report->Prepare();
  ASSERT_NE(L.Report->QRPrinter(), nullptr);
  const auto Pages = DumpPages(*L.Report->QRPrinter());
  // The bands add up to about 122 mm of the 277 mm available, so one page is enough. The checks
  // below index Pages[0] and rely on this assertion. In the expected text the shop totals are 2 +
  // 1 = 3 and 4, the summary gives 7, and the last 1 is the page number.
  ASSERT_EQ(Pages.size(), 1u);
  // Each shop's total counts its own machines; the child band follows only
  // the machines with more than one piece; the parts follow every machine.
  EXPECT_EQ(PagesAsText(Pages),
            "Оборудование Цех 1 Станок кол-во 2 много вал шкив Пресс кол-во 1 вал шкив итого 3"
            " Цех 2 Котёл кол-во 4 много вал шкив итого 4 7 Проверено  мастером цеха 1");
  // One entry for each machine in id order, equal to the in_service column. It is compared before
  // Preview is called, so the list holds the run of Prepare alone.
  EXPECT_EQ(L.Form->CheckedShown, (std::vector<bool>{true, false, true}));

  // Looked at: the stored page as a picture, with ink where the grid and the
  // ticked box stand and none right of the box on the unticked row.
  std::unique_ptr<TMetafile> Page = L.Report->QRPrinter()->GetPage(1);
  ASSERT_TRUE(Page);
  TBitmap Image(Page->Width(), Page->Height());
  // The page is painted over white because the metafile draws only its own marks; whatever the
  // bitmap held before could otherwise be counted as ink.
  Image.Canvas()->Brush()->SetColor(clWhite);
  Image.Canvas()->FillRect(TRect(0, 0, Page->Width(), Page->Height()));
  Image.Canvas()->Draw(0, 0, Page.get());
  // A deep copy, so the picture no longer depends on the bitmap it was taken from.
  const QImage Shot = Image.Image().copy();
  ASSERT_TRUE(Shot.save(gui_test::OutputPath(QStringLiteral("stored-layout-page1.png"))));
  // Counts dark pixels, those with a grey value below 128, in a rectangle given in millimetres of
  // the page. Edges are converted at 96 pixels per inch and cut down to whole pixels, with the far
  // edge left out: 60 to 100 mm covers columns 226 to 376. The rectangle must lie on the page,
  // since pixels outside the image cannot be read.
  const auto Ink = [&](double X0mm, double X1mm, double Y0mm, double Y1mm) {
    int Count = 0;
    for (int Y = int(Y0mm * 96 / 25.4); Y < int(Y1mm * 96 / 25.4); ++Y)
      for (int X = int(X0mm * 96 / 25.4); X < int(X1mm * 96 / 25.4); ++X)
        Count += qGray(Shot.pixel(X, Y)) < 128;
    return Count;
  };
  // Finds the height of a machine's row by its printed name. The name sits at the top of the
  // detail band, as do the grid and the box, so one value places all three. The first match
  // counts.
  const auto RowOf = [&](const char* Name) {
    for (const TPageText& T : Pages[0])
      if (T.Text == Name)
        return double(T.YMM);
    // Not a possible position on the page, so a missing name fails the check for Top > 0 in the
    // loop.
    return -100.0;
  };
  // Left margin 10 mm; the grid from 50 mm, the box from 100 mm.
  for (const char* Machine : {"Станок", "Пресс", "Котёл"}) {
    SCOPED_TRACE(Machine);
    const double Top = RowOf(Machine);
    // Leaves the test before a missing row would send Ink above the top edge of the image.
    ASSERT_GT(Top, 0);
    // The grid is 40 mm wide and 6 mm high, so it covers 60 to 100 mm across the page; the count
    // starts 1 mm above the row to take in its upper rule.
    EXPECT_GT(Ink(60, 100, Top - 1, Top + 6), 40) << "the grid's rules and cells";
    // The box is a 4.5 mm square from 110 mm on, so the area ends half a millimetre to its right.
    const int Box = Ink(110, 115, Top, Top + 4.5);
    // Converted to std::string because comparing two character pointers would compare addresses.
    // The unticked box still has its frame, so it is measured against the ticked box of the first
    // machine instead of against zero.
    if (std::string(Machine) == "Пресс")
      EXPECT_LT(Box, Ink(110, 115, RowOf("Станок"), RowOf("Станок") + 4.5)) << "no tick in the box";
    else
      EXPECT_GT(Box, 20) << "frame and tick";
  }

  // Previewed: the standard preview shows the finished report; its picture
  // is kept beside the page.
  QImage Window;
  // Filled by the timer while Preview is running and read afterwards. It stays null if the preview
  // was never caught.
  QTimer Looker;
  // Preview does not return until its window is closed, so the window has to be looked at and
  // closed from a timer. The timer fires repeatedly, and each call that finds the preview missing
  // or not ready simply waits for the next.
  QObject::connect(&Looker, &QTimer::timeout, [&] {
    auto* F = L.Report->QRPrinter()
                  ? dynamic_cast<TQRStandardPreview*>(L.Report->QRPrinter()->PreviewControl()) : nullptr;
    // An enabled Print button is taken as the sign that the preview is done with the report; a
    // picture taken earlier could show an unfinished window.
    if (!F || !F->Print->Enabled())
      return;
    // Stopped first, so that no later tick takes a second picture or closes the window again.
    Looker.stop();
    // The picture must be taken before Close, while the window is still there to be drawn.
    Window = F->Widget()->grab().toImage();
    F->Close();
  });
  // Starts the polling, every 50 ms, only once the preview is about to show. The lambdas hold
  // Looker and Window by reference, so both have to live until Preview returns.
  L.Report->OnPreviewShowing = [&](TObject*) { Looker.start(50); };
  L.Report->Preview();
  ASSERT_FALSE(Window.isNull());
  Window.save(gui_test::OutputPath(QStringLiteral("stored-layout-preview.png")));
  EXPECT_GT(Window.width(), 200);

  L.CloseQueries();
  // Only the number of objects is compared, not the text: this layout leaves out properties that
  // LayoutText spells out, such as Left and Top, and Notes has been given a text since it was
  // read.
  EXPECT_EQ(WriteComponentToText(L.Form.get()).count(QStringLiteral("object ")), Text.count(QStringLiteral("object ")))
      << "every control is written back";
}
