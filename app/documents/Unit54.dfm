object Form54: TForm54
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Приход (54)'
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
  OnActivate = FormActivate
  TextHeight = 13
  object GroupBox1: TGroupBox
    Left = 8
    Top = 4
    Width = 454
    Height = 112
    Caption = 'Приходный ордер'
    TabOrder = 0
    object Label1: TLabel
      Left = 12
      Top = 22
      Width = 100
      Height = 13
      Caption = 'Дата:'
    end
    object DateT: TDateTimePicker
      Left = 130
      Top = 18
      Width = 120
      Height = 21
      TabOrder = 0
    end
    object Label2: TLabel
      Left = 12
      Top = 50
      Width = 100
      Height = 13
      Caption = 'Подразделение:'
    end
    object lcb_dep_from: TDBLookupComboBox
      Left = 130
      Top = 46
      Width = 310
      Height = 21
      KeyField = 'id'
      ListField = 's_caption'
      ListSource = DS_dep_from
      TabOrder = 1
    end
    object Label3: TLabel
      Left = 12
      Top = 78
      Width = 100
      Height = 13
      Caption = 'Склад отгрузки:'
    end
    object lcb_stock: TDBLookupComboBox
      Left = 130
      Top = 74
      Width = 310
      Height = 21
      KeyField = 'id'
      ListField = 's_caption'
      ListSource = DS_dep_in
      TabOrder = 2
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
  object DS_dep_from: TDataSource
    DataSet = dep_from
  end
  object DS_dep_in: TDataSource
    DataSet = dep_in
  end
  object dep_from: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'SELECT s_caption, s_type, id FROM cmn_department.department d where d.type =-1')
  end
  object dep_in: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'SELECT s_caption, s_type, id FROM cmn_department.department d where d.type =0 or d.type=1')
  end
end
