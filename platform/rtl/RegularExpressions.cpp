// RegularExpressions.cpp: TRegEx over QRegularExpression.
#include "platform/rtl/RegularExpressions.h"

#include <QRegularExpression>

// Wraps a QRegularExpression in a private struct, so that the header needs no Qt regular
// expression include. Each match becomes a TMatch that holds the texts of its groups.
struct TRegEx::TImpl {
  QRegularExpression Expression;
};

TRegEx::TRegEx(const String& Pattern) : FImpl(std::make_unique<TImpl>(TImpl{QRegularExpression(Pattern)})) {}

TRegEx::~TRegEx() = default;

TMatch TRegEx::MatchOf(const QRegularExpressionMatch& M, int Groups)
{
  TMatch Result;
  Result.FSuccess = M.hasMatch();
  if (!Result.FSuccess)
    return Result;
  // Runs to Groups inclusive, 0 being the whole match. An absent group goes in as a null string,
  // which keeps the later numbers in place.
  for (int I = 0; I <= Groups; ++I)
    Result.FGroups << (M.hasCaptured(I) ? M.captured(I) : String());
  return Result;
}

TMatch TRegEx::Match(const String& Input) const
{
  return MatchOf(FImpl->Expression.match(Input), FImpl->Expression.captureCount());
}

QList<TMatch> TRegEx::Matches(const String& Input) const
{
  QList<TMatch> Result;
  for (auto It = FImpl->Expression.globalMatch(Input); It.hasNext();)
    Result << MatchOf(It.next(), FImpl->Expression.captureCount());
  return Result;
}

QStringList TRegEx::Split(const String& Input) const { return Input.split(FImpl->Expression); }
