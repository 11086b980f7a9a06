#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gd/core/GdListenerList.h"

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
