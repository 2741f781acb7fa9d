object Form53: TForm53
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Приход готовой продукци (53)'
  ClientHeight = 470
  ClientWidth = 760
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poDesktopCenter
  OnCreate = FormCreate
  OnActivate = FormActivate
  OnClose = FormClose
  TextHeight = 13
  object GroupBox1: TGroupBox
    Left = 0
    Top = 0
    Width = 760
    Height = 76
    Align = alTop
    Caption = 'Приходный ордер'
    TabOrder = 0
    object Label1: TLabel
      Left = 12
      Top = 22
      Width = 90
      Height = 13
      Caption = 'Подразделение:'
    end
    object DBEditEh1: TDBEditEh
      Left = 110
      Top = 18
      Width = 300
      Height = 21
      DataField = 'jp_caption'
      DataSource = Form51.DataSource1
      Enabled = False
      ReadOnly = True
      TabOrder = 0
    end
    object Label2: TLabel
      Left = 430
      Top = 22
      Width = 40
      Height = 13
      Caption = 'Дата:'
    end
    object DBEditEh2: TDBEditEh
      Left = 480
      Top = 18
      Width = 100
      Height = 21
      DataField = 'date_in'
      DataSource = Form51.DataSource1
      Enabled = False
      ReadOnly = True
      TabOrder = 1
    end
    object Label3: TLabel
      Left = 12
      Top = 50
      Width = 90
      Height = 13
      Caption = 'Склад отгрузки:'
    end
    object DBEditEh3: TDBEditEh
      Left = 110
      Top = 46
      Width = 300
      Height = 21
      DataField = 'dep_caption'
      DataSource = Form51.DataSource1
      Enabled = False
      ReadOnly = True
      TabOrder = 2
    end
  end
  object DBGridEh1: TDBGridEh
    Left = 0
    Top = 76
    Width = 0
    Height = 0
    Align = alClient
    TabOrder = 2
    Options = [dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgCancelOnExit]
    DataSource = DS_app_spec_in
    IndicatorOptions = []
    OnDblClick = DBGridEh1DblClick
    Columns = <
      item
        FieldName = 'marka'
        Title.Alignment = taCenter
        Title.Caption = 'Продукция'
        Title.Font.Style = [fsBold]
        Width = 240
      end
      item
        FieldName = 'done'
        Title.Alignment = taCenter
        Title.Caption = 'Кол-во'
        Title.Font.Style = [fsBold]
        Width = 70
      end
      item
        FieldName = 'ral_s_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Краска'
        Title.Font.Style = [fsBold]
        Width = 140
      end
      item
        FieldName = 'job_price_s'
        Title.Alignment = taCenter
        Title.Caption = 'Работа (р.)'
        Title.Font.Style = [fsBold]
        Width = 90
      end
      item
        FieldName = 'id_app_doc'
        Title.Alignment = taCenter
        Title.Caption = 'Заявка'
        Title.Font.Style = [fsBold]
        Width = 60
      end
      item
        FieldName = 'plus'
        Font.Style = [fsBold]
        Title.Alignment = taCenter
        Title.Caption = ''
        Title.Font.Style = [fsBold]
        Width = 29
      end>
  end
  object DBGridEh2: TDBGridEh
    Left = 0
    Top = 76
    Width = 0
    Height = 0
    Align = alClient
    TabOrder = 3
    Options = [dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgCancelOnExit]
    DataSource = DS_spec_in
    IndicatorOptions = []
    Columns = <
      item
        FieldName = 'marka'
        Title.Alignment = taCenter
        Title.Caption = 'Продукция'
        Title.Font.Style = [fsBold]
        Width = 240
      end
      item
        FieldName = 'cnt_gds'
        Title.Alignment = taCenter
        Title.Caption = 'Кол-во'
        Title.Font.Style = [fsBold]
        Width = 70
      end
      item
        FieldName = 'msm_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Ед. изм.'
        Title.Font.Style = [fsBold]
        Width = 60
      end
      item
        FieldName = 'one_price'
        Title.Alignment = taCenter
        Title.Caption = 'Цена'
        Title.Font.Style = [fsBold]
        Width = 90
      end
      item
        FieldName = 'price'
        Title.Alignment = taCenter
        Title.Caption = 'Сумма'
        Title.Font.Style = [fsBold]
        Width = 100
      end
      item
        FieldName = 'id_app_doc'
        Title.Alignment = taCenter
        Title.Caption = 'Заявка'
        Title.Font.Style = [fsBold]
        Width = 60
      end>
  end
  object Panel1: TPanel
    Left = 0
    Top = 434
    Width = 760
    Height = 36
    Align = alBottom
    TabOrder = 1
    object Button1: TButton
      Left = 8
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Принять'
      TabOrder = 0
      OnClick = DBGridEh1DblClick
    end
    object Button2: TButton
      Left = 104
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Принять все'
      TabOrder = 1
      OnClick = Button2Click
    end
    object Button3: TButton
      Left = 200
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Сохранить'
      TabOrder = 2
      OnClick = Button3Click
    end
    object Button4: TButton
      Left = 662
      Top = 6
      Width = 90
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      Caption = 'Отмена'
      TabOrder = 3
      OnClick = Button4Click
    end
  end
  object DS_app_spec_in: TDataSource
    DataSet = app_spec_in
  end
  object DS_spec_in: TDataSource
    DataSet = spec_in
  end
  object app_spec_in: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    LockType = ltReadOnly
    SQL.Strings = (
      'select as2.*, ii.marka, ii2.marka as ral_s_caption, '
      '(select sum(s.cena*s.kol_vo)::t_money from accounts_dep.smena s where s.i_id=as2.id_ii and s.id_doc_item=as2.id)::t_money as job_price_s, '
      '(as2.job_price + as2.gds_price)::t_money as one_price, case when as2.accept_stock=1 then ''ok'' else ''no'' end as plus'
      'from mnf_app.app_spec as2 join cmn_inventory_items.inventory_items ii on ii.id=as2.id_ii'
      'left join cmn_inventory_items.inventory_items ii2 on ii2.id = as2.id_ral'
      'where as2.state = 3 and as2.accept_stock<>2 '
      'order by ii.marka, id_app_doc')
  end
  object spec_in: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    LockType = ltReadOnly
    Parameters = <
      item
        Name = 'id_stock_in'
        DataType = ftInteger
      end>
    SQL.Strings = (
      'select ii.marka, si.*, (si.price/si.cnt_gds)::t_money as one_price, m.s_identification as msm_caption, as2.id_app_doc, '
      'case when si.accept then ''ok'' else ''no'' end as plus '
      'from stk_stocks.spec_in si join cmn_inventory_items.inventory_items ii on si.id_gds = ii.id'
      'join mnf_app.app_spec as2 on as2.id = si.id_app_spec left join cmn_msm.msm m on si.id_msm = m.id'
      'where si.id_stock_in = :id_stock_in order by ii.marka')
  end
end
