/*
 * Checks how singletons are created on demand and swept by a shared registry, and how a listener
 * list copes with changes while it notifies. The registry and the destruction log outlive a single
 * test, so the fixture sweeps before and after each one. Destructors write to the log, which makes
 * the order of deletion visible once the objects are gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/BaseListenerList.h"
#include "base/BaseSingleton.h"

namespace {

std::vector<std::string> g_destroyed;

// Each N makes a type of its own and so an instance of its own.
template <int N>
class CTestSingleton : public CBaseSingletonT<CTestSingleton<N>> {
 public:
  ~CTestSingleton() override { g_destroyed.push_back(std::to_string(N)); }
  int value = 0;
};

// Asks for a singleton that the sweep already deleted.
class CLateAsker : public CBaseSingletonT<CLateAsker> {
 public:
  ~CLateAsker() override {
    g_destroyed.push_back("late");
    // Being older than 9, this object dies after it, so Instance() has to build a new one in the
    // middle of the sweep.
    CTestSingleton<9>::Instance()->value = 1;
  }
};

class SingletonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CBaseSingletonRegistry::DestroyAll();
    // Cleared after the sweep, because destructors run by the sweep append to the log too.
    g_destroyed.clear();
  }
  void TearDown() override { CBaseSingletonRegistry::DestroyAll(); }
};

}  // namespace

TEST_F(SingletonTest, DestroyedNewestFirst) {
  CTestSingleton<1>::Instance();
  CTestSingleton<2>::Instance();
  CTestSingleton<3>::Instance();
  // Asking again gives the same object and does not make it the newest: 1 is still deleted last.
  EXPECT_EQ(CTestSingleton<1>::Instance(), CTestSingleton<1>::Instance());
  CBaseSingletonRegistry::DestroyAll();
  EXPECT_EQ(g_destroyed, (std::vector<std::string>{"3", "2", "1"}));
  EXPECT_FALSE(CTestSingleton<1>::HasInstance());
}

TEST_F(SingletonTest, ExplicitDestroyIsNotRepeatedAndFreshObjectFollows) {
  CTestSingleton<1>::Instance()->value = 5;
  CTestSingleton<2>::Instance();
  // Destroying by hand also takes the entry out of the registry; otherwise the sweep would delete
  // 1 a second time.
  CTestSingleton<1>::Instance()->DestroyInstance();
  EXPECT_EQ(CBaseSingletonRegistry::Instance()->GetCount(), 1u);
  CBaseSingletonRegistry::DestroyAll();
  EXPECT_EQ(g_destroyed, (std::vector<std::string>{"1", "2"}));
  // The 5 set earlier went with the old object.
  EXPECT_EQ(CTestSingleton<1>::Instance()->value, 0);
}

TEST_F(SingletonTest, SingletonRecreatedDuringSweepIsSweptToo) {
  CLateAsker::Instance();
  CTestSingleton<9>::Instance();
  CBaseSingletonRegistry::DestroyAll();
  // 9 goes first, the asker's destructor brings it back, and the same sweep deletes it.
  EXPECT_EQ(g_destroyed, (std::vector<std::string>{"9", "late", "9"}));
  EXPECT_FALSE(CTestSingleton<9>::HasInstance());
  EXPECT_FALSE(CLateAsker::HasInstance());
}

TEST_F(SingletonTest, RemovingAnAbsentEntryAndSweepingNothingAreHarmless) {
  CBaseSingletonRegistry::DestroyAll();
  CBaseSingletonRegistry::Instance()->Remove(nullptr);
  EXPECT_EQ(CBaseSingletonRegistry::Instance()->GetCount(), 0u);
}

namespace {
struct IListener {
  virtual ~IListener() = default;
  virtual void OnEvent(int) {}
};
struct CRecorder : IListener {
  std::vector<int>* log;
  int id;
  CBaseListenerList<IListener>* list = nullptr;
  IListener* toRemove = nullptr;
  CRecorder(std::vector<int>* l, int i) : log(l), id(i) {}
  void OnEvent(int) override {
    log->push_back(id);
    // The id is logged before the removal, so a listener that removes itself still shows up once.
    if (list && toRemove) list->Remove(toRemove);
  }
};
}  // namespace

TEST(CBaseListenerList, NotifiesInOrderAndSkipsListenersRemovedMeanwhile) {
  std::vector<int> log;
  CBaseListenerList<IListener> list;
  CRecorder a(&log, 1), b(&log, 2), c(&log, 3);
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  list.Add(&a);  // no duplicate
  a.list = &list;
  a.toRemove = &b;
  list.Notify([](IListener& l) { l.OnEvent(0); });
  // b leaves the list while a is being told, before its own turn, so 2 is missing.
  EXPECT_EQ(log, (std::vector<int>{1, 3}));

  list.Remove(&b);  // absent: nothing changes
  EXPECT_EQ(list.GetCount(), 2u);
  // A listener that removes itself is fine too.
  c.list = &list;
  c.toRemove = &c;
  a.toRemove = nullptr;
  log.clear();
  list.Notify([](IListener& l) { l.OnEvent(0); });
  EXPECT_EQ(log, (std::vector<int>{1, 3}));
  EXPECT_FALSE(list.Contains(&c));
}
