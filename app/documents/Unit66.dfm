object Form66: TForm66
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Ведение цены (66)'
  ClientHeight = 104
  ClientWidth = 330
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
    Width = 314
    Height = 60
    TabOrder = 0
    object Label1: TLabel
      Left = 12
      Top = 26
      Width = 40
      Height = 13
      Caption = 'Цена:'
    end
    object Edit1: TEdit
      Left = 60
      Top = 22
      Width = 120
      Height = 21
      TabOrder = 0
      OnKeyPress = Edit1KeyPress
    end
    object Button3: TButton
      Left = 186
      Top = 21
      Width = 28
      Height = 23
      Caption = '...'
      TabOrder = 1
    end
    object Label2: TLabel
      Left = 226
      Top = 26
      Width = 40
      Height = 13
      Caption = 'Итого:'
    end
  end
  object Button1: TButton
    Left = 146
    Top = 72
    Width = 84
    Height = 25
    Caption = 'Записать'
    Default = True
    TabOrder = 1
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 238
    Top = 72
    Width = 84
    Height = 25
    Cancel = True
    Caption = 'Отмена'
    ModalResult = 2
    TabOrder = 2
  end
end
