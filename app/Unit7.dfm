object Form7: TForm7
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsSingle
  Caption = 'Ведение (7)'
  ClientHeight = 372
  ClientWidth = 440
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poMainFormCenter
  OnActivate = FormActivate
  OnClose = FormClose
  OnCreate = FormCreate
  OnMouseWheelDown = FormMouseWheelDown
  OnMouseWheelUp = FormMouseWheelUp
  TextHeight = 13
  object GroupBox1: TGroupBox
    Left = 0
    Top = 0
    Width = 440
    Height = 330
    Align = alClient
    Caption = 'Данные ТМЦ'
    TabOrder = 0
    object Label1: TLabel
      Left = 16
      Top = 31
      Width = 140
      Height = 13
      Caption = 'Наименование'
    end
    object Edit1: TEdit
      Left = 164
      Top = 28
      Width = 260
      Height = 21
      TabOrder = 0
    end
    object Label2: TLabel
      Left = 16
      Top = 63
      Width = 140
      Height = 13
      Caption = 'Ед. изм.'
    end
    object cb_msm: TDBLookupComboBox
      Left = 164
      Top = 60
      Width = 120
      Height = 21
      KeyField = 'id'
      ListField = 's_identification'
      ListSource = DataSource3
      TabOrder = 1
    end
    object Label3: TLabel
      Left = 16
      Top = 95
      Width = 140
      Height = 13
      Caption = 'Расх. МТР'
    end
    object Edit2: TEdit
      Left = 164
      Top = 92
      Width = 55
      Height = 21
      TabOrder = 2
      OnKeyPress = Edit2KeyPress
    end
    object Label4: TLabel
      Left = 16
      Top = 127
      Width = 140
      Height = 13
      Caption = 'Вид номенклатуры'
    end
    object combo_nomenclature: TDBLookupComboBox
      Left = 164
      Top = 124
      Width = 260
      Height = 21
      KeyField = 'id'
      ListField = 's_caption'
      ListSource = DataSource1
      TabOrder = 3
    end
    object Label5: TLabel
      Left = 16
      Top = 159
      Width = 140
      Height = 13
      Caption = 'Тип'
    end
    object cb_operation_state: TDBLookupComboBox
      Left = 164
      Top = 156
      Width = 260
      Height = 21
      KeyField = 'id'
      ListField = 's_caption'
      ListSource = DataSource2
      TabOrder = 4
    end
    object Label6: TLabel
      Left = 16
      Top = 191
      Width = 140
      Height = 13
      Caption = 'Длина (мм)'
    end
    object Edit3: TEdit
      Left = 164
      Top = 188
      Width = 80
      Height = 21
      TabOrder = 5
      OnKeyPress = Edit2KeyPress
    end
    object Label7: TLabel
      Left = 16
      Top = 223
      Width = 140
      Height = 13
      Caption = 'Толщина (мм)'
    end
    object Edit4: TEdit
      Left = 164
      Top = 220
      Width = 80
      Height = 21
      TabOrder = 6
      OnKeyPress = Edit2KeyPress
    end
    object Label8: TLabel
      Left = 16
      Top = 255
      Width = 140
      Height = 13
      Caption = 'Масса'
    end
    object Edit6: TEdit
      Left = 164
      Top = 252
      Width = 80
      Height = 21
      TabOrder = 7
      OnKeyPress = Edit2KeyPress
    end
    object Label9: TLabel
      Left = 16
      Top = 287
      Width = 140
      Height = 13
      Caption = 'Расх. краски'
    end
    object Edit5: TEdit
      Left = 164
      Top = 284
      Width = 80
      Height = 21
      TabOrder = 8
      OnKeyPress = Edit2KeyPress
    end
  end
  object Panel1: TPanel
    Left = 0
    Top = 330
    Width = 440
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
      Left = 324
      Top = 9
      Width = 100
      Height = 25
      Cancel = True
      Caption = 'Отмена'
      ModalResult = 2
      TabOrder = 1
    end
  end
  object nomenclature: TADOTable
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    IndexFieldNames = 's_caption'
    TableName = 'cmn_inventory_items.nomenclature'
    object nomenclatures_caption: TWideStringField
      FieldName = 's_caption'
      Size = 254
    end
    object nomenclatureid: TAutoIncField
      FieldName = 'id'
      ReadOnly = True
    end
    object nomenclatureid_department: TBCDField
      FieldName = 'id_department'
      Precision = 15
      Size = 0
    end
  end
  object operation_state: TADOTable
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Filter = 'id<2'
    TableName = 'cmn_inventory_items.ii_type'
    object operation_stateid: TIntegerField
      FieldName = 'id'
    end
    object operation_states_caption: TWideStringField
      FieldName = 's_caption'
      Size = 254
    end
  end
  object msm: TADOTable
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    TableName = 'cmn_msm.msm'
    object msmid: TBCDField
      FieldName = 'id'
      Precision = 15
      Size = 0
    end
    object msms_code: TWideStringField
      FieldName = 's_code'
      Size = 254
    end
    object msms_caption: TWideStringField
      FieldName = 's_caption'
      Size = 254
    end
    object msms_identification: TWideStringField
      FieldName = 's_identification'
      Size = 254
    end
    object msmn_round: TIntegerField
      FieldName = 'n_round'
    end
  end
  object DataSource1: TDataSource
    DataSet = nomenclature
  end
  object DataSource2: TDataSource
    DataSet = operation_state
  end
  object DataSource3: TDataSource
    DataSet = msm
  end
end
