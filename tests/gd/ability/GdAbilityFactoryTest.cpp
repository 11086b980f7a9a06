/*
 * Runs the ability factory against a plugin table whose slots all build one recording class, so
 * each test can read back which class number was picked for an ability type. The fixture first
 * writes a parameter file into a temporary working folder, then installs the table; the tests go
 * through Create or CreateFromStream and inspect the object that comes out. Slots can be emptied
 * in a test to see how a type without a class is answered: null from Create, an exception when
 * loading a savegame.
 */
#include "gd/ability/GdAbilityFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/BaseMemoryStream.h"
#include "gd/ability/GdAbilityBase.h"
#include "gd/entity/GdEntity.h"
#include "res/ResMain.h"
#include "support/ChunkWriter.h"
#include "content/GdTestEntities.h"
#include "content/GdTestPlugins.h"
#include "content/TempFolder.h"

namespace {

// Keeps the class number its creating function was compiled for, which is how a test learns which
// slot the factory used.
class CTestAbility : public CGdAbilityBase {
 public:
  CTestAbility(CGdEntity* owner, uint32_t type, EGdAbilityClass c, uint32_t v)
      : CGdAbilityBase(owner, type), cls(c), value(v) {}
  int Trigger(uint32_t) override { return 1; }
  EGdAbilityClass cls;
  uint32_t value;  // read from the stream
};

// A slot holds plain function addresses with no room for extra data, so the class number is
// carried as a template argument.
template <size_t I>
CGdAbilityBase* Create(CGdEntity* owner, uint32_t type) {
  return new CTestAbility(owner, type, static_cast<EGdAbilityClass>(I), 0);
}

// Reads only the four-byte value; the type arrives as an argument because the factory has already
// taken it from the stream.
template <size_t I>
CGdAbilityBase* Load(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t, CGdListenerLoadSaveLoad*,
                     uint32_t type) {
  return new CTestAbility(owner, type, static_cast<EGdAbilityClass>(I), StreamRead<uint32_t>(in));
}

template <size_t... I>
CGdAbilityFactory::Table RecordingTable(std::index_sequence<I...>) {
  return {CGdAbilityFactory::SClass{&Create<I>, &Load<I>}...};
}

class GdAbilityFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Type 200 stands in two tables and 42 already has a fixed class, to test precedence. Types
    // 202 and 211 are also bound to a skill, which must turn their class into the skill-bound
    // variant.
    temp.WriteFile("base/data/AbilityParameters.xml", R"(<root><parameters>
  <AbilityLifestealer>
    <LifestealerParameter abilityid="200" value="25"/>
    <LifestealerParameter abilityid="42" value="25"/>
  </AbilityLifestealer>
  <AbilityRegeneration>
    <RegenerationParameter abilityid="200" ManaValue="5" HealthValue="1"/>
    <RegenerationParameter abilityid="201" ManaValue="5" HealthValue="1"/>
    <RegenerationParameter abilityid="202" ManaValue="5" HealthValue="1"/>
  </AbilityRegeneration>
  <AbilityEffectbonus>
    <Effectbonus abilityid="210" value="20" BonusType="ArmorPierce"/>
    <Effectbonus abilityid="211" value="20" BonusType="ArmorPierce"/>
  </AbilityEffectbonus>
  <AbilityResistance><ResistanceParameter abilityid="220" value="40" ResistanceType="fire"/></AbilityResistance>
  <AbilityDeathSummoning><DeathSummoningParameter abilityid="230" npc_unit_id="340" count="3"/></AbilityDeathSummoning>
  <BindAbilityToSkill>
    <BindAbilityToSkillParameter abilityid="202" skillid="160"/>
    <BindAbilityToSkillParameter abilityid="211" skillid="160"/>
  </BindAbilityToSkill>
</parameters></root>)");
    plugins.Edit([](SGdPlugins& p) { p.abilities = RecordingTable(std::make_index_sequence<kGdAbilityClassCount>()); });
  }
  // Runs before the members are destroyed, so the resources are dropped while the folder they
  // belong to still exists.
  ~GdAbilityFactoryTest() override { CResMain::Destroy(); }

  // Must precede cwd, which is built from its path and is destroyed before it.
  CTestTempFolder temp{true};
  CTestWorkingFolder cwd{temp.Path()};
  CTestPluginScope plugins;
  CTestEntity owner{kGdCategoryFigure};
};

TEST_F(GdAbilityFactoryTest, TypesCreateTheirClassByNumberThenByParameterTable) {
  using C = EGdAbilityClass;
  const struct {
    uint32_t type;
    EGdAbilityClass cls;
  } cases[] = {
      {42, C::WalkSpeed},  // a table entry does not change a fixed type
      {499, C::ImmuneX},   {500, C::VulnerableX},       {86, C::ImmuneX},      {77, C::VulnerableX},
      {93, C::Catapult},   {101, C::ShadowCreature},    {438, C::Ghost},       {448, C::SimpleReusable},
      {200, C::LifeStealer},  // also a regeneration entry: the first table wins
      {201, C::Regeneration}, {202, C::RegenerationSkillBound}, {210, C::EffectBonus},
      {211, C::EffectBonusSkillBound}, {220, C::ResistantX}, {230, C::DeathSummoning},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    std::unique_ptr<CGdAbilityBase> ability(CGdAbilityFactory::Create(&owner, c.type));
    auto* a = dynamic_cast<CTestAbility*>(ability.get());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->cls, c.cls);
    EXPECT_EQ(a->GetType(), c.type);
    EXPECT_EQ(a->GetOwner(), &owner);
    EXPECT_EQ(a->GetTriggerKind(), kGdTriggerKindAbility);
  }
  // Create answers null, without throwing, for a type with no class, for a missing owner and,
  // below, for a slot that has been emptied.
  EXPECT_EQ(CGdAbilityFactory::Create(&owner, 43), nullptr);
  EXPECT_EQ(CGdAbilityFactory::Create(nullptr, 42), nullptr);
  plugins.RegisterAbility(C::WalkSpeed, {});
  EXPECT_EQ(CGdAbilityFactory::Create(&owner, 42), nullptr);
}

TEST_F(GdAbilityFactoryTest, SavedAbilitiesAreReadOnlyFromSavegames) {
  // Six bytes: a two-byte type, then the four-byte value that Load reads.
  const std::string record = CTestChunkWriter::U16(211) + CTestChunkWriter::U32(0xC0FFEE);
  {
    CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
    EXPECT_EQ(CGdAbilityFactory::CreateFromStream(&owner, in, kGdModeMap, nullptr), nullptr);
    // A refused mode must consume nothing, so the position stays at 0.
    EXPECT_EQ(in.Tell(), 0u);
  }
  CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
  std::unique_ptr<CGdAbilityBase> ability(CGdAbilityFactory::CreateFromStream(&owner, in, kGdModeSavegame, nullptr));
  auto* a = dynamic_cast<CTestAbility*>(ability.get());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->cls, EGdAbilityClass::EffectBonusSkillBound);
  EXPECT_EQ(a->value, 0xC0FFEEu);
  // The factory took two bytes and Load four, which uses up the record exactly.
  EXPECT_TRUE(in.IsEof());
}

TEST_F(GdAbilityFactoryTest, ASavedTypeWithoutClassEndsTheLoadNamingIt) {
  plugins.RegisterAbility(EGdAbilityClass::Ghost, {});
  // Type 43 maps to no class at all, while 438 maps to Ghost, whose slot was just emptied; loading
  // must throw for both.
  for (uint16_t type : {43, 438}) {
    const std::string record = CTestChunkWriter::U16(type) + CTestChunkWriter::U32(1);
    CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
    try {
      CGdAbilityFactory::CreateFromStream(&owner, in, kGdModeSavegame, nullptr);
      ADD_FAILURE() << type << " was read";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("(Type: " + std::to_string(type) + ")"), std::string::npos);
    }
  }
}

}  // namespace
