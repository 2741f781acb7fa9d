object Form63: TForm63
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Закупка (63)'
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
    Caption = 'Заявка на закупку №'
    TabOrder = 0
    object Label1: TLabel
      Left = 12
      Top = 22
      Width = 80
      Height = 13
      Caption = 'МТР:'
    end
    object Edit2: TEdit
      Left = 100
      Top = 18
      Width = 306
      Height = 21
      ReadOnly = True
      TabOrder = 0
    end
    object Button5: TButton
      Left = 412
      Top = 17
      Width = 28
      Height = 23
      Caption = '...'
      TabOrder = 1
      OnClick = Button5Click
    end
    object Label3: TLabel
      Left = 12
      Top = 50
      Width = 80
      Height = 13
      Caption = 'Количество:'
    end
    object Edit3: TEdit
      Left = 100
      Top = 46
      Width = 120
      Height = 21
      TabOrder = 2
      OnKeyPress = Edit1KeyPress
    end
    object Label2: TLabel
      Left = 228
      Top = 50
      Width = 60
      Height = 13
    end
    object Label4: TLabel
      Left = 12
      Top = 78
      Width = 80
      Height = 13
      Caption = 'Цена:'
    end
    object Edit1: TEdit
      Left = 100
      Top = 74
      Width = 120
      Height = 21
      TabOrder = 3
      OnKeyPress = Edit1KeyPress
    end
    object Button6: TButton
      Left = 226
      Top = 73
      Width = 28
      Height = 23
      Caption = '...'
      TabOrder = 4
    end
    object Label5: TLabel
      Left = 300
      Top = 78
      Width = 40
      Height = 13
      Caption = 'Итого:'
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
  object cnt_ii: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'id_gds'
        DataType = ftInteger
      end
      item
        Name = 'id_purchase_doc'
        DataType = ftInteger
      end>
    SQL.Strings = (
      'SELECT count(ps.*) as cnt FROM stk_purchase.purchase_spec ps  where ps.id_gds =:id_gds and ps.id_purchase_doc = :id_purchase_doc')
  end
end
