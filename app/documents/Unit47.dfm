object Form47: TForm47
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Потребность ТМЦ (47)'
  ClientHeight = 440
  ClientWidth = 860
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
  object DBGridEh1: TDBGridEh
    Left = 0
    Top = 0
    Width = 0
    Height = 0
    Align = alClient
    TabOrder = 1
    Options = [dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgCancelOnExit]
    DataSource = DataSource1
    IndicatorOptions = []
    OnDblClick = Button1Click
    Columns = <
      item
        FieldName = 'marka'
        Title.Alignment = taCenter
        Title.Caption = 'Марка'
        Title.Font.Style = [fsBold]
        Width = 220
      end
      item
        CellButtons = <
          item
            Style = ebsEllipsisEh
            OnClick = DBGridEh1Columns1CellButtons0Click
            HorzPlacement = ebhpLeftEh
          end>
        FieldName = 's_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Склад отгрузки'
        Title.Font.Style = [fsBold]
        Width = 150
      end
      item
        FieldName = 'cnt_gds'
        Title.Alignment = taCenter
        Title.Caption = 'Количество'
        Title.Font.Style = [fsBold]
        Width = 80
      end
      item
        FieldName = 'msm_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Ед. изм.'
        Title.Font.Style = [fsBold]
        Width = 60
      end
      item
        FieldName = 'd_datetime'
        Title.Alignment = taCenter
        Title.Caption = 'Дата'
        Title.Font.Style = [fsBold]
        Width = 110
      end
      item
        FieldName = 'id_app_doc'
        Title.Alignment = taCenter
        Title.Caption = 'Заявка'
        Title.Font.Style = [fsBold]
        Width = 60
      end
      item
        FieldName = 'id_app_spec'
        Title.Alignment = taCenter
        Title.Caption = 'Стр. спец.'
        Title.Font.Style = [fsBold]
        Width = 70
      end
      item
        FieldName = 'yesno'
        Title.Alignment = taCenter
        Title.Caption = 'Отпущено'
        Title.Font.Style = [fsBold]
        Width = 70
      end>
  end
  object Panel1: TPanel
    Left = 0
    Top = 404
    Width = 860
    Height = 36
    Align = alBottom
    TabOrder = 0
    object Button1: TButton
      Left = 8
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Отгрузить'
      Default = True
      Visible = False
      TabOrder = 0
      OnClick = Button1Click
    end
    object Button4: TButton
      Left = 762
      Top = 6
      Width = 90
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      Caption = 'Выход'
      ModalResult = 2
      TabOrder = 1
    end
  end
  object DataSource1: TDataSource
    DataSet = DataModule6.spec_out
  end
end
