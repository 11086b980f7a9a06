// The positioned entity: its block in every stored version, turns and terrain
// alignment, the damage and kill hooks, immunity and the distance set.

#include "gd/entity/GdEntityPositioned.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "gd/ability/GdAbilityBase.h"
#include "gd/ability/GdAbilityFactory.h"
#include "gd/entity/GdEntityDistanceSet.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "content/TestBytes.h"
#include "support/TestTextOutput.h"

namespace {

using namespace gdtest;

// Keeps the arguments of each callback in call order, so the tests can check how often a listener
// was told as well as what. Of the angles only the heading, a1, is kept.
class CWatcher : public CGdEntityPositionedListener {
 public:
  void OnAngleChanged(CGdEntityPositioned*, const SGeoEulerAngles& a) override { angles.push_back(a.a1); }
  void OnWorldPositionChanged(CGdEntityPositioned*, const CGeoVector3& old) override { oldWorld.push_back(old); }
  void OnVisPositionChanged(CGdEntityPositioned*, const CGeoVector3& old) override { oldVis.push_back(old); }
  // The entity is on its way out when this arrives. The pointer is stored for counting and must
  // not be followed later.
  void OnEntityPositionedDestroyed(CGdEntityPositioned* e) override { destroyed.push_back(e); }
  std::vector<float> angles;
  std::vector<CGeoVector3> oldWorld, oldVis;
  std::vector<CGdEntityPositioned*> destroyed;
};

// Records what its hooks see; may kill its owner when damage arrives.
class CProbeAbility : public CGdAbilityBase {
 public:
  CProbeAbility(CGdEntity* owner, bool kills) : CGdAbilityBase(owner, 1000), m_kills(kills) {}
  void OnDamageReceived(CGdEntityPositioned* attacker, uint32_t, SGdDamageList&) override {
    attackers.push_back(attacker);
    // Marks the owner dead in the middle of the hook chain, without any damage being applied. The
    // cast holds only for owners that are CTestFigure.
    if (m_kills) static_cast<CTestFigure*>(GetOwner())->alive = false;
  }
  void OnDamageDealt(CGdEntityPositioned* victim, uint32_t, SGdDamageList& damage) override {
    victims.push_back(victim);
    // Doubling leaves a visible trace in the shared list: an amount of 5 that arrives as 10 has
    // passed through here exactly once.
    for (SGdDamage& d : damage.damage) d.amount *= 2.0f;
  }
  void OnKill(CGdEntityPositioned* victim) override { victims.push_back(victim); }
  std::vector<CGdEntityPositioned*> attackers, victims;

 private:
  bool m_kills;
};

// Attached to a victim, it shows whether the hook chain got as far as the spells: taken stays 0
// when the chain stopped earlier.
class CProbeSpell : public CTestSpell {
 public:
  using CTestSpell::CTestSpell;
  void OnTargetTakesDamage(CGdEntityPositioned*, uint32_t, SGdDamageList&) override { ++taken; }
  void OnTargetKills(CGdEntityPositioned*) override { ++kills; }
  int taken = 0;
  int kills = 0;
};

// The values an entity should hold after a load, whether they were in the record or filled in by
// default.
struct SStoredPositioned {
  CGeoVector3 world, vis;
  SGeoEulerAngles angle;
  CGeoBox box;
  uint8_t flags;
};

class GdEntityPositionedTest : public ::testing::Test {
 protected:
  // Puts an empty base entity block in front of the given one. For maps that is version 2 and no
  // aspects; for savegames version 2, id 500, no abilities, no spells, no pending triggers and no
  // aspects. All savegame entities loaded here thus have id 500, and the returned pointer must go
  // before the next one takes it.
  std::unique_ptr<CTestPositioned> Load(const std::string& block, uint32_t mode) {
    const std::string head = mode == kGdModeMap ? CTestBytes().U8(2).U16(0).Bytes()
                                                : CTestBytes().U8(2).U32(500).U16(0).U16(0).U8(1).U16(0).U16(0).Bytes();
    const std::string record = head + block;
    CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
    auto e = std::make_unique<CTestPositioned>(kGdCategoryObject, in, mode, nullptr);
    // Reading too few bytes for an old version would leave some over and show here, even if the
    // fields came out right.
    EXPECT_TRUE(in.IsEof());
    return e;
  }
  // Unlike the records built in Load, this output starts with the category and sub-category, eight
  // bytes that a reader has to skip before constructing an entity.
  std::string Save(CGdEntityPositioned& e, uint32_t mode) {
    CBaseMemoryStreamOutput out;
    e.Save(out, mode, nullptr);
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  }
  // Floats are compared exactly, because a load should bring back the stored bits. The order of
  // the angles counts too: the same three numbers in another order are another orientation.
  static void ExpectStored(const CGdEntityPositioned& e, const SStoredPositioned& s) {
    EXPECT_EQ(e.GetWorldPosition(), s.world);
    EXPECT_EQ(e.GetVisPosition(), s.vis);
    EXPECT_EQ(e.GetAngle().a0, s.angle.a0);
    EXPECT_EQ(e.GetAngle().a1, s.angle.a1);
    EXPECT_EQ(e.GetAngle().a2, s.angle.a2);
    EXPECT_EQ(e.GetAngle().order, s.angle.order);
    EXPECT_EQ(e.GetBoundingBox().min, s.box.min);
    EXPECT_EQ(e.GetBoundingBox().max, s.box.max);
    EXPECT_EQ(e.GetPositionedFlags(), s.flags);
  }

  // Declared before the simulation, so the game data exists before the harness is built and until
  // it is gone.
  CTestGameData data;
  CGdSimHarness sim;
};

TEST_F(GdEntityPositionedTest, EveryStoredVersionReadsItsFields) {
  // The two positions share no component, so a visual position taken from the world position, or
  // the reverse, cannot pass unnoticed.
  const CGeoVector3 w{1, 2, 3}, v{4, 5, 6};
  // The box an entity gets when its record stores none, as in all map versions.
  const CGeoBox half(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
  const CGeoBox box(-2, 0, -2, 2, 7, 2);
  auto vec = [](CTestBytes& b, const CGeoVector3& p) { b.F32(p.x).F32(p.y).F32(p.z); };
  // All versions begin with the version byte and the world position; fill adds whatever follows in
  // that version.
  auto block = [&](uint8_t version, auto&& fill) {
    CTestBytes b;
    b.U8(version);
    vec(b, w);
    fill(b);
    return b.Bytes();
  };
  // Captures by copy, since the returned lambda runs after these parameters are gone.
  auto angles = [](float x, float y, float z) { return [=](CTestBytes& b) { b.F32(x).F32(y).F32(z); }; };
  auto boxFlags = [&](CTestBytes& b) {
    vec(b, box.min);
    vec(b, box.max);
    b.U8(3);
  };
  // Records without a visual position expect the world position twice. Filler bytes (0xEE, or the
  // trailing 7) stand where a version holds data that is read past. The fourth number of the
  // angles is their order: 0 for maps up to version 3, 1 for the rest. Map version 3 gives heading
  // 0.7 whether it is stored in the first or second angle, version 2 stores the heading alone, and
  // version 1 stores whole degrees, so 90 becomes 1.5707964. Savegame version 2 has a box but no
  // flags, which then are 0.
  const struct {
    uint32_t mode;
    std::string bytes;
    SStoredPositioned expected;
  } cases[] = {
      {kGdModeMap, block(9, [&](CTestBytes& b) { vec(b, v); angles(0.1f, 0.2f, 0.3f)(b); }), {w, v, {0.1f, 0.2f, 0.3f, 1}, half, 0}},
      {kGdModeMap, block(8, angles(0.1f, 0.2f, 0.3f)), {w, w, {0.1f, 0.2f, 0.3f, 1}, half, 0}},
      {kGdModeMap, block(7, [&](CTestBytes& b) { b.Fill(12, 0xEE); angles(0.1f, 0.2f, 0.3f)(b); }), {w, w, {0.1f, 0.2f, 0.3f, 1}, half, 0}},
      {kGdModeMap, block(6, angles(0.1f, 0.2f, 0.3f)), {w, w, {0.1f, 0.2f, 0.3f, 1}, half, 0}},
      {kGdModeMap, block(5, [&](CTestBytes& b) { angles(0.1f, 0.2f, 0.3f)(b); b.U32(7); }), {w, w, {0.1f, 0.2f, 0.3f, 1}, half, 0}},
      // A heading alone composes alike in both orders.
      {kGdModeMap, block(4, [&](CTestBytes& b) { angles(0, 0.5f, 0)(b); b.U32(7); }), {w, w, {0, 0.5f, 0, 1}, half, 0}},
      {kGdModeMap, block(3, [&](CTestBytes& b) { angles(0.7f, 0, 0)(b); b.U32(7); }), {w, w, {0, 0.7f, 0, 0}, half, 0}},
      {kGdModeMap, block(3, [&](CTestBytes& b) { angles(0, 0.7f, 0)(b); b.U32(7); }), {w, w, {0, 0.7f, 0, 0}, half, 0}},
      {kGdModeMap, block(2, [&](CTestBytes& b) { b.F32(0.4f); }), {w, w, {0, 0.4f, 0, 0}, half, 0}},
      {kGdModeMap, block(1, [&](CTestBytes& b) { b.U16(90); }), {w, w, {0, 1.5707964f, 0, 0}, half, 0}},
      {kGdModeSavegame, block(7, [&](CTestBytes& b) { vec(b, v); angles(0.1f, 0.2f, 0.3f)(b); boxFlags(b); }), {w, v, {0.1f, 0.2f, 0.3f, 1}, box, 3}},
      {kGdModeSavegame, block(6, [&](CTestBytes& b) { angles(0.1f, 0.2f, 0.3f)(b); boxFlags(b); }), {w, w, {0.1f, 0.2f, 0.3f, 1}, box, 3}},
      {kGdModeSavegame, block(5, [&](CTestBytes& b) { b.Fill(12, 1); angles(0.1f, 0.2f, 0.3f)(b); boxFlags(b); }), {w, w, {0.1f, 0.2f, 0.3f, 1}, box, 3}},
      {kGdModeSavegame, block(4, [&](CTestBytes& b) { angles(0.1f, 0.2f, 0.3f)(b); boxFlags(b); }), {w, w, {0.1f, 0.2f, 0.3f, 1}, box, 3}},
      {kGdModeSavegame, block(3, [&](CTestBytes& b) { angles(0.1f, 0.2f, 0.3f)(b); b.U32(1); boxFlags(b); }), {w, w, {0.1f, 0.2f, 0.3f, 1}, box, 3}},
      {kGdModeSavegame, block(2, [&](CTestBytes& b) { angles(0, 0.5f, 0)(b); b.U32(1); vec(b, box.min); vec(b, box.max); }), {w, w, {0, 0.5f, 0, 1}, box, 0}},
  };
  for (const auto& c : cases) {
    // The index is part of the trace because mode and version do not identify a case: map version
    // 3 appears twice. The subtraction works only while c is a reference into the array.
    SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(uint8_t(c.bytes[0])) + " " + std::to_string(&c - cases));
    std::unique_ptr<CTestPositioned> e = Load(c.bytes, c.mode);
    ExpectStored(*e, c.expected);
    // Loading also has to enter the entity into the spatial index, without a separate call.
    EXPECT_TRUE(sim.Index().Contains(e.get()));
  }
  // One version above and one below each accepted range: 1 to 9 for maps, 2 to 7 for savegames.
  for (const auto& [mode, version, text] :
       {std::tuple{kGdModeMap, 10, "CGdEntity::CGdEntityPositioned: mapfile: wrong version!"},
        std::tuple{kGdModeMap, 0, "CGdEntity::CGdEntityPositioned: mapfile: wrong version!"},
        std::tuple{kGdModeSavegame, 1, "CGdEntity::CGdEntityPositioned: savegame: wrong version!"},
        std::tuple{kGdModeSavegame, 8, "CGdEntity::CGdEntityPositioned: savegame: wrong version!"}}) {
    try {
      // The 80 zero bytes leave plenty to read, so the error must come from the version and not
      // from a stream that ran out.
      Load(CTestBytes().U8(uint8_t(version)).Fill(80, 0).Bytes(), mode);
      ADD_FAILURE() << version;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), text);
    }
  }
}

TEST_F(GdEntityPositionedTest, RoundTripsKeepPlaceAndAnglesMapsResetBoxAndFlags) {
  auto* e = sim.Spawn<CTestPositioned>(kGdCategoryObject, CGeoBox(-3, 0, -3, 3, 4, 3), CGeoVector3{10, 1, 12});
  // Three different angles, and below a visual position apart from the world position, so that no
  // field can be restored from another one.
  e->SetAngle(0.5f, true);
  e->SetAngleX(0.1f, true);
  e->SetAngleZ(-0.2f, true);
  e->SetVisPosition({11, 2, 13});
  e->SetPositionedFlags(1);
  // Taken before the first save; both modes are measured against this one state.
  const SStoredPositioned saved{e->GetWorldPosition(), e->GetVisPosition(), e->GetAngle(), e->GetBoundingBox(), 1};
  for (uint32_t mode : {kGdModeMap, kGdModeSavegame}) {
    SCOPED_TRACE(mode);
    const std::string record = Save(*e, mode);
    CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
    EXPECT_EQ(CTestBytes().U32(kGdCategoryObject).U32(0).Bytes(), record.substr(0, 8));
    // The category and sub-category were just checked. The constructor gets the category as an
    // argument and expects the stream to stand behind both.
    in.Seek(8);
    CTestPositioned loaded(kGdCategoryObject, in, mode, nullptr);
    EXPECT_TRUE(in.IsEof());
    SStoredPositioned expected = saved;
    if (mode == kGdModeMap) {
      expected.box = CGeoBox(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
      expected.flags = 0;
    }
    ExpectStored(loaded, expected);
    // Saving again must give the same bytes, which also covers fields not compared above, such as
    // the id in a savegame.
    EXPECT_EQ(Save(loaded, mode), record);
  }
}

TEST_F(GdEntityPositionedTest, TurnsTellTheListenersAndAlignmentReplacesTheAngles) {
  auto* e = sim.Spawn<CTestPositioned>(kGdCategoryObject, CGeoBox(-1, 0, -1, 1, 1, 1), CGeoVector3{40, 0, 40});
  CWatcher watcher;
  e->AddListener(&watcher, "watcher");
  EXPECT_TRUE(e->HasListener(&watcher));
  EXPECT_TRUE(e->GetListeners().Contains(&watcher));
  // The target is the entity's own spot, which gives no direction, so the heading stays and nobody
  // is told.
  e->TurnTo(40, 40);
  EXPECT_TRUE(watcher.angles.empty());
  // A target towards +z gives a heading of pi, one towards +x gives half of that.
  e->TurnTo(40, 50);
  EXPECT_EQ(watcher.angles, std::vector<float>{3.1415927f});
  e->TurnTo(50, 40);
  EXPECT_FLOAT_EQ(watcher.angles.back(), 3.1415927f / 2);

  // Without a flag the visual position never turns the entity.
  e->SetAngleX(-0.3f, true);
  const SGeoEulerAngles before = e->GetAngle();
  // Moves both positions at once. Each callback comes once and carries the place that was left,
  // (40, 0, 40).
  e->SetPosition({30, 5, 31});
  EXPECT_EQ(e->GetAngle().a0, before.a0);
  EXPECT_EQ(e->GetAngle().a1, before.a1);
  EXPECT_EQ(watcher.oldWorld, std::vector<CGeoVector3>{CGeoVector3(40, 0, 40)});
  EXPECT_EQ(watcher.oldVis, std::vector<CGeoVector3>{CGeoVector3(40, 0, 40)});

  // On the normal of a hill, every angle is replaced and none is negative.
  e->SetPositionedFlags(kGdPositionedFlagAlignNormal);
  // A single spot may be level, so the loop only collects whether the ground leaned anywhere along
  // the way.
  bool tilted = false;
  for (float x = 5; x < 80; x += 7) {
    // Each call sets the angles anew from the ground at that spot; the tilt of -0.3 set above
    // would break the check for negative angles if it survived.
    e->SetVisPosition({x, 0, x * 0.5f + 3});
    const SGeoEulerAngles a = e->GetAngle();
    EXPECT_EQ(a.order, kGeoEulerZXY);
    for (float angle : {a.a0, a.a1, a.a2}) EXPECT_GE(angle, 0.0f) << x;
    tilted = tilted || a.a0 != 0.0f || a.a2 != 0.0f;
  }
  EXPECT_TRUE(tilted);
  // Both entries stem from the TurnTo calls that changed the heading; SetAngleX added none either.
  EXPECT_EQ(watcher.angles.size(), 2u) << "alignment tells nobody of the angles";

  // Removed and added again, the watcher must be told of the end once, not twice.
  e->RemoveListener(&watcher);
  e->AddListener(&watcher, "again");
  // Has to happen while the watcher still exists, because the destructor calls it.
  delete e;
  EXPECT_EQ(watcher.destroyed.size(), 1u);
}

TEST_F(GdEntityPositionedTest, TheHookChainStopsOnceTheVictimDiesAndIgnoresAttackersThatAreNot) {
  auto* attacker = sim.Spawn<CTestFigure>(CGeoVector3{5, 0, 5});
  auto* victim = sim.Spawn<CTestFigure>(CGeoVector3{6, 0, 5});
  // Passing the owner to the constructor is what attaches an ability. The order counts: killer is
  // created before late, so it is asked first and its kill must keep late and the spell from being
  // called.
  auto* dealt = new CProbeAbility(attacker, false);
  auto* killer = new CProbeAbility(victim, true);
  auto* late = new CProbeAbility(victim, false);
  auto* spell = sim.Spawn<CProbeSpell>(kSpellCharm);
  spell->AttachToTarget(*victim);

  SGdDamageList damage;
  damage.damage = {{kGdDamageWeapon, 5.0f}};
  // The list is changed in place. The attacker's hooks run before the victim's and turn 5 into 10.
  victim->TakeDamage(attacker->GetId(), kGdAttackKindMelee, damage);
  EXPECT_EQ(dealt->victims, std::vector<CGdEntityPositioned*>{victim});
  EXPECT_EQ(damage.damage[0].amount, 10.0f) << "the attacker's hooks change the list first";
  EXPECT_EQ(killer->attackers, std::vector<CGdEntityPositioned*>{attacker});
  EXPECT_TRUE(late->attackers.empty());
  EXPECT_EQ(spell->taken, 0);

  // A player's or spell's id is no attacker.
  victim->alive = true;
  CTestPlayer* player = sim.Spawn<CTestPlayer>(1, nullptr);
  // Two ids of entities that cannot be attackers and one that means none. The victim's hooks must
  // still run in each case, with a null attacker.
  for (uint32_t id : {player->GetId(), spell->GetId(), 0u}) {
    killer->attackers.clear();
    // The killer ability ends the victim in each round, so it has to be revived before the next
    // blow.
    victim->alive = true;
    victim->TakeDamage(id, kGdAttackKindMelee, damage);
    EXPECT_EQ(killer->attackers, std::vector<CGdEntityPositioned*>{nullptr});
  }

  attacker->OnKill(victim);
  EXPECT_EQ(dealt->victims.back(), victim);
}

TEST_F(GdEntityPositionedTest, ImmunityComesFromTheAttackKindBeforeAnyEntry) {
  auto* e = sim.Spawn<CTestFigure>(CGeoVector3{5, 0, 5});
  SGdDamageList none;
  SGdDamageList fire;
  fire.damage = {{kGdDamageWeapon, 1.0f}, {kGdDamageFire, 1.0f}};
  // Without abilities an empty damage list gives no immunity, which makes the next result the work
  // of the ability alone.
  EXPECT_EQ(e->IsImmune(kGdAttackKindProjectile, none), 0u);
  CGdAbilityFactory::Create(e, 86);
  // The list is still empty: the attack kind decides before any damage entry is looked at.
  EXPECT_NE(e->IsImmune(kGdAttackKindProjectile, none), 0u);
  // The projectile immunity must not spill over to melee attacks.
  EXPECT_EQ(e->IsImmune(kGdAttackKindMelee, fire), 0u);
  CGdAbilityFactory::Create(e, 83);
  // Fire is only the second entry, behind weapon damage, and one matching entry is enough.
  EXPECT_NE(e->IsImmune(kGdAttackKindMelee, fire), 0u);
  SGdDamageList mental;
  mental.damage = {{kGdDamageMental, 1.0f}};
  // Abilities 86 and 83 are still on the figure, so this also shows that neither covers mental
  // damage.
  EXPECT_EQ(e->IsImmune(kGdAttackKindSpell, mental), 0u);
  CGdAbilityFactory::Create(e, 442);
  EXPECT_NE(e->IsImmune(kGdAttackKindSpell, mental), 0u);
}

TEST_F(GdEntityPositionedTest, TheDistanceSetHandsOutTheNearestFirstOnceADistance) {
  auto put = [&](float x, float z) {
    return sim.Spawn<CTestPositioned>(kGdCategoryObject, CGeoBox(-1, 0, -1, 1, 1, 1), CGeoVector3{x, 0, z});
  };
  // Seen from (10, 10), far is 10 away, while near and twin are both 3 away in different
  // directions.
  CTestPositioned* far = put(20, 10);
  CTestPositioned* near = put(13, 10);
  CTestPositioned* twin = put(10, 13);
  CGdEntityDistanceSet straight(10, 10, false);
  // near goes in before twin. The set keeps one entity per distance, so twin is dropped and the
  // third Next finds nothing.
  for (auto* e : {far, near, twin}) straight.Add(e);
  EXPECT_EQ(straight.Next(), near);
  EXPECT_EQ(straight.Next(), far);
  EXPECT_EQ(straight.Next(), nullptr);

  // Replaces the path search by a length that shrinks with x: 80 for far, 87 for near, 90 for
  // twin. That reverses the straight order, and as the lengths differ, twin is handed out as well.
  sim.PathGrid().pathLength = [](float, float, float toX, float) { return 100.0f - toX; };
  CGdEntityDistanceSet byPath(10, 10, true);
  for (auto* e : {near, far, twin}) byPath.Add(e);
  EXPECT_EQ(byPath.Next(), far);
  EXPECT_EQ(byPath.Next(), near);
  EXPECT_EQ(byPath.Next(), twin);
  EXPECT_EQ(sim.PathGrid().ranges.back(), (std::pair<float, float>{0.0f, 5.0f}));
}

TEST_F(GdEntityPositionedTest, TheDumpShowsFloatsAndTheirBitPatterns) {
  auto* e = sim.Spawn<CTestPositioned>(kGdCategoryObject, CGeoBox(-1, 0, -1, 1, 2, 1), CGeoVector3{1.5f, 0, 2});
  CTestTextOutput out;
  e->DumpDesync(out);
  const std::string& text = out.Text();
  // rfind with position 0 matches only at the very start of the text.
  EXPECT_EQ(text.rfind("# EntityPositioned #\nCrc: ", 0), 0u);
  // The newlines on both sides make these whole lines. The integers are the floats' bits read as
  // unsigned numbers: 1.5 is 1069547520, 2 is 1073741824 and -1 is 3212836864.
  for (const char* line : {"\nWorldPosition x, y, z: 1.5, 0, 2\n", "\nWorldPosition x, y, z: 1069547520, 0, 1073741824\n",
                           "\nAngle: 0 / 0 / 0\n", "\nBoundingBox maximum (x, y, z): 1, 2, 1\n",
                           "\nBoundingBox minimum U (x, y, z): 3212836864, 0, 3212836864\n", "\nFlags: 0\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  // The base entity's block has to be closed before the first positioned field appears.
  EXPECT_LT(text.find("# \\Entity #\n"), text.find("WorldPosition"));
  // The closing line is 22 characters long with its newline, so nothing may follow it.
  EXPECT_EQ(text.substr(text.size() - 22), "# \\EntityPositioned #\n");
}

}  // namespace
