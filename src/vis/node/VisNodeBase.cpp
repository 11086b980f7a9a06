/*
 * Gives visuals a single owned main draw node and a frame stamp that, compared with the visual
 * clock, limits their work to once per frame.
 */
#include "vis/node/VisNodeBase.h"

#include "dsp/drw/DrwNodeLink.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisTime.h"

uint64_t VisCurrentFrame(const IDrwRenderScene* scene) {
  const CVisTime* time = VisTimeOf(scene);
  return time ? time->GetFrameCount() : 0;
}

CVisNodeBase::CVisNodeBase(IDrwRenderScene* context) : CDrwNode(context, nullptr) {}

CVisNodeBase::CVisNodeBase(IDrwRenderScene* context, CDrwNode* parent)
    : CDrwNode(context, parent ? new CDrwNodeLinkDefault(parent) : nullptr) {}

CVisNodeBase::~CVisNodeBase() { delete m_mainNode; }

void CVisNodeBase::SetMainNode(CDrwNode* node) {
  // Setting the node already held must not delete it, or the member would dangle.
  if (node == m_mainNode) return;
  delete m_mainNode;
  m_mainNode = node;
}

CDrwNode* CVisNodeBase::ReleaseMainNode() {
  CDrwNode* node = m_mainNode;
  m_mainNode = nullptr;
  return node;
}

// Without a clock the current frame is 0, and no stamp is below 0, so no work is due.
bool CVisNodeBase::IsVisFrameDue() const { return m_lastVisFrame < VisCurrentFrame(GetContext()); }

void CVisNodeBase::MarkVisFrameDone() { m_lastVisFrame = VisCurrentFrame(GetContext()); }
