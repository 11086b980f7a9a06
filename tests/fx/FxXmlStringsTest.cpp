/*
 * Pins the contents of the one shared parameter table, so an edit to a pinned row has to be
 * matched here. Track rows are fetched by id, which equals their index, while static rows are
 * fetched by position, which can differ from their id. Strings and floats are compared exactly,
 * without trimming or tolerance.
 */
#include <gtest/gtest.h>

#include "fx/FxXmlStrings.h"

namespace {

const CFxXmlStrings& Table() { return *CFxXmlStrings::Instance(); }

TEST(FxXmlStrings, RowsHaveTheirIndexAsIdAndOneInstance) {
  EXPECT_EQ(CFxXmlStrings::Instance(), CFxXmlStrings::Instance());
  ASSERT_EQ(Table().GetParameters().size(), 64u);
  ASSERT_EQ(Table().GetStaticParameters().size(), 6u);
  // GetParameter takes an id and the row must carry the same one, so a row inserted in the middle
  // would shift the later rows away from their ids.
  for (int32_t id = 0; id < 64; ++id) EXPECT_EQ(Table().GetParameter(id).id, id);
}

TEST(FxXmlStrings, TrackRowsPinned) {
  // Defaults and maxima have three components. The scalar rows here repeat one number in all
  // three, while enumeration rows hold their word count in the first maximum and 1 in the others:
  // BlendMode has eight words and a maximum of 8, 1, 1.
  struct SCase {
    int32_t id;
    const char* name;
    int32_t type;
    int32_t kind;
    float def[3];
    float max[3];
    int32_t flagA;
    int32_t flagB;
    const char* group;
  };
  const SCase cases[] = {
      {0, "Translate", VectorValue, Vector, {0, 0, 0}, {1, 1, 1}, 0, 0, "Transform"},
      {2, "Scale", VectorValue, Vector, {1, 1, 1}, {1, 1, 1}, 0, 0, "Transform"},
      {8, "BlendMode", FloatValue, Enumeration, {779, 779, 779}, {8, 1, 1}, 1, 0, "Shape"},
      {10, "Start Color", VectorValue, Color, {1, 1, 0}, {1, 1, 1}, 1, 0, "Shape"},
      {12, "Start Alpha ", FloatValue, Scalar, {1, 1, 1}, {1, 1, 1}, 1, 0, "Shape"},
      {14, "Start Radiance", FloatValue, Scalar, {1, 1, 1}, {1e6f, 1e6f, 1e6f}, 1, 1, "Shape"},
      {16, "Start Size ", FloatValue, Scalar, {0.2f, 0.2f, 0.2f}, {5, 5, 5}, 1, 0, "Shape"},
      {22, "Particle BlendMode", FloatValue, Enumeration, {1, 1, 1}, {7, 1, 1}, 1, 0, "Shape"},
      {25, "Force", FloatValue, Scalar, {5, 5, 5}, {1, 1, 1}, 0, 0, "Transform"},
      {34, "Playback Mode", FloatValue, Enumeration, {0, 0, 0}, {10, 1, 1}, 1, 0, "Shape"},
      {36, "Particles", FloatValue, Integer, {100, 100, 100}, {2000, 2000, 2000}, 1, 0, "Shape"},
      {48, "Phase", VectorValue, Vector, {0, 0.25f, 0.5f}, {1, 1, 1}, 0, 0, ""},
      {51, "Sine Size", VectorValue, Vector, {2, 2, 2}, {1, 1, 1}, 0, 0, ""},
      {52, "Particle Texture Division", FloatValue, Enumeration, {3, 3, 3}, {5, 1, 1}, 1, 0, "Shape"},
      {56, "Optical Density", FloatValue, Scalar, {0, 0, 0}, {1, 1, 1}, 0, 1, "Shape"},
      {62, "Shadow Mode", FloatValue, Enumeration, {0, 0, 0}, {4, 1, 1}, 1, 0, ""},
      {63, "Hardness Modifier", FloatValue, Scalar, {5, 5, 5}, {1, 1, 1}, 0, 0, "Shape"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.id);
    const SFxParameter& p = Table().GetParameter(c.id);
    // The trailing spaces in names such as "Start Size " belong to the name and must match.
    EXPECT_EQ(p.name, c.name);
    EXPECT_EQ(p.valueType, c.type);
    EXPECT_EQ(p.editorKind, c.kind);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(p.defaultValue[i], c.def[i]);
      EXPECT_EQ(p.maximum[i], c.max[i]);
    }
    EXPECT_EQ(p.flagA, c.flagA);
    EXPECT_EQ(p.flagB, c.flagB);
    EXPECT_EQ(p.group, c.group);
  }
  // SCase has no column for the minimum, so two rows are sampled here: one with a tiny positive
  // limit and one that allows negative values.
  EXPECT_EQ(Table().GetParameter(14).minimum[0], 1e-8f);
  EXPECT_EQ(Table().GetParameter(18).minimum[0], -1.0f);
  // The name without its trailing space is no row's name.
  for (const SFxParameter& p : Table().GetParameters()) EXPECT_NE(p.name, "Start Alpha");
}

TEST(FxXmlStrings, EnumerationWordsAndValues) {
  const SFxParameter& blend = Table().GetParameter(8);
  EXPECT_EQ(blend.enumWords,
            (std::vector<std::string>{"disable", "add", "add soft", "blend", "max", "min", "multiply", "subtract"}));
  // Words and values are parallel lists: "blend" is the fourth word and 779 the fourth value,
  // which is also the default of this row. The values are not sorted, so a word's value cannot be
  // worked out from its position.
  EXPECT_EQ(blend.enumValues, (std::vector<uint32_t>{770, 771, 773, 779, 783, 782, 776, 774}));
  // These values are not positions either: the third word stands for 5.
  EXPECT_EQ(Table().GetParameter(22).enumValues, (std::vector<uint32_t>{1, 2, 5, 7, 6, 4, 3}));
  EXPECT_EQ(Table().GetParameter(34).enumWords.front(), "Foreward");
  EXPECT_EQ(Table().GetParameter(34).enumValues.back(), 9u);
  // The digits here are display words, held as text like "Disabled".
  EXPECT_EQ(Table().GetParameter(53).enumWords, (std::vector<std::string>{"Disabled", "2", "4", "8", "16"}));
  EXPECT_EQ(Table().GetParameter(62).enumWords.back(), "cast + receive");
  EXPECT_EQ(Table().GetParameter(61).enumWords[2], "clamp to transparency");
  // A row without choices has an empty word list.
  EXPECT_TRUE(Table().GetParameter(24).enumWords.empty());
  // The line breaks are part of the stored text; the two adjacent literals join into one string.
  EXPECT_EQ(Table().GetParameter(56).description,
            "When optical density is > 0, the alpha channel\nis multiplied with an opacity value calculated\nfrom "
            "density and particle size.");
  EXPECT_EQ(Table().GetParameter(58).description, Table().GetParameter(57).description);
  EXPECT_TRUE(Table().GetParameter(0).description.empty());
}

// Position and id part ways in the middle of the list: position 3 holds SoundVolume with id 4, and
// position 4 holds SoundLoop with id 3. Fetching by id would swap the two.
TEST(FxXmlStrings, StaticRowsByPosition) {
  struct SCase {
    const char* name;
    int32_t id;
    int32_t type;
    int32_t kind;
    float value;
    float max;
    const char* group;
    int32_t skip;
    int32_t flagC;
  };
  const SCase cases[] = {
      {"SoundFilename", 0, StringValue, FileName, 0, 0, "Static", 0, 0},
      {"SoundDistanceMin", 1, FloatValue, Scalar, 0, 1, "Static", 1, 0},
      {"SoundDistanceMax", 2, FloatValue, Scalar, 5, 1, "Static", 1, 0},
      {"SoundVolume", 4, FloatValue, Scalar, 4, 1, "Static", 1, 0},
      {"SoundLoop", 3, FloatValue, Enumeration, 1, 4, "Static", 1, 1},
      {"FXVersion", 5, FloatValue, Integer, 1, 1, "Shape", 0, 0},
  };
  for (int32_t pos = 0; pos < 6; ++pos) {
    const SCase& c = cases[pos];
    SCOPED_TRACE(c.name);
    const SFxStaticParameter& s = Table().GetStaticParameter(pos);
    EXPECT_EQ(s.name, c.name);
    EXPECT_EQ(s.id, c.id);
    EXPECT_EQ(s.valueType, c.type);
    EXPECT_EQ(s.editorKind, c.kind);
    EXPECT_EQ(s.value[0], c.value);
    // The current value starts out equal to the default. Looking at the first component of one and
    // the third of the other also shows that the number is not confined to the first slot.
    EXPECT_EQ(s.defaultValue[2], c.value);
    EXPECT_EQ(s.maximum[0], c.max);
    EXPECT_EQ(s.group, c.group);
    EXPECT_EQ(s.skipIfDefault, c.skip);
    EXPECT_EQ(s.flagC, c.flagC);
  }
  EXPECT_EQ(Table().GetStaticParameter(0).fileFilter, "Sound Description (*.xml)");
  const SFxStaticParameter& loop = Table().GetStaticParameter(4);
  EXPECT_EQ(loop.enumWords, (std::vector<std::string>{"Loop", "No Loop", "Repeat 1x", "Repeat 2x"}));
  // Here the values do equal the word positions, so the pinned default of 1 means "No Loop".
  EXPECT_EQ(loop.enumValues, (std::vector<uint32_t>{0, 1, 2, 3}));
  // As in the track enumerations, only the first maximum holds the word count, 4.
  EXPECT_EQ(loop.maximum[1], 1.0f);
}

}  // namespace
