#pragma once
// The voice lines that answer a walk or attack order: tables keyed by set
// kind, type, speaker category and unit id, read from an acknowledgement
// file once per game.

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "vis/sound/VisSoundWeighted.h"

enum EVisAckSetKind : uint32_t { kVisAckAttack = 0, kVisAckGotoWar = 1, kVisAckAttacked = 2, kVisAckPlain = 3 };

struct SVisAckKey {
  uint32_t setKind = 0;
  uint8_t type = 0;
  uint8_t category = 0;  // unit kind 1-3, or 4 for the avatar
  uint32_t unitId = 0;   // for the avatar: 0 male, 1 female
  bool operator<(const SVisAckKey& o) const {
    return std::tie(setKind, type, category, unitId) < std::tie(o.setKind, o.type, o.category, o.unitId);
  }
};

class CVisSound;

class CVisSoundAcknowledgementInformation {
 public:
  CVisSoundAcknowledgementInformation() = default;
  virtual ~CVisSoundAcknowledgementInformation() = default;

  // Reads the file into the table; the three format faults are reported
  // through the assertion handler with the path, and reading goes on.
  void Init(const std::string& path);
  // Draws a file of the key's list and plays it 2D under "uiui".
  void Play(CVisSound& sound, const SVisAckKey& key) const;

  float GetVolume() const { return m_volume; }
  const std::map<SVisAckKey, TVisWeightedFiles>& GetTable() const { return m_table; }

 private:
  float m_volume = 1.0f;
  std::map<SVisAckKey, TVisWeightedFiles> m_table;
};
