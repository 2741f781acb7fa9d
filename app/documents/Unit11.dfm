object Form11: TForm11
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsSingle
  Caption = 'Заведение новой позиции (11)'
  ClientHeight = 470
  ClientWidth = 600
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poDesktopCenter
  OnClose = FormClose
  OnCreate = FormCreate
  OnShow = FormShow
  OnMouseWheelDown = FormMouseWheelDown
  OnMouseWheelUp = FormMouseWheelUp
  TextHeight = 13
  object GroupBox1: TGroupBox
    Left = 8
    Top = 4
    Width = 584
    Height = 250
    Caption = 'Закрыто мастером'
    TabOrder = 0
    object Label13: TLabel
      Left = 12
      Top = 24
      Width = 70
      Height = 13
      Caption = 'Продукция'
    end
    object LCB_id_doc: TDBLookupComboBox
      Left = 90
      Top = 20
      Width = 480
      Height = 21
      DropDownRows = 15
      KeyField = 'id_ii'
      ListField = 's_full_caption'
      ListSource = DataSource3
      TabOrder = 0
      OnSelect = LCB_id_docCloseUp
    end
    object Label14: TLabel
      Left = 12
      Top = 52
      Width = 70
      Height = 13
      Caption = 'Строка'
    end
    object LCB_id_doc_item: TDBLookupComboBox
      Left = 90
      Top = 48
      Width = 480
      Height = 21
      DropDownRows = 15
      KeyField = 'id_app_spec'
      ListField = 's_full_caption'
      ListSource = DataSource4
      TabOrder = 1
      OnSelect = LCB_id_doc_itemCloseUp
    end
    object Label1: TLabel
      Left = 12
      Top = 80
      Width = 70
      Height = 13
      Caption = 'ФИО'
    end
    object Edit1: TEdit
      Left = 90
      Top = 76
      Width = 440
      Height = 21
      TabOrder = 2
      ReadOnly = True
      OnClick = Button3Click
    end
    object Button3: TButton
      Left = 536
      Top = 75
      Width = 34
      Height = 23
      Caption = '...'
      TabOrder = 3
      OnClick = Button3Click
    end
    object Label2: TLabel
      Left = 12
      Top = 108
      Width = 70
      Height = 13
      Caption = 'Операция'
    end
    object DBText1: TDBText
      Left = 90
      Top = 106
      Width = 300
      Height = 17
      DataField = 'vid_oper'
      DataSource = DataSource2
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clRed
      Font.Height = -13
      Font.Name = 'Tahoma'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object Label3: TLabel
      Left = 12
      Top = 136
      Width = 70
      Height = 13
      Caption = 'Кол-во'
    end
    object Edit3: TEdit
      Left = 90
      Top = 132
      Width = 100
      Height = 21
      TabOrder = 4
      OnExit = Edit3Exit
      OnKeyPress = Edit3KeyPress
    end
    object Label4: TLabel
      Left = 210
      Top = 136
      Width = 70
      Height = 13
      Caption = 'Брак'
    end
    object Edit4: TEdit
      Left = 260
      Top = 132
      Width = 60
      Height = 21
      TabOrder = 5
      NumbersOnly = True
      Text = '0'
      OnExit = Edit4Exit
    end
    object Label7: TLabel
      Left = 340
      Top = 136
      Width = 70
      Height = 13
      Caption = 'Время'
    end
    object Edit6: TEdit
      Left = 390
      Top = 132
      Width = 60
      Height = 21
      TabOrder = 6
      NumbersOnly = True
      Text = '0'
      OnExit = Edit6Exit
    end
    object Label5: TLabel
      Left = 12
      Top = 164
      Width = 70
      Height = 13
      Caption = 'Дата'
    end
    object DTimeP: TDateTimePicker
      Left = 90
      Top = 160
      Width = 120
      Height = 21
      TabOrder = 7
    end
    object Label11: TLabel
      Left = 12
      Top = 192
      Width = 70
      Height = 13
      Caption = 'Цена база'
    end
    object Edit7: TEdit
      Left = 90
      Top = 188
      Width = 100
      Height = 21
      TabOrder = 8
      Enabled = False
      OnKeyPress = Edit3KeyPress
    end
    object Label9: TLabel
      Left = 210
      Top = 192
      Width = 70
      Height = 13
      Caption = 'Цена итог'
    end
    object Edit8: TEdit
      Left = 280
      Top = 188
      Width = 100
      Height = 21
      TabOrder = 9
      Enabled = False
      OnKeyPress = Edit3KeyPress
    end
    object Label8: TLabel
      Left = 12
      Top = 220
      Width = 70
      Height = 13
      Caption = 'Сумма'
    end
    object Edit5: TEdit
      Left = 90
      Top = 216
      Width = 100
      Height = 21
      TabOrder = 10
      Enabled = False
      OnKeyPress = Edit3KeyPress
    end
  end
  object Panel3: TPanel
    Left = 8
    Top = 258
    Width = 584
    Height = 36
    TabOrder = 1
    object Button1: TButton
      Left = 8
      Top = 6
      Width = 90
      Height = 25
      Caption = 'Запись'
      Default = True
      TabOrder = 0
      OnClick = Button1Click
    end
    object Button5: TButton
      Left = 104
      Top = 6
      Width = 75
      Height = 25
      Caption = 'Button5'
      TabOrder = 1
      Visible = False
    end
    object Label10: TLabel
      Left = 200
      Top = 12
      Width = 80
      Height = 13
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWindowText
      Font.Height = -11
      Font.Name = 'Tahoma'
      Font.Style = [fsBold]
      ParentFont = False
    end
  end
  object Label6: TLabel
    Left = 8
    Top = 300
    Width = 60
    Height = 13
    Caption = 'Бригада'
  end
  object DBGrid2: TDBGrid
    Left = 8
    Top = 318
    Width = 480
    Height = 144
    DataSource = DataSource8
    Enabled = False
    Options = [dgTitles, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgCancelOnExit]
    TabOrder = 2
    TitleFont.Charset = DEFAULT_CHARSET
    TitleFont.Color = clWindowText
    TitleFont.Height = -11
    TitleFont.Name = 'Tahoma'
    TitleFont.Style = [fsBold]
    Columns = <
      item
        FieldName = 's_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Фамилия Имя Отчество'
        Width = 440
      end>
  end
  object Button7: TButton
    Left = 496
    Top = 318
    Width = 96
    Height = 25
    Caption = 'Добавить'
    Enabled = False
    TabOrder = 3
    OnClick = Button7Click
  end
  object Button8: TButton
    Left = 496
    Top = 348
    Width = 96
    Height = 25
    Caption = 'Удалить'
    Enabled = False
    TabOrder = 4
    OnClick = Button8Click
  end
  object Button9: TButton
    Left = 496
    Top = 378
    Width = 96
    Height = 25
    Caption = 'Сохранить'
    Enabled = False
    TabOrder = 5
    OnClick = Button9Click
  end
  object Button2: TButton
    Left = 496
    Top = 437
    Width = 96
    Height = 25
    Cancel = True
    Caption = 'Выход'
    ModalResult = 2
    TabOrder = 6
    OnClick = Button2Click
  end
  object DataSource1: TDataSource
    DataSet = v_mnf_requisition
  end
  object DataSource2: TDataSource
    DataSet = tp_operation
  end
  object DataSource3: TDataSource
    DataSet = app_spec
    AutoEdit = False
  end
  object DataSource4: TDataSource
    DataSet = app_doc_by_gds
  end
  object DataSource5: TDataSource
    DataSet = v_mnf_requisition_item
  end
  object DataSource8: TDataSource
    DataSet = fio_smena_gds
  end
  object app_spec: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <>
    SQL.Strings = (
      'SELECT sum(as1.cnt-as1.done) as cnt_done, sum(as1.cnt) as sum_all, sum(as1.done) as done, id_ii, ii.marka as ii_s_caption, m.s_identification as msm_s_caption,'
      'format(''%s - %s %s''::text, ii.marka, sum(as1.cnt-as1.done)::numeric(10,2), m.s_identification) AS s_full_caption'
      'FROM mnf_app.app_spec as1, cmn_inventory_items.inventory_items ii, cmn_msm.msm m  where id_ii = ii.id and m.id = ii.id_msm and as1.state=2'
      'group by id_ii, ii.marka, m.s_identification ')
  end
  object app_doc_by_gds: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'id_ii'
        DataType = ftInteger
      end>
    SQL.Strings = (
      'SELECT as1.id_app_doc, as1.id as id_app_spec, (as1.cnt-as1.done) as cnt_done, (as1.cnt) as sum_all, (as1.done) as done, id_ii, ii.marka as ii_s_caption, m.s_identification as msm_s_caption,'
      'format(''%s - %s %s, ЗВП №%s от %s''::text, ii.marka, (as1.cnt-as1.done)::numeric(10,2), m.s_identification, ad.id, to_char(ad.d_date, ''dd.mm.yyyy'')) AS s_full_caption, as1.id_ral'
      'from mnf_app.app_doc ad, mnf_app.app_spec as1, cmn_inventory_items.inventory_items ii, cmn_msm.msm m  where id_ii = ii.id and m.id = ii.id_msm and as1.state=2 and  ad.id=as1.id_app_doc  and ii.id=:id_ii')
  end
  object tp_operation: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'app_spec_id'
        DataType = ftInteger
      end>
    SQL.Strings = (
      'select to2.*,ot.s_caption as vid_oper, o.price  from mnf_proc_tech.tp_operation to2'
      'left join  mnf_operation.operation o on o.id=to2.operation_id '
      'left join mnf_operation.operation_type ot on ot.id = o.id_type'
      'where to2.app_spec_id =:app_spec_id and to2.cnt> to2.done '
      'order by to2.orderby')
  end
  object v_mnf_requisition: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 's_id'
        DataType = ftInteger
      end>
    SQL.Strings = (
      'SELECT  as1.id_app_doc, as1.id as id_app_spec, (as1.cnt-as1.done) as cnt_done, (as1.cnt) as sum_all, (as1.done) as done, id_ii, ii.marka as ii_s_caption, m.s_identification as msm_s_caption,'
      'format(''%s - %s %s''::text, ii.marka, (s.kol_vo)::text, m.s_identification) AS s_full_caption, as1.cnt-as1.done+s.kol_vo as f_qty_need'
      'from mnf_app.app_doc ad, mnf_app.app_spec as1, cmn_inventory_items.inventory_items ii, cmn_msm.msm m, accounts_dep.smena s '
      'where id_ii = ii.id and m.id = ii.id_msm and as1.state=2 and  ad.id=as1.id_app_doc  and ii.id=s.i_id and as1.id_app_doc = s.id_doc and s.id = :s_id')
  end
  object v_mnf_requisition_item: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 's_id'
        DataType = ftInteger
      end>
    SQL.Strings = (
      'select format(''Заявка № %s от %s'', doc.id::varchar, to_char(doc.d_date, ''dd.mm.yyyy'')) as s_full_caption, doc.id as id_app_spec, smena.i_id '
      'from accounts_dep.smena smena inner join mnf_app.app_doc doc on doc.id = smena.id_doc where smena.id=:s_id')
  end
  object fio_smena_gds: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 's_id'
        DataType = ftInteger
      end>
    SQL.Strings = (
      'select person_temp.id, person_temp.id_smena, person_temp.id_person'
      '      ,person.s_caption as s_caption'
      'from accounts_dep.person_temp person_temp'
      'inner join cmn_contractor.person person on person.id = person_temp.id_person'
      'where person_temp.id_smena = :s_id')
  end
  object smena_gds_use: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'kolvo1'
        DataType = ftFloat
      end
      item
        Name = 'kolvo2'
        DataType = ftFloat
      end
      item
        Name = 'o_id'
        DataType = ftInteger
      end>
    SQL.Strings = (
      'select o.*, ii.marka, ii.id as id_gds, (select ii1.massa*:kolvo1 from cmn_inventory_items.inventory_items ii1 where ii1.id = pt.id_inventory_items)::t_money as massa,'
      '(select ral_cons*:kolvo2 from cmn_inventory_items.inventory_items ii1 where ii1.id = pt.id_inventory_items)::t_money as ral_cons'
      'from mnf_operation.operation o, mnf_proc_tech.proc_tech pt, cmn_inventory_items.inventory_items ii '
      'where o.id_proc_tech = pt.id and o.id = :o_id and ii.id = pt.id_gds ')
  end
  object ins_person: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 's_id'
        DataType = ftInteger
      end
      item
        Name = 'p_id'
        DataType = ftInteger
      end>
    SQL.Strings = (
      'insert into accounts_dep.person_temp(id_smena, id_person) values(:s_id,:p_id) returning id')
  end
  object save_all: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 's_id'
        DataType = ftInteger
      end>
    SQL.Strings = (
      'select accounts_dep.divide_between_person(:s_id)')
  end
  object SmenaIU: TADOCommand
    Connection = DataModule6.ADO_DB
    Parameters = <>
  end
end
