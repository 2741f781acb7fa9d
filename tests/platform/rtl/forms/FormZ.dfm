object FormZ1: TFormZ
  Caption = 'Damaged'
  object Button1: TButtonX
    Caption = 'OK'
    Left = 8
  end
  object Button2: TButtonX
    Nope = 1
  end
end
