#pragma once
// Observer of a figure (visual twin, interface, scripts, job chains): beyond
// the events of every positioned entity, its control, owner, end, death,
// carried good, health, job, work and placement. Every operation is empty by
// default.

#include <cstdint>

#include "gd/entity/GdEntityPositionedListener.h"

class CGdFigure;
struct SGdDamageList;

class CGdFigureListener : public virtual CGdEntityPositionedListener {
 public:
  ~CGdFigureListener() override = default;
  // The controller, 0 when control is given back.
  virtual void OnThirdPersonControl(CGdFigure* /*figure*/, uint32_t /*controller*/) {}
  virtual void OnOwnerChanged(CGdFigure* /*figure*/, uint32_t /*oldOwner*/) {}
  virtual void OnFigureDestroyed(CGdFigure* /*figure*/) {}
  virtual void OnUnused(CGdFigure* /*figure*/, uint32_t /*value*/) {}
  virtual void OnCorpseRotted(CGdFigure* /*figure*/) {}
  virtual void OnFigureDied(CGdFigure* /*figure*/, uint32_t /*deathKind*/) {}
  virtual void OnGoodChanged(CGdFigure* /*figure*/) {}
  // Flag 1: a melee miss.
  virtual void OnHealthChanged(CGdFigure* /*figure*/, uint32_t /*attackerId*/, uint32_t /*attackKind*/,
                               const SGdDamageList& /*damage*/, uint32_t /*flag*/) {}
  virtual void OnInvisibilityChanged(CGdFigure* /*figure*/, uint32_t /*on*/) {}
  virtual void OnJobChainChanged(CGdFigure* /*figure*/) {}
  virtual void OnWorkCommand(CGdFigure* /*figure*/) {}
  virtual void OnCollectStarted(CGdFigure* /*figure*/, uint32_t /*good*/) {}
  virtual void OnCollectEnded(CGdFigure* /*figure*/) {}
  virtual void OnFigurePlaced(CGdFigure* /*figure*/, uint32_t /*value1*/, uint32_t /*value2*/) {}
  virtual void OnWarCry(CGdFigure* /*figure*/, uint32_t /*spellId*/) {}
  // A conversation began: the display focuses on the partner (as the avatar
  // focus when the partner is an avatar) and, for the far-talking giant,
  // switches its depth of field off.
  virtual void OnConversationFocus(CGdFigure* /*figure*/, uint32_t /*partner*/, uint32_t /*avatarFocus*/,
                                   uint32_t /*depthOfFieldOff*/) {}
};
