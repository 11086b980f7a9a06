/*
 * Shows one entity or a group as a square picture with a count in its corner and two thin bars
 * above. Setting entities stores their references, picks one member to stand for the group and
 * takes its picture from a data icon or from the portrait manager, then fills the bars. The
 * references are resolved again at each bar refresh, so the button holds no entity pointers. Each
 * broadcast refreshes the bars, while the frame update retries a portrait whose texture was not
 * yet valid. Picture and text calls are passed on to the icon label, so the children must exist
 * before these calls have any effect.
 */
#include "gui/GUIEntityGroupButton.h"

#include <algorithm>

#include "base/BaseFormat.h"
#include "dsp/DspTexture.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/aspect/GdAspectHeroFigure.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gui/GUIFigureStats.h"
#include "res/ResMain.h"
#include "res/ResUnitID.h"
#include "ui/UIDspDisplayServices.h"
#include "ui/UIFX.h"
#include "ui/UILabel.h"
#include "ui/UIProgressBar.h"

namespace {

constexpr uint32_t kGroupButtonWhite = 0xFFFFFFFF;
constexpr uint32_t kGroupButtonBlack = 0xFF000000;
constexpr float kGroupBarHeight = 2.0f;
// Hero positions 0 to 6 become party slots 1 to 7, because slot 0 is the avatar's.
constexpr uint32_t kGroupHeroSlots = 7;

// Gives null without an id administration, so callers must be ready for a reference that finds
// nothing.
CGdEntity* FindGroupEntity(const SGdEntityRef& ref) {
  const CGdIdAdministration* ids = GetGdIdAdministration();
  return ids ? ids->GetEntityByRef(ref) : nullptr;
}

const CResMain* GroupButtonData() { return CResMain::HasInstance() ? CResMain::Instance() : nullptr; }

// The portrait of a party slot (0 or more), else of the entity.
bool AskPortrait(IGUIPortraitManager* portraits, int32_t slot, const SGdEntityRef& entity, CDspTexture*& texture,
                 float uv[4]) {
  if (!portraits) return false;
  return slot >= 0 ? portraits->GetPartyPortrait(static_cast<uint32_t>(slot), texture, uv)
                   : portraits->GetEntityPortrait(entity, texture, uv);
}

}  // namespace

void GUIShowPortraitCell(CUIWidget& widget, CDspTexture* texture, const float uv[4]) {
  // Without a texture the widget keeps the picture it had.
  if (!texture) return;
  widget.SetTextureDirect(CUIDspDisplayServices::FromDsp(texture->GetHandle()), SUIRect{uv[0], uv[1], uv[2], uv[3]},
                          0);
}

CGUIEntityGroupButton::CGUIEntityGroupButton(const std::string& name, const std::u16string& text, const SUIRect& rect,
                                             CUIWidget* parent)
    : CUIButton(name, u"", rect, parent) {
  CreateChildren();
  SetText(text);
}

CGUIEntityGroupButton::CGUIEntityGroupButton(CUIWidget* parent, CXmlHandle& element) : CUIButton(parent, element) {
  // The layout's text and picture were read before the label existed: they
  // move to it.
  const std::u16string text = CUIButton::GetText();
  // While the base constructor runs, virtual calls still reach CUIButton's own versions, so
  // whatever the layout supplied sits on the button and not on the icon label. The name is copied
  // here because the base texture is removed before the label takes it over.
  const SUIStateTexture* read = GetStateTexture(0);
  const std::string image = read ? read->imageName : std::string();
  // The qualified call matters: the override would go to the label, which is still null, and the
  // button would keep a second copy of the text.
  CUIButton::SetText(u"");
  if (!image.empty()) CUIButton::RemoveTexture(0);
  CreateChildren();
  SetText(text);
  if (!image.empty()) SetTexture(image, 0);
}

void CGUIEntityGroupButton::CreateChildren() {
  SetFontColor(kGroupButtonWhite);
  m_barsBack = new CUILabel("gui_entity_group_bars_back", u"", SUIRect{}, nullptr);
  m_barsBack->SetBackgroundColor(kGroupButtonBlack);
  m_health = new CUIProgressBar("gui_entity_group_health", u"", SUIRect{}, nullptr);
  m_health->SetProgressBarColor(kHealthColor, 0);
  m_health->SetVisible(0);
  m_barsBack->AddChild(m_health);
  m_mana = new CUIProgressBar("gui_entity_group_mana", u"", SUIRect{}, nullptr);
  m_mana->SetProgressBarColor(kManaColor, 0);
  m_mana->SetVisible(0);
  // The mana bar gets a second region, index 1, for reserved mana; region 0 shows current mana. It
  // must exist before its colour is set on the next line.
  m_mana->AddRegion();
  m_mana->SetProgressBarColor(kReservedManaColor, 1);
  m_barsBack->AddChild(m_mana);
  AddChild(m_barsBack);
  m_icon = new CUILabel("gui_entity_group_icon", u"", SUIRect{}, nullptr);
  m_icon->SetTextAlignHoriz(kAlignRight, 0);
  m_icon->SetTextAlignVert(kAlignBottom, 0);
  m_icon->SetFontColor(kGroupButtonWhite);
  m_icon->SetFontOutlineColor(kGroupButtonBlack);
  AddChild(m_icon);
  LayoutChildren();
}

void CGUIEntityGroupButton::LayoutChildren() {
  // The icon is the last child made, so once it is set the bars and their backing exist too. A
  // resize that comes earlier does nothing here, and CreateChildren lays everything out at its
  // end.
  if (!m_icon) return;
  const float w = GetRect().Width(), h = GetRect().Height();
  // The picture is a square as wide as the button, set against the bottom, and the strip gets the
  // height left over. A 40 by 46 button has its icon from y 6 to 46 and a strip 6 high, with
  // health at 0 to 2 and mana at 2 to 4.
  m_icon->SetRect(SUIRect{0, h - w, w, h}, 0);
  m_barsBack->SetRect(SUIRect{0, 0, w, h - w}, 0);
  const float wb = m_barsBack->GetRect().Width();
  m_health->SetRect(SUIRect{0, 0, wb, kGroupBarHeight}, 0);
  m_mana->SetRect(SUIRect{0, kGroupBarHeight, wb, 2 * kGroupBarHeight}, 0);
  m_health->LayoutRegions();
  m_mana->LayoutRegions();
}

void CGUIEntityGroupButton::SetRect(const SUIRect& rect, int32_t notifyParent) {
  CUIButton::SetRect(rect, notifyParent);
  LayoutChildren();
}

void CGUIEntityGroupButton::SetTextureDirect(uint32_t texture, const SUIRect& textureRect, int32_t state) {
  if (!m_icon) return;
  m_icon->SetTextureDirect(texture, textureRect, state);
  ShowIconPicture();
}

void CGUIEntityGroupButton::SetTexture(const std::string& imageName, int32_t state) {
  if (!m_icon) return;
  m_icon->SetTexture(imageName, state);
  ShowIconPicture();
}

// A widget's picture is modulated by its background colour, and the icon
// label is made by code with a transparent one: with a picture it is drawn
// as it is (white); without one (or with a target the display could not
// make) the label draws no square at all.
void CGUIEntityGroupButton::ShowIconPicture() {
  const SUIStateTexture* picture = m_icon->GetStateTexture(0);
  m_icon->SetBackgroundColor(picture && picture->sourceRect.Width() > 0.0f ? kGroupButtonWhite : 0x00000000u);
}

void CGUIEntityGroupButton::SetTextA(const std::string& text) {
  if (m_icon) m_icon->SetTextA(text);
}

void CGUIEntityGroupButton::SetText(const std::u16string& text) {
  if (m_icon) m_icon->SetText(text);
}

std::u16string CGUIEntityGroupButton::GetText() const { return m_icon ? m_icon->GetText() : std::u16string(); }

CUIWidget* CGUIEntityGroupButton::GetWidgetAtPoint(SUIPoint p) {
  if (!IsVisibleInHierarchy() || !IsPointInside(p) || IsPointInInactiveArea(p, false)) return nullptr;
  return this;
}

CUIWidget* CGUIEntityGroupButton::GetEffectOwner() { return m_icon ? static_cast<CUIWidget*>(m_icon) : this; }

void CGUIEntityGroupButton::OnBroadcast(void* data) {
  UpdateBars();
  CUIButton::OnBroadcast(data);
}

// Two references match when category, subcategory and id all agree; the entity itself is not
// looked up, so one that has left the world still matches while it is listed.
bool CGUIEntityGroupButton::ContainsEntity(const SGdEntityRef& entity) const {
  return std::any_of(m_entities.begin(), m_entities.end(), [&](const SGdEntityRef& e) {
    return e.category == entity.category && e.subCategory == entity.subCategory && e.id == entity.id;
  });
}

void CGUIEntityGroupButton::SetEntity(const SGdEntityRef& entity, IGUIPortraitManager* portraits) {
  SetEntities({entity}, portraits);
}

void CGUIEntityGroupButton::ShowPortrait(IGUIPortraitManager* portraits, int32_t slot, const SGdEntityRef& entity) {
  // A new request cancels the earlier wait first, or a late portrait of the previous entity could
  // replace this one.
  m_waitingPortraits = nullptr;
  CDspTexture* texture = nullptr;
  float uv[4] = {};
  if (!AskPortrait(portraits, slot, entity, texture, uv)) return;
  GUIShowPortraitCell(*this, texture, uv);
  // The cell is already shown, but its texture is not valid yet, so the request is kept for Update
  // to ask again with the same slot and entity.
  if (texture && !texture->IsValid()) {
    m_waitingPortraits = portraits;
    m_waitingSlot = slot;
    m_waitingEntity = entity;
  }
}

void CGUIEntityGroupButton::Update() {
  CDspTexture* texture = nullptr;
  float uv[4] = {};
  // The portrait is requested anew and not remembered from the first try, since the manager may
  // answer with another texture. The wait ends only once a valid one has been shown.
  if (m_waitingPortraits && AskPortrait(m_waitingPortraits, m_waitingSlot, m_waitingEntity, texture, uv) && texture &&
      texture->IsValid()) {
    GUIShowPortraitCell(*this, texture, uv);
    m_waitingPortraits = nullptr;
  }
  CUIButton::Update();
  // A pulse started before the picture came gives back the colour it found
  // when it ends: once no effect runs, the colour follows the picture again.
  if (m_icon && m_icon->GetEffects().GetCount() == 0) ShowIconPicture();
}

void CGUIEntityGroupButton::SetEntities(const std::vector<SGdEntityRef>& entities, IGUIPortraitManager* portraits) {
  m_entities = entities;
  m_waitingPortraits = nullptr;
  // A single entity shows no number; three entities show "3", including those that cannot be
  // found.
  SetText(m_entities.size() > 1 ? FormatPositional(u"%1%", {static_cast<uint32_t>(m_entities.size())})
                                : std::u16string());
  // The avatar goes before heroes, heroes before NPCs, NPCs before RTS units.
  bool avatar = false;
  int32_t hero = -1;
  const CGdFigure* npc = nullptr;
  uint32_t npcUnit = 0;
  bool rts = false;
  uint32_t rtsUnit = 0;
  // The ranking holds whatever the list order: an avatar ends the search, and a hero found after
  // an NPC still wins because heroes are tested first below. Among several heroes or NPCs the last
  // one found is shown.
  for (const SGdEntityRef& ref : m_entities) {
    const auto* figure = dynamic_cast<const CGdFigure*>(FindGroupEntity(ref));
    if (!figure) continue;
    const uint32_t kind = figure->GetUnitKind();
    if (kind == CResUnitID::kKindAvatar) {
      avatar = true;
      break;
    }
    if (kind == CResUnitID::kKindHero) {
      const auto* aspect = static_cast<const CGdAspectHeroFigure*>(figure->GetAspect(kGdAspectTypeHeroFigure));
      if (aspect) hero = aspect->GetHeroPosition();
    } else if (kind == CResUnitID::kKindNPC && hero < 0) {
      npc = figure;
      npcUnit = figure->GetUnitId();
    } else if (kind == CResUnitID::kKindRTS && !npc) {
      rts = true;
      rtsUnit = figure->GetUnitId();
    }
  }
  const CResMain* data = GroupButtonData();
  if (avatar) {
    ShowPortrait(portraits, 0, {});
  } else if (hero >= 0) {
    // Position 6 asks for slot 7, the last one; a position of 7 or more asks for no portrait.
    if (static_cast<uint32_t>(hero) < kGroupHeroSlots) ShowPortrait(portraits, hero + 1, {});
  } else if (npc) {
    // An NPC with an icon in the game data uses it; with no data, no entry or an empty icon name,
    // the portrait manager is asked for a picture of this very figure, with slot -1 selecting the
    // entity request.
    const std::string icon = data && data->UnitExistsNPC(npcUnit) ? data->UnitGetNPC(npcUnit).GetIcon() : "";
    if (!icon.empty()) SetTexture(icon, 0);
    else ShowPortrait(portraits, -1, npc->GetRef());
  } else if (rts && data && data->UnitExistsRTS(rtsUnit)) {
    SetTexture(data->UnitGetRTS(rtsUnit).GetIcon(), 0);
  }
  UpdateBars();
}

void CGUIEntityGroupButton::ShowPartyMember(uint32_t slot, IGUIPortraitManager* portraits) {
  // With the list empty, the refresh below sums to zero and hides both bars, provided the strip is
  // visible.
  m_entities.clear();
  ShowPortrait(portraits, static_cast<int32_t>(slot), {});
  UpdateBars();
}

void CGUIEntityGroupButton::UpdateBars() {
  // A hidden strip skips the lookups and keeps its old values until a refresh finds it visible.
  if (!m_barsBack || !m_barsBack->IsVisibleInHierarchy()) return;
  float health = 0, healthMax = 0, mana = 0, manaMax = 0, reserved = 0;
  bool manaUser = false;
  for (const SGdEntityRef& ref : m_entities) {
    CGdEntity* entity = FindGroupEntity(ref);
    if (!entity) continue;
    if (const auto* figure = dynamic_cast<const CGdFigure*>(entity)) {
      health += GetEntityStat(kStatHealthCurrent, figure);
      healthMax += GetEntityStat(kStatHealthMax, figure);
      mana += GetEntityStat(kStatManaCurrent, figure);
      const float figureReserved = GetEntityStat(kStatManaReserved, figure);
      // Reserved mana is added to the maximum so that the bar spans both parts: a maximum of 80
      // with 20 reserved gives a range of 100, of which region 1 takes 20.
      manaMax += GetEntityStat(kStatManaMax, figure) + figureReserved;
      reserved += figureReserved;
      const auto* memory = static_cast<const CGdAspectSpellMemory*>(figure->GetAspect(kGdAspectTypeSpellMemory));
      // One caster is enough to show the mana bar for the whole group, though the sums include the
      // mana of non-casters too.
      if (memory && memory->IsCaster()) manaUser = true;
      continue;
    }
    // Entities that are not figures have their values read straight from the aspects. Their mana
    // counts in the sums but does not by itself make the mana bar appear.
    if (const auto* h = static_cast<const CGdAspectAttributesBase*>(entity->GetAspect(kGdAspectTypeHealth))) {
      health += h->GetCurrent();
      healthMax += h->GetMaximum();
    }
    if (const auto* m = static_cast<const CGdAspectAttributesBase*>(entity->GetAspect(kGdAspectTypeMana))) {
      mana += m->GetCurrent();
      manaMax += m->GetMaximum();
    }
  }
  // Totals and maxima are divided alike, so the proportions stay: 30 of 100 and 90 of 200 add up
  // to 120 of 300 and show as 60 of 150.
  if (m_entities.size() > 1) {
    // Entities that were not found still count: a lost one halves a pair.
    const auto n = static_cast<float>(m_entities.size());
    health /= n;
    healthMax /= n;
    mana /= n;
    manaMax /= n;
    reserved /= n;
  }
  m_health->SetVisible(health > 0 ? 1 : 0);
  // The range is set before the position, so the new value is placed against the new maximum.
  m_health->SetRange(0, healthMax);
  m_health->SetPos(health, 0);
  m_mana->SetVisible(mana > 0 && manaUser ? 1 : 0);
  m_mana->SetRange(0, manaMax);
  m_mana->SetPos(mana, 0);
  m_mana->SetPos(reserved, 1);
}
