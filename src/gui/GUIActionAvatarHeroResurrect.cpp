/*
 * Offers the resurrection of one party member at a building, where index 0 is the avatar and 1 to
 * 7 are heroes. The constructor fetches portrait and title once, while Update looks the building
 * up again by id, sets the enabled flag and rebuilds the tooltip. Execute relies on that flag,
 * which starts at 0, so a press sends nothing until an Update has enabled the action.
 */
#include "gui/GUIActionAvatarHeroResurrect.h"

#include "base/BaseFormat.h"
#include "dsp/DspTexture.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIActionMain.h"
#include "gui/GUIActionTechTree.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUILocalization.h"
#include "gui/GUIOrderChecks.h"
#include "gui/GUIPortraitManager.h"
#include "log/LogCmdSender.h"
#include "rpg/RPGData.h"
#include "ui/UIDspDisplayServices.h"

namespace {
constexpr uint32_t kGoodVerdin = 5;
constexpr uint32_t kPartySlots = 8;
}  // namespace

CGUIActionAvatarHeroResurrect::CGUIActionAvatarHeroResurrect(CGUIActionMain* owner, uint32_t heroIndex,
                                                             const SGdEntityRef& building)
    : CGUIAction(owner, kGUIActionAvatarHeroResurrect), m_heroIndex(heroIndex), m_building(building) {
  // The icon is a cell of a portrait texture, handed out by GetIconImage, so there is no texture
  // name to offer.
  m_hasIconTexture = 0;
  CGUIGameWidget* widget = owner ? owner->GetGameWidget() : nullptr;
  IGUIPortraitManager* portraits = widget ? widget->GetPortraitManager() : nullptr;
  CDspTexture* texture = nullptr;
  float uv[4] = {};
  // The texture is tested as well as the result; if either fails, the image stays 0 and the
  // rectangle empty.
  if (portraits && portraits->GetPartyPortrait(heroIndex, texture, uv) && texture) {
    m_portraitImage = CUIDspDisplayServices::FromDsp(texture->GetHandle());
    m_portraitRect = SGUIIconRect{uv[0], uv[1], uv[2], uv[3]};
  }
  m_title = GetLocalizedText("ABResurrect");
}

int CGUIActionAvatarHeroResurrect::Execute() {
  CLogCmdSender* sender = GetCmdSender();
  if (m_enabled == 0 || !sender || m_heroIndex >= kPartySlots) return 0;
  if (m_heroIndex == 0) {
    sender->SendCmdResurrectAvatar(m_building.id);
  } else {
    // Heroes are numbered from 0 in the command, without the avatar: index 3 here is sent as hero
    // 2.
    sender->SendCmdResurrectHero(m_building.id, static_cast<uint16_t>(m_heroIndex - 1));
  }
  return 1;
}

int CGUIActionAvatarHeroResurrect::Update() {
  const CGdIdAdministration* ids = GetGdIdAdministration();
  const auto* building = dynamic_cast<const CGdBuilding*>(ids ? ids->GetEntity(m_building.id) : nullptr);
  const bool usable = building && building->IsComplete() && building->IsAlive();
  const IGUIOrderChecks& checks = m_owner->GetOrderChecks();
  if (m_heroIndex == 0) {
    m_enabled = usable && checks.CheckCmdResurrectAvatar(m_building.id) != 0 ? 1u : 0u;
  } else if (m_heroIndex < kPartySlots) {
    m_enabled =
        building && checks.CheckCmdResurrectHero(m_building.id, static_cast<uint16_t>(m_heroIndex - 1)) != 0 ? 1u : 0u;
  }
  BuildTooltipText();
  // The result stays 1 even when the building no longer exists, so the action is kept in its list
  // and only disabled.
  return 1;
}

int CGUIActionAvatarHeroResurrect::IsEqual(const CGUIAction& other) const {
  const auto* o = dynamic_cast<const CGUIActionAvatarHeroResurrect*>(&other);
  // The cast takes the place of a kind check and gives null for another class. The building is not
  // compared, so the same member counts as equal at two buildings.
  return o && o->m_heroIndex == m_heroIndex;
}

void CGUIActionAvatarHeroResurrect::GetIconImage(uint32_t& image, SGUIIconRect& rect) const {
  image = m_portraitImage;
  rect = m_portraitRect;
}

void CGUIActionAvatarHeroResurrect::BuildTooltipText() {
  const CGdPlayerBase* player = GetLocalPlayer();
  // Without a local player the previous tooltip text stays as it was.
  if (!player) return;
  const auto* rpg = dynamic_cast<const CRPGData*>(player->GetRPGData());
  std::u16string text = u"<body bgcolor=\"#888888\">";
  text += FormatPositional(u"<span style=\"text-align:left;color:#ffffffff\">%1%</span><br>",
                           {rpg ? GetPartyMemberName(m_heroIndex, *rpg) : std::u16string()});
  text += BuildTitleLine();
  text += u"<span style=\"text-align:left;color:#ffd9d9d9\">";
  const uint32_t price = m_heroIndex == 0 ? kAvatarPrice : kHeroPrice;
  // Only the colour of the price depends on this, not the enabled state. A stock equal to the
  // price is enough: a hero costs 250, so 250 shows green and 249 red. The name ends in an
  // underscore because short is a keyword.
  const bool short_ = player->GetGoodAmount(kGoodVerdin) < price;
  text += FormatPositional(short_ ? u"<span style=\"color:#ffffffff\">%1% </span><span style=\"color:#ffa72525\">%2%</span><br>"
                                  : u"<span style=\"color:#ffffffff\">%1% </span><span style=\"color:#ff5fa725\">%2%</span><br>",
                           {GetGoodName(kGoodVerdin), price});
  text += u"</span></body>";
  m_tooltipText = std::move(text);
}
