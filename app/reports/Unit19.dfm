object Form19: TForm19
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Табель по времени'
  ClientHeight = 500
  ClientWidth = 955
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poMainFormCenter
  OnActivate = FormActivate
  OnClose = FormClose
  OnCreate = FormCreate
  TextHeight = 13
  object ComboBox1: TComboBox
    Left = 8
    Top = 8
    Width = 120
    Height = 21
    Style = csDropDownList
    ItemIndex = 0
    TabOrder = 0
    OnChange = ComboBox1Change
    Items.Strings = (
      'Январь'
      'Февраль'
      'Март'
      'Апрель'
      'Май'
      'Июнь'
      'Июль'
      'Август'
      'Сентябрь'
      'Октябрь'
      'Ноябрь'
      'Декабрь')
  end
  object ComboBox2: TComboBox
    Left = 136
    Top = 8
    Width = 80
    Height = 21
    Style = csDropDownList
    TabOrder = 1
    OnChange = ComboBox1Change
    Items.Strings = (
      '2007'
      '2008'
      '2009'
      '2010'
      '2011'
      '2012'
      '2013'
      '2014'
      '2015'
      '2016'
      '2017'
      '2018'
      '2019'
      '2020'
      '2021'
      '2022'
      '2023'
      '2024'
      '2025')
  end
  object PageControl1: TPageControl
    Left = 0
    Top = 36
    Width = 955
    Height = 452
    ActivePage = TabSheet1
    TabOrder = 2
    object TabSheet1: TTabSheet
      Caption = 'Смена №1'
    object DBGrid1: TDBGrid
      Left = 4
      Top = 40
      Width = 939
      Height = 380
      DataSource = DataSource1
      Options = [dgTitles, dgIndicator, dgColLines, dgRowLines, dgTabs, dgAlwaysShowSelection, dgCancelOnExit]
      ReadOnly = True
      TabOrder = 0
      OnDrawColumnCell = DBGrid1DrawColumnCell
      Columns = <
      item
        FieldName = 'fio'
        Title.Caption = 'Фамилия И. О.'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 208
      end
      item
        Alignment = taCenter
        FieldName = 'd1'
        Title.Alignment = taCenter
        Title.Caption = '1'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd2'
        Title.Alignment = taCenter
        Title.Caption = '2'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd3'
        Title.Alignment = taCenter
        Title.Caption = '3'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd4'
        Title.Alignment = taCenter
        Title.Caption = '4'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd5'
        Title.Alignment = taCenter
        Title.Caption = '5'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd6'
        Title.Alignment = taCenter
        Title.Caption = '6'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd7'
        Title.Alignment = taCenter
        Title.Caption = '7'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd8'
        Title.Alignment = taCenter
        Title.Caption = '8'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd9'
        Title.Alignment = taCenter
        Title.Caption = '9'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd10'
        Title.Alignment = taCenter
        Title.Caption = '10'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd11'
        Title.Alignment = taCenter
        Title.Caption = '11'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd12'
        Title.Alignment = taCenter
        Title.Caption = '12'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd13'
        Title.Alignment = taCenter
        Title.Caption = '13'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd14'
        Title.Alignment = taCenter
        Title.Caption = '14'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd15'
        Title.Alignment = taCenter
        Title.Caption = '15'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd16'
        Title.Alignment = taCenter
        Title.Caption = '16'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd17'
        Title.Alignment = taCenter
        Title.Caption = '17'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd18'
        Title.Alignment = taCenter
        Title.Caption = '18'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd19'
        Title.Alignment = taCenter
        Title.Caption = '19'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd20'
        Title.Alignment = taCenter
        Title.Caption = '20'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd21'
        Title.Alignment = taCenter
        Title.Caption = '21'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd22'
        Title.Alignment = taCenter
        Title.Caption = '22'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd23'
        Title.Alignment = taCenter
        Title.Caption = '23'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd24'
        Title.Alignment = taCenter
        Title.Caption = '24'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd25'
        Title.Alignment = taCenter
        Title.Caption = '25'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd26'
        Title.Alignment = taCenter
        Title.Caption = '26'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd27'
        Title.Alignment = taCenter
        Title.Caption = '27'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd28'
        Title.Alignment = taCenter
        Title.Caption = '28'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd29'
        Title.Alignment = taCenter
        Title.Caption = '29'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd30'
        Title.Alignment = taCenter
        Title.Caption = '30'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd31'
        Title.Alignment = taCenter
        Title.Caption = '31'
        Width = 20
      end
      item
        Color = 16770273
        FieldName = 'summ'
        Title.Caption = 'Итого'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 47
      end>
    end
    object Button1: TButton
      Left = 4
      Top = 6
      Width = 100
      Height = 25
      Caption = 'Перестроить'
      TabOrder = 1
      OnClick = Button1Click
    end
    object Button2: TButton
      Left = 112
      Top = 6
      Width = 130
      Height = 25
      Caption = 'Excel'
      TabOrder = 2
      OnClick = Button2Click
    end
    object PB: TProgressBar
      Left = 252
      Top = 10
      Width = 300
      Height = 17
      Min = 1
      Position = 1
      TabOrder = 3
      Visible = False
    end
    end
    object TabSheet2: TTabSheet
      Caption = 'Смена №2'
    object DBGrid2: TDBGrid
      Left = 4
      Top = 4
      Width = 939
      Height = 416
      DataSource = DataSource2
      Options = [dgTitles, dgIndicator, dgColLines, dgRowLines, dgTabs, dgAlwaysShowSelection, dgCancelOnExit]
      ReadOnly = True
      TabOrder = 0
      OnDrawColumnCell = DBGrid1DrawColumnCell
      Columns = <
      item
        FieldName = 'fio'
        Title.Caption = 'Фамилия И. О.'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 208
      end
      item
        Alignment = taCenter
        FieldName = 'd1'
        Title.Alignment = taCenter
        Title.Caption = '1'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd2'
        Title.Alignment = taCenter
        Title.Caption = '2'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd3'
        Title.Alignment = taCenter
        Title.Caption = '3'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd4'
        Title.Alignment = taCenter
        Title.Caption = '4'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd5'
        Title.Alignment = taCenter
        Title.Caption = '5'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd6'
        Title.Alignment = taCenter
        Title.Caption = '6'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd7'
        Title.Alignment = taCenter
        Title.Caption = '7'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd8'
        Title.Alignment = taCenter
        Title.Caption = '8'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd9'
        Title.Alignment = taCenter
        Title.Caption = '9'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd10'
        Title.Alignment = taCenter
        Title.Caption = '10'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd11'
        Title.Alignment = taCenter
        Title.Caption = '11'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd12'
        Title.Alignment = taCenter
        Title.Caption = '12'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd13'
        Title.Alignment = taCenter
        Title.Caption = '13'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd14'
        Title.Alignment = taCenter
        Title.Caption = '14'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd15'
        Title.Alignment = taCenter
        Title.Caption = '15'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd16'
        Title.Alignment = taCenter
        Title.Caption = '16'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd17'
        Title.Alignment = taCenter
        Title.Caption = '17'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd18'
        Title.Alignment = taCenter
        Title.Caption = '18'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd19'
        Title.Alignment = taCenter
        Title.Caption = '19'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd20'
        Title.Alignment = taCenter
        Title.Caption = '20'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd21'
        Title.Alignment = taCenter
        Title.Caption = '21'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd22'
        Title.Alignment = taCenter
        Title.Caption = '22'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd23'
        Title.Alignment = taCenter
        Title.Caption = '23'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd24'
        Title.Alignment = taCenter
        Title.Caption = '24'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd25'
        Title.Alignment = taCenter
        Title.Caption = '25'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd26'
        Title.Alignment = taCenter
        Title.Caption = '26'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd27'
        Title.Alignment = taCenter
        Title.Caption = '27'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd28'
        Title.Alignment = taCenter
        Title.Caption = '28'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd29'
        Title.Alignment = taCenter
        Title.Caption = '29'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd30'
        Title.Alignment = taCenter
        Title.Caption = '30'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd31'
        Title.Alignment = taCenter
        Title.Caption = '31'
        Width = 20
      end
      item
        Color = 16770273
        FieldName = 'summ'
        Title.Caption = 'Итого'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 47
      end>
    end
    end
    object TabSheet3: TTabSheet
      Caption = 'Смена №3'
    object DBGrid3: TDBGrid
      Left = 4
      Top = 4
      Width = 939
      Height = 416
      DataSource = DataSource3
      Options = [dgTitles, dgIndicator, dgColLines, dgRowLines, dgTabs, dgAlwaysShowSelection, dgCancelOnExit]
      ReadOnly = True
      TabOrder = 0
      OnDrawColumnCell = DBGrid1DrawColumnCell
      Columns = <
      item
        FieldName = 'fio'
        Title.Caption = 'Фамилия И. О.'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 208
      end
      item
        Alignment = taCenter
        FieldName = 'd1'
        Title.Alignment = taCenter
        Title.Caption = '1'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd2'
        Title.Alignment = taCenter
        Title.Caption = '2'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd3'
        Title.Alignment = taCenter
        Title.Caption = '3'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd4'
        Title.Alignment = taCenter
        Title.Caption = '4'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd5'
        Title.Alignment = taCenter
        Title.Caption = '5'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd6'
        Title.Alignment = taCenter
        Title.Caption = '6'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd7'
        Title.Alignment = taCenter
        Title.Caption = '7'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd8'
        Title.Alignment = taCenter
        Title.Caption = '8'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd9'
        Title.Alignment = taCenter
        Title.Caption = '9'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd10'
        Title.Alignment = taCenter
        Title.Caption = '10'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd11'
        Title.Alignment = taCenter
        Title.Caption = '11'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd12'
        Title.Alignment = taCenter
        Title.Caption = '12'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd13'
        Title.Alignment = taCenter
        Title.Caption = '13'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd14'
        Title.Alignment = taCenter
        Title.Caption = '14'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd15'
        Title.Alignment = taCenter
        Title.Caption = '15'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd16'
        Title.Alignment = taCenter
        Title.Caption = '16'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd17'
        Title.Alignment = taCenter
        Title.Caption = '17'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd18'
        Title.Alignment = taCenter
        Title.Caption = '18'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd19'
        Title.Alignment = taCenter
        Title.Caption = '19'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd20'
        Title.Alignment = taCenter
        Title.Caption = '20'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd21'
        Title.Alignment = taCenter
        Title.Caption = '21'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd22'
        Title.Alignment = taCenter
        Title.Caption = '22'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd23'
        Title.Alignment = taCenter
        Title.Caption = '23'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd24'
        Title.Alignment = taCenter
        Title.Caption = '24'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd25'
        Title.Alignment = taCenter
        Title.Caption = '25'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd26'
        Title.Alignment = taCenter
        Title.Caption = '26'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd27'
        Title.Alignment = taCenter
        Title.Caption = '27'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd28'
        Title.Alignment = taCenter
        Title.Caption = '28'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd29'
        Title.Alignment = taCenter
        Title.Caption = '29'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd30'
        Title.Alignment = taCenter
        Title.Caption = '30'
        Width = 20
      end
      item
        Alignment = taCenter
        FieldName = 'd31'
        Title.Alignment = taCenter
        Title.Caption = '31'
        Width = 20
      end
      item
        Color = 16770273
        FieldName = 'summ'
        Title.Caption = 'Итого'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 47
      end>
    end
    end
  end
  object Button5: TButton
    Left = 625
    Top = 6
    Width = 100
    Height = 25
    Caption = 'Обновить'
    TabOrder = 3
    OnClick = Button5Click
  end
  object Button6: TButton
    Left = 735
    Top = 6
    Width = 100
    Height = 25
    Caption = 'Печать'
    TabOrder = 4
    OnClick = Button6Click
  end
  object Button4: TButton
    Left = 845
    Top = 6
    Width = 100
    Height = 25
    Cancel = True
    Caption = 'Выход'
    ModalResult = 2
    TabOrder = 5
  end
  object DataSource1: TDataSource
    DataSet = DataModule6.H_Tabel_1
  end
  object DataSource2: TDataSource
    DataSet = DataModule6.H_Tabel_2
  end
  object DataSource3: TDataSource
    DataSet = DataModule6.H_Tabel_3
  end
  object dt: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'data'
        DataType = ftDateTime
      end>
    SQL.Strings = (
      ' select smena, w_id, sum(time) as tim from accounts_dep.smena where data=:data group by smena,w_id;')
  end
end
