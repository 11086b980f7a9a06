/*
 * Turns figure and campaign events into changes of a CVisAvatarModel and of the animation system
 * held by the base class. Construction builds the model from the worn slots, mounts it if the
 * campaign data says so, and registers as a listener near its end. From then on equipment events
 * run through Wear, and mount events through OnMounted and OnDismounted. The campaign data is
 * looked up by owner id at each use rather than kept, so the handlers cope with an owner that has
 * gone. Accepted mount changes record their frame as a debounce and set m_skipSmoothing, which the
 * next position change of the figure uses up.
 */
#include "vis/figure/VisAvatar.h"

#include "gd/aspect/GdAspectHeroFigure.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/job/GdJob.h"
#include "res/ResUnitBase.h"
#include "rpg/RPGData.h"
#include "log/LogCmdSender.h"
#include "log/LogTypeBase.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisSettings.h"
#include "vis/base/VisWorld.h"
#include "vis/base/VisSupport.h"
#include "vis/base/VisTime.h"
#include "vis/figure/VisAvatarModel.h"
#include "vis/figure/VisFigureLinks.h"

namespace {

constexpr uint32_t kAvatarJobMelee = 8;
constexpr uint32_t kAvatarJobDie = 12;
constexpr uint8_t kAvatarCameraThirdPerson = 4;

}  // namespace

CVisAvatar::CVisAvatar(IDrwRenderScene* context, CGdFigure* figure) : CVisFigureBase(context, figure) {
  m_isAvatar = figure && figure->GetTask() == CGdFigure::kTaskAvatar ? 1 : 0;
  // A missing figure and a stored scale of 0 both count as 1, so the visual is then 1.05 in size;
  // a figure scaled 2 gets 2.1.
  const float scale = figure ? figure->GetScaling() : 0.0f;
  m_scale = 1.05f * (scale == 0.0f ? 1.0f : scale);
  m_hideWeaponsWhileCasting = 1;
  // The hero position kept here is what later equipment events are compared with and what finds
  // the hero's inventory.
  if (figure && !m_isAvatar) {
    const auto* aspect = static_cast<const CGdAspectHeroFigure*>(figure->GetAspect(kGdAspectTypeHeroFigure));
    if (aspect) m_heroId = aspect->GetHeroPosition();
  }
  // The model hangs its meshes below this node and enters the hand meshes in m_weaponNodes.
  m_model = std::make_unique<CVisAvatarModel>(figure ? GetFigureHead(*figure) : 0,
                                              figure ? CollectFigureEquipment(*figure) : TVisSlotMap{}, this,
                                              m_animation, m_teamColor, &m_weaponNodes, m_female);
  UpdatePlacement();
  // OwnerData() works from m_owner, so the id must be set before the first lookup.
  m_owner = figure ? figure->GetOwner() : 0;
  CRPGData* data = OwnerData();
  // Mounting switches the animation set, so it comes before the overlay values are read and before
  // the idle animation starts.
  if (data && m_isAvatar && data->IsMounted()) m_model->Mount(data, m_animation, data->GetMount(), m_female);
  ApplyOverlay(true);
  if (data) {
    if (m_isAvatar) {
      SetWeaponKind(GetWeaponKindOfEquipment(data->GetAvatar().GetEquipment()));
      VisFigureSetSoundSet(m_animation, m_female ? visavatar::kFemaleSounds : visavatar::kMaleSounds);
    } else if (const CRPGHero* hero = data->FindHero(m_heroId)) {
      SetWeaponKind(GetWeaponKindOfEquipment(hero->GetEquipment()));
      if (const CResUnitBase* record = GetUnitRecord(*figure)) VisFigureSetSoundSet(m_animation, record->GetSoundSet());
    }
  }
  // PlayIdle passes on the weapon kind, which therefore has to be settled above.
  PlayIdle();
  if (data) data->AddListener(this, kListenerTag);
  if (figure) SyncJob(figure);
}

CVisAvatar::~CVisAvatar() {
  // Unregistering comes first, so no campaign event can reach a visual whose model is already
  // gone.
  if (CRPGData* data = OwnerData()) data->RemoveListener(this);
  // The model's nodes hang below this visual: they go before the node tree.
  m_model.reset();
}

// Null without an owner id, without the id administration, for an unknown player, or when the
// player's data is not a CRPGData. Callers test the result each time.
CRPGData* CVisAvatar::OwnerData() const {
  CGdPlayerBase* player = m_owner && GetGdIdAdministration() ? GdGetPlayerById(m_owner) : nullptr;
  return player ? dynamic_cast<CRPGData*>(player->GetRPGData()) : nullptr;
}

const CRPGInventoryBase* CVisAvatar::Equipment(CRPGData& data) const {
  if (m_isAvatar) return &data.GetAvatar().GetEquipment();
  const CRPGHero* hero = data.FindHero(m_heroId);
  return hero ? &hero->GetEquipment() : nullptr;
}

void CVisAvatar::ApplyOverlay(bool bone) {
  SetOverlayOffset(VisFigureOverlayOffset(m_animation));
  if (bone) SetOverlayBone(VisFigureOverlayBone(m_animation));
}

void CVisAvatar::PlayIdle() {
  SVisFigurePlay play;
  play.weaponKind = GetWeaponKind();
  play.attitude = GetAttitude();
  VisFigurePlay(m_animation, play);
}

void CVisAvatar::StartEffect(const char* file) {
  SVisFigureEffect effect;
  effect.file = file;
  effect.source = this;
  effect.target = this;
  VisStartFigureEffect(GetContext(), effect);
}

uint64_t CVisAvatar::FrameNow() const {
  const CVisTime* time = VisTimeOf(GetContext());
  return time ? time->GetFrameCount() : 0;
}

// A change in frame 100 blocks further ones in frames 100 to 109; frame 110 is accepted. Until the
// first change nothing is blocked, even in the first ten frames.
bool CVisAvatar::MountChangeTooRecent() const {
  return m_mountChanged && FrameNow() - m_mountChangeFrame < visavatar::kMountDebounceFrames;
}

bool CVisAvatar::Update(CDspView* view) {
  const IVisWorld* world = VisWorldOf(GetContext());
  const CLogTypeBase* session = world ? world->GetLogType() : nullptr;
  const CLogCmdSender* sender = session ? session->GetCmdSender() : nullptr;
  const CGdEntity* local = sender ? sender->GetLocalPlayer() : nullptr;
  // Evaluated on each update, so a switch of the camera kind takes effect while the game runs.
  // Avatars of other players are left alone.
  if (m_isAvatar && m_figure && local && local->GetId() == m_figure->GetOwner())
    HideOverlays(VisSettingsOf(GetContext()).cameraKind == kAvatarCameraThirdPerson ? 1 : 0);
  return CVisFigureBase::Update(view);
}

void CVisAvatar::OnVisPositionChanged(CGdEntityPositioned* entity, const CGeoVector3& old) {
  CVisFigureBase::OnVisPositionChanged(entity, old);
  // Moves of other entities leave the flag standing; it waits for this figure's own next position
  // change.
  if (!m_skipSmoothing || entity != m_figure) return;
  // The step aside of a mount change is shown at once, not slid.
  m_skipSmoothing = false;
  TakeOverCurrentState();
  PlaceAtPrevious();
}

bool CVisAvatar::IsShownRiding() const { return m_isAvatar && m_model->IsRiding(); }

void CVisAvatar::OnFigureDied(CGdFigure* figure, uint32_t) {
  if (figure != m_figure) return;
  DeleteHealthBar();
  CRPGData* data = OwnerData();
  // Goes straight to the model, so the debounce neither blocks this dismount nor is restarted by
  // it.
  if (m_isAvatar && data && m_model->IsRiding()) m_model->Dismount(data, m_animation);
}

void CVisAvatar::OnJobChainChanged(CGdFigure* figure) {
  if (figure == m_figure && !m_weaponsSheathed) {
    const CGdJob* job = visfigure::CurrentJob(figure);
    CRPGData* data = OwnerData();
    const CRPGInventoryBase* equipment = data ? Equipment(*data) : nullptr;
    // Types 5 and 28 ask for mode 3, other jobs for mode 2. These are job types, not the animation
    // job codes that Wear compares. The mode is set before the base class handles the change, so
    // the new weapon kind is in place by then.
    if (job && equipment) m_model->SetWeaponMode(*this, *equipment, job->GetType() == 5 || job->GetType() == 28 ? 3 : 2);
  }
  CVisFigureBase::OnJobChainChanged(figure);
}

void CVisAvatar::OnFigurePlaced(CGdFigure* figure, uint32_t, uint32_t value2) {
  if (figure == m_figure && value2 != 0) StartEffect(kVisSpawnEffect);
}

void CVisAvatar::OnAvatarLevelUp(uint16_t) { StartEffect(visavatar::kLevelUpEffect); }

void CVisAvatar::EquipmentChanged(uint16_t slot, CRPGData& data, uint32_t female) {
  if (const CRPGInventoryBase* equipment = Equipment(data)) Wear(*equipment, {slot}, female);
}

// The order matters: the meshes are replaced first, then the weapon kind is compared, then the
// hands are shown or hidden.
void CVisAvatar::Wear(const CRPGInventoryBase& equipment, std::initializer_list<uint16_t> slots, uint32_t female) {
  for (const uint16_t slot : slots)
    m_model->UpdateSlot(slot, equipment, m_animation, &m_weaponNodes, m_teamColor, female);
  const uint8_t kind = GetWeaponKindOfEquipment(equipment);
  // The current job's animation is restarted when the kind differs; swapping one weapon for
  // another of the same kind lets it run on.
  if (kind != GetWeaponKind()) {
    SetWeaponKind(kind);
    PlayJob(m_animationJob, m_lastJobType);
  }
  // The nodes may be new at this point, so the mode has to be applied again. Sheathed weapons are
  // left as they are.
  if (!m_weaponsSheathed) m_model->SetWeaponMode(*this, equipment, m_animationJob == kAvatarJobMelee ? 3 : 2);
}

void CVisAvatar::TakeOverEquipment(const CVisAvatar& source) {
  CRPGData* data = source.OwnerData();
  // The items are the source's, but the sex passed on is this visual's own, so the armour is shown
  // in the cut that fits this body.
  const CRPGInventoryBase* equipment = data ? source.Equipment(*data) : nullptr;
  // The helmet, the hands and the armour: the slots the model shows.
  if (equipment) Wear(*equipment, {1, 5, 6, 7}, m_female);
}

void CVisAvatar::OnAvatarEquipmentChanged(uint16_t slot, CRPGData& data) {
  if (m_isAvatar) EquipmentChanged(slot, data, data.GetAvatar().IsFemale());
}

void CVisAvatar::OnEquipmentChanged(uint16_t heroPosition, uint16_t slot, CRPGData& data) {
  if (m_isAvatar || heroPosition != m_heroId) return;
  if (const CRPGHero* hero = data.FindHero(m_heroId)) EquipmentChanged(slot, data, hero->IsFemale());
}

void CVisAvatar::OnMounted(CRPGData& data, uint32_t item) {
  // A refused event does not touch m_mountChangeFrame, so repeated events cannot stretch the
  // ten-frame window.
  if (!m_isAvatar || m_model->IsRiding() || MountChangeTooRecent()) return;
  // The flag and the step aside are the mount command's, on every peer.
  // The figure's own sex picks the mount entry, as when it is built riding:
  // a fixed 0 seated a female avatar on the male entry.
  m_model->Mount(&data, m_animation, item, m_female);
  SetOverlayOffset(VisFigureOverlayOffset(m_animation));
  if (m_animationJob == 12 || m_animationJob == 13) SetOverlayBone(VisFigureOverlayBone(m_animation));
  PlayIdle();
  m_skipSmoothing = true;
  VisFigureAnimationUpdate(m_animation, CGeoVector3(), 0.0f, true);
  m_mountChanged = true;
  m_mountChangeFrame = FrameNow();
}

void CVisAvatar::OnDismounted(CRPGData& data) {
  // Effects the scripts started on the player's avatar end with the ride.
  if (CVisManager* manager = VisServicesOf(GetContext())) manager->RemoveNamedEffects(CVisAvatarModel::kPlayerAvatarTag);
  // This and the removal of effects above stand before the check, so they also happen for heroes
  // and for events the debounce refuses.
  StartIdleAnimation();
  if (!m_isAvatar || MountChangeTooRecent()) return;
  m_model->Dismount(&data, m_animation);
  ApplyOverlay(true);
  // A dead avatar must not come off its mount into an idle pose. It gets the die job with a window
  // of a single step, from the current step to the next.
  if (m_figure && !m_figure->IsAlive()) {
    SVisFigurePlay play;
    play.style = kVisStyleVariantRange;
    play.weaponKind = GetWeaponKind();
    play.attitude = GetAttitude();
    play.job = kAvatarJobDie;
    play.startStep = CurrentStep();
    play.endStep = CurrentStep() + 1;
    VisFigurePlay(m_animation, play);
  } else {
    PlayIdle();
  }
  VisFigureAnimationUpdate(m_animation, CGeoVector3(), 0.0f, true);
  m_skipSmoothing = true;
  if (m_lastJobType != kGdJobGoto) StartIdleAnimation();
  StartMoveAnimation();
  VisFigureAnimationUpdate(m_animation, CGeoVector3(), 0.0f, true);
  m_mountChanged = true;
  m_mountChangeFrame = FrameNow();
}
