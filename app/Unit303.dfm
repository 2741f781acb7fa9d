object Form303: TForm303
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'ТМЦ (3)'
  ClientHeight = 520
  ClientWidth = 1200
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poOwnerFormCenter
  OnActivate = FormActivate
  OnClose = FormClose
  OnCreate = FormCreate
  OnShow = FormShow
  TextHeight = 13
  object DBGridEh1: TDBGridEh
    Left = 0
    Top = 0
    Width = 1200
    Height = 484
    Align = alClient
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    OnDblClick = Button2Click
    TabOrder = 1
    Options = [dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit]
    DataSource = DataSource1
    IndicatorOptions = []
    RowSizingAllowed = True
    OnTitleClick = DBGridEh1TitleClick
    Columns = <
      item
        FieldName = 'marka'
        Title.Alignment = taCenter
        Title.Caption = 'Наименование'
        Title.Font.Style = [fsBold]
        Width = 404
      end
      item
        FieldName = 's_nom'
        Title.Alignment = taCenter
        Title.Caption = 'Номенклатура'
        Title.Font.Style = [fsBold]
        Width = 324
      end
      item
        Alignment = taCenter
        FieldName = 's_identification'
        Title.Alignment = taCenter
        Title.Caption = 'Ед. изм.'
        Title.Font.Style = [fsBold]
        Width = 55
      end
      item
        FieldName = 'width'
        Title.Alignment = taCenter
        Title.Caption = 'Длина'
        Title.Font.Style = [fsBold]
        Width = 55
      end
      item
        FieldName = 'thick'
        Title.Alignment = taCenter
        Title.Caption = 'Толщина'
        Title.Font.Style = [fsBold]
        Width = 55
      end
      item
        FieldName = 'massa'
        Title.Alignment = taCenter
        Title.Caption = 'Масса'
        Title.Font.Style = [fsBold]
        Width = 55
      end
      item
        Alignment = taCenter
        FieldName = 's_ral'
        Title.Alignment = taCenter
        Title.Caption = 'Краска'
        Title.Font.Style = [fsBold]
        Width = 55
      end
      item
        FieldName = 'ral_cons'
        Title.Alignment = taCenter
        Title.Caption = 'Расх. кр.'
        Title.Font.Style = [fsBold]
        Width = 55
      end
      item
        FieldName = 's_type'
        Title.Alignment = taCenter
        Title.Caption = 'Тип ТМЦ'
        Title.Font.Style = [fsBold]
        Width = 100
      end>
    object RowDetailData: TRowDetailPanelControlEh
    end
  end
  object Panel1: TPanel
    Left = 0
    Top = 484
    Width = 1200
    Height = 36
    Align = alBottom
    TabOrder = 0
    object Button2: TButton
      Left = 8
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Изменить'
      Default = True
      TabOrder = 0
      OnClick = Button2Click
    end
    object Edit1: TEdit
      Left = 110
      Top = 8
      Width = 300
      Height = 21
      TabOrder = 1
      OnChange = Edit1Change
      OnKeyDown = Edit1KeyDown
    end
    object Button4: TButton
      Left = 1102
      Top = 6
      Width = 90
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      Caption = 'Выход'
      ModalResult = 2
      TabOrder = 9
    end
  end
  object DataSource1: TDataSource
    DataSet = inventory_items
  end
  object inventory_items: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    LockType = ltReadOnly
    SQL.Strings = (
      'select ii.*, (CASE ii.ral WHEN true THEN ''Да'' END) as s_ral, it.s_caption as s_type, n.s_caption as s_nom, s_identification, (select count(pt.id) from  mnf_proc_tech.proc_tech pt where pt.id_inventory_items = ii.id) as tp_cnt, pt2.id_gds, ii2.marka as s_caption_gds  from cmn_inventory_items.inventory_items ii left join cmn_inventory_items.ii_type it on ii.id_type = it.id left join cmn_inventory_items.nomenclature n on ii.id_nom = n.id left join  cmn_msm.msm m on m.id = ii.id_msm left join mnf_proc_tech.proc_tech pt2 on ii.id=pt2.id_inventory_items left join cmn_inventory_items.inventory_items ii2 on ii2.id=pt2.id_gds where ii.id_type <> 1 and ii.id_type <> 3')
    object inventory_itemss_type: TWideStringField
      DisplayLabel = 'Тип ТМЦ'
      FieldName = 's_type'
      ReadOnly = True
      Size = 254
    end
    object inventory_itemsmarka: TWideStringField
      DisplayLabel = 'Наименование'
      FieldName = 'marka'
      ReadOnly = True
      Size = 254
    end
    object inventory_itemsmassa: TFMTBCDField
      DisplayLabel = 'Масса'
      FieldName = 'massa'
      ReadOnly = True
      Precision = 28
      Size = 6
    end
    object inventory_itemsid: TBCDField
      FieldName = 'id'
      ReadOnly = True
      Precision = 15
      Size = 0
    end
    object inventory_itemsid_nom: TIntegerField
      FieldName = 'id_nom'
      ReadOnly = True
    end
    object inventory_itemss_nom: TWideStringField
      DisplayLabel = 'Номенклатура'
      FieldName = 's_nom'
      ReadOnly = True
      Size = 254
    end
    object inventory_itemsid_type: TIntegerField
      FieldName = 'id_type'
      ReadOnly = True
    end
    object inventory_itemswidth: TFMTBCDField
      DisplayLabel = 'Длина'
      FieldName = 'width'
      Precision = 28
      Size = 6
    end
    object inventory_itemsthick: TFMTBCDField
      DisplayLabel = 'Толщина'
      FieldName = 'thick'
      Precision = 28
      Size = 6
    end
    object inventory_itemsral: TWideStringField
      FieldName = 'ral'
      ReadOnly = True
      Size = 8190
    end
    object inventory_itemss_ral: TWideStringField
      DisplayLabel = 'Краска'
      FieldName = 's_ral'
      ReadOnly = True
      Size = 8190
    end
    object inventory_itemsid_msm: TBCDField
      FieldName = 'id_msm'
      Precision = 15
      Size = 0
    end
    object inventory_itemsral_cons: TFMTBCDField
      DisplayLabel = 'Расх. кр.'
      FieldName = 'ral_cons'
      Precision = 28
      Size = 6
    end
    object inventory_itemss_identification: TWideStringField
      DisplayLabel = 'Ед. изм.'
      FieldName = 's_identification'
      Size = 254
    end
    object inventory_itemstp_cnt: TLargeintField
      FieldName = 'tp_cnt'
      ReadOnly = True
    end
    object inventory_itemscost_price: TFMTBCDField
      FieldName = 'cost_price'
      Precision = 28
      Size = 6
    end
    object inventory_itemsid_gds: TBCDField
      FieldName = 'id_gds'
      Precision = 15
      Size = 0
    end
    object inventory_itemss_caption_gds: TWideStringField
      FieldName = 's_caption_gds'
      Size = 254
    end
    object inventory_itemsmassa_kg: TBCDField
      FieldName = 'massa_kg'
      Precision = 15
      Size = 4
    end
  end
end
