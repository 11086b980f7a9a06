#include "gd/entity/GdEntityPositioned.h"

#include "gd/world/GdSpatialIndex.h"

CGdEntityPositioned::CGdEntityPositioned(uint32_t category, uint32_t subCategory, const CGeoBox& localBox,
                                         const CGeoTransform& transform)
    : CGdEntity(category, subCategory), m_transform(transform), m_localBox(localBox) {
  if (CGdSpatialIndex* index = GetGdSpatialIndex()) index->Insert(this);
}

CGdEntityPositioned::~CGdEntityPositioned() {
  if (CGdSpatialIndex* index = GetGdSpatialIndex()) index->Remove(this);
}

void CGdEntityPositioned::SetWorldPosition(const CGeoVector3& position) {
  CGeoTransform t = m_transform;
  t.translation = position;
  SetTransform(t);
}

void CGdEntityPositioned::SetTransform(const CGeoTransform& transform) {
  if (CGdSpatialIndex* index = GetGdSpatialIndex()) index->Move(this, transform);
  m_transform = transform;
}

void CGdEntityPositioned::SetLocalBox(const CGeoBox& box) {
  CGdSpatialIndex* index = GetGdSpatialIndex();
  if (index) index->Remove(this);
  m_localBox = box;
  if (index) index->Insert(this);
}
