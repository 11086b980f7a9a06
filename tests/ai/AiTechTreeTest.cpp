/*
 * Checks the two tech trees of the AI: the flat CAiTechTree, a list of entries keyed by id and
 * upgrade flag, and CAiTechTreeBranching, which adds a trunk of branches made of steps. The
 * helpers turn a tree into bytes, text or a checksum, so that whole trees can be compared at once.
 * Both trees are taken through adding, removing and ranking entries, and then through savegame
 * records of the current and the first version. The branching tests share the tree built by
 * BranchedTree().
 */
#include "ai/AiTechTree.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "gd/entity/GdEntity.h"
#include "support/TestTextOutput.h"

namespace {

// Returns the record as a string, which the tests compare, cut up and spoil byte by byte.
std::string TechTreeBytes(const CAiTechTreeBase& tree, uint32_t mode = kGdModeSavegame) {
  CBaseMemoryStreamOutput out;
  tree.Save(out, mode, nullptr);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

template <class T>
T TechTreeFrom(const std::string& bytes, uint32_t mode = kGdModeSavegame) {
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  T tree(in, mode, nullptr);
  // A load that leaves bytes unread fails the calling test. EXPECT is needed here, as the ASSERT
  // macros cannot be used in a function that returns a value.
  EXPECT_TRUE(in.IsEof());
  return tree;
}

std::string TechTreeDump(const CAiTechTreeBase& tree) {
  CTestTextOutput out;
  tree.DumpDesync(out);
  return out.Text();
}

uint32_t TechTreeCrc(const CAiTechTreeBase& tree) {
  CBaseChecksum32 crc;
  tree.WriteCrc(crc);
  return crc.GetValue();
}

TEST(AiTechTreeTest, FlatEntriesByKey) {
  CAiTechTree tree;
  CAiTechTreeData copy(1, 1, 1);
  // Filled with ones first, to show that looking up a missing key resets the copy instead of
  // leaving it as it was.
  copy.Number = copy.InBuild = 1;
  tree.GetEntryCopy(copy, 115, 0);
  EXPECT_TRUE(copy.IsSame(CAiTechTreeData()));

  tree.AddEntry(115, 0, 7);
  tree.AddEntry(115, 1, 3);  // another key: the flag counts
  tree.GetEntry(115, 0)->Number = 2;
  tree.GetEntry(115, 0)->InBuild = 1;
  // Adding a known key again only replaces its rank, 7 by 9; Number and InBuild stay and no third
  // entry appears.
  tree.AddEntry(115, 0, 9);
  ASSERT_EQ(tree.GetEntries().size(), 2u);
  tree.GetEntryCopy(copy, 115, 0);
  EXPECT_EQ(copy.Rank, 9u);
  EXPECT_EQ(copy.Number, 2u);
  EXPECT_EQ(copy.InBuild, 1u);

  EXPECT_FALSE(tree.SetRank(1, 0, 5));
  EXPECT_FALSE(tree.AddToRank(1, 0, 5));
  EXPECT_TRUE(tree.SetRank(115, 1, CAiTechTreeData::kDisabled));
  EXPECT_TRUE(tree.HasEntry(115, 1));
  EXPECT_FALSE(tree.IsEnabled(115, 1));
  EXPECT_TRUE(tree.AddToRank(115, 1, 1));  // wraps to 0: enabled again
  EXPECT_TRUE(tree.IsEnabled(115, 1));
  tree.RemoveEntry(115, 0);
  // Removing a key that is already gone does nothing.
  tree.RemoveEntry(115, 0);
  EXPECT_EQ(tree.GetEntries().size(), 1u);
  EXPECT_FALSE(tree.HasEntry(115, 0));
}

TEST(AiTechTreeTest, FlatRanksResetAndSortHighestFirst) {
  CAiTechTree tree;
  tree.AddEntry(1, 0, 1000005);
  tree.AddEntry(2, 0, 1000000);
  tree.AddEntry(3, 0, 4);
  tree.AddEntry(4, 0, CAiTechTreeData::kDisabled);
  tree.AddEntry(5, 0, 4);
  // Takes 1000000 off each rank above 1000000: 1000005 becomes 5, while exactly 1000000 stays. The
  // disabled rank 0xFFFFFFFF is lowered as well, to 0xFFF0BDBF, so entry 4 has to be disabled
  // again before the sort.
  tree.ResetRanks();
  EXPECT_EQ(tree.GetEntry(1, 0)->Rank, 5u);
  EXPECT_EQ(tree.GetEntry(2, 0)->Rank, 1000000u);
  EXPECT_EQ(tree.GetEntry(4, 0)->Rank, 0xFFF0BDBFu);
  tree.SetRank(4, 0, CAiTechTreeData::kDisabled);
  // kDisabled is the highest possible rank, so a disabled entry is sorted to the front.
  tree.Sort();
  std::vector<uint32_t> order;
  for (const CAiTechTreeData& e : tree.GetEntries()) order.push_back(e.Id);
  EXPECT_EQ(order, (std::vector<uint32_t>{4, 2, 1, 3, 5}));  // equal ranks keep their order
}

TEST(AiTechTreeTest, FlatRecordsOfBothVersionsChecksumAndDump) {
  CAiTechTree tree;
  EXPECT_EQ(TechTreeDump(tree).find("Techtree size: 0\n# \\CAiTechTree #\n") != std::string::npos, true);
  tree.AddEntry(131, 0, 2);
  tree.AddEntry(14, 1, CAiTechTreeData::kDisabled);
  tree.GetEntry(131, 0)->Number = 3;
  const std::string bytes = TechTreeBytes(tree);
  // One version byte, a count of 4 bytes, then 21 bytes for each entry: its own version byte and
  // 20 bytes of data.
  EXPECT_EQ(bytes.size(), 1u + 4u + 2u * 21u);
  const CAiTechTree loaded = TechTreeFrom<CAiTechTree>(bytes);
  EXPECT_EQ(TechTreeBytes(loaded), bytes);
  EXPECT_EQ(TechTreeCrc(loaded), TechTreeCrc(tree));
  EXPECT_EQ(TechTreeDump(loaded), TechTreeDump(tree));
  EXPECT_NE(TechTreeDump(tree).find("Rank: 4294967295\nNumber: 0\nin build: 0\n# \\CAiTechTreeData #\n"),
            std::string::npos);

  // Version 1 has no entry version bytes.
  std::string v1 = bytes.substr(0, 5);
  v1[0] = 1;
  // Takes the 20 data bytes of both entries and skips their version bytes at offsets 5 and 26.
  // Saving the loaded tree writes the current version again, hence the same bytes as above.
  v1 += bytes.substr(6, 20) + bytes.substr(27, 20);
  EXPECT_EQ(TechTreeBytes(TechTreeFrom<CAiTechTree>(v1)), bytes);

  // Maps store nothing; unknown versions end the load.
  EXPECT_EQ(TechTreeBytes(tree, 1), "");
  EXPECT_TRUE(TechTreeFrom<CAiTechTree>("", 1).GetEntries().empty());
  // Offset 0 is the version of the tree, offset 5 that of its first entry.
  for (const size_t at : {size_t{0}, size_t{5}}) {
    std::string bad = bytes;
    bad[at] = 3;
    CBaseMemoryStreamInput in(bad.data(), static_cast<uint32_t>(bad.size()), false);
    EXPECT_THROW(CAiTechTree(in, kGdModeSavegame, nullptr), std::runtime_error) << at;
  }
}

// Branches A-B-C and A-B-C2 (ids 1, 2, 3, 4), and D alone (5, an upgrade).
CAiTechTreeBranching BranchedTree() {
  CAiTechTreeBranching tree;
  // Rank and unit follow from the id, so entry 3 has rank 13 and unit 103.
  for (uint32_t id = 1; id <= 4; ++id) tree.AddEntryWithUnit(id, 0, 10 + id, 100 + id);
  tree.AddEntry(5, 1, 1);
  SAiTechTreeBranch b;
  b.Priority = 10;
  b.State = SAiTechTreeBranch::kOpen;
  b.Steps = {{1, 0}, {2, 0}, {3, 0}};
  // push_back stores a copy, so b can be reused with other steps while priority and state stay the
  // same.
  tree.GetTrunk().push_back(b);
  b.Steps = {{1, 0}, {2, 0}, {4, 0}};
  tree.GetTrunk().push_back(b);
  b.Steps = {{5, 1}};
  tree.GetTrunk().push_back(b);
  return tree;
}

TEST(AiTechTreeTest, BranchingRemovalCutsTheRestOfEachBranch) {
  CAiTechTreeBranching tree = BranchedTree();
  // Unlike the flat tree, this one keeps the entry and only disables it. Each branch loses the
  // step and all behind it: 1-2-3 and 1-2-4 both become 1.
  tree.RemoveEntry(2, 0);
  EXPECT_FALSE(tree.IsEnabled(2, 0));
  EXPECT_TRUE(tree.HasEntry(2, 0));
  ASSERT_EQ(tree.GetTrunk().size(), 3u);
  for (auto it = tree.GetTrunk().begin(); it != std::prev(tree.GetTrunk().end()); ++it) {
    EXPECT_EQ(it->Steps, (std::list<SAiTechTreeStep>{{1, 0}}));
  }
  tree.RemoveEntry(1, 0);  // first steps: the branches go
  ASSERT_EQ(tree.GetTrunk().size(), 1u);
  EXPECT_EQ(tree.GetTrunk().front().Steps.front(), (SAiTechTreeStep{5, 1}));
  tree.RemoveEntry(9, 0);  // in no branch, no entry: nothing
  EXPECT_EQ(tree.GetTrunk().size(), 1u);

  // An enabled key is not added again; a disabled one gets a second entry
  // behind the first, which the lookups keep reaching.
  tree.AddEntry(3, 0, 99);
  tree.AddEntry(2, 0, 99);
  // The five entries of BranchedTree() and the second one for id 2; id 3 was still enabled and
  // keeps its rank 13 instead of 99.
  EXPECT_EQ(tree.GetDataList().size(), 6u);
  EXPECT_FALSE(tree.IsEnabled(2, 0));
  CAiTechTreeBranchData data;
  tree.GetBranchData(data, 3, 0);
  EXPECT_EQ(data.Rank, 13u);
  EXPECT_EQ(data.UnitId, 103u);
  // Here a reset does not subtract: entry 3 goes from 13 to 1, and the disabled entries are
  // enabled again.
  tree.ResetRanks();
  EXPECT_TRUE(tree.IsEnabled(2, 0));
  EXPECT_TRUE(tree.IsEnabled(1, 0));
  EXPECT_EQ(tree.GetEntry(3, 0)->Rank, 1u);
}

TEST(AiTechTreeTest, BranchingRecordsChecksumsAndDumps) {
  const CAiTechTreeBranching tree = BranchedTree();
  const std::string bytes = TechTreeBytes(tree);
  const CAiTechTreeBranching loaded = TechTreeFrom<CAiTechTreeBranching>(bytes);
  EXPECT_EQ(TechTreeBytes(loaded), bytes);
  EXPECT_EQ(loaded.GetTrunk().front().Priority, 10);
  EXPECT_EQ(loaded.GetTrunk().front().State, SAiTechTreeBranch::kOpen);
  EXPECT_EQ(TechTreeDump(loaded), TechTreeDump(tree));

  // Priority and State take no part in the checksum.
  CAiTechTreeBranching changed = BranchedTree();
  changed.GetTrunk().front().Priority = 1;
  changed.GetTrunk().front().State = SAiTechTreeBranch::kExhausted;
  EXPECT_EQ(TechTreeCrc(changed), TechTreeCrc(tree));
  // The steps do count, so dropping one changes the sum.
  changed.GetTrunk().front().Steps.pop_back();
  EXPECT_NE(TechTreeCrc(changed), TechTreeCrc(tree));

  CAiTechTreeBranching trunk;
  SAiTechTreeBranch b;
  b.Steps = {{12, 0}, {13, 1}};
  trunk.GetTrunk().push_back(b);
  // The steps are written without a line break between them, and the closing line follows
  // directly.
  EXPECT_NE(TechTreeDump(trunk).find(
                "Size trunk; 1\nConstruct Id: 12 Upgrade 0Construct Id: 13 Upgrade 1# \\CAiTechTreeBranching #\n"),
            std::string::npos);

  // A branch header of version 1 has no Priority.
  CBaseMemoryStreamOutput v1;
  // Written by hand: tree version, no entries, one branch, then the versions of branch and header
  // at offsets 9 and 10. The last four numbers are state 4, one step, and that step as id 12 with
  // flag 0.
  StreamWrite<uint8_t>(v1, 1);
  StreamWrite<uint32_t>(v1, 0);
  StreamWrite<uint32_t>(v1, 1);
  for (const uint8_t v : {1, 1}) StreamWrite<uint8_t>(v1, v);
  for (const uint32_t v : {4u, 1u, 12u, 0u}) StreamWrite<uint32_t>(v1, v);
  const std::string v1Bytes(reinterpret_cast<const char*>(v1.GetData()), v1.GetSize());
  const CAiTechTreeBranching old = TechTreeFrom<CAiTechTreeBranching>(v1Bytes);
  // The priority absent from the old header is loaded as -1.
  EXPECT_EQ(old.GetTrunk().front().Priority, -1);
  EXPECT_EQ(old.GetTrunk().front().State, 4u);

  // Unknown tree, branch or header versions end the load.
  for (const size_t at : {size_t{0}, size_t{9}, size_t{10}}) {
    std::string bad = v1Bytes;
    bad[at] = 7;
    CBaseMemoryStreamInput in(bad.data(), static_cast<uint32_t>(bad.size()), false);
    EXPECT_THROW(CAiTechTreeBranching(in, kGdModeSavegame, nullptr), std::runtime_error) << at;
  }
}

}  // namespace
