#pragma once
// Draw-node trees for scene-graph tests: nodes by name, each a
// `CTestDrwNode` that can report a fixed ray hit, counts its bounds updates,
// logs its per-frame updates and can run an action there (such as deleting
// itself). The tree owns the roots that remain at its end.
//   CTestDrwTree tree;
//   tree.Root("root");
//   tree.Child("a", "root", {1, 0, 0});
//   tree["a"].hit = SGeoHit{1, 0.5f, 1.0f};

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/GeoTransform.h"
#include "base/GeoTypes.h"
#include "dsp/drw/DrwNode.h"

class CTestDrwTree;

class CTestDrwNode : public CDrwNode {
 public:
  CTestDrwNode(CTestDrwTree* tree, std::string name, CDrwNodeLink* link);
  ~CTestDrwNode() override;

  // Reported (when set) in place of the children's answer, whatever the
  // flags: a stand-in for a drawable's own geometry.
  SGeoHit hit;
  // Run by Update; its result is Update's. It may delete the node.
  std::function<bool(CTestDrwNode&)> onUpdate;
  int boundsUpdates = 0;
  const std::string name;

  bool IntersectRay(SGeoHit& out, const CGeoRay& ray, float limit) const override;
  void UpdateBoundingBox() override;
  bool Update(CDspView* view) override;

 private:
  CTestDrwTree* m_tree;
};

class CTestDrwTree {
 public:
  CTestDrwTree() = default;
  ~CTestDrwTree();
  CTestDrwTree(const CTestDrwTree&) = delete;
  CTestDrwTree& operator=(const CTestDrwTree&) = delete;

  CTestDrwNode& Root(const std::string& name, const CGeoTransform& local = {});
  // Below `parent` through a default link.
  CTestDrwNode& Child(const std::string& name, const std::string& parent, const CGeoVector3& position = {});
  // Through any link (the node takes it).
  CTestDrwNode& Add(const std::string& name, CDrwNodeLink* link, const CGeoTransform& local = {});

  CTestDrwNode& operator[](const std::string& name) { return *m_nodes.at(name); }
  bool Has(const std::string& name) const { return m_nodes.count(name) != 0; }
  // Names of a node's children, in order.
  std::vector<std::string> ChildNames(const std::string& name);

  // Names of the nodes whose Update ran, in order.
  std::vector<std::string> updates;

 private:
  friend class CTestDrwNode;
  std::map<std::string, CTestDrwNode*> m_nodes;
};

// A transform that only translates.
CGeoTransform TestDrwAt(const CGeoVector3& position);
