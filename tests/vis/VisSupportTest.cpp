#include "vis/core/VisSupport.h"

#include <gtest/gtest.h>

#include <utility>

TEST(VisSupport, WeaponCodeNineIsStoredAsFive) {
  SVisWeaponAnimationState state;
  SetWeaponAnimationCode(state, 9);
  EXPECT_EQ(state.code, 5);
  SetWeaponAnimationCode(state, 7);
  EXPECT_EQ(state.code, 7);
}

TEST(VisSupport, AttachmentCodesOfCharacters) {
  const std::pair<char, uint32_t> cases[] = {{'-', 12}, {'.', 13}, {'/', 14}, {'0', 15}, {'1', 16}, {'a', 9}, {'2', 9}};
  for (const auto& [c, code] : cases) EXPECT_EQ(AttachmentCodeFromChar(c), code) << c;
}

TEST(VisSupport, BindingNullEmptiesTheNodeButKeepsItsClipAndPhase) {
  SSkAnimationNode node;
  const auto* clip = reinterpret_cast<const CSkAnimation*>(&node);  // never read
  node.Bind(clip);
  node.phase = 0.4f;
  node.Bind(nullptr);
  EXPECT_EQ(node.kind, SSkAnimationNode::kKindEmpty);
  EXPECT_EQ(node.clip, clip);
  EXPECT_EQ(node.phase, 0.4f);
  node.Bind(clip);
  EXPECT_EQ(node.kind, SSkAnimationNode::kKindClip);
  EXPECT_EQ(node.phase, 0.0f);
}
