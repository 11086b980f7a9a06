#pragma once
// The search machines of the game: over rects (to a rect, into a band, for
// the computer player) and over cells (walking and flying, to a point or
// into a band). Their node tables are open-addressing tables: the same
// records, open list and table walk as the linear hash tables, found faster.

#include "path/GdPathGoalAviaticLLP.h"
#include "path/GdPathGoalLLP.h"
#include "path/GdPathGoalRect.h"
#include "path/GdPathLLPMap.h"
#include "path/core/PathMachine.h"
#include "path/core/PathRectWorldMap.h"

template <class Goal, class Map>
using CGdPathMachine = CPathMachine<Goal, Map, CPathStorageOpen<typename Goal::Node, typename Map::CNodeHash>>;

using CGdPathMachineRect = CGdPathMachine<CGdPathGoalRect, CPathRectWorldMap>;
using CGdPathMachineRectRange = CGdPathMachine<CGdPathGoalRectRange, CPathRectWorldMap>;
using CGdPathMachineRectAi = CGdPathMachine<CGdPathGoalRectAi, CPathRectWorldMap>;
using CGdPathMachineWalk = CGdPathMachine<CGdPathGoalWalkToLLP, CGdPathLLPMap>;
using CGdPathMachineWalkRange = CGdPathMachine<CGdPathGoalRangeLLP, CGdPathLLPMap>;
using CGdPathMachineFly = CGdPathMachine<CGdPathGoalAviaticGotoLLP, CGdPathAviaticLLPMap>;
using CGdPathMachineFlyRange = CGdPathMachine<CGdPathGoalAviaticRangeLLP, CGdPathAviaticLLPMap>;
