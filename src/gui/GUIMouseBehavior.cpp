/*
 * Turns the pick under the cursor and the current selection into one order. CanAct reads the first
 * pick, the selection and in most cases the order checks. Act makes its own tests before it sends,
 * because the earlier answer may be out of date by the time of the click. The behaviours hold no
 * state beyond the controls pointer, so targets, checks, sounds and the command sender are all
 * reached through it on each call. Group orders first turn the selection into a group number,
 * which the command carries in place of the figures' ids.
 */
#include "gui/GUIMouseBehavior.h"

#include "gd/GdMain.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectLever.h"
#include "gd/aspect/GdAspectPortal.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdObjectResource.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTarget.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIHelpers.h"
#include "gui/GUIMouseToolSelection.h"
#include "gui/GUIOrderChecks.h"
#include "gui/GUISelection.h"
#include "log/LogCmdSender.h"
#include "log/LogCommands.h"
#include "log/LogGroups.h"
#include "log/LogTypeBase.h"
#include "ui/UIEvent.h"

namespace {
// Tested with a bitwise and, so either shift key is enough.
constexpr uint32_t kMouseShift = kUIModLeftShift | kUIModRightShift;

bool IsOwnFigureKind(const CGUISelection& s) { return s.GetKind() == kGUIKindOwnFigure; }
// The downcast is unchecked, so the entity must be a positioned one. The callers pass only targets
// that IsAttackable has accepted, which are figures or buildings.
CGeoVector3 PositionOf(const CGdEntity& e) {
  return static_cast<const CGdEntityPositioned&>(e).GetPosition();
}
std::vector<uint32_t> IdsOf(CGUISelection& s) { return s.GetEntityIds(); }
}  // namespace

// The pick list is read anew on each call and may be empty, so a caller must test for null or have
// a successful CanAct just before it.
CGdEntity* CGUIMouseBehavior::Target() const {
  const GUIPickList& picks = m_controls->GetPickedEntities();
  return picks.empty() ? nullptr : picks.front().entity;
}

bool CGUIMouseBehavior::HasLocalPlayer() const { return m_controls->GetLocalPlayer() != nullptr; }

// Gives 0 when there is no local player. Dialog, loot and lever rule that case out with
// HasLocalPlayer first, while the work order passes the 0 on to its check.
uint32_t CGUIMouseBehavior::LocalPlayerId() const {
  const CGdEntity* p = m_controls->GetLocalPlayer();
  return p != nullptr ? p->GetId() : 0;
}

// ---- goto ---------------------------------------------------------------------------------

bool CGUIMouseBehaviorGoto::CanAct(CGUISelection& selection, std::string& /*cursor*/) {
  // Looks at neither the target nor the ground and leaves the cursor name alone. It therefore
  // accepts whatever the behaviours asked before it have turned down, as long as own figures are
  // selected.
  return IsOwnFigureKind(selection);
}

void CGUIMouseBehaviorGoto::Act(const CUIMouseEvent* e, CGUISelection& selection, int32_t /*repeat*/) {
  if (selection.GetCount() == 0 || !IsOwnFigureKind(selection)) return;
  CGeoVector3 point;
  // The point is used only when the pick succeeds; a click that meets no ground gives no order.
  if (!m_controls->PickTerrain(e->GetX(), e->GetY(), point)) return;
  SendGoto(selection, point);
}

bool CGUIMouseBehaviorGoto::CanActOnMiniMap(CGUISelection& selection) const { return IsOwnFigureKind(selection); }

// The point arrives ready made, so the terrain pick is skipped; the selection has to pass the same
// two tests as in Act.
void CGUIMouseBehaviorGoto::ActOnMiniMap(const CGeoVector3& point, CGUISelection& selection) {
  if (selection.GetCount() != 0 && IsOwnFigureKind(selection)) SendGoto(selection, point);
}

// Common end of a click in the world and one on the minimap. The group is made first, and 0xFFFF
// means there is none: returning then keeps the effect, the sound and the acknowledgement from
// announcing an order that was not sent.
void CGUIMouseBehaviorGoto::SendGoto(CGUISelection& selection, const CGeoVector3& point) {
  const uint16_t group = GetSelectionCommandGroup(selection, &m_controls->GetSelectionTool());
  if (group == 0xFFFF) return;
  m_controls->GetVisualWorld().ShowGotoEffect(point);
  // Only the ground plane travels in the command: a point at x 12, y 3, z 40 is sent as the pair
  // 12 and 40, in a list of one.
  m_controls->GetCmdSender()->SendCmdGroupGoto(group, SLogPointList{SGdPoint2{point.x, point.z}}, 1, 1, 0);
  m_controls->PlayUISound("base/sound/07_ui/ui_goto.wav");
  m_controls->GetVisualWorld().PlayOrderAcknowledgement(IdsOf(selection), point, 1);
}

// ---- dialog -------------------------------------------------------------------------------

bool CGUIMouseBehaviorDialog::CanAct(CGUISelection& /*selection*/, std::string& cursor) {
  // The selection plays no part, so talking is offered with buildings or nothing selected as well.
  const CGdEntity* t = Target();
  if (t == nullptr || !t->HasAspect(kGdAspectTypeDialog) || !HasLocalPlayer()) return false;
  // Objects pass whether or not they count as alive, but a figure must be living. A dead figure is
  // turned down here and can still be taken by the loot behaviour further down the list.
  if (t->GetCategory() != kGdCategoryObject && !(t->GetCategory() == kGdCategoryFigure && t->IsAlive())) return false;
  if (m_controls->GetOrderChecks().CheckCmdTalkTo(LocalPlayerId(), t->GetId()) == 0) return false;
  cursor = "Dialog_Cursor";
  return true;
}

void CGUIMouseBehaviorDialog::Act(const CUIMouseEvent* /*e*/, CGUISelection& /*selection*/, int32_t /*repeat*/) {
  const CGdEntity* t = Target();
  if (t == nullptr || !t->HasAspect(kGdAspectTypeDialog) || !HasLocalPlayer()) return;
  if (m_controls->GetOrderChecks().CheckCmdTalkTo(LocalPlayerId(), t->GetId()) == 0) return;
  m_controls->PlayUISound("base/sound/07_ui/ui_dialog_goto.wav");
  m_controls->GetCmdSender()->SendCmdTalkTo(t->GetId());
}

// ---- work at a building ------------------------------------------------------------------

bool CGUIMouseBehaviorWorkAtBuilding::CanAct(CGUISelection& selection, std::string& cursor) {
  const CGdEntity* t = Target();
  if (t == nullptr || !IsOwnFigureKind(selection) || !selection.HasOwnWorker() ||
      t->GetCategory() != kGdCategoryBuilding) {
    return false;
  }
  // Asked before the cursor is named, so a refused building leaves the name as it was and the next
  // behaviour gets its turn.
  if (!m_controls->GetOrderChecks().CheckCmdGroupStartWorkAtBuilding(LocalPlayerId(), IdsOf(selection), t->GetId()))
    return false;
  cursor = "WorkAtBuilding_Cursor";
  return true;
}

void CGUIMouseBehaviorWorkAtBuilding::Act(const CUIMouseEvent* /*e*/, CGUISelection& selection, int32_t /*repeat*/) {
  const CGdEntity* t = Target();
  if (t == nullptr || !IsOwnFigureKind(selection) || !selection.HasOwnWorker() ||
      t->GetCategory() != kGdCategoryBuilding) {
    return;
  }
  m_controls->GetCmdSender()->SendCmdGroupStartWorkAtBuilding(selection.MakeCommandGroup(), t->GetId());
  m_controls->PlayUISound("base/sound/07_ui/ui_repair.wav");
}

// ---- attack -------------------------------------------------------------------------------

namespace {
// Accepts null so that the result of Target can be passed straight in. It judges the category
// alone; whose figure or building it is plays no part here.
bool IsAttackable(const CGdEntity* t) {
  return t != nullptr && (t->GetCategory() == kGdCategoryFigure || t->GetCategory() == kGdCategoryBuilding);
}
// The target holds the entity's id and also its ground position at this moment, taken as x and z.
CGdTarget TargetOf(const CGdEntity& t) {
  CGdTarget target;
  const CGeoVector3 p = PositionOf(t);
  target.InitEntity(t.GetCategory(), t.GetId(), p.x, p.z);
  return target;
}
}  // namespace

bool CGUIMouseBehaviorAttack::CanAct(CGUISelection& selection, std::string& cursor) {
  const CGdEntity* t = Target();
  if (!IsOwnFigureKind(selection) || !IsAttackable(t)) return false;
  const CGeoVector3 p = PositionOf(*t);
  // Bit 0x08 must be set in the fog flags at the target's position: flags of 0x18 pass, flags of
  // 0x10 do not. A target that fails is turned down before the order check is asked.
  if ((m_controls->GetVisualWorld().GetFogOfWarFlagsAt(p.x, p.z) & 0x08) == 0) return false;
  if (m_controls->GetOrderChecks().CheckCmdGroupAttack(IdsOf(selection), TargetOf(*t)) == 0) return false;
  cursor = "Attack_Possible_Cursor";
  return true;
}

void CGUIMouseBehaviorAttack::Act(const CUIMouseEvent* /*e*/, CGUISelection& selection, int32_t repeat) {
  const CGdEntity* t = Target();
  if (selection.GetCount() == 0 || !IsOwnFigureKind(selection) || !IsAttackable(t)) return;
  // As with goto, 0xFFFF means no group, and the method ends before any command or sound.
  const uint16_t group = GetSelectionCommandGroup(selection, &m_controls->GetSelectionTool());
  if (group == 0xFFFF) return;
  // The repeat count is cut to one byte, so only 0 to 255 arrive unchanged.
  m_controls->GetCmdSender()->SendCmdGroupAttack(group, TargetOf(*t), static_cast<uint8_t>(repeat));
  m_controls->PlayUISound("base/sound/07_ui/ui_attack_avatar.wav");
  m_controls->GetVisualWorld().PlayOrderAcknowledgement(IdsOf(selection), PositionOf(*t), 0);
}

// ---- mine ---------------------------------------------------------------------------------

bool CGUIMouseBehaviorMine::CanAct(CGUISelection& selection, std::string& cursor) {
  const CGdEntity* t = Target();
  // The collect check is left to Act. The cursor therefore tells that a worker is selected and a
  // resource is under it, not that the order will pass.
  if (t == nullptr || !IsOwnFigureKind(selection) || !selection.HasOwnWorker() ||
      t->GetCategory() != kGdCategoryObjectResource) {
    return false;
  }
  cursor = "Mining_Possible_Cursor";
  return true;
}

void CGUIMouseBehaviorMine::Act(const CUIMouseEvent* /*e*/, CGUISelection& selection, int32_t /*repeat*/) {
  const CGdEntity* t = Target();
  if (t == nullptr || !IsOwnFigureKind(selection) || t->GetCategory() != kGdCategoryObjectResource) return;
  if (m_controls->GetOrderChecks().CheckCmdGroupCollectResource(IdsOf(selection), t->GetId()) == 0) return;
  m_controls->GetCmdSender()->SendCmdGroupCollectResource(selection.MakeCommandGroup(), t->GetId());
  // The category test above is what makes this downcast valid. The command has already gone out,
  // so a good without a case is still collected, just with no sound.
  switch (static_cast<const CGdObjectResource*>(t)->GetGood()) {
    case 1:
      m_controls->PlayUISound("base/sound/07_ui/ui_get_stone.wav");
      break;
    case 4:
      m_controls->PlayUISound("base/sound/07_ui/ui_get_silver.wav");
      break;
    case 5:
      m_controls->PlayUISound("base/sound/07_ui/ui_get_verdin.wav");
      break;
    default:
      break;
  }
}

// ---- loot ---------------------------------------------------------------------------------

namespace {
// The counterpart of the dialog test: objects qualify, but a figure only once it is dead.
bool IsLootTarget(const CGdEntity* t) {
  return t != nullptr && t->HasAspect(kGdAspectTypeLoot) &&
         (t->GetCategory() == kGdCategoryObject || (t->GetCategory() == kGdCategoryFigure && !t->IsAlive()));
}
}  // namespace

bool CGUIMouseBehaviorLoot::CanAct(CGUISelection& selection, std::string& cursor) {
  const CGdEntity* t = Target();
  if (!IsLootTarget(t) || !HasLocalPlayer()) return false;
  // Looting does not need own figures. With any other selection the check gets an empty list of
  // ids instead of, say, the ids of selected buildings.
  const std::vector<uint32_t> ids = IsOwnFigureKind(selection) ? IdsOf(selection) : std::vector<uint32_t>{};
  // A refusal still names a cursor, so the player sees that there is loot out of reach, yet it
  // answers no and lets later behaviours act on the click.
  if (m_controls->GetOrderChecks().CheckCmdGroupLoot(LocalPlayerId(), ids, t->GetId()) == IGUIOrderChecks::kRefused) {
    cursor = "Looting_Not_Possible_Cursor";
    return false;
  }
  cursor = "Looting_Possible_Cursor";
  return true;
}

void CGUIMouseBehaviorLoot::Act(const CUIMouseEvent* /*e*/, CGUISelection& selection, int32_t /*repeat*/) {
  const CGdEntity* t = Target();
  if (t == nullptr || !t->HasAspect(kGdAspectTypeLoot) || !HasLocalPlayer()) return;
  const IGUIOrderChecks& checks = m_controls->GetOrderChecks();
  if (IsOwnFigureKind(selection)) {
    if (checks.CheckCmdGroupLoot(LocalPlayerId(), IdsOf(selection), t->GetId()) == IGUIOrderChecks::kRefused) return;
    m_controls->GetCmdSender()->SendCmdGroupLoot(selection.MakeCommandGroup(), t->GetId());
  } else {
    if (checks.CheckCmdGroupLoot(LocalPlayerId(), {}, t->GetId()) == IGUIOrderChecks::kRefused) return;
    CLogGroups* groups = m_controls->GetSession()->GetGroups();
    // The command needs a group number even with no own figures selected, so an empty group is set
    // through the session's groups, after a reset.
    groups->Reset();
    m_controls->GetCmdSender()->SendCmdGroupLoot(groups->SetGroupEntities({}), t->GetId());
  }
}

// ---- rally point --------------------------------------------------------------------------

namespace {
// Gives a building only when exactly one own building is selected, its reference still resolves to
// an entity and that entity has a rally point; otherwise null.
const CGdEntity* SingleRallyBuilding(CGUISelection& selection, const CGUIGameControls& controls) {
  if (selection.GetKind() != kGUIKindOwnBuilding || selection.GetCount() != 1) return nullptr;
  const CGdEntity* b = controls.GetSession()->GetGdMain()->GetIdAdministration().GetEntityByRef(
      *selection.Entities().begin());
  return b != nullptr && b->HasAspect(kGdAspectTypeRallyPoint) ? b : nullptr;
}
}  // namespace

// What lies under the cursor is not looked at. With such a building selected, this takes each
// click that the behaviours before it have refused.
bool CGUIMouseBehaviorRallyPoint::CanAct(CGUISelection& selection, std::string& /*cursor*/) {
  return SingleRallyBuilding(selection, *m_controls) != nullptr;
}

void CGUIMouseBehaviorRallyPoint::Act(const CUIMouseEvent* e, CGUISelection& selection, int32_t /*repeat*/) {
  // The test for an empty selection protects the use of the first entity below.
  if (selection.GetKind() != kGUIKindOwnBuilding || selection.GetCount() == 0) return;
  CGeoVector3 point;
  if (!m_controls->PickTerrain(e->GetX(), e->GetY(), point)) return;
  // Sent as 1 when either shift key is held and as 0 otherwise.
  const uint32_t shift = (e->GetModifiers() & kMouseShift) != 0 ? 1 : 0;
  m_controls->GetCmdSender()->SendCmdSetRallyPoint(selection.Entities().begin()->id, point.x, point.z, shift);
  m_controls->PlayUISound("base/sound/07_ui/ui_place_flag.wav");
}

// ---- lever --------------------------------------------------------------------------------

namespace {
// A missing target gives null, which leaves CanAct one pointer to test.
const CGdAspectLever* LeverOf(const CGdEntity* t) {
  return t != nullptr ? static_cast<const CGdAspectLever*>(t->GetAspect(kGdAspectTypeLever)) : nullptr;
}
}  // namespace

bool CGUIMouseBehaviorLever::CanAct(CGUISelection& selection, std::string& cursor) {
  const CGdEntity* t = Target();
  const CGdAspectLever* lever = LeverOf(t);
  // A lever that is not null proves that t is not null either, so t is used below without a test
  // of its own. Levers of type 2 are refused with no cursor, unlike disabled ones, which get the
  // disabled cursor.
  if (!IsOwnFigureKind(selection) || lever == nullptr || lever->GetLeverType() == 2) return false;
  // The order matters: the check is asked only for an enabled lever and with a local player
  // present.
  const bool ok = lever->IsEnabled() != 0 && HasLocalPlayer() &&
                  m_controls->GetOrderChecks().CheckCmdGroupSwitchLever(LocalPlayerId(), IdsOf(selection),
                                                                        t->GetId()) != IGUIOrderChecks::kRefused;
  cursor = ok ? "Lever_Enabled_Cursor" : "Lever_Disabled_Cursor";
  return ok;
}

void CGUIMouseBehaviorLever::Act(const CUIMouseEvent* e, CGUISelection& selection, int32_t /*repeat*/) {
  (void)e;
  std::string cursor;
  // Runs the whole question again and drops the cursor name. A yes also guarantees the target that
  // is dereferenced in the next step.
  if (!CanAct(selection, cursor)) return;
  m_controls->GetCmdSender()->SendCmdGroupSwitchLever(selection.MakeCommandGroup(), Target()->GetId());
  m_controls->PlayUISound("base/sound/07_ui/ui_lever.wav");
}

// ---- portal -------------------------------------------------------------------------------

bool CGUIMouseBehaviorPortal::CanAct(CGUISelection& selection, std::string& cursor) {
  const CGdEntity* t = Target();
  if (!IsOwnFigureKind(selection) || t == nullptr || !t->HasAspect(kGdAspectTypePortal)) return false;
  const auto* portal = static_cast<const CGdAspectPortal*>(t->GetAspect(kGdAspectTypePortal));
  // Either a refused walk or a disabled portal gives the disabled cursor and a no, so a later
  // behaviour such as goto can still take the click.
  const bool ok = m_controls->GetOrderChecks().CheckCmdGroupWalkToPortal(IdsOf(selection), t->GetId()) != 0 &&
                  portal->IsEnabled();
  cursor = ok ? "Portal_Enabled_Cursor" : "Portal_Disabled_Cursor";
  return ok;
}

void CGUIMouseBehaviorPortal::Act(const CUIMouseEvent* /*e*/, CGUISelection& selection, int32_t /*repeat*/) {
  const CGdEntity* t = Target();
  if (!IsOwnFigureKind(selection) || t == nullptr || !t->HasAspect(kGdAspectTypePortal)) return;
  if (m_controls->GetOrderChecks().CheckCmdGroupWalkToPortal(IdsOf(selection), t->GetId()) == 0) return;
  m_controls->GetCmdSender()->SendCmdGroupWalkToPortal(selection.MakeCommandGroup(), t->GetId());
}

// ---- merchant -----------------------------------------------------------------------------

namespace {
// No player, an entity that is not a CGdPlayerBase and a player without an avatar figure all come
// out as 0, since dynamic_cast turns null into null.
uint32_t AvatarOf(const CGdEntity* player) {
  const auto* p = dynamic_cast<const CGdPlayerBase*>(player);
  return p != nullptr ? p->GetAvatarFigure() : 0;
}
}  // namespace

// The order concerns the player's avatar, whatever is selected. A merchant that is a figure must
// be alive; one of another category skips that test.
bool CGUIMouseBehaviorMerchant::CanAct(CGUISelection& /*selection*/, std::string& cursor) {
  const CGdEntity* t = Target();
  if (t == nullptr || !t->HasAspect(kGdAspectTypeMerchant)) return false;
  if (t->GetCategory() == kGdCategoryFigure && !t->IsAlive()) return false;
  const uint32_t avatar = AvatarOf(m_controls->GetLocalPlayer());
  // The 0 is ruled out first, so the check never gets a list with a figure that does not exist.
  if (avatar == 0 || m_controls->GetOrderChecks().CheckCmdGroupWalkToMerchant({avatar}, t->GetId()) == 0) {
    return false;
  }
  cursor = "Merchant_Possible_Cursor";
  return true;
}

void CGUIMouseBehaviorMerchant::Act(const CUIMouseEvent* /*e*/, CGUISelection& selection, int32_t /*repeat*/) {
  std::string cursor;
  // A yes proves both a target and an avatar other than 0, which the steps below rely on.
  if (!CanAct(selection, cursor)) return;
  const uint32_t avatar = AvatarOf(m_controls->GetLocalPlayer());
  CLogGroups* groups = m_controls->GetSession()->GetGroups();
  groups->Reset();
  // The group holds the avatar alone, not the selected figures.
  const uint16_t group = groups->SetGroupEntities({avatar});
  m_controls->GetCmdSender()->SendCmdGroupWalkToMerchant(group, Target()->GetId());
}

// The order decides, because the first behaviour that can act wins. A living figure with a dialog
// is talked to rather than attacked when both are possible. Goto must stay last: it accepts any
// selection of own figures and would hide whatever came after it. The behaviours keep the bare
// controls pointer, so the controls must outlive the list.
std::vector<std::unique_ptr<CGUIMouseBehavior>> GUIMakeMouseBehaviors(CGUIGameControls* controls) {
  std::vector<std::unique_ptr<CGUIMouseBehavior>> list;
  list.push_back(std::make_unique<CGUIMouseBehaviorDialog>(controls));
  list.push_back(std::make_unique<CGUIMouseBehaviorWorkAtBuilding>(controls));
  list.push_back(std::make_unique<CGUIMouseBehaviorAttack>(controls));
  list.push_back(std::make_unique<CGUIMouseBehaviorMine>(controls));
  list.push_back(std::make_unique<CGUIMouseBehaviorLoot>(controls));
  list.push_back(std::make_unique<CGUIMouseBehaviorRallyPoint>(controls));
  list.push_back(std::make_unique<CGUIMouseBehaviorLever>(controls));
  list.push_back(std::make_unique<CGUIMouseBehaviorPortal>(controls));
  list.push_back(std::make_unique<CGUIMouseBehaviorMerchant>(controls));
  list.push_back(std::make_unique<CGUIMouseBehaviorGoto>(controls));
  return list;
}
