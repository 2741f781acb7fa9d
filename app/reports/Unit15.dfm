object Form15: TForm15
  Left = 0
  Top = 0
  Caption = 'Табель по времени (печать)'
  ClientHeight = 400
  ClientWidth = 600
  Font.Charset = DEFAULT_CHARSET
  Font.Height = -11
  Font.Name = 'Tahoma'
  OnCreate = FormCreate
  TextHeight = 13
  object H_Tabel: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'mnth'
        DataType = ftInteger
      end
      item
        Name = 'yea'
        DataType = ftInteger
      end>
    SQL.Strings = (
      'select p.s_caption as fio,'
      'sum(h.d1) as sd1, sum(h.d2) as sd2, sum(h.d3) as sd3, sum(h.d4) as sd4, sum(h.d5) as sd5, sum(h.d6) as sd6, sum(h.d7) as sd7, sum(h.d8) as sd8,'
      'sum(h.d9) as sd9, sum(h.d10) as sd10, sum(h.d11) as sd11, sum(h.d12) as sd12, sum(h.d13) as sd13, sum(h.d14) as sd14, sum(h.d15) as sd15, sum(h.d16) as sd16,'
      'sum(h.d17) as sd17, sum(h.d18) as sd18, sum(h.d19) as sd19, sum(h.d20) as sd20, sum(h.d21) as sd21, sum(h.d22) as sd22, sum(h.d23) as sd23, sum(h.d24) as sd24,'
      'sum(h.d25) as sd25, sum(h.d26) as sd26, sum(h.d27) as sd27, sum(h.d28) as sd28, sum(h.d29) as sd29, sum(h.d30) as sd30, sum(h.d31) as sd31'
      'from accounts_dep.h_tabel h, cmn_contractor.person p'
      'where h.w_id = p.id and h.month = :mnth and h.year = :yea'
      'group by p.s_caption order by p.s_caption')
  end
  object Report1: TQRReport
    Font.Height = -11
    Font.Name = 'Arial'
    ParentFont = False
    Page.Orientation = poLandscape
    Page.PaperSize = A4
    Page.Values = (
      100.000000000000000000
      2100.000000000000000000
      100.000000000000000000
      2970.000000000000000000
      100.000000000000000000
      100.000000000000000000
      0.000000000000000000)
    Options = [FirstPageHeader, LastPageFooter]
    ReportTitle = 'Табель по времени'
    PrevInitialZoom = qrZoom100
    Units = Native
    DataSet = H_Tabel
    object ColumnHeaderBand1: TQRBand
      Size.Values = (
        110.000000000000000000
        2770.000000000000000000)
      BandType = rbColumnHeader
      object QRLabel2: TQRLabel
        Size.Values = (
          40.000000000000000000
          0.000000000000000000
          5.000000000000000000
          300.000000000000000000)
        Caption = 'Данные за:'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel1: TQRLabel
        Size.Values = (
          40.000000000000000000
          310.000000000000000000
          5.000000000000000000
          1200.000000000000000000)
        Caption = 'QRLabel1'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelFio: TQRLabel
        Size.Values = (
          40.000000000000000000
          0.000000000000000000
          55.000000000000000000
          550.000000000000000000)
        Caption = 'Фамилия И. О.'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD1: TQRLabel
        Size.Values = (
          40.000000000000000000
          560.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '1'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD2: TQRLabel
        Size.Values = (
          40.000000000000000000
          625.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '2'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD3: TQRLabel
        Size.Values = (
          40.000000000000000000
          690.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '3'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD4: TQRLabel
        Size.Values = (
          40.000000000000000000
          755.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '4'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD5: TQRLabel
        Size.Values = (
          40.000000000000000000
          820.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '5'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD6: TQRLabel
        Size.Values = (
          40.000000000000000000
          885.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '6'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD7: TQRLabel
        Size.Values = (
          40.000000000000000000
          950.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '7'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD8: TQRLabel
        Size.Values = (
          40.000000000000000000
          1015.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '8'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD9: TQRLabel
        Size.Values = (
          40.000000000000000000
          1080.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '9'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD10: TQRLabel
        Size.Values = (
          40.000000000000000000
          1145.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '10'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD11: TQRLabel
        Size.Values = (
          40.000000000000000000
          1210.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '11'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD12: TQRLabel
        Size.Values = (
          40.000000000000000000
          1275.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '12'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD13: TQRLabel
        Size.Values = (
          40.000000000000000000
          1340.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '13'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD14: TQRLabel
        Size.Values = (
          40.000000000000000000
          1405.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '14'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD15: TQRLabel
        Size.Values = (
          40.000000000000000000
          1470.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '15'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD16: TQRLabel
        Size.Values = (
          40.000000000000000000
          1535.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '16'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD17: TQRLabel
        Size.Values = (
          40.000000000000000000
          1600.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '17'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD18: TQRLabel
        Size.Values = (
          40.000000000000000000
          1665.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '18'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD19: TQRLabel
        Size.Values = (
          40.000000000000000000
          1730.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '19'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD20: TQRLabel
        Size.Values = (
          40.000000000000000000
          1795.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '20'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD21: TQRLabel
        Size.Values = (
          40.000000000000000000
          1860.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '21'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD22: TQRLabel
        Size.Values = (
          40.000000000000000000
          1925.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '22'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD23: TQRLabel
        Size.Values = (
          40.000000000000000000
          1990.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '23'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD24: TQRLabel
        Size.Values = (
          40.000000000000000000
          2055.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '24'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD25: TQRLabel
        Size.Values = (
          40.000000000000000000
          2120.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '25'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD26: TQRLabel
        Size.Values = (
          40.000000000000000000
          2185.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '26'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD27: TQRLabel
        Size.Values = (
          40.000000000000000000
          2250.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '27'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD28: TQRLabel
        Size.Values = (
          40.000000000000000000
          2315.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '28'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD29: TQRLabel
        Size.Values = (
          40.000000000000000000
          2380.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '29'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD30: TQRLabel
        Size.Values = (
          40.000000000000000000
          2445.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '30'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelD31: TQRLabel
        Size.Values = (
          40.000000000000000000
          2510.000000000000000000
          55.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        Caption = '31'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelSum: TQRLabel
        Size.Values = (
          40.000000000000000000
          2585.000000000000000000
          55.000000000000000000
          150.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        Caption = 'Итого'
        Font.Style = [fsBold]
        ParentFont = False
      end
    end
    object DetailBand1: TQRBand
      Size.Values = (
        50.000000000000000000
        2770.000000000000000000)
      BandType = rbDetail
      object QRDBTextFio: TQRDBText
        Size.Values = (
          40.000000000000000000
          0.000000000000000000
          5.000000000000000000
          550.000000000000000000)
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'fio'
      end
      object QRDBTextD1: TQRDBText
        Size.Values = (
          40.000000000000000000
          560.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd1'
      end
      object QRDBTextD2: TQRDBText
        Size.Values = (
          40.000000000000000000
          625.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd2'
      end
      object QRDBTextD3: TQRDBText
        Size.Values = (
          40.000000000000000000
          690.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd3'
      end
      object QRDBTextD4: TQRDBText
        Size.Values = (
          40.000000000000000000
          755.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd4'
      end
      object QRDBTextD5: TQRDBText
        Size.Values = (
          40.000000000000000000
          820.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd5'
      end
      object QRDBTextD6: TQRDBText
        Size.Values = (
          40.000000000000000000
          885.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd6'
      end
      object QRDBTextD7: TQRDBText
        Size.Values = (
          40.000000000000000000
          950.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd7'
      end
      object QRDBTextD8: TQRDBText
        Size.Values = (
          40.000000000000000000
          1015.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd8'
      end
      object QRDBTextD9: TQRDBText
        Size.Values = (
          40.000000000000000000
          1080.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd9'
      end
      object QRDBTextD10: TQRDBText
        Size.Values = (
          40.000000000000000000
          1145.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd10'
      end
      object QRDBTextD11: TQRDBText
        Size.Values = (
          40.000000000000000000
          1210.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd11'
      end
      object QRDBTextD12: TQRDBText
        Size.Values = (
          40.000000000000000000
          1275.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd12'
      end
      object QRDBTextD13: TQRDBText
        Size.Values = (
          40.000000000000000000
          1340.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd13'
      end
      object QRDBTextD14: TQRDBText
        Size.Values = (
          40.000000000000000000
          1405.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd14'
      end
      object QRDBTextD15: TQRDBText
        Size.Values = (
          40.000000000000000000
          1470.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd15'
      end
      object QRDBTextD16: TQRDBText
        Size.Values = (
          40.000000000000000000
          1535.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd16'
      end
      object QRDBTextD17: TQRDBText
        Size.Values = (
          40.000000000000000000
          1600.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd17'
      end
      object QRDBTextD18: TQRDBText
        Size.Values = (
          40.000000000000000000
          1665.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd18'
      end
      object QRDBTextD19: TQRDBText
        Size.Values = (
          40.000000000000000000
          1730.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd19'
      end
      object QRDBTextD20: TQRDBText
        Size.Values = (
          40.000000000000000000
          1795.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd20'
      end
      object QRDBTextD21: TQRDBText
        Size.Values = (
          40.000000000000000000
          1860.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd21'
      end
      object QRDBTextD22: TQRDBText
        Size.Values = (
          40.000000000000000000
          1925.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd22'
      end
      object QRDBTextD23: TQRDBText
        Size.Values = (
          40.000000000000000000
          1990.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd23'
      end
      object QRDBTextD24: TQRDBText
        Size.Values = (
          40.000000000000000000
          2055.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd24'
      end
      object QRDBTextD25: TQRDBText
        Size.Values = (
          40.000000000000000000
          2120.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd25'
      end
      object QRDBTextD26: TQRDBText
        Size.Values = (
          40.000000000000000000
          2185.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd26'
      end
      object QRDBTextD27: TQRDBText
        Size.Values = (
          40.000000000000000000
          2250.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd27'
      end
      object QRDBTextD28: TQRDBText
        Size.Values = (
          40.000000000000000000
          2315.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd28'
      end
      object QRDBTextD29: TQRDBText
        Size.Values = (
          40.000000000000000000
          2380.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd29'
      end
      object QRDBTextD30: TQRDBText
        Size.Values = (
          40.000000000000000000
          2445.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd30'
      end
      object QRDBTextD31: TQRDBText
        Size.Values = (
          40.000000000000000000
          2510.000000000000000000
          5.000000000000000000
          60.000000000000000000)
        AutoSize = False
        Alignment = taCenter
        DataSet = H_Tabel
        DataField = 'sd31'
      end
      object QRExprSum: TQRExpr
        Size.Values = (
          40.000000000000000000
          2585.000000000000000000
          5.000000000000000000
          150.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        Expression = 'sd1+sd2+sd3+sd4+sd5+sd6+sd7+sd8+sd9+sd10+sd11+sd12+sd13+sd14+sd15+sd16+sd17+sd18+sd19+sd20+sd21+sd22+sd23+sd24+sd25+sd26+sd27+sd28+sd29+sd30+sd31'
        Font.Style = [fsBold]
        ParentFont = False
      end
    end
    object PageFooterBand1: TQRBand
      Size.Values = (
        60.000000000000000000
        2770.000000000000000000)
      BandType = rbPageFooter
      object QRLabelPage: TQRLabel
        Size.Values = (
          40.000000000000000000
          2370.000000000000000000
          5.000000000000000000
          200.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        Caption = 'Страница'
      end
      object QRExprPage: TQRExpr
        Size.Values = (
          40.000000000000000000
          2580.000000000000000000
          5.000000000000000000
          190.000000000000000000)
        AutoSize = False
        Alignment = taLeftJustify
        Expression = 'PAGENUMBER'
      end
    end
  end
end
