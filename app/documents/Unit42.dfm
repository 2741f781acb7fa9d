object Form42: TForm42
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsSingle
  Caption = 'Ведение данных (42)'
  ClientHeight = 460
  ClientWidth = 840
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poDesktopCenter
  OnActivate = FormActivate
  OnCreate = FormCreate
  TextHeight = 13
  object GroupBox1: TGroupBox
    Left = 0
    Top = 0
    Width = 840
    Height = 84
    Align = alTop
    Caption = 'Заявка'
    TabOrder = 0
    object Label1: TLabel
      Left = 16
      Top = 27
      Width = 80
      Height = 13
      Caption = 'Номер:'
    end
    object DBEditEh1: TDBEditEh
      Left = 100
      Top = 24
      Width = 80
      Height = 21
      DataField = 'id'
      Enabled = False
      TabOrder = 0
    end
    object Label2: TLabel
      Left = 200
      Top = 27
      Width = 80
      Height = 13
      Caption = 'Дата пр-ва:'
    end
    object DBEditEh2: TDBEditEh
      Left = 284
      Top = 24
      Width = 100
      Height = 21
      DataField = 'd_mnf'
      Enabled = False
      TabOrder = 1
    end
    object Label3: TLabel
      Left = 400
      Top = 27
      Width = 80
      Height = 13
      Caption = 'Дата отгр.:'
    end
    object DBEditEh3: TDBEditEh
      Left = 484
      Top = 24
      Width = 100
      Height = 21
      DataField = 'd_out'
      Enabled = False
      TabOrder = 2
    end
    object Label4: TLabel
      Left = 16
      Top = 55
      Width = 80
      Height = 13
      Caption = 'Контрагент:'
    end
    object DBEditEh4: TDBEditEh
      Left = 100
      Top = 52
      Width = 300
      Height = 21
      DataField = 's_jp_caption'
      Enabled = False
      TabOrder = 3
    end
    object Label5: TLabel
      Left = 420
      Top = 55
      Width = 80
      Height = 13
      Caption = 'Исполнитель:'
    end
    object DBEditEh5: TDBEditEh
      Left = 504
      Top = 52
      Width = 260
      Height = 21
      DataField = 's_person_caption'
      Enabled = False
      TabOrder = 4
    end
  end
  object DBGridEh1: TDBGridEh
    Left = 0
    Top = 84
    Width = 840
    Height = 334
    Align = alClient
    TabOrder = 1
    Options = [dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit]
    DataSource = DataSource1
    IndicatorOptions = []
    OnGetCellParams = DBGridEh1GetCellParams
    Columns = <
      item
        FieldName = 'ii_s_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Изделие'
        Title.Font.Style = [fsBold]
        Width = 230
      end
      item
        FieldName = 'cnt'
        Title.Alignment = taCenter
        Title.Caption = 'Количество'
        Title.Font.Style = [fsBold]
        Width = 80
      end
      item
        FieldName = 'msm_s_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Ед. изм.'
        Title.Font.Style = [fsBold]
        Width = 60
      end
      item
        FieldName = 'ral_s_code'
        Title.Alignment = taCenter
        Title.Caption = 'Цвет'
        Title.Font.Style = [fsBold]
        Width = 150
      end
      item
        FieldName = 'price'
        Title.Alignment = taCenter
        Title.Caption = 'Цена'
        Title.Font.Style = [fsBold]
        Width = 80
      end
      item
        FieldName = 'cost_price'
        Title.Alignment = taCenter
        Title.Caption = 'Себес.'
        Title.Font.Style = [fsBold]
        Width = 80
      end
      item
        FieldName = 's_state'
        Title.Alignment = taCenter
        Title.Caption = 'Состояние'
        Title.Font.Style = [fsBold]
        Width = 90
      end
      item
        Checkboxes = True
        FieldName = 'b_state'
        Title.Caption = ''
        KeyList.Strings = (
          '1'
          '0')
        Width = 24
      end>
    object RowDetailData: TRowDetailPanelControlEh
    end
  end
  object Panel1: TPanel
    Left = 0
    Top = 418
    Width = 840
    Height = 42
    Align = alBottom
    TabOrder = 2
    object Button1: TButton
      Left = 8
      Top = 9
      Width = 100
      Height = 25
      Caption = 'Добавить'
      TabOrder = 0
      OnClick = Button1Click
    end
    object Button2: TButton
      Left = 114
      Top = 9
      Width = 100
      Height = 25
      Caption = 'Изменить'
      TabOrder = 1
      Visible = False
    end
    object Button3: TButton
      Left = 220
      Top = 9
      Width = 100
      Height = 25
      Caption = 'Удалить'
      TabOrder = 2
      OnClick = Button3Click
    end
    object Button5: TButton
      Left = 326
      Top = 9
      Width = 100
      Height = 25
      Caption = 'Отгрузить'
      TabOrder = 3
      Visible = False
    end
    object Button6: TButton
      Left = 432
      Top = 9
      Width = 100
      Height = 25
      Caption = 'Отгрузить все'
      TabOrder = 4
      Visible = False
    end
    object Button4: TButton
      Left = 732
      Top = 9
      Width = 100
      Height = 25
      Caption = 'Выход'
      TabOrder = 5
      Anchors = [akTop, akRight]
      Cancel = True
      ModalResult = 2
    end
  end
  object DataSource1: TDataSource
    DataSet = app_spec
  end
  object app_spec: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    LockType = ltReadOnly
    Parameters = <
      item
        Name = 'id_app_doc'
        DataType = ftInteger
      end>
    SQL.Strings = (
      'SELECT as1.id, id_ii, ii.marka ii_s_caption, ii.id_msm, m.s_identification as msm_s_caption,'
      'cnt, id_app_doc, as1.state, ii2.marka as ral_s_code, as1.price, as1.cost_price,'
      'case'
      'when as1.state=3 then 1'
      'else 0 end as b_state,'
      'case'
      'when as1.state=0 then ''Оформление'''
      'when as1.state=1 then ''Склад'''
      'when as1.state=2 then ''Пр-во'''
      'else ''Готово'' end as s_state'
      'FROM mnf_app.app_spec as1'
      'left join cmn_inventory_items.inventory_items ii2 on as1.id_ral = ii2.id'
      'left join cmn_inventory_items.inventory_items ii on as1.id_ii = ii.id'
      'left join cmn_msm.msm m on m.id = ii.id_msm'
      'where as1.id_app_doc =:id_app_doc')
  end
end
