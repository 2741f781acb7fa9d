object Form46: TForm46
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsSingle
  Caption = 'Текущее производство (46)'
  ClientHeight = 460
  ClientWidth = 1000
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
    Width = 1000
    Height = 418
    Align = alClient
    OnDblClick = DBGridEh1DblClick
    TabOrder = 1
    Options = [dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit]
    DataSource = DataSource1
    IndicatorOptions = []
    Columns = <
      item
        Alignment = taLeftJustify
        FieldName = 'ii_s_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Продукция'
        Title.Font.Style = [fsBold]
        Width = 364
      end
      item
        FieldName = 'gds_s_caption'
        Title.Alignment = taCenter
        Title.Caption = 'ТМЦ'
        Title.Font.Style = [fsBold]
        Width = 327
      end
      item
        FieldName = 'sum_all'
        Title.Alignment = taCenter
        Title.Caption = 'Всего'
        Title.Font.Style = [fsBold]
        Width = 100
      end
      item
        FieldName = 'done'
        Title.Alignment = taCenter
        Title.Caption = 'Готово'
        Title.Font.Style = [fsBold]
        Width = 100
      end
      item
        FieldName = 'cnt_done'
        Title.Alignment = taCenter
        Title.Caption = 'Сделать'
        Title.Font.Style = [fsBold]
        Width = 100
      end
      item
        Alignment = taCenter
        FieldName = 'msm_s_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Ед. изм.'
        Title.Font.Style = [fsBold]
        Width = 52
      end
      item
        FieldName = 'gds_need'
        Title.Alignment = taCenter
        Title.Caption = 'Потребность'
        Title.Font.Style = [fsBold]
        Width = 100
      end
      item
        FieldName = 'stk_gds'
        Title.Alignment = taCenter
        Title.Caption = 'Склад'
        Title.Font.Style = [fsBold]
        Width = 100
      end>
    object RowDetailData: TRowDetailPanelControlEh
    end
  end
  object Panel1: TPanel
    Left = 0
    Top = 418
    Width = 1000
    Height = 42
    Align = alBottom
    TabOrder = 0
    object Button1: TButton
      Left = 8
      Top = 9
      Width = 90
      Height = 25
      Caption = 'Краска'
      Default = True
      TabOrder = 0
    end
    object Button2: TButton
      Left = 104
      Top = 9
      Width = 90
      Height = 25
      Caption = 'Краска'
      TabOrder = 1
      Visible = False
    end
    object Button3: TButton
      Left = 200
      Top = 9
      Width = 90
      Height = 25
      Caption = 'Удалить'
      TabOrder = 2
      Visible = False
    end
    object Edit2: TEdit
      Left = 300
      Top = 11
      Width = 200
      Height = 21
      TabOrder = 3
    end
    object Button4: TButton
      Left = 902
      Top = 9
      Width = 90
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      Caption = 'Выход'
      ModalResult = 2
      TabOrder = 4
    end
  end
  object DataSource1: TDataSource
    DataSet = app_spec
  end
  object app_spec: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    LockType = ltReadOnly
    SQL.Strings = (
      'select * from mnf_app.v_app_spec vas where cnt_done >0'
      ''
      ''
      '')
  end
end
