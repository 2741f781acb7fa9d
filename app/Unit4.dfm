object Form4: TForm4
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Техпроцессы (4)'
  ClientHeight = 460
  ClientWidth = 1120
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poMainFormCenter
  OnActivate = FormActivate
  OnCreate = FormCreate
  OnShow = FormShow
  TextHeight = 13
  object DBGrid1: TDBGridEh
    Left = 0
    Top = 0
    Width = 1120
    Height = 424
    Align = alClient
    DataSource = DataSource1
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    Options = [dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit]
    IndicatorOptions = []
    TabOrder = 1
    OnDblClick = Button2Click
    OnTitleClick = DBGrid1TitleClick
    Columns = <
      item
        Alignment = taRightJustify
        FieldName = 'id'
        Title.Alignment = taCenter
        Title.Caption = 'Номер'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 94
      end
      item
        FieldName = 's_ii'
        Title.Alignment = taCenter
        Title.Caption = 'Изделие'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 345
      end
      item
        FieldName = 's_gds'
        Title.Alignment = taCenter
        Title.Caption = 'Материал'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 341
      end
      item
        FieldName = 's_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Наименование'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 231
      end
      item
        Alignment = taRightJustify
        FieldName = 'full_price'
        Title.Alignment = taCenter
        Title.Caption = 'Цена'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 82
      end>
    object RowDetailData: TRowDetailPanelControlEh
    end
  end
  object Panel1: TPanel
    Left = 0
    Top = 424
    Width = 1120
    Height = 36
    Align = alBottom
    TabOrder = 0
    object Button1: TButton
      Left = 8
      Top = 6
      Width = 90
      Height = 25
      Default = True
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
      Width = 14
      Height = 34
      BevelOuter = bvNone
      TabOrder = 6
    end
    object Edit1: TEdit
      Left = 316
      Top = 8
      Width = 300
      Height = 21
      TabOrder = 3
      OnChange = Edit1Change
      OnKeyDown = Edit1KeyDown
    end
    object Button5: TButton
      Left = 926
      Top = 6
      Width = 90
      Height = 25
      Anchors = [akTop, akRight]
      Caption = 'Excel'
      TabOrder = 5
      Visible = False
      OnClick = Button5Click
    end
    object Button4: TButton
      Left = 1022
      Top = 6
      Width = 90
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      Caption = 'Выход'
      TabOrder = 4
      ModalResult = 2
    end
  end
  object DataSource1: TDataSource
    DataSet = DataModule6.proc_tech
  end
  object XLS_Rep: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'select inventory_items.MARKA, vid_oper.VID, oper.NAIMEN, iif(naimen=0,''Готовая продукция'',''Заготовки'') as nmn, oper.CENA, oper.id, oper.i_id,'
      ' oper.VID as oper_vid from OPER,inventory_items,VID_OPER where OPER.i_id=Inventory_items.id '
      'and oper.vid=vid_oper.id order by inventory_items.marka, vid_oper.vid, oper.naimen')
  end
end
