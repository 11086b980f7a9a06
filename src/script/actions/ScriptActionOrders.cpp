/*
 * Gives orders to tagged figures on behalf of scripts: going, following, attacking, casting,
 * looking, talking, animating and teleporting. Actions with a fixed set of fields are table rows,
 * while CommandGoto has its own class for its list of way points and FigureTeleport has one
 * because executing it changes its own fields. Tags are resolved at execution, so an order uses
 * the positions entities have at that moment. FigureTeleport and the row for
 * kTeleport2StoredPosition cooperate through CScriptMain: the first stores where a figure stood,
 * the second sends it back there.
 */
#include "script/actions/ScriptActionOrders.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "base/BaseStream.h"
#include "gd/command/GdCommandsScript.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdIdAdministration.h"
#include "script/ScriptMain.h"
#include "script/actions/ScriptActionRowedBind.h"

namespace {
using R = CScriptActionRecord;
using OrdersRow = SScriptActionRow;

// Ids of the table rows only; CommandGoto and FigureTeleport carry theirs as kType. OrdersRowOf
// relies on each id here having a row.
enum : uint32_t {
  kFigureLookAt = 14,
  kPlayOneTimeAnim = 16,
  kHoldPosition = 20,
  kFigureStopJob = 26,
  kFigureCastSpell = 60,
  kAttack = 80,
  kFigureJobTalk = 81,
  kTeleport2StoredPosition = 87,
  kFigureFollow = 95,
};

// The spread of a script goto's free-spot search around each way point.
constexpr float kGotoSpread = 10.0f;

std::string OrdersTagText(const R& a) { return "(Tag = '" + a.S(0) + "')"; }

// Version 0 lacks the last field; every other version holds it.
size_t LastFieldAfterVersion0(uint32_t, uint8_t version, size_t all) { return version == 0 ? all - 1 : all; }

// The letters give the stream order, which can differ from the order of the Lua arguments.
// FigureCastSpell, for instance, stores X, Y and Power as fields 0 to 2 and the caster's tag only
// as field 3.
const OrdersRow kOrdersRows[] = {
    // Source, Target, ForceAttack.
    {kAttack, "ssu", 0, nullptr,
     [](const R& a) {
       return "(Source = '" + a.S(0) + ", Target = " + a.S(1) + ", ForceAttack = " + std::to_string(a.U(2)) + "')";
     },
     [](const R& a) { CGdCommandsScript::DoCmdScriptAttack(a.S(0), a.S(1), a.U(2)); }},
    {kFigureFollow, "ss", 0, nullptr, [](const R& a) { return "(Source = '" + a.S(0) + ", Target = " + a.S(1) + "')"; },
     [](const R& a) { CGdCommandsScript::DoCmdScriptFigureFollow(a.S(0), a.S(1)); }},
    {kHoldPosition, "s", 0, nullptr, OrdersTagText, [](const R& a) { CGdCommandsScript::DoCmdScriptHoldPosition(a.S(0)); }},
    {kFigureStopJob, "s", 0, nullptr, OrdersTagText, [](const R& a) { CGdCommandsScript::DoCmdScriptFigureStopJob(a.S(0)); }},
    {kFigureJobTalk, "s", 0, nullptr, OrdersTagText,
     [](const R& a) { CGdCommandsScript::DoCmdScriptFigureJobTalk(a.S(0), 1); }},
    {kTeleport2StoredPosition, "s", 0, nullptr, OrdersTagText,
     [](const R& a) {
       // Without a CScriptMain, or without a position stored under this tag, the figure stays
       // where it is. The final 1 of the command stands where FigureTeleport passes its own
       // blocking flag.
       CScriptMain* main = ScriptGetMain();
       if (!main) return;
       if (const std::optional<SGdPoint2> at = main->TakeStoredPosition(a.S(0))) {
         CGdCommandsScript::DoCmdScriptFigureTeleport(a.S(0), *at, 1);
       }
     }},
    // X, Y, Power, Tag, TargetTag, Spell, Team.
    {kFigureCastSpell, "fffssus", 0, nullptr,
     [](const R& a) {
       return "(Tag = '" + a.S(3) + "', TargetTag = '" + a.S(4) + "', Power = " + ScriptActionFixed2(a.F(2)) +
              ", Spell = " + std::to_string(a.U(5)) + ", Team = " + a.S(6) + ", X = " + ScriptActionFixed2(a.F(0)) +
              ", Y = " + ScriptActionFixed2(a.F(1)) + ")";
     },
     [](const R& a) {
       const SGdScriptTarget target{a.S(4), {a.F(0), a.F(1)}};
       // The caster's tag selects the command: with a tag that entity casts and Team is not used,
       // without one the spell is cast for Team. The target holds both a tag and a point in either
       // case.
       if (!a.S(3).empty()) {
         CGdCommandsScript::DoCmdScriptFigureCastSpell(a.S(3), a.U(5), a.F(2), target);
       } else {
         CGdCommandsScript::DoCmdScriptFigureCastSpell2(a.F(2), a.U(5), a.S(6), target);
       }
     }},
    // Tag, TargetTag, Angle.
    {kFigureLookAt, "ssf", 0, nullptr,
     [](const R& a) {
       return "(Tag = '" + a.S(0) + "', TargetTag = '" + a.S(1) + "', Angle = " + ScriptActionFixed2(a.F(2)) + ")";
     },
     [](const R& a) {
       // Both Lua forms end up here, one having set TargetTag and the other Angle. The target's
       // point is fixed at 0, 0, so only its tag can carry information.
       CGdCommandsScript::DoCmdScriptFigureLookAt(a.S(0), {a.S(1), {0.0f, 0.0f}}, a.F(2));
     }},
    // Tag, Anim, AnimFlag.
    {kPlayOneTimeAnim, "ssu", 1, LastFieldAfterVersion0,
     [](const R& a) { return "(Tag = '" + a.S(0) + "', Anim = " + a.S(1) + ")"; },
     [](const R& a) {
       // Needs a living entity and a CScriptMain, otherwise nothing is played. The call goes to
       // CScriptMain directly and passes the entity's reference, not the tag.
       const CGdEntity* entity = ScriptActionTagged(a.S(0));
       CScriptMain* main = ScriptGetMain();
       if (entity && entity->IsAlive() && main) main->PlayOneTimeAnim(entity->GetRef(), a.S(1), a.U(2));
     }},
};

// Precondition: type is one of the ids above, as a failed search would be dereferenced.
const OrdersRow& OrdersRowOf(uint32_t type) { return *FindScriptActionRow(kOrdersRows, type); }
}  // namespace

// --- CommandGoto ---------------------------------------------------------------------------

CScriptActionCommandGoto::CScriptActionCommandGoto(const std::string& tag, const std::string& gotoTag, uint8_t walkMode,
                                                   uint32_t runMode, uint32_t gotoFlag)
    : CScriptAction(kType),
      m_tag(tag),
      m_gotoTag(gotoTag),
      m_walkMode(walkMode),
      m_runMode(runMode),
      m_gotoFlag(gotoFlag) {}

// Three layouts differ only in the way points: version 0 has a single point and no count, version
// 1 a counted list of points, and from version 2 on a tag precedes each point. The three mode
// fields at the end are common to all.
CScriptActionCommandGoto::CScriptActionCommandGoto(CBaseStreamInput& in) : CScriptAction(kType, in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  StreamReadString(in, m_tag);
  StreamReadString(in, m_gotoTag);
  if (version == 0) {
    SGotoEntry entry;
    entry.x = StreamRead<float>(in);
    entry.y = StreamRead<float>(in);
    m_entries.push_back(entry);
  } else {
    // The reservation stops at 1024 entries whatever the count says. A list of 3000 still loads
    // completely, because the vector grows as entries are added.
    const uint32_t count = StreamRead<uint32_t>(in);
    // Each entry takes at least 8 bytes.
    m_entries.reserve(std::min<uint32_t>(count, 1024));
    for (uint32_t i = 0; i < count; ++i) {
      SGotoEntry entry;
      // In version 1 the entry's tag stays empty, which ResolveWayPoints takes as a plain
      // coordinate.
      if (version >= 2) StreamReadString(in, entry.tag);
      entry.x = StreamRead<float>(in);
      entry.y = StreamRead<float>(in);
      m_entries.push_back(std::move(entry));
    }
  }
  m_walkMode = StreamRead<uint8_t>(in);
  m_runMode = StreamRead<uint32_t>(in);
  m_gotoFlag = StreamRead<uint32_t>(in);
}

void CScriptActionCommandGoto::ToString(CBaseStreamTextOutput& out) const { CScriptAction::ToString(out); }

// The path is the entries in order, followed by the entity of m_gotoTag. A tag that leads to no
// positioned entity drops its point silently, so the result can be shorter than the list, or
// empty.
std::vector<SGdPoint2> CScriptActionCommandGoto::ResolveWayPoints() const {
  std::vector<SGdPoint2> points;
  auto add = [&](const std::string& tag, float x, float y) {
    // An empty tag means x and y count; with a tag they are ignored. dynamic_cast of a null
    // pointer gives null, so a tag without an entity and an entity without a position are skipped
    // alike.
    if (tag.empty()) {
      points.push_back({x, y});
    } else if (const auto* e = dynamic_cast<const CGdEntityPositioned*>(ScriptActionTagged(tag))) {
      // The ground plane is world x and z: an entity at (12, 3, 40) gives the point (12, 40).
      points.push_back({e->GetWorldPosition().x, e->GetWorldPosition().z});
    }
  };
  for (const SGotoEntry& entry : m_entries) add(entry.tag, entry.x, entry.y);
  // The test is needed because add would read an empty tag as the coordinate (0, 0) and send the
  // figure there last.
  if (!m_gotoTag.empty()) add(m_gotoTag, 0.0f, 0.0f);
  return points;
}

void CScriptActionCommandGoto::Execute() {
  // The way points are resolved anew on each execution and passed on even if none are left.
  CGdCommandsScript::DoCmdScriptCommandGoto(m_tag, ResolveWayPoints(), kGotoSpread, m_walkMode, m_runMode, m_gotoFlag);
}

// Writes a tag for each entry, which is the layout the constructor reads from version 2 on. An
// older record is therefore saved in the newer form, and kVersion must not fall below 2.
void CScriptActionCommandGoto::WriteFields(CBaseStreamOutput& out) const {
  StreamWriteString(out, m_tag);
  StreamWriteString(out, m_gotoTag);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_entries.size()));
  for (const SGotoEntry& entry : m_entries) {
    StreamWriteString(out, entry.tag);
    StreamWrite<float>(out, entry.x);
    StreamWrite<float>(out, entry.y);
  }
  StreamWrite<uint8_t>(out, m_walkMode);
  StreamWrite<uint32_t>(out, m_runMode);
  StreamWrite<uint32_t>(out, m_gotoFlag);
}

// The checksum covers the same fields as Save but not the version byte.
void CScriptActionCommandGoto::WriteCrc(CBaseStreamOutput& out) const {
  CScriptAction::WriteCrc(out);
  WriteFields(out);
}

void CScriptActionCommandGoto::Save(CBaseStreamOutput& out, uint32_t mode) const {
  CScriptAction::Save(out, mode);
  StreamWrite<uint8_t>(out, kVersion);
  WriteFields(out);
}

// --- FigureTeleport ------------------------------------------------------------------------

CScriptActionFigureTeleport::CScriptActionFigureTeleport(CBaseStreamInput& in)
    : CScriptActionRecord(kType, "ssffu", in, LastFieldAfterVersion0, 1) {}

// X and Y are shown as they are now: after an execution with a target they are the target's
// position. The target's tag is not part of the text.
void CScriptActionFigureTeleport::ToString(CBaseStreamTextOutput& out) const {
  CScriptAction::ToString(out);
  out.Write("(Tag = '" + S(0) + "', X = " + ScriptActionFixed2(F(2)) + ", Y = " + ScriptActionFixed2(F(3)) +
            " , AtTargetFiguresBlocking = " + std::to_string(U(4)) + ")");
}

// Fields: 0 tag, 1 target tag, 2 X, 3 Y, 4 the blocking flag. The order matters: first the
// destination is settled, then the old position is stored, then the command is issued.
void CScriptActionFigureTeleport::Execute() {
  if (!S(1).empty()) {
    const auto* target = dynamic_cast<const CGdEntityPositioned*>(ScriptActionTagged(S(1)));
    // Only a figure or an object replaces X and Y; otherwise the values already in the record are
    // used. The replacement stays in the fields after the call.
    if (target && (target->GetCategory() == kGdCategoryFigure || target->GetCategory() == kGdCategoryObject)) {
      SetFloat(2, target->GetWorldPosition().x).SetFloat(3, target->GetWorldPosition().z);
    }
  }
  const auto* figure = dynamic_cast<const CGdEntityPositioned*>(ScriptActionTagged(S(0)));
  CScriptMain* main = ScriptGetMain();
  if (figure && figure->GetCategory() == kGdCategoryFigure && main) {
    // Must come before the teleport command, so that the place the figure is leaving is stored.
    // The key is the figure's tag, which Teleport2StoredPosition has to name again.
    main->StoreFigurePosition(S(0), {figure->GetWorldPosition().x, figure->GetWorldPosition().z});
  }
  CGdCommandsScript::DoCmdScriptFigureTeleport(S(0), {F(2), F(3)}, U(4));
}

// --- the family ----------------------------------------------------------------------------

std::unique_ptr<CScriptAction> CreateScriptActionOrders(uint32_t type, CBaseStreamInput& in) {
  // These two types have no row, so they are tested before the table is searched; a type found
  // nowhere gives null.
  if (type == CScriptActionCommandGoto::kType) return std::make_unique<CScriptActionCommandGoto>(in);
  if (type == CScriptActionFigureTeleport::kType) return std::make_unique<CScriptActionFigureTeleport>(in);
  const OrdersRow* row = FindScriptActionRow(kOrdersRows, type);
  return row ? std::make_unique<CScriptActionRowed>(*row, in) : nullptr;
}

void ScriptBindOrderActions(CLuaBindings& b) {
  using S = std::string;
  using U = uint32_t;
  using G = CScriptActionCommandGoto;
  // One constructor sets a single coordinate, the other only the goto tag, and both can be
  // extended. The goto tag stays last: built with tag "A" and then AddGotoPoint(5, 6), the path is
  // (5, 6) and then A.
  b.Class<G>("CScriptActionCommandGoto")
      .Base<CScriptAction>()
      .Constant("Normal", G::kNormal)
      .Constant("Force", G::kForce)
      .Constant("Crusade", G::kCrusade)
      .Constant("Scout", G::kScout)
      .Constant("Patrol", G::kPatrol)
      .Constructor<S, uint8_t, U, float, float, U>([](const S& tag, uint8_t mode, U run, float x, float y, U flag) {
        auto a = std::make_unique<G>(tag, std::string(), mode, run, flag);
        a->AddGotoPoint(x, y);
        return a;
      })
      .Constructor<S, S, uint8_t, U, U>([](const S& tag, const S& gotoTag, uint8_t mode, U run, U flag) {
        return std::make_unique<G>(tag, gotoTag, mode, run, flag);
      })
      .Method<float, float>("AddGotoPoint", [](G& a, float x, float y) { a.AddGotoPoint(x, y); })
      .Method<S>("AddGotoEntity", [](G& a, const S& tag) { a.AddGotoEntity(tag); });
  BindScriptActionRow<kAttack, OrdersRowOf, S, S, U>(b, "CScriptActionAttack", {0, 1, 2});
  BindScriptActionRow<kFigureFollow, OrdersRowOf, S, S>(b, "CScriptActionFigureFollow", {0, 1});
  BindScriptActionRow<kHoldPosition, OrdersRowOf, S>(b, "CScriptActionHoldPosition", {0});
  BindScriptActionRow<kFigureStopJob, OrdersRowOf, S>(b, "CScriptActionFigureStopJob", {0});
  BindScriptActionRow<kFigureJobTalk, OrdersRowOf, S>(b, "CScriptActionFigureJobTalk", {0});
  using Cast = CScriptActionRowedOf<kFigureCastSpell, OrdersRowOf>;
  // The Lua arguments are sorted into the record's order here. The first form names a caster; the
  // second sets Team and leaves field 3 alone, which makes the row take its branch for casting
  // without a figure.
  b.Class<Cast>("CScriptActionFigureCastSpell")
      .Base<CScriptAction>()
      .Constructor<S, U, float, S, float, float>(
          [](const S& tag, U spell, float power, const S& target, float x, float y) {
            auto a = std::make_unique<Cast>();
            a->SetFloat(0, x).SetFloat(1, y).SetFloat(2, power).Set(3, tag).Set(4, target).Set(5, spell);
            return a;
          })
      .Constructor<U, float, S, S, float, float>(
          [](U spell, float power, const S& team, const S& target, float x, float y) {
            auto a = std::make_unique<Cast>();
            a->SetFloat(0, x).SetFloat(1, y).SetFloat(2, power).Set(4, target).Set(5, spell).Set(6, team);
            return a;
          });
  using LookAt = CScriptActionRowedOf<kFigureLookAt, OrdersRowOf>;
  b.Class<LookAt>("CScriptActionFigureLookAt")
      .Base<CScriptAction>()
      .Constructor<S, S>([](const S& tag, const S& target) {
        auto a = std::make_unique<LookAt>();
        a->Set(0, tag).Set(1, target);
        return a;
      })
      .Constructor<S, float>([](const S& tag, float angle) {
        auto a = std::make_unique<LookAt>();
        a->Set(0, tag).SetFloat(2, angle);
        return a;
      });
  using Anim = CScriptActionRowedOf<kPlayOneTimeAnim, OrdersRowOf>;
  // The form without a flag leaves field 2 at the record's initial value, as does a version 0
  // record, which ends before that field.
  b.Class<Anim>("CScriptActionPlayOneTimeAnim")
      .Base<CScriptAction>()
      .Constructor<S, S, U>([](const S& tag, const S& anim, U flag) {
        auto a = std::make_unique<Anim>();
        a->Set(0, tag).Set(1, anim).Set(2, flag);
        return a;
      })
      .Constructor<S, S>([](const S& tag, const S& anim) {
        auto a = std::make_unique<Anim>();
        a->Set(0, tag).Set(1, anim);
        return a;
      });
  using T = CScriptActionFigureTeleport;
  // The coordinate form leaves the target tag unset, so Execute uses X and Y as given. The target
  // form leaves X and Y to be filled in by Execute.
  b.Class<T>("CScriptActionFigureTeleport")
      .Base<CScriptAction>()
      .Constructor<S, float, float, U>([](const S& tag, float x, float y, U blocking) {
        auto a = std::make_unique<T>();
        a->Set(0, tag).SetFloat(2, x).SetFloat(3, y).Set(4, blocking);
        return a;
      })
      .Constructor<S, S, U>([](const S& tag, const S& target, U blocking) {
        auto a = std::make_unique<T>();
        a->Set(0, tag).Set(1, target).Set(4, blocking);
        return a;
      });
  BindScriptActionRow<kTeleport2StoredPosition, OrdersRowOf, S>(b, "CScriptActionTeleport2StoredPosition", {0});
}
