object Form58: TForm58
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsSingle
  Caption = 'Ведение ролей (58)'
  ClientHeight = 180
  ClientWidth = 440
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
    Width = 440
    Height = 138
    Align = alClient
    Caption = 'Данные о роли'
    TabOrder = 0
    object Label2: TLabel
      Left = 16
      Top = 30
      Width = 120
      Height = 13
      Caption = 'Наименование'
    end
    object Label1: TLabel
      Left = 16
      Top = 62
      Width = 120
      Height = 13
      Caption = 'Ситемное имя'
    end
    object Edit2: TEdit
      Left = 144
      Top = 27
      Width = 280
      Height = 21
      TabOrder = 0
    end
    object Edit1: TEdit
      Left = 144
      Top = 59
      Width = 280
      Height = 21
      TabOrder = 1
    end
    object CheckBox1: TCheckBox
      Left = 144
      Top = 96
      Width = 150
      Height = 17
      Caption = 'Активна'
      TabOrder = 2
    end
  end
  object Panel1: TPanel
    Left = 0
    Top = 138
    Width = 440
    Height = 42
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 1
    object Button5: TButton
      Left = 16
      Top = 9
      Width = 100
      Height = 25
      Caption = 'Записать'
      Default = True
      TabOrder = 0
      OnClick = Button5Click
    end
    object Button4: TButton
      Left = 324
      Top = 9
      Width = 100
      Height = 25
      Cancel = True
      Caption = 'Выход'
      ModalResult = 2
      TabOrder = 1
    end
  end
end
