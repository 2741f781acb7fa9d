object Form38: TForm38
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Ведение спецификаций (38)'
  ClientHeight = 460
  ClientWidth = 720
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poDesktopCenter
  OnCreate = FormCreate
  TextHeight = 13
  object GroupBox1: TGroupBox
    Left = 0
    Top = 0
    Width = 720
    Height = 76
    Align = alTop
    Caption = 'Приходный ордер'
    TabOrder = 0
    object Label1: TLabel
      Left = 12
      Top = 22
      Width = 60
      Height = 13
      Caption = 'Номер:'
    end
    object DBEditEh1: TDBEditEh
      Left = 96
      Top = 18
      Width = 80
      Height = 21
      DataField = 'id'
      DataSource = Form37.DataSource1
      Enabled = False
      ReadOnly = True
      TabOrder = 0
    end
    object Label2: TLabel
      Left = 196
      Top = 22
      Width = 40
      Height = 13
      Caption = 'Дата:'
    end
    object DBEditEh2: TDBEditEh
      Left = 244
      Top = 18
      Width = 100
      Height = 21
      DataField = 'date_in'
      DataSource = Form37.DataSource1
      Enabled = False
      ReadOnly = True
      TabOrder = 1
    end
    object Label3: TLabel
      Left = 12
      Top = 50
      Width = 80
      Height = 13
      Caption = 'Контрагент:'
    end
    object DBEditEh3: TDBEditEh
      Left = 96
      Top = 46
      Width = 300
      Height = 21
      DataField = 'jp_caption'
      DataSource = Form37.DataSource1
      Enabled = False
      ReadOnly = True
      TabOrder = 2
    end
    object Label4: TLabel
      Left = 410
      Top = 50
      Width = 50
      Height = 13
      Caption = 'Склад:'
    end
    object DBEditEh4: TDBEditEh
      Left = 464
      Top = 46
      Width = 240
      Height = 21
      DataField = 'dep_caption'
      DataSource = Form37.DataSource1
      Enabled = False
      ReadOnly = True
      TabOrder = 3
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
    DataSource = DataSource1
    IndicatorOptions = []
    OnDblClick = DBGridEh1DblClick
    OnGetCellParams = DBGridEh1GetCellParams
    Columns = <
      item
        FieldName = 'marka'
        Title.Alignment = taCenter
        Title.Caption = 'ТМЦ'
        Title.Font.Style = [fsBold]
        Width = 260
      end
      item
        FieldName = 'cnt_gds'
        Title.Alignment = taCenter
        Title.Caption = 'Кол-во'
        Title.Font.Style = [fsBold]
        Width = 80
      end
      item
        FieldName = 'msm_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Ед. изм.'
        Title.Font.Style = [fsBold]
        Width = 60
      end
      item
        FieldName = 'price'
        Title.Alignment = taCenter
        Title.Caption = 'Цена'
        Title.Font.Style = [fsBold]
        Width = 90
      end
      item
        FieldName = 'summa'
        Title.Alignment = taCenter
        Title.Caption = 'Сумма'
        Title.Font.Style = [fsBold]
        Width = 100
      end
      item
        FieldName = 'plus'
        Font.Style = [fsBold]
        Title.Alignment = taCenter
        Title.Caption = ''
        Title.Font.Style = [fsBold]
        Width = 19
      end>
  end
  object Panel1: TPanel
    Left = 0
    Top = 424
    Width = 720
    Height = 36
    Align = alBottom
    TabOrder = 1
    object Button1: TButton
      Left = 8
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Добавить'
      TabOrder = 0
      OnClick = Button1Click
    end
    object Button2: TButton
      Left = 104
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Изменить'
      Visible = False
      TabOrder = 1
      OnClick = Button2Click
    end
    object Button3: TButton
      Left = 200
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Удалить'
      TabOrder = 2
      OnClick = Button3Click
    end
    object Button6: TButton
      Left = 296
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Заявка'
      Default = True
      TabOrder = 3
      OnClick = Button6Click
    end
    object Button4: TButton
      Left = 622
      Top = 6
      Width = 90
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      Caption = 'Выход'
      ModalResult = 2
      TabOrder = 4
      OnClick = Button4Click
    end
  end
  object DataSource1: TDataSource
    DataSet = spec_in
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
      'select ii.marka, si.*, (si.price*si.cnt_gds) as summa, m.s_identification as msm_caption, '
      'case when si.accept then ''ok'' else ''no'' end as plus '
      'from stk_stocks.spec_in si, cmn_inventory_items.inventory_items ii, cmn_msm.msm m'
      'where si.id_gds = ii.id and si.id_msm = m.id and si.id_stock_in = :id_stock_in'
      'order by ii.marka')
  end
end
