object Form35: TForm35
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsSingle
  Caption = 'Роли'
  ClientHeight = 420
  ClientWidth = 810
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poDesktopCenter
  OnActivate = FormActivate
  OnClose = FormClose
  OnCreate = FormCreate
  TextHeight = 13
  object DBGridEh1: TDBGridEh
    Left = 0
    Top = 0
    Width = 810
    Height = 384
    Align = alClient
    OnDblClick = Button2Click
    TabOrder = 1
    Options = [dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit]
    DataSource = DataSource1
    IndicatorOptions = []
    Columns = <
      item
        FieldName = 's_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Наименование'
        Width = 286
      end
      item
        FieldName = 's_name'
        Title.Alignment = taCenter
        Title.Caption = 'Системное имя'
        Width = 285
      end
      item
        FieldName = 'd_begin'
        Title.Alignment = taCenter
        Title.Caption = 'Дата начала'
        Width = 80
      end
      item
        FieldName = 'd_end'
        Title.Alignment = taCenter
        Title.Caption = 'Дата оконч.'
        Width = 80
      end
      item
        Alignment = taCenter
        FieldName = 'yesno'
        Title.Alignment = taCenter
        Title.Caption = 'Активна'
        Width = 56
      end>
    object RowDetailData: TRowDetailPanelControlEh
    end
  end
  object Panel1: TPanel
    Left = 0
    Top = 384
    Width = 810
    Height = 36
    Align = alBottom
    TabOrder = 0
    object Button1: TButton
      Left = 8
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Добавить'
      Default = True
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
    end
    object Edit1: TEdit
      Left = 304
      Top = 8
      Width = 260
      Height = 21
      TabOrder = 3
    end
    object Button4: TButton
      Left = 712
      Top = 6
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
    DataSet = DataModule6.role
  end
end
