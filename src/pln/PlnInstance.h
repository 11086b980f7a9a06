#pragma once
// One tree standing in the world: a tree runtime instance of its resource's
// master at a fixed position, asked every frame for its level of detail.

#include <cstdint>
#include <memory>

class CPlnMain;
class CPlnResource;
class CPlnResourceST;
class CTreeRT;

class CPlnInstance {
 public:
  explicit CPlnInstance(CPlnResource* resource) : m_resource(resource) {}
  virtual ~CPlnInstance() = default;
  // Triangles of the current branch level and its fade; false: not drawn.
  virtual bool GetBranchLod(int32_t& drawCount, float& fade) = 0;
  virtual bool GetFrondLod(int32_t& drawCount, float& fade) = 0;
  // Triangles of leaf level `level` if one of the two shown parts holds it.
  virtual bool GetLeafLod(int level, float& fade, int32_t& drawCount) = 0;
  virtual void AddBillboards(CPlnMain& main) = 0;
  virtual void ComputeLod() = 0;

 protected:
  CPlnResource* m_resource;
};

class CPlnInstanceST final : public CPlnInstance {
 public:
  CPlnInstanceST(CPlnResourceST& resource, std::unique_ptr<CTreeRT> tree);
  ~CPlnInstanceST() override;
  bool GetBranchLod(int32_t& drawCount, float& fade) override;
  bool GetFrondLod(int32_t& drawCount, float& fade) override;
  bool GetLeafLod(int level, float& fade, int32_t& drawCount) override;
  void AddBillboards(CPlnMain& main) override;
  void ComputeLod() override;

  CTreeRT& Tree() { return *m_tree; }

 private:
  CPlnResourceST& m_st;
  std::unique_ptr<CTreeRT> m_tree;
};
