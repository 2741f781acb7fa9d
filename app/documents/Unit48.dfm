object Form48: TForm48
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsSingle
  Caption = 'Резерв ТМЦ (48)'
  ClientHeight = 420
  ClientWidth = 930
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poDesktopCenter
  OnCreate = FormCreate
  TextHeight = 13
  object Panel2: TPanel
    Left = 0
    Top = 0
    Width = 930
    Height = 40
    Align = alTop
    BevelOuter = bvNone
    TabOrder = 0
    object Label1: TLabel
      Left = 8
      Top = 12
      Width = 60
      Height = 13
      Caption = 'Продукция:'
    end
    object DBEditEh1: TDBEditEh
      Left = 76
      Top = 9
      Width = 360
      Height = 21
      DataField = 'ii_s_caption'
      DataSource = DataSource1
      ReadOnly = True
      TabOrder = 0
    end
    object Label2: TLabel
      Left = 450
      Top = 12
      Width = 40
      Height = 13
      Caption = 'ТМЦ:'
    end
    object DBEditEh2: TDBEditEh
      Left = 496
      Top = 9
      Width = 420
      Height = 21
      DataField = 'gds_s_caption'
      DataSource = DataSource1
      ReadOnly = True
      TabOrder = 1
    end
  end
  object DBGridEh1: TDBGridEh
    Left = 0
    Top = 40
    Width = 930
    Height = 338
    Align = alClient
    OnDblClick = Button1Click
    TabOrder = 1
    Options = [dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit]
    DataSource = DataSource1
    IndicatorOptions = []
    Columns = <
      item
        FieldName = 'id_app_doc'
        Title.Alignment = taCenter
        Title.Caption = 'ЗВП'
        Title.Font.Style = [fsBold]
        Width = 50
      end
      item
        FieldName = 'done'
        Title.Alignment = taCenter
        Title.Caption = 'Готово'
        Title.Font.Style = [fsBold]
        Width = 70
      end
      item
        FieldName = 'cnt_done'
        Title.Alignment = taCenter
        Title.Caption = 'Сделать'
        Title.Font.Style = [fsBold]
        Width = 70
      end
      item
        FieldName = 'msm_s_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Ед. изм.'
        Title.Font.Style = [fsBold]
        Width = 55
      end
      item
        FieldName = 'yesno'
        Title.Alignment = taCenter
        Title.Caption = 'Резерв'
        Title.Font.Style = [fsBold]
        Width = 55
      end
      item
        FieldName = 'ral_s_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Краска'
        Title.Font.Style = [fsBold]
        Width = 170
      end
      item
        FieldName = 'ral_need'
        Title.Alignment = taCenter
        Title.Caption = 'Потреб. краски'
        Title.Font.Style = [fsBold]
        Width = 90
      end
      item
        FieldName = 'stk_ral'
        Title.Alignment = taCenter
        Title.Caption = 'Склад краска'
        Title.Font.Style = [fsBold]
        Width = 90
      end
      item
        FieldName = 'gds_need'
        Title.Alignment = taCenter
        Title.Caption = 'Потреб. ТМЦ'
        Title.Font.Style = [fsBold]
        Width = 90
      end
      item
        FieldName = 'stk_gds'
        Title.Alignment = taCenter
        Title.Caption = 'Склад ТМЦ'
        Title.Font.Style = [fsBold]
        Width = 90
      end
      item
        FieldName = 'ad_id_app_doc'
        Title.Alignment = taCenter
        Title.Caption = 'Основание'
        Title.Font.Style = [fsBold]
        Width = 70
      end>
    object RowDetailData: TRowDetailPanelControlEh
    end
  end
  object Panel1: TPanel
    Left = 0
    Top = 378
    Width = 930
    Height = 42
    Align = alBottom
    TabOrder = 2
    object Button1: TButton
      Left = 8
      Top = 9
      Width = 100
      Height = 25
      Caption = 'Резерв'
      TabOrder = 0
      OnClick = Button1Click
    end
    object Button4: TButton
      Left = 822
      Top = 9
      Width = 100
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      Caption = 'Выход'
      ModalResult = 2
      TabOrder = 1
    end
  end
  object DataSource1: TDataSource
    DataSet = DataModule6.app_spec
  end
end
