/*
 * Runs a node that logs what it is told to apply through adding, refiling, removing and copying
 * tracks. A constant track is applied when it is added, an animated one when UpdateTracks runs,
 * and the log keeps both in call order. Tests clear the log just before the step they check, since
 * earlier calls have already written to it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/GeoVector3.h"
#include "fx/FxContext.h"
#include "fx/FxNode.h"
#include "fx/FxTrack.h"

namespace {

// Records every value the base hands on, in order.
class CRecordingFxNode : public CFxNode {
 public:
  using CFxNode::CFxNode;
  void ApplyFloat(uint32_t id, float value) override { log.push_back(std::to_string(id) + "=" + Num(value)); }
  void ApplyVector(uint32_t id, const CGeoVector3& v) override {
    log.push_back(std::to_string(id) + "=(" + Num(v.x) + "," + Num(v.y) + "," + Num(v.z) + ")");
  }
  void SetParameter(const SFxStaticParameter& p) override { log.push_back("static " + p.name); }
  // std::to_string prints six decimals, so trailing zeros go first and then a bare point: 0.250000
  // becomes 0.25, and 2.000000 becomes 2.
  static std::string Num(float f) {
    std::string s = std::to_string(f);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
  }
  std::vector<std::string> log;
};

CFxTrackFloat* FloatTrack(int32_t id, std::initializer_list<std::pair<float, float>> keys) {
  auto* t = new CFxTrackFloat(id);
  for (const auto& [p, v] : keys) t->SetKey(p, v);
  return t;
}

TEST(FxNode, FilingAndUpdates) {
  SFxContext context;
  CRecordingFxNode node(&context);
  // A one-key Translate track is animated and so waits for the update.
  auto* translate = new CFxTrackVector3(0);
  translate->SetKey(0.0f, {1.0f, 2.0f, 3.0f});
  node.AddTrack(translate);
  EXPECT_TRUE(node.log.empty());
  // A one-key Alpha is constant: applied at once, not at updates.
  node.AddTrack(FloatTrack(5, {{0.0f, 0.25f}}));
  EXPECT_EQ(node.log, (std::vector<std::string>{"5=0.25"}));
  // Two animated Size tracks of 0.5 and 4 apply their product.
  node.AddTrack(FloatTrack(6, {{0.0f, 0.5f}, {1.0f, 0.5f}}));
  node.AddTrack(FloatTrack(6, {{0.0f, 4.0f}}));  // joins the animated id
  node.log.clear();
  node.UpdateTracks(&context);
  // Id 5 is absent because its track is constant. The two tracks of id 6 give a single entry, 0.5
  // times 4.
  EXPECT_EQ(node.log, (std::vector<std::string>{"0=(1,2,3)", "6=2"}));
  EXPECT_EQ(node.GetAnimatedTracks().size(), 3u);
  EXPECT_EQ(node.GetConstantTracks().size(), 1u);

  // A one-key track filed before an animated one of its id stays constant.
  node.AddTrack(FloatTrack(9, {{0.0f, 3.0f}}));
  node.AddTrack(FloatTrack(9, {{0.0f, 2.0f}, {1.0f, 2.0f}}));
  node.log.clear();
  node.UpdateTracks(&context);
  // The constant 3 takes no part in the product for id 9, which would otherwise read 6.
  EXPECT_EQ(node.log, (std::vector<std::string>{"0=(1,2,3)", "6=2", "9=2"}));
}

TEST(FxNode, GetTracksCreatesTheDefaultOnce) {
  CRecordingFxNode node;
  std::vector<CFxTrack*> made = node.GetTracks(8, true);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(node.log, (std::vector<std::string>{"8=779"}));
  EXPECT_EQ(node.GetTracks(8, true), made);
  EXPECT_TRUE(node.GetTracks(9, false).empty());
  // Scale's default waits for the update.
  node.log.clear();
  ASSERT_EQ(node.GetTracks(2, true).size(), 1u);
  EXPECT_TRUE(node.log.empty());
  // The update also runs with a null context and still yields the default.
  node.UpdateTracks(nullptr);
  EXPECT_EQ(node.log, (std::vector<std::string>{"2=(1,1,1)"}));
}

TEST(FxNode, DivisionReappliesShapes) {
  CRecordingFxNode node;
  node.AddTrack(FloatTrack(42, {{0.0f, 3.0f}}));
  node.AddTrack(FloatTrack(24, {{0.0f, 5.0f}}));
  node.log.clear();
  node.AddTrack(FloatTrack(52, {{0.0f, 2.0f}}));
  // Id 52 first applies its own value and then 24 and 42 again, in that order although 42 was
  // added first.
  EXPECT_EQ(node.log, (std::vector<std::string>{"52=2", "24=5", "42=3"}));

  SFxNodeDescription description;
  CFxNode::DescribeStaticParameter(description.staticParameters, 3);
  node.log.clear();
  node.ApplyDescription(description);
  // The static parameter comes first, then the constants by rising id; reaching 52 repeats 24 and
  // 42, so both appear twice.
  EXPECT_EQ(node.log,
            (std::vector<std::string>{"static SoundVolume", "24=5", "42=3", "52=2", "24=5", "42=3"}));
}

TEST(FxNode, RemoveRefileAndCopy) {
  SFxContext context;
  CRecordingFxNode node(&context);
  CFxTrackFloat* alpha = FloatTrack(5, {{0.0f, 1.0f}});
  node.AddTrack(alpha);
  CFxTrackFloat stranger(5);
  // The stack track shares id 5 with alpha but was not added, so removal has to match the object
  // and not the id.
  node.RemoveTrack(&stranger);
  EXPECT_EQ(node.GetConstantTracks().size(), 1u);
  // A second key makes it animated; it never moves back.
  alpha->SetKey(1.0f, 0.0f);
  node.RefileTrack(alpha);
  EXPECT_EQ(node.GetAnimatedTracks().size(), 1u);
  EXPECT_TRUE(node.GetConstantTracks().empty());

  node.SetName("glow");
  node.SetResourceName("tex.dds");
  CRecordingFxNode copy(node);
  EXPECT_EQ(copy.GetName(), "glow");
  EXPECT_EQ(copy.GetFxContext(), &context);
  ASSERT_EQ(copy.GetAnimatedTracks().size(), 1u);
  // Copying clones the track together with its keys, while the context pointer is shared.
  EXPECT_NE(copy.GetAnimatedTracks()[0].get(), alpha);
  EXPECT_EQ(copy.GetAnimatedTracks()[0]->GetKeyCount(), 2u);
  // Self-assignment must not drop the tracks before they are copied.
  copy = copy;
  EXPECT_EQ(copy.GetAnimatedTracks().size(), 1u);

  node.RemoveTrack(alpha);
  EXPECT_TRUE(node.GetAnimatedTracks().empty());
  SFxNodeDescription d;
  node.DescribeParameters(d);
  EXPECT_EQ(d.resourceName, "tex.dds");
}

}  // namespace
