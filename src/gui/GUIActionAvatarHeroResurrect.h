#pragma once
// A resurrection building's buttons: one per member of the party (the
// avatar and each hero position the campaign data holds), enabled while the
// member is dead and the player can pay in Verdin. Pressing one sends 4033
// (the avatar) or 4008 (a hero).

#include <cstdint>

#include "gd/entity/GdEntityRef.h"
#include "gui/GUIAction.h"

class CGUIActionAvatarHeroResurrect : public CGUIAction {
 public:
  static constexpr uint32_t kAvatarPrice = 500;
  static constexpr uint32_t kHeroPrice = 250;

  CGUIActionAvatarHeroResurrect(CGUIActionMain* owner, uint32_t heroIndex, const SGdEntityRef& building);

  // Nothing is sent, and 0 returned, for an index outside 0-7.
  int Execute() override;
  int Update() override;
  int IsEqual(const CGUIAction& other) const override;
  // The member's portrait cell of the portrait manager (its texture as the
  // toolkit's handle); image 0 when the member has none.
  void GetIconImage(uint32_t& image, SGUIIconRect& rect) const override;

  uint32_t GetHeroIndex() const { return m_heroIndex; }

 private:
  void BuildTooltipText();

  uint32_t m_heroIndex;
  SGdEntityRef m_building;
  uint32_t m_portraitImage = 0;
  SGUIIconRect m_portraitRect;
};
