object Form24: TForm24
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Расход ТМЦ (24)'
  ClientHeight = 300
  ClientWidth = 520
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poDesktopCenter
  OnCreate = FormCreate
  TextHeight = 13
  object DBGridEh1: TDBGridEh
    Left = 0
    Top = 0
    Width = 0
    Height = 0
    Align = alClient
    TabOrder = 1
    Options = [dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgCancelOnExit]
    DataSource = DataSource1
    IndicatorOptions = []
    Columns = <
      item
        FieldName = 'marka'
        Title.Alignment = taCenter
        Title.Caption = 'ТМЦ'
        Title.Font.Style = [fsBold]
        Width = 300
      end
      item
        FieldName = 'f_gds_qty_use'
        Title.Alignment = taCenter
        Title.Caption = 'Кол-во'
        Title.Font.Style = [fsBold]
        Width = 100
      end>
  end
  object Panel1: TPanel
    Left = 0
    Top = 264
    Width = 520
    Height = 36
    Align = alBottom
    TabOrder = 0
    object Button4: TButton
      Left = 422
      Top = 6
      Width = 90
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      Caption = 'Выход'
      ModalResult = 2
      TabOrder = 0
    end
  end
  object DataSource1: TDataSource
    DataSet = smena_gds_use
  end
  object smena_gds_use: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    LockType = ltReadOnly
    Parameters = <
      item
        Name = 's_id'
        DataType = ftInteger
      end>
    SQL.Strings = (
      'select s.id, s.f_gds_qty_use, ii.marka from accounts_dep.smena s '
      'left join cmn_inventory_items.inventory_items ii on ii.id = s.id_gds_use '
      'where s.id = :s_id')
  end
end
