#pragma once
// What the command functions share: the trace of each call for the
// observer, finding the acting player's figures, and handing a figure a new
// chain.

#include <memory>
#include <string>

#include "gd/command/GdCommands.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureToolBox.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"

class CGdPlayerBase;

namespace gdcommands {

template <class... Args>
void Trace(const char* name, const Args&... args) {
  CGdCommandsObserver* observer = CGdCommands::GetObserver();
  if (!observer) return;
  std::string call = name;
  (CGdCommands::AppendTrace(call, args), ...);
  observer->OnCommand(call);
}

inline CGdFigure* FigureById(uint32_t id) { return dynamic_cast<CGdFigure*>(EntityById(id)); }

// The player's avatar figure, or null (also for no player).
CGdFigure* AvatarOf(const CGdPlayerBase* player);

// The actor's own figure of the id, or null.
inline CGdFigure* OwnFigure(uint32_t actor, uint32_t id) {
  CGdFigure* figure = FigureById(id);
  return figure && figure->GetOwner() == actor ? figure : nullptr;
}

inline void HandOver(CGdFigure& figure, std::unique_ptr<CGdJobChain> chain, uint32_t full) {
  ResetFigureActivity(figure, full);
  figure.GetJobManager().SetNextJobChain(std::move(chain), false);
}

}  // namespace gdcommands
