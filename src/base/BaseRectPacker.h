#pragma once
// Places named rectangles inside one fixed rectangle without overlap (images
// on a shared texture page) and frees them again by name.

#include <memory>
#include <string>

struct SBaseRectF {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float Width() const { return x1 - x0; }
  float Height() const { return y1 - y0; }
  bool operator==(const SBaseRectF&) const = default;
};

// A node has two children or none; a leaf is free while its name is empty.
struct SBaseRectPackNode {
  std::unique_ptr<SBaseRectPackNode> left;
  std::unique_ptr<SBaseRectPackNode> right;
  SBaseRectF rect;
  std::string name;

  bool IsLeaf() const { return !left; }
  bool IsFreeLeaf() const { return IsLeaf() && name.empty(); }
};

class CBaseRectPacker {
 public:
  explicit CBaseRectPacker(const SBaseRectF& area);

  // Only the request's width and height count. Places it at the top-left of
  // the first free leaf (left first) that holds it, splitting leaves along
  // the side with the larger leftover; false when nothing holds it.
  bool Insert(const SBaseRectF& request, SBaseRectF& placed, const std::string& name);
  // Frees the first rectangle of that name; pairs of free sibling leaves on
  // the way merge back into their parent.
  void Remove(const std::string& name);

  const SBaseRectPackNode& GetRoot() const { return *m_root; }

 private:
  std::unique_ptr<SBaseRectPackNode> m_root;
};
