/*
 * Runs script actions on tagged figures and buildings, restores them from a stream and offers them
 * to Lua. Most are rows of one table: a row gives the field letters, the version, a text function
 * and a function to execute, and a generic record holds the values by index. FigureRenderOnly has
 * a class of its own because its tag list varies in length. Executing either issues a
 * CGdCommandsScript command or calls CScriptMain directly through Broadcast. The stream factory
 * and the Lua binding both find rows by type id, so the two routes yield actions that execute
 * alike.
 */
#include "script/actions/ScriptActionFigureState.h"

#include <stdexcept>

#include "base/BaseStream.h"
#include "base/StringConversion.h"
#include "gd/command/GdCommandsScript.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"
#include "script/ScriptMain.h"
#include "script/actions/ScriptActionRowedBind.h"

namespace {
using R = CScriptActionRecord;
using FigureStateRow = SScriptActionRow;

// These ids select the row when a record is read, so changing one makes stored records resolve to
// another action or to none. Each id here needs a row in kFigureStateRows, because
// FigureStateRowOf dereferences the search result. Type 110 is absent: it belongs to
// CScriptActionFigureRenderOnly.
enum : uint32_t {
  kFigureVanish = 21,
  kFigureKill = 22,
  kAvatarKill = 23,
  kHealthCompare = 24,
  kKillBuilding = 75,
  kEntityAbilityAdd = 83,
  kEntityAbilityRemove = 84,
  kFigureChangeUnit = 90,
  kFigureFreeze = 101,
  kFigureHideWeapons = 107,
  kFigureRenderOnlyUnhide = 111,
  kCombatSwitch = 115,
  kFigureSetUnswappable = 122,
  kClearAllHate = 130,
  kCombatTurnOffAll = 131,
  kFigureSetCorpseRot = 134,
  kFigureRoamingEnable = 140,
  kSetLevel = 141,
  kFigureModifyMana = 143,
  kImpostorModify = 145,
  kFigureLootableDirectly = 150,
  kFigureCopyEquipment = 152,
};

// The first player of a campaign map: AvatarKill built by a script always
// names it.
const char* const kFirstHuman = "pl_Human1";

std::string TagText(const R& a) { return "(Tag = '" + a.S(0) + "')"; }
std::string Empty(const R&) { return std::string(); }
std::string AbilityText(const R& a) { return "(Tag = '" + a.S(0) + " Ability = " + std::to_string(a.U(1)) + "')"; }

// Being noreturn lets LastFieldFromVersion1 end on this call without a return value.
[[noreturn]] void WrongVersion(uint32_t type, uint8_t version) {
  throw std::runtime_error(std::string("CScriptAction") + ScriptActionTypeName(type) + " (type " +
                           std::to_string(type) + "): unknown version " + std::to_string(version));
}

// Version 1 holds every field, version 0 all but the last.
size_t LastFieldFromVersion1(uint32_t type, uint8_t version, size_t all) {
  // The result is the number of fields to read from the stream. For "suc" all is 3: version 1
  // reads tag, unit and level, version 0 stops after the unit, and version 2 throws.
  if (version == 1) return all;
  if (version == 0) return all - 1;
  WrongVersion(type, version);
}

// Runs fn on the CScriptMain if there is one; without it the action does nothing and reports
// nothing.
template <class Fn>
void Broadcast(Fn fn) {
  if (CScriptMain* main = ScriptGetMain()) fn(*main);
}

// A field's index is its position in the letter string, which also fixes the order in the stream.
// Inserting a letter therefore shifts the indices used in the row's two functions, in the Lua
// binding and in the version handling of CreateScriptActionFigureState.
const FigureStateRow kFigureStateRows[] = {
    {kFigureVanish, "s", 0, nullptr, TagText, [](const R& a) { CGdCommandsScript::DoCmdScriptFigureVanish(a.S(0)); }},
    {kFigureKill, "s", 0, nullptr, TagText, [](const R& a) { CGdCommandsScript::DoCmdScriptFigureKill(a.S(0)); }},
    {kAvatarKill, "ss", 0, nullptr, TagText,
     [](const R& a) { CGdCommandsScript::DoCmdScriptAvatarKill(a.S(0), a.S(1)); }},
    {kHealthCompare, "s", 0, nullptr, TagText, [](const R& a) { CGdCommandsScript::DoCmdScriptHealthCompare(a.S(0)); }},
    {kKillBuilding, "s", 0, nullptr, TagText, [](const R& a) { CGdCommandsScript::DoCmdScriptKillBuilding(a.S(0)); }},
    // Level is a byte; the text shows it as the character of that code.
    {kFigureChangeUnit, "suc", 1, LastFieldFromVersion1,
     [](const R& a) {
       return "(Tag = '" + a.S(0) + " Unit = " + std::to_string(a.U(1)) +
              " Level = " + std::string(1, static_cast<char>(a.U(2))) + "')";
     },
     [](const R& a) { CGdCommandsScript::DoCmdScriptFigureChangeUnit(a.S(0), a.U(1), static_cast<uint16_t>(a.U(2))); }},
    {kSetLevel, "su", 0, nullptr, Empty,
     [](const R& a) { CGdCommandsScript::DoCmdScriptSetLevel(a.S(0), static_cast<uint16_t>(a.U(1))); }},
    {kFigureFreeze, "s", 0, nullptr, TagText,
     [](const R& a) { Broadcast([&](CScriptMain& m) { m.FigureFreeze(a.S(0)); }); }},
    {kFigureHideWeapons, "su", 1, LastFieldFromVersion1, Empty,
     [](const R& a) { Broadcast([&](CScriptMain& m) { m.FigureHideWeapons(a.S(0), a.U(1)); }); }},
    {kFigureRenderOnlyUnhide, "", 0, nullptr, Empty,
     [](const R&) { Broadcast([](CScriptMain& m) { m.FigureRenderOnlyUnhide(); }); }},
    {kFigureCopyEquipment, "ss", 0, nullptr,
     [](const R& a) { return "(Source Tag = '" + a.S(0) + "')(Destination Tag = '" + a.S(1) + "')"; },
     [](const R& a) { Broadcast([&](CScriptMain& m) { m.FigureCopyEquipment(a.S(0), a.S(1)); }); }},
    {kFigureSetUnswappable, "su", 0, nullptr, Empty,
     [](const R& a) { CGdCommandsScript::DoCmdScriptFigureSetUnswappable(a.S(0), a.U(1)); }},
    {kFigureSetCorpseRot, "su", 0, nullptr,
     [](const R& a) { return "(Tag = '" + a.S(0) + "', Enable = " + std::to_string(a.U(1)) + ")"; },
     [](const R& a) { CGdCommandsScript::DoCmdScriptFigureSetCorpseRot(a.S(0), a.U(1)); }},
    {kFigureRoamingEnable, "su", 0, nullptr, Empty,
     [](const R& a) { CGdCommandsScript::DoCmdScriptFigureRoamingEnable(a.S(0), a.U(1)); }},
    {kFigureModifyMana, "sf", 0, nullptr, Empty,
     [](const R& a) { CGdCommandsScript::DoCmdScriptFigureModifyMana(a.S(0), a.F(1)); }},
    {kFigureLootableDirectly, "s", 0, nullptr, Empty,
     [](const R& a) { CGdCommandsScript::DoCmdScriptFigureLootableDirectly(a.S(0)); }},
    {kCombatSwitch, "su", 0, nullptr,
     [](const R& a) { return "(ScriptTag = '" + a.S(0) + ", On = '" + std::to_string(a.U(1)) + "')"; },
     [](const R& a) {
       // The combat command takes an entity id, so the tag is resolved first. If no entity carries
       // it, neither of the two commands is sent.
       CGdIdAdministration* registry = GetGdIdAdministration();
       const CGdEntity* entity = registry ? registry->GetEntityByScriptTag(a.S(0)) : nullptr;
       if (!entity) return;
       const uint32_t id = entity->GetId();
       // Turning combat off (On = 0) first stops the figure's current job; with any other value
       // the job is left alone.
       if (a.U(1) == 0) CGdCommandsScript::DoCmdScriptFigureStopJob(a.S(0));
       CGdCommandsScript::DoCmdScriptCombatSwitch(id, a.U(1));
     }},
    {kCombatTurnOffAll, "u", 0, nullptr, [](const R& a) { return "(On = '" + std::to_string(a.U(0)) + "')"; },
     [](const R& a) { CGdCommandsScript::DoCmdScriptCombatTurnOffAll(a.U(0)); }},
    {kClearAllHate, "s", 0, nullptr, Empty, [](const R& a) { CGdCommandsScript::DoCmdScriptClearAllHate(a.S(0)); }},
    // Ability: a u16 in the record (a byte in version 0), a u32 in the checksum.
    {kEntityAbilityAdd, "sh", 1, LastFieldFromVersion1, AbilityText,
     [](const R& a) { CGdCommandsScript::DoCmdScriptEntityAbilityAdd(a.S(0), a.U(1)); }, FigureStateRow::kCrcAll, "su"},
    {kEntityAbilityRemove, "sh", 1, LastFieldFromVersion1, AbilityText,
     [](const R& a) { CGdCommandsScript::DoCmdScriptEntityAbilityRemove(a.S(0), a.U(1)); }, FigureStateRow::kCrcAll, "su"},
    {kImpostorModify, "su", 0, nullptr, Empty,
     [](const R& a) { CGdCommandsScript::DoCmdScriptImpostorModify(a.S(0), static_cast<uint8_t>(a.U(1) != 0)); }},
};

// Precondition: type has a row, since the pointer is dereferenced unchecked. The binding passes
// only constants from the enum above.
const FigureStateRow& FigureStateRowOf(uint32_t type) { return *FindScriptActionRow(kFigureStateRows, type); }
}  // namespace

// --- FigureRenderOnly ---------------------------------------------------------------------

CScriptActionFigureRenderOnly::CScriptActionFigureRenderOnly(const std::string& tag, uint32_t keepNPCs)
    : CScriptAction(kType), m_keepNPCs(keepNPCs) {
  // Going through Add gives the first tag the same upper-casing as tags added later.
  Add(tag);
}

// Reads in the order Save writes: the base part, the version byte, then the fields. Tags are taken
// as stored, without upper-casing them again.
CScriptActionFigureRenderOnly::CScriptActionFigureRenderOnly(CBaseStreamInput& in) : CScriptAction(kType, in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  // The version is checked before the rest is read because it decides whether KeepNPCs follows the
  // tags.
  if (version > kVersion) WrongVersion(kType, version);
  const uint8_t count = StreamRead<uint8_t>(in);
  // A byte count cannot exceed 255, so a list that was read stays within kMaxTags.
  m_tags.resize(count);
  for (std::string& tag : m_tags) StreamReadString(in, tag);
  // A version 0 record ends after the tags. Reading here regardless would consume four bytes that
  // belong to whatever follows in the stream.
  if (version == 1) m_keepNPCs = StreamRead<uint32_t>(in);
}

bool CScriptActionFigureRenderOnly::Add(const std::string& tag) {
  // The limit keeps the size within the count byte of WriteFields. With 256 tags the cast would
  // write 0, and a reader would then take the first tag's bytes for KeepNPCs.
  if (m_tags.size() >= kMaxTags) return false;
  m_tags.push_back(StringToUpper(tag));
  return true;
}

void CScriptActionFigureRenderOnly::ToString(CBaseStreamTextOutput& out) const { CScriptAction::ToString(out); }

void CScriptActionFigureRenderOnly::Execute() {
  Broadcast([&](CScriptMain& m) { m.FigureRenderOnly(m_tags, m_keepNPCs); });
}

// Shared by the checksum and the saved record, so a change of order or width alters both and must
// be matched in the stream constructor.
void CScriptActionFigureRenderOnly::WriteFields(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(m_tags.size()));
  for (const std::string& tag : m_tags) StreamWriteString(out, tag);
  StreamWrite<uint32_t>(out, m_keepNPCs);
}

// The version byte is left out here; Save is the one that writes it.
void CScriptActionFigureRenderOnly::WriteCrc(CBaseStreamOutput& out) const {
  CScriptAction::WriteCrc(out);
  WriteFields(out);
}

// The current version is written whatever version was read: an action loaded from version 0 is
// saved as version 1 with KeepNPCs 0.
void CScriptActionFigureRenderOnly::Save(CBaseStreamOutput& out, uint32_t mode) const {
  CScriptAction::Save(out, mode);
  StreamWrite<uint8_t>(out, kVersion);
  WriteFields(out);
}

// --- the family ----------------------------------------------------------------------------

std::unique_ptr<CScriptAction> CreateScriptActionFigureState(uint32_t type, CBaseStreamInput& in) {
  // Tested before the table search because this type has no row.
  if (type == CScriptActionFigureRenderOnly::kType) return std::make_unique<CScriptActionFigureRenderOnly>(in);
  const FigureStateRow* row = FindScriptActionRow(kFigureStateRows, type);
  if (!row) return nullptr;
  auto action = std::make_unique<CScriptActionRowed>(*row, in);
  // A version 0 record comes back from the row reader without its last field. The cases below
  // supply that field for the types that need more than the record's initial value.
  if (action->GetClassVersion() == 0) {
    // Version 0 stores the ability as one byte, while the 'h' letter stands for two.
    // LastFieldFromVersion1 therefore stops the row reader after the tag (2 - 1 = 1 field), and
    // the byte still waiting in the stream has to be taken here, before anything else reads on.
    if (type == kEntityAbilityAdd || type == kEntityAbilityRemove) action->Set(1, StreamRead<uint8_t>(in));
    // The Lua default of a version without the field.
    if (type == kFigureHideWeapons) action->Set(1, 1u);
  }
  return action;
}

// The strings are the class names Lua scripts use, so renaming one breaks the scripts that
// construct it. In BindScriptActionRow the list in braces gives the field index for each Lua
// argument in turn; classes bound by hand fix a value, supply a default or set a float.
void ScriptBindFigureStateActions(CLuaBindings& b) {
  using S = std::string;
  using U = uint32_t;
  BindScriptActionRow<kFigureVanish, FigureStateRowOf, S>(b, "CScriptActionFigureVanish", {0});
  BindScriptActionRow<kFigureKill, FigureStateRowOf, S>(b, "CScriptActionFigureKill", {0});
  using AvatarKill = CScriptActionRowedOf<kAvatarKill, FigureStateRowOf>;
  // Scripts pass two names but the first is dropped: ("a", "b") gives the fields "pl_Human1" and
  // "b". A record read from a stream keeps the name stored in it.
  b.Class<AvatarKill>("CScriptActionAvatarKill")
      .Base<CScriptAction>()
      .Constructor<S, S>([](const S& /*ignored*/, const S& other) {
        auto a = std::make_unique<AvatarKill>();
        a->Set(0, std::string(kFirstHuman)).Set(1, other);
        return a;
      });
  BindScriptActionRow<kHealthCompare, FigureStateRowOf, S>(b, "CScriptActionHealthCompare", {0});
  BindScriptActionRow<kKillBuilding, FigureStateRowOf, S>(b, "CScriptActionKillBuilding", {0});
  // The level is a byte in the record, so scripts should keep it within 0 to 255.
  BindScriptActionRow<kFigureChangeUnit, FigureStateRowOf, S, U, U>(b, "CScriptActionFigureChangeUnit", {0, 1, 2});
  // The row narrows the level to 16 bits when it executes, so 65536 would reach the command as 0.
  BindScriptActionRow<kSetLevel, FigureStateRowOf, S, U>(b, "CScriptActionSetLevel", {0, 1});
  BindScriptActionRow<kFigureFreeze, FigureStateRowOf, S>(b, "CScriptActionFigureFreeze", {0});
  using Hide = CScriptActionRowedOf<kFigureHideWeapons, FigureStateRowOf>;
  // Without the second argument the flag becomes 1, the same default that
  // CreateScriptActionFigureState gives a version 0 record.
  b.Class<Hide>("CScriptActionFigureHideWeapons")
      .Base<CScriptAction>()
      .Constructor<S>([](const S& tag) {
        auto a = std::make_unique<Hide>();
        a->Set(0, tag).Set(1, 1u);
        return a;
      })
      .Constructor<S, U>([](const S& tag, U hide) {
        auto a = std::make_unique<Hide>();
        a->Set(0, tag).Set(1, hide);
        return a;
      });
  // Add's result is not passed on to Lua, so a script gets no sign that a tag beyond the 255th was
  // left out.
  b.Class<CScriptActionFigureRenderOnly>("CScriptActionFigureRenderOnly")
      .Base<CScriptAction>()
      .Constructor<S>([](const S& tag) { return std::make_unique<CScriptActionFigureRenderOnly>(tag, 0); })
      .Constructor<S, U>(
          [](const S& tag, U keep) { return std::make_unique<CScriptActionFigureRenderOnly>(tag, keep); })
      .Method<S>("Add", [](CScriptActionFigureRenderOnly& a, const S& tag) { a.Add(tag); });
  BindScriptActionRow<kFigureRenderOnlyUnhide, FigureStateRowOf>(b, "CScriptActionFigureRenderOnlyUnhide", {});
  BindScriptActionRow<kFigureCopyEquipment, FigureStateRowOf, S, S>(b, "CScriptActionFigureCopyEquipment", {0, 1});
  BindScriptActionRow<kFigureSetUnswappable, FigureStateRowOf, S, U>(b, "CScriptActionFigureSetUnswappable", {0, 1});
  BindScriptActionRow<kFigureSetCorpseRot, FigureStateRowOf, S, U>(b, "CScriptActionFigureSetCorpseRot", {0, 1});
  BindScriptActionRow<kFigureRoamingEnable, FigureStateRowOf, S, U>(b, "CScriptActionFigureRoamingEnable", {0, 1});
  using Mana = CScriptActionRowedOf<kFigureModifyMana, FigureStateRowOf>;
  // Field 1 has the letter 'f', so the amount goes in through SetFloat and fractions are kept.
  b.Class<Mana>("CScriptActionFigureModifyMana").Base<CScriptAction>().Constructor<S, float>([](const S& tag, float v) {
    auto a = std::make_unique<Mana>();
    a->Set(0, tag).SetFloat(1, v);
    return a;
  });
  BindScriptActionRow<kFigureLootableDirectly, FigureStateRowOf, S>(b, "CScriptActionFigureLootableDirectly", {0});
  BindScriptActionRow<kCombatSwitch, FigureStateRowOf, S, U>(b, "CScriptActionCombatSwitch", {0, 1});
  // This action has no tag, so its number is field 0, not field 1 as in the tagged rows.
  BindScriptActionRow<kCombatTurnOffAll, FigureStateRowOf, U>(b, "CScriptActionCombatTurnOffAll", {0});
  BindScriptActionRow<kClearAllHate, FigureStateRowOf, S>(b, "CScriptActionClearAllHate", {0});
  BindScriptActionRow<kEntityAbilityAdd, FigureStateRowOf, S, U>(b, "CScriptActionEntityAbilityAdd", {0, 1});
  BindScriptActionRow<kEntityAbilityRemove, FigureStateRowOf, S, U>(b, "CScriptActionEntityAbilityRemove", {0, 1});
  // The row compares the flag with 0 before narrowing it to a byte, so 256 reaches the command as
  // 1, where a plain cast would give 0.
  BindScriptActionRow<kImpostorModify, FigureStateRowOf, S, U>(b, "CScriptActionImpostorModify", {0, 1});
}
