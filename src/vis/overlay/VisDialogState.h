#pragma once
// The marker above a figure that has something to say or offer (action,
// question, merchant, attention): a small model that stands upright, turns
// with the camera, wears the owner's team colour and fades in and out. It
// is hidden and stands still while the dialog-state switch is off.

#include <cstdint>

#include "vis/node/VisOverlaySet.h"

class CDrwMeshFileNode;
class CVisNotificationNode;

// The marker model of a kind: 0 action, 1 question, 3 merchant, any other
// attention.
const char* VisDialogStateModel(uint32_t kind);

class CVisDialogState : public CVisOverlayNode {
 public:
  static constexpr float kFadeSeconds = 0.15f;

  // Follows the owner's translation at `offset`; the marker model comes from
  // the manager's cache (none when it cannot be loaded).
  CVisDialogState(CVisNotificationNode* owner, uint32_t kind, const CGeoVector3& offset);
  // Deletes the marker first.
  ~CVisDialogState() override;

  bool Update(CDspView* view) override;
  // Detaches; the owner deletes it.
  void OnFadedOut() override;

  uint32_t GetKind() const { return m_kind; }
  CDrwMeshFileNode* GetMarker() const { return m_marker; }

 private:
  uint32_t m_kind;
  CDrwMeshFileNode* m_marker = nullptr;
  uint64_t m_lastUpdate = 0;
};
