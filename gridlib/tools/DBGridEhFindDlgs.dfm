object DBGridEhFindDlg: TDBGridEhFindDlg
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Find text'
  ClientHeight = 150
  ClientWidth = 505
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  KeyPreview = True
  Position = poScreenCenter
  TextHeight = 13
  object Label1: TLabel
    Left = 8
    Top = 12
    Width = 84
    Height = 13
    Caption = 'Fi&nd What:'
    FocusControl = cbText
  end
  object Label2: TLabel
    Left = 8
    Top = 40
    Width = 84
    Height = 13
    Caption = 'Find &in:'
    FocusControl = cbFindIn
  end
  object cbMatchType: TLabel
    Left = 8
    Top = 68
    Width = 84
    Height = 13
    Caption = 'Matc&h:'
    FocusControl = cbMatchinType
  end
  object Label3: TLabel
    Left = 8
    Top = 96
    Width = 84
    Height = 13
    Caption = 'Sea&rch:'
    FocusControl = cbFindDirection
  end
  object Label4: TLabel
    Left = 8
    Top = 125
    Width = 84
    Height = 13
    Caption = 'Find in Tree:'
    FocusControl = dbcTreeFindRange
  end
  object cbText: TDBComboBoxEh
    Left = 100
    Top = 8
    Width = 305
    Height = 21
    DropDownBox.Rows = 17
    DropDownBox.Sizable = True
    TabOrder = 0
  end
  object cbFindIn: TDBComboBoxEh
    Left = 100
    Top = 36
    Width = 305
    Height = 21
    DropDownBox.Rows = 17
    DropDownBox.Sizable = True
    LimitTextToListValues = True
    TabOrder = 1
  end
  object cbMatchinType: TDBComboBoxEh
    Left = 100
    Top = 64
    Width = 170
    Height = 21
    Items.Strings = (
      'From any part of field'
      'Whole field'
      'From beging of field')
    LimitTextToListValues = True
    TabOrder = 2
    Text = 'From any part of field'
  end
  object cbFindDirection: TDBComboBoxEh
    Left = 100
    Top = 92
    Width = 170
    Height = 21
    Items.Strings = (
      'Up'
      'Down'
      'All')
    LimitTextToListValues = True
    TabOrder = 3
    Text = 'All'
  end
  object cbCharCase: TDBCheckBoxEh
    Left = 284
    Top = 66
    Width = 121
    Height = 17
    Caption = 'Match &Case'
    TabOrder = 4
  end
  object cbUseFormat: TDBCheckBoxEh
    Left = 284
    Top = 94
    Width = 121
    Height = 17
    Caption = 'Match F&ormat'
    Checked = True
    State = cbChecked
    TabOrder = 5
  end
  object dbcTreeFindRange: TDBComboBoxEh
    Left = 100
    Top = 121
    Width = 170
    Height = 21
    Items.Strings = (
      'In all nodes'
      'In expanded nodes'
      'In current level'
      'In current node')
    LimitTextToListValues = True
    TabOrder = 6
    Text = 'In all nodes'
  end
  object bFind: TButton
    Left = 418
    Top = 7
    Width = 79
    Height = 23
    Caption = '&Find next'
    TabOrder = 7
  end
  object bCancel: TButton
    Left = 418
    Top = 35
    Width = 79
    Height = 23
    Cancel = True
    Caption = 'Close'
    ModalResult = 2
    TabOrder = 8
  end
end
