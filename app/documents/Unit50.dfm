object Form50: TForm50
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Склад ГП (50)'
  ClientHeight = 440
  ClientWidth = 860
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
    Width = 0
    Height = 0
    Align = alClient
    TabOrder = 1
    Options = [dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgCancelOnExit]
    DataSource = DataSource1
    IndicatorOptions = []
    Columns = <
      item
        FieldName = 'ii_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Продукция'
        Title.Font.Style = [fsBold]
        Width = 240
      end
      item
        FieldName = 'd_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Склад'
        Title.Font.Style = [fsBold]
        Width = 130
      end
      item
        FieldName = 'count'
        Title.Alignment = taCenter
        Title.Caption = 'Кол-во'
        Title.Font.Style = [fsBold]
        Width = 70
      end
      item
        FieldName = 'reserve'
        Title.Alignment = taCenter
        Title.Caption = 'Резерв'
        Title.Font.Style = [fsBold]
        Width = 70
      end
      item
        FieldName = 'balance'
        Title.Alignment = taCenter
        Title.Caption = 'Остаток'
        Title.Font.Style = [fsBold]
        Width = 70
      end
      item
        FieldName = 'price'
        Title.Alignment = taCenter
        Title.Caption = 'Себестоимость'
        Title.Font.Style = [fsBold]
        Width = 100
      end
      item
        FieldName = 'gds_price'
        Title.Alignment = taCenter
        Title.Caption = 'МТР'
        Title.Font.Style = [fsBold]
        Width = 70
      end
      item
        FieldName = 'job_price'
        Title.Alignment = taCenter
        Title.Caption = 'Работа'
        Title.Font.Style = [fsBold]
        Width = 70
      end>
  end
  object Panel1: TPanel
    Left = 0
    Top = 404
    Width = 860
    Height = 36
    Align = alBottom
    TabOrder = 0
    object Button1: TButton
      Left = 8
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Приход'
      TabOrder = 0
      OnClick = Button1Click
    end
    object Button2: TButton
      Left = 104
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Перемещение'
      TabOrder = 1
    end
    object Button3: TButton
      Left = 200
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Отгрузка'
      TabOrder = 2
    end
    object Button4: TButton
      Left = 762
      Top = 6
      Width = 90
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      Caption = 'Выход'
      TabOrder = 3
      OnClick = Button4Click
    end
    object Edit1: TEdit
      Left = 300
      Top = 8
      Width = 160
      Height = 21
      TabOrder = 4
    end
  end
  object DataSource1: TDataSource
    DataSet = stock
  end
  object stock: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    LockType = ltReadOnly
    SQL.Strings = (
      'select s.*, (s.count - s.reserve) as balance, ii.marka as ii_caption, d.s_caption d_caption '
      'from stk_stocks.stock s, cmn_inventory_items.inventory_items ii, '
      'cmn_department.department d '
      'where s.id_ii = ii.id and s.id_stock =d.id and s.count>0 and (d."type" =0 or d."type" =1)')
  end
end
