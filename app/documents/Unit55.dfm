object Form55: TForm55
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsSingle
  Caption = 'Заявки в производство (55)'
  ClientHeight = 480
  ClientWidth = 1100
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
  object DBGridEh1: TDBGridEh
    Left = 0
    Top = 0
    Width = 1100
    Height = 438
    Align = alClient
    OnDblClick = DBGridEh1DblClick
    TabOrder = 1
    Options = [dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit]
    DataSource = DataSource1
    IndicatorOptions = []
    Columns = <
      item
        FieldName = 'ii_s_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Изделие'
        Title.Font.Style = [fsBold]
        Width = 200
      end
      item
        FieldName = 'id_app_doc'
        Title.Alignment = taCenter
        Title.Caption = 'Заявка'
        Title.Font.Style = [fsBold]
        Width = 55
      end
      item
        FieldName = 'ad_id_app_doc'
        Title.Alignment = taCenter
        Title.Caption = 'Основание'
        Title.Font.Style = [fsBold]
        Width = 70
      end
      item
        FieldName = 'done'
        Title.Alignment = taCenter
        Title.Caption = 'Готово'
        Title.Font.Style = [fsBold]
        Width = 60
      end
      item
        FieldName = 'cnt_done'
        Title.Alignment = taCenter
        Title.Caption = 'Сделать'
        Title.Font.Style = [fsBold]
        Width = 60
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
        Width = 150
      end
      item
        FieldName = 'ral_need'
        Title.Alignment = taCenter
        Title.Caption = 'Потреб. краски'
        Title.Font.Style = [fsBold]
        Width = 85
      end
      item
        FieldName = 'stk_ral'
        Title.Alignment = taCenter
        Title.Caption = 'Склад краска'
        Title.Font.Style = [fsBold]
        Width = 85
      end
      item
        FieldName = 'gds_s_caption'
        Title.Alignment = taCenter
        Title.Caption = 'ТМЦ'
        Title.Font.Style = [fsBold]
        Width = 170
      end
      item
        FieldName = 'gds_need'
        Title.Alignment = taCenter
        Title.Caption = 'Потреб. ТМЦ'
        Title.Font.Style = [fsBold]
        Width = 85
      end
      item
        FieldName = 'stk_gds'
        Title.Alignment = taCenter
        Title.Caption = 'Склад ТМЦ'
        Title.Font.Style = [fsBold]
        Width = 85
      end
      item
        FieldName = 'yesno_stk'
        Title.Alignment = taCenter
        Title.Caption = 'Принято'
        Title.Font.Style = [fsBold]
        Width = 60
      end>
    object RowDetailData: TRowDetailPanelControlEh
    end
  end
  object Panel1: TPanel
    Left = 0
    Top = 438
    Width = 1100
    Height = 42
    Align = alBottom
    TabOrder = 0
    object CheckBox1: TCheckBox
      Left = 12
      Top = 13
      Width = 60
      Height = 17
      Caption = 'Все'
      TabOrder = 0
      OnClick = CheckBox1Click
    end
    object Button1: TButton
      Left = 90
      Top = 9
      Width = 120
      Height = 25
      Caption = 'Очистить работы'
      TabOrder = 1
      Visible = False
      OnClick = Button1Click
    end
    object Button2: TButton
      Left = 216
      Top = 9
      Width = 100
      Height = 25
      Caption = 'На склад'
      TabOrder = 2
      Visible = False
    end
    object Button4: TButton
      Left = 992
      Top = 9
      Width = 100
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      Caption = 'Выход'
      ModalResult = 2
      TabOrder = 3
    end
  end
  object DataSource1: TDataSource
    DataSet = app_spec
  end
  object app_spec: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    LockType = ltReadOnly
    Filter = 'cnt_done>0'
    Filtered = True
    SQL.Strings = (
      'select v.*, (select md5(string_agg(c.id || '':'' || c.xmin, '','' order by c.id))::varchar(32) from accounts_dep.smena c where c.id_doc_item = v.id) as seen_work'
      'from mnf_app.v_app_spec55 v')
  end
end
