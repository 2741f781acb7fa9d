object Form36: TForm36
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Склад ТМЦ (36)'
  ClientHeight = 440
  ClientWidth = 760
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
        Title.Caption = 'ТМЦ'
        Title.Font.Style = [fsBold]
        Width = 260
      end
      item
        FieldName = 'count'
        Title.Alignment = taCenter
        Title.Caption = 'Кол-во'
        Title.Font.Style = [fsBold]
        Width = 80
      end
      item
        FieldName = 'reserve'
        Title.Alignment = taCenter
        Title.Caption = 'Резерв'
        Title.Font.Style = [fsBold]
        Width = 80
      end
      item
        FieldName = 'balance'
        Title.Alignment = taCenter
        Title.Caption = 'Остаток'
        Title.Font.Style = [fsBold]
        Width = 80
      end
      item
        FieldName = 'd_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Склад'
        Title.Font.Style = [fsBold]
        Width = 140
      end
      item
        FieldName = 'price'
        Title.Alignment = taCenter
        Title.Caption = 'Цена'
        Title.Font.Style = [fsBold]
        Width = 80
      end>
  end
  object Panel1: TPanel
    Left = 0
    Top = 404
    Width = 760
    Height = 36
    Align = alBottom
    TabOrder = 0
    object Button1: TButton
      Left = 8
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Приход'
      Visible = False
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
      Caption = 'Расход'
      Visible = False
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
    DataSet = DataModule6.stock
  end
end
