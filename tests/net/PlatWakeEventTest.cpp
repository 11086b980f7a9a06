// The network thread's wake event: signals coalesce until the woken thread
// drains, a drain leaves nothing behind (else the thread would spin), and no
// signal after a drain is lost.
#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <thread>

#include "platform/net/PlatNet.h"

namespace {

bool Readable(const plat::CPlatWakeEvent& wake) {
  pollfd fd{wake.GetHandle(), POLLIN, 0};
  return ::poll(&fd, 1, 0) == 1;
}

TEST(PlatWakeEventTest, SignalsCoalesceUntilADrainAndNoneAfterItIsLost) {
  plat::CPlatWakeEvent wake;
  ASSERT_GE(wake.GetHandle(), 0);
  EXPECT_FALSE(Readable(wake));
  for (int i = 0; i < 3; ++i) wake.Signal();
  EXPECT_TRUE(Readable(wake));
  wake.Drain();
  EXPECT_FALSE(Readable(wake)) << "one drain takes every coalesced signal";
  wake.Drain();
  EXPECT_FALSE(Readable(wake));
  wake.Signal();
  EXPECT_TRUE(Readable(wake)) << "a signal after a drain writes again";
}

TEST(PlatWakeEventTest, ASignalFromAnotherThreadEndsAWait) {
  plat::CPlatWakeEvent wake;
  const int handles[1] = {wake.GetHandle()};
  for (int round = 0; round < 3; ++round) {
    std::thread signaller([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      wake.Signal();
    });
    const auto start = std::chrono::steady_clock::now();
    plat::PlatNetWait(handles, 1, 10000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "round " << round;
    wake.Drain();
    signaller.join();
  }
}

}  // namespace
