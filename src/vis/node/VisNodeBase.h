#pragma once
// The bases of every visual object of the game world. A visual node is a draw
// node that owns one main draw node (the model) and does its frame work at
// most once per visual frame; `CVisNode` adds the entity it shows, the fog of
// war and the near-camera fade.

#include <cstdint>

#include "dsp/drw/DrwNode.h"

class CGdEntity;

// What the camera makes of a node (`CVisNodeBase::GetNodeKind`).
enum EVisNodeKind : uint8_t {
  kVisNodeKindFades = 2,       // fades when the camera comes near
  kVisNodeKindStopsCamera = 3  // the third-person camera stops in front of it
};

class CVisNodeBase : public CDrwNode {
 public:
  // A root node of the scene context.
  explicit CVisNodeBase(IDrwRenderScene* context);
  // Hung below `parent` by a default link with a zero offset.
  CVisNodeBase(IDrwRenderScene* context, CDrwNode* parent);
  // Deletes the main draw node (it leaves this node's children first).
  ~CVisNodeBase() override;

  virtual CGdEntity* GetEntity() const { return nullptr; }
  // Visuals of entities register with their entity here and unregister in
  // `DetachListener`.
  virtual void AttachListener() {}
  virtual void DetachListener() {}
  virtual uint8_t GetNodeKind() const { return kVisNodeKindFades; }

  CDrwNode* GetMainNode() const { return m_mainNode; }
  // Takes `node`, deleting the previous main node.
  void SetMainNode(CDrwNode* node);
  // Hands the main node back without deleting it.
  CDrwNode* ReleaseMainNode();

  // Whether this frame's work is still to do: the stored frame is below the
  // visual clock's frame count. Derived updates call it first and
  // `MarkVisFrameDone` at their end.
  bool IsVisFrameDue() const;
  void MarkVisFrameDone();

 private:
  CDrwNode* m_mainNode = nullptr;
  uint64_t m_lastVisFrame = 0;
};

// The frame count of the visual clock of the scene's services, 0 without a
// clock.
uint64_t VisCurrentFrame(const IDrwRenderScene* scene);
