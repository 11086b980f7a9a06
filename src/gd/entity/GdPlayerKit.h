#pragma once
// A player kit (category 10): a named bundle of buildings, figures and goods
// that a player receives in one go (CGdPlayerBase::TransferPlayerKit), such
// as the starting base a map prepares for a party, or what a player who left
// a network game leaves behind. The kit's name is its script tag (its NPC
// tag aspect); its members are the buildings and figures whose player-kit
// aspect names it. The kit itself holds the goods and whether a receiving
// computer player starts its initial workers. Every new world has two,
// "pk_kit1" and "pk_kit2".
//
// A kit adds nothing of its own to the checksum and the desync dump.

#include <cstdint>
#include <string>
#include <vector>

#include "gd/entity/GdEntity.h"

class CGdPlayerKit : public CGdEntity {
 public:
  // Map records: version 3 is written, 1 to 3 are read.
  static constexpr uint8_t kMapVersion = 3;
  static constexpr uint8_t kSaveVersion = 1;

  struct SGood {
    uint32_t good = 0;
    uint16_t amount = 0;
    bool operator==(const SGood&) const = default;
  };

  // A new kit without goods and with StartWorkers 1, tagged with its name.
  // Whoever creates it registers it (Create does both).
  explicit CGdPlayerKit(const std::string& name);
  // A kit record after its category and sub-category; its name comes back
  // with the aspects of the entity block. A map record of version 2 or 1
  // reads as StartWorkers 1, version 1 also without goods. Another version
  // throws std::runtime_error.
  CGdPlayerKit(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  // A new registered kit of that name.
  static CGdPlayerKit* Create(const std::string& name);

  int Trigger(uint32_t /*id*/) override { return 1; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  // Category 10, this id, at (0, 0).
  CGdTarget GetTarget() const override;

  // The tag of the kit's NPC tag aspect ("" without one).
  std::string GetName() const;
  // A kit keeps this many goods entries in a savegame (its count is a byte).
  static constexpr size_t kMaxGoods = 0xFF;
  const std::vector<SGood>& GetGoods() const { return m_goods; }
  void AddGood(uint32_t good, uint16_t amount) { m_goods.push_back({good, amount}); }
  // Removes the first entry of the good.
  void RemoveGood(uint32_t good);
  uint32_t GetStartWorkers() const { return m_startWorkers; }
  void SetStartWorkers(uint32_t value) { m_startWorkers = value; }

 private:
  void ReadGoods(CBaseStreamInput& in);

  std::vector<SGood> m_goods;
  uint32_t m_startWorkers = 1;
};
