object Form41: TForm41
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsSingle
  Caption = 'Заявки в производство (41)'
  ClientHeight = 460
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
    Width = 760
    Height = 418
    Align = alClient
    OnDblClick = DBGridEh1DblClick
    TabOrder = 1
    Options = [dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit]
    DataSource = DataSource1
    IndicatorOptions = []
    Columns = <
      item
        FieldName = 'id'
        Title.Alignment = taCenter
        Title.Caption = '№ заявки'
        Title.Font.Style = [fsBold]
        Width = 70
      end
      item
        FieldName = 's_person_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Исполнитель'
        Title.Font.Style = [fsBold]
        Width = 170
      end
      item
        FieldName = 's_jp_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Контрагент'
        Title.Font.Style = [fsBold]
        Width = 170
      end
      item
        FieldName = 'd_mnf'
        Title.Alignment = taCenter
        Title.Caption = 'Дата пр-ва'
        Title.Font.Style = [fsBold]
        Width = 80
      end
      item
        FieldName = 'd_out'
        Title.Alignment = taCenter
        Title.Caption = 'Дата отгруз.'
        Title.Font.Style = [fsBold]
        Width = 80
      end
      item
        FieldName = 'd_date'
        Title.Alignment = taCenter
        Title.Caption = 'Дата заведения'
        Title.Font.Style = [fsBold]
        Width = 110
      end
      item
        CellButtons = <
          item
            Style = ebsEllipsisEh
            OnClick = DBGridEh1Columns6CellButtons0Click
            HorzPlacement = ebhpLeftEh
          end>
        Width = 17
      end>
    object RowDetailData: TRowDetailPanelControlEh
    end
  end
  object Panel1: TPanel
    Left = 0
    Top = 418
    Width = 760
    Height = 42
    Align = alBottom
    TabOrder = 0
    object Button1: TButton
      Left = 8
      Top = 9
      Width = 90
      Height = 25
      Caption = 'Добавить'
      TabOrder = 0
      OnClick = Button1Click
    end
    object Button2: TButton
      Left = 104
      Top = 9
      Width = 90
      Height = 25
      Caption = 'Изменить'
      TabOrder = 1
      OnClick = Button2Click
    end
    object Button3: TButton
      Left = 200
      Top = 9
      Width = 90
      Height = 25
      Caption = 'Удалить'
      TabOrder = 2
      OnClick = Button3Click
    end
    object Button4: TButton
      Left = 662
      Top = 9
      Width = 90
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      Caption = 'Выход'
      ModalResult = 2
      TabOrder = 3
      OnClick = Button4Click
    end
  end
  object DataSource1: TDataSource
    DataSet = DataModule6.app_doc
  end
  object cnt_order_in: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'id_app_doc'
        DataType = ftInteger
      end>
    SQL.Strings = (
      'select count(as2.id) as cnt'
      'from mnf_app.app_spec as2'
      'where as2.id_app_doc  = :id_app_doc and as2.state !=0')
  end
end
