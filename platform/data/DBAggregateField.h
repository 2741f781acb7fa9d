// DBAggregateField.h: the aggregate field of the DB unit: a value over a
// dataset's records (SUM(Amount)) that the dataset computes and keeps; it has
// no storage of its own. Kept apart from DB.h, which every unit includes.
#pragma once

#include "platform/data/DB.h"

class TAggregateField : public TField {
  VELMORA_CLASS(TAggregateField)
  using inherited = TField;
public:
  explicit TAggregateField(TComponent* AOwner);

  bool Active() const { return FActive; }
  void SetActive(bool Value);
  const String& Expression() const { return FExpression; }
  void SetExpression(const String& Value);
  // The dataset's object that computes the value, or none.
  TObject* Handle() const { return FHandle; }
  void SetHandle(TObject* Value) { FHandle = Value; }
  TFieldType ResultType() const { return DataType(); }
  void SetResultType(TFieldType Value) { SetDataType(Value); }
  String DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& Value) { FDisplayFormat = Value; }

protected:
  // The value is read-only and of the kind its expression gives.
  String GetAsString() const override;
  Integer GetAsInteger() const override;
  Int64 GetAsLargeInt() const override;
  double GetAsFloat() const override;
  Currency GetAsCurrency() const override;
  void GetText(String& Text, bool DisplayText) const override;

private:
  void Changed();

  bool FActive = false;
  String FDisplayFormat;
  String FExpression;
  TObject* FHandle = nullptr;
};

// A dataset that computes aggregate fields: a field whose settings change
// hands itself back to be computed again.
class IAggregateFieldHost {
public:
  virtual ~IAggregateFieldHost() = default;
  virtual void ResetAggField(TField* Field) = 0;
};
