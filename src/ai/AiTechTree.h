#pragma once
// What a building contractor of a computer clan may order: building types
// (upgrade flag 0) and building upgrades (flag 1), each with a preference
// (`Rank`) and the counts the contractor keeps. The flat tree serves the
// resource and defence contractors; the branching tree of the military
// contractor adds the trunk, chains of steps in build order.
//
// Records are stored in savegames only; a record of an unknown version
// throws std::runtime_error naming class and version, as the rest of the
// stream could not be found.

#include <cstdint>
#include <list>
#include <vector>

class CBaseStreamInput;
class CBaseStreamOutput;
class CBaseStreamTextOutput;
class CGdListenerLoadSaveLoad;
class CGdListenerLoadSaveSave;

class CAiTechTreeData {
 public:
  static constexpr uint32_t kDisabled = 0xFFFFFFFF;
  static constexpr uint32_t kRankBonus = 1000000;

  CAiTechTreeData() = default;
  CAiTechTreeData(uint32_t id, uint32_t upgrade, uint32_t rank) : Id(id), Upgrade(upgrade), Rank(rank) {}
  virtual ~CAiTechTreeData() = default;
  CAiTechTreeData(const CAiTechTreeData&) = default;
  CAiTechTreeData& operator=(const CAiTechTreeData&) = default;

  virtual void WriteCrc(CBaseStreamOutput& out) const;
  virtual void DumpDesync(CBaseStreamTextOutput& out) const;
  // Version byte 1 and the five fields.
  void Save(CBaseStreamOutput& out) const;
  void Load(CBaseStreamInput& in);
  // The five fields, without version byte (trees of version 1).
  void LoadFields(CBaseStreamInput& in);
  bool HasKey(uint32_t id, uint32_t upgrade) const { return Id == id && Upgrade == upgrade; }
  bool IsSame(const CAiTechTreeData& o) const {
    return Id == o.Id && Upgrade == o.Upgrade && Rank == o.Rank && Number == o.Number && InBuild == o.InBuild;
  }

  uint32_t Id = 0;
  uint32_t Upgrade = 0;
  uint32_t Rank = 0;
  uint32_t Number = 0;
  uint32_t InBuild = 0;
};

// Highest rank first, unsigned: a disabled entry sorts first.
bool AiTechTreeRankLess(const CAiTechTreeData& a, const CAiTechTreeData& b);

class CAiTechTreeBase {
 public:
  virtual ~CAiTechTreeBase() = default;
  // Savegame mode (2) only; other modes read and write nothing.
  virtual void Load(CBaseStreamInput& in, uint32_t mode, CGdListenerLoadSaveLoad* load) = 0;
  virtual void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) const = 0;
  virtual bool HasEntry(uint32_t id, uint32_t upgrade) const = 0;
  // Present and not disabled.
  virtual bool IsEnabled(uint32_t id, uint32_t upgrade) const = 0;
  // The entry, or all zeros when absent.
  virtual void GetEntryCopy(CAiTechTreeData& out, uint32_t id, uint32_t upgrade) const = 0;
  virtual CAiTechTreeData* GetEntry(uint32_t id, uint32_t upgrade) = 0;
  virtual void AddEntry(uint32_t id, uint32_t upgrade, uint32_t rank) = 0;
  virtual void RemoveEntry(uint32_t id, uint32_t upgrade) = 0;
  // On the entry GetEntry finds; false without one.
  virtual bool SetRank(uint32_t id, uint32_t upgrade, uint32_t rank);
  // Unsigned wrap.
  virtual bool AddToRank(uint32_t id, uint32_t upgrade, uint32_t delta);
  virtual void ResetRanks() = 0;
  virtual void WriteCrc(CBaseStreamOutput& out) const = 0;
  virtual void DumpDesync(CBaseStreamTextOutput& out) const = 0;
  // Whether it is the military contractor's tree.
  virtual bool IsBranching() const { return false; }
};

class CAiTechTree : public CAiTechTreeBase {
 public:
  static constexpr uint8_t kVersion = 2;

  CAiTechTree() = default;
  CAiTechTree(CBaseStreamInput& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  void Load(CBaseStreamInput& in, uint32_t mode, CGdListenerLoadSaveLoad* load) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) const override;
  bool HasEntry(uint32_t id, uint32_t upgrade) const override;
  bool IsEnabled(uint32_t id, uint32_t upgrade) const override;
  void GetEntryCopy(CAiTechTreeData& out, uint32_t id, uint32_t upgrade) const override;
  CAiTechTreeData* GetEntry(uint32_t id, uint32_t upgrade) override;
  void AddEntry(uint32_t id, uint32_t upgrade, uint32_t rank) override;
  void RemoveEntry(uint32_t id, uint32_t upgrade) override;
  // Every rank above the bonus loses it.
  void ResetRanks() override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void DumpDesync(CBaseStreamTextOutput& out) const override;

  // Highest rank first, stable.
  void Sort();
  std::vector<CAiTechTreeData>& GetEntries() { return m_entries; }
  const std::vector<CAiTechTreeData>& GetEntries() const { return m_entries; }

 private:
  const CAiTechTreeData* Find(uint32_t id, uint32_t upgrade) const;

  std::vector<CAiTechTreeData> m_entries;
};

struct SAiTechTreeStep {
  uint32_t Id = 0;
  uint32_t Upgrade = 0;
  bool operator==(const SAiTechTreeStep&) const = default;
};

struct SAiTechTreeBranch {
  static constexpr uint32_t kExhausted = 2;
  static constexpr uint32_t kOpen = 3;
  static constexpr uint32_t kWorked = 4;
  static constexpr uint32_t kUnitReached = 5;
  int32_t Priority = -1;
  uint32_t State = 0;
  std::list<SAiTechTreeStep> Steps;
};

class CAiTechTreeBranchData : public CAiTechTreeData {
 public:
  CAiTechTreeBranchData() = default;
  CAiTechTreeBranchData(const CAiTechTreeData& data, uint32_t unitId) : CAiTechTreeData(data), UnitId(unitId) {}
  void WriteCrc(CBaseStreamOutput& out) const override;
  void DumpDesync(CBaseStreamTextOutput& out) const override;

  uint32_t UnitId = 0;
};

class CAiTechTreeBranching : public CAiTechTreeBase {
 public:
  static constexpr uint8_t kVersion = 1;

  CAiTechTreeBranching() = default;
  CAiTechTreeBranching(CBaseStreamInput& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  void Load(CBaseStreamInput& in, uint32_t mode, CGdListenerLoadSaveLoad* load) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) const override;
  bool HasEntry(uint32_t id, uint32_t upgrade) const override;
  bool IsEnabled(uint32_t id, uint32_t upgrade) const override;
  void GetEntryCopy(CAiTechTreeData& out, uint32_t id, uint32_t upgrade) const override;
  CAiTechTreeData* GetEntry(uint32_t id, uint32_t upgrade) override;
  // An enabled key is kept; otherwise a new entry is appended (a disabled
  // first entry keeps answering the lookups).
  void AddEntry(uint32_t id, uint32_t upgrade, uint32_t rank) override;
  // Disables the entry and cuts the step and the rest of its branch out of
  // every branch; emptied branches leave the trunk.
  void RemoveEntry(uint32_t id, uint32_t upgrade) override;
  // Every rank becomes 1: everything is enabled again.
  void ResetRanks() override;
  // Branch priorities and states take no part.
  void WriteCrc(CBaseStreamOutput& out) const override;
  void DumpDesync(CBaseStreamTextOutput& out) const override;
  bool IsBranching() const override { return true; }

  void GetBranchData(CAiTechTreeBranchData& out, uint32_t id, uint32_t upgrade) const;
  CAiTechTreeBranchData* FindBranchData(uint32_t id, uint32_t upgrade);
  void AddEntryWithUnit(uint32_t id, uint32_t upgrade, uint32_t rank, uint32_t unitId);
  void AddEntryCopy(const CAiTechTreeData& entry, uint32_t unitId);
  void Validate() {}

  std::list<SAiTechTreeBranch>& GetTrunk() { return m_trunk; }
  const std::list<SAiTechTreeBranch>& GetTrunk() const { return m_trunk; }
  const std::list<CAiTechTreeBranchData>& GetDataList() const { return m_data; }

 private:
  const CAiTechTreeBranchData* Find(uint32_t id, uint32_t upgrade) const;

  std::list<SAiTechTreeBranch> m_trunk;
  std::list<CAiTechTreeBranchData> m_data;
};
