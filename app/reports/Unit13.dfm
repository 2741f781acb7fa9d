object Form13: TForm13
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Отчет по видам продукции'
  ClientHeight = 520
  ClientWidth = 740
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poMainFormCenter
  OnCreate = FormCreate
  TextHeight = 13
  object RadioGroup1: TRadioGroup
    Left = 12
    Top = 8
    Width = 200
    Height = 96
    Caption = 'Вид продукции'
    ItemIndex = 0
    Items.Strings = (
      'Все'
      'Готовая продукция'
      'Заготовки')
    TabOrder = 0
  end
  object GroupBox1: TGroupBox
    Left = 224
    Top = 8
    Width = 200
    Height = 96
    Caption = 'Период отбора'
    TabOrder = 1
    object Label1: TLabel
      Left = 12
      Top = 28
      Width = 8
      Height = 13
      Caption = 'с'
    end
    object DTPicker1: TDateTimePicker
      Left = 40
      Top = 24
      Width = 148
      Height = 21
      TabOrder = 0
    end
    object Label2: TLabel
      Left = 12
      Top = 60
      Width = 16
      Height = 13
      Caption = 'по'
    end
    object DTPicker2: TDateTimePicker
      Left = 40
      Top = 56
      Width = 148
      Height = 21
      TabOrder = 1
    end
  end
  object DBGrid1: TDBGrid
    Left = 12
    Top = 112
    Width = 716
    Height = 396
    DataSource = DataSource1
    Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgCancelOnExit]
    ReadOnly = True
    TabOrder = 2
    TitleFont.Charset = DEFAULT_CHARSET
    TitleFont.Color = clWindowText
    TitleFont.Height = -11
    TitleFont.Name = 'Tahoma'
    TitleFont.Style = [fsBold]
    OnDrawColumnCell = DBGrid1DrawColumnCell
    Columns = <
      item
        FieldName = 'marka'
        Title.Alignment = taCenter
        Title.Caption = 'Марка изделия'
        Width = 160
      end
      item
        FieldName = 'vid'
        Title.Alignment = taCenter
        Title.Caption = 'Операция'
        Width = 160
      end
      item
        FieldName = 'naimen'
        Title.Alignment = taCenter
        Title.Caption = 'Вид'
        Width = 130
      end
      item
        FieldName = 'kolvo'
        Title.Alignment = taCenter
        Title.Caption = 'Кол-во'
        Width = 70
      end
      item
        FieldName = 'brk'
        Title.Alignment = taCenter
        Title.Caption = 'Брак'
        Width = 60
      end
      item
        FieldName = 'summa'
        Title.Alignment = taCenter
        Title.Caption = 'Сумма'
        Width = 90
      end>
  end
  object Button1: TButton
    Left = 440
    Top = 12
    Width = 130
    Height = 25
    Caption = 'Отбор'
    Default = True
    TabOrder = 3
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 440
    Top = 42
    Width = 130
    Height = 25
    Caption = 'Печать'
    TabOrder = 4
    OnClick = Button2Click
  end
  object Button3: TButton
    Left = 440
    Top = 72
    Width = 130
    Height = 25
    Caption = 'Выход'
    Cancel = True
    TabOrder = 5
    OnClick = Button3Click
  end
  object DataSource1: TDataSource
    DataSet = DataModule6.i_Report
  end
end
