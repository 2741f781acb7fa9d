object Form59: TForm59
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Потребность ТМЦ (59)'
  ClientHeight = 420
  ClientWidth = 640
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poDesktopCenter
  OnCreate = FormCreate
  TextHeight = 13
  object DBGridEh1: TDBGridEh
    Left = 0
    Top = 0
    Width = 640
    Height = 384
    Align = alClient
    TabOrder = 1
    Options = [dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgCancelOnExit]
    DataSource = DataSource1
    IndicatorOptions = []
    OnGetCellParams = DBGridEh1GetCellParams
    Columns = <
      item
        FieldName = 'marka'
        Title.Alignment = taCenter
        Title.Caption = 'ТМЦ'
        Title.Font.Style = [fsBold]
        Width = 280
      end
      item
        FieldName = 'all_gds_need'
        Title.Alignment = taCenter
        Title.Caption = 'Общая потреб.'
        Title.Font.Style = [fsBold]
        Width = 110
      end
      item
        FieldName = 'gds_stk'
        Title.Alignment = taCenter
        Title.Caption = 'На складах'
        Title.Font.Style = [fsBold]
        Width = 110
      end
      item
        FieldName = 'gds_need'
        Title.Alignment = taCenter
        Title.Caption = 'Купить'
        Title.Font.Style = [fsBold]
        Width = 110
      end>
  end
  object Panel1: TPanel
    Left = 0
    Top = 384
    Width = 640
    Height = 36
    Align = alBottom
    TabOrder = 0
    object Button1: TButton
      Left = 8
      Top = 6
      Width = 110
      Height = 25
      Caption = 'Новая заявка'
      Default = True
      TabOrder = 0
    end
    object Button4: TButton
      Left = 542
      Top = 6
      Width = 90
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      Caption = 'Выход'
      ModalResult = 2
      TabOrder = 1
    end
  end
  object DataSource1: TDataSource
    DataSet = gds_needed
  end
  object gds_needed: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    LockType = ltReadOnly
    SQL.Strings = (
      'select sum(as2.cnt*ii.massa) as all_gds_need, greatest(sum(as2.cnt*ii.massa)- (case (select sum(s.count - s.reserve) as sum_cnt from stk_stocks.stock s where s.id_ii = as2.id_gds) isnull when true then 0 else (select sum(s.count - s.reserve) as sum_cnt from stk_stocks.stock s where s.id_ii = as2.id_gds) end), 0) as gds_need, ii2.marka, as2.id_gds,'
      'case (select sum(s.count - s.reserve) as sum_cnt from stk_stocks.stock s where s.id_ii = as2.id_gds) isnull when true then 0 else (select sum(s.count - s.reserve) as sum_cnt from stk_stocks.stock s where s.id_ii = as2.id_gds) end as gds_stk'
      'from mnf_app.app_spec as2, cmn_inventory_items.inventory_items ii, cmn_inventory_items.inventory_items ii2'
      'where ii.id=as2.id_ii and ii2.id=as2.id_gds and ii2.id_type = 0 and as2.accept=false'
      'group by ii2.marka, as2.id_gds')
  end
end
