/*
 * Fills the detail view while exactly one figure is selected. The constructor builds the widgets
 * under the owner's preview widget; Show stores the figure's reference and reveals the parts that
 * apply, OnStep refreshes their values, and Hide turns them off again. GetFigure resolves the
 * reference anew on each use, so the update methods simply return once the figure is gone.
 * UpdateBuffs records in each slot the spell id that OnBuffClick later reads to find the pet to
 * dismiss.
 */
#include "gui/GUIDetailView_Figure.h"

#include <cmath>

#include "base/BaseFormat.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectMana.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/spell/GdSpellCreatePet.h"
#include "gui/GUIDetailView.h"
#include "gui/GUIEntityPreviewWidget.h"
#include "gui/GUIEntityTexts.h"
#include "gui/GUIEntityTooltips.h"
#include "gui/GUIEvents.h"
#include "gui/GUIFigureStats.h"
#include "gui/GUIHelpers.h"
#include "gui/GUILocalization.h"
#include "gui/GUISelection.h"
#include "log/LogCmdSender.h"
#include "res/ResMain.h"
#include "res/ResSpell.h"
#include "rpg/RPGData.h"
#include "ui/BaseDelegate.h"
#include "ui/UIButton.h"
#include "ui/UIEvent.h"
#include "ui/UILabelExt.h"
#include "ui/UIProgressBar.h"
#include "ui/UIScreenLayout.h"
#include "ui/UIWidgetRecords.h"

namespace {

using FigurePanelMouse = CBaseDelegateImpl2<CGUIDetailView_Figure, CUIWidget*, const CUIMouseEvent*>;

// The wide value does not follow from the normal one by a fixed factor, so callers give both: 156
// becomes 117 as a bar width but 110 as the hostile column's x. Only horizontal measures go
// through here.
float FigurePanelX(float normal, float wide) { return UIIsWideScreen() ? wide : normal; }

// The mouse passes through every widget of this panel but the name label
// and the buff icons.
template <class T>
T* FigurePanelWidget(const char* name, float x, float y, float w, float h, CUIWidget* parent,
                     const char* texture = nullptr) {
  T* widget = new T(name, u"", SUIRect{x, y, x + w, y + h}, parent);
  widget->SetVisible(0);
  widget->AddInactiveArea({0, 0, w, h});
  if (texture) {
    widget->SetTexture(texture, 0);
    widget->SetBackgroundColor(0xFFFFFFFF);
  }
  return widget;
}

const CResSpell* FigurePanelSpell(uint32_t id) {
  const CResMain* data = CResMain::HasInstance() ? CResMain::Instance() : nullptr;
  return data && data->SpellExists(id) ? &data->SpellGet(id) : nullptr;
}

}  // namespace

CGUIDetailView_Figure::CGUIDetailView_Figure(CGUIDetailView* owner) : CGUIDetailView_Base(owner) {
  CUIWidget* preview = owner->GetPreviewWidget();
  const float wide = FigurePanelX(185, 139);
  m_healthManaBack = FigurePanelWidget<CUIWidget>("gui_detail_view_health_mana_back", 0, 0, wide, 13, preview,
                                                  "base/gfx/ui/detail_view/detail_health_avatar_back.tga");
  m_healthBar = FigurePanelWidget<CUIProgressBar>("gui_detail_view_figure_health_bar", 14, 3, FigurePanelX(156, 117), 3,
                                                  m_healthManaBack);
  m_healthBar->SetBackgroundColor(0xFF000000);
  m_healthBar->SetProgressBarColor(0xFF00FF00, 0);
  m_manaBar = FigurePanelWidget<CUIProgressBar>("gui_detail_view_figure_mana_bar", 14, 7, FigurePanelX(156, 117), 3,
                                                m_healthManaBack);
  m_manaBar->SetBackgroundColor(0xFF000000);
  // Region 0 shows the current mana and region 1 the reserved part. The second region has to exist
  // before its colour is set below and before UpdateMana writes its position.
  if (m_manaBar->GetRegionCount() < 2) m_manaBar->AddRegion();
  m_manaBar->SetProgressBarColor(0xFF0081FF, 0);
  m_manaBar->SetProgressBarColor(0xFFA5A5FF, 1);
  m_xpBack = FigurePanelWidget<CUIWidget>("gui_detail_view_xp_back", 0, 156, wide, 29, preview,
                                          "base/gfx/ui/detail_view/detail_xp_back_up.tga");
  m_xpBar = FigurePanelWidget<CUIProgressBar>("gui_detail_view_figure_xp_bar", 8, 21, FigurePanelX(168, 126), 3,
                                              m_xpBack);
  m_xpBar->SetBackgroundColor(0x00000000);
  m_xpBar->SetProgressBarColor(0xFFAF59FF, 0);
  m_nameLabel = new CUILabelExt("gui_detail_view_figure_name_label_ext", u"", SUIRect{0, 14, wide, 34}, preview);
  m_nameLabel->SetVisible(0);
  m_nameLabel->SetBackgroundColor(0x00000000);
  m_nameLabel->SetFontOutlineColor(0xFF000000);
  m_nameLabel->SetFontByName("Medium");
  CreateBuffColumn(m_friendly, 2);
  CreateBuffColumn(m_hostile, FigurePanelX(156, 110));
}

// Stacks the slots downwards, each 27 high in steps of 29. The last one (i = 3) spans 126 to 153
// and so ends just above the experience back, which starts at 156.
void CGUIDetailView_Figure::CreateBuffColumn(std::vector<SBuffSlot>& column, float x) {
  CUIWidget* preview = m_owner->GetPreviewWidget();
  const float width = FigurePanelX(27, 20.25f);
  for (uint32_t i = 0; i < kBuffSlots; ++i) {
    auto* back = new CUIWidget("gui_detailview_buff_back_widget", u"",
                               SUIRect{x, 39.0f + 29.0f * i, x + width, 66.0f + 29.0f * i}, preview);
    back->SetVisible(0);
    back->SetTexture("base/gfx/ui/detail_view/detail_spell_back.tga", 0);
    back->SetBackgroundColor(0xFFFFFFFF);
    auto* icon = new CUIButton("gui_detailview_buff_icon_btn", u"", SUIRect{1, 1, 1 + FigurePanelX(25, 18.75f), 26}, back);
    icon->SetBackgroundColor(0xFFFFFFFF);
    icon->SetTooltipDelay(0);
    // Both columns share this handler, which tells the slots apart by the sending icon. It
    // searches the friendly column only, so a click on a hostile icon has no effect.
    icon->SetRecord<kRecClick>(FigurePanelMouse(this, &CGUIDetailView_Figure::OnBuffClick));
    column.push_back({back, icon, 0});
  }
}

// An id of 0 stands for no figure. Null also comes back when the lookup finds nothing or finds
// another kind of entity, so callers test the result on each use.
CGdFigure* CGUIDetailView_Figure::GetFigure() const {
  const CGdIdAdministration* ids = m_figure.id ? GetGdIdAdministration() : nullptr;
  return ids ? dynamic_cast<CGdFigure*>(ids->GetEntityByRef(m_figure)) : nullptr;
}

bool CGUIDetailView_Figure::IsLocalAvatar(const CGdFigure& figure) const {
  const CGdPlayerBase* player = m_owner->GetLocalPlayer();
  return player && player->GetAvatarFigure() == figure.GetId();
}

bool CGUIDetailView_Figure::Show(const CGUISelection& active, const CGUISelection& remainder) {
  if (active.GetCount() != 1 || remainder.GetCount() != 0) return false;
  const SGdEntityRef ref = *active.Entities().begin();
  if (ref.category != kGdCategoryFigure || !m_owner->GetLocalPlayer()) return false;
  // GetFigure reads m_figure, so the reference is stored before the lookup and reset when nothing
  // is found.
  m_figure = ref;
  CGdFigure* figure = GetFigure();
  if (!figure) {
    m_figure = SGdEntityRef{};
    return false;
  }
  CGUIEntityPreviewWidget* preview = m_owner->GetPreviewWidget();
  preview->SetVisible(1);
  preview->SetEntity(ref, 1);
  UpdatePreviewState();
  m_nameLabel->SetVisible(1);
  UpdateName();
  // Order matters: ShowBuffs turns on all eight backs and UpdateBuffs then hides the ones without
  // a spell. The other way round, empty frames would stay visible.
  ShowBuffs(true);
  UpdateBuffs();
  if (figure->GetAspectHealth()) {
    m_healthManaBack->SetVisible(1);
    m_healthBar->SetVisible(1);
    UpdateHealth();
  }
  const auto* memory = dynamic_cast<const CGdAspectSpellMemory*>(figure->GetAspect(kGdAspectTypeSpellMemory));
  // A mana pool alone is not enough: the spell memory must also mark the figure as a caster. The
  // shared back is switched on again because a figure without a health aspect skipped the block
  // above.
  if (memory && memory->IsCaster() && figure->GetAspectMana()) {
    m_healthManaBack->SetVisible(1);
    m_manaBar->SetVisible(1);
    UpdateMana();
  }
  if (IsLocalAvatar(*figure)) {
    ShowExperience(true);
    UpdateExperience();
  } else {
    ShowExperience(false);
  }
  return true;
}

void CGUIDetailView_Figure::UpdatePreviewState() {
  const CGdFigure* figure = GetFigure();
  if (!figure) return;
  CGUIEntityPreviewWidget* preview = m_owner->GetPreviewWidget();
  preview->SetBackgroundColor(figure->IsAlive() ? kLivingBackground : kDeadBackground);
  preview->SetFrozen(figure->IsAlive() ? 0 : 1);
}

// The bar updates write values and leave visibility to Show and Hide, so they also run for hidden
// bars. UpdateBuffs differs: it shows and hides slots as spells come and go.
void CGUIDetailView_Figure::OnStep(uint32_t /*step*/) {
  if (!GetFigure()) return;
  UpdateHealth();
  UpdateMana();
  UpdateExperience();
  UpdateName();
  UpdateBuffs();
  UpdatePreviewState();
}

void CGUIDetailView_Figure::Hide() {
  for (CUIWidget* w : {m_healthManaBack, static_cast<CUIWidget*>(m_healthBar), static_cast<CUIWidget*>(m_manaBar),
                       static_cast<CUIWidget*>(m_nameLabel)}) {
    w->SetVisible(0);
  }
  ShowExperience(false);
  ShowBuffs(false);
  CGUIEntityPreviewWidget* preview = m_owner->GetPreviewWidget();
  preview->Clear();
  // The preview widget belongs to the owner, so the dead background is undone here and does not
  // carry over to what is shown next.
  preview->SetBackgroundColor(kLivingBackground);
  preview->SetVisible(0);
}

void CGUIDetailView_Figure::ShowExperience(bool show) {
  m_xpBack->SetVisible(show ? 1 : 0);
  m_xpBar->SetVisible(show ? 1 : 0);
}

void CGUIDetailView_Figure::ShowBuffs(bool show) {
  for (std::vector<SBuffSlot>* column : {&m_friendly, &m_hostile}) {
    for (SBuffSlot& slot : *column) slot.back->SetVisible(show ? 1 : 0);
  }
}

void CGUIDetailView_Figure::UpdateHealth() {
  const CGdFigure* figure = GetFigure();
  if (!figure) return;
  const float current = GetFigureHealth(figure);
  const float maximum = GetFigureHealthMax(figure);
  m_healthBar->SetRange(0.0f, maximum);
  m_healthBar->SetPos(current, 0);
  m_healthBar->SetProgressBarColor(GetHealthColor(current, maximum), 0);
}

void CGUIDetailView_Figure::UpdateMana() {
  const CGdFigure* figure = GetFigure();
  if (!figure) return;
  // Current and reserved mana share one range from 0 to the maximum, so both regions have the same
  // scale.
  m_manaBar->SetRange(0.0f, GetFigureManaMax(figure, 1));
  m_manaBar->SetPos(GetFigureMana(figure), 0);
  m_manaBar->SetPos(GetEntityStat(kStatManaReserved, figure), 1);
}

// The experience comes from the local player's RPG data and not from the figure, so any figure but
// the local avatar is turned away: its level would be set against someone else's points.
void CGUIDetailView_Figure::UpdateExperience() {
  const CGdFigure* figure = GetFigure();
  const CGdPlayerBase* player = m_owner->GetLocalPlayer();
  const CResMain* data = CResMain::HasInstance() ? CResMain::Instance() : nullptr;
  if (!figure || !player || !data || !IsLocalAvatar(*figure)) return;
  const auto* rpg = dynamic_cast<const CRPGData*>(player->GetRPGData());
  if (!rpg) return;
  const uint16_t level = figure->GetLevel();
  const uint16_t next = static_cast<uint16_t>(level + 1);
  // At the table's last level there is no next threshold: the bar stays full.
  if (!data->XPTableExists(level) || !data->XPTableExists(next)) {
    m_xpBar->SetRange(0.0f, 100.0f);
    m_xpBar->SetPos(100.0f, 0);
    return;
  }
  // Progress is counted from the current level's threshold, not from zero. With thresholds of 1000
  // and 3000 and 1500 points, low is 1000, span 2000 and done 500, so the bar stands at 25 of 100.
  // Equal thresholds give a span of 0, and the bar is set to 0 instead of dividing by it.
  const uint32_t low = data->XPTableGet(level).GetExperience();
  const uint32_t span = data->XPTableGet(next).GetExperience() - low;
  const uint32_t done = rpg->GetAvatar().GetXP() - low;
  m_xpBar->SetRange(0.0f, 100.0f);
  m_xpBar->SetPos(span > 0 ? static_cast<float>(done) / static_cast<float>(span) * 100.0f : 0.0f, 0);
}

std::u16string CGUIDetailView_Figure::BuildNameText(const std::u16string& name, uint8_t relation, bool alive,
                                                    uint16_t level) {
  std::u16string paragraph;
  // The relation is tested before life, so a neutral figure shows its bare name even when dead.
  // For the others the brackets hold the level while alive, as in Ork (5), and the localized dead
  // mark in its place afterwards.
  if (relation == 0) {
    paragraph = FormatPositional(u"<p style=\"text-align:center><span style=\"color:ffffffff\">%1%</span></p>", {name});
  } else if (alive) {
    paragraph = FormatPositional(
        u"<p style=\"text-align:center><span style=\"color:ffffffff\">%1% (%2%)</span></p>", {name, level});
  } else {
    paragraph = FormatPositional(u"<p style=\"text-align:center><span style=\"color:ffffffff\">%1% (%2%)</span></p>",
                                 {name, GetLocalizedText("DVTTFigureDead")});
  }
  return u"<body bgcolor=\"#888888\">" + paragraph + u"</body>";
}

void CGUIDetailView_Figure::UpdateName() {
  const CGdFigure* figure = GetFigure();
  const CGdPlayerBase* player = m_owner->GetLocalPlayer();
  const CGdIdAdministration* ids = GetGdIdAdministration();
  if (!figure || !player || !ids) return;
  const auto* owner = dynamic_cast<const CGdPlayerBase*>(ids->GetEntity(figure->GetOwner()));
  const uint8_t relation = ids->GetTeamManager()->GetRelation(player->GetTeam(), figure->GetTeam());
  m_nameLabel->SetText(BuildNameText(GetEntityDisplayName(figure, owner), relation, figure->IsAlive(), figure->GetLevel()));
}

// Spells without bit 0 in their cast flags are not listed; of the rest, kind 2 goes to the
// friendly column, kind 1 to the hostile one, and other kinds to neither. Each column follows the
// order of the figure's spell list and drops what exceeds its four slots: of six friendly spells
// the last two are not shown.
void CGUIDetailView_Figure::UpdateBuffs() {
  const CGdFigure* figure = GetFigure();
  if (!figure) return;
  std::vector<const CResSpell*> friendly;
  std::vector<const CResSpell*> hostile;
  for (const SGdSpellEntry& entry : figure->GetSpellList()) {
    const CResSpell* spell = FigurePanelSpell(entry.spellId);
    if (!spell || (spell->GetCastFlags() & 0x01) == 0) continue;
    if (spell->GetKind() == 2) friendly.push_back(spell);
    if (spell->GetKind() == 1) hostile.push_back(spell);
  }
  const auto fill = [](std::vector<SBuffSlot>& column, const std::vector<const CResSpell*>& spells) {
    for (size_t i = 0; i < column.size(); ++i) {
      SBuffSlot& slot = column[i];
      const bool filled = i < spells.size();
      slot.back->SetVisible(filled ? 1 : 0);
      // An empty slot gets id 0, which OnBuffClick skips. Slots are refilled from the top each
      // time, so when the first of three spells ends, the other two move up.
      slot.spellId = filled ? spells[i]->GetID() : 0;
      if (!filled) continue;
      slot.icon->SetTexture(spells[i]->GetInternalName(), 0);
      slot.icon->SetTooltipText(spells[i]->GetName());
    }
  };
  fill(m_friendly, friendly);
  fill(m_hostile, hostile);
}

void CGUIDetailView_Figure::OnBuffClick(CUIWidget* sender, const CUIMouseEvent* /*e*/) {
  const CGdFigure* figure = GetFigure();
  const CGdPlayerBase* player = m_owner->GetLocalPlayer();
  CLogCmdSender* commands = m_owner->GetCmdSender();
  const CGdIdAdministration* ids = GetGdIdAdministration();
  if (!figure || !player || !commands || !ids || figure->GetOwner() != player->GetId()) return;
  for (const SBuffSlot& slot : m_friendly) {
    if (slot.icon != sender || slot.spellId == 0) continue;
    const CResSpell* spell = FigurePanelSpell(slot.spellId);
    // Bits 1 and 2 mark the spells that summon a pet.
    if (!spell || (spell->GetCastFlags() & 0x06) == 0) return;
    // The slot knows the spell id but not the running spell, so the figure's list is searched for
    // the entry whose entity leads to the pet. If the spell has ended since the last update,
    // nothing matches and no command is sent.
    for (const SGdSpellEntry& entry : figure->GetSpellList()) {
      if (entry.spellId != slot.spellId) continue;
      if (const auto* pet = dynamic_cast<const CGdSpellCreatePet*>(ids->GetEntity(entry.spellEntityId))) {
        commands->SendCmdKillFigure(pet->GetPet());
      }
      return;
    }
  }
}

void CGUIDetailView_Figure::OnPreviewClick(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  if (!e || e->GetKind() != kUIEventRightUp || !GetFigure()) return;
  m_owner->PostEntitiesEvent(kGUIEventDetailViewClick, e, {m_figure});
}

std::u16string CGUIDetailView_Figure::GetPreviewTooltip() const {
  CGdFigure* figure = GetFigure();
  const CGdPlayerBase* player = m_owner->GetLocalPlayer();
  const CGdIdAdministration* ids = GetGdIdAdministration();
  if (!figure || !player || !ids) return {};
  const auto* owner = dynamic_cast<const CGdPlayerBase*>(ids->GetEntity(figure->GetOwner()));
  // An owner id that is not a player's falls back to the local player, so the text below gets a
  // player in either case.
  if (!owner) owner = player;
  if (ids->GetTeamManager()->GetRelation(player->GetTeam(), figure->GetTeam()) == 0) return {};
  return GetFigureTooltipText(*figure, owner);
}
