object Form45: TForm45
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsSingle
  Caption = 'Производство (45)'
  ClientHeight = 560
  ClientWidth = 1180
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poMainFormCenter
  OnCreate = FormCreate
  OnShow = FormShow
  TextHeight = 13
  object Panel2: TPanel
    Left = 0
    Top = 0
    Width = 1180
    Height = 38
    Align = alTop
    TabOrder = 0
    object RadioButton1: TRadioButton
      Left = 12
      Top = 10
      Width = 100
      Height = 17
      Caption = 'Смена №1'
      Checked = True
      Color = clGreen
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWindowText
      Font.Height = -11
      Font.Name = 'Tahoma'
      Font.Style = [fsBold]
      ParentColor = False
      ParentFont = False
      TabOrder = 0
      OnClick = RadioButton1Click
    end
    object RadioButton2: TRadioButton
      Left = 120
      Top = 10
      Width = 100
      Height = 17
      Caption = 'Смена №2'
      TabOrder = 1
      OnClick = RadioButton2Click
    end
    object RadioButton3: TRadioButton
      Left = 228
      Top = 10
      Width = 100
      Height = 17
      Caption = 'Смена №3'
      TabOrder = 2
      OnClick = RadioButton3Click
    end
    object RadioButton4: TRadioButton
      Left = 336
      Top = 10
      Width = 100
      Height = 17
      Caption = 'Переработка'
      TabOrder = 3
      OnClick = RadioButton4Click
    end
    object DateT: TDateTimePicker
      Left = 460
      Top = 8
      Width = 120
      Height = 21
      TabOrder = 4
      OnChange = DateTChange
    end
    object CBox1: TCheckBox
      Left = 600
      Top = 10
      Width = 100
      Height = 17
      Caption = 'Выходной'
      TabOrder = 5
    end
  end
  object DBGrid2: TDBGrid
    Left = 0
    Top = 38
    Width = 1180
    Height = 486
    Align = alClient
    DataSource = DataSource1
    Options = [dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgCancelOnExit]
    TabOrder = 1
    TitleFont.Charset = DEFAULT_CHARSET
    TitleFont.Color = clWindowText
    TitleFont.Height = -11
    TitleFont.Name = 'Tahoma'
    TitleFont.Style = [fsBold]
    Columns = <
      item
        FieldName = 'fio'
        Title.Alignment = taCenter
        Title.Caption = 'Фамилия И.О.'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 250
      end
      item
        FieldName = 'marka'
        Title.Alignment = taCenter
        Title.Caption = 'Марка изделия'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 260
      end
      item
        FieldName = 'vid_oper'
        Title.Alignment = taCenter
        Title.Caption = 'Операция'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 155
      end
      item
        FieldName = 'nmn'
        Title.Alignment = taCenter
        Title.Caption = 'Вид'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 157
      end
      item
        Alignment = taCenter
        FieldName = 's_caption_color'
        Title.Alignment = taCenter
        Title.Caption = 'Цвет'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 176
      end
      item
        FieldName = 'time'
        Title.Alignment = taCenter
        Title.Caption = 'Часы'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 40
      end
      item
        FieldName = 'kol_vo'
        Title.Alignment = taCenter
        Title.Caption = 'Кол-во'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 57
      end
      item
        FieldName = 'brak'
        Title.Alignment = taCenter
        Title.Caption = 'Брак'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 49
      end
      item
        FieldName = 'summa'
        Title.Alignment = taCenter
        Title.Caption = 'Итого (р.)'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 78
      end
      item
        Visible = False
        FieldName = 'prize'
        Title.Alignment = taCenter
        Title.Caption = 'Премия (%)'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 64
      end
      item
        Alignment = taCenter
        FieldName = 'ok'
        Title.Alignment = taCenter
        Title.Caption = 'OK'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 37
      end
      item
        Alignment = taCenter
        FieldName = 'vvod'
        Title.Alignment = taCenter
        Title.Caption = 'Заведен'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 72
      end
      item
        FieldName = 'id_doc'
        Title.Alignment = taCenter
        Title.Caption = '№ ЗВП'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 65
      end>
  end
  object Panel1: TPanel
    Left = 0
    Top = 524
    Width = 1180
    Height = 36
    Align = alBottom
    TabOrder = 2
    object Button1: TButton
      Left = 8
      Top = 6
      Width = 90
      Height = 25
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
      Visible = False
    end
    object Button5: TButton
      Left = 296
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Принять'
      TabOrder = 3
      Visible = False
    end
    object Button6: TButton
      Left = 392
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Принять ВСЕ'
      TabOrder = 4
      Visible = False
    end
    object Button7: TButton
      Left = 488
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Заявки'
      TabOrder = 5
      OnClick = Button7Click
    end
    object Button8: TButton
      Left = 584
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Обновить'
      TabOrder = 6
      OnClick = Button8Click
    end
    object Button4: TButton
      Left = 1082
      Top = 6
      Width = 90
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      Caption = 'Выход'
      ModalResult = 2
      TabOrder = 7
    end
  end
  object DataSource1: TDataSource
    DataSet = DataModule6.Smena1
  end
  object DataSource2: TDataSource
    DataSet = DataModule6.Smena2
  end
  object DataSource3: TDataSource
    DataSet = DataModule6.Smena3
  end
  object DataSource4: TDataSource
    DataSet = DataModule6.Smena4
  end
end
