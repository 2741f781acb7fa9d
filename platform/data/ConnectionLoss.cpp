// ConnectionLoss.cpp: the states and driver texts of a lost connection.
#include "platform/data/ConnectionLoss.h"

#include <initializer_list>

namespace odbc {

// Whether the driver's message holds one of Texts (English or Russian).
static bool SaysAny(const QString& Message, std::initializer_list<const char*> Texts)
{
  for (const char* Text : Texts)
    if (Message.contains(QString::fromUtf8(Text), Qt::CaseInsensitive))
      return true;
  return false;
}

bool IsConnectionLoss(const QString& SqlState, const QString& Message)
{
  if (SqlState.startsWith(QLatin1String("08")))
    return true;
  for (const char* State : {"57P01", "57P02", "57P03"})
    if (SqlState == QLatin1String(State))
      return true;
  // The driver's texts when the socket is gone; the states it gives them
  // differ between its versions.
  return SaysAny(Message, {"connection lost", "connection has been lost", "connection dead", "terminated abnormally",
                           "server closed the connection", "no connection to the server",
                           "could not send data to server", "could not receive data from server",
                           "terminating connection due to"});
}

bool IsLoginRefused(const QString& SqlState, const QString& Message)
{
  return SqlState.startsWith(QLatin1String("28")) ||
         SaysAny(Message, {"authentication failed", "no password supplied", "не прошёл проверку подлинности",
                           "не прошел проверку подлинности", "пароль не указан"});
}

TConnectionsTaken ConnectionsTaken(const QString& SqlState, const QString& Message)
{
  if (SaysAny(Message, {"too many connections for role", "слишком много подключений для роли"}))
    return TConnectionsTaken::Login;
  if (SqlState == QLatin1String("53300") ||
      SaysAny(Message, {"remaining connection slots are reserved", "too many clients already",
                        "too many connections for database", "оставшиеся слоты подключений зарезервированы",
                        "уже слишком много клиентов", "слишком много подключений к БД"}))
    return TConnectionsTaken::Server;
  return TConnectionsTaken::No;
}

}  // namespace odbc
