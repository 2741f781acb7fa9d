object Form40: TForm40
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Ведение спецификации (40)'
  ClientHeight = 156
  ClientWidth = 470
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poDesktopCenter
  OnCreate = FormCreate
  OnClose = FormClose
  TextHeight = 13
  object GroupBox1: TGroupBox
    Left = 8
    Top = 4
    Width = 454
    Height = 112
    Caption = 'Приходный ордер № '
    TabOrder = 0
    object Label1: TLabel
      Left = 12
      Top = 22
      Width = 100
      Height = 13
      Caption = 'ТМЦ:'
    end
    object Edit2: TEdit
      Left = 116
      Top = 18
      Width = 290
      Height = 21
      ReadOnly = True
      OnClick = Button5Click
      TabOrder = 0
    end
    object Button5: TButton
      Left = 412
      Top = 17
      Width = 28
      Height = 25
      Caption = '...'
      TabOrder = 1
      OnClick = Button5Click
    end
    object Label2: TLabel
      Left = 12
      Top = 50
      Width = 100
      Height = 13
      Caption = 'Количество:'
    end
    object Edit3: TEdit
      Left = 116
      Top = 46
      Width = 100
      Height = 21
      OnKeyPress = Edit3KeyPress
      TabOrder = 2
    end
    object Label5: TLabel
      Left = 224
      Top = 50
      Width = 60
      Height = 13
      Caption = ''
    end
    object Label3: TLabel
      Left = 12
      Top = 78
      Width = 100
      Height = 13
      Caption = 'Цена:'
    end
    object Edit4: TEdit
      Left = 116
      Top = 74
      Width = 100
      Height = 21
      OnKeyPress = Edit3KeyPress
      TabOrder = 3
    end
  end
  object Button1: TButton
    Left = 286
    Top = 124
    Width = 84
    Height = 25
    Caption = 'Записать'
    Default = True
    TabOrder = 1
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 378
    Top = 124
    Width = 84
    Height = 25
    Cancel = True
    Caption = 'Отмена'
    ModalResult = 2
    TabOrder = 2
  end
end
