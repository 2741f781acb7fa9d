object Form67: TForm67
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Заявки на отгрузку (67)'
  ClientHeight = 420
  ClientWidth = 640
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poDesktopCenter
  OnCreate = FormCreate
  OnActivate = FormActivate
  OnClose = FormClose
  TextHeight = 13
  object DBGridEh1: TDBGridEh
    Left = 0
    Top = 0
    Width = 640
    Height = 384
    Align = alClient
    TabOrder = 1
    Options = [dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgCancelOnExit]
    DataSource = DataSource1
    IndicatorOptions = []
    Columns = <
      item
        FieldName = 'date_out'
        Title.Alignment = taCenter
        Title.Caption = 'Дата отгрузки'
        Title.Font.Style = [fsBold]
        Width = 100
      end
      item
        Alignment = taCenter
        FieldName = 'id'
        ReadOnly = True
        Title.Alignment = taCenter
        Title.Caption = '№ ордера'
        Title.Font.Style = [fsBold]
        Width = 70
      end
      item
        FieldName = 'jp_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Контрагент'
        Title.Font.Style = [fsBold]
        Width = 260
      end
      item
        FieldName = 'dep_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Склад'
        Title.Font.Style = [fsBold]
        Width = 160
      end
      item
        CellButtons = <
          item
            Style = ebsEllipsisEh
            HorzPlacement = ebhpLeftEh
          end>
        Width = 17
      end>
  end
  object Panel1: TPanel
    Left = 0
    Top = 384
    Width = 640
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
    end
    object Button4: TButton
      Left = 542
      Top = 6
      Width = 90
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      Caption = 'Выход'
      ModalResult = 2
      TabOrder = 3
    end
  end
  object DataSource1: TDataSource
    DataSet = stock_out
  end
  object stock_out: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    LockType = ltReadOnly
    SQL.Strings = (
      'select so.*, jp.s_full_caption as jp_caption, d.s_caption as dep_caption'
      'from stk_stocks.stock_out so'
      'left join cmn_contractor.jur_person jp on so.id_jur_pers = jp.id'
      'left join cmn_department.department d on so.id_department = d.id'
      'order by so.id DESC')
  end
end
