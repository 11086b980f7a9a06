/*
 * Spawns units, heroes, avatars and headquarters for map scripts, and loads, saves and binds those
 * actions. Unit actions derive from CScriptActionSpawn: a subclass's Execute first settles level,
 * team or kit, then Spawn resolves respawn data, position, team name and loot and issues the
 * commands. Hero, avatar and headquarters are field records, where constructor, text, Execute and
 * Lua binding must agree on each index. In a stream, a unit subclass adds its own version byte and
 * fields after the base's, so constructors and Save have to change together.
 */
#include "script/actions/ScriptActionSpawn.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "base/BaseStream.h"
#include "base/StringConversion.h"
#include "gd/aspect/GdAspectLoot.h"
#include "gd/command/GdCommandsScript.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdRPGRecord.h"
#include "gd/entity/GdTeamManager.h"
#include "script/LuaBind.h"
#include "script/ScriptMain.h"

namespace {
// Null when the tag names nothing, when the entity is not in the player category, or when it is
// not a CGdPlayerBase. Callers must handle that case.
CGdPlayerBase* HumanPlayer(const std::string& tag) {
  CGdEntity* entity = ScriptActionTagged(tag);
  return entity && entity->GetCategory() == kGdCategoryPlayer ? dynamic_cast<CGdPlayerBase*>(entity) : nullptr;
}

// Copies a script loot slot into the form the spawn command takes; the item type is narrowed to 8
// bits.
SGdLootEntry LootEntry(const SScriptLootSlot& slot) {
  SGdLootEntry entry;
  entry.Chance = slot.dropChance;
  entry.Kind = static_cast<uint8_t>(slot.itemType);
  entry.ItemId = slot.item;
  entry.Level = slot.genericItemLevel;
  entry.ItemKind = slot.genericItemSkillId;
  return entry;
}
}  // namespace

// --- CScriptActionSpawn --------------------------------------------------------------------

CScriptActionSpawn::CScriptActionSpawn(uint32_t type) : CScriptAction(type) {}

// Reads four layouts. Versions above 3 carry the spawn effect, version 3 and up the team name,
// version 2 the unit information without a team name, and versions 0 and 1 loose fields that are
// assembled here.
CScriptActionSpawn::CScriptActionSpawn(uint32_t type, CBaseStreamInput& in) : CScriptAction(type, in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  StreamReadString(in, m_tag);
  StreamReadString(in, m_targetTag);
  m_x = StreamRead<float>(in);
  m_y = StreamRead<float>(in);
  // The effect lies between the coordinates and the team name, so it has to be read at this point.
  // Older records keep the member's initial value.
  if (version > 3) m_spawnEffect = StreamRead<uint32_t>(in);
  if (version >= 3) {
    StreamReadString(in, m_team);
    m_info = SScriptUnitInformation::Read(in);
  } else if (version == 2) {
    m_info = SScriptUnitInformation::Read(in);
  } else {
    // The team was stored by name: the running game's teams give its number.
    const uint32_t unitId = StreamRead<uint32_t>(in);
    // The kind is a single byte here. Id and kind are combined once the remaining fields are read,
    // as the stream order fixes the reads.
    const uint8_t kind = StreamRead<uint8_t>(in);
    std::string teamName;
    StreamReadString(in, teamName);
    StreamReadString(in, m_info.playerkit);
    m_info.level = StreamRead<uint32_t>(in);
    // Only version 1 has an angle in this branch; for version 0 reading one would consume bytes
    // that belong to whatever follows.
    if (version == 1) m_info.angle = StreamRead<float>(in);
    m_info.unitId = CResUnitID(unitId, kind);
    const CGdIdAdministration* registry = GetGdIdAdministration();
    // Depends on the teams present at load time. Without a registry the number is 0; Spawn later
    // turns the number back into a name when m_team is empty.
    m_info.team = registry ? registry->GetTeamManager()->GetTeamByName(teamName).number : 0;
  }
}

// Covers the plain and the NPC respawn type, so Spawn can tell a respawn without asking the
// subclass.
bool CScriptActionSpawn::IsRespawn() const {
  return GetType() == kTypeRespawn || GetType() == CScriptActionSpawnNPC::kTypeRespawn;
}

void CScriptActionSpawn::ToString(CBaseStreamTextOutput& out) const {
  CScriptAction::ToString(out);
  out.Write("(Tag = '" + m_tag + "', X = " + ScriptActionFixed2(m_x) + ", Y = " + ScriptActionFixed2(m_y) +
            ", TargetTag = '" + m_targetTag + "')");
}

// Works through respawn data, position, team name and loot in that order, and gives up without a
// command if the first two cannot be resolved. Results are written into the action itself, so
// m_info, m_x and m_y may differ after a run.
void CScriptActionSpawn::Spawn() {
  if (IsRespawn()) {
    CScriptMain* main = ScriptGetMain();
    // The lookup uses the upper-case tag, so "guard" and "Guard" find the same entry. Without an
    // entry there is nothing to bring back.
    const SScriptUnitInformation* stored = main ? main->FigureRespawn(StringToUpper(m_tag)) : nullptr;
    if (!stored) return;
    // Replaces the information whole, including a level or team that a subclass's Execute put
    // there just before.
    m_info = *stored;
  }
  // A target tag takes precedence over the stored coordinates and overwrites them. If it cannot be
  // resolved the unit is not spawned at the old position instead.
  if (!m_targetTag.empty() && !ScriptActionTaggedPosition(m_targetTag, false, m_x, m_y)) return;
  // The name in m_team wins; the number in m_info.team counts only when that name is empty. The
  // number is cut to 8 bits, so 257 would ask for team 1.
  std::string teamName = m_team;
  if (teamName.empty()) {
    const CGdIdAdministration* registry = GetGdIdAdministration();
    if (registry) teamName = registry->GetTeamManager()->GetTeamName(static_cast<uint8_t>(m_info.team));
  }
  std::vector<SGdLootEntry> loot;
  for (const SScriptLootSlot& slot : m_info.loot) loot.push_back(LootEntry(slot));
  // The level is passed as 16 bits: 65537 would arrive as 1.
  CGdCommandsScript::DoCmdScriptSpawnUnit(m_info.unitId, teamName, {m_x, m_y}, m_tag, m_info.playerkit,
                                          static_cast<uint16_t>(m_info.level), loot, m_spawnEffect);
  // The turn addresses the unit by its tag, so it has to follow the spawn command. An angle of 0
  // means no turn is ordered.
  if (m_info.angle != 0.0f) CGdCommandsScript::DoCmdScriptFigureLookAt(m_tag, {}, m_info.angle);
}

void CScriptActionSpawn::Execute() { Spawn(); }

// Not interchangeable with Save: the team goes before the effect here, and there is no version
// byte.
void CScriptActionSpawn::WriteCrc(CBaseStreamOutput& out) const {
  CScriptAction::WriteCrc(out);
  StreamWriteString(out, m_tag);
  StreamWriteString(out, m_targetTag);
  StreamWrite<float>(out, m_x);
  StreamWrite<float>(out, m_y);
  StreamWriteString(out, m_team);
  StreamWrite<uint32_t>(out, m_spawnEffect);
  m_info.WriteCrc(out);
}

void CScriptActionSpawn::Save(CBaseStreamOutput& out, uint32_t mode) const {
  CScriptAction::Save(out, mode);
  // The effect and team name are written unconditionally, so kVersion must stay above 3 for the
  // constructor to read them back.
  StreamWrite<uint8_t>(out, kVersion);
  StreamWriteString(out, m_tag);
  StreamWriteString(out, m_targetTag);
  StreamWrite<float>(out, m_x);
  StreamWrite<float>(out, m_y);
  StreamWrite<uint32_t>(out, m_spawnEffect);
  StreamWriteString(out, m_team);
  m_info.Save(out);
}

// --- the subclasses ------------------------------------------------------------------------

CScriptActionSpawnNPC::CScriptActionSpawnNPC(uint32_t type, CBaseStreamInput& in) : CScriptActionSpawn(type, in) {
  // This byte is the NPC part's own version, separate from the base's. At 0 no further fields
  // follow, and the level stays as stored.
  if (StreamRead<uint8_t>(in) == 0) return;
  StreamReadString(in, m_playerTag);
  m_levelOffset = StreamRead<int32_t>(in);
}

// With a player tag, the level follows that player's avatar at the time of execution; with an
// empty tag m_info.level is used as it is.
void CScriptActionSpawnNPC::Execute() {
  if (!m_playerTag.empty()) {
    const CGdPlayerBase* player = HumanPlayer(m_playerTag);
    const IGdRPGRecord* rpg = player ? player->GetRPGData() : nullptr;
    // Signed arithmetic keeps a negative offset from wrapping: avatar level 5 with offset -8 gives
    // -3, which the next line raises to 1. If the player or its RPG data is missing the level is
    // 1, and the offset is ignored.
    const int32_t level = rpg ? int32_t(rpg->GetAvatarLevel()) + m_levelOffset : 1;
    m_info.level = static_cast<uint32_t>(level < 1 ? 1 : level);
  }
  Spawn();
}

void CScriptActionSpawnNPC::WriteCrc(CBaseStreamOutput& out) const { CScriptAction::WriteCrc(out); }

void CScriptActionSpawnNPC::Save(CBaseStreamOutput& out, uint32_t mode) const {
  CScriptActionSpawn::Save(out, mode);
  // A nonzero version byte tells the constructor that the tag and offset follow.
  StreamWrite<uint8_t>(out, 1);
  StreamWriteString(out, m_playerTag);
  StreamWrite<int32_t>(out, m_levelOffset);
}

CScriptActionSpawnRTS::CScriptActionSpawnRTS(CBaseStreamInput& in) : CScriptActionSpawn(kType, in) {
  // At version 0 no player tag follows, and TakePlayerTeam then has nothing to do.
  if (StreamRead<uint8_t>(in) != 0) StreamReadString(in, m_playerTag);
}

// Sets the team number, which Spawn uses only while m_team is empty; the Lua constructors of the
// RTS classes leave it empty for that reason. Without a matching player the number stays as it
// was.
void CScriptActionSpawnRTS::TakePlayerTeam() {
  if (const CGdPlayerBase* player = m_playerTag.empty() ? nullptr : HumanPlayer(m_playerTag)) {
    m_info.team = player->GetTeam();
  }
}

void CScriptActionSpawnRTS::Execute() {
  // Must precede Spawn, which turns the number into the team name for the command.
  TakePlayerTeam();
  Spawn();
}

void CScriptActionSpawnRTS::WriteCrc(CBaseStreamOutput& out) const {
  CScriptAction::WriteCrc(out);
  StreamWriteString(out, m_playerTag);
}

void CScriptActionSpawnRTS::Save(CBaseStreamOutput& out, uint32_t mode) const {
  // Writes the base part, then this class's version byte and tag, in the order the constructor
  // reads them.
  CScriptActionSpawn::Save(out, mode);
  StreamWrite<uint8_t>(out, 1);
  StreamWriteString(out, m_playerTag);
}

CScriptActionSpawnRTSToPlayer::CScriptActionSpawnRTSToPlayer(CBaseStreamInput& in) : CScriptActionSpawnRTS(kType, in) {
  if (StreamRead<uint8_t>(in) == 0) return;
  StreamReadString(in, m_playerTag);
  m_count = StreamRead<uint32_t>(in);
}

// Gathers the units in a temporary player kit and then hands that kit to the player. The units
// enter it through m_info.playerkit, which the Lua constructors set to kDummyKit.
void CScriptActionSpawnRTSToPlayer::Execute() {
  TakePlayerTeam();
  // The kit has to be created before the first unit names it, and transferred after the last one.
  CGdCommandsScript::DoCmdScriptPlayerKitCreate(kDummyKit);
  // Caps the count, which comes from a script or a stream. With a count of 0 the kit is still
  // created and transferred, but no unit is spawned.
  const uint32_t count = std::min(m_count, kScriptActionMaxRepeat);
  // Each pass resolves the target tag again, and the passes share one m_tag.
  for (uint32_t i = 0; i < count; ++i) Spawn();
  CGdCommandsScript::DoCmdScriptTransferPlayerkit(m_playerTag, kDummyKit);
}

void CScriptActionSpawnRTSToPlayer::WriteCrc(CBaseStreamOutput& out) const {
  CScriptAction::WriteCrc(out);
  StreamWriteString(out, m_playerTag);
  StreamWrite<uint32_t>(out, m_count);
}

void CScriptActionSpawnRTSToPlayer::Save(CBaseStreamOutput& out, uint32_t mode) const {
  // Goes straight to CScriptActionSpawn::Save, bypassing the RTS version, so the player tag is
  // written once, in the same block as the count.
  CScriptActionSpawn::Save(out, mode);
  StreamWrite<uint8_t>(out, 1);
  StreamWriteString(out, m_playerTag);
  StreamWrite<uint32_t>(out, m_count);
}

// --- hero, avatar, headquarters ------------------------------------------------------------

namespace {
// Older versions lack the trailing fields, from `firstMissing` on for version 0.
template <size_t FirstMissing>
size_t TrailingFields(uint32_t, uint8_t version, size_t all) {
  // For the hero's seven fields with FirstMissing 5, version 0 reads five, version 1 six and
  // version 2 seven; std::min holds a version 3 at seven too. It relies on each version having
  // added exactly one field at the end.
  return std::min(all, FirstMissing + version);
}

// A new field must go at the end, with the version raised by one, or TrailingFields no longer
// matches older records.
class CScriptActionSpawnHero : public CScriptActionRecord {
 public:
  static constexpr uint32_t kType = 82;
  // Player, Hero, x, y, Angle, TargetTag, SpawnEffect.
  CScriptActionSpawnHero() : CScriptActionRecord(kType, "ssfffsu", 2) { Set(6, 1u); }
  explicit CScriptActionSpawnHero(CBaseStreamInput& in) : CScriptActionRecord(kType, "ssfffsu", in, TrailingFields<5>, 2) {
    // Field 6 arrived with version 2. Setting it here gives older records the same effect value as
    // a newly built action.
    if (GetClassVersion() < 2) Set(6, 1u);
  }
  void SpawnEffectDisable() { Set(6, 0u); }
  void ToString(CBaseStreamTextOutput& out) const override {
    CScriptAction::ToString(out);
    out.Write("(Player = '" + S(0) + " Hero = " + S(1) + " Coord = " + ScriptActionFixed2(F(2)) + "/" +
              ScriptActionFixed2(F(3)) + " Angle = " + ScriptActionFixed2(F(4)) + "')");
  }
  void Execute() override {
    float x = 0.0f;
    float y = 0.0f;
    // A resolved target replaces the coordinates in the record. Otherwise the stored ones are used
    // and the hero is spawned anyway, unlike in CScriptActionSpawn::Spawn.
    if (!S(5).empty() && ScriptActionTaggedPosition(S(5), false, x, y)) SetFloat(2, x).SetFloat(3, y);
    CGdCommandsScript::DoCmdScriptSpawnHero(S(0), S(1), {F(2), F(3)}, F(4), U(6));
  }
};

// Close to the hero record but with its own indexes: the effect is field 4 and comes before the
// target tag, and the coordinates start at 1.
class CScriptActionSpawnAvatar : public CScriptActionRecord {
 public:
  static constexpr uint32_t kType = 88;
  // Player, x, y, Angle, SpawnEffect, TargetTag.
  CScriptActionSpawnAvatar() : CScriptActionRecord(kType, "sfffus", 2) { Set(4, 1u); }
  explicit CScriptActionSpawnAvatar(CBaseStreamInput& in)
      : CScriptActionRecord(kType, "sfffus", in, TrailingFields<4>, 2) {
    // Here the effect came with version 1 and the target tag with version 2, so only version 0
    // needs the default.
    if (GetClassVersion() < 1) Set(4, 1u);
  }
  void SpawnEffectDisable() { Set(4, 0u); }
  void ToString(CBaseStreamTextOutput& out) const override {
    CScriptAction::ToString(out);
    out.Write("(Player = '" + S(0) + " Coord = " + ScriptActionFixed2(F(1)) + "/" + ScriptActionFixed2(F(2)) +
              " Angle = " + ScriptActionFixed2(F(3)) + "')");
  }
  void Execute() override {
    float x = 0.0f;
    float y = 0.0f;
    // Same fallback as for the hero: an unresolved target leaves the stored coordinates in use.
    if (!S(5).empty() && ScriptActionTaggedPosition(S(5), false, x, y)) SetFloat(1, x).SetFloat(2, y);
    CGdCommandsScript::DoCmdScriptSpawnAvatar(S(0), {F(1), F(2)}, F(3), U(4));
  }
};

// Has a single layout, so no field-count function is passed, and it knows no target tag: the
// coordinates are used as given.
class CScriptActionSpawnHQ : public CScriptActionRecord {
 public:
  static constexpr uint32_t kType = 157;
  // x, y, Team, PlayerKit, Player, Fraction, Value.
  CScriptActionSpawnHQ() : CScriptActionRecord(kType, "ffsssuu", 0) {}
  explicit CScriptActionSpawnHQ(CBaseStreamInput& in) : CScriptActionRecord(kType, "ffsssuu", in) {}
  // The text ends with the fraction, without a closing quote.
  void ToString(CBaseStreamTextOutput& out) const override {
    CScriptAction::ToString(out);
    out.Write("(Team = '" + S(2) + "', X = " + ScriptActionFixed2(F(0)) + ", Y = " + ScriptActionFixed2(F(1)) +
              ", PlayerKit = '" + S(3) + "')" + ", Player = '" + S(4) + ", Fraction = '" + std::to_string(U(5)));
  }
  void Execute() override {
    // The command takes Value before the player and Fraction after, the reverse of their field
    // order. Both are cut to 16 bits.
    CGdCommandsScript::DoCmdScriptSpawnHQ(S(2), {F(0), F(1)}, S(3), static_cast<uint16_t>(U(6)), S(4),
                                          static_cast<uint16_t>(U(5)));
  }
  // Coord, Value, Team, PlayerKit, Player, Fraction.
  void WriteCrc(CBaseStreamOutput& out) const override {
    // Starts from CScriptAction and names each field itself, as this order is not the record's:
    // Value, field 6, comes right after the coordinates.
    CScriptAction::WriteCrc(out);
    StreamWrite<float>(out, F(0));
    StreamWrite<float>(out, F(1));
    StreamWrite<uint32_t>(out, U(6));
    StreamWriteString(out, S(2));
    StreamWriteString(out, S(3));
    StreamWriteString(out, S(4));
    StreamWrite<uint32_t>(out, U(5));
  }
};
}  // namespace

// A new type id needs a case here to be loadable. Other types return null with the stream unread,
// so the caller still has the whole record.
std::unique_ptr<CScriptAction> CreateScriptActionSpawn(uint32_t type, CBaseStreamInput& in) {
  switch (type) {
    case CScriptActionSpawn::kTypeSpawn:
    case CScriptActionSpawn::kTypeRespawn:
      return std::make_unique<CScriptActionSpawn>(type, in);
    case CScriptActionSpawnNPC::kTypeSpawn:
    case CScriptActionSpawnNPC::kTypeRespawn:
      return std::make_unique<CScriptActionSpawnNPC>(type, in);
    case CScriptActionSpawnRTS::kType:
      return std::make_unique<CScriptActionSpawnRTS>(in);
    case CScriptActionSpawnRTSToPlayer::kType:
      return std::make_unique<CScriptActionSpawnRTSToPlayer>(in);
    case CScriptActionSpawnHero::kType:
      return std::make_unique<CScriptActionSpawnHero>(in);
    case CScriptActionSpawnAvatar::kType:
      return std::make_unique<CScriptActionSpawnAvatar>(in);
    case CScriptActionSpawnHQ::kType:
      return std::make_unique<CScriptActionSpawnHQ>(in);
    default:
      return nullptr;
  }
}

// --- Lua -------------------------------------------------------------------------------------

namespace {
using S = std::string;
using U = uint32_t;

// Takes ownership of raw and returns it under its own type T, so that callers can go on to set
// members of the derived class. An empty team leaves the choice to m_info.team.
template <class T>
std::unique_ptr<T> NewUnit(T* raw, uint32_t unitId, uint32_t kind, uint32_t level, const S& tag, const S& team) {
  std::unique_ptr<T> a(raw);
  a->m_tag = tag;
  a->m_team = team;
  a->m_info.unitId = CResUnitID(unitId, kind);
  a->m_info.level = level;
  return a;
}

// Takes the action by value and gives it back, which lets it wrap NewUnit in one expression.
template <class T>
auto At(std::unique_ptr<T> a, float x, float y) {
  a->m_x = x;
  a->m_y = y;
  return a;
}

// Leaves the coordinates alone; Spawn fills them in from the target when the action runs.
template <class T>
auto AtTarget(std::unique_ptr<T> a, const S& target) {
  a->m_targetTag = target;
  return a;
}

constexpr uint32_t kNPC = CResUnitID::kKindNPC;
constexpr uint32_t kRTS = CResUnitID::kKindRTS;
}  // namespace

// Overloads of one class may have the same number of arguments: the RTS class has two with six and
// two with five. Those differ only in the types at each position, so a new overload must differ
// there too.
void ScriptBindSpawnActions(CLuaBindings& b) {
  // Registered although scripts cannot construct it, because the unit classes below name it as
  // their base.
  b.Class<CScriptActionSpawn>("CScriptActionSpawn")
      .Base<CScriptAction>()
      .RefuseConstruction("CScriptActionSpawn: scripts build its derived classes")
      .Constant("NPC", kNPC)
      .Constant("RTS", kRTS);
  using N = CScriptActionSpawnNPC;
  // Returns a bare pointer that each constructor passes directly to NewUnit, which takes it over.
  auto npc = [](uint32_t type) { return new N(type); };
  b.Class<N>("CScriptActionSpawnNPC")
      .Base<CScriptActionSpawn>()
      .Constructor<S, U, U, float, float, S>([npc](const S& tag, U level, U unit, float x, float y, const S& team) {
        return At(NewUnit(npc(N::kTypeSpawn), unit, kNPC, level, tag, team), x, y);
      })
      .Constructor<S, U, U, S, S>([npc](const S& tag, U level, U unit, const S& target, const S& team) {
        return AtTarget(NewUnit(npc(N::kTypeSpawn), unit, kNPC, level, tag, team), target);
      })
      .Constructor<S, S, int32_t, U, float, float, S>(
          [npc](const S& tag, const S& player, int32_t offset, U unit, float x, float y, const S& team) {
            // The 0 is a placeholder: Execute computes the level from the player's avatar whenever
            // the player tag is not empty.
            auto a = At(NewUnit(npc(N::kTypeSpawn), unit, kNPC, 0, tag, team), x, y);
            a->m_playerTag = player;
            a->m_levelOffset = offset;
            return a;
          })
      .Constructor<S, S, int32_t, U, S, S>(
          [npc](const S& tag, const S& player, int32_t offset, U unit, const S& target, const S& team) {
            auto a = AtTarget(NewUnit(npc(N::kTypeSpawn), unit, kNPC, 0, tag, team), target);
            a->m_playerTag = player;
            a->m_levelOffset = offset;
            return a;
          })
      .Constructor<S, float, float>(
          [npc](const S& tag, float x, float y) { return At(NewUnit(npc(N::kTypeRespawn), 0, 0, 1, tag, S()), x, y); })
      .Constructor<S, S>([npc](const S& tag, const S& target) {
        // Unit 0, kind 0 and level 1 only fill the arguments. Spawn replaces them with the
        // information stored under the tag, so a respawn needs just a tag and a place.
        return AtTarget(NewUnit(npc(N::kTypeRespawn), 0, 0, 1, tag, S()), target);
      })
      .Method<>("SpawnEffectDisable", [](N& a) { a.SpawnEffectDisable(); });
  using R = CScriptActionSpawnRTS;
  b.Class<R>("CScriptActionSpawnRTS")
      .Base<CScriptActionSpawn>()
      .Constructor<S, U, U, S, float, float>([](const S& tag, U unit, U level, const S& player, float x, float y) {
        // The empty team name is what lets the player's team take effect in Spawn.
        auto a = At(NewUnit(new R(), unit, kRTS, level, tag, S()), x, y);
        a->m_playerTag = player;
        return a;
      })
      .Constructor<S, U, U, S, S>([](const S& tag, U unit, U level, const S& player, const S& target) {
        auto a = AtTarget(NewUnit(new R(), unit, kRTS, level, tag, S()), target);
        a->m_playerTag = player;
        return a;
      })
      .Constructor<S, U, U, float, float, S>([](const S& tag, U unit, U level, float x, float y, const S& kit) {
        // No player tag is given, so TakePlayerTeam changes nothing and the team number stays at
        // its initial value.
        auto a = At(NewUnit(new R(), unit, kRTS, level, tag, S()), x, y);
        a->m_info.playerkit = kit;
        return a;
      })
      .Constructor<S, U, S, U, S>([](const S& tag, U level, const S& target, U unit, const S& kit) {
        // This overload takes the level second and the unit fourth, with the target between them,
        // where the others have unit before level.
        auto a = AtTarget(NewUnit(new R(), unit, kRTS, level, tag, S()), target);
        a->m_info.playerkit = kit;
        return a;
      })
      .Method<>("SpawnEffectDisable", [](R& a) { a.SpawnEffectDisable(); });
  using P = CScriptActionSpawnRTSToPlayer;
  b.Class<P>("CScriptActionSpawnRTSToPlayer")
      .Base<CScriptActionSpawn>()
      .Constructor<U, S, float, float, U>([](U unit, const S& player, float x, float y, U count) {
        // The units get no tag of their own and level 1. They are reached through the kit instead,
        // which is why playerkit must be the one Execute creates and transfers.
        auto a = At(NewUnit(new P(), unit, kRTS, 1, S(), S()), x, y);
        a->m_info.playerkit = P::kDummyKit;
        a->m_playerTag = player;
        a->m_count = count;
        return a;
      })
      .Constructor<U, S, S, U>([](U unit, const S& player, const S& target, U count) {
        auto a = AtTarget(NewUnit(new P(), unit, kRTS, 1, S(), S()), target);
        a->m_info.playerkit = P::kDummyKit;
        a->m_playerTag = player;
        a->m_count = count;
        return a;
      })
      .Method<>("SpawnEffectDisable", [](P& a) { a.SpawnEffectDisable(); });
  using H = CScriptActionSpawnHero;
  b.Class<H>("CScriptActionSpawnHero")
      .Base<CScriptAction>()
      .Constructor<S, S, float, float, float>([](const S& player, const S& hero, float x, float y, float angle) {
        auto a = std::make_unique<H>();
        a->Set(0, player).Set(1, hero).SetFloat(2, x).SetFloat(3, y).SetFloat(4, angle);
        return a;
      })
      .Constructor<S, S, S, float>([](const S& player, const S& hero, const S& target, float angle) {
        auto a = std::make_unique<H>();
        // Field 5 is the target tag. Fields 2 and 3 are not set here; Execute fills them when the
        // target resolves.
        a->Set(0, player).Set(1, hero).SetFloat(4, angle).Set(5, target);
        return a;
      })
      .Method<>("SpawnEffectDisable", [](H& a) { a.SpawnEffectDisable(); });
  using A = CScriptActionSpawnAvatar;
  b.Class<A>("CScriptActionSpawnAvatar")
      .Base<CScriptAction>()
      .Constructor<S, float, float, float>([](const S& player, float x, float y, float angle) {
        auto a = std::make_unique<A>();
        a->Set(0, player).SetFloat(1, x).SetFloat(2, y).SetFloat(3, angle);
        return a;
      })
      .Constructor<S, S, float>([](const S& player, const S& target, float angle) {
        auto a = std::make_unique<A>();
        // The angle is field 3 and the target field 5; field 4 between them keeps the effect value
        // set by the constructor.
        a->Set(0, player).SetFloat(3, angle).Set(5, target);
        return a;
      })
      .Method<>("SpawnEffectDisable", [](A& a) { a.SpawnEffectDisable(); });
  using Q = CScriptActionSpawnHQ;
  b.Class<Q>("CScriptActionSpawnHQ")
      .Base<CScriptAction>()
      .Constructor<U, float, float, S, S, S, U>(
          [](U value, float x, float y, const S& team, const S& kit, const S& player, U fraction) {
            auto a = std::make_unique<Q>();
            // Value is the first Lua argument but the last field, and Fraction stays just before
            // it. Arguments (500, 10, 20, "T", "K", "P", 2) give fields 10, 20, "T", "K", "P", 2,
            // 500.
            a->SetFloat(0, x).SetFloat(1, y).Set(2, team).Set(3, kit).Set(4, player).Set(5, fraction).Set(6, value);
            return a;
          });
}
