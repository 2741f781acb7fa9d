object Form61: TForm61
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Ведение данных (61)'
  ClientHeight = 150
  ClientWidth = 470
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
    Left = 8
    Top = 4
    Width = 454
    Height = 106
    Caption = 'Заявка на закупку'
    TabOrder = 0
    object Label1: TLabel
      Left = 12
      Top = 22
      Width = 100
      Height = 13
      Caption = 'Контрагент:'
    end
    object Edit1: TEdit
      Left = 116
      Top = 18
      Width = 290
      Height = 21
      ReadOnly = True
      TabOrder = 0
    end
    object Button3: TButton
      Left = 412
      Top = 17
      Width = 28
      Height = 23
      Caption = '...'
      TabOrder = 1
      OnClick = Button3Click
    end
    object Label2: TLabel
      Left = 12
      Top = 50
      Width = 100
      Height = 13
      Caption = 'Исполнитель:'
    end
    object Edit2: TEdit
      Left = 116
      Top = 46
      Width = 290
      Height = 21
      ReadOnly = True
      TabOrder = 2
    end
    object Button5: TButton
      Left = 412
      Top = 45
      Width = 28
      Height = 23
      Caption = '...'
      TabOrder = 3
      OnClick = Button5Click
    end
    object Label3: TLabel
      Left = 12
      Top = 78
      Width = 100
      Height = 13
      Caption = 'Дата поставки:'
    end
    object DateTimePicker1: TDateTimePicker
      Left = 116
      Top = 74
      Width = 120
      Height = 21
      TabOrder = 4
    end
  end
  object Button1: TButton
    Left = 286
    Top = 118
    Width = 84
    Height = 25
    Caption = 'Записать'
    Default = True
    TabOrder = 1
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 378
    Top = 118
    Width = 84
    Height = 25
    Cancel = True
    Caption = 'Отмена'
    ModalResult = 2
    TabOrder = 2
  end
end
