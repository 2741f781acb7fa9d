object Form43: TForm43
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsSingle
  Caption = 'Ведение данных (43)'
  ClientHeight = 178
  ClientWidth = 470
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poOwnerFormCenter
  OnCreate = FormCreate
  TextHeight = 13
  object GroupBox1: TGroupBox
    Left = 0
    Top = 0
    Width = 470
    Height = 136
    Align = alClient
    Caption = 'Заявка в производство'
    TabOrder = 0
    object Label1: TLabel
      Left = 16
      Top = 26
      Width = 100
      Height = 13
      Caption = 'Исполнитель:'
    end
    object Label2: TLabel
      Left = 16
      Top = 52
      Width = 100
      Height = 13
      Caption = 'Контрагент:'
    end
    object Label3: TLabel
      Left = 16
      Top = 78
      Width = 100
      Height = 13
      Caption = 'Дата пр-ва:'
    end
    object Label4: TLabel
      Left = 16
      Top = 104
      Width = 100
      Height = 13
      Caption = 'Дата отгрузки:'
    end
    object Edit2: TEdit
      Left = 124
      Top = 23
      Width = 300
      Height = 21
      ReadOnly = True
      TabOrder = 0
    end
    object Button5: TButton
      Left = 428
      Top = 22
      Width = 26
      Height = 23
      Caption = '...'
      TabOrder = 1
      OnClick = Button5Click
    end
    object Edit1: TEdit
      Left = 124
      Top = 49
      Width = 300
      Height = 21
      ReadOnly = True
      TabOrder = 2
    end
    object Button3: TButton
      Left = 428
      Top = 48
      Width = 26
      Height = 23
      Caption = '...'
      TabOrder = 3
      OnClick = Button3Click
    end
    object DateTimePicker1: TDateTimePicker
      Left = 124
      Top = 75
      Width = 130
      Height = 21
      TabOrder = 4
    end
    object DateTimePicker2: TDateTimePicker
      Left = 124
      Top = 101
      Width = 130
      Height = 21
      TabOrder = 5
    end
  end
  object Panel1: TPanel
    Left = 0
    Top = 136
    Width = 470
    Height = 42
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 1
    object Button1: TButton
      Left = 16
      Top = 9
      Width = 100
      Height = 25
      Caption = 'Записать'
      Default = True
      TabOrder = 0
      OnClick = Button1Click
    end
    object Button2: TButton
      Left = 354
      Top = 9
      Width = 100
      Height = 25
      Cancel = True
      Caption = 'Отмена'
      ModalResult = 2
      TabOrder = 1
    end
  end
end
