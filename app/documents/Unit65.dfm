object Form65: TForm65
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Заявки на закупку (65)'
  ClientHeight = 420
  ClientWidth = 760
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
    Options = [dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgCancelOnExit, dgMultiSelect]
    DataSource = DataSource1
    IndicatorOptions = []
    OnDblClick = Button2Click
    Columns = <
      item
        FieldName = 'ii_s_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Наименование'
        Title.Font.Style = [fsBold]
        Width = 260
      end
      item
        FieldName = 'msm_s_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Ед. изм.'
        Title.Font.Style = [fsBold]
        Width = 60
      end
      item
        FieldName = 'cnt'
        Title.Alignment = taCenter
        Title.Caption = 'Количество'
        Title.Font.Style = [fsBold]
        Width = 90
      end
      item
        FieldName = 'id_purchase_doc'
        Title.Alignment = taCenter
        Title.Caption = 'Заявка'
        Title.Font.Style = [fsBold]
        Width = 70
      end
      item
        FieldName = 'gds_price'
        Title.Alignment = taCenter
        Title.Caption = 'Цена'
        Title.Font.Style = [fsBold]
        Width = 90
      end
      item
        FieldName = 's_state'
        Title.Alignment = taCenter
        Title.Caption = 'Состояние'
        Title.Font.Style = [fsBold]
        Width = 100
      end>
  end
  object Panel1: TPanel
    Left = 0
    Top = 384
    Width = 760
    Height = 36
    Align = alBottom
    TabOrder = 0
    object Button2: TButton
      Left = 8
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Выбрать'
      Default = True
      TabOrder = 0
      OnClick = Button2Click
    end
    object Button4: TButton
      Left = 662
      Top = 6
      Width = 90
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      Caption = 'Выход'
      ModalResult = 2
      TabOrder = 1
    end
  end
  object DataSource1: TDataSource
    DataSet = purchase_spec
  end
  object purchase_spec: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    LockType = ltReadOnly
    SQL.Strings = (
      'SELECT ps.id, ps.id_gds as id_ii, ii.marka ii_s_caption, ii.id_msm, '
      'm.s_identification as msm_s_caption, cnt, id_purchase_doc, ps.state, ps.gds_price,'
      'case '
      'when ps.state=0 then ''Оформление'' '
      'when ps.state=1 then ''Закупка'' '
      'else ''На складе'' end as s_state'
      'FROM stk_purchase.purchase_spec ps '
      'left join cmn_inventory_items.inventory_items ii on ps.id_gds = ii.id'
      'left join cmn_msm.msm m on m.id = ii.id_msm'
      'where state=1')
  end
end
