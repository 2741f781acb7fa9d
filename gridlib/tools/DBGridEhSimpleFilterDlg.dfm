object DBGridEhSimpleFilterDialog: TDBGridEhSimpleFilterDialog
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Custom filter'
  ClientHeight = 218
  ClientWidth = 410
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poScreenCenter
  TextHeight = 13
  object Label1: TLabel
    Left = 8
    Top = 8
    Width = 394
    Height = 13
    Caption = 'Show rows where:'
  end
  object Bevel1: TBevel
    Left = 8
    Top = 26
    Width = 394
    Height = 2
  end
  object Label2: TLabel
    Left = 8
    Top = 140
    Width = 394
    Height = 13
    Caption = 'Use _ to represent any single character'
  end
  object Label3: TLabel
    Left = 8
    Top = 158
    Width = 394
    Height = 13
    Caption = 'Use % to represent any series of characters'
  end
  object ComboBox1: TComboBox
    Left = 8
    Top = 38
    Width = 170
    Height = 21
    Style = csDropDownList
    TabOrder = 0
  end
  object Edit1: TEdit
    Left = 186
    Top = 38
    Width = 216
    Height = 21
    TabOrder = 1
    Visible = False
  end
  object DBComboBoxEh1: TDBComboBoxEh
    Left = 186
    Top = 38
    Width = 216
    Height = 21
    DropDownBox.Rows = 17
    DropDownBox.Sizable = True
    TabOrder = 2
  end
  object rbAnd: TRadioButton
    Left = 40
    Top = 72
    Width = 80
    Height = 17
    Caption = '&And'
    Checked = True
    TabOrder = 3
  end
  object rbOr: TRadioButton
    Left = 130
    Top = 72
    Width = 80
    Height = 17
    Caption = '&Or'
    TabOrder = 4
  end
  object ComboBox2: TComboBox
    Left = 8
    Top = 104
    Width = 170
    Height = 21
    Style = csDropDownList
    TabOrder = 5
  end
  object Edit2: TEdit
    Left = 186
    Top = 104
    Width = 216
    Height = 21
    TabOrder = 6
    Visible = False
  end
  object DBComboBoxEh2: TDBComboBoxEh
    Left = 186
    Top = 104
    Width = 216
    Height = 21
    DropDownBox.Rows = 17
    DropDownBox.Sizable = True
    TabOrder = 7
  end
  object DBNumberEditEh1: TDBNumberEditEh
    Left = 186
    Top = 38
    Width = 216
    Height = 21
    TabOrder = 10
    Visible = False
  end
  object DBNumberEditEh2: TDBNumberEditEh
    Left = 186
    Top = 104
    Width = 216
    Height = 21
    TabOrder = 11
    Visible = False
  end
  object DBDateTimeEditEh1: TDBDateTimeEditEh
    Left = 186
    Top = 38
    Width = 216
    Height = 21
    TabOrder = 12
    Visible = False
  end
  object DBDateTimeEditEh2: TDBDateTimeEditEh
    Left = 186
    Top = 104
    Width = 216
    Height = 21
    TabOrder = 13
    Visible = False
  end
  object bOk: TButton
    Left = 246
    Top = 184
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 8
  end
  object bCancel: TButton
    Left = 327
    Top = 184
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 9
  end
end
