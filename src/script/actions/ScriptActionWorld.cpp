/*
 * Serves the portal, lever, weather and atmosphere zone actions from one table, whose rows give an
 * id's field layout, version rule, text and game command. CreateScriptActionWorld builds an action
 * from a stream and ScriptBindWorldActions offers the same rows to Lua, so both ways end in the
 * same commands. Weather gets extra handling in both, as its last field may be absent from the
 * record or from the script call.
 */
#include "script/actions/ScriptActionWorld.h"

#include <stdexcept>
#include <string>

#include "gd/command/GdCommandsScript.h"
#include "script/actions/ScriptActionRowedBind.h"

namespace {
using R = CScriptActionRecord;

enum : uint32_t {
  kLeverEnable = 58,
  kLeverSwitchState = 59,
  kWeatherSet = 73,
  kPortalEnable = 85,
  kPortalDisable = 86,
  kAtmoZoneChangeType = 125,
};

// A version-0 weather record has no Duration: the Lua default stands in.
constexpr uint32_t kDefaultWeatherDuration = 300;

std::string WorldTagText(const R& a) { return "(Tag = '" + a.S(0) + "')"; }
std::string WorldEmpty(const R&) { return std::string(); }

// How many of a weather row's fields a record of this version holds. With the three fields of
// "suu", version 1 gives 3 and version 0 gives 2. Version 0 drops the tail, so Duration has to
// stay the last field.
size_t WeatherFields(uint32_t type, uint8_t version, size_t all) {
  if (version == 1) return all;
  if (version == 0) return all - 1;
  throw std::runtime_error("CScriptActionWeatherSet (type " + std::to_string(type) + "): unknown version " +
                           std::to_string(version));
}

// A letter's position in the layout string is the index that S() and U() take: "su" is read as
// S(0) and U(1). Inserting a field before others shifts the indexes in both lambdas of the row and
// in the bindings below.
const SScriptActionRow kWorldRows[] = {
    {kPortalEnable, "s", 0, ScriptActionVersion0Only, WorldTagText,
     [](const R& a) { CGdCommandsScript::DoCmdScriptPortalEnable(a.S(0)); }},
    {kPortalDisable, "s", 0, ScriptActionVersion0Only, WorldTagText,
     [](const R& a) { CGdCommandsScript::DoCmdScriptPortalDisable(a.S(0)); }},
    {kLeverEnable, "su", 0, ScriptActionVersion0Only,
     [](const R& a) { return "(Tag = '" + a.S(0) + "', Enable = " + std::to_string(a.U(1)) + ")"; },
     [](const R& a) { CGdCommandsScript::DoCmdScriptLeverEnable(a.S(0), a.U(1)); }},
    {kLeverSwitchState, "su", 0, ScriptActionVersion0Only,
     [](const R& a) { return "(Tag = '" + a.S(0) + "', Enabled = " + std::to_string(a.U(1)) + ")"; },
     [](const R& a) { CGdCommandsScript::DoCmdScriptLeverSwitchState(a.S(0), a.U(1)); }},
    // File, Keep, Duration.
    {kWeatherSet, "suu", 1, WeatherFields,
     [](const R& a) { return "(File = '" + a.S(0) + "', Keep = " + std::to_string(a.U(1)) + ")"; },
     [](const R& a) { CGdCommandsScript::DoCmdScriptWeatherSet(a.S(0), a.U(1), a.U(2)); }},
    {kAtmoZoneChangeType, "sss", 0, ScriptActionVersion0Only, WorldEmpty,
     [](const R& a) { CGdCommandsScript::DoCmdScriptAtmoZoneChangeType(a.S(0), a.S(1), a.S(2)); }},
};

// Only for ids that have a row, since the search result is dereferenced untested.
// CreateScriptActionWorld takes arbitrary ids and therefore searches for itself.
const SScriptActionRow& WorldRowOf(uint32_t type) { return *FindScriptActionRow(kWorldRows, type); }
}  // namespace

std::unique_ptr<CScriptAction> CreateScriptActionWorld(uint32_t type, CBaseStreamInput& in) {
  const SScriptActionRow* row = FindScriptActionRow(kWorldRows, type);
  // Nothing has been read from the stream yet, so after a null the caller finds it at the same
  // position.
  if (!row) return nullptr;
  auto action = std::make_unique<CScriptActionRowed>(*row, in);
  // Slot 2 is Duration. A version-0 record fills only slots 0 and 1, so this must follow the
  // reading constructor.
  if (type == kWeatherSet && action->GetClassVersion() == 0) action->Set(2, kDefaultWeatherDuration);
  return action;
}

void ScriptBindWorldActions(CLuaBindings& b) {
  BindScriptActionRow<kPortalEnable, WorldRowOf, std::string>(b, "CScriptActionPortalEnable", {0});
  BindScriptActionRow<kPortalDisable, WorldRowOf, std::string>(b, "CScriptActionPortalDisable", {0});
  BindScriptActionRow<kLeverEnable, WorldRowOf, std::string, uint32_t>(b, "CScriptActionLeverEnable", {0, 1});
  BindScriptActionRow<kLeverSwitchState, WorldRowOf, std::string, uint32_t>(b, "CScriptActionLeverSwitchState", {0, 1});
  using Weather = CScriptActionRowedOf<kWeatherSet, WorldRowOf>;
  // Written out because weather takes two or three arguments. Both forms set all three slots; the
  // short one uses the same 300 as a version-0 record.
  b.Class<Weather>("CScriptActionWeatherSet")
      .Base<CScriptAction>()
      .Constructor<std::string, uint32_t>([](const std::string& file, uint32_t keep) {
        auto a = std::make_unique<Weather>();
        a->Set(0, file).Set(1, keep).Set(2, kDefaultWeatherDuration);
        return a;
      })
      .Constructor<std::string, uint32_t, uint32_t>([](const std::string& file, uint32_t keep, uint32_t duration) {
        auto a = std::make_unique<Weather>();
        a->Set(0, file).Set(1, keep).Set(2, duration);
        return a;
      });
  BindScriptActionRow<kAtmoZoneChangeType, WorldRowOf, std::string, std::string, std::string>(
      b, "CScriptActionAtmoZoneChangeType", {0, 1, 2});
}
