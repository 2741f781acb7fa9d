object fEditPivotField: TfEditPivotField
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Summary function'
  ClientHeight = 314
  ClientWidth = 353
  Color = clBtnFace
  ParentFont = True
  Position = poScreenCenter
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object lFieldName: TLabel
    Left = 16
    Top = 16
    Width = 321
    Height = 13
  end
  object fAggrFunc: TLabel
    Left = 16
    Top = 48
    Width = 90
    Height = 13
    Caption = 'Summary function:'
  end
  object lDisplayFormat: TLabel
    Left = 16
    Top = 252
    Width = 90
    Height = 13
    Anchors = [akLeft, akBottom]
    Caption = 'Display Format:'
  end
  object ListBox1: TListBox
    Left = 16
    Top = 64
    Width = 321
    Height = 157
    Anchors = [akLeft, akTop, akBottom]
    ItemHeight = 13
    Items.Strings = (
      'Sum'
      'Count'
      'Average'
      'Max'
      'Min'
      'Count distinct'
      'Product'
      'StDev'
      'StDevp'
      'Var'
      'Varp')
    TabOrder = 0
  end
  object cbDisplayFormat: TDBComboBoxEh
    Left = 112
    Top = 248
    Width = 225
    Height = 21
    Anchors = [akLeft, akBottom]
    TabOrder = 1
  end
  object bOk: TButton
    Left = 182
    Top = 284
    Width = 75
    Height = 25
    Anchors = [akLeft, akBottom]
    Caption = 'Ok'
    Default = True
    ModalResult = 1
    TabOrder = 2
  end
  object bCancel: TButton
    Left = 262
    Top = 284
    Width = 75
    Height = 25
    Anchors = [akLeft, akBottom]
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 3
  end
end
