// RegularExpressions.cpp: TRegEx over QRegularExpression.
#include "platform/rtl/RegularExpressions.h"

#include <QRegularExpression>

struct TRegEx::TImpl {
  QRegularExpression Expression;
};

TRegEx::TRegEx(const String& Pattern) : FImpl(std::make_unique<TImpl>(TImpl{QRegularExpression(Pattern)})) {}

TRegEx::~TRegEx() = default;

TMatch TRegEx::Match(const String& Input) const
{
  TMatch Result;
  const QRegularExpressionMatch M = FImpl->Expression.match(Input);
  Result.FSuccess = M.hasMatch();
  if (!Result.FSuccess)
    return Result;
  for (int I = 0; I <= FImpl->Expression.captureCount(); ++I)
    Result.FGroups << (M.hasCaptured(I) ? M.captured(I) : String());
  return Result;
}

QStringList TRegEx::Split(const String& Input) const { return Input.split(FImpl->Expression); }
