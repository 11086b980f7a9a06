#pragma once
// The outcry layer: one label that shows, one at a time, the lines scripts
// let figures shout and the notices of the local player's campaign progress
// (levels, experience, quests, rewards, items, travel stones, saving, the
// closing text of a lost campaign). Outcries that arrive while one shows
// wait in a queue sorted by priority each time the shown one ends. During a
// cut-scene or a conversation the layer hides and keeps speech for later.
// The queue is stored in savegames.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gd/entity/GdPlayer.h"
#include "gui/GUIOutcryEntry.h"
#include "rpg/RPGDataListener.h"
#include "ui/UIScreenLayer.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CGUIGameWidget;
class CGUIMiniMap;
class CRPGData;
class CResGenericItemID;
class CUILayoutFile;

class CGUIOutcryLayer : public CUIScreenLayer,
                        public CRPGDataListener,
                        public CGdPlayerBaseListener,
                        public CGdPlayerListener {
 public:
  static constexpr const char* kLayout = "base\\ui\\dialogs\\gui_outcry_layer.xml";
  static constexpr const char* kLabel = "gui_outcry_label";
  static constexpr const char* kRegistrant = "CGUIOutcryLabel::SetDefaultProperties()";
  static constexpr float kDefaultSeconds = 5.0f;
  static constexpr float kSpeechMusicLevel = 0.6f;
  static constexpr float kMusicFadeRate = 1.5f;

  // Throws std::runtime_error naming the layout when it or its label is
  // missing.
  CGUIOutcryLayer(CGUIGameWidget* widget, CGUIMiniMap* miniMap);
  ~CGUIOutcryLayer() override;

  int32_t OnTimer(int32_t timerId) override;

  // A script's line (kind 1), its priority the speech priority plus the
  // offset, modulo 256.
  void AddOutcry(const std::string& textTag, const std::string& speakerTag, const std::string& text, uint32_t color,
                 uint8_t priorityOffset, const std::string& mapTag);
  void AddGameOverText(const std::string& textTag);
  void AddSavegameSaved();
  void AddEntry(const SOutcryEntry& entry);

  void SetCutsceneMode(bool on);
  void ShowFirstEntry();
  void Clear();
  void SetNoTimeout(bool on) { m_noTimeout = on ? 1 : 0; }
  void SetLocked(bool on) { m_locked = on ? 1 : 0; }

  // The layer's block of the interface state: a byte 0, a u32 count and the
  // records. Saved notices and closing texts are not loaded again; nothing
  // shows until ShowFirstEntry. Stream errors pass to the caller with the
  // queue as it was.
  void Save(CBaseStreamOutput& out) const;
  void Load(CBaseStreamInput& in);

  uint8_t GetPriority(int32_t kind) const;
  const std::vector<SOutcryEntry>& GetQueue() const { return m_queue; }
  CUIWidget* GetLabel() const { return m_label; }
  int32_t GetDisplayTimer() const { return m_displayTimer; }

  // The first speech file of the data roots (female or male folder first),
  // else the last candidate.
  static std::string FindSpeechFile(uint32_t female, const std::string& textTag, const std::string& extension);
  // An item's display name by item type (1 equipment, 2 generic, 3 misc).
  static std::u16string GetItemName(uint32_t itemType, uint32_t itemId, const CResGenericItemID& generic);

  // Role-playing data of the local player.
  void OnAvatarLevelUp(uint16_t level) override;
  void OnHeroLevelsRaised(uint16_t level) override;
  void OnItemReceived(CRPGData& data, uint32_t type, uint32_t itemId, uint32_t count,
                      const CResGenericItemID& generic) override;
  void OnQuestChanged(uint32_t questId, uint32_t oldState, uint32_t newState) override;
  void OnKillCountChanged(uint32_t questId, const CResUnitID& unit, const SRPGKillCounter& counter) override;
  void OnExperienceChanged(uint32_t added) override;
  // The local player.
  void OnPlayerDestroyed(CGdPlayerBase* player) override;
  void OnUnitLevelRaised(CGdPlayerBase* player) override;
  void OnPlayerDestroyed(CGdPlayer* player) override;
  void OnTravelStoneActivated(CGdPlayer* player, CGdEntity* stone) override;

 private:
  CGUIOutcryLayer(CGUIGameWidget* widget, CGUIMiniMap* miniMap, CUILayoutFile&& layout);
  void SetDefaultProperties();
  void ShowEntry();
  void Unregister();
  CGdPlayerBase* LocalPlayer() const;
  CRPGData* LocalRPGData() const;
  SOutcryEntry Make(int32_t kind) const;

  CGUIGameWidget* m_widget;  // not owned
  CUIWidget* m_label = nullptr;
  std::vector<SOutcryEntry> m_queue;
  std::map<int32_t, uint8_t> m_priorities;
  int32_t m_displayTimer = 0;
  uint32_t m_cutsceneMode = 0;
  uint32_t m_locked = 0;
  uint32_t m_keepFirst = 0;
  uint32_t m_noTimeout = 0;
  uint32_t m_localPlayerId = 0;
  // The full player's own notices reach the layer through this part: the
  // player's saved listener links must name each registered object once,
  // and the layer itself is registered as the player's base listener.
  struct SPlayerNotices final : CGdPlayerListener {
    CGUIOutcryLayer* layer = nullptr;
    void OnPlayerDestroyed(CGdPlayer* player) override { layer->OnPlayerDestroyed(player); }
    void OnTravelStoneActivated(CGdPlayer* player, CGdEntity* stone) override {
      layer->OnTravelStoneActivated(player, stone);
    }
  } m_playerNotices;
  CGdPlayerBase* m_player = nullptr;  // registered with, while it lives
  CRPGData* m_rpgData = nullptr;      // registered with, while it lives
  CGUIMiniMap* m_miniMap;             // not owned
  // A speech line dimmed the music: its end outside a cut-scene or a
  // conversation fades it back (the bars restore it only at their own end).
  bool m_musicDimmed = false;
  // The first queued outcry's line is in the message log already.
  bool m_frontLogged = false;
};
