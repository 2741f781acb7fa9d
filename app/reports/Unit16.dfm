object Form16: TForm16
  Left = 0
  Top = 0
  Caption = 'Отчет по рабочим (печать)'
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
      'select workers.fio, inventory_items.nom, oper.naimen, vid_oper.vid, smena.color,'
      'sum(smena.kol_vo-smena.brak) as kolvo, sum((smena.kol_vo-smena.brak)*smena.cena) as summa'
      'from accounts_dep.smena, accounts_dep.workers, accounts_dep.inventory_items, accounts_dep.oper, accounts_dep.vid_oper'
      'where smena.w_id=workers.id and smena.i_id=inventory_items.id and smena.o_id=oper.id and oper.vid=vid_oper.id'
      'and smena.data>=:data1 and smena.data<:data2'
      'group by workers.fio, inventory_items.nom, oper.naimen, vid_oper.vid, smena.color'
      'order by workers.fio, inventory_items.nom, vid_oper.vid, smena.color')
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
    ReportTitle = 'Отчет по рабочим'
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
        Caption = 'Выработка рабочих'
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
      object QRLabelKind: TQRLabel
        Size.Values = (
          40.000000000000000000
          100.000000000000000000
          60.000000000000000000
          400.000000000000000000)
        Caption = 'Вид продукции'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelOper: TQRLabel
        Size.Values = (
          40.000000000000000000
          520.000000000000000000
          60.000000000000000000
          600.000000000000000000)
        Caption = 'Операция'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabelQty: TQRLabel
        Size.Values = (
          40.000000000000000000
          1330.000000000000000000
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
    object QRGroupFio: TQRGroup
      Size.Values = (
        55.000000000000000000
        1900.000000000000000000)
      Expression = 't_Report.fio'
      FooterBand = QRBandFioFooter
      Master = Report1
      object QRDBTextFio: TQRDBText
        Size.Values = (
          40.000000000000000000
          0.000000000000000000
          5.000000000000000000
          1200.000000000000000000)
        AutoSize = False
        DataSet = t_Report
        DataField = 'fio'
        Font.Style = [fsBold]
        ParentFont = False
      end
    end
    object QRGroupNom: TQRGroup
      Size.Values = (
        50.000000000000000000
        1900.000000000000000000)
      Expression = 't_Report.nom'
      FooterBand = QRBandNomFooter
      Master = Report1
      object QRDBTextNom: TQRDBText
        Size.Values = (
          40.000000000000000000
          50.000000000000000000
          5.000000000000000000
          1200.000000000000000000)
        AutoSize = False
        DataSet = t_Report
        DataField = 'nom'
      end
    end
    object DetailBand1: TQRBand
      Size.Values = (
        50.000000000000000000
        1900.000000000000000000)
      BandType = rbDetail
      object QRExprKind: TQRExpr
        Size.Values = (
          40.000000000000000000
          100.000000000000000000
          5.000000000000000000
          400.000000000000000000)
        AutoSize = False
        Alignment = taLeftJustify
        Expression = 'IF(naimen=0,''Готовая продукция'',''Заготовки'')'
      end
      object QRDBTextVid: TQRDBText
        Size.Values = (
          40.000000000000000000
          520.000000000000000000
          5.000000000000000000
          500.000000000000000000)
        AutoSize = False
        DataSet = t_Report
        DataField = 'vid'
      end
      object QRExprColor: TQRExpr
        Size.Values = (
          40.000000000000000000
          1020.000000000000000000
          5.000000000000000000
          300.000000000000000000)
        AutoSize = False
        Alignment = taLeftJustify
        Expression = 'if(color>0,if(color=1,'' (грунт)'','' (RAL: ''+STR(color)+'')''),'' '')'
      end
      object QRDBTextKolvo: TQRDBText
        Size.Values = (
          40.000000000000000000
          1330.000000000000000000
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
    object QRBandNomFooter: TQRBand
      Size.Values = (
        50.000000000000000000
        1900.000000000000000000)
      BandType = rbGroupFooter
      object QRExprNomKolvo: TQRExpr
        Size.Values = (
          40.000000000000000000
          1330.000000000000000000
          5.000000000000000000
          250.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        ResetAfterPrint = True
        Expression = 'sum(kolvo)'
        Mask = '#0.000'
      end
      object QRExprNomSumma: TQRExpr
        Size.Values = (
          40.000000000000000000
          1620.000000000000000000
          5.000000000000000000
          280.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        ResetAfterPrint = True
        Expression = 'sum(summa)'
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
          1000.000000000000000000
          5.000000000000000000
          300.000000000000000000)
        Caption = 'Итого:'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRExprFioSumma: TQRExpr
        Size.Values = (
          40.000000000000000000
          1620.000000000000000000
          5.000000000000000000
          280.000000000000000000)
        AutoSize = False
        Alignment = taRightJustify
        ResetAfterPrint = True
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
