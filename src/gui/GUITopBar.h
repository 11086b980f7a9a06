#pragma once
// The strip across the top of a running game: the party's portraits (avatar
// and seven heroes) with their death countdowns, the ten selection groups,
// the three goods, workers and warriors against their limits, and the
// buttons of the menu, the log, the role-playing dialogs and party follow.
// It reads the game and changes it only through commands and through the
// GUI events it posts to the game widget.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "gd/entity/GdFigureListener.h"
#include "gd/entity/GdIdAdministrationListener.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUISelection.h"
#include "rpg/RPGDataListener.h"
#include "ui/UIScreenLayer.h"

class CGUIGameWidget;
class CGdFigure;
class CLogTypeBase;
class CRPGData;
class CUILayoutFile;
class CUIMouseEvent;
class CUIPushButton;
class IGUIEntityGroupButton;

struct SGUITopBarGroup {
  CUIWidget* button = nullptr;
  CUIWidget* back = nullptr;
  CUIWidget* portraitWidget = nullptr;
  IGUIEntityGroupButton* portrait = nullptr;
  int32_t slot = 0;  // selection slot, group n + 2
  bool operator<(const SGUITopBarGroup& other) const { return slot < other.slot; }
};

class CGUITopBar : public CUIScreenLayer,
                   public CGUISelectionListener,
                   public CGdIdAdministrationListener,
                   public CRPGDataListener,
                   public CGdPlayerBaseListener,
                   public CGdFigureListener {
 public:
  static constexpr const char* kLayout = "base\\ui\\dialogs\\gui_top_bar.xml";
  static constexpr uint32_t kNoLevelUpHero = 8;
  static constexpr uint32_t kPartySlots = 8;
  static constexpr uint32_t kGroups = 10;
  static constexpr uint32_t kGoodsCap = 99999;
  static constexpr const char* kTickSound = "base/sound/07_ui/ui_clocktick.wav";
  static constexpr const char* kUrgentTickSound = "base/sound/07_ui/ui_clocktick_urgent.wav";

  // With `wide` the "_01" layout. Throws std::runtime_error naming the
  // layout when it lacks a widget the bar needs.
  CGUITopBar(CGUIGameWidget* gameWidget, CLogTypeBase* session, bool wide);
  ~CGUITopBar() override;

  // Goods, counts, level-up marks, party tooltips and death countdowns.
  void OnBroadcast(void* data) override;

  void OnSelectionChanged(int32_t slot) override;
  void OnEntityCreate(CGdEntity* entity) override;
  void OnEntityDestroy(CGdEntity* entity) override;
  void OnHeroAdded(CRPGData& data, uint16_t position) override;
  void OnHeroRemoved(CRPGData& data, uint16_t position) override;
  void OnAvatarSpawned(CGdPlayerBase* player, CGdFigure* figure, uint32_t bySpell) override;
  void OnHeroSpawned(CGdPlayerBase* player, CGdFigure* figure, uint32_t bySpell) override;
  void OnAvatarDied(CGdPlayerBase* player, CGdFigure* figure) override;
  void OnHeroDied(CGdPlayerBase* player, CGdFigure* figure) override;
  void OnPlayerDestroyed(CGdPlayerBase* player) override;
  void OnFigureDestroyed(CGdFigure* figure) override;
  void OnFigureDied(CGdFigure* figure, uint32_t deathKind) override;
  void OnHealthChanged(CGdFigure* figure, uint32_t attackerId, uint32_t attackKind, const SGdDamageList& damage,
                       uint32_t flag) override;

  // The tooltips, as rich text.
  static std::u16string BuildTwoLineTooltip(const char* titleTag, const char* descriptionTag);
  static std::u16string BuildGroupButtonTooltip(uint32_t group, bool disband);
  static std::u16string BuildGroupPortraitTooltip(uint32_t group);
  static std::u16string BuildPartyTooltip(uint32_t slot, const CRPGData& data);
  static std::u16string BuildWarriorTooltip(uint32_t warriors, uint32_t queue, uint32_t warriorLimit,
                                            uint32_t buildingCapacity, uint32_t computedLimit);
  static std::u16string BuildWorkerTooltip();
  // The whole seconds until a party member who died at that step returns.
  static uint32_t DeathCountdown(uint32_t deathStep, uint32_t now);
  // The countdown's tick for the smallest countdown shown, at most one each
  // 1.5 s of interface time; null for none (nothing counts, or it reached 0).
  static const char* ChooseTickSound(uint32_t smallestCountdown, float now, float lastTick);

  // Widgets, for the game widget and tests.
  const std::set<SGUITopBarGroup>& GetGroups() const { return m_groups; }

 private:
  CGUITopBar(CGUIGameWidget* gameWidget, CLogTypeBase* session, CUILayoutFile&& layout);
  void SetDefaultProperties(const std::string& layout);
  void Unregister();
  CGdPlayerBase* GetLocalPlayer() const;
  CRPGData* GetLocalRPGData() const;
  uint32_t GetGameMode() const;
  void AttachAvatarHeroEntity(uint32_t slot, CGdPlayerBase* player);
  // One registration per figure, all undone by the destructor: a figure
  // that outlives the bar must never call it.
  void ListenToFigure(CGdFigure* figure, const char* tag);
  // The party slot whose button shows the figure; -1 for none.
  int32_t PartySlotOf(const CGdFigure* figure) const;
  void PulseDeadPortrait(uint32_t slot);
  void OnFigureAlive(CGdPlayerBase* player, CGdFigure* figure);
  void UpdateGroupPortrait(const SGUITopBarGroup& group);
  void UpdateSelectionHighlights(int32_t slot);
  void UpdateDeathCountdowns(CGdPlayerBase& player);
  void PostEntitiesEvent(int32_t code, const CUIMouseEvent* e, const IGUIEntityGroupButton* button);

  // Delegates.
  void OnPartyFollowButton(CUIWidget* sender, const CUIMouseEvent* e);
  void OnMenuButton(CUIWidget* sender, const CUIMouseEvent* e);
  void OnLogButton(CUIWidget* sender, const CUIMouseEvent* e);
  void OnInventoryButton(CUIWidget* sender, const CUIMouseEvent* e);
  void OnQuestButton(CUIWidget* sender, const CUIMouseEvent* e);
  void OnMountButton(CUIWidget* sender, const CUIMouseEvent* e);
  void OnWorldMapButton(CUIWidget* sender, const CUIMouseEvent* e);
  void OnAvatarLevelUpButton(CUIWidget* sender, const CUIMouseEvent* e);
  void OnHeroLevelUpButton(CUIWidget* sender, const CUIMouseEvent* e);
  void OnAvatarPortraitMouse(CUIWidget* sender, const CUIMouseEvent* e);
  void OnAvatarPortraitDoubleClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnHeroPortraitMouse(CUIWidget* sender, const CUIMouseEvent* e);
  void OnGroupPortraitMouseDown(CUIWidget* sender, const CUIMouseEvent* e);
  void OnGroupButtonMouseDown(CUIWidget* sender, const CUIMouseEvent* e);

  float m_lastClockTick = 0.0f;
  std::set<SGUITopBarGroup> m_groups;
  CUIPushButton* m_partyFollow = nullptr;
  // Party slot 0 the avatar, 1-7 the heroes; back panels of slots 1-7.
  IGUIEntityGroupButton* m_party[kPartySlots] = {};
  CUIWidget* m_partyWidgets[kPartySlots] = {};
  CUIWidget* m_heroBacks[kPartySlots] = {};
  CUIWidget* m_avatarFrame = nullptr;
  CUIWidget* m_goodsTexts[3] = {};
  CUIWidget* m_workerText = nullptr;
  CUIWidget* m_warriorText = nullptr;
  CUIWidget* m_avatarLevelUp = nullptr;
  CUIWidget* m_heroLevelUp = nullptr;
  CGUIGameWidget* m_gameWidget;
  CLogTypeBase* m_session;
  uint32_t m_levelUpHero = kNoLevelUpHero;
  // What the bar registered with, so the destructor undoes exactly that.
  CGdPlayerBase* m_player = nullptr;
  CRPGData* m_rpgData = nullptr;
  std::set<uint32_t> m_figures;
};
