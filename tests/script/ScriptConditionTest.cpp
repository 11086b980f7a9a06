// The condition base, the delay rule, the logic conditions, the update
// interval, the type names and the condition factory.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "script/ScriptFactory.h"
#include "script/conditions/ScriptCondition.h"
#include "script/conditions/ScriptConditionLogic.h"
#include "support/TestTextOutput.h"

namespace {

// The size is passed along because records contain zero bytes, at which a plain C string would
// end.
std::string ConditionBytes(const CBaseMemoryStreamOutput& out) {
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

// The record as a container writes it: the type id, then the condition.
std::string Record(const CScriptCondition& c) {
  CBaseMemoryStreamOutput out;
  // Save does not write the type id, yet the factory needs it first to choose the class.
  StreamWrite<uint32_t>(out, c.GetType());
  c.Save(out);
  return ConditionBytes(out);
}

// Lets two conditions be compared by checksum as well as by their bytes.
uint32_t Crc(const CScriptCondition& c) {
  CBaseChecksum32 crc;
  c.WriteCrc(crc);
  return crc.GetValue();
}

// A caller passes left to learn how many bytes were not read, and an older chunkVersion to get the
// reading rules of that version. The result may be null.
std::unique_ptr<CScriptCondition> ReadCondition(const std::string& bytes, size_t* left = nullptr,
                                                uint8_t chunkVersion = kScriptChunkVersion) {
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  auto c = CreateScriptConditionFromStream(in, nullptr, chunkVersion);
  // Reached only when the factory returns; if it throws, left keeps the value the caller gave it.
  if (left) *left = static_cast<size_t>(in.GetRemaining());
  return c;
}

std::string ConditionText(const CScriptCondition& c) {
  CTestTextOutput out;
  c.ToString(out);
  return out.Text();
}

// Holds when the test says so; counts its updates.
class CSwitchCondition : public CScriptCondition {
 public:
  // The type id is only a label here, since Update is replaced and looks up no tag.
  CSwitchCondition() : CScriptCondition(10) {}
  void Update() override {
    ++updates;
    // The old result has to be saved before the new one is written, or BecameFulfilled could not
    // see the change.
    m_previous = m_fulfilled;
    m_fulfilled = value;
  }
  uint32_t value = 0;
  int updates = 0;
};

// A delayed condition that notes on which updates it evaluates.
class CNotingCondition : public CScriptDelayedCondition {
 public:
  CNotingCondition() : CScriptDelayedCondition(0) {}
  void Update() override {
    ++updates;
    // IsDue is asked before the base update, because that update moves the interval on. The
    // numbers noted start at 1.
    if (IsDue()) evaluated.push_back(updates);
    CScriptDelayedCondition::Update();
  }
  int updates = 0;
  std::vector<int> evaluated;
};

TEST(ScriptConditionTest, AFreshConditionHoldsNothing) {
  const CScriptCondition c(8);
  EXPECT_EQ(c.IsFulfilled(), 0u);
  EXPECT_EQ(c.WasFulfilled(), 0u);
  EXPECT_FALSE(c.BecameFulfilled());
  // Mode 1 lets a single passing tag fulfil the condition; see the tag loop test below.
  EXPECT_EQ(c.GetModeType(), 1u);
  EXPECT_FALSE(c.IsDelayed());
}

// Version 0 holds nine bytes: the version, Fulfilled and ModeType. Later versions add four for
// Previous, and an unknown version such as 7 is read like version 1.
TEST(ScriptConditionTest, BaseRecordsOfVersionZeroTakePreviousFromFulfilled) {
  for (const uint8_t version : {0, 1, 7}) {
    SCOPED_TRACE(static_cast<int>(version));
    CBaseMemoryStreamOutput out;
    StreamWrite<uint8_t>(out, version);
    StreamWrite<uint32_t>(out, 1);  // Fulfilled
    StreamWrite<uint32_t>(out, 0);  // ModeType
    // Previous is 0 while Fulfilled is 1, so the test can tell which of the two the loaded value
    // came from.
    if (version > 0) StreamWrite<uint32_t>(out, 0);
    const std::string bytes = ConditionBytes(out);
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    const CScriptCondition c(8, in);
    // The whole record must be consumed, or whatever follows it in a container would be read from
    // the wrong place.
    EXPECT_TRUE(in.IsEof());
    EXPECT_EQ(c.IsFulfilled(), 1u);
    EXPECT_EQ(c.GetModeType(), 0u);
    EXPECT_EQ(c.WasFulfilled(), version == 0 ? 1u : 0u);
  }
}

TEST(ScriptConditionTest, ADelayedConditionEvaluatesEveryIntervalAfterAReset) {
  // With interval 3 the first update is due and then every third one: 1, 4, 7. Interval 0 behaves
  // like 1, and interval 5 reaches only 1 and 6 within seven updates.
  const struct {
    uint32_t interval;
    std::vector<int> evaluated;
  } cases[] = {{3, {1, 4, 7}}, {0, {1, 2, 3, 4, 5, 6, 7}}, {1, {1, 2, 3, 4, 5, 6, 7}}, {5, {1, 6}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.interval);
    CNotingCondition condition;
    condition.SetUpdateInterval(c.interval);
    for (int i = 0; i < 7; ++i) condition.Update();
    EXPECT_EQ(condition.evaluated, c.evaluated);
  }
  // SetUpdateInterval in the middle makes the next update evaluate at once.
  CNotingCondition condition;
  condition.SetUpdateInterval(3);
  condition.Update();
  condition.Update();
  // With interval 3 the next evaluation would have come on update 4; the reset brings it forward
  // to update 3.
  condition.SetUpdateInterval(5);
  condition.Update();
  EXPECT_EQ(condition.evaluated, (std::vector<int>{1, 3}));
}

TEST(ScriptConditionTest, UpdateIntervalHoldsOnceEveryStepsUpdates) {
  CScriptConditionUpdateInterval zero(0);  // counts as 1
  for (int i = 0; i < 3; ++i) {
    zero.Update();
    EXPECT_EQ(zero.IsFulfilled(), 1u);
    EXPECT_TRUE(zero.BecameFulfilled());
  }
  CScriptConditionUpdateInterval three(3);
  std::string pattern;
  for (int i = 0; i < 7; ++i) {
    three.Update();
    // T would mean that the condition holds without having become fulfilled. The expected pattern
    // has none, so every time it holds counts as new.
    pattern += three.IsFulfilled() ? (three.BecameFulfilled() ? 'B' : 'T') : '-';
  }
  EXPECT_EQ(pattern, "B--B--B");
  EXPECT_EQ(ConditionText(three), "UpdateInterval(Steps = 3)");
}

TEST(ScriptConditionTest, LogicConditionsFollowTheirSubConditions) {
  auto sub = std::make_unique<CSwitchCondition>();
  // The NOT takes ownership of the condition. The raw pointer lets the test switch it and stays
  // valid as long as negation exists.
  CSwitchCondition* inner = sub.get();
  CScriptConditionNOT negation(std::move(sub));
  negation.Update();
  EXPECT_EQ(negation.IsFulfilled(), 1u);
  inner->value = 1;
  negation.Update();
  EXPECT_EQ(negation.IsFulfilled(), 0u);
  // The result went from 1 to 0, which is not a change to fulfilled.
  EXPECT_FALSE(negation.BecameFulfilled());
  inner->value = 0;
  negation.Update();
  EXPECT_TRUE(negation.BecameFulfilled());  // the sub-condition stopped holding

  auto first = std::make_unique<CSwitchCondition>();
  auto second = std::make_unique<CSwitchCondition>();
  CSwitchCondition* a = first.get();
  CSwitchCondition* b = second.get();
  CScriptConditionAND both(std::move(first), std::move(second));
  both.Update();
  // Both sides have to be updated every time, because conditions with an interval count their
  // updates and would fall out of step if skipped.
  EXPECT_EQ(b->updates, 1);  // updated although the first does not hold
  a->value = b->value = 1;
  both.Update();
  EXPECT_EQ(both.IsFulfilled(), 1u);
  both.SetFulfilled(0);  // touches its own field only
  // The result comes from the two sub-conditions, which still hold, so the field that was just
  // cleared is not consulted.
  EXPECT_EQ(both.IsFulfilled(), 1u);
  EXPECT_FALSE(both.IsDelayed());
}

TEST(ScriptConditionTest, TextsAndTypeNames) {
  CScriptConditionAND both(std::make_unique<CScriptConditionUpdateInterval>(2),
                           std::make_unique<CScriptConditionNOT>(std::make_unique<CScriptConditionUpdateInterval>(4)));
  // The text contains a backslash followed by the letter n, not a line break.
  EXPECT_EQ(ConditionText(both), "AND( UpdateInterval(Steps = 2),\\n    NOT( UpdateInterval(Steps = 4) ); );");
  EXPECT_EQ(ConditionText(CScriptCondition(46)), "TutorialIsTextOnScreen");
  const struct {
    uint32_t type;
    const char* name;
  } names[] = {{0, "ScriptTagInCircleRange"}, {11, ""}, {44, "RallyPointInRange"}, {62, ""}, {63, ""},
               {65, "IsSuranWithAvatar"},     {66, "IsGameLoadUnblocked"}, {67, ""}, {1000, ""}};
  // Ids without a name, including those beyond the last class, give an empty string and not null,
  // so the result can be printed directly.
  for (const auto& n : names) EXPECT_STREQ(ScriptConditionTypeName(n.type), n.name) << n.type;
}

TEST(ScriptConditionTest, TheTagLoopCombinesByMode) {
  CScriptCondition any(0);
  any.BeginTagLoop();
  // The return value tells the loop whether to stop: 0 goes on to the next tag, 1 ends it.
  EXPECT_EQ(any.ApplyResult(0), 0u);
  EXPECT_EQ(any.ApplyResult(1), 1u);  // stops at the first that passes
  // The argument is the number of results that were applied, here the 0 and the 1.
  any.EndTagLoop(2);
  EXPECT_EQ(any.IsFulfilled(), 1u);

  CScriptCondition every(0);
  // In mode 0 every tag must pass. ApplyResult never asks to stop, so all members are visited, and
  // one 0 cannot be made good by a later 1. An empty loop does not count as fulfilled, which is
  // why EndTagLoop needs the number of tags.
  every.ModeTypeSet(0);
  for (const auto& [results, expected] : std::vector<std::pair<std::vector<uint32_t>, uint32_t>>{
           {{1, 1, 1}, 1}, {{1, 0, 1}, 0}, {{}, 0}}) {
    every.BeginTagLoop();
    for (uint32_t r : results) EXPECT_EQ(every.ApplyResult(r), 0u);
    every.EndTagLoop(static_cast<uint32_t>(results.size()));
    EXPECT_EQ(every.IsFulfilled(), expected);
  }
}

TEST(ScriptConditionTest, AnANDOverANOTIsReadInRecordOrder) {
  auto inner = std::make_unique<CScriptConditionUpdateInterval>(2);
  // Without this update the saved interval would be in its starting state, and a reader that lost
  // the position would go unnoticed.
  inner->Update();  // a phase of its own, kept by the record
  CScriptConditionAND both(std::make_unique<CScriptConditionNOT>(std::move(inner)),
                           std::make_unique<CScriptConditionUpdateInterval>(5));
  both.ModeTypeSet(0);
  const std::string bytes = Record(both);
  // AND id and base record, its version; the NOT's id, base record and
  // version; the NOT's sub-condition; then the AND's second; a closing byte.
  ASSERT_EQ(bytes.size(), 4 + 13 + 1 + (4 + 13 + 1 + (4 + 13 + 9 + 5)) + (4 + 13 + 9 + 5) + 1);
  // Only the lowest byte of each id is read, which is enough because these ids are below 256.
  const auto u32At = [&](size_t at) { return static_cast<uint8_t>(bytes[at]); };
  // The AND's own part takes 4 + 13 + 1 = 18 bytes, so the NOT starts at 18 and its sub-condition
  // at 36. That one takes 31 bytes, which puts the second interval at 67.
  EXPECT_EQ(u32At(0), kScriptConditionAND);
  EXPECT_EQ(u32At(18), kScriptConditionNOT);
  EXPECT_EQ(u32At(36), kScriptConditionUpdateInterval);
  EXPECT_EQ(u32At(67), kScriptConditionUpdateInterval);

  size_t left = 1;
  const std::unique_ptr<CScriptCondition> read = ReadCondition(bytes, &left);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(Record(*read), bytes);
  EXPECT_EQ(Crc(*read), Crc(both));
  // Mode 0 was set because the default is 1; a reader that ignored the field would return 1.
  EXPECT_EQ(read->GetModeType(), 0u);
}

TEST(ScriptConditionTest, TheFactoryEndsTheLoadAtIdsWithoutAClass) {
  // The 16 zero bytes after the id make sure that a failure comes from the id and not from the end
  // of the stream.
  const auto idOnly = [](uint32_t id) {
    CBaseMemoryStreamOutput out;
    StreamWrite<uint32_t>(out, id);
    for (int i = 0; i < 16; ++i) StreamWrite<uint8_t>(out, 0);
    return ConditionBytes(out);
  };
  // 67 follows directly after the last known id, 66; the other value is the largest an id can
  // hold.
  for (const uint32_t id : {67u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(id);
    try {
      ReadCondition(idOnly(id));
      // Reached only if no exception came, which would mean that the id was accepted.
      ADD_FAILURE() << "read";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "CreateScriptConditionFromStream: no class to read type id " + std::to_string(id));
    }
  }
  // The Lua test condition of a chunk before version 3 saved nothing after
  // its id: nothing, and the stream stays in step.
  size_t left = 0;
  EXPECT_EQ(ReadCondition(idOnly(62), &left, 2), nullptr);
  // All 16 filler bytes are left, so only the id was consumed.
  EXPECT_EQ(left, 16u);
  // A NOT over one cannot come back.
  CBaseMemoryStreamOutput out;
  StreamWrite<uint32_t>(out, kScriptConditionNOT);
  // This supplies a valid base record for the NOT. The 5 does not reach the stream, because Save
  // leaves the type id out.
  CScriptCondition(5).Save(out);
  StreamWrite<uint8_t>(out, 0);
  StreamWrite<uint32_t>(out, 62);
  // The sub-condition is read as null, and a NOT needs one, so the load must end with an exception
  // and not yield a half-built condition.
  EXPECT_THROW(ReadCondition(ConditionBytes(out), nullptr, 2), std::runtime_error);

  // A short record fails in the stream.
  std::string cut = Record(CScriptConditionUpdateInterval(3));
  // One missing byte is enough, as the last field can then no longer be read in full.
  cut.pop_back();
  EXPECT_THROW(ReadCondition(cut), CBaseStreamException);
}

}  // namespace
