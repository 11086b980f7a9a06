/*
 * Maps the tutorial action types to calls on the script main through a table of rows. The run
 * functions go through one helper that fetches the main and drops the call if there is none.
 * Records come either from the stream, through the factory, or from Lua constructors, and both use
 * the same rows. Two classes are bound by hand, one for its constants and one for its float
 * fields.
 */
#include "script/actions/ScriptActionTutorial.h"

#include <string>

#include "script/ScriptMain.h"
#include "script/actions/ScriptActionRowedBind.h"
#include "script/conditions/ScriptConditionTutorial.h"

namespace {
using R = CScriptActionRecord;

enum : uint32_t {
  kTutorialSay = 99,
  kTutorialSetSolved = 100,
  kItemDeleteButtonEnable = 108,
  kSetTutorialState = 113,
  kResetTutorialState = 114,
  kTutorialSetUIMarker = 116,
  kTutorialResetUIMarker = 117,
};

std::string TutorialEmpty(const R&) { return std::string(); }

// Calls fn at once and does not keep it. The lambdas passed in capture the record by reference, so
// storing fn for later would leave them with dangling references.
template <class Fn>
void Forward(Fn&& fn) {
  if (CScriptMain* main = ScriptTutorialMain()) fn(*main);
}

const SScriptActionRow kTutorialRows[] = {
    // Id, Tag, Text, Type (shown as its character), Color.
    {kTutorialSay, "usscu", 0, ScriptActionVersion0Only,
     [](const R& a) {
       // The type is shown as the character with that code, so 65 appears as A, while the Lua
       // constants 0 and 1 give unprintable characters.
       return "(Id = '" + std::to_string(a.U(0)) + ", Tag = " + a.S(1) + ", Text = " + a.S(2) +
              ", Type = " + std::string(1, static_cast<char>(a.U(3))) + ", Color = " + std::to_string(a.U(4)) +
              "')";
     },
     [](const R& a) {
       // Only the low 8 bits of the type reach the tutorial: 257 arrives as 1.
       Forward([&](CScriptMain& m) { m.TutorialSay(a.U(0), a.S(1), a.S(2), static_cast<uint8_t>(a.U(3)), a.U(4)); });
     }},
    {kTutorialSetSolved, "u", 0, ScriptActionVersion0Only,
     [](const R& a) { return "(Id = '" + std::to_string(a.U(0)) + "')"; },
     [](const R& a) { Forward([&](CScriptMain& m) { m.TutorialSetSolved(a.U(0)); }); }},
    {kItemDeleteButtonEnable, "u", 0, ScriptActionVersion0Only, TutorialEmpty,
     [](const R& a) { Forward([&](CScriptMain& m) { m.TutorialSetItemDeleteButtonEnabled(a.U(0)); }); }},
    {kSetTutorialState, "s", 0, ScriptActionVersion0Only, TutorialEmpty,
     [](const R& a) { Forward([&](CScriptMain& m) { m.TutorialSetState(a.S(0)); }); }},
    {kResetTutorialState, "s", 0, ScriptActionVersion0Only, TutorialEmpty,
     [](const R& a) { Forward([&](CScriptMain& m) { m.TutorialResetState(a.S(0)); }); }},
    // X, Y, Width, Height, Texture.
    {kTutorialSetUIMarker, "ffffs", 0, ScriptActionVersion0Only, TutorialEmpty,
     [](const R& a) {
       // Indices 0 to 3 are the four f letters and are read with F; the texture follows at index
       // 4.
       Forward([&](CScriptMain& m) { m.TutorialSetUIMarker(a.F(0), a.F(1), a.F(2), a.F(3), a.S(4)); });
     }},
    {kTutorialResetUIMarker, "", 0, ScriptActionVersion0Only, TutorialEmpty,
     [](const R&) { Forward([](CScriptMain& m) { m.TutorialResetUIMarker(); }); }},
};

// The type must have a row, because the result of the lookup is dereferenced without a test.
const SScriptActionRow& TutorialRowOf(uint32_t type) { return *FindScriptActionRow(kTutorialRows, type); }
}  // namespace

std::unique_ptr<CScriptAction> CreateScriptActionTutorial(uint32_t type, CBaseStreamInput& in) {
  const SScriptActionRow* row = FindScriptActionRow(kTutorialRows, type);
  // Decided before the stream is touched, so an unknown type consumes no input.
  if (!row) return nullptr;
  return std::make_unique<CScriptActionRowed>(*row, in);
}

void ScriptBindTutorialActions(CLuaBindings& b) {
  using S = std::string;
  using U = uint32_t;
  using Say = CScriptActionRowedOf<kTutorialSay, TutorialRowOf>;
  // Carries the constants Action and Info, which scripts can pass as the fourth argument instead
  // of writing 0 or 1.
  b.Class<Say>("CScriptActionTutorialSay")
      .Base<CScriptAction>()
      .Constant("Action", 0)
      .Constant("Info", 1)
      .Constructor<U, S, S, U, U>([](U id, const S& tag, const S& text, U type, U colour) {
        auto a = std::make_unique<Say>();
        // The field numbers follow the row's letters usscu; the row's text and run functions read
        // them back by the same numbers.
        a->Set(0, id).Set(1, tag).Set(2, text).Set(3, type).Set(4, colour);
        return a;
      });
  BindScriptActionRow<kTutorialSetSolved, TutorialRowOf, U>(b, "CScriptActionTutorialSetSolved", {0});
  BindScriptActionRow<kItemDeleteButtonEnable, TutorialRowOf, U>(b, "CScriptActionItemDeleteButtonEnable", {0});
  BindScriptActionRow<kSetTutorialState, TutorialRowOf, S>(b, "CScriptActionSetTutorialState", {0});
  BindScriptActionRow<kResetTutorialState, TutorialRowOf, S>(b, "CScriptActionResetTutorialState", {0});
  using Marker = CScriptActionRowedOf<kTutorialSetUIMarker, TutorialRowOf>;
  b.Class<Marker>("CScriptActionTutorialSetUIMarker")
      .Base<CScriptAction>()
      .Constructor<float, float, float, float, S>([](float x, float y, float w, float h, const S& texture) {
        auto a = std::make_unique<Marker>();
        // The numbers go in through SetFloat to match the F reads in the row, and the texture
        // through Set to match S.
        a->SetFloat(0, x).SetFloat(1, y).SetFloat(2, w).SetFloat(3, h).Set(4, texture);
        return a;
      });
  BindScriptActionRow<kTutorialResetUIMarker, TutorialRowOf>(b, "CScriptActionTutorialResetUIMarker", {});
}
