// SyncObjsTest.cpp: calls handed to the main thread from other threads.
#include "platform/rtl/SyncObjs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>
#include <thread>
#include <vector>

// A thread queues while the main thread handles its events: every call runs
// on the main thread, in order, and sees what the thread wrote before it
// queued the call.
TEST(MainThreadCalls, RunInOrderAndSeeWhatTheCallerWrote)
{
  constexpr int Count = 2000;
  TMainThreadCalls Calls;
  std::vector<int> Seen;
  bool OffMainThread = false;
  std::thread Worker([&] {
    for (int I = 0; I < Count; ++I) {
      auto Value = std::make_shared<int>(I);   // written here, read there
      Calls.Queue([Value, &Seen, &OffMainThread] {
        OffMainThread = OffMainThread || !IsMainThread();
        Seen.push_back(*Value);
      });
    }
  });
  QElapsedTimer T;
  T.start();
  while (Seen.size() < std::size_t(Count) && T.elapsed() < 30000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  Worker.join();
  ASSERT_EQ(Seen.size(), std::size_t(Count));
  for (int I = 0; I < Count; ++I)
    ASSERT_EQ(Seen[std::size_t(I)], I);
  EXPECT_FALSE(OffMainThread);
}

// What an owner had queued is dropped when the owner goes; calls queued for
// nobody in particular still run.
TEST(MainThreadCalls, CallsOfAnOwnerThatWentAreDropped)
{
  int Ran = 0;
  auto Calls = std::make_unique<TMainThreadCalls>();
  std::thread([&] {
    Calls->Queue([&Ran] { Ran += 1; });
    QueueOnMainThread([&Ran] { Ran += 10; });
  }).join();
  Calls.reset();
  QCoreApplication::processEvents();
  EXPECT_EQ(Ran, 10);
}
