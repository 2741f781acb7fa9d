object Form57: TForm57
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Выбор склада отгрузки (57)'
  ClientHeight = 100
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
  object Label1: TLabel
    Left = 12
    Top = 22
    Width = 100
    Height = 13
    Caption = 'Склад отгрузки:'
  end
  object LCB_id_stk: TDBLookupComboBox
    Left = 116
    Top = 18
    Width = 346
    Height = 21
    KeyField = 'id'
    ListField = 's_full_caption'
    ListSource = DS_stk_id
    TabOrder = 0
  end
  object Button1: TButton
    Left = 286
    Top = 64
    Width = 84
    Height = 25
    Caption = 'Выбрать'
    Default = True
    TabOrder = 1
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 378
    Top = 64
    Width = 84
    Height = 25
    Cancel = True
    Caption = 'Выход'
    ModalResult = 2
    TabOrder = 2
  end
  object DS_stk_id: TDataSource
    DataSet = stk_id
  end
  object stk_id: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'id_ii'
        DataType = ftInteger
      end>
    SQL.Strings = (
      'SELECT d.id, d.s_caption, s.reserve as cnt, s.id_ii, ii.marka as ii_s_caption, m.s_identification as msm_s_caption,'
      'format(''%s - %s - %s %s''::text,d.s_caption, ii.marka, s.reserve, m.s_identification) AS s_full_caption'
      'FROM cmn_department.department d, cmn_inventory_items.inventory_items ii, cmn_msm.msm m, stk_stocks.stock s where s.id_ii = ii.id and m.id = ii.id_msm and d.id = s.id_stock and ii.id=:id_ii')
  end
end
