object Form32: TForm32
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsSingle
  Caption = 'Роли'
  ClientHeight = 420
  ClientWidth = 600
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poOwnerFormCenter
  OnCreate = FormCreate
  TextHeight = 13
  object DBGrid1: TDBGrid
    Left = 0
    Top = 0
    Width = 600
    Height = 384
    Align = alClient
    DataSource = DataSource1
    Options = [dgTitles, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit]
    TabOrder = 1
    TitleFont.Charset = DEFAULT_CHARSET
    TitleFont.Color = clWindowText
    TitleFont.Height = -11
    TitleFont.Name = 'Tahoma'
    TitleFont.Style = [fsBold]
    Columns = <
      item
        FieldName = 's_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Наименование'
        Width = 264
      end
      item
        FieldName = 's_name'
        Title.Alignment = taCenter
        Title.Caption = 'Системное имя'
        Width = 279
      end>
  end
  object Panel1: TPanel
    Left = 0
    Top = 384
    Width = 600
    Height = 36
    Align = alBottom
    TabOrder = 0
    object Button5: TButton
      Left = 8
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Добавить'
      Default = True
      TabOrder = 0
    end
    object Button2: TButton
      Left = 104
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Изменить'
      TabOrder = 1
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
      Width = 190
      Height = 21
      TabOrder = 3
      OnChange = Edit1Change
      OnKeyDown = Edit1KeyDown
    end
    object Button4: TButton
      Left = 502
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
