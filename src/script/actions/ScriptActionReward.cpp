/*
 * Runs the script actions that give or take player rewards, and builds them from saved streams or
 * from Lua. One table row per action type holds its field letters, version, text and command, and
 * constructors, ToString and Execute find their row by the type id. The record's fields are the
 * only state: streams and Lua constructors fill them by index, and the row's functions read them
 * back by the same index. A field's position must therefore agree between the row's letters, its
 * functions and the Lua binding.
 */
#include "script/actions/ScriptActionReward.h"

#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "gd/command/GdCommandsScript.h"
#include "res/ResGenericItemID.h"
#include "rpg/RPGScriptData.h"
#include "script/LuaBind.h"
#include "script/ScriptMain.h"

namespace {

using A = CScriptActionReward;

std::string Num(uint32_t v) { return std::to_string(v); }
// Goods amounts are signed but kept in unsigned fields: a stored 4294967291 prints as -5.
std::string Signed(uint32_t v) { return std::to_string(static_cast<int32_t>(v)); }

// The two functions are plain pointers, so the table's lambdas cannot capture anything; what they
// need must come from the record passed in.
struct SRewardRow {
  uint32_t type;
  // One letter per field. A letter's position is the index given to S, U and I, so moving a letter
  // changes the stored layout as well as the accessors that fit.
  const char* kinds;  // record order
  uint8_t version;
  std::string (*text)(const A&);
  void (*execute)(const A&);
};

std::string NoText(const A&) { return std::string(); }
std::string SilverText(const A& a) { return "(Player = '" + a.S(0) + "', Silver = '" + Num(a.U(1)) + ")"; }
std::string XPText(const A& a) { return "(Player = '" + a.S(0) + "', XP = " + Num(a.U(1)) + ")"; }
std::string ItemText(const A& a) {
  return "(Player = '" + a.S(0) + "', ID = " + Num(a.U(2)) + ", Type = " + Num(a.U(1)) + ", Amount = " + Num(a.U(3)) +
         ")";
}
std::string GoodText(const char* who, const A& a) {
  return std::string("(") + who + " = '" + a.S(0) + "', Good = '" + Num(a.U(2)) + ", Amount = " + Signed(a.U(1)) + ")";
}

// The generic item of the four map variables; false when one is missing.
bool VariableGeneric(const A& a, CResGenericItemID& generic) {
  // The variables are looked up when the action runs, so the item follows their values at that
  // moment. Nothing is written to generic until the four are found.
  CScriptMain* main = ScriptGetMain();
  if (!main) return false;
  const CRPGScriptData& variables = main->GetMapVariables();
  int32_t values[4] = {};
  for (size_t i = 0; i < 4; ++i) {
    // Fields 1 to 4 name the prefix, id, suffix and level variables, in that order; field 0 is the
    // player.
    const CRPGScriptVariable* v = variables.FindVariable(a.S(1 + i));
    if (!v) return false;
    values[i] = v->GetIntegerValue();
  }
  // The id comes first here although it is the second variable, hence values[1] before values[0].
  // The level keeps its low 16 bits: 65537 becomes 1.
  generic = CResGenericItemID(static_cast<uint32_t>(values[1]), static_cast<uint32_t>(values[0]),
                              static_cast<uint32_t>(values[2]), static_cast<uint16_t>(values[3]));
  return true;
}

// Type ids must be unique, since FindRow stops at the first match. A new type needs its row here
// before it can be loaded, and a binding below before Lua can build it.
const SRewardRow kRewardRows[] = {
    {kScriptActionGiveAvatarXP, "su", 0, XPText,
     [](const A& a) { CGdCommandsScript::DoCmdScriptGiveAvatarXP(a.S(0), a.U(1)); }},
    {kScriptActionPlayerAddMoney, "su", 0, SilverText,
     [](const A& a) { CGdCommandsScript::DoCmdScriptPlayerAddMoney(a.S(0), a.U(1)); }},
    {kScriptActionPlayerSubMoney, "su", 0, SilverText,
     [](const A& a) { CGdCommandsScript::DoCmdScriptPlayerSubMoney(a.S(0), a.U(1)); }},
    {kScriptActionPlayerAddCP, "ss", 0,
     [](const A& a) { return "(Player1 = '" + a.S(0) + "', Player2 = '" + a.S(1) + ")"; },
     [](const A& a) { CGdCommandsScript::DoCmdScriptPlayerAddCP(a.S(0), a.S(1)); }},
    {kScriptActionPlayerTransferGood, "suu", 0, [](const A& a) { return GoodText("Player", a); },
     [](const A& a) { CGdCommandsScript::DoCmdScriptPlayerTransferGood(a.S(0), a.U(2), a.I(1)); }},
    {kScriptActionPlayerGiveItem, "suuh", 0, ItemText,
     [](const A& a) { CGdCommandsScript::DoCmdScriptPlayerGiveItem(a.S(0), a.U(1), a.U(2), a.U(3)); }},
    {kScriptActionPlayerTakeItem, "suuh", 0, ItemText,
     [](const A& a) { CGdCommandsScript::DoCmdScriptPlayerTakeItem(a.S(0), a.U(1), a.U(2), a.U(3)); }},
    {kScriptActionPlayerKillCountInc, "suu", 0, NoText,
     [](const A& a) { CGdCommandsScript::DoCmdScriptPlayerKillCountInc(a.S(0), CResUnitID(a.U(1), a.U(2))); }},
    // Player, Prefix, Suffix, Level, Count, ID.
    {kScriptActionPlayerGiveItemGeneric, "suuhhu", 1, NoText,
     [](const A& a) {
       // The ID is the record's last field, so a version 0 record can drop it by reading one field
       // fewer. CResGenericItemID takes it first, which is why field 5 leads.
       CGdCommandsScript::DoCmdScriptPlayerGiveItemGeneric(
           a.S(0), CResGenericItemID(a.U(5), a.U(1), a.U(2), static_cast<uint16_t>(a.U(3))), a.U(4));
     }},
    // Player, the prefix, id, suffix and level variables, Count.
    {kScriptActionPlayerGiveVariableItemGeneric, "sssssh", 0, NoText,
     [](const A& a) {
       CResGenericItemID generic;
       // If a variable is missing, or there is no script main, no command is issued and the player
       // gets nothing.
       if (VariableGeneric(a, generic)) CGdCommandsScript::DoCmdScriptPlayerGiveItemGeneric(a.S(0), generic, a.U(5));
     }},
    {kScriptActionAddSpellAvatar, "su", 0, XPText,
     [](const A& a) { CGdCommandsScript::DoCmdScriptAddSpellAvatar(a.S(0), a.U(1)); }},
    {kScriptActionTeamTransferGood, "suu", 0, [](const A& a) { return GoodText("Team", a); },
     [](const A& a) {
       // An empty team tag ends the action without a command; the player variant above passes its
       // tag on unchecked.
       if (!a.S(0).empty()) CGdCommandsScript::DoCmdScriptTeamTransferGood(a.S(0), a.U(2), a.I(1));
     }},
};

// Null means the type is not in the family. The table is static, so a returned row stays valid for
// the whole run.
const SRewardRow* FindRow(uint32_t type) {
  for (const SRewardRow& row : kRewardRows) {
    if (row.type == type) return &row;
  }
  return nullptr;
}

// For callers that need a row to exist: an unknown type throws std::logic_error instead of
// returning null.
const SRewardRow& RewardRow(uint32_t type) {
  const SRewardRow* row = FindRow(type);
  if (!row) throw std::logic_error("CScriptActionReward: type " + std::to_string(type) + " is not a reward");
  return *row;
}

// Version 0 of the generic gift lacks the ID; versions past 1 hold nothing
// after the version byte.
size_t RewardFieldsOfVersion(uint32_t type, uint8_t version, size_t all) {
  if (type != kScriptActionPlayerGiveItemGeneric) return all;
  // The gift has six field letters, so version 0 reads five, version 1 reads six and version 2
  // reads none.
  return version == 1 ? all : version == 0 ? all - 1 : 0;
}

}  // namespace

// The row is looked up while the base's arguments are evaluated, so a type outside the family
// throws before the record is built.
CScriptActionReward::CScriptActionReward(uint32_t type)
    : CScriptActionRecord(type, RewardRow(type).kinds, RewardRow(type).version) {}

// The layout passed is the current one; RewardFieldsOfVersion cuts it down for records stored
// under another version.
CScriptActionReward::CScriptActionReward(uint32_t type, CBaseStreamInput& in)
    : CScriptActionRecord(type, RewardRow(type).kinds, in, &RewardFieldsOfVersion, RewardRow(type).version) {}

bool CScriptActionReward::IsRewardType(uint32_t type) { return FindRow(type) != nullptr; }

void CScriptActionReward::ToString(CBaseStreamTextOutput& out) const {
  CScriptAction::ToString(out);
  // Rows with NoText add nothing, so their output ends with the base class's text.
  out.Write(RewardRow(GetType()).text(*this));
}

void CScriptActionReward::Execute() { RewardRow(GetType()).execute(*this); }

std::unique_ptr<CScriptAction> CreateScriptActionReward(uint32_t type, CBaseStreamInput& in) {
  // Testing first keeps the constructor from throwing on a foreign type and leaves the stream
  // unread.
  if (!CScriptActionReward::IsRewardType(type)) return nullptr;
  return std::make_unique<CScriptActionReward>(type, in);
}

// --- Lua --------------------------------------------------------------------------------

namespace {
// Each Lua class needs a C++ type of its own.
template <uint32_t Type>
class CScriptActionRewardOf : public CScriptActionReward {
 public:
  // Used for actions built by scripts; those loaded from a stream are plain CScriptActionReward
  // objects. Both behave alike because behaviour hangs on the type id.
  CScriptActionRewardOf() : CScriptActionReward(Type) {}
};

// Returns the binding so that the caller can chain constants and constructors onto it.
template <uint32_t Type>
auto BindClass(CLuaBindings& b, const char* name) {
  auto cls = b.Class<CScriptActionRewardOf<Type>>(name);
  cls.template Base<CScriptAction>();
  return cls;
}

template <uint32_t Type>
std::unique_ptr<CScriptActionRewardOf<Type>> Make() {
  return std::make_unique<CScriptActionRewardOf<Type>>();
}

// (Player, number) into fields 0 and 1.
template <uint32_t Type>
void BindPlayerValue(CLuaBindings& b, const char* name) {
  BindClass<Type>(b, name).template Constructor<std::string, uint32_t>([](const std::string& player, uint32_t v) {
    auto a = Make<Type>();
    // The number is XP, silver or a spell, depending on which row the type selects.
    a->Set(0, player).Set(1, v);
    return a;
  });
}

// (Player or Team, Good, Amount) into Player, Amount, Good.
template <uint32_t Type>
void BindTransferGood(CLuaBindings& b, const char* name) {
  BindClass<Type>(b, name)
      .Constant("Stone", CScriptActionReward::kGoodStone)
      .Constant("Silver", CScriptActionReward::kGoodSilver)
      .Constant("Verdin", CScriptActionReward::kGoodVerdin)
      .template Constructor<std::string, uint32_t, int32_t>(
          [](const std::string& player, uint32_t good, int32_t amount) {
            auto a = Make<Type>();
            // The cast keeps a negative amount's bits, and the row's I(1) turns them back into the
            // signed value for the command.
            a->Set(0, player).Set(1, static_cast<uint32_t>(amount)).Set(2, good);
            return a;
          });
}

template <uint32_t Type>
void BindItem(CLuaBindings& b, const char* name) {
  BindClass<Type>(b, name)
      .Constant("Equipment", CScriptActionReward::kItemEquipment)
      .Constant("Generic", CScriptActionReward::kItemGeneric)
      .Constant("Misc", CScriptActionReward::kItemMisc)
      .template Constructor<std::string, uint32_t, uint32_t, uint32_t>(
          [](const std::string& player, uint32_t type, uint32_t id, uint32_t amount) {
            auto a = Make<Type>();
            // Arguments and fields share one order here: player, type, id, amount.
            a->Set(0, player).Set(1, type).Set(2, id).Set(3, amount);
            return a;
          });
}
}  // namespace

void ScriptBindRewardActions(CLuaBindings& b) {
  // Scripts spell these names out, so changing one breaks the scripts using it. They do not
  // strictly follow the enum: this one lacks the leading C, and the spell class says Give where
  // its type says Add.
  BindPlayerValue<kScriptActionGiveAvatarXP>(b, "ScriptActionGiveAvatarXP");
  BindPlayerValue<kScriptActionAddSpellAvatar>(b, "CScriptActionGiveAvatarSpell");
  BindPlayerValue<kScriptActionPlayerAddMoney>(b, "CScriptActionPlayerAddMoney");
  BindPlayerValue<kScriptActionPlayerSubMoney>(b, "CScriptActionPlayerSubMoney");
  BindClass<kScriptActionPlayerAddCP>(b, "CScriptActionPlayerAddCP")
      .Constructor<std::string, std::string>([](const std::string& p1, const std::string& p2) {
        auto a = Make<kScriptActionPlayerAddCP>();
        a->Set(0, p1).Set(1, p2);
        return a;
      });
  BindTransferGood<kScriptActionPlayerTransferGood>(b, "CScriptActionPlayerTransferGood");
  BindTransferGood<kScriptActionTeamTransferGood>(b, "CScriptActionTeamTransferGood");
  BindItem<kScriptActionPlayerGiveItem>(b, "CScriptActionPlayerGiveItem");
  BindItem<kScriptActionPlayerTakeItem>(b, "CScriptActionPlayerTakeItem");
  BindClass<kScriptActionPlayerGiveItemGeneric>(b, "CScriptActionPlayerGiveItemGeneric")
      .Constructor<std::string, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t>(
          [](const std::string& player, uint32_t prefix, uint32_t id, uint32_t suffix, uint32_t level, uint32_t count) {
            auto a = Make<kScriptActionPlayerGiveItemGeneric>();
            // Lua passes the id third, but the record keeps it last. Arguments ("P", 3, 70, 8, 2,
            // 1) give fields "P", 3, 8, 2, 1, 70.
            a->Set(0, player).Set(1, prefix).Set(2, suffix).Set(3, level).Set(4, count).Set(5, id);
            return a;
          });
  BindClass<kScriptActionPlayerGiveVariableItemGeneric>(b, "CScriptActionPlayerGiveVariableItemGeneric")
      .Constructor<std::string, std::string, std::string, std::string, std::string, uint32_t>(
          [](const std::string& player, const std::string& prefix, const std::string& id, const std::string& suffix,
             const std::string& level, uint32_t count) {
            auto a = Make<kScriptActionPlayerGiveVariableItemGeneric>();
            // The four middle strings are names of map variables, not values; VariableGeneric
            // resolves them on execution. Here the id does sit in field 2.
            a->Set(0, player).Set(1, prefix).Set(2, id).Set(3, suffix).Set(4, level).Set(5, count);
            return a;
          });
  BindClass<kScriptActionPlayerKillCountInc>(b, "CScriptActionPlayerKillCountInc")
      .Constructor<std::string, uint32_t, uint32_t>([](const std::string& player, uint32_t unit, uint32_t kind) {
        auto a = Make<kScriptActionPlayerKillCountInc>();
        // The row hands fields 1 and 2 to CResUnitID in this order, unit before kind.
        a->Set(0, player).Set(1, unit).Set(2, kind);
        return a;
      });
}
