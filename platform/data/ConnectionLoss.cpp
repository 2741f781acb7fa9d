// ConnectionLoss.cpp: the states and driver texts of a lost connection.
#include "platform/data/ConnectionLoss.h"

namespace odbc {

bool IsConnectionLoss(const QString& SqlState, const QString& Message)
{
  if (SqlState.startsWith(QLatin1String("08")))
    return true;
  for (const char* State : {"57P01", "57P02", "57P03"})
    if (SqlState == QLatin1String(State))
      return true;
  // The driver's texts when the socket is gone; the states it gives them
  // differ between its versions.
  static const char* const Texts[] = {
    "connection lost",
    "connection has been lost",
    "connection dead",
    "terminated abnormally",
    "server closed the connection",
    "no connection to the server",
    "could not send data to server",
    "could not receive data from server",
    "terminating connection due to",
  };
  for (const char* Text : Texts)
    if (Message.contains(QLatin1String(Text), Qt::CaseInsensitive))
      return true;
  return false;
}

bool IsLoginRefused(const QString& SqlState, const QString& Message)
{
  if (SqlState.startsWith(QLatin1String("28")))
    return true;
  static const char* const Texts[] = {
    "authentication failed",
    "no password supplied",
    "не прошёл проверку подлинности",
    "не прошел проверку подлинности",
    "пароль не указан",
  };
  for (const char* Text : Texts)
    if (Message.contains(QString::fromUtf8(Text), Qt::CaseInsensitive))
      return true;
  return false;
}

TConnectionsTaken ConnectionsTaken(const QString& SqlState, const QString& Message)
{
  static const char* const LoginTexts[] = {
    "too many connections for role",
    "слишком много подключений для роли",
  };
  for (const char* Text : LoginTexts)
    if (Message.contains(QString::fromUtf8(Text), Qt::CaseInsensitive))
      return TConnectionsTaken::Login;
  if (SqlState == QLatin1String("53300"))
    return TConnectionsTaken::Server;
  static const char* const ServerTexts[] = {
    "remaining connection slots are reserved",
    "too many clients already",
    "too many connections for database",
    "оставшиеся слоты подключений зарезервированы",
    "уже слишком много клиентов",
    "слишком много подключений к БД",
  };
  for (const char* Text : ServerTexts)
    if (Message.contains(QString::fromUtf8(Text), Qt::CaseInsensitive))
      return TConnectionsTaken::Server;
  return TConnectionsTaken::No;
}

}  // namespace odbc
