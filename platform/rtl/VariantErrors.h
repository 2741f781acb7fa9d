// VariantErrors.h: the errors of Variant's conversions and operations told
// apart by kind, so that a caller can give the reason in its own words.
// They are EVariantError to every other caller.
#pragma once

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

class EVariantKindError : public EVariantError {
public:
  enum TKind { vekCast, vekOverflow, vekInvalidOp, vekBadIndex, vekNotArray, vekCreate };
  EVariantKindError(const String& Msg, TKind Kind, TVarType FromType = varEmpty, TVarType ToType = varEmpty)
      : EVariantError(Msg), FKind(Kind), FFromType(FromType), FToType(ToType)
  {
  }
  TKind Kind() const { return FKind; }
  TVarType FromType() const { return FFromType; }
  TVarType ToType() const { return FToType; }

private:
  TKind FKind;
  TVarType FFromType, FToType;
};
