/*
 * Keeps the area as a binary tree whose leaves tile it. Insertion cuts a free leaf until one piece
 * matches the request, and the name stored there marks it as taken. Removal clears the name and
 * joins free siblings again.
 */
#include "base/BaseRectPacker.h"

namespace {

SBaseRectPackNode* InsertInto(SBaseRectPackNode& node, float w, float h) {
  if (!node.IsLeaf()) {
    if (SBaseRectPackNode* found = InsertInto(*node.left, w, h)) return found;
    return InsertInto(*node.right, w, h);
  }
  if (!node.name.empty()) return nullptr;
  const float width = node.rect.Width();
  const float height = node.rect.Height();
  if (width < w || height < h) return nullptr;
  if (width == w && height == h) return &node;

  node.left = std::make_unique<SBaseRectPackNode>();
  node.right = std::make_unique<SBaseRectPackNode>();
  const SBaseRectF& r = node.rect;
  // In a free 100 x 100 leaf, a 30 x 20 request leaves 70 across and 80 down, so the first cut
  // makes a 100 x 20 strip. The recursion then cuts that strip to 30 x 20.
  if (height - h < width - w) {
    node.left->rect = {r.x0, r.y0, r.x0 + w, r.y1};
    node.right->rect = {r.x0 + w, r.y0, r.x1, r.y1};
  } else {
    node.left->rect = {r.x0, r.y0, r.x1, r.y0 + h};
    node.right->rect = {r.x0, r.y0 + h, r.x1, r.y1};
  }
  return InsertInto(*node.left, w, h);
}

bool RemoveFrom(SBaseRectPackNode& node, const std::string& name) {
  bool found = false;
  if (node.name == name) {
    node.name.clear();
    found = true;
  } else if (!node.IsLeaf()) {
    found = RemoveFrom(*node.left, name) || RemoveFrom(*node.right, name);
  }
  // Runs after the recursion returns, so one removal can collapse several levels up to the root.
  if (!node.IsLeaf() && node.left->IsFreeLeaf() && node.right->IsFreeLeaf()) {
    node.left.reset();
    node.right.reset();
  }
  return found;
}

}  // namespace

CBaseRectPacker::CBaseRectPacker(const SBaseRectF& area) : m_root(std::make_unique<SBaseRectPackNode>()) {
  m_root->rect = area;
}

bool CBaseRectPacker::Insert(const SBaseRectF& request, SBaseRectF& placed, const std::string& name) {
  SBaseRectPackNode* node = InsertInto(*m_root, request.Width(), request.Height());
  // On failure placed keeps its old value.
  if (!node) return false;
  node->name = name;
  placed = node->rect;
  return true;
}

void CBaseRectPacker::Remove(const std::string& name) { RemoveFrom(*m_root, name); }
