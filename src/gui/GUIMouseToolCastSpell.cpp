/*
 * Turns what lies under the cursor into the target of one spell cast by one figure. SetSpell fixes
 * the caster and the filter of valid targets, Activate arms the tool, and Update then refreshes
 * the hovered entity every frame. OnClick sends that stored entity, or a ground point picked at
 * the click itself. The endings here run through End, which cleans up in Leave before the
 * selection tool takes over, so a late event finds the tool no longer live.
 */
#include "gui/GUIMouseToolCastSpell.h"

#include "gd/GdMain.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTarget.h"
#include "gd/entity/GdTeamManager.h"
#include "gui/GUIGameControls.h"
#include "gui/GUISelectionManager.h"
#include "log/LogCmdSender.h"
#include "log/LogTypeBase.h"
#include "res/ResMain.h"
#include "res/ResSpell.h"
#include "rpg/RPGData.h"
#include "ui/UIEvent.h"

namespace {
constexpr const char* kCastSpellConfigTag = "CGUIMouseToolCastSpell::CGUIMouseToolCastSpell (config)";
// The flags combine: 0x09 accepts living figures and, while no figure is hovered, a point on the
// ground.
constexpr uint8_t kTargetsFigures = 0x01;
constexpr uint8_t kTargetsBuildings = 0x02;
constexpr uint8_t kTargetsObjects = 0x04;
constexpr uint8_t kTargetsGround = 0x08;
}  // namespace

CGUIMouseToolCastSpell::CGUIMouseToolCastSpell(CGUIGameControls* controls) : CGUIMouseToolScroll(controls) {
  if (CConfig* c = CConfig::Instance()) c->AddListener(this, kCastSpellConfigTag);
}

CGUIMouseToolCastSpell::~CGUIMouseToolCastSpell() {
  // The stored pointer is compared with the local player's present data before it is used, so data
  // that has been replaced meanwhile is not touched.
  if (m_listened && m_listened == LocalRPGData()) m_listened->RemoveListener(this);
  if (CConfig* c = CConfig::Instance()) c->RemoveListener(this);
}

bool CGUIMouseToolCastSpell::CanTarget(uint32_t spellKind, int8_t relation) {
  // Just the sign of the relation counts. Kind 0, which SetSpell stores for an unknown spell,
  // matches no entity.
  return (spellKind == 1 && relation < 0) || (spellKind == 3 && relation == 0) || (spellKind == 2 && relation > 0);
}

uint32_t CGUIMouseToolCastSpell::GetTargetMarkKind(int8_t relation) {
  return relation < 0 ? 6u : relation == 0 ? 10u : 1u;
}

// Without a session or a local player the result is 0, which the callers treat as neutral.
int8_t CGUIMouseToolCastSpell::GetRelation(const CGdEntity& entity) const {
  CLogTypeBase* session = m_controls->GetSession();
  const CGdEntity* player = m_controls->GetLocalPlayer();
  if (!session || !session->GetGdMain() || !player) return 0;
  const CGdTeamManager* teams = session->GetGdMain()->GetIdAdministration().GetTeamManager();
  return static_cast<int8_t>(teams->GetRelation(player->GetTeam(), entity.GetTeam()));
}

// Looked up anew on every call, so the result follows a change of the local player or of its data;
// null when either is absent.
CRPGData* CGUIMouseToolCastSpell::LocalRPGData() const {
  const CGdEntity* local = m_controls->GetLocalPlayer();
  const CGdPlayerBase* player = local ? GdGetPlayerById(local->GetId()) : nullptr;
  return player ? dynamic_cast<CRPGData*>(player->GetRPGData()) : nullptr;
}

void CGUIMouseToolCastSpell::SetSpell(const SGdEntityRef& caster, uint32_t spell) {
  m_hovered = {};
  m_caster = caster;
  m_spell = spell;
  const CResMain* data = CResMain::Instance();
  // An unknown spell leaves both kind and flags at 0: Update then shows the disabled cursor and a
  // click sends nothing.
  const bool known = data && data->SpellExists(spell);
  m_spellKind = known ? static_cast<uint8_t>(data->SpellGet(spell).GetKind()) : 0;
  m_targetFlags = known ? data->SpellGet(spell).GetTargetFlags() : 0;
}

void CGUIMouseToolCastSpell::Activate() {
  ShowCursor(1);
  // A second Activate without a Leave in between does not register the listener twice.
  if (CRPGData* rpg = LocalRPGData(); rpg && rpg != m_listened) {
    rpg->AddListener(this, "CGUIMouseToolCastSpell::InitMouseTool");
    m_listened = rpg;
  }
  m_entered = true;
  m_controls->DropMouseItem();
}

void CGUIMouseToolCastSpell::Leave() {
  // The mark has to go before m_hovered is cleared, because the reference says whose mark to
  // remove. The caster is skipped since Update never marks it.
  if (m_entered && m_hovered.id != 0 && !(m_hovered == m_caster)) MarkTarget(m_hovered, 0, 0);
  m_hovered = {};
  if (m_listened && m_listened == LocalRPGData()) m_listened->RemoveListener(this);
  m_listened = nullptr;
  m_entered = false;
}

void CGUIMouseToolCastSpell::End() {
  Leave();
  m_controls->ActivateSelectionTool();
}

// Both tests count: after Leave the tool can still be current for a moment, and another tool can
// become current without Leave having run.
bool CGUIMouseToolCastSpell::IsLive() const { return m_entered && m_controls->GetCurrentMouseTool() == this; }

bool CGUIMouseToolCastSpell::CasterSelected() const {
  return m_controls->GetSelectionManager().Contains(m_caster, kGUISlotActive);
}

// A kind and on of 0 take the ring and the health bar away; other values show them.
void CGUIMouseToolCastSpell::MarkTarget(const SGdEntityRef& ref, uint32_t kind, uint32_t on) {
  const CGUISelectionManager& selection = m_controls->GetSelectionManager();
  // The selection's own rings stay.
  if (selection.Contains(ref, kGUISlotActive) || selection.Contains(ref, kGUISlotInactive)) return;
  IGUIVisualWorld& world = m_controls->GetVisualWorld();
  world.SetSelectionMarks({SGUISelectionMark{kind, ref}});
  world.SetHealthBars({SGUIHealthBar{on, ref}});
}

void CGUIMouseToolCastSpell::Update() {
  if (!IsLive()) return;
  if (!CasterSelected()) {
    End();
    return;
  }
  if (!m_controls->GetLocalPlayer()) return;
  // The old target is kept so that its mark can be removed below once the hover has changed.
  const SGdEntityRef previous = m_hovered;
  m_hovered = {};
  // The pointer serves this frame only. What lasts until the click is the reference in m_hovered,
  // which OnClick resolves again.
  const CGdEntity* hoveredEntity = nullptr;
  bool groundHit = false;
  if ((m_targetFlags & kTargetsGround) != 0) {
    CGeoVector3 point;
    groundHit = m_controls->PickTerrain(m_controls->GetCursorX(), m_controls->GetCursorY(), point);
  }
  if ((m_targetFlags & (kTargetsFigures | kTargetsBuildings | kTargetsObjects)) != 0) {
    // The first pick with an entity decides, valid or not. With flags 0x01 and the picks object,
    // figure, the object does not count and the loop ends, so the figure behind it is not hovered.
    for (const SGUIPick& pick : m_controls->GetPickedEntities()) {
      if (!pick.entity) continue;
      const CGdEntity& e = *pick.entity;
      const uint32_t c = e.GetCategory();
      const bool counts = (c == kGdCategoryBuilding && (m_targetFlags & kTargetsBuildings) != 0) ||
                          (c == kGdCategoryFigure && e.IsAlive() && (m_targetFlags & kTargetsFigures) != 0) ||
                          (c == kGdCategoryObject && (m_targetFlags & kTargetsObjects) != 0);
      if (counts && CanTarget(m_spellKind, GetRelation(e))) {
        m_hovered = e.GetRef();
        hoveredEntity = &e;
      }
      break;
    }
  }
  // Over a widget SetCursorOverWidget has already set the cursor, and the spell's own cursor must
  // not replace it.
  if (IsDragFree() && !SetCursorOverWidget()) {
    if (m_hovered.id != 0 || groundHit) {
      // Only the cursor changes for such a figure; it stays the hovered target and keeps its mark.
      const bool hidden = hoveredEntity && hoveredEntity->GetCategory() == kGdCategoryFigure &&
                          hoveredEntity->HasSpell(kInvisibilitySpell) && m_spellKind == 1;
      SetCursor(hidden              ? "CastSpell_Disabled_Cursor"
                : m_spellKind == 1 ? "CastSpell_Enabled_Enemy_Cursor"
                                   : "CastSpell_Enabled_Friendly_Cursor");
    } else {
      SetCursor("CastSpell_Disabled_Cursor");
    }
  }
  // A target reached straight from another is marked at once.
  if (!(m_hovered == previous)) {
    if (previous.id != 0 && !(previous == m_caster)) MarkTarget(previous, 0, 0);
    if (hoveredEntity && !(m_hovered == m_caster)) {
      MarkTarget(m_hovered, GetTargetMarkKind(GetRelation(*hoveredEntity)), 1);
    }
  }
  CGUIMouseToolScroll::Update();
}

int32_t CGUIMouseToolCastSpell::OnClick(const CUIMouseEvent* e) {
  if (!IsLive()) return 1;
  if (!CasterSelected()) {
    End();
    return 1;
  }
  if (e->GetKind() == kUIEventLeftUp && e->GetModifiers() == 0 && e->GetButtons() == 0) {
    CLogCmdSender* sender = m_controls->GetCmdSender();
    CLogTypeBase* session = m_controls->GetSession();
    bool send = false;
    CGdTarget target;
    // A hovered entity takes precedence over the ground. If it has gone since the last Update,
    // nothing is sent and the ground is not tried instead.
    if ((m_targetFlags & (kTargetsFigures | kTargetsBuildings | kTargetsObjects)) != 0 && m_hovered.id != 0) {
      const CGdEntity* entity = session && session->GetGdMain()
                                    ? session->GetGdMain()->GetIdAdministration().GetEntityByRef(m_hovered)
                                    : nullptr;
      if (entity) {
        target = entity->GetTarget();
        send = true;
      }
    } else if ((m_targetFlags & kTargetsGround) != 0) {
      CGeoVector3 point;
      if (m_controls->PickTerrain(e->GetX(), e->GetY(), point)) {
        target = CGdTarget::AtPoint({point.x, point.z});
        send = true;
      }
    }
    // The tool ends only after a command went out; a click without a valid target leaves it active
    // for another try.
    if (send && sender) {
      sender->SendCmdCastSpell(m_caster.id, m_spell, target, 0);
      End();
    }
  } else if (e->GetKind() == kUIEventRightUp && IsCameraMoved() == 0) {
    End();
  }
  return CGUIMouseToolScroll::OnClick(e);
}

int32_t CGUIMouseToolCastSpell::OnKeyUp(const CUIKeyboardEvent* e) {
  if (e->GetKey() == kGUIKeyEscape && IsLive()) End();
  return CGUIMouseToolScroll::OnKeyUp(e);
}

void CGUIMouseToolCastSpell::OnSpellMemoryChanged(uint8_t /*figureIndex*/, uint32_t removed, uint32_t /*added*/) {
  if (removed == m_spell && IsLive()) End();
}
