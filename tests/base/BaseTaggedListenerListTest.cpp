/*
 * Checks a listener list whose entries carry a text tag and may repeat a listener. The tests fix
 * the order of calls, which entry a removal takes, and what happens when a callback changes the
 * list. Notification walks a copy of the entries and skips a listener that has no entry left in
 * the live list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/BaseTaggedListenerList.h"

namespace {

struct CListener {
  explicit CListener(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
  void OnEvent() { log->push_back(name); }
  std::string name;
  std::vector<std::string>* log;
};

using List = CBaseTaggedListenerList<CListener>;

void NotifyAll(const List& list) {
  list.Notify([](CListener& l) { l.OnEvent(); });
}

TEST(BaseTaggedListenerListTest, EntriesKeepOrderAndDuplicatesAndRemovalTakesTheFirst) {
  std::vector<std::string> log;
  CListener a("a", &log), b("b", &log);
  List list;
  list.AddListener(&a, "first");
  list.AddListener(&b, "second");
  list.AddListener(&a, "third");
  NotifyAll(list);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a"}));

  list.RemoveListener(&a);
  ASSERT_EQ(list.GetCount(), 2u);
  // The remaining tags prove that the entry "first" went: comparing listeners alone could not tell
  // it from "third".
  EXPECT_STREQ(list.GetEntries()[0].tag, "second");
  EXPECT_STREQ(list.GetEntries()[1].tag, "third");
  log.clear();
  NotifyAll(list);
  EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));

  CListener never("never", &log);
  // Removing a listener that was never added leaves the list as it is.
  list.RemoveListener(&never);
  EXPECT_EQ(list.GetCount(), 2u);
}

TEST(BaseTaggedListenerListTest, ChangesDuringANotificationFollowTheCopyRules) {
  std::vector<std::string> log;
  CListener a("a", &log), b("b", &log), c("c", &log), late("late", &log);
  List list;
  list.AddListener(&a, "a");
  list.AddListener(&b, "b");
  list.AddListener(&c, "c");
  // a removes itself and c and registers a newcomer: b is still told, c and
  // the newcomer are not (c lost its only entry, the newcomer came too late).
  list.Notify([&](CListener& l) {
    l.OnEvent();
    // Only a's call changes the list, so b's turn comes after all three changes.
    if (&l == &a) {
      list.RemoveListener(&a);
      list.RemoveListener(&c);
      list.AddListener(&late, "late");
    }
  });
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  log.clear();
  NotifyAll(list);
  EXPECT_EQ(log, (std::vector<std::string>{"b", "late"}));
}

TEST(BaseTaggedListenerListTest, AListenerEnteredTwiceAndRemovedOnceMeanwhileIsStillToldForBothEntries) {
  std::vector<std::string> log;
  CListener a("a", &log);
  List list;
  list.AddListener(&a, "one");
  list.AddListener(&a, "two");
  bool removed = false;
  list.Notify([&](CListener& l) {
    l.OnEvent();
    if (!removed) {
      removed = true;
      list.RemoveListener(&a);
    }
  });
  // The check asks whether the listener is still in the list, not which entry. One entry remains
  // after the removal, so the copy's second entry is told as well.
  EXPECT_EQ(log, (std::vector<std::string>{"a", "a"}));
  EXPECT_EQ(list.GetCount(), 1u);
}

}  // namespace
