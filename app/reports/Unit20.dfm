object Form20: TForm20
  Left = 0
  Top = 0
  Caption = 'Детальный отчет по рабочим (печать)'
  ClientHeight = 400
  ClientWidth = 600
  Font.Charset = DEFAULT_CHARSET
  Font.Height = -11
  Font.Name = 'Tahoma'
  OnCreate = FormCreate
  TextHeight = 13
  object w_Report: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'data1'
        DataType = ftDateTime
      end
      item
        Name = 'data2'
        DataType = ftDateTime
      end>
    SQL.Strings = (
      'select workers.fio, inventory_items.marka, vid_oper.vid, oper.naimen, smena.color,'
      'sum(smena.kol_vo) as kolvo, sum(smena.brak) as brk, sum((smena.kol_vo-smena.brak)*smena.cena) as summa,'
      'sum(smena.prize*(smena.kol_vo-smena.brak)*smena.cena/100) as s_prize'
      'from accounts_dep.smena, accounts_dep.workers, accounts_dep.inventory_items, accounts_dep.oper, accounts_dep.vid_oper'
      'where smena.w_id=workers.id and smena.i_id=inventory_items.id and smena.o_id=oper.id and oper.vid=vid_oper.id'
      'and smena.data>=:data1 and smena.data<:data2'
      'group by workers.fio, inventory_items.marka, vid_oper.vid, oper.naimen, smena.color'
      'order by workers.fio, inventory_items.marka, vid_oper.vid, smena.color')
  end
  object Report1: TQRReport
    Font.Height = -11
    Font.Name = 'Arial'
    ParentFont = False
    Page.PaperSize = A4
    Page.Values = (
      100.000000000000000000
      2970.000000000000000000
      100.000000000000000000
      2100.000000000000000000
      100.000000000000000000
      100.000000000000000000
      0.000000000000000000)
    Options = [FirstPageHeader, LastPageFooter]
    ReportTitle = 'Детальный отчет по рабочим'
    PrevInitialZoom = qrZoom100
    Units = Native
    DataSet = w_Report
    object ColumnHeaderBand1: TQRBand
      Size.Values = (
        110.000000000000000000
        1900.000000000000000000)
      BandType = rbColumnHeader
      object QRLabel1: TQRLabel
        Size.Values = (
          40.000000000000000000
          0.000000000000000000
          5.000000000000000000
          1900.000000000000000000)
        Caption = 'QRLabel1'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelMarka: TQRLabel
        Size.Values = (
          40.000000000000000000
          0.000000000000000000
          60.000000000000000000
          380.000000000000000000)
        Caption = 'Марка'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelOper: TQRLabel
        Size.Values = (
          40.000000000000000000
          390.000000000000000000
          60.000000000000000000
          380.000000000000000000)
        Caption = 'Операция'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelQty: TQRLabel
        Size.Values = (
          40.000000000000000000
          1040.000000000000000000
          60.000000000000000000
          200.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        Caption = 'Количество'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelBrk: TQRLabel
        Size.Values = (
          40.000000000000000000
          1250.000000000000000000
          60.000000000000000000
          150.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        Caption = 'Брак'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelSum: TQRLabel
        Size.Values = (
          40.000000000000000000
          1410.000000000000000000
          60.000000000000000000
          240.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        Caption = 'Сумма'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelPrize: TQRLabel
        Size.Values = (
          40.000000000000000000
          1660.000000000000000000
          60.000000000000000000
          240.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        Caption = 'Премия'
        Font.Style = [fsBold]
        ParentFont = False
      end
    end
    object QRGroupFio: TQRGroup
      Size.Values = (
        55.000000000000000000
        1900.000000000000000000)
      Expression = 'w_Report.fio'
      FooterBand = QRBandFioFooter
      Master = Report1
      object QRDBTextFio: TQRDBText
        Size.Values = (
          40.000000000000000000
          0.000000000000000000
          5.000000000000000000
          1200.000000000000000000)
        AutoSize = False
        DataSet = w_Report
        DataField = 'fio'
        Font.Style = [fsBold]
        ParentFont = False
      end
    end
    object DetailBand1: TQRBand
      Size.Values = (
        50.000000000000000000
        1900.000000000000000000)
      BandType = rbDetail
      object QRDBTextMarka: TQRDBText
        Size.Values = (
          40.000000000000000000
          0.000000000000000000
          5.000000000000000000
          380.000000000000000000)
        AutoSize = False
        DataSet = w_Report
        DataField = 'marka'
      end
      object QRDBTextVid: TQRDBText
        Size.Values = (
          40.000000000000000000
          390.000000000000000000
          5.000000000000000000
          300.000000000000000000)
        AutoSize = False
        DataSet = w_Report
        DataField = 'vid'
      end
      object QRExprColor: TQRExpr
        Size.Values = (
          40.000000000000000000
          690.000000000000000000
          5.000000000000000000
          170.000000000000000000)
        AutoSize = False
        Alignment = taLeftJustify
        Expression = 'if(color>0,if(color=1,'' (грунт)'','' (RAL: ''+STR(color)+'')''),'' '')'
      end
      object QRExprKind: TQRExpr
        Size.Values = (
          40.000000000000000000
          860.000000000000000000
          5.000000000000000000
          180.000000000000000000)
        AutoSize = False
        Alignment = taLeftJustify
        Expression = 'IF(naimen=0,''ГП'',''Заг.'')'
      end
      object QRDBTextKolvo: TQRDBText
        Size.Values = (
          40.000000000000000000
          1040.000000000000000000
          5.000000000000000000
          200.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        DataSet = w_Report
        DataField = 'kolvo'
        Mask = '#0.000'
      end
      object QRDBTextBrk: TQRDBText
        Size.Values = (
          40.000000000000000000
          1250.000000000000000000
          5.000000000000000000
          150.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        DataSet = w_Report
        DataField = 'brk'
      end
      object QRDBTextSumma: TQRDBText
        Size.Values = (
          40.000000000000000000
          1410.000000000000000000
          5.000000000000000000
          240.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        DataSet = w_Report
        DataField = 'summa'
        Mask = '#0.00'
      end
      object QRDBTextPrize: TQRDBText
        Size.Values = (
          40.000000000000000000
          1660.000000000000000000
          5.000000000000000000
          240.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        DataSet = w_Report
        DataField = 's_prize'
        Mask = '#0.00'
      end
    end
    object QRBandFioFooter: TQRBand
      Size.Values = (
        60.000000000000000000
        1900.000000000000000000)
      BandType = rbGroupFooter
      object QRLabelFioTotal: TQRLabel
        Size.Values = (
          40.000000000000000000
          390.000000000000000000
          5.000000000000000000
          300.000000000000000000)
        Caption = 'Итого:'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRExprFioKolvo: TQRExpr
        Size.Values = (
          40.000000000000000000
          1040.000000000000000000
          5.000000000000000000
          200.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        ResetAfterPrint = True
        Expression = 'sum(kolvo)'
        Mask = '#0.000'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRExprFioBrk: TQRExpr
        Size.Values = (
          40.000000000000000000
          1250.000000000000000000
          5.000000000000000000
          150.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        ResetAfterPrint = True
        Expression = 'sum(brk)'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRExprFioSumma: TQRExpr
        Size.Values = (
          40.000000000000000000
          1410.000000000000000000
          5.000000000000000000
          240.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        ResetAfterPrint = True
        Expression = 'sum(summa)'
        Mask = '#0.00'
        Font.Style = [fsBold]
        ParentFont = False
      end
    end
    object SummaryBand1: TQRBand
      Size.Values = (
        120.000000000000000000
        1900.000000000000000000)
      BandType = rbSummary
      object QRLabelTotal: TQRLabel
        Size.Values = (
          40.000000000000000000
          390.000000000000000000
          5.000000000000000000
          300.000000000000000000)
        Caption = 'Итог:'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRExprKolvo: TQRExpr
        Size.Values = (
          40.000000000000000000
          1040.000000000000000000
          5.000000000000000000
          200.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        Expression = 'sum(kolvo)'
        Mask = '#0.000'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRExprBrk: TQRExpr
        Size.Values = (
          40.000000000000000000
          1250.000000000000000000
          5.000000000000000000
          150.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        Expression = 'sum(brk)'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRExprSumma: TQRExpr
        Size.Values = (
          40.000000000000000000
          1410.000000000000000000
          5.000000000000000000
          240.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        Expression = 'sum(summa)'
        Mask = '#0.00'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRExprPrize: TQRExpr
        Size.Values = (
          40.000000000000000000
          1660.000000000000000000
          5.000000000000000000
          240.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        Expression = 'sum(s_prize)'
        Mask = '#0.00'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelAll: TQRLabel
        Size.Values = (
          40.000000000000000000
          1000.000000000000000000
          60.000000000000000000
          400.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        Caption = 'С премией:'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRExprAll: TQRExpr
        Size.Values = (
          40.000000000000000000
          1410.000000000000000000
          60.000000000000000000
          490.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        Expression = 'sum(summa)+sum(s_prize)'
        Mask = '#0.00'
        Font.Style = [fsBold]
        ParentFont = False
      end
    end
    object PageFooterBand1: TQRBand
      Size.Values = (
        60.000000000000000000
        1900.000000000000000000)
      BandType = rbPageFooter
      object QRLabelPage: TQRLabel
        Size.Values = (
          40.000000000000000000
          1500.000000000000000000
          5.000000000000000000
          200.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        Caption = 'Страница'
      end
      object QRExprPage: TQRExpr
        Size.Values = (
          40.000000000000000000
          1710.000000000000000000
          5.000000000000000000
          190.000000000000000000)
        AutoSize = False
        Alignment = taLeftJustify
        Expression = 'PAGENUMBER'
      end
    end
  end
end
