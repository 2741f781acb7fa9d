object Form52: TForm52
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Готовая продукция'
  ClientHeight = 440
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
        FieldName = 'marka'
        Title.Alignment = taCenter
        Title.Caption = 'Продукция'
        Title.Font.Style = [fsBold]
        Width = 300
      end
      item
        FieldName = 'cnt_gds'
        Title.Alignment = taCenter
        Title.Caption = 'Кол-во'
        Title.Font.Style = [fsBold]
        Width = 80
      end
      item
        FieldName = 'price'
        Title.Alignment = taCenter
        Title.Caption = 'Себестоимость'
        Title.Font.Style = [fsBold]
        Width = 100
      end>
  end
  object Panel1: TPanel
    Left = 0
    Top = 404
    Width = 720
    Height = 36
    Align = alBottom
    TabOrder = 0
    object Button1: TButton
      Left = 8
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Отгрузить'
      TabOrder = 0
    end
    object Button2: TButton
      Left = 104
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Изменить'
      TabOrder = 1
    end
    object Button3: TButton
      Left = 200
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Удалить'
      TabOrder = 2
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
      TabOrder = 3
    end
  end
  object DataSource1: TDataSource
    DataSet = spec_in
  end
  object spec_in: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    LockType = ltReadOnly
    SQL.Strings = (
      'select si.*, ii.marka from stk_stocks.spec_in si '
      'join cmn_inventory_items.inventory_items ii on ii.id = si.id_gds '
      'where si.id_app_spec is not null order by si.id')
  end
end
