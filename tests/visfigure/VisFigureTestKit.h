#pragma once
// A running test game with its visual world, the modelled units' files in
// its folder, a worker-tool table, and the effects the figure visuals ask
// for recorded (each effect on a visual answered by an empty node below
// it, as the effect layer hangs its effects).

#include <memory>
#include <string>
#include <vector>

#include "dsp/drw/DrwNode.h"
#include "dsp/drw/DrwNodeLink.h"
#include "gd/entity/GdFigure.h"
#include "support/VisTestUnit.h"
#include "support/VisTestWorld.h"
#include "vis/figure/VisFigureBase.h"

class CGdPlayerBase;

class CFigureVisKit {
 public:
  // A quiet kit's game has no stand-in actors: nothing strikes its figures.
  // A co-op kit's game has a second human player.
  explicit CFigureVisKit(const vistest::SVisTestUnitOptions& unit = {}, bool quiet = false, bool coop = false);
  ~CFigureVisKit();

  // A figure of the unit (an NPC record unless `rts`) with its visual.
  CGdFigure* AddFigure(uint32_t unit, float x, float z, uint32_t task = CGdFigure::kTaskUnit, uint32_t owner = 0,
                       uint8_t team = 255, bool rts = false);
  CVisFigureBase* Visual(const CGdEntity* entity) const;
  // The first human player, or with 1 the co-op kit's second.
  CGdPlayerBase* Human(uint32_t index = 0) const;
  // A team the human player's team is hostile to.
  uint8_t EnemyTeam() const;
  // The effect files asked for since the last call.
  std::vector<std::string> TakeEffects();
  // Runs the game's due steps and a visual frame `dt` later.
  void Frame(float dt = 0.1f);

  CTestVisWorld world;
  std::vector<SVisFigureEffect> effects;
};
