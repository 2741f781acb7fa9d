object Form33: TForm33
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Список операций (33)'
  ClientHeight = 560
  ClientWidth = 820
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poDesktopCenter
  OnCreate = FormCreate
  OnShow = FormShow
  TextHeight = 13
  object GroupBox1: TGroupBox
    Left = 0
    Top = 0
    Width = 820
    Height = 116
    Align = alTop
    Caption = 'Техпроцесс № '
    TabOrder = 0
    object Label1: TLabel
      Left = 12
      Top = 24
      Width = 110
      Height = 13
      Caption = 'Изделие:'
    end
    object Edit2: TEdit
      Left = 130
      Top = 20
      Width = 560
      Height = 21
      Enabled = False
      ReadOnly = True
      TabOrder = 0
    end
    object Button4: TButton
      Left = 696
      Top = 19
      Width = 28
      Height = 23
      Caption = '...'
      TabOrder = 1
      OnClick = Button4Click
    end
    object Label2: TLabel
      Left = 12
      Top = 52
      Width = 110
      Height = 13
      Caption = 'Наименование ТП:'
    end
    object Edit3: TEdit
      Left = 130
      Top = 48
      Width = 560
      Height = 21
      TabOrder = 2
    end
    object Label3: TLabel
      Left = 12
      Top = 80
      Width = 110
      Height = 13
      Caption = 'Исходный ТМЦ:'
    end
    object Edit4: TEdit
      Left = 130
      Top = 76
      Width = 560
      Height = 21
      Enabled = False
      ReadOnly = True
      TabOrder = 3
    end
    object Button5: TButton
      Left = 696
      Top = 75
      Width = 28
      Height = 23
      Caption = '...'
      TabOrder = 4
      OnClick = Button5Click
    end
    object Label4: TLabel
      Left = 736
      Top = 24
      Width = 35
      Height = 13
      Caption = 'Итого:'
    end
    object price: TDBText
      Left = 736
      Top = 44
      Width = 76
      Height = 17
      DataField = 'full_price'
      DataSource = DataSource2
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clRed
      Font.Height = -13
      Font.Name = 'Tahoma'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object Button6: TButton
      Left = 730
      Top = 75
      Width = 82
      Height = 25
      Caption = 'Сохранить'
      TabOrder = 5
      OnClick = Button6Click
    end
  end
  object DBGrid1: TDBGridEh
    Left = 0
    Top = 116
    Width = 820
    Height = 408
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
    Columns = <
      item
        Alignment = taCenter
        FieldName = 'orderby'
        Title.Alignment = taCenter
        Title.Caption = 'Номер п.п.'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 73
      end
      item
        FieldName = 's_type'
        Title.Alignment = taCenter
        Title.Caption = 'Операция'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 386
      end
      item
        FieldName = 's_state'
        Title.Alignment = taCenter
        Title.Caption = 'Результат'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 224
      end
      item
        Alignment = taRightJustify
        FieldName = 'price'
        Title.Alignment = taCenter
        Title.Caption = 'Цена'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 101
      end>
    object RowDetailData: TRowDetailPanelControlEh
    end
  end
  object Panel1: TPanel
    Left = 0
    Top = 524
    Width = 820
    Height = 36
    Align = alBottom
    TabOrder = 2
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
    object Edit1: TEdit
      Left = 300
      Top = 8
      Width = 200
      Height = 21
      TabOrder = 3
    end
    object Button7: TButton
      Left = 576
      Top = 6
      Width = 140
      Height = 25
      Anchors = [akTop, akRight]
      Caption = 'Сохранить и выйти'
      TabOrder = 4
      OnClick = Button7Click
    end
    object Button8: TButton
      Left = 722
      Top = 6
      Width = 90
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      Caption = 'Отмена'
      TabOrder = 5
      ModalResult = 2
    end
  end
  object DataSource1: TDataSource
    DataSet = DataModule6.operation
  end
  object DataSource2: TDataSource
    DataSet = full_price
  end
  object full_price: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'id_pt'
        DataType = ftInteger
      end>
    SQL.Strings = (
      'select sum(o.price) as full_price from mnf_operation.operation o  '
      'where o.id_proc_tech = :id_pt')
  end
end
