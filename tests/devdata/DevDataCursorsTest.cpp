#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DevDataCursors.h"
#include "gui/GUIMouseCursorManager.h"

// Every cursor the in-game interface names gets an image of its own, whether
// drawn as a pointer or as a ring.
TEST(DevDataCursors, EveryInGameCursorNameHasADistinctImage) {
  for (bool centred : {false, true}) {
    std::map<std::vector<uint32_t>, std::string> seen;
    for (uint32_t i = 0; i < kGUICursorNameCount; ++i) {
      const SDevImage image = DevDistinctCursorImage(kGUICursorNames[i], centred);
      ASSERT_EQ(image.width, 32u);
      ASSERT_EQ(image.argb.size(), 32u * 32u);
      const auto [it, fresh] = seen.emplace(image.argb, kGUICursorNames[i]);
      EXPECT_TRUE(fresh) << kGUICursorNames[i] << " looks like " << it->second;
    }
  }
}
