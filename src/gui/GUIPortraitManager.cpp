/*
 * Hands out cells of shared render targets as portraits and redraws those marked dirty. A getter
 * finds or appends a record, sees to its target and returns texture and coordinates at once; the
 * drawing itself waits for RenderDirtyPortraits. Records are never removed or reordered, so a
 * record's index fixes its cell and its handle for good. Equipment changes and InvalidateAll only
 * set the dirty flag.
 */
#include "gui/GUIPortraitManager.h"

#include "dsp/DspTexture.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"
#include "gui/GUIHelpers.h"
#include "gui/GUIVisualWorld.h"
#include "rpg/RPGData.h"

namespace {

// Equipment containers of party slots 0 to 7.
constexpr uint32_t kPortraitFirstEquipment = 11;
constexpr uint32_t kPortraitLastEquipment = 18;
constexpr uint32_t kPortraitPartySlots = 8;
// Sampling of a portrait target: linear, clamped, a half-texel bias.
constexpr uint32_t kPortraitFilter = 2561, kPortraitLinear = 0x603;
constexpr uint32_t kPortraitAddress = 2565, kPortraitClamp = 0x502;
constexpr uint32_t kPortraitBias = 2570;

// Leaves race, avatar flag and hero position at their defaults; RenderParty sets what differs, so
// the avatar is drawn with the default race 1.
void FillPortraitFigure(const CRPGFigureBase& figure, IGUIPortraitRenderer::SFigure& out) {
  out.equipment = figure.GetEquipment().GetSlots(0, 9);
  out.head = figure.GetHead();
  out.female = figure.IsFemale();
}

}  // namespace

// With a null renderer the manager still hands out cells and clears dirty flags, but draws nothing
// into them.
std::unique_ptr<IGUIPortraitRenderer> IGUIVisualWorld::CreatePortraitRenderer() { return nullptr; }

// The data must outlive this object, because the destructor calls it to take the listener off.
CGUIPortraitManager::CGUIPortraitManager(CRPGData* data, std::unique_ptr<IGUIPortraitRenderer> renderer)
    : m_data(data), m_renderer(std::move(renderer)) {
  if (m_data) m_data->AddListener(this, kListenerTag);
}

CGUIPortraitManager::~CGUIPortraitManager() {
  m_targets.clear();
  m_renderer.reset();
  if (m_data) m_data->RemoveListener(this);
}

// Slot and name must both match: when another member takes the slot, the old record no longer fits
// and a new cell is made, while the old one is found again if that member returns. The pointer
// goes into m_portraits and is void after the next Create.
SGUIPortrait* CGUIPortraitManager::FindParty(uint32_t slot) {
  if (!m_data) return nullptr;
  const std::u16string name = GetPartyMemberName(slot, *m_data);
  for (SGUIPortrait& p : m_portraits)
    if (p.key == slot && p.name == name) return &p;
  return nullptr;
}

// The target is returned even when the display could not make it, so callers test IsValid; sampler
// states are set only on a valid handle.
std::unique_ptr<CDspTexture> CGUIPortraitManager::MakeTarget() {
  auto target = std::make_unique<CDspRendertargetTexture>(kTargetSize, kTargetSize, 2u, 64u);
  if (CDspBaseTextures* textures = CDspBaseTextures::Get(); textures && target->IsValid()) {
    textures->SetUseOwnSamplerStates(target->GetHandle(), true);
    textures->SetSamplerState(target->GetHandle(), kPortraitFilter, kPortraitLinear);
    textures->SetSamplerState(target->GetHandle(), kPortraitAddress, kPortraitClamp);
    textures->SetSamplerFloat(target->GetHandle(), kPortraitBias, -0.5f);
  }
  return target;
}

bool CGUIPortraitManager::EnsureTarget(const SGUIPortrait& portrait) {
  if (!portrait.target) return false;
  if (portrait.target->IsValid()) return true;
  if (!CDspBaseTextures::Get()) return false;
  // A target the display failed to make (before the device, or on a lost
  // one) shows as a blank quad: it is made once more, its portraits redrawn.
  for (auto& target : m_targets) {
    if (target.get() != portrait.target) continue;
    std::unique_ptr<CDspTexture> fresh = MakeTarget();
    if (!fresh->IsValid()) return false;
    // Up to sixteen portraits share the target by raw pointer, so all of them are moved to the new
    // one before the assignment below destroys the old. The caller's record is one of them and
    // changes here despite the const reference.
    for (SGUIPortrait& p : m_portraits) {
      if (p.target != target.get()) continue;
      p.target = fresh.get();
      p.dirty = 1;
    }
    target = std::move(fresh);
    return true;
  }
  return false;
}

// The new record's index n picks the cell, row by row. For n = 17 with one target, 16 < 18 adds a
// second; x is (17 % 4) * 128 = 128 and y is (4 % 4) * 128 = 0. The reference returned holds only
// until the next Create.
SGUIPortrait& CGUIPortraitManager::Create(uint32_t key) {
  const auto n = static_cast<uint32_t>(m_portraits.size());
  if (kPerTarget * m_targets.size() < n + 1) m_targets.push_back(MakeTarget());
  SGUIPortrait portrait;
  portrait.key = key;
  const float x = static_cast<float>((n % 4) * kCellSize), y = static_cast<float>(((n / 4) % 4) * kCellSize);
  const float size = static_cast<float>(kTargetSize), last = static_cast<float>(kCellSize - 1);
  // The coordinates stop at the cell's last texel: for x = 128 they run from 128 / 512 = 0.25 to
  // 255 / 512, not 256 / 512. The pixel rectangle below covers the full 128.
  portrait.uv[0] = x / size;
  portrait.uv[1] = (y + last) / size;
  portrait.uv[2] = (x + last) / size;
  portrait.uv[3] = y / size;
  portrait.pixels[0] = x;
  portrait.pixels[1] = y;
  portrait.pixels[2] = x + static_cast<float>(kCellSize);
  portrait.pixels[3] = y + static_cast<float>(kCellSize);
  portrait.target = m_targets.back().get();
  m_portraits.push_back(std::move(portrait));
  return m_portraits.back();
}

bool CGUIPortraitManager::GetPartyPortrait(uint32_t slot, CDspTexture*& texture, float uv[4]) {
  if (!m_data) return false;
  const SGUIPortrait* portrait = FindParty(slot);
  if (!portrait) {
    if (!HasPartyMember(slot, *m_data)) return false;
    SGUIPortrait& created = Create(slot);
    // FindParty compares the name too, so without this the next call would not find the record and
    // would use up another cell.
    created.name = GetPartyMemberName(slot, *m_data);
    portrait = &created;
  }
  // The result is ignored: the call still succeeds with a target that is not valid yet, and
  // RenderDirtyPortraits tries again.
  EnsureTarget(*portrait);
  texture = portrait->target;
  std::copy(portrait->uv, portrait->uv + 4, uv);
  return true;
}

// Goes through the other overload first so that the record exists; the first one created gives 1.
uint32_t CGUIPortraitManager::GetPartyPortrait(uint32_t slot) {
  CDspTexture* texture = nullptr;
  float uv[4];
  if (!GetPartyPortrait(slot, texture, uv)) return 0;
  const SGUIPortrait* portrait = FindParty(slot);
  return portrait ? static_cast<uint32_t>(portrait - m_portraits.data()) + 1 : 0;
}

bool CGUIPortraitManager::GetEntityPortrait(const SGdEntityRef& entity, CDspTexture*& texture, float uv[4]) {
  const SGUIPortrait* portrait = nullptr;
  for (const SGUIPortrait& p : m_portraits)
    if (p.key == SGUIPortrait::kEntityKey && p.entity.category == entity.category && p.entity.id == entity.id)
      portrait = &p;
  if (!portrait) {
    // The entity key 8 lies just past party slots 0 to 7, so FindParty cannot take this record for
    // a member's when asked for such a slot.
    SGUIPortrait& created = Create(SGUIPortrait::kEntityKey);
    created.entity = entity;
    portrait = &created;
  }
  EnsureTarget(*portrait);
  texture = portrait->target;
  std::copy(portrait->uv, portrait->uv + 4, uv);
  return true;
}

// Called only with a renderer set. Slot 0 is the avatar and the heroes follow one lower, so slot 3
// is hero position 2; a position without a hero draws nothing.
void CGUIPortraitManager::RenderParty(const SGUIPortrait& portrait) {
  if (!m_data || portrait.key >= kPortraitPartySlots) return;
  IGUIPortraitRenderer::SFigure figure;
  if (portrait.key == 0) {
    FillPortraitFigure(m_data->GetAvatar(), figure);
    figure.avatar = 1;
  } else {
    const auto position = static_cast<uint16_t>(portrait.key - 1);
    const CRPGHero* hero = m_data->HasHero(position) ? m_data->FindHero(position) : nullptr;
    if (!hero) return;
    FillPortraitFigure(*hero, figure);
    figure.race = hero->GetRace();
    figure.heroPosition = position;
  }
  const auto px = [&](int i) { return static_cast<int32_t>(portrait.pixels[i]); };
  m_renderer->RenderPortrait(portrait.target, figure, px(0), px(1), px(2) - px(0), px(3) - px(1));
}

void CGUIPortraitManager::RenderDirtyPortraits() {
  for (SGUIPortrait& portrait : m_portraits) {
    if (!portrait.dirty) continue;
    // With a display, kept dirty until there is a target to draw into.
    if (!EnsureTarget(portrait) && CDspBaseTextures::Get()) continue;
    if (m_renderer) {
      if (portrait.key == SGUIPortrait::kEntityKey) {
        const CGdIdAdministration* registry = GetGdIdAdministration();
        CGdEntity* entity = registry ? registry->GetEntityByRef(portrait.entity) : nullptr;
        const auto px = [&](int i) { return static_cast<int32_t>(portrait.pixels[i]); };
        if (entity) m_renderer->RenderEntityOnce(portrait.target, *entity, px(0), px(1), px(2) - px(0), px(3) - px(1));
      } else {
        RenderParty(portrait);
      }
    }
    // Cleared also when nothing could be drawn: the cell keeps its picture.
    portrait.dirty = 0;
  }
}

void CGUIPortraitManager::InvalidateAll() {
  for (SGUIPortrait& portrait : m_portraits) portrait.dirty = 1;
}

// Containers 11 to 18 map to slots 0 to 7, so 13 marks slot 2. A member whose portrait was not
// asked for yet has no record, and a new one starts dirty anyway.
void CGUIPortraitManager::OnSlotChanged(uint32_t container, uint16_t) {
  if (container < kPortraitFirstEquipment || container > kPortraitLastEquipment) return;
  if (SGUIPortrait* portrait = FindParty(container - kPortraitFirstEquipment)) portrait->dirty = 1;
}
