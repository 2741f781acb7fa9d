// BenchServerTable.h: what the benchmarks that time one side against the
// private server share: the connection from the server's environment, a table
// the server fills from a SELECT, the machine's load, and one timed run.
#pragma once

#include "BenchServerEnv.h"

#include "platform/data/ADODB.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstdio>
#include <map>
#include <vector>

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

// The start of a benchmark against the server whose folder is the
// program's argument: the data classes registered and Db open. False, with
// the reason written, when there is no server.
inline bool OpenBenchServer(int argc, char** argv, TADOConnection& Db)
{
  const auto Env = ServerEnvOfArgs(argc, argv);
  if (Env.empty())
    return false;
  RegisterADOClasses();
  ConnectBenchServer(Db, Env);
  return true;
}

// The department, position and role (100000 each) a bench's workers hold:
// a worker names all three.
inline void SeedBenchWorkplace(TADOConnection& Db)
{
  Db.Execute(QStringLiteral("insert into cmn_department.department(id, s_caption, id_parent, type, s_type) "
                            "values (100000, 'Цех', 0, -1, '') on conflict do nothing"));
  Db.Execute(QStringLiteral("insert into hrms_staffpos.staffpos(id, s_caption, id_department) "
                            "values (100000, 'Рабочий', 100000) on conflict do nothing"));
  Db.Execute(QStringLiteral("insert into adm_role.roles(id, s_name, s_caption, b_active) "
                            "values (100000, 'worker100000', 'Рабочий', true) on conflict do nothing"));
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

// The times of ours against the server's side, run in pairs.
struct TBenchPairTimes {
  std::vector<double> Ours, Peer, Ratios;
};

// One untimed run of each side, then Pairs turns whose first side
// alternates, so that a change in the shared machine's speed reaches both;
// each side returns its time in milliseconds. Each turn's line is printed
// with Label.
template <class FOurs, class FPeer>
TBenchPairTimes RunBenchPairs(int Pairs, const char* Label, FOurs&& Ours, FPeer&& Peer)
{
  TBenchPairTimes T;
  Ours();
  Peer();
  for (int I = 0; I < Pairs; ++I) {
    double X, Y;
    if (I % 2 == 0) {
      X = Ours();
      Y = Peer();
    } else {
      Y = Peer();
      X = Ours();
    }
    T.Ours.push_back(X);
    T.Peer.push_back(Y);
    T.Ratios.push_back(X / Y);
    std::printf("%s, pair %d: ours %.3f ms, server %.3f ms, ratio %.4f\n", Label, I + 1, X, Y, X / Y);
  }
  return T;
}
