object Form17: TForm17
  Left = 0
  Top = 0
  Caption = 'Отчет по продукции (печать)'
  ClientHeight = 400
  ClientWidth = 600
  Font.Charset = DEFAULT_CHARSET
  Font.Height = -11
  Font.Name = 'Tahoma'
  OnCreate = FormCreate
  TextHeight = 13
  object t_Report: TADOQuery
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
      'select sum(smena.kol_vo-smena.brak) as kolvo, vid_oper.vid, inventory_items.nom, oper.naimen, color,'
      'round((inventory_items.massa*sum(smena.kol_vo-smena.brak))::numeric, 2) as mass,'
      'sum((smena.kol_vo-smena.brak)*smena.cena) as summa'
      'from accounts_dep.smena,accounts_dep.inventory_items,accounts_dep.vid_oper, accounts_dep.oper'
      'where inventory_items.id=smena.i_id and vid_oper.id=oper.vid and oper.id=smena.o_id'
      'and smena.data<:data2 and smena.data>=:data1'
      'group by inventory_items.nom,color, oper.naimen, vid_oper.vid, inventory_items.massa'
      'order by inventory_items.nom, vid_oper.vid, color')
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
    ReportTitle = 'Отчет по продукции'
    PrevInitialZoom = qrZoom100
    Units = Native
    DataSet = t_Report
    object TitleBand1: TQRBand
      Size.Values = (
        70.000000000000000000
        1900.000000000000000000)
      BandType = rbTitle
      object QRLabelTitle: TQRLabel
        Size.Values = (
          40.000000000000000000
          0.000000000000000000
          5.000000000000000000
          900.000000000000000000)
        Caption = 'Выпуск продукции'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRExprDate: TQRExpr
        Size.Values = (
          40.000000000000000000
          1400.000000000000000000
          5.000000000000000000
          500.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        Expression = 'DATE'
      end
    end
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
      object QRLabelNom: TQRLabel
        Size.Values = (
          40.000000000000000000
          0.000000000000000000
          60.000000000000000000
          500.000000000000000000)
        Caption = 'Наименование'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelOper: TQRLabel
        Size.Values = (
          40.000000000000000000
          510.000000000000000000
          60.000000000000000000
          500.000000000000000000)
        Caption = 'Операция'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelMass: TQRLabel
        Size.Values = (
          40.000000000000000000
          1100.000000000000000000
          60.000000000000000000
          250.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        Caption = 'Коробки'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelQty: TQRLabel
        Size.Values = (
          40.000000000000000000
          1360.000000000000000000
          60.000000000000000000
          250.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        Caption = 'Количество'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelSum: TQRLabel
        Size.Values = (
          40.000000000000000000
          1620.000000000000000000
          60.000000000000000000
          280.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        Caption = 'Сумма'
        Font.Style = [fsBold]
        ParentFont = False
      end
    end
    object DetailBand1: TQRBand
      Size.Values = (
        50.000000000000000000
        1900.000000000000000000)
      BandType = rbDetail
      object QRDBTextNom: TQRDBText
        Size.Values = (
          40.000000000000000000
          0.000000000000000000
          5.000000000000000000
          500.000000000000000000)
        AutoSize = False
        DataSet = t_Report
        DataField = 'nom'
      end
      object QRDBTextVid: TQRDBText
        Size.Values = (
          40.000000000000000000
          510.000000000000000000
          5.000000000000000000
          330.000000000000000000)
        AutoSize = False
        DataSet = t_Report
        DataField = 'vid'
      end
      object QRExprColor: TQRExpr
        Size.Values = (
          40.000000000000000000
          840.000000000000000000
          5.000000000000000000
          250.000000000000000000)
        AutoSize = False
        Alignment = taLeftJustify
        Expression = 'if(color>0,if(color=1,'' (грунт)'','' (RAL: ''+STR(color)+'')''),'' '')'
      end
      object QRDBTextMass: TQRDBText
        Size.Values = (
          40.000000000000000000
          1100.000000000000000000
          5.000000000000000000
          250.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        DataSet = t_Report
        DataField = 'mass'
        Mask = '#0.000'
      end
      object QRDBTextKolvo: TQRDBText
        Size.Values = (
          40.000000000000000000
          1360.000000000000000000
          5.000000000000000000
          250.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        DataSet = t_Report
        DataField = 'kolvo'
        Mask = '#0.000'
      end
      object QRDBTextSumma: TQRDBText
        Size.Values = (
          40.000000000000000000
          1620.000000000000000000
          5.000000000000000000
          280.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        DataSet = t_Report
        DataField = 'summa'
        Mask = '#0.00'
      end
    end
    object SummaryBand1: TQRBand
      Size.Values = (
        60.000000000000000000
        1900.000000000000000000)
      BandType = rbSummary
      object QRLabelTotal: TQRLabel
        Size.Values = (
          40.000000000000000000
          510.000000000000000000
          5.000000000000000000
          300.000000000000000000)
        Caption = 'Итого:'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRExprMass: TQRExpr
        Size.Values = (
          40.000000000000000000
          1100.000000000000000000
          5.000000000000000000
          250.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        Expression = 'sum(mass)'
        Mask = '#0.000'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRExprKolvo: TQRExpr
        Size.Values = (
          40.000000000000000000
          1360.000000000000000000
          5.000000000000000000
          250.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        Expression = 'sum(kolvo)'
        Mask = '#0.000'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRExprSumma: TQRExpr
        Size.Values = (
          40.000000000000000000
          1620.000000000000000000
          5.000000000000000000
          280.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        Expression = 'sum(summa)'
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
