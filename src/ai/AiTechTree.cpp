/*
 * Keeps a contractor's orderable items in two kinds of tree, a sortable vector and a list with a
 * trunk of step chains beside it, and stores, checksums and dumps both. Lookups go by the pair of
 * id and upgrade flag through FindIn; adding and ranking build on that. Save and Load must mirror
 * each other field by field, and the trees leave the stream untouched outside savegame mode.
 * DumpDesync prints the checksum WriteCrc produces, so a field left out of WriteCrc cannot
 * influence it.
 */
#include "ai/AiTechTree.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/entity/GdEntity.h"

namespace {
std::string U(uint32_t v) { return std::to_string(v); }

[[noreturn]] void WrongVersion(const char* where, uint32_t version) {
  throw std::runtime_error(std::string(where) + ": wrong file version! (Version: " + std::to_string(version) + ")");
}

// Uses the checksum as the output stream of WriteCrc. That call is virtual, so a base-class dump
// run on a derived object prints the derived checksum.
template <class T>
uint32_t CrcOf(const T& t) {
  CBaseChecksum32 crc;
  t.WriteCrc(crc);
  return crc.GetValue();
}

// One search for vector and list; the constness of the list carries over to the returned pointer.
// With duplicate keys the first entry in list order answers.
template <class TList>
auto* FindIn(TList& list, uint32_t id, uint32_t upgrade) {
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.HasKey(id, upgrade); });
  return it == list.end() ? nullptr : &*it;
}
}  // namespace

// --- entry -------------------------------------------------------------------------------

void CAiTechTreeData::WriteCrc(CBaseStreamOutput& out) const {
  // Writes no version byte, unlike Save. The order of the five fields is part of the checksum.
  for (const uint32_t v : {Id, Upgrade, Rank, Number, InBuild}) StreamWrite<uint32_t>(out, v);
}

void CAiTechTreeData::DumpDesync(CBaseStreamTextOutput& out) const {
  out.Write("# CAiTechTreeData #\n");
  out.Write("Crc: " + U(CrcOf(*this)) + "\n");
  out.Write("# CAiTechTreeData #\n");
  out.Write("Id: " + U(Id) + "\n");
  out.Write("Upgrade: " + U(Upgrade) + "\n");
  out.Write("Rank: " + U(Rank) + "\n");
  out.Write("Number: " + U(Number) + "\n");
  out.Write("in build: " + U(InBuild) + "\n");
  out.Write("# \\CAiTechTreeData #\n");
}

void CAiTechTreeData::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, 1);
  // LoadFields reads in this same order; changing only one of the two would put values into the
  // wrong fields.
  for (const uint32_t v : {Id, Upgrade, Rank, Number, InBuild}) StreamWrite<uint32_t>(out, v);
}

void CAiTechTreeData::Load(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  // Throws before a field is read, so the entry keeps its old values on failure.
  if (version != 1) WrongVersion("CAiTechTreeData::Load", version);
  LoadFields(in);
}

void CAiTechTreeData::LoadFields(CBaseStreamInput& in) {
  Id = StreamRead<uint32_t>(in);
  Upgrade = StreamRead<uint32_t>(in);
  Rank = StreamRead<uint32_t>(in);
  Number = StreamRead<uint32_t>(in);
  InBuild = StreamRead<uint32_t>(in);
}

// The reversed comparison gives descending order: ranks 5, 1000005 and 7 sort as 1000005, 7, 5.
// Equal ranks compare false both ways, as std::stable_sort requires.
bool AiTechTreeRankLess(const CAiTechTreeData& a, const CAiTechTreeData& b) { return a.Rank > b.Rank; }

// --- either tree ------------------------------------------------------------------------

bool CAiTechTreeBase::SetRank(uint32_t id, uint32_t upgrade, uint32_t rank) {
  // Goes through the virtual GetEntry, so one implementation serves both trees.
  CAiTechTreeData* e = GetEntry(id, upgrade);
  if (e) e->Rank = rank;
  return e != nullptr;
}

bool CAiTechTreeBase::AddToRank(uint32_t id, uint32_t upgrade, uint32_t delta) {
  CAiTechTreeData* e = GetEntry(id, upgrade);
  // Adding kRankBonus lifts rank 5 to 1000005, which the flat tree's ResetRanks takes back to 5.
  if (e) e->Rank += delta;
  return e != nullptr;
}

// --- flat tree ---------------------------------------------------------------------------

CAiTechTree::CAiTechTree(CBaseStreamInput& in, uint32_t mode, CGdListenerLoadSaveLoad* load) {
  CAiTechTree::Load(in, mode, load);
}

// Appends to m_entries without clearing, so it expects an empty tree; a second call would add to
// the entries of the first.
void CAiTechTree::Load(CBaseStreamInput& in, uint32_t mode, CGdListenerLoadSaveLoad* /*load*/) {
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1 && version != 2) WrongVersion("CAiTechTree::Load", version);
  const uint32_t count = StreamRead<uint32_t>(in);
  for (uint32_t i = 0; i < count; ++i) {
    CAiTechTreeData entry;
    // Version 2 entries start with their own version byte, version 1 entries directly with Id; the
    // wrong reader would misplace everything after it.
    if (version == 2) {
      entry.Load(in);
    } else {
      entry.LoadFields(in);
    }
    m_entries.push_back(entry);
  }
}

void CAiTechTree::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* /*save*/) const {
  if (mode != kGdModeSavegame) return;
  // kVersion 2 tells Load to expect a version byte per entry, which e.Save writes.
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_entries.size()));
  for (const CAiTechTreeData& e : m_entries) e.Save(out);
}

const CAiTechTreeData* CAiTechTree::Find(uint32_t id, uint32_t upgrade) const {
  return FindIn(m_entries, id, upgrade);
}

bool CAiTechTree::HasEntry(uint32_t id, uint32_t upgrade) const { return Find(id, upgrade) != nullptr; }

bool CAiTechTree::IsEnabled(uint32_t id, uint32_t upgrade) const {
  const CAiTechTreeData* e = Find(id, upgrade);
  return e && e->Rank != CAiTechTreeData::kDisabled;
}

void CAiTechTree::GetEntryCopy(CAiTechTreeData& out, uint32_t id, uint32_t upgrade) const {
  const CAiTechTreeData* e = Find(id, upgrade);
  // An absent key yields Rank 0, which is not kDisabled, so Rank alone cannot reveal a missing
  // entry; HasEntry can.
  out = e ? *e : CAiTechTreeData();
}

// The pointer goes into the vector: AddEntry may reallocate it, and RemoveEntry or Sort may put
// another entry in its place, so do not keep it across those calls.
CAiTechTreeData* CAiTechTree::GetEntry(uint32_t id, uint32_t upgrade) { return FindIn(m_entries, id, upgrade); }

void CAiTechTree::AddEntry(uint32_t id, uint32_t upgrade, uint32_t rank) {
  // A known key takes the new rank but keeps Number and InBuild, and no duplicate arises. This
  // also brings a disabled entry back when given an ordinary rank.
  if (CAiTechTreeData* e = GetEntry(id, upgrade)) {
    e->Rank = rank;
  } else {
    m_entries.emplace_back(id, upgrade, rank);
  }
}

void CAiTechTree::RemoveEntry(uint32_t id, uint32_t upgrade) {
  // Erases the entry with its counts, unlike the branching tree; an unknown key changes nothing,
  // and the others keep their order.
  auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.HasKey(id, upgrade); });
  if (it != m_entries.end()) m_entries.erase(it);
}

void CAiTechTree::ResetRanks() {
  for (CAiTechTreeData& e : m_entries) {
    // 1000005 becomes 5, while exactly 1000000 stays, so the subtraction never ends at 0. One call
    // takes one bonus: 2000005 becomes 1000005.
    if (e.Rank > CAiTechTreeData::kRankBonus) e.Rank -= CAiTechTreeData::kRankBonus;
  }
}

void CAiTechTree::WriteCrc(CBaseStreamOutput& out) const {
  // Entries follow in their present order, so Sort can change the checksum without changing an
  // entry.
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_entries.size()));
  for (const CAiTechTreeData& e : m_entries) e.WriteCrc(out);
}

void CAiTechTree::DumpDesync(CBaseStreamTextOutput& out) const {
  out.Write("# CAiTechTree #\n");
  out.Write("Crc: " + U(CrcOf(*this)) + "\n");
  out.Write("# CAiTechTree #\n");
  out.Write("Techtree size: " + U(static_cast<uint32_t>(m_entries.size())) + "\n");
  // Each entry prints its own checksum, so comparing two dumps narrows a difference from the tree
  // down to the entry.
  for (const CAiTechTreeData& e : m_entries) e.DumpDesync(out);
  out.Write("# \\CAiTechTree #\n");
}

// Equal ranks keep their previous order, so sorting again before each walk changes nothing while
// the ranks stay the same.
void CAiTechTree::Sort() { std::stable_sort(m_entries.begin(), m_entries.end(), AiTechTreeRankLess); }

// --- branching tree ----------------------------------------------------------------------

void CAiTechTreeBranchData::WriteCrc(CBaseStreamOutput& out) const {
  CAiTechTreeData::WriteCrc(out);
  StreamWrite<uint32_t>(out, UnitId);
}

void CAiTechTreeBranchData::DumpDesync(CBaseStreamTextOutput& out) const {
  out.Write("# CAiTechTreeBranchData #\n");
  out.Write("Crc: " + U(CrcOf(*this)) + "\n");
  // The nested base dump prints the same checksum again, since its CrcOf reaches the WriteCrc
  // override that includes UnitId.
  CAiTechTreeData::DumpDesync(out);
  out.Write("# CAiTechTreeBranchData #\n");
  out.Write("Id: " + U(UnitId) + "\n");
  out.Write("# \\CAiTechTreeBranchData #\n");
}

CAiTechTreeBranching::CAiTechTreeBranching(CBaseStreamInput& in, uint32_t mode, CGdListenerLoadSaveLoad* load) {
  CAiTechTreeBranching::Load(in, mode, load);
}

// Reads the entries and then the trunk in Save's order, appending to both lists. A throw midway
// through a direct call leaves what was read so far in the tree.
void CAiTechTreeBranching::Load(CBaseStreamInput& in, uint32_t mode, CGdListenerLoadSaveLoad* /*load*/) {
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) WrongVersion("CAiTechTreeBranching::Load", version);
  const uint32_t count = StreamRead<uint32_t>(in);
  for (uint32_t i = 0; i < count; ++i) {
    CAiTechTreeBranchData entry;
    entry.Load(in);
    // The byte tells whether a UnitId follows; for a value other than 1 none is read and UnitId
    // stays 0.
    if (StreamRead<uint8_t>(in) == 1) entry.UnitId = StreamRead<uint32_t>(in);
    m_data.push_back(entry);
  }
  const uint32_t branches = StreamRead<uint32_t>(in);
  for (uint32_t i = 0; i < branches; ++i) {
    SAiTechTreeBranch branch;
    const uint8_t branchVersion = StreamRead<uint8_t>(in);
    if (branchVersion != 1) WrongVersion("CAiTechTreeBranching::Load branch", branchVersion);
    // A second version byte, for the branch header: 1 has no priority, so the default of -1
    // remains, and 2 stores it after State.
    const uint8_t header = StreamRead<uint8_t>(in);
    if (header != 1 && header != 2) WrongVersion("CAiTechTreeBranching::Load branch header", header);
    branch.State = StreamRead<uint32_t>(in);
    if (header == 2) branch.Priority = StreamRead<int32_t>(in);
    const uint32_t steps = StreamRead<uint32_t>(in);
    for (uint32_t s = 0; s < steps; ++s) {
      SAiTechTreeStep step;
      step.Id = StreamRead<uint32_t>(in);
      step.Upgrade = StreamRead<uint32_t>(in);
      branch.Steps.push_back(step);
    }
    m_trunk.push_back(std::move(branch));
  }
}

void CAiTechTreeBranching::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* /*save*/) const {
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_data.size()));
  for (const CAiTechTreeBranchData& e : m_data) {
    e.Save(out);
    // Marks that a UnitId follows, and is written even when that is 0.
    StreamWrite<uint8_t>(out, 1);
    StreamWrite<uint32_t>(out, e.UnitId);
  }
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_trunk.size()));
  for (const SAiTechTreeBranch& b : m_trunk) {
    // Branch version 1, then header version 2, which makes Load read the priority.
    StreamWrite<uint8_t>(out, 1);
    StreamWrite<uint8_t>(out, 2);
    StreamWrite<uint32_t>(out, b.State);
    StreamWrite<int32_t>(out, b.Priority);
    StreamWrite<uint32_t>(out, static_cast<uint32_t>(b.Steps.size()));
    for (const SAiTechTreeStep& s : b.Steps) {
      StreamWrite<uint32_t>(out, s.Id);
      StreamWrite<uint32_t>(out, s.Upgrade);
    }
  }
}

const CAiTechTreeBranchData* CAiTechTreeBranching::Find(uint32_t id, uint32_t upgrade) const {
  return FindIn(m_data, id, upgrade);
}

CAiTechTreeBranchData* CAiTechTreeBranching::FindBranchData(uint32_t id, uint32_t upgrade) {
  return FindIn(m_data, id, upgrade);
}

bool CAiTechTreeBranching::HasEntry(uint32_t id, uint32_t upgrade) const { return Find(id, upgrade) != nullptr; }

bool CAiTechTreeBranching::IsEnabled(uint32_t id, uint32_t upgrade) const {
  const CAiTechTreeBranchData* e = Find(id, upgrade);
  return e && e->Rank != CAiTechTreeData::kDisabled;
}

void CAiTechTreeBranching::GetEntryCopy(CAiTechTreeData& out, uint32_t id, uint32_t upgrade) const {
  const CAiTechTreeBranchData* e = Find(id, upgrade);
  // Copies the base part only; UnitId is dropped, and GetBranchData is the call that delivers it.
  out = e ? static_cast<const CAiTechTreeData&>(*e) : CAiTechTreeData();
}

void CAiTechTreeBranching::GetBranchData(CAiTechTreeBranchData& out, uint32_t id, uint32_t upgrade) const {
  const CAiTechTreeBranchData* e = Find(id, upgrade);
  out = e ? *e : CAiTechTreeBranchData();
}

CAiTechTreeData* CAiTechTreeBranching::GetEntry(uint32_t id, uint32_t upgrade) { return FindBranchData(id, upgrade); }

void CAiTechTreeBranching::AddEntry(uint32_t id, uint32_t upgrade, uint32_t rank) {
  AddEntryWithUnit(id, upgrade, rank, 0);
}

void CAiTechTreeBranching::AddEntryWithUnit(uint32_t id, uint32_t upgrade, uint32_t rank, uint32_t unitId) {
  AddEntryCopy(CAiTechTreeData(id, upgrade, rank), unitId);
}

void CAiTechTreeBranching::AddEntryCopy(const CAiTechTreeData& entry, uint32_t unitId) {
  // An enabled key keeps its old rank and unit, whereas the flat tree's AddEntry would overwrite
  // the rank.
  if (IsEnabled(entry.Id, entry.Upgrade)) return;
  m_data.emplace_back(entry, unitId);
}

void CAiTechTreeBranching::RemoveEntry(uint32_t id, uint32_t upgrade) {
  // The entry stays in m_data with its counts, so pointers from FindBranchData remain valid.
  if (CAiTechTreeBranchData* e = FindBranchData(id, upgrade)) e->Rank = CAiTechTreeData::kDisabled;
  const SAiTechTreeStep key{id, upgrade};
  for (auto b = m_trunk.begin(); b != m_trunk.end();) {
    // Cuts from the first match to the end: steps 10, 20, 30 shrink to 10 when 20 is removed.
    // Without a match s is end() and nothing is erased.
    auto s = std::find(b->Steps.begin(), b->Steps.end(), key);
    b->Steps.erase(s, b->Steps.end());
    // erase already returns the next branch, which is why the for header has no increment.
    b = b->Steps.empty() ? m_trunk.erase(b) : std::next(b);
  }
}

void CAiTechTreeBranching::ResetRanks() {
  // Steps that RemoveEntry cut from the trunk do not come back with the ranks.
  for (CAiTechTreeBranchData& e : m_data) e.Rank = 1;
}

void CAiTechTreeBranching::WriteCrc(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_data.size()));
  for (const CAiTechTreeBranchData& e : m_data) e.WriteCrc(out);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_trunk.size()));
  for (const SAiTechTreeBranch& b : m_trunk) {
    for (const SAiTechTreeStep& s : b.Steps) {
      StreamWrite<uint32_t>(out, s.Id);
      StreamWrite<uint32_t>(out, s.Upgrade);
    }
  }
}

void CAiTechTreeBranching::DumpDesync(CBaseStreamTextOutput& out) const {
  out.Write("# CAiTechTreeBranching #\n");
  // State and Priority appear neither in this checksum nor in the lines below, so a difference in
  // them alone leaves two dumps equal.
  out.Write("Crc: " + U(CrcOf(*this)) + "\n");
  out.Write("# CAiTechTreeBranching #\n");
  out.Write("Size data list: " + U(static_cast<uint32_t>(m_data.size())) + "\n");
  for (const CAiTechTreeBranchData& e : m_data) e.DumpDesync(out);
  out.Write("Size trunk; " + U(static_cast<uint32_t>(m_trunk.size())) + "\n");
  for (const SAiTechTreeBranch& b : m_trunk) {
    for (const SAiTechTreeStep& s : b.Steps) out.Write("Construct Id: " + U(s.Id) + " Upgrade " + U(s.Upgrade));
  }
  out.Write("# \\CAiTechTreeBranching #\n");
}
