object Form51: TForm51
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Приход ГП (51)'
  ClientHeight = 440
  ClientWidth = 700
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
    Width = 0
    Height = 0
    Align = alClient
    TabOrder = 1
    Options = [dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgCancelOnExit]
    DataSource = DataSource1
    IndicatorOptions = []
    OnDblClick = DBGridEh1DblClick
    Columns = <
      item
        FieldName = 'date_in'
        Title.Alignment = taCenter
        Title.Caption = 'Дата'
        Title.Font.Style = [fsBold]
        Width = 90
      end
      item
        FieldName = 'id'
        Title.Alignment = taCenter
        Title.Caption = '№ ордера'
        Title.Font.Style = [fsBold]
        Width = 80
      end
      item
        FieldName = 'jp_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Подразделение'
        Title.Font.Style = [fsBold]
        Width = 220
      end
      item
        FieldName = 'dep_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Склад'
        Title.Font.Style = [fsBold]
        Width = 200
      end
      item
        CellButtons = <
          item
            Style = ebsEllipsisEh
            OnClick = DBGridEh1Columns4CellButtons0Click
            HorzPlacement = ebhpLeftEh
          end>
        Width = 16
      end>
  end
  object Panel1: TPanel
    Left = 0
    Top = 404
    Width = 700
    Height = 36
    Align = alBottom
    TabOrder = 0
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
    object Button4: TButton
      Left = 602
      Top = 6
      Width = 90
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      Caption = 'Выход'
      TabOrder = 3
      OnClick = Button4Click
    end
  end
  object DataSource1: TDataSource
    DataSet = stock_in
  end
  object stock_in: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    LockType = ltReadOnly
    SQL.Strings = (
      'select si.*, d.s_caption as dep_caption, d1.s_caption as jp_caption,'
      '(select md5(string_agg(c.id || '':'' || c.xmin, '','' order by c.id))::varchar(32) from stk_stocks.spec_in c where c.id_stock_in = si.id) as seen_lines'
      'from stk_stocks.stock_in si, cmn_department.department d, cmn_department.department d1  '
      'where si.id_department = d.id and si.id_jur_pers = d1.id and (d."type" =0 or d."type" =1)'
      'order by si.id DESC')
  end
  object cnt_order_in: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'id_stock_in'
        DataType = ftInteger
      end>
    SQL.Strings = (
      'select count(si.id) as cnt'
      'from stk_stocks.spec_in si'
      'where si.id_stock_in = :id_stock_in and si.accept=true')
  end
end
