#pragma once
// Command-and-fight actions: what the avatar, a hero or a group can do
// against the one selected entity. The base holds the acting figures and the
// targets as entity references and orders the actions by kind; the group
// commands attack (4013), summon a hero (4041) and resurrect a dead avatar
// or hero (4037).

#include <cstdint>
#include <string>
#include <vector>

#include "gd/entity/GdEntityRef.h"
#include "gui/GUIAction.h"

class CGdTarget;

// The figure's current job is a cast of the spell.
bool GUIIsFigureCasting(uint32_t figure, uint32_t spell);

class CGUIActionCnF : public CGUIAction {
 public:
  static constexpr const char* kAttackSound = "base/sound/07_ui/ui_attack_avatar.wav";

  CGUIActionCnF(CGUIActionMain* owner, uint32_t kind, const SGdEntityRef& actor, const SGdEntityRef& target)
      : CGUIAction(owner, kind), m_actors{actor}, m_targets{target} {}
  CGUIActionCnF(CGUIActionMain* owner, uint32_t kind, const std::vector<SGdEntityRef>& actors,
                const SGdEntityRef& target)
      : CGUIAction(owner, kind), m_actors(actors), m_targets{target} {}
  CGUIActionCnF(CGUIActionMain* owner, uint32_t kind, const SGdEntityRef& actor,
                const std::vector<SGdEntityRef>& targets)
      : CGUIAction(owner, kind), m_actors{actor}, m_targets(targets) {}

  bool IsLess(const CGUIAction& other) const override { return GetKind() < other.GetKind(); }

 protected:
  // The actors' ids, less the third-person figure while the third-person
  // camera steers it; false when one of them is gone.
  bool GetActorIds(std::vector<uint32_t>& ids) const;
  // The first target at (0, 0).
  CGdTarget GetTarget() const;
  // The first actor is the avatar under third-person control.
  bool IsThirdPersonBlocked() const;
  // The first actor's current job is a cast of the spell.
  bool IsCasting(uint32_t spell) const;
  // The current job's type of the first actor, 0 without one.
  uint32_t GetFirstActorJobType() const;
  uint32_t FirstActorId() const { return m_actors.empty() ? 0 : m_actors.front().id; }
  uint32_t FirstTargetId() const { return m_targets.empty() ? 0 : m_targets.front().id; }

  std::vector<SGdEntityRef> m_actors;
  std::vector<SGdEntityRef> m_targets;
};

class CGUIActionCnFAttack : public CGUIActionCnF {
 public:
  CGUIActionCnFAttack(CGUIActionMain* owner, const SGdEntityRef& actor, const SGdEntityRef& target)
      : CGUIActionCnF(owner, kGUIActionCnFAttack, actor, target) {}
  CGUIActionCnFAttack(CGUIActionMain* owner, const std::vector<SGdEntityRef>& actors, const SGdEntityRef& target)
      : CGUIActionCnF(owner, kGUIActionCnFAttack, actors, target) {}
  int Execute() override;
  int Update() override;
  int IsEqual(const CGUIAction& other) const override { return other.GetKind() == GetKind(); }
  std::string GetIconTexture() const override { return "base/gfx/ui/icon/top_icon_attack_button_up.tga"; }
};

class CGUIActionCnFSummonHeroes : public CGUIActionCnF {
 public:
  static constexpr uint32_t kSummonSpell = 76;
  CGUIActionCnFSummonHeroes(CGUIActionMain* owner, const SGdEntityRef& avatar, const std::vector<SGdEntityRef>& heroes)
      : CGUIActionCnF(owner, kGUIActionCnFSummonHeroes, avatar, heroes) {}
  int Execute() override;
  int Update() override;
  int IsEqual(const CGUIAction& other) const override { return other.GetKind() == GetKind(); }
  std::string GetIconTexture() const override { return "base/gfx/ui/icon/top_icon_call_button_up.tga"; }
  int IsRunning() const override { return IsCasting(kSummonSpell) ? 1 : 0; }
};

class CGUIActionCnFAvatarHeroResurrect : public CGUIActionCnF {
 public:
  static constexpr uint32_t kResurrectSpell = 38;
  CGUIActionCnFAvatarHeroResurrect(CGUIActionMain* owner, const SGdEntityRef& actor, const SGdEntityRef& dead)
      : CGUIActionCnF(owner, kGUIActionCnFAvatarHeroResurrect, actor, dead) {}
  int Execute() override;
  int Update() override;
  int IsEqual(const CGUIAction& other) const override { return other.GetKind() == GetKind(); }
  std::string GetIconTexture() const override { return "base/gfx/ui/icon/top_icon_resurrect_button_up.tga"; }
  int IsRunning() const override { return IsCasting(kResurrectSpell) ? 1 : 0; }
};
