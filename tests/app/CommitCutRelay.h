// CommitCutRelay.h: a relay in front of the test server that cuts the link
// between a COMMIT and its answer.
#pragma once

#include "platform/data/ADODB.h"
#include "tests/support/TestDatabase.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

// A TCP relay in front of the server that, once armed, passes the client's
// COMMIT on, lets the server write it, and cuts the link before the answer
// comes back; or, armed for a write, lets the server run the next INSERT,
// UPDATE or DELETE to its end and cuts the link before the client hears of
// it (a statement in autocommit is committed by then; one in a transaction
// is not); or, armed with a marker, does the same for the next statement
// whose text holds it (a server function that writes, whose answer is a
// SELECT's). It goes on relaying new connections afterwards. Made holding,
// it stands for a server that does not answer yet: it takes connections and
// leaves them unanswered until Open passes them on, or Refuse closes them
// and takes no more.
class CommitCutRelay {
public:
  explicit CommitCutRelay(bool Holding = false) : FHolding(Holding)
  {
    FListen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(FListen, reinterpret_cast<sockaddr*>(&A), sizeof A);
    listen(FListen, 8);
    socklen_t L = sizeof A;
    getsockname(FListen, reinterpret_cast<sockaddr*>(&A), &L);
    FPort = ntohs(A.sin_port);
    FThread = std::thread([this] { Run(); });
  }
  ~CommitCutRelay()
  {
    FStop = true;
    FThread.join();
    for (auto [C, S] : FPairs) {
      close(C);
      close(S);
    }
    for (int C : FHeld)
      close(C);
    if (FListen >= 0)
      close(FListen);
  }
  int Port() const { return FPort; }
  // Connections taken so far.
  int Taken() const { return FTaken; }
  void Open() { FHolding = false; }
  void Refuse() { FRefusing = true; }
  void CutAtNextCommit()
  {
    FCut = false;
    FArmed = true;
  }
  void CutAfterNextWrite()
  {
    FCut = false;
    FWriteArmed = true;
  }
  void CutAfterStatement(std::string Marker)
  {
    FCut = false;
    FMarkerSent = false;
    FMarker = std::move(Marker);
    FMarkerArmed = true;
  }
  bool Cut() const { return FCut; }

private:
  void Run()
  {
    while (!FStop) {
      if (FRefusing && FListen >= 0) {
        for (int C : FHeld)
          close(C);
        FHeld.clear();
        close(FListen);
        FListen = -1;
      }
      if (!FHolding)
        for (int C : std::exchange(FHeld, {}))
          PassOn(C);
      std::vector<pollfd> Fds{{FListen, POLLIN, 0}};
      for (auto [C, S] : FPairs) {
        Fds.push_back({C, POLLIN, 0});
        Fds.push_back({S, POLLIN, 0});
      }
      if (poll(Fds.data(), Fds.size(), 50) <= 0)
        continue;
      if (FListen >= 0 && (Fds[0].revents & POLLIN))
        Accept();
      for (std::size_t I = 1; I < Fds.size(); ++I) {
        if (!(Fds[I].revents & (POLLIN | POLLHUP | POLLERR)))
          continue;
        const std::size_t Pair = (I - 1) / 2;
        if (Pair >= FPairs.size())
          break;
        const bool FromClient = (I - 1) % 2 == 0;
        if (!Relay(Pair, FromClient))
          break;   // the pairs changed: poll again
      }
    }
  }
  void Accept()
  {
    const int C = accept(FListen, nullptr, nullptr);
    ++FTaken;
    if (FHolding)
      FHeld.push_back(C);
    else
      PassOn(C);
  }
  void PassOn(int C)
  {
    const int S = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    A.sin_port = htons(testsupport::ServerPort());
    connect(S, reinterpret_cast<sockaddr*>(&A), sizeof A);
    FPairs.push_back({C, S});
  }
  // The server's answer holds the end of a write (its CommandComplete) and
  // the ready-for-query after it: the statement has run, and in
  // autocommit it has been committed.
  static bool WriteDone(std::string_view Answer)
  {
    for (std::size_t I = 0; I + 5 < Answer.size(); ++I) {
      if (Answer[I] != 'C')
        continue;
      const std::string_view Tag = Answer.substr(I + 5);
      if ((Tag.starts_with("INSERT ") || Tag.starts_with("UPDATE ") || Tag.starts_with("DELETE ")) &&
          Answer.find(std::string_view("Z\0\0\0\5", 5), I) != std::string_view::npos)
        return true;
    }
    return false;
  }
  bool Relay(std::size_t Pair, bool FromClient)
  {
    auto [C, S] = FPairs[Pair];
    char Buffer[65536];
    const ssize_t N = read(FromClient ? C : S, Buffer, sizeof Buffer);
    const std::string_view Packet(Buffer, N > 0 ? std::size_t(N) : 0);
    if (!FromClient && FWriteArmed && N > 0 && WriteDone(Packet)) {
      FWriteArmed = false;
      FCut = true;
      Drop(Pair);
      return false;
    }
    if (FromClient && FMarkerArmed && Packet.find(FMarker) != std::string_view::npos)
      FMarkerSent = true;
    // The server is ready for the next query: the marked statement has run.
    if (!FromClient && FMarkerSent && Packet.find(std::string_view("Z\0\0\0\5", 5)) != std::string_view::npos) {
      FMarkerArmed = false;
      FMarkerSent = false;
      FCut = true;
      Drop(Pair);
      return false;
    }
    const bool Commit = FromClient && FArmed && N > 0 &&
                        std::string_view(Buffer, std::size_t(N)).find("COMMIT") != std::string_view::npos;
    if (N > 0 && write(FromClient ? S : C, Buffer, std::size_t(N)) == N && !Commit)
      return true;
    if (Commit) {
      // The server has it; its answer never reaches the client.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      FArmed = false;
      FCut = true;
    }
    Drop(Pair);
    return false;
  }
  void Drop(std::size_t Pair)
  {
    close(FPairs[Pair].first);
    close(FPairs[Pair].second);
    FPairs.erase(FPairs.begin() + std::ptrdiff_t(Pair));
  }

  int FListen = -1;
  int FPort = 0;
  std::thread FThread;
  std::vector<std::pair<int, int>> FPairs;
  std::vector<int> FHeld;   // taken, not passed on yet
  std::atomic<bool> FHolding, FRefusing{false};
  std::atomic<int> FTaken{0};
  std::atomic<bool> FStop{false}, FArmed{false}, FWriteArmed{false}, FCut{false};
  std::string FMarker;   // set before FMarkerArmed
  std::atomic<bool> FMarkerArmed{false}, FMarkerSent{false};
};

// Db, closed, opened again through Relay.
inline void ConnectThrough(TADOConnection* Db, const CommitCutRelay& Relay)
{
  Db->Close();
  Db->SetConnectionString(QString::fromStdString("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" +
                                                 std::to_string(Relay.Port()) + ";Database=velmora;UID=" +
                                                 testsupport::UserName() + ";PWD={" + testsupport::Password() +
                                                 "};SSLmode=disable"));
  Db->Open();
}

// A connection moved onto the relay for a test and back onto the server
// afterwards.
class TRelayedLink {
public:
  void Through(TADOConnection* Db, const CommitCutRelay& Relay)
  {
    FDb = Db;
    FDirect = Db->ConnectionString();
    ConnectThrough(Db, Relay);
  }
  void Restore()
  {
    if (!FDb)
      return;
    FDb->Close();
    FDb->SetConnectionString(FDirect);
    FDb = nullptr;
  }

private:
  TADOConnection* FDb = nullptr;
  String FDirect;
};
