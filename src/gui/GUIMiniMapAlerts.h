#pragma once
// Minimap alerts: the history the go-to-alert button and its hot keys walk
// through (the ten newest alert places, each for two minutes), the markers
// that pulse or fade where an alert was raised, and the rich texts of the
// outcry messages, for which the outcry layer raises an alert at the speaker.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum EGUIMiniMapAlertKind : uint32_t {
  kGUIMiniMapAlertScript = 1,
  kGUIMiniMapAlertAttack = 2,
  kGUIMiniMapAlertQuest = 3,
  kGUIMiniMapAlertOutcry = 4,
  kGUIMiniMapAlertQuickSelect = 5,
  kGUIMiniMapAlertDead = 6,
};

struct SGUIMiniMapAlertEntry {
  float remaining = 0.0f;  // seconds
  float x = 0.0f;
  float z = 0.0f;
  uint32_t kind = 0;
  bool operator==(const SGUIMiniMapAlertEntry&) const = default;
};

class CGUIMiniMapAlertBuffer {
 public:
  static constexpr size_t kCapacity = 10;
  static constexpr float kLifetime = 120.0f;

  // Keeps the ten newest; a cursor on an entry that goes becomes -1, one
  // that stays keeps its index (so it names the next newer entry).
  void Add(const SGUIMiniMapAlertEntry& entry);
  bool SelectNewest();
  // From no cursor the second newest; at the oldest the cursor resets.
  bool SelectOlder();
  // The entry at the cursor; null without one.
  const SGUIMiniMapAlertEntry* GetSelected() const;
  // Entries lose the time step and go at 0, keeping their order.
  void Age(float seconds);

  int32_t GetCursor() const { return m_cursor; }
  const std::vector<SGUIMiniMapAlertEntry>& GetEntries() const { return m_entries; }

 private:
  int32_t m_cursor = -1;
  std::vector<SGUIMiniMapAlertEntry> m_entries;  // oldest first
};

// A marker's look and life; the minimap places and draws it.
class CGUIMiniMapAlertMarker {
 public:
  // The icon of the minimap the marker shows.
  enum class EIcon : uint8_t { Alert, Script, Selected, Dead };

  virtual ~CGUIMiniMapAlertMarker() = default;
  // The alpha of this moment, then the time step; true when the marker's
  // life is over and the minimap is to delete it.
  virtual bool Update(float seconds) = 0;

  void SetPosition(float x, float z) {
    m_x = x;
    m_z = z;
  }
  uint32_t GetKind() const { return m_kind; }
  EIcon GetIcon() const;
  uint32_t GetColour() const { return m_colour; }
  uint8_t GetHalfSize() const { return m_halfSize; }
  float GetX() const { return m_x; }
  float GetDuration() const { return m_duration; }
  float GetRemaining() const { return m_remaining; }
  const std::string& GetSound() const { return m_sound; }
  void SetSound(std::string sound) { m_sound = std::move(sound); }
  uint32_t GetId() const { return m_id; }
  void SetId(uint32_t id) { m_id = id; }

 protected:
  CGUIMiniMapAlertMarker(uint32_t kind, uint32_t colour, uint8_t halfSize, float duration, float remaining);
  // Sets the alpha byte, then counts the time down; the shared life rule.
  bool Tick(uint32_t alpha, float seconds);

  uint32_t m_kind;
  std::string m_sound;
  uint32_t m_id = 0;
  uint8_t m_halfSize;
  uint32_t m_colour;
  float m_x = 0.0f;
  float m_z = 0.0f;
  float m_duration;  // 0 or less: endless
  float m_remaining;
};

// The marker of an alert kind: 1 and 2 one pulse (2 with the attack sound),
// 3 an endless quest pulse, 4 the outcry's, 5 and 6 fade out. Null for any
// other kind: the alert is recorded but shows no marker.
std::unique_ptr<CGUIMiniMapAlertMarker> CreateMiniMapAlertMarker(uint32_t kind);

// Outcry texts, each a rich text of one paragraph.
std::u16string BuildOutcrySpeechText(const std::u16string& speaker, uint32_t colour, const std::u16string& text);
// The words of a speech: the dialogue text the game data has for the tag,
// else "[tag] text" from the raw (ANSI) text.
std::u16string GetOutcrySpeechWords(const std::string& tag, const std::string& rawText);
std::u16string BuildOutcryAvatarLevelUpText();
std::u16string BuildOutcryHeroesLevelUpText();
std::u16string BuildOutcryRTSLevelUpText();
std::u16string BuildOutcryQuestSolvedText(const std::u16string& quest);
std::u16string BuildOutcryXPText(uint32_t amount);
std::u16string BuildOutcryQuestNewText(const std::u16string& quest);
std::u16string BuildOutcryKillCountText(const std::u16string& name, uint16_t count, uint16_t total);
std::u16string BuildOutcryQuestRewardText(const std::u16string& reward);
std::u16string BuildOutcryBindstoneText(const std::u16string& stone);
std::u16string BuildOutcryItemText(const std::u16string& item, uint16_t count);
std::u16string BuildOutcrySavegameText();
std::u16string BuildOutcryTagText(const std::string& tag);
