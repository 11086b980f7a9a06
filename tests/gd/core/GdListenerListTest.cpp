#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "gd/core/GdListenerList.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/entity/GdBuildingListener.h"
#include "gd/entity/GdFigureListener.h"

namespace {

class IListListenerA : public virtual CGdListener {
 public:
  virtual void OnA(std::vector<std::string>& log) = 0;
};
class IListListenerB : public virtual CGdListener {
 public:
  virtual void OnB(std::vector<std::string>& log) = 0;
};

// One object behind both interfaces: one root, two lists.
class CListBoth : public IListListenerA, public IListListenerB {
 public:
  explicit CListBoth(std::string name) : m_name(std::move(name)) {}
  void OnA(std::vector<std::string>& log) override { log.push_back(m_name + " a"); }
  void OnB(std::vector<std::string>& log) override { log.push_back(m_name + " b"); }

 private:
  std::string m_name;
};

std::vector<std::string> ListTellA(const CGdListenerList<IListListenerA>& list) {
  std::vector<std::string> log;
  list.Notify([&log](IListListenerA& l) { l.OnA(log); });
  return log;
}

}  // namespace

// A listener linked into a list it never leaves itself (as a damaged savegame
// can do through the root) is gone from every list once it dies, however
// often it stood there.
TEST(GdListenerList, DyingListenerLeavesEveryList) {
  CGdListenerList<IListListenerA> a;
  CGdListenerList<IListListenerB> b;
  auto first = std::make_unique<CListBoth>("first");
  CListBoth second("second");
  CGdListener* root = first.get();
  EXPECT_TRUE(a.Add(root, "Load"));
  a.Add(first.get(), "site");
  b.Add(first.get(), "site");
  a.Add(&second, "site");
  EXPECT_EQ(ListTellA(a), (std::vector<std::string>{"first a", "first a", "second a"}));

  first.reset();
  EXPECT_EQ(ListTellA(a), (std::vector<std::string>{"second a"}));
  EXPECT_TRUE(b.IsEmpty());
}

// Removing, clearing or destroying the list first leaves the listener free
// to die without touching the list again (ASan sees any stale back link).
TEST(GdListenerList, ListGoneBeforeListener) {
  CListBoth one("one");
  {
    CGdListenerList<IListListenerA> a;
    a.Add(&one, "x");
    a.Add(&one, "y");
    a.Remove(&one);
    EXPECT_EQ(a.GetCount(), 1u);
    EXPECT_EQ(a.GetEntries()[0].tag, std::string("y"));
  }
  auto list = std::make_unique<CGdListenerList<IListListenerB>>();
  list->Add(&one, "z");
  list->Clear();
  list->Add(&one, "z");
  list.reset();
  // A copy of a listener stands in no list.
  CGdListenerList<IListListenerA> c;
  c.Add(&one, "x");
  {
    CListBoth copy(one);
    (void)copy;
  }
  EXPECT_EQ(ListTellA(c), (std::vector<std::string>{"one a"}));
}

namespace {

// One link record of chunk 2001 and the ids of chunk 2000 that map its source
// and sink to the objects given.
void RelinkOne(CGdListenerListBase& source, CGdListener& sink) {
  CGdListenerLoadSaveSave save;
  save.SaveSourceInfo(&source, "CTestOwner::Save");
  save.SaveSinkInfo(&sink, "CTestSink::Save");
  save.SaveLinkInfo(&source, &sink, "CTestOwner::Save");
  save.BuildLinkStream();
  CGdListenerLoadSaveLoad load(save.GetIdStream().GetData(), save.GetIdStream().GetSize(),
                               save.GetLinkStream().GetData(), save.GetLinkStream().GetSize());
  load.ReadSourcePointer(&source, "CTestOwner::Load");
  load.ReadSinkPointer(&sink, "CTestSink::Load");
  load.AllEntitiesLoaded();
}

class IListListenerOnlyB : public IListListenerB {
 public:
  void OnB(std::vector<std::string>& log) override { log.push_back("b"); }
};

}  // namespace

// A listener of figures and of buildings (as a computer player is) reaches the
// entity and positioned interfaces through both: each of its links to such
// lists comes back from the savegame's records.
TEST(GdListenerList, AListenerOfTwoPathsIsRelinkedIntoEveryList) {
  class CFiguresAndBuildings : public CGdFigureListener, public CGdBuildingListener {};
  CFiguresAndBuildings both;
  CGdListenerList<CGdEntityListener> entity;
  CGdListenerList<CGdEntityPositionedListener> positioned;
  CGdListenerList<CGdFigureListener> figure;
  CGdListenerList<CGdBuildingListener> building;
  RelinkOne(entity, both);
  RelinkOne(positioned, both);
  RelinkOne(figure, both);
  RelinkOne(building, both);
  EXPECT_TRUE(entity.Contains(&both));
  EXPECT_TRUE(positioned.Contains(&both));
  EXPECT_TRUE(figure.Contains(&both));
  EXPECT_TRUE(building.Contains(&both));
  EXPECT_EQ(entity.GetEntries()[0].tag, std::string("Load"));
}

// A link restored into a list of an interface its sink does not have (a
// forged savegame) ends the load with the sink's class and the list named.
TEST(GdListenerList, AnUnrestorableLinkEndsTheLoad) {
  CGdListenerList<IListListenerA> a;
  IListListenerOnlyB onlyB;
  try {
    RelinkOne(a, onlyB);
    FAIL() << "the link was dropped silently";
  } catch (const std::runtime_error& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("IListListenerOnlyB"), std::string::npos) << what;
    EXPECT_NE(what.find("CTestOwner::Save"), std::string::npos) << what;
    EXPECT_NE(what.find("CTestSink::Save"), std::string::npos) << what;
  }
  EXPECT_TRUE(a.IsEmpty());
  // A sink of the list's interface is entered, tagged "Load".
  CListBoth both("both");
  RelinkOne(a, both);
  ASSERT_EQ(a.GetCount(), 1u);
  EXPECT_EQ(a.GetEntries()[0].tag, std::string("Load"));
}

namespace {

// Reacts to a notification by running an action (removing or deleting other
// listeners, or the list itself) and logging its own name.
class CListActor : public IListListenerA {
 public:
  CListActor(std::string name, std::function<void()> action = {})
      : m_name(std::move(name)), m_action(std::move(action)) {}
  void OnA(std::vector<std::string>& log) override {
    log.push_back(m_name);
    if (m_action) m_action();
  }

 private:
  std::string m_name;
  std::function<void()> m_action;
};

}  // namespace

// A listener taken out while a notification runs, by removal, by dying or by
// a clear, is not called for the rest of it (ASan sees a call into a deleted
// listener), on short lists kept on the stack and long ones alike, and in a
// notification nested inside another.
TEST(GdListenerList, ListenerTakenOutDuringNotificationIsNotCalled) {
  enum class EHow { Delete, RemoveThenDelete, Clear, NestedDelete };
  struct SCase {
    const char* name;
    EHow how;
    size_t padding;  // further listeners after the victim
  };
  const SCase cases[] = {
      {"delete, short", EHow::Delete, 0},
      {"delete, long", EHow::Delete, 10},
      {"remove then delete", EHow::RemoveThenDelete, 0},
      {"clear, long", EHow::Clear, 10},
      {"delete inside a nested notification", EHow::NestedDelete, 0},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    CGdListenerList<IListListenerA> list;
    std::vector<std::string> log;
    auto victim = std::make_unique<CListActor>("victim");
    bool nested = false;
    CListActor killer("killer", [&] {
      switch (c.how) {
        case EHow::Delete:
          victim.reset();
          break;
        case EHow::RemoveThenDelete:
          list.Remove(victim.get());
          victim.reset();
          break;
        case EHow::Clear:
          list.Clear();
          victim.reset();
          break;
        case EHow::NestedDelete:
          if (nested) {
            victim.reset();
          } else {
            nested = true;
            list.Notify([&log](IListListenerA& l) { l.OnA(log); });
          }
          break;
      }
    });
    list.Add(&killer, "k");
    list.Add(victim.get(), "v");
    std::vector<std::unique_ptr<CListActor>> padding;
    for (size_t i = 0; i < c.padding; ++i) {
      padding.push_back(std::make_unique<CListActor>("pad"));
      list.Add(padding.back().get(), "p");
    }
    list.Notify([&log](IListListenerA& l) { l.OnA(log); });
    EXPECT_EQ(std::count(log.begin(), log.end(), "victim"), 0);
    const size_t padCalls = c.how == EHow::Clear ? 0 : c.padding;
    EXPECT_EQ(static_cast<size_t>(std::count(log.begin(), log.end(), "pad")), padCalls);
    EXPECT_EQ(list.Contains(victim.get()), false);
  }
}

// An object whose list dies in the middle of notifying it (the entity deleted
// by one of its own listeners) ends that notification without touching the
// list again, however deeply notifications nest.
TEST(GdListenerList, ListDestroyedDuringItsNotification) {
  auto list = std::make_unique<CGdListenerList<IListListenerA>>();
  std::vector<std::string> log;
  int depth = 0;
  CListActor later("later");
  CListActor owner("owner", [&] {
    if (++depth < 2) {
      list->Notify([&log](IListListenerA& l) { l.OnA(log); });
    } else {
      list.reset();
    }
  });
  list->Add(&owner, "o");
  list->Add(&later, "l");
  list->Notify([&log](IListListenerA& l) { l.OnA(log); });
  EXPECT_EQ(log, (std::vector<std::string>{"owner", "owner"}));
}
