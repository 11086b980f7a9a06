/*
 * Defines the actions for effects, sounds, fog of war, minimap alerts, video and fades as table
 * rows, most of which hand their fields to CScriptMain; the shadow switch goes to a game command
 * instead. Two cases need classes of their own: the discover action rewrites its stored position
 * when it runs, and one Lua class builds both sound types. CreateScriptActionEffect reads records
 * and fills in what old sound records lack, while ScriptBindEffectActions fills the same fields
 * from Lua. Both rely on the field order set by the letters in kEffectRows.
 */
#include "script/actions/ScriptActionEffect.h"

#include <string>

#include "gd/command/GdCommandsScript.h"
#include "script/ScriptMain.h"
#include "script/actions/ScriptActionRowedBind.h"

namespace {
using R = CScriptActionRecord;
using EffectRow = SScriptActionRow;

// The ids as records carry them; each one has a row in kEffectRows.
enum : uint32_t {
  kStartEffect = 37,
  kStopEffect = 38,
  kStartSound = 39,
  kStartSound3D = 40,
  kStopSound = 41,
  kFOWDiscover = 102,
  kMinimapAlert = 105,
  kFOWCover = 124,
  kMessageBox = 135,
  kPlayBinkVideo = 142,
  kShadowRenderEnableByScript = 153,
  kFadeIn = 156,
};

// Sound fields: File, Loop, X, Y, Z, Near, Far, Extra1, Extra2.
constexpr float kExtra1 = 1.0f;
// Both extras serve as defaults in two places that must agree: sounds made in Lua without them and
// sound records of version 0.
constexpr float kExtra2 = 4.0f;

std::string EffectNothing(const R&) { return std::string(); }
std::string Fixed(const R& a, size_t i) { return ScriptActionFixed2(a.F(i)); }

// Each older version lacks the last field (or, for sounds, the two extras).
size_t LastFieldAdded(uint32_t, uint8_t version, size_t all) { return version == 0 ? all - 1 : all; }
// Of the nine fields a version 0 record holds 9 - 2 = 7, the last being Far at index 6.
size_t SoundFields(uint32_t, uint8_t version, size_t all) { return version == 0 ? all - 2 : all; }
// Version 1 added Param, version 2 AreaId.
size_t DiscoverFields(uint32_t, uint8_t version, size_t all) { return version >= 2 ? all : all - 2 + version; }

// Shared by both sound rows, so the type has to be asked. A 2D sound uses File and Loop alone,
// although its record has the same nine fields as a positioned one.
void StartSound(const R& a) {
  if (a.GetType() == kStartSound) {
    ScriptActionOnMain([&](CScriptMain& m) { m.StartSound(a.S(0), a.U(1)); });
    return;
  }
  SScriptSound3D sound;
  sound.file = a.S(0);
  sound.loop = a.U(1);
  sound.x = a.F(2);
  sound.y = a.F(3);
  sound.z = a.F(4);
  sound.nearDistance = a.F(5);
  sound.farDistance = a.F(6);
  // The last two members take Extra1 and Extra2, fields 7 and 8.
  sound.c = a.F(7);
  sound.d = a.F(8);
  ScriptActionOnMain([&](CScriptMain& m) { m.StartSound3D(sound); });
}

// X, Y, Kind, Tag: a tag that names nobody alerts nothing.
void MinimapAlert(const R& a) {
  // The stored X and Y are only the starting values: with a tag they are replaced by the position
  // of the entity found, and without one they are used as they stand.
  float x = a.F(0), y = a.F(1);
  if (!a.S(3).empty() && !ScriptActionTaggedPosition(a.S(3), false, x, y)) return;
  // The map's Y becomes the third component of the vector, with the second left at 0.
  ScriptActionOnMain([&](CScriptMain& m) { m.MinimapAlert(CGeoVector3(x, 0.0f, y), static_cast<uint8_t>(a.U(2))); });
}

constexpr auto EffectV0 = ScriptActionVersion0Only;

// Columns as for other rowed actions: type, field letters, class version, field count for older
// versions, text, effect. The discover row adds a seventh value, the number of leading fields that
// feed the checksum: 6 of its 7, which drops the last one.
const EffectRow kEffectRows[] = {
    {kStartEffect, "ssu", 1, LastFieldAdded,
     [](const R& a) { return "(Tag = '" + a.S(0) + "', File = '" + a.S(1) + "')"; },
     [](const R& a) { ScriptActionOnMain([&](CScriptMain& m) { m.StartEffect(a.S(0), a.S(1), a.U(2)); }); }},
    {kStopEffect, "s", 0, EffectV0, [](const R& a) { return "(Tag = '" + a.S(0) + "')"; },
     [](const R& a) { ScriptActionOnMain([&](CScriptMain& m) { m.StopEffect(a.S(0)); }); }},
    {kStartSound, "sufffffff", 1, SoundFields, EffectNothing, StartSound},
    {kStartSound3D, "sufffffff", 1, SoundFields, EffectNothing, StartSound},
    {kStopSound, "s", 0, EffectV0, [](const R& a) { return "(File = '" + a.S(0) + "')"; },
     [](const R& a) { ScriptActionOnMain([&](CScriptMain& m) { m.StopSound(a.S(0)); }); }},
    // Tag, Radius, Height, X, Y, Param, AreaId; the class below carries it
    // out, and the checksum leaves AreaId out.
    {kFOWDiscover, "sffffuu", 2, DiscoverFields,
     [](const R& a) {
       return "(Tag = '" + a.S(0) + "Pos = '" + Fixed(a, 3) + ";" + Fixed(a, 4) + " Radius = " + Fixed(a, 1) +
              " Height = " + Fixed(a, 2) + "')";
     },
     [](const R&) {}, 6},
    {kFOWCover, "u", 0, EffectV0, EffectNothing, [](const R& a) { ScriptActionOnMain([&](CScriptMain& m) { m.FOWCover(a.U(0)); }); }},
    // Kind prints as the byte itself.
    {kMinimapAlert, "ffcs", 1, LastFieldAdded,
     [](const R& a) {
       return "(Pos = '" + Fixed(a, 0) + "/" + Fixed(a, 1) + ", Type = '" + std::string(1, static_cast<char>(a.U(2))) +
              "')";
     },
     MinimapAlert},
    // No listener operation shows a message box: the record is kept only.
    {kMessageBox, "ss", 0, EffectV0, [](const R& a) { return "(Caption = '" + a.S(0) + "', Message = '" + a.S(1) + "')"; },
     [](const R&) {}},
    {kPlayBinkVideo, "s", 0, EffectV0, [](const R& a) { return "(Filename = '" + a.S(0) + "')"; },
     [](const R& a) { ScriptActionOnMain([&](CScriptMain& m) { m.PlayBinkVideo(a.S(0)); }); }},
    {kFadeIn, "", 0, EffectV0, EffectNothing, [](const R&) { ScriptActionOnMain([](CScriptMain& m) { m.FadeIn(); }); }},
    {kShadowRenderEnableByScript, "u", 0, EffectV0, EffectNothing,
     [](const R& a) { CGdCommandsScript::DoCmdScriptShadowRenderEnableByScript(a.U(0)); }},
};

// Dereferences the lookup's result, so it may only be given a type that has a row, as the
// constructors and bindings here do.
const EffectRow& EffectRowOf(uint32_t type) { return *FindScriptActionRow(kEffectRows, type); }

// Given a tag that names an entity, the circle moves to it and the action
// keeps the position it found (it is saved with it).
class CScriptActionFOWDiscover : public CScriptActionRowed {
 public:
  CScriptActionFOWDiscover() : CScriptActionRowed(EffectRowOf(kFOWDiscover)) {}
  // The row's count function decides how much is read: of seven fields a version 0 record holds 7
  // - 2 + 0 = 5, version 1 holds 6 and version 2 all of them.
  explicit CScriptActionFOWDiscover(CBaseStreamInput& in) : CScriptActionRowed(EffectRowOf(kFOWDiscover), in) {}

  void Execute() override {
    float x = 0.0f, y = 0.0f;
    // The stored position is overwritten only when the tag was found. Otherwise the circle opens
    // at the X and Y already held, which may come from an earlier run; MinimapAlert, by contrast,
    // does nothing then.
    if (!S(0).empty() && ScriptActionTaggedPosition(S(0), false, x, y)) SetFloat(3, x).SetFloat(4, y);
    // The call takes the fields in another order than the record: AreaId, X, Y, Radius, Height,
    // Param.
    ScriptActionOnMain([&](CScriptMain& m) { m.FOWDiscover(U(6), F(3), F(4), F(1), F(2), U(5)); });
  }
};

// One class for both sound types: Lua makes a 2D sound with two arguments,
// a positioned one with seven or nine (File, [X, Y, Z, Near, Far, [Extra1,
// Extra2]], Loop).
class CScriptActionStartSound : public CScriptActionRowed {
 public:
  // Takes the type because the two sounds differ in nothing else; it must be one of the two sound
  // types, and values holds none, five or seven numbers.
  CScriptActionStartSound(uint32_t type, const std::string& file, std::initializer_list<float> values, int32_t loop)
      : CScriptActionRowed(EffectRowOf(type)) {
    Set(0, file).Set(1, static_cast<uint32_t>(loop));
    // The defaults go in before the loop so that given values can replace them. Five values fill
    // fields 2 to 6 and leave the extras at 1 and 4; seven fill 2 to 8. An eighth would fall past
    // the last field.
    SetFloat(7, kExtra1).SetFloat(8, kExtra2);
    size_t field = 2;
    for (float v : values) SetFloat(field++, v);
  }
};
}  // namespace

std::unique_ptr<CScriptAction> CreateScriptActionEffect(uint32_t type, CBaseStreamInput& in) {
  // Has to come before the lookup: the discover type has a row as well, but that row's effect is
  // empty, and a plain rowed action made from it would do nothing.
  if (type == kFOWDiscover) return std::make_unique<CScriptActionFOWDiscover>(in);
  const EffectRow* row = FindScriptActionRow(kEffectRows, type);
  if (!row) return nullptr;
  auto action = std::make_unique<CScriptActionRowed>(*row, in);
  // Version 0 sounds lack the extras, which then hold their defaults.
  if ((type == kStartSound || type == kStartSound3D) && action->GetClassVersion() == 0) {
    // These are the two indexes SoundFields leaves unread for version 0, so this has to follow the
    // reading constructor.
    action->SetFloat(7, kExtra1).SetFloat(8, kExtra2);
  }
  return action;
}

void ScriptBindEffectActions(CLuaBindings& b) {
  using S = std::string;
  using I = int32_t;
  using F = float;
  using Effect = CScriptActionRowedOf<kStartEffect, EffectRowOf>;
  // The short form leaves field 2 unset. That field reaches StartEffect but does not appear in the
  // action's text.
  b.Class<Effect>("CScriptActionStartEffect")
      .Base<CScriptAction>()
      .Constructor<S, S>([](const S& tag, const S& file) {
        auto a = std::make_unique<Effect>();
        a->Set(0, tag).Set(1, file);
        return a;
      })
      .Constructor<S, S, I>([](const S& tag, const S& file, I atPosition) {
        auto a = std::make_unique<Effect>();
        a->Set(0, tag).Set(1, file).Set(2, static_cast<uint32_t>(atPosition));
        return a;
      });
  BindScriptActionRow<kStopEffect, EffectRowOf, S>(b, "CScriptActionStopEffect", {0});
  using Sound = CScriptActionStartSound;
  // Loop is the last argument in Lua but field 1 in the record; the class constructor puts it
  // there. The number of arguments picks the type: two make a 2D sound, seven or nine a positioned
  // one. There is no form with only one of the extras.
  b.Class<Sound>("CScriptActionStartSound")
      .Base<CScriptAction>()
      .Constructor<S, I>([](const S& file, I loop) { return std::make_unique<Sound>(kStartSound, file, std::initializer_list<float>{}, loop); })
      .Constructor<S, F, F, F, F, F, I>([](const S& file, F x, F y, F z, F n, F f, I loop) {
        // The list's type is spelled out because make_unique cannot deduce one from bare braces.
        return std::make_unique<Sound>(kStartSound3D, file, std::initializer_list<float>{x, y, z, n, f}, loop);
      })
      .Constructor<S, F, F, F, F, F, F, F, I>([](const S& file, F x, F y, F z, F n, F f, F e1, F e2, I loop) {
        return std::make_unique<Sound>(kStartSound3D, file, std::initializer_list<float>{x, y, z, n, f, e1, e2}, loop);
      });
  BindScriptActionRow<kStopSound, EffectRowOf, S>(b, "CScriptActionStopSound", {0});
  // The area comes first in Lua but is the last field, index 6. Radius and height are fields 1 and
  // 2 in both forms, while X and Y come before them among the arguments of the first form.
  b.Class<CScriptActionFOWDiscover>("CScriptActionFOWDiscover")
      .Base<CScriptAction>()
      .Constructor<I, F, F, F, F, I>([](I area, F x, F y, F radius, F height, I param) {
        auto a = std::make_unique<CScriptActionFOWDiscover>();
        a->SetFloat(1, radius).SetFloat(2, height).SetFloat(3, x).SetFloat(4, y);
        a->Set(5, static_cast<uint32_t>(param)).Set(6, static_cast<uint32_t>(area));
        return a;
      })
      .Constructor<I, S, F, F, I>([](I area, const S& tag, F radius, F height, I param) {
        // X and Y are not set here: Execute fills them in from the tag once it finds the entity.
        auto a = std::make_unique<CScriptActionFOWDiscover>();
        a->Set(0, tag).SetFloat(1, radius).SetFloat(2, height);
        a->Set(5, static_cast<uint32_t>(param)).Set(6, static_cast<uint32_t>(area));
        return a;
      });
  BindScriptActionRow<kFOWCover, EffectRowOf, I>(b, "CScriptActionFOWCover", {0});
  using Alert = CScriptActionRowedOf<kMinimapAlert, EffectRowOf>;
  // The two forms exclude each other: the first sets no tag, so the alert uses X and Y, and the
  // second sets no position, since the tag supplies it when the action runs.
  b.Class<Alert>("CScriptActionMinimapAlert")
      .Base<CScriptAction>()
      .Constructor<F, F, I>([](F x, F y, I kind) {
        auto a = std::make_unique<Alert>();
        a->SetFloat(0, x).SetFloat(1, y).Set(2, static_cast<uint32_t>(kind));
        return a;
      })
      .Constructor<S, I>([](const S& tag, I kind) {
        auto a = std::make_unique<Alert>();
        a->Set(2, static_cast<uint32_t>(kind)).Set(3, tag);
        return a;
      });
  // The remaining types have one form each, with arguments in field order. A message box made here
  // can be saved and loaded like the others, though its effect is empty.
  BindScriptActionRow<kMessageBox, EffectRowOf, S, S>(b, "CScriptActionMessageBox", {0, 1});
  BindScriptActionRow<kPlayBinkVideo, EffectRowOf, S>(b, "CScriptActionPlayBinkVideo", {0});
  BindScriptActionRow<kFadeIn, EffectRowOf>(b, "CScriptActionFadeIn", {});
  BindScriptActionRow<kShadowRenderEnableByScript, EffectRowOf, I>(b, "CScriptActionShadowRenderEnableByScript", {0});
}
