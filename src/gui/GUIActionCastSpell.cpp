/*
 * Turns a spell, a figure and a caster reference into one snapshot of cast conditions, which
 * drives the state, tooltip and orders of the spell buttons. GUIReadSpellCast looks everything up
 * afresh on each call, so the buttons store ids and references, not entity or spell pointers.
 * Update derives m_enabled, the progress values and the tooltip from that snapshot; Execute relies
 * on the m_enabled left by the last Update, then asks the order checks again before sending. A
 * cast ends either in a command sent at once or in the cast-spell tool, which takes over the
 * choice of target.
 */
#include "gui/GUIActionCastSpell.h"

#include "base/BaseFormat.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTarget.h"
#include "gui/GUIActionMain.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIOrderChecks.h"
#include "gui/GUITooltipText.h"
#include "log/LogCmdSender.h"
#include "res/ResMain.h"
#include "res/ResSpell.h"
#include "rpg/RPGFigureBase.h"

namespace {
constexpr uint8_t kManaCostKey = 3;
// Bits of GetCastFlags. They are independent, so a spell with 0x06 is held to both rules.
constexpr uint8_t kRuleNoRepeat = 0x02;
constexpr uint8_t kRuleNoPendingSummon = 0x04;
// Bits of GetTargetFlags, used together with kTargetsSelf (0x80) from the header.
constexpr uint8_t kTargetsFigures = 0x01;
constexpr uint8_t kTargetsBuildings = 0x02;
constexpr uint8_t kTargetsGround = 0x08;

// Null when the resources are not loaded or the id is unknown, so callers test the result before
// use.
const CResSpell* SpellRecordOf(uint32_t id) {
  const CResMain* data = CResMain::HasInstance() ? CResMain::Instance() : nullptr;
  return data && data->SpellExists(id) ? &data->SpellGet(id) : nullptr;
}

// Resolves a reference to a living registry entry. Id 0 counts as no entity, and the category must
// match too, so an id that now belongs to another kind of entity gives null.
const CGdEntity* CastEntityOf(const SGdEntityRef& ref) {
  const CGdIdAdministration* ids = GetGdIdAdministration();
  const CGdEntity* e = ids && ref.id != 0 ? ids->GetEntity(ref.id) : nullptr;
  return e && e->GetCategory() == ref.category ? e : nullptr;
}

// Leaves out the cool-down: a spell still cooling down passes here, and only the Update methods
// look at `ready`.
bool IsCastable(const SGUISpellCast& c) {
  return c.caster && c.hasMana && c.cost <= c.mana && c.weaponFits && c.equipmentFits && !c.pendingBlock &&
         !c.repeatBlock;
}
}  // namespace

SGUISpellCast GUIReadSpellCast(uint32_t spellId, const CRPGFigureBase* figure, const SGdEntityRef& caster,
                               bool running, float now) {
  SGUISpellCast c;
  c.spell = SpellRecordOf(spellId);
  c.figure = figure;
  c.caster = CastEntityOf(caster);
  const auto* positioned = dynamic_cast<const CGdEntityPositioned*>(c.caster);
  // A null caster is the one sign of failure. Callers that see a caster may therefore use c.spell
  // and cast the caster to CGdEntityPositioned without further tests.
  if (!c.spell || !positioned) {
    c.caster = nullptr;
    return c;
  }
  c.cost = c.spell->GetParameter(kManaCostKey, positioned->GetSpellPower(spellId), positioned->GetLevel());
  // Without a mana aspect hasMana stays false, which blocks the cast even for a spell that costs
  // 0.
  if (const auto* mana = dynamic_cast<const CGdAspectAttributesBase*>(c.caster->GetAspect(kGdAspectTypeMana))) {
    c.hasMana = true;
    c.mana = mana->GetCurrent();
  }
  // Without a figure no weapon can be judged, so the spell counts as not fitting.
  c.weaponFits = figure && GetMissingWeaponKind(*c.spell, *figure) == 0;
  // Starts true so that a spell without requirements passes; a single missing skill item, or a
  // null figure when there is a requirement, turns it false for good.
  c.equipmentFits = true;
  for (uint32_t skill : c.spell->GetEquipmentRequirements()) {
    c.equipmentFits = c.equipmentFits && figure && IsSkillItemEquipped(skill, figure->GetEquipment());
  }
  const uint8_t rules = c.spell->GetCastFlags();
  // The running flag comes from the caller and covers the time in which the figure is still
  // casting and the entity may not yet show the spell.
  c.pendingBlock = (rules & kRuleNoPendingSummon) != 0 && (c.caster->HasPendingSummonSpell() || running);
  c.repeatBlock = (rules & kRuleNoRepeat) != 0 && (c.caster->HasSpell(spellId) || running);
  if (const auto* memory = dynamic_cast<const CGdAspectSpellMemory*>(c.caster->GetAspect(kGdAspectTypeSpellMemory))) {
    const SGdSpellMemoryEntry& entry = memory->GetSpell(spellId);
    c.hasMemory = true;
    c.progressEnd = static_cast<float>(entry.CooldownEnd);
    c.progressStart = static_cast<float>(entry.CooldownStart);
    // The comparison is strict: with an end of 200, step 200 is still cooling down and 200.5 is
    // ready. An end of 0 is tested apart, so it is ready even at step 0.
    c.ready = entry.CooldownEnd == 0 || now > c.progressEnd;
  }
  return c;
}

// ---- the selected figure's spell -------------------------------------------------------------

CGUIActionCastSpell::CGUIActionCastSpell(CGUIActionMain* owner, const CRPGFigureBase* figure,
                                         const SGdEntityRef& caster, uint32_t spellId)
    : CGUIAction(owner, kGUIActionCastSpell), m_spellId(spellId), m_caster(caster), m_figure(figure) {}

// The return value covers mana and cool-down only, while m_enabled adds weapon, equipment and the
// spell's rules. With 50 mana, a cost of 30 and the wrong weapon it returns 1 but leaves the
// button disabled.
int CGUIActionCastSpell::Update() {
  // Cleared first, so a caster without mana or spell memory shows no leftover progress.
  m_progressEnd = 0.0f;
  const SGUISpellCast c = GUIReadSpellCast(m_spellId, m_figure, m_caster, IsRunning() != 0, VisualStepTime());
  if (!c.caster) {
    m_enabled = 0;
    return 0;
  }
  bool castable = false;
  if (c.hasMana) {
    castable = c.cost <= c.mana;
    if (c.hasMemory) {
      m_progressEnd = c.progressEnd;
      m_progressStart = c.progressStart;
      castable = castable && c.ready;
    }
  }
  m_enabled = castable && c.weaponFits && c.equipmentFits && !c.pendingBlock && !c.repeatBlock ? 1u : 0u;
  if (c.hasMana) {
    const auto* positioned = static_cast<const CGdEntityPositioned*>(c.caster);
    const bool extended = m_owner ? m_owner->IsExtendedTooltips() : true;
    // The cast through uint16_t drops the fraction of the mana for the text: 57.8 is passed as 57.
    m_tooltipText = GetSpellTooltipText(*c.spell, m_figure, positioned->GetSpellPower(m_spellId),
                                        positioned->GetLevel(), static_cast<float>(static_cast<uint16_t>(c.mana)),
                                        false, extended);
  }
  return castable ? 1 : 0;
}

// Returns 1 only when a command was sent. Handing the spell to the tool returns 0, as does every
// refusal.
int CGUIActionCastSpell::Execute() {
  if (m_enabled == 0) return 0;
  const CResSpell* spell = SpellRecordOf(m_spellId);
  CGUIGameControls* controls = m_owner ? m_owner->GetControls() : nullptr;
  if (!spell) return 0;
  if ((spell->GetTargetFlags() & kTargetsSelf) != 0) {
    // The tool is left before the checks, so it is closed even when the cast is then refused.
    if (controls) controls->LeaveCastSpellTool();
    const CGdEntity* caster = CastEntityOf(m_caster);
    CLogCmdSender* sender = GetCmdSender();
    if (!caster || !sender) return 0;
    const CGdTarget target = caster->GetTarget();
    // This check answers 0 for an allowed cast; any other value is a refusal.
    if (m_owner->GetOrderChecks().CheckCmdCastSpell(m_caster.id, m_spellId, target) != 0) return 0;
    sender->SendCmdCastSpell(m_caster.id, m_spellId, target, 0);
    return 1;
  }
  if (controls) controls->ToggleCastSpellTool(m_caster, m_spellId);
  return 0;
}

// Compares the spell alone, not the caster, so the same spell on another figure counts as equal.
int CGUIActionCastSpell::IsEqual(const CGUIAction& other) const {
  const auto* o = dynamic_cast<const CGUIActionCastSpell*>(&other);
  return o && o->m_spellId == m_spellId;
}

std::string CGUIActionCastSpell::GetIconTexture() const {
  const CResSpell* spell = SpellRecordOf(m_spellId);
  return spell ? spell->GetInternalName() : std::string();
}

int CGUIActionCastSpell::IsEnabled() const {
  return IsCastable(GUIReadSpellCast(m_spellId, m_figure, m_caster, IsRunning() != 0, VisualStepTime())) ? 1 : 0;
}

int CGUIActionCastSpell::IsSelected() const {
  const CGUIGameControls* controls = m_owner ? m_owner->GetControls() : nullptr;
  return controls && controls->IsCastSpellToolActive() && controls->GetCastSpellId() == m_spellId ? 1 : 0;
}

int CGUIActionCastSpell::IsRunning() const { return GUIIsFigureCasting(m_caster.id, m_spellId) ? 1 : 0; }

// ---- against the selected target -----------------------------------------------------------

CGUIActionCnFCastSpell::CGUIActionCnFCastSpell(CGUIActionMain* owner, uint32_t kind, const CRPGFigureBase* figure,
                                               const SGdEntityRef& actor, const SGdEntityRef& target,
                                               uint16_t orderValue, uint32_t spellId)
    : CGUIActionCnF(owner, kind, actor, target), m_orderValue(orderValue), m_spellId(spellId), m_figure(figure) {
  // Title and description are fetched once here; Update only formats them. An unknown spell leaves
  // both as they were.
  if (const CResSpell* spell = SpellRecordOf(spellId)) {
    m_title = spell->GetName();
    m_description = GetSpellDescriptionTextForEntity(*spell, actor);
  }
}

int CGUIActionCnFCastSpell::Update() {
  bool castable = false;
  m_progressEnd = 0.0f;
  // Without actors an empty reference is used, which is meant to resolve to no caster and so to a
  // disabled button.
  const SGdEntityRef actor = m_actors.empty() ? SGdEntityRef{} : m_actors.front();
  bool targetOk = true;
  bool targetAlive = true;
  // Only figure targets are tested for life and put through the order check; for other categories
  // both flags stay true and Execute makes the check.
  if (!m_targets.empty() && m_targets.front().category == kGdCategoryFigure) {
    if (const CGdEntity* target = CastEntityOf(m_targets.front())) {
      targetAlive = target->IsAlive();
      targetOk = m_owner->GetOrderChecks().CheckCmdCastSpell(actor.id, m_spellId, target->GetTarget()) == 0;
    }
  }
  const SGUISpellCast c = GUIReadSpellCast(m_spellId, m_figure, actor, IsRunning() != 0, VisualStepTime());
  if (c.caster && c.caster->IsAlive() && targetAlive && c.hasMana) {
    castable = c.cost <= c.mana;
    // ReadsMemory lets a derived action skip the cool-down; its progress end then stays 0 and
    // `ready` is ignored.
    if (ReadsMemory() && c.hasMemory) {
      m_progressEnd = c.progressEnd;
      m_progressStart = c.progressStart;
      castable = castable && c.ready;
    }
  }
  m_enabled = castable && c.weaponFits && c.equipmentFits && !IsThirdPersonBlocked() && targetOk && !c.pendingBlock &&
                      !c.repeatBlock
                  ? 1u
                  : 0u;
  const bool extended = m_owner ? m_owner->IsExtendedTooltips() : true;
  m_tooltipText =
      extended ? FormatPositional(
                     u"<body><span style=\"color:#ffe0a543\">%1%</span><br><span style=\"color:#ffb7b7b7\">%2%</span></body>",
                     {m_title, m_description})
               : FormatPositional(u"<body><span style=\"color:#ffe0a543\">%1%</span></body>", {m_title});
  return castable ? 1 : 0;
}

int CGUIActionCnFCastSpell::Execute() {
  if (m_enabled == 0 || m_actors.empty() || m_targets.empty()) return 0;
  const CResSpell* spell = SpellRecordOf(m_spellId);
  if (!spell) return 0;
  CGUIGameControls* controls = m_owner ? m_owner->GetControls() : nullptr;
  const uint8_t flags = spell->GetTargetFlags();
  // The mask is 0x83. A spell with flags 0x09 (figures and ground) takes this branch and is cast
  // on the selected target, so the ground tool is reached only when none of the three bits is set.
  if ((flags & (kTargetsFigures | kTargetsBuildings | CGUIActionCastSpell::kTargetsSelf)) != 0) {
    if (controls) controls->LeaveCastSpellTool();
    CGdTarget target;
    target.ref = m_targets.front();
    // Figures and buildings supply their own full target; if the entity is not found, or for any
    // other category, the bare reference is sent.
    if (target.ref.category == kGdCategoryFigure || target.ref.category == kGdCategoryBuilding) {
      if (const CGdEntity* e = CastEntityOf(target.ref)) target = e->GetTarget();
    }
    CLogCmdSender* sender = GetCmdSender();
    if (!sender || m_owner->GetOrderChecks().CheckCmdCastSpell(m_actors.front().id, m_spellId, target) != 0) return 0;
    sender->SendCmdCastSpell(m_actors.front().id, m_spellId, target, 0);
    return 1;
  }
  if ((flags & kTargetsGround) != 0 && controls) controls->ToggleCastSpellTool(m_actors.front(), m_spellId);
  return 0;
}

// The kind is compared as well, because a derived class passes the dynamic_cast and could carry
// the same spell id.
int CGUIActionCnFCastSpell::IsEqual(const CGUIAction& other) const {
  const auto* o = dynamic_cast<const CGUIActionCnFCastSpell*>(&other);
  return o && o->GetKind() == GetKind() && o->m_spellId == m_spellId;
}

std::string CGUIActionCnFCastSpell::GetIconTexture() const {
  const CResSpell* spell = SpellRecordOf(m_spellId);
  return spell ? spell->GetInternalName() : std::string();
}

int CGUIActionCnFCastSpell::IsEnabled() const {
  const SGUISpellCast c =
      GUIReadSpellCast(m_spellId, m_figure, m_actors.empty() ? SGdEntityRef{} : m_actors.front(), IsRunning() != 0, VisualStepTime());
  // IsCastable tests the caster for null first, which makes the IsAlive call possible.
  return IsCastable(c) && c.caster->IsAlive() ? 1 : 0;
}

int CGUIActionCnFCastSpell::IsRunning() const { return IsCasting(m_spellId) ? 1 : 0; }

// The kind test comes before the static_cast and justifies it. Between spells the lower order
// value goes first, so 2 stands before 5.
bool CGUIActionCnFCastSpell::IsLess(const CGUIAction& other) const {
  if (other.GetKind() == kGUIActionCnFCastSpell) {
    return m_orderValue < static_cast<const CGUIActionCnFCastSpell&>(other).m_orderValue;
  }
  return GetKind() < other.GetKind();
}
