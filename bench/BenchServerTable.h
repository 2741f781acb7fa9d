// BenchServerTable.h: what the benchmarks that time one side against the
// private server share: the connection from the server's environment, a table
// the server fills from a SELECT, the machine's load, and one timed run.
#pragma once

#include "BenchServerEnv.h"

#include "platform/data/ADODB.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <map>

// Opens Db on the server's data source as the account of its environment.
inline void ConnectBenchServer(TADOConnection& Db, const std::map<QString, QString>& Env)
{
  Db.SetLoginPrompt(false);
  Db.SetConnectionString(QStringLiteral("Provider=MSDASQL.1;Password=") +
                         QuoteConnectionValue(Env.at(QStringLiteral("VELMORA_PG_PASSWORD"))) +
                         QStringLiteral(";User ID=") + QuoteConnectionValue(Env.at(QStringLiteral("VELMORA_PG_USER"))) +
                         QStringLiteral(";Data Source=velmora_dev"));
  Db.Open();
}

// Table made afresh from Select, with the planner's statistics taken, so
// that the server's side starts from the state a real table would be in.
inline void FillBenchTable(TADOConnection& Db, const QString& Table, const QString& Select)
{
  Db.Execute(QStringLiteral("drop table if exists ") + Table);
  Db.Execute(QStringLiteral("create table ") + Table + QStringLiteral(" as ") + Select);
  Db.Execute(QStringLiteral("analyze ") + Table);
}

// The first three figures of /proc/loadavg: the benchmarks share the machine.
inline QString BenchLoadAverage()
{
  QFile F(QStringLiteral("/proc/loadavg"));
  return F.open(QIODevice::ReadOnly) ? QString::fromLatin1(F.readAll()).section(QLatin1Char(' '), 0, 2)
                                     : QStringLiteral("?");
}

// One run of Work, in milliseconds.
template <class F>
double BenchTimeMs(F&& Work)
{
  QElapsedTimer T;
  T.start();
  Work();
  return double(T.nsecsElapsed()) / 1e6;
}
