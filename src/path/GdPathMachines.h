#pragma once
// The search machines of the game: over rects (to a rect, into a band, for
// the computer player) and over cells (walking and flying, to a point or
// into a band).

#include "path/GdPathGoalAviaticLLP.h"
#include "path/GdPathGoalLLP.h"
#include "path/GdPathGoalRect.h"
#include "path/GdPathLLPMap.h"
#include "path/core/PathMachine.h"
#include "path/core/PathRectWorldMap.h"

using CGdPathMachineRect = CPathMachine<CGdPathGoalRect, CPathRectWorldMap>;
using CGdPathMachineRectRange = CPathMachine<CGdPathGoalRectRange, CPathRectWorldMap>;
using CGdPathMachineRectAi = CPathMachine<CGdPathGoalRectAi, CPathRectWorldMap>;
using CGdPathMachineWalk = CPathMachine<CGdPathGoalWalkToLLP, CGdPathLLPMap>;
using CGdPathMachineWalkRange = CPathMachine<CGdPathGoalRangeLLP, CGdPathLLPMap>;
using CGdPathMachineFly = CPathMachine<CGdPathGoalAviaticGotoLLP, CGdPathAviaticLLPMap>;
using CGdPathMachineFlyRange = CPathMachine<CGdPathGoalAviaticRangeLLP, CGdPathAviaticLLPMap>;
