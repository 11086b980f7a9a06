// The service's fan-out: one entry per callback, events only inside Update,
// a callback added during delivery hears from the next Update on, one removed
// during delivery hears nothing more.
#include <gtest/gtest.h>

#include "mtm/MtMMain.h"

namespace {

// Checks the callback fan-out with a service whose requests do nothing, except that Login posts an
// OnLoggedIn event with result 0. Post is made public so that a test can queue events of its own,
// and Update passes control to DeliverPosted, which calls the listeners. All listeners write to
// one shared log, so the order of its lines shows who heard what, and in which Update.
class PostingService final : public CMtMMain {
 public:
  PostingService() : CMtMMain(SMtMServiceParams{}) {}
  using CMtMMain::Post;
  void Login(const std::string&, const std::string&) override { Post([](CMtMCallbacks& c) { c.OnLoggedIn(0); }); }
  void CreateAccount(const std::string&, const std::string&, const std::string&) override {}
  void CreateChannel(const SMtMChannel&, const std::string&) override {}
  void SetNumberOfMaxChannelUser(uint32_t) override {}
  void SetChannelClosed(bool) override {}
  void UpdateChannelTypeData(uint32_t, const SMtMGameDescription&) override {}
  bool GetCurrentChannelData(SMtMChannel&) override { return false; }
  void SendChatMessage(const std::string&) override {}
  void JoinChannel(uint64_t, const std::string&) override {}
  void LeaveChannel() override {}
  void RefreshChannelList(uint32_t) override {}
  void SendChannelNotification(uint64_t, bool) override {}
  bool FindUserName(uint64_t, std::string&) override { return false; }
  void GetChannelUser() override {}
  void Update() override { DeliverPosted(); }
  bool IsLoggedIn() const override { return true; }
  bool NeedsLogin() const override { return false; }
};

// Both handlers write through log unchecked, so it must be set before the first delivery. onKicked
// may stay empty.
struct Listener : CMtMCallbacks {
  std::vector<std::string>* log = nullptr;
  std::string name;
  std::function<void()> onKicked;
  void OnLoggedIn(uint32_t result) override { log->push_back(name + " login " + std::to_string(result)); }
  void OnKicked(uint32_t reason) override {
    log->push_back(name + " kicked " + std::to_string(reason));
    if (onKicked) onKicked();
  }
};

TEST(MtMMainTest, EventsReachEachCallbackOnceAndOnlyInsideUpdate) {
  PostingService service;
  std::vector<std::string> log;
  Listener a, b, late;
  a.log = b.log = late.log = &log;
  a.name = "a";
  b.name = "b";
  late.name = "late";
  service.AddCallbacks(&a);
  // Adding the same pointer again changes nothing: a and b make 2 entries, not 3.
  service.AddCallbacks(&a);
  service.AddCallbacks(&b);
  EXPECT_EQ(service.GetCallbacks().size(), 2u);

  service.Login("Bob", "secret");
  EXPECT_TRUE(log.empty()) << "no event inside a request";
  // a adds a latecomer and removes b while the kick is delivered; a second
  // event is posted meanwhile.
  a.onKicked = [&] {
    service.AddCallbacks(&late);
    service.RemoveCallbacks(&b);
    service.Post([](CMtMCallbacks& c) { c.OnKicked(2); });
  };
  service.Post([](CMtMCallbacks& c) { c.OnKicked(1); });
  service.Update();
  // Both queued events go out in posting order. Kick 2, posted during delivery, waits for the next
  // Update.
  EXPECT_EQ(log, (std::vector<std::string>{"a login 0", "b login 0", "a kicked 1"}));
  // Without this the second kick would run the lambda again and post yet another event.
  a.onKicked = nullptr;
  log.clear();
  service.Update();
  EXPECT_EQ(log, (std::vector<std::string>{"a kicked 2", "late kicked 2"}));
  log.clear();
  service.Update();
  EXPECT_TRUE(log.empty());
}

}  // namespace
