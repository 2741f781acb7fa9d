object Form28: TForm28
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Номенклатура'
  ClientHeight = 420
  ClientWidth = 620
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poOwnerFormCenter
  OnCreate = FormCreate
  TextHeight = 13
  object DBGridEh1: TDBGridEh
    Left = 0
    Top = 0
    Width = 620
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
        Title.Font.Style = [fsBold]
        Width = 288
      end
      item
        FieldName = 's_department'
        Title.Alignment = taCenter
        Title.Caption = 'Подразделение'
        Title.Font.Style = [fsBold]
        Width = 285
      end
      item
        CellButtons = <
          item
            Style = ebsEllipsisEh
            OnClick = DBGridEh1Columns2CellButtons0Click
            HorzPlacement = ebhpLeftEh
          end>
        Width = 17
      end>
    object RowDetailData: TRowDetailPanelControlEh
    end
  end
  object Panel1: TPanel
    Left = 0
    Top = 384
    Width = 620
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
      Width = 200
      Height = 21
      TabOrder = 3
      OnChange = Edit1Change
      OnKeyDown = Edit1KeyDown
    end
    object Button4: TButton
      Left = 522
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
    DataSet = DataModule6.nomenclature
  end
end
