object Form44: TForm44
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsSingle
  Caption = 'Ведение данных (44)'
  ClientHeight = 206
  ClientWidth = 500
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poDesktopCenter
  OnClose = FormClose
  OnCreate = FormCreate
  TextHeight = 13
  object GroupBox1: TGroupBox
    Left = 0
    Top = 0
    Width = 500
    Height = 164
    Align = alClient
    Caption = 'Заявка в производство №'
    TabOrder = 0
    object Label1: TLabel
      Left = 16
      Top = 26
      Width = 90
      Height = 13
      Caption = 'Изделие:'
    end
    object Label3: TLabel
      Left = 16
      Top = 56
      Width = 90
      Height = 13
      Caption = 'Количество:'
    end
    object Label2: TLabel
      Left = 204
      Top = 56
      Width = 60
      Height = 13
    end
    object Label4: TLabel
      Left = 16
      Top = 86
      Width = 90
      Height = 13
      Caption = 'Цвет (RAL):'
    end
    object Label5: TLabel
      Left = 16
      Top = 116
      Width = 90
      Height = 13
      Caption = 'Цена:'
    end
    object Label6: TLabel
      Left = 204
      Top = 116
      Width = 90
      Height = 13
      Caption = 'Себестоимость:'
    end
    object Edit2: TEdit
      Left = 112
      Top = 23
      Width = 340
      Height = 21
      ReadOnly = True
      TabOrder = 0
    end
    object Button5: TButton
      Left = 456
      Top = 22
      Width = 26
      Height = 23
      Caption = '...'
      TabOrder = 1
      OnClick = Button5Click
    end
    object Edit3: TEdit
      Left = 112
      Top = 53
      Width = 86
      Height = 21
      TabOrder = 2
      OnKeyPress = Edit3KeyPress
    end
    object LCB_ral: TDBLookupComboBox
      Left = 112
      Top = 83
      Width = 340
      Height = 21
      KeyField = 'id'
      ListField = 's_code'
      ListSource = DS_ral
      TabOrder = 3
    end
    object Edit1: TEdit
      Left = 112
      Top = 113
      Width = 86
      Height = 21
      TabOrder = 4
      OnKeyPress = Edit1KeyPress
    end
    object DBText1: TDBText
      Left = 300
      Top = 116
      Width = 100
      Height = 13
      DataField = 'cost_price'
      DataSource = DS_cost_price
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clRed
      Font.Height = -11
      Font.Name = 'Tahoma'
      Font.Style = [fsBold]
      ParentFont = False
    end
  end
  object Panel1: TPanel
    Left = 0
    Top = 164
    Width = 500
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
      Left = 384
      Top = 9
      Width = 100
      Height = 25
      Cancel = True
      Caption = 'Отмена'
      ModalResult = 2
      TabOrder = 1
    end
  end
  object DS_ral: TDataSource
    DataSet = ral
  end
  object DS_cost_price: TDataSource
    DataSet = cost_price
  end
  object cnt_ii: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'id_ii'
        DataType = ftInteger
      end
      item
        Name = 'id_app_doc'
        DataType = ftInteger
      end>
    SQL.Strings = (
      'SELECT count(*) as cnt FROM mnf_app.app_spec as1  where id_ii =:id_ii and as1.id_app_doc = :id_app_doc')
  end
  object ral: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'select ii.id, ii.marka as s_code from cmn_inventory_items.inventory_items ii where ii.id_type =3 and id<>0  order by s_code')
  end
  object cost_price: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'id_ii'
        DataType = ftInteger
      end>
    SQL.Strings = (
      'select ii.cost_price from cmn_inventory_items.inventory_items ii'
      'where ii.id=:id_ii')
  end
end
