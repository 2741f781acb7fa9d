// ConnectionLoss.h: telling a connection that the server dropped (or that
// cannot be made again) from an ordinary database error, so that the client
// can say so plainly and connect again on the next use.
#pragma once

#include "platform/data/Odbc.h"

// The link to the server is gone: the server was stopped, crashed or cannot
// be reached. Nothing of the failed statement was written; the connection
// that raised it connects again when it is used next.
class EConnectionLost : public EOleException {
public:
  using EOleException::EOleException;
  explicit EConnectionLost(const EOleException& Cause)
    : EOleException(Cause.Message(), Cause.Source(), Cause.SqlState(), Cause.NativeError()) {}
};

// The link was lost with COMMIT on its way: the server may have written all
// of the transaction, or none of it.
class ECommitOutcomeUnknown : public EConnectionLost {
public:
  using EConnectionLost::EConnectionLost;
};

namespace odbc {

// One diagnostic record means a lost link: SQLSTATE class 08, the server's
// shutdown and crash codes 57P01, 57P02 and 57P03, or the driver's own texts
// for a socket that is gone (it reports some of them as HY000).
bool IsConnectionLoss(const QString& SqlState, const QString& Message);

// One diagnostic record means the server refused the account: SQLSTATE
// class 28, or the server's own text of a failed authentication, which the
// driver passes on under a connection state (in English or Russian, as
// the server speaks).
bool IsLoginRefused(const QString& SqlState, const QString& Message);

// Why the server refused a connection for want of slots: not so, the
// login's own connection limit, or the server's (the slots left are its
// superuser's). The driver tells both as a failed connection (08001) with
// the server's words, in English or Russian.
enum class TConnectionsTaken { No, Login, Server };
TConnectionsTaken ConnectionsTaken(const QString& SqlState, const QString& Message);

}  // namespace odbc
