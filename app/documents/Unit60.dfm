object Form60: TForm60
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Завки на закупку (60)'
  ClientHeight = 440
  ClientWidth = 820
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
    Width = 820
    Height = 404
    Align = alClient
    TabOrder = 1
    Options = [dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgCancelOnExit]
    DataSource = DataSource1
    IndicatorOptions = []
    OnDblClick = DBGridEh1DblClick
    Columns = <
      item
        Alignment = taCenter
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
        CellButtons = <
          item
            Style = ebsEllipsisEh
            OnClick = DBGridEh1Columns2CellButtons0Click
            HorzPlacement = ebhpLeftEh
          end>
        FieldName = 's_jp_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Контрагент'
        Title.Font.Style = [fsBold]
        Width = 190
      end
      item
        FieldName = 'd_in'
        Title.Alignment = taCenter
        Title.Caption = 'Дата поставки'
        Title.Font.Style = [fsBold]
        Width = 90
      end
      item
        FieldName = 'd_date'
        Title.Alignment = taCenter
        Title.Caption = 'Дата заведения'
        Title.Font.Style = [fsBold]
        Width = 110
      end
      item
        FieldName = 'all_price'
        Title.Alignment = taCenter
        Title.Caption = 'Сумма'
        Title.Font.Style = [fsBold]
        Width = 90
      end
      item
        Alignment = taCenter
        FieldName = 'id_app_doc'
        Title.Alignment = taCenter
        Title.Caption = 'Заявка'
        Title.Font.Style = [fsBold]
        Width = 60
      end
      item
        CellButtons = <
          item
            Style = ebsEllipsisEh
            OnClick = DBGridEh1Columns5EditButtonClick
            HorzPlacement = ebhpLeftEh
          end>
        Width = 17
      end>
  end
  object Panel1: TPanel
    Left = 0
    Top = 404
    Width = 820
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
    object Button4: TButton
      Left = 722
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
    DataSet = purchase_doc
  end
  object purchase_doc: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    LockType = ltReadOnly
    SQL.Strings = (
      'SELECT distinct pd.*, jp.s_full_caption s_jp_caption, p.s_caption s_person_caption,'
      '(select sum(ps.gds_price*ps.cnt) from stk_purchase.purchase_spec ps  where ps.id_purchase_doc = pd.id) as all_price,'
      '(select md5(string_agg(c.id || '':'' || c.xmin, '','' order by c.id))::varchar(32) from stk_purchase.purchase_spec c where c.id_purchase_doc = pd.id) as seen_lines'
      'FROM stk_purchase.purchase_doc pd'
      'left join cmn_contractor.jur_person jp on pd.id_jur_person = jp.id'
      'left join cmn_contractor.person p on pd.id_person = p.id'
      'order by d_date desc')
  end
end
