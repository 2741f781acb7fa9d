object Form3: TForm3
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'ТМЦ (3)'
  ClientHeight = 520
  ClientWidth = 1440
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
    Width = 1440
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
        Title.Caption = 'Вид номенклатуры'
        Title.Font.Style = [fsBold]
        Width = 324
      end
      item
        FieldName = 'cost_price'
        Title.Alignment = taCenter
        Title.Caption = 'Себес.'
        Title.Font.Style = [fsBold]
        Width = 80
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
        Width = 60
      end
      item
        FieldName = 'thick'
        Title.Alignment = taCenter
        Title.Caption = 'Толщина'
        Title.Font.Style = [fsBold]
        Width = 60
      end
      item
        FieldName = 'massa_kg'
        Title.Alignment = taCenter
        Title.Caption = 'Масса'
        Title.Font.Style = [fsBold]
        Width = 60
      end
      item
        FieldName = 'massa'
        Title.Alignment = taCenter
        Title.Caption = 'Расх. МТР'
        Title.Font.Style = [fsBold]
        Width = 69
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
        Width = 68
      end
      item
        FieldName = 's_type'
        Title.Alignment = taCenter
        Title.Caption = 'Тип ТМЦ'
        Title.Font.Style = [fsBold]
        Width = 100
      end
      item
        Alignment = taCenter
        FieldName = 'tp_cnt'
        Title.Alignment = taCenter
        Title.Caption = 'ТП'
        Title.Font.Style = [fsBold]
        Width = 27
      end
      item
        CellButtons = <
          item
            Style = ebsEllipsisEh
            OnClick = DBGridEh1Columns12CellButtons0Click
            HorzPlacement = ebhpLeftEh
          end>
        Width = 27
      end>
    object RowDetailData: TRowDetailPanelControlEh
    end
  end
  object Panel1: TPanel
    Left = 0
    Top = 484
    Width = 1440
    Height = 36
    Align = alBottom
    TabOrder = 0
    object Button1: TButton
      Left = 8
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Добавить'
      TabOrder = 0
      OnClick = Button1Click
    end
    object Button2: TButton
      Left = 104
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Изменить'
      Default = True
      TabOrder = 1
      OnClick = Button2Click
    end
    object Button3: TButton
      Left = 200
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Удалить'
      TabOrder = 2
      OnClick = Button3Click
    end
    object Panel6: TPanel
      Left = 296
      Top = 1
      Width = 10
      Height = 34
      BevelOuter = bvNone
      TabOrder = 5
    end
    object Edit1: TEdit
      Left = 310
      Top = 8
      Width = 300
      Height = 21
      TabOrder = 3
      OnChange = Edit1Change
      OnKeyDown = Edit1KeyDown
    end
    object Button4: TButton
      Left = 1342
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
    DataSet = DataModule6.inventory_items
  end
  object pt_cnt: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'id_ii'
        DataType = ftInteger
      end>
    SQL.Strings = (
      'select count(*) as cnt from mnf_proc_tech.proc_tech pt where pt.id_inventory_items = :id_ii')
    object pt_cntcnt: TLargeintField
      FieldName = 'cnt'
      ReadOnly = True
    end
  end
end
