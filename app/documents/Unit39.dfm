object Form39: TForm39
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Ведение приходных ордеров (39)'
  ClientHeight = 184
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
    Height = 140
    Caption = 'Приходный ордер'
    TabOrder = 0
    object Label1: TLabel
      Left = 12
      Top = 22
      Width = 100
      Height = 13
      Caption = 'Номер:'
    end
    object Edit1: TEdit
      Left = 130
      Top = 18
      Width = 100
      Height = 21
      Enabled = False
      OnKeyPress = Edit1KeyPress
      TabOrder = 0
    end
    object Label2: TLabel
      Left = 250
      Top = 22
      Width = 40
      Height = 13
      Caption = 'Дата:'
    end
    object DateTimePicker1: TDateTimePicker
      Left = 300
      Top = 18
      Width = 120
      Height = 21
      TabOrder = 1
    end
    object Label3: TLabel
      Left = 12
      Top = 50
      Width = 110
      Height = 13
      Caption = 'Сопроводит. док-т:'
    end
    object Edit2: TEdit
      Left = 130
      Top = 46
      Width = 150
      Height = 21
      OnKeyPress = Edit1KeyPress
      TabOrder = 2
    end
    object Label4: TLabel
      Left = 12
      Top = 78
      Width = 100
      Height = 13
      Caption = 'Контрагент:'
    end
    object cb_jur_person: TDBLookupComboboxEh
      Left = 130
      Top = 74
      Width = 310
      Height = 21
      KeyField = 'id'
      ListField = 's_full_caption'
      ListSource = DS_jur_person
      TabOrder = 3
    end
    object Label5: TLabel
      Left = 12
      Top = 106
      Width = 100
      Height = 13
      Caption = 'Склад:'
    end
    object cb_department: TDBLookupComboboxEh
      Left = 130
      Top = 102
      Width = 310
      Height = 21
      KeyField = 'id'
      ListField = 's_caption'
      ListSource = DS_department
      TabOrder = 4
    end
  end
  object Button1: TButton
    Left = 286
    Top = 152
    Width = 84
    Height = 25
    Caption = 'Записать'
    Default = True
    TabOrder = 1
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 378
    Top = 152
    Width = 84
    Height = 25
    Cancel = True
    Caption = 'Отмена'
    ModalResult = 2
    TabOrder = 2
  end
  object DS_jur_person: TDataSource
    DataSet = jur_person
  end
  object DS_department: TDataSource
    DataSet = department
  end
  object jur_person: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'select jp.* from cmn_contractor.jur_person jp')
  end
  object department: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'SELECT s_caption, s_type, id FROM cmn_department.department d where d.type =2')
  end
end
