#pragma once
// The visual twin of a projectile: the model its shooter's record names, the
// spell's effect, or a trail effect. It flies smoothly between the positions
// and headings the simulation reports once a step, turning the short way
// round, and goes when the projectile does.

#include <string>

#include "base/GeoVector3.h"
#include "gd/entity/GdEntityPositionedListener.h"
#include "vis/node/VisNode.h"
#include "vis/object/VisObject.h"
#include "vis/base/VisRoomScene.h"

class CGdProjectileBase;
class IVisWorld;

// The two ends of one step's turn: the previous yaw made positive, then one
// of both moved by a full turn so that a straight blend takes the short way.
struct SVisYawStep {
  float previous = 0.0f;
  float target = 0.0f;
  static SVisYawStep Between(float previousYaw, float targetYaw);
};

class CVisProjectile : public CVisNode, public CGdEntityPositionedListener {
 public:
  static constexpr const char* kListenerTag = "CVisProjectile::CVisProjectile";
  static constexpr const char* kArrowTrail = "base/gfx/effects/Effect_Misc_ArrowTrail_Sound.xml";
  static constexpr const char* kBoltTrail = "base/gfx/effects/Effect_Misc_BoltTrail_Sound.xml";

  CVisProjectile(IDrwRenderScene* context, CGdProjectileBase* projectile);
  ~CVisProjectile() override;

  // What a projectile shows: the spell's effect, the shooter's kind-16
  // model or effect, else the trail of its kind.
  static std::string ChooseShown(const CGdProjectileBase& projectile);

  // Once a visual frame: the place and heading between the last two steps.
  bool Update(CDspView* view) override;
  void AttachListener() override;
  void DetachListener() override;
  void OnVisPositionChanged(CGdEntityPositioned* entity, const CGeoVector3& old) override;
  void OnEntityPositionedDestroyed(CGdEntityPositioned* entity) override;

  const std::string& GetShown() const { return m_shown; }

 private:
  CGdEntityPositioned* m_projectile;
  CVisMeshUses m_meshes{VisServicesOf(GetContext())};
  std::string m_shown;
  CGeoVector3 m_previous;
  CGeoVector3 m_current;
  float m_previousYaw = 0.0f;
  float m_drawnYaw = 0.0f;
  float m_targetYaw = 0.0f;
  float m_pitch = 0.0f;
  uint32_t m_inTree = 0;
};

CDrwNode* VisCreateProjectileTwin(IVisWorld& world, CGdEntity& entity);
