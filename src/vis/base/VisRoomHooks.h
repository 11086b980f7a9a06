#pragma once
// What the layers above the rooms plug into them: the effect layer's starter
// for the figure visuals' effects, and what tests make in place of damage
// digits, ground decals and the animation layer's draws. The visual manager holds the one record; the
// rooms reach it through their scene's services. An empty slot leaves the
// room to its own behaviour.

#include <cstdint>
#include <functional>
#include <string>

#include "base/GeoBox.h"
#include "base/GeoVector3.h"

class CDrwNode;
class CDrwResource;

// An effect a figure visual asks for. Without a starter nothing is made.
// Kinds: on the visual (source and target the visual, its body pose), from
// the source visual to the target's, and at a world position for a duration.
struct SVisFigureEffect {
  // kFromCurrentSpell: effect `spellEffect` (1 or 2) of the spell the
  // source figure's job chain casts, on the source towards the target.
  enum EKind : uint8_t { kOnVisual, kBetween, kAtPosition, kSpellBuff, kFromCurrentSpell };
  EKind kind = kOnVisual;
  std::string file;
  CDrwNode* source = nullptr;
  CDrwNode* target = nullptr;
  CGeoVector3 position;
  CGeoBox box;
  float duration = 0.0f;
  uint32_t spellEntity = 0;
  uint32_t spellEffect = 0;
  // On the second pose (a rider's) in place of the body pose.
  bool secondPose = false;
  // Hung on the visual by its parent link alone: no source or destination
  // node, no skeletons and no animation sets (a death's own effects).
  bool parentOnly = false;
};

struct SVisRoomHooks {
  // Answers the effect's node when it hangs below a visual (the visual going
  // takes it along), else null.
  std::function<CDrwNode*(const SVisFigureEffect&)> figureEffectStarter;
  // A damage digit (text, colour index) in place of the overlay layer's own.
  std::function<void(CDrwNode& visual, const std::u16string& text, uint32_t colour)> damageDigitMaker;
  // A building visual's ground decal from its mesh (which the decal takes);
  // without a maker the building shows none.
  std::function<CDrwNode*(CDrwNode& building, CDrwResource* mesh)> decalMaker;
  // The animation layer's draws (loop starts, variant picks) in place of the
  // running world's generator (tests).
  std::function<uint32_t()> animationDraw;
};
