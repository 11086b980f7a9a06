/*
 * Keeps a map from names to live test nodes. `Add` puts a node in, and the node's destructor takes
 * it out, whoever deletes it: the tree, a parent or its own update action. The tree must therefore
 * outlive its nodes, and its destructor needs no list of roots.
 */
#include "support/DspTestNodeTree.h"

#include "dsp/drw/DrwNodeLink.h"

CTestDrwNode::CTestDrwNode(CTestDrwTree* tree, std::string nodeName, CDrwNodeLink* link)
    : CDrwNode(nullptr, link), name(std::move(nodeName)), m_tree(tree) {}

CTestDrwNode::~CTestDrwNode() { m_tree->m_nodes.erase(name); }

bool CTestDrwNode::IntersectRay(SGeoHit& out, const CGeoRay& ray, float limit) const {
  if (!hit.IsHit()) return CDrwNode::IntersectRay(out, ray, limit);
  out = hit;
  return true;
}

void CTestDrwNode::UpdateBoundingBox() {
  ++boundsUpdates;
  CDrwNode::UpdateBoundingBox();
}

bool CTestDrwNode::Update(CDspView*) {
  m_tree->updates.push_back(name);
  // The name is logged before the action runs, because the action may delete this node and its
  // members with it.
  return onUpdate ? onUpdate(*this) : true;
}

CTestDrwTree::~CTestDrwTree() {
  // Roots only: each takes its subtree along (and out of the map).
  while (!m_nodes.empty()) {
    // Any entry will do as a start: with "a" below "root" the map begins at "a", and the climb
    // ends at "root". Deleting that shrinks the map, which ends the loop.
    CTestDrwNode* node = m_nodes.begin()->second;
    while (node->GetParent()) node = static_cast<CTestDrwNode*>(node->GetParent());
    delete node;
  }
}

CTestDrwNode& CTestDrwTree::Root(const std::string& name, const CGeoTransform& local) {
  return Add(name, nullptr, local);
}

CTestDrwNode& CTestDrwTree::Child(const std::string& name, const std::string& parent, const CGeoVector3& position) {
  return Add(name, new CDrwNodeLinkDefault(m_nodes.at(parent)), TestDrwAt(position));
}

CTestDrwNode& CTestDrwTree::Add(const std::string& name, CDrwNodeLink* link, const CGeoTransform& local) {
  auto* node = new CTestDrwNode(this, name, link);
  m_nodes[name] = node;
  node->SetLocalTransform(local);
  return *node;
}

std::vector<std::string> CTestDrwTree::ChildNames(const std::string& name) {
  std::vector<std::string> out;
  for (const CDrwNode* child : m_nodes.at(name)->GetChildren()) {
    out.push_back(static_cast<const CTestDrwNode*>(child)->name);
  }
  return out;
}

CGeoTransform TestDrwAt(const CGeoVector3& position) { return {CGeoMatrix33(), position}; }
