#pragma once
// What an action-bar button carries: its look (icon, label, tooltip,
// enabled and selected state, cool-down sweep) and the one command it sends
// when pressed. The action lists of CGUIActionMain create, refresh, sort and
// delete actions; CGUIActionButton shows them.

#include <cstdint>
#include <string>

class CGUIActionMain;
class CLogCmdSender;
class CGdPlayerBase;
struct SGUIImage;

enum EGUIActionKind : uint32_t {
  kGUIActionBuildHouse = 0,
  kGUIActionProduceUnit = 1,
  kGUIActionUpgradeBuilding = 2,
  kGUIActionUpgradeUnit = 3,
  kGUIActionCastSpell = 4,
  kGUIActionCnFCastSpell = 5,
  kGUIActionAvatarHeroResurrect = 6,
  kGUIActionCnFAvatarHeroResurrect = 7,
  kGUIActionProduceResourceWorker = 8,
  kGUIActionCnFAttack = 9,
  kGUIActionCnFSummonHeroes = 10,
  kGUIActionCnFFireBreath = 11,
};

// A rectangle of an icon image (portrait icons), in texels.
struct SGUIIconRect {
  float left = 0, top = 0, right = 0, bottom = 0;
};

class CGUIAction {
 public:
  static constexpr uint32_t kDefaultTitleColour = 0xFFE0A543;

  CGUIAction(CGUIActionMain* owner, uint32_t kind) : m_owner(owner), m_kind(kind) {}
  virtual ~CGUIAction() = default;
  CGUIAction(const CGUIAction&) = delete;
  CGUIAction& operator=(const CGUIAction&) = delete;

  // Carries the action out on a left press: 1 when it sent its command or
  // started its mouse tool.
  virtual int Execute() = 0;
  // Recomputes the state and the tooltip; 0 tells the owning list to delete it.
  virtual int Update() = 0;
  // Same kind and same key.
  virtual int IsEqual(const CGUIAction& other) const = 0;
  virtual std::u16string GetInfoText() const { return {}; }
  virtual uint32_t HasIconTexture() const { return m_hasIconTexture; }
  virtual std::string GetIconTexture() const { return {}; }
  virtual void GetIconImage(uint32_t& /*image*/, SGUIIconRect& /*rect*/) const {}
  // Cool-down in steps: the end and the begin; both 0 without one.
  virtual float GetProgress() const { return 0.0f; }
  virtual float GetProgressMax() const { return 0.0f; }
  virtual int IsEnabled() const { return 1; }
  virtual int IsSelected() const { return 0; }
  virtual int IsRunning() const { return 0; }
  // Order within a list; the default keeps the builder's order.
  virtual bool IsLess(const CGUIAction& /*other*/) const { return false; }

  uint32_t GetKind() const { return m_kind; }
  uint32_t GetEnabled() const { return m_enabled; }
  std::u16string GetTooltipText() const { return m_tooltipText; }
  uint32_t GetTitleColour() const { return m_titleColour; }
  CGUIActionMain* GetOwner() const { return m_owner; }

 protected:
  // The title line of the tooltip: `TitleColour` and `Title`.
  std::u16string BuildTitleLine() const;
  // The session's sender and the local player, or null.
  CLogCmdSender* GetCmdSender() const;
  CGdPlayerBase* GetLocalPlayer() const;
  // The visual clock in steps, through the owner's controls (0 without them).
  float VisualStepTime() const;

  CGUIActionMain* m_owner;
  std::u16string m_title;
  std::u16string m_description;
  uint32_t m_titleColour = kDefaultTitleColour;
  std::u16string m_tooltipText;
  uint32_t m_hasIconTexture = 1;
  uint32_t m_kind;
  uint32_t m_enabled = 0;
};
