object Form62: TForm62
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Заявка на закупку (62)'
  ClientHeight = 460
  ClientWidth = 700
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poDesktopCenter
  OnCreate = FormCreate
  OnClose = FormClose
  TextHeight = 13
  object GroupBox1: TGroupBox
    Left = 0
    Top = 0
    Width = 700
    Height = 76
    Align = alTop
    Caption = 'Заявка'
    TabOrder = 0
    object Label1: TLabel
      Left = 12
      Top = 22
      Width = 60
      Height = 13
      Caption = 'Номер:'
    end
    object DBEditEh1: TDBEditEh
      Left = 96
      Top = 18
      Width = 80
      Height = 21
      DataField = 'id'
      DataSource = Form60.DataSource1
      Enabled = False
      TabOrder = 0
    end
    object Label2: TLabel
      Left = 196
      Top = 22
      Width = 80
      Height = 13
      Caption = 'Контрагент:'
    end
    object DBEditEh2: TDBEditEh
      Left = 284
      Top = 18
      Width = 400
      Height = 21
      DataField = 's_jp_caption'
      DataSource = Form60.DataSource1
      Enabled = False
      TabOrder = 1
    end
    object Label3: TLabel
      Left = 12
      Top = 50
      Width = 80
      Height = 13
      Caption = 'Дата отгр.:'
    end
    object DBEditEh3: TDBEditEh
      Left = 96
      Top = 46
      Width = 80
      Height = 21
      DataField = 'd_in'
      DataSource = Form60.DataSource1
      Enabled = False
      TabOrder = 2
    end
    object Label4: TLabel
      Left = 196
      Top = 50
      Width = 80
      Height = 13
      Caption = 'Исполнитель:'
    end
    object DBEditEh4: TDBEditEh
      Left = 284
      Top = 46
      Width = 400
      Height = 21
      DataField = 's_person_caption'
      DataSource = Form60.DataSource1
      Enabled = False
      TabOrder = 3
    end
  end
  object DBGridEh1: TDBGridEh
    Left = 0
    Top = 76
    Width = 700
    Height = 348
    Align = alClient
    TabOrder = 1
    Options = [dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgCancelOnExit]
    DataSource = DataSource1
    IndicatorOptions = []
    OnDblClick = DBGridEh1DblClick
    Columns = <
      item
        FieldName = 'ii_s_caption'
        Title.Alignment = taCenter
        Title.Caption = 'МТР'
        Title.Font.Style = [fsBold]
        Width = 260
      end
      item
        FieldName = 'cnt'
        Title.Alignment = taCenter
        Title.Caption = 'Количество'
        Title.Font.Style = [fsBold]
        Width = 100
      end
      item
        FieldName = 'msm_s_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Ед. изм.'
        Title.Font.Style = [fsBold]
        Width = 70
      end
      item
        CellButtons = <
          item
            Style = ebsEllipsisEh
            OnClick = DBGridEh1Columns3CellButtons0Click
            HorzPlacement = ebhpLeftEh
          end>
        FieldName = 'gds_price'
        Title.Alignment = taCenter
        Title.Caption = 'Цена'
        Title.Font.Style = [fsBold]
        Width = 110
      end
      item
        FieldName = 's_state'
        Title.Alignment = taCenter
        Title.Caption = 'Состояние'
        Title.Font.Style = [fsBold]
        Width = 110
      end>
  end
  object Panel1: TPanel
    Left = 0
    Top = 424
    Width = 700
    Height = 36
    Align = alBottom
    TabOrder = 2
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
      TabOrder = 1
      Visible = False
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
    object Button4: TButton
      Left = 602
      Top = 6
      Width = 90
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      Caption = 'Выход'
      ModalResult = 2
      TabOrder = 3
    end
  end
  object DataSource1: TDataSource
    DataSet = purchase_spec
  end
  object purchase_spec: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    LockType = ltReadOnly
    Parameters = <
      item
        Name = 'id_purchase_doc'
        DataType = ftInteger
      end>
    SQL.Strings = (
      'SELECT ps.id, id_item as id_ii, ii.marka ii_s_caption, ii.id_msm,'
      'm.s_identification as msm_s_caption, cnt, id_purchase_doc, ps.state, ps.gds_price,'
      'case'
      'when ps.state=0 then ''Оформление'''
      'when ps.state=1 then ''Закупка'''
      'else ''На складе'' end as s_state'
      'FROM stk_purchase.purchase_spec ps'
      'left join cmn_inventory_items.inventory_items ii on ps.id_gds = ii.id'
      'left join cmn_msm.msm m on m.id = ii.id_msm'
      'where ps.id_purchase_doc = :id_purchase_doc'
      'order by ii_s_caption')
  end
end
