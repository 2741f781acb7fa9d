// RegularExpressions.h: regular expressions (TRegEx) for the layers above,
// which reach the toolkit's engine only through here.
#pragma once

#include "platform/rtl/System.h"

#include <QStringList>

#include <memory>

class QRegularExpressionMatch;

// One match: its groups by number, 0 the whole match.
class TMatch {
public:
  bool Success() const { return FSuccess; }
  // False for a group that took no part in the match.
  bool HasGroup(Integer Index) const { return Index >= 0 && Index < FGroups.size() && !FGroups[Index].isNull(); }
  String Group(Integer Index) const { return HasGroup(Index) ? FGroups[Index] : String(); }

private:
  friend class TRegEx;
  bool FSuccess = false;
  QStringList FGroups;
};

class TRegEx {
public:
  explicit TRegEx(const String& Pattern);
  ~TRegEx();
  TRegEx(const TRegEx&) = delete;
  TRegEx& operator=(const TRegEx&) = delete;

  TMatch Match(const String& Input) const;
  // Every match, left to right, none overlapping.
  QList<TMatch> Matches(const String& Input) const;
  bool IsMatch(const String& Input) const { return Match(Input).Success(); }
  QStringList Split(const String& Input) const;

private:
  static TMatch MatchOf(const QRegularExpressionMatch& M, int Groups);
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
