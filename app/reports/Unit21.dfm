object Form21: TForm21
  Left = 0
  Top = 0
  Caption = 'Детальный отчет по продукции (печать)'
  ClientHeight = 400
  ClientWidth = 600
  Font.Charset = DEFAULT_CHARSET
  Font.Height = -11
  Font.Name = 'Tahoma'
  OnCreate = FormCreate
  TextHeight = 13
  object i_Report: TADOQuery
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
      'select n.s_caption as nom, ii.marka, ot.s_caption as vid, o.id_state::smallint as naimen, s.color,'
      'sum(s.kol_vo) as kolvo, sum(s.brak) as brk, sum((s.kol_vo-s.brak)*s.cena) as summa,'
      'round(sum((s.kol_vo-s.brak)*ii.massa), 3) as mass'
      'from accounts_dep.smena s'
      'join cmn_inventory_items.inventory_items ii on ii.id = s.i_id'
      'join cmn_inventory_items.nomenclature n on n.id = ii.id_nom'
      'join mnf_operation.operation o on o.id = s.o_id'
      'join mnf_operation.operation_type ot on ot.id = o.id_type'
      'where s.data>=:data1 and s.data<:data2'
      'group by n.s_caption, ii.marka, ot.s_caption, o.id_state, s.color'
      'order by n.s_caption, ii.marka, ot.s_caption, s.color')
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
    ReportTitle = 'Детальный отчет по продукции'
    PrevInitialZoom = qrZoom100
    Units = Native
    DataSet = i_Report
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
        Caption = 'Кол-во'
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
      object QRLabelMass: TQRLabel
        Size.Values = (
          40.000000000000000000
          1660.000000000000000000
          60.000000000000000000
          240.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        Caption = 'Коробки'
        Font.Style = [fsBold]
        ParentFont = False
      end
    end
    object QRGroupNom: TQRGroup
      Size.Values = (
        55.000000000000000000
        1900.000000000000000000)
      Expression = 'i_Report.nom'
      FooterBand = QRBandNomFooter
      Master = Report1
      object QRDBTextNom: TQRDBText
        Size.Values = (
          40.000000000000000000
          0.000000000000000000
          5.000000000000000000
          1200.000000000000000000)
        AutoSize = False
        DataSet = i_Report
        DataField = 'nom'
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
        DataSet = i_Report
        DataField = 'marka'
      end
      object QRDBTextVid: TQRDBText
        Size.Values = (
          40.000000000000000000
          390.000000000000000000
          5.000000000000000000
          300.000000000000000000)
        AutoSize = False
        DataSet = i_Report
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
        DataSet = i_Report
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
        DataSet = i_Report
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
        DataSet = i_Report
        DataField = 'summa'
        Mask = '#0.00'
      end
      object QRDBTextMass: TQRDBText
        Size.Values = (
          40.000000000000000000
          1660.000000000000000000
          5.000000000000000000
          240.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        DataSet = i_Report
        DataField = 'mass'
        Mask = '#0.000'
      end
    end
    object QRBandNomFooter: TQRBand
      Size.Values = (
        60.000000000000000000
        1900.000000000000000000)
      BandType = rbGroupFooter
      object QRExprNomText: TQRLabel
        Size.Values = (
          40.000000000000000000
          390.000000000000000000
          5.000000000000000000
          300.000000000000000000)
        Caption = 'Итого:'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRExprNomKolvo: TQRExpr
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
      object QRExprNomBrk: TQRExpr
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
      object QRExprNomSumma: TQRExpr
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
      object QRExprNomMass: TQRExpr
        Size.Values = (
          40.000000000000000000
          1660.000000000000000000
          5.000000000000000000
          240.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        ResetAfterPrint = True
        Expression = 'sum(mass)'
        Mask = '#0.000'
        Font.Style = [fsBold]
        ParentFont = False
      end
    end
    object SummaryBand1: TQRBand
      Size.Values = (
        60.000000000000000000
        1900.000000000000000000)
      BandType = rbSummary
      object QRExprAllText: TQRLabel
        Size.Values = (
          40.000000000000000000
          390.000000000000000000
          5.000000000000000000
          300.000000000000000000)
        Caption = 'Итог:'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRExprAllKolvo: TQRExpr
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
      object QRExprAllBrk: TQRExpr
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
      object QRExprAllSumma: TQRExpr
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
      object QRExprAllMass: TQRExpr
        Size.Values = (
          40.000000000000000000
          1660.000000000000000000
          5.000000000000000000
          240.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        Expression = 'sum(mass)'
        Mask = '#0.000'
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
