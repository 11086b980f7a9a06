#pragma once
// An entity with a place in the world: its transform (orientation and world
// position, metres, y up) and its bounding box in its own frame. It keeps its
// entry in the spatial index current from construction to destruction.

#include "base/GeoBox.h"
#include "base/GeoTransform.h"
#include "gd/entity/GdEntity.h"

class CGdEntityPositioned : public CGdEntity {
 public:
  CGdEntityPositioned(uint32_t category, uint32_t subCategory, const CGeoBox& localBox,
                      const CGeoTransform& transform);
  ~CGdEntityPositioned() override;

  const CGeoTransform& GetTransform() const { return m_transform; }
  const CGeoVector3& GetPosition() const { return m_transform.translation; }
  const CGeoBox& GetLocalBox() const { return m_localBox; }
  virtual uint16_t GetLevel() const { return 0; }

  // Places the entity; classes with a height rule (figures on the ground)
  // adjust y first.
  virtual void SetPosition(const CGeoVector3& position) { SetWorldPosition(position); }
  // Moves the spatial entry, then stores the position.
  void SetWorldPosition(const CGeoVector3& position);
  void SetTransform(const CGeoTransform& transform);
  // Replaces the box: the entry is taken out and put in again.
  void SetLocalBox(const CGeoBox& box);

 private:
  CGeoTransform m_transform;
  CGeoBox m_localBox;
};
