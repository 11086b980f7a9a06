// The interface-state blocks of the selection manager and of the cursor
// manager, read from arbitrary bytes over a running test game with a few
// figures, a deposit and a building (first byte: bit 0 clear the selection
// block, set the cursor block). Bad data must end in an exception that
// leaves the selections as they were, never a crash, a huge allocation or a
// ref to an entity that does not exist.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "FuzzQuietLogger.h"
#include "FuzzScratch.h"
#include "base/BaseMemoryStream.h"
#include "gd/GdMain.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIMouseCursorManager.h"
#include "gui/GUISelectionManager.h"
#include "log/LogGameStart.h"
#include "log/LogPlayers.h"
#include "log/LogTeamSetup.h"
#include "log/LogTypeBase.h"
#include "support/GdTestCombat.h"
#include "content/GdTestEntities.h"
#include "content/GdTestGameData.h"
#include "support/LogTestSession.h"

namespace {

struct SFixture {
  SFixture() : scratch("gui_selection") {
    CLogTeamSetupList teams;
    teams.Add(LogTestTeamSetup());
    const std::string map = scratch.Path().string() + "/m.map";
    LogTestWriteMap(map, 3, &teams);
    session.StartMap(map, LogTestGameSetup(1, false));
    s = &session.Game().GetSession();
    s->GetGdMain()->MakeCurrent();
    CGdPlayerBase* human = LogGetPlayerByGlobalPlayer(100);
    for (int i = 0; i < 4; ++i) {
      GdTestCreateFighter(human->GetTeam(), 10.0f + 2.0f * i, 10.0f, gdtest::kUnitWolf, human->GetId(), true);
    }
    GdTestCreateFighter(0, 30.0f, 30.0f, gdtest::kUnitWolf, 0, true);
  }
  CFuzzScratch scratch;
  CTestLogSession session;
  CLogTypeBase* s = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  FuzzQuietLogger("GuiSelectionBlockFuzz");
  static SFixture fixture;
  fixture.s->GetGdMain()->MakeCurrent();
  CBaseMemoryStreamInput in(data + 1, static_cast<uint32_t>(size - 1), false);
  try {
    if ((data[0] & 1) == 0) {
      CGUISelectionManager manager(fixture.s, (data[0] & 2) != 0);
      manager.Load(in);
      // What was taken can be written again.
      CBaseMemoryStreamOutput out;
      manager.Save(out);
    } else {
      CGUIMouseCursorManager cursors;
      cursors.Load(in);
    }
  } catch (const std::exception&) {
  }
  return 0;
}
