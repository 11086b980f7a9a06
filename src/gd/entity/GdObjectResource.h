#pragma once
// A deposit of a good on the map (category 5): quarries, silver veins,
// sources of Verdin. Workers gather from it in loads of 10 until it is
// empty; the worker that takes the last load destroys it. Its record gives
// its good, its starting amount and its cylinder; a deposit of good 2
// blocks the path grid with a thin box instead.

#include <cstdint>
#include <set>
#include <utility>

#include "gd/entity/GdObject.h"

class CGdObjectResource : public CGdObject {
 public:
  static constexpr uint8_t kMapVersion = 2;
  static constexpr uint8_t kSaveVersion = 1;
  // A load, and the free amount a worker needs.
  static constexpr uint16_t kLoad = 10;

  CGdObjectResource(uint32_t type, const CGeoVector3& position, float yaw, uint16_t current, uint16_t maximum,
                    uint32_t good);
  // A deposit record after its category and sub-category: a map block
  // (version 2) starts it full from its record, a savegame block (version
  // 1) as saved. Another version, or a type the game data lacks, throws
  // std::runtime_error.
  CGdObjectResource(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  ~CGdObjectResource() override;

  void DumpDesync(CBaseStreamTextOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  uint32_t GetGood() const override { return m_good; }
  // The box and cylinder of the record (the thin blocking box for good 2).

  uint16_t GetResourceAmountCurrent() const { return m_current; }
  uint16_t GetResourceAmountMax() const { return m_maximum; }
  void SetResourceAmountMax(uint16_t amount) { m_maximum = amount; }
  // Each tells the resource listeners; never below 0 nor above 65535.
  uint16_t TakeAmount(uint16_t amount);
  uint16_t AddAmount(uint16_t amount);
  void SetAmount(uint16_t amount);
  // What is left beyond a load for each worker, never below 0.
  uint16_t GetResourceAmountFree() const;

  uint16_t GetIncoming() const { return m_incoming; }
  void IncIncoming() { ++m_incoming; }
  // Never below 0.
  void DecIncoming() {
    if (m_incoming > 0) --m_incoming;
  }
  void AddWorker(uint32_t figure) { m_workers.insert(figure); }
  void RemoveWorker(uint32_t figure) { m_workers.erase(figure); }
  bool HasWorker(uint32_t figure) const { return m_workers.count(figure) != 0; }
  const std::set<uint32_t>& GetWorkerList() const { return m_workers; }
  // The radius of its collision cylinder, taken on first asking; 0 without one.
  float GetCylinderRadius();

  using CGdObject::AddListener;
  using CGdObject::RemoveListener;
  void AddListener(CGdObjectResourceListener* listener, const char* tag);
  void RemoveListener(CGdObjectResourceListener* listener);

 private:
  // The deposit's shape from its record.
  void SetupDeposit();
  void ReadBlock(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  void TellAmount(uint16_t before, uint16_t after);

  uint16_t m_current = 0;
  uint16_t m_maximum = 0;
  uint32_t m_good = 0;
  float m_cylinderRadius = 9999.9f;
  uint16_t m_incoming = 0;
  std::set<uint32_t> m_workers;
  CGdListenerList<CGdObjectResourceListener> m_resourceListeners;
};
