/*
 * Builds the two parameter tables when the singleton is constructed. The track rows come first,
 * copied from kRows with the array index as their id; a second pass adds the words of kEnums to
 * the rows that are choices, and a few descriptions follow. The static rows are then appended
 * through a small lambda. Later steps find their track rows by number, so the order of kRows is
 * part of the data: a row put in the middle shifts the ids that kEnums, IsFlagAOff and the
 * constructor rely on.
 */
#include "fx/FxXmlStrings.h"

#include <utility>

namespace {

// One track row as written in the table; a vector default gives its three
// components, a scalar one repeats.
struct SRow {
  // Kept to the letter: "Start Alpha " and "Start Size " end in a space that belongs to the name,
  // and trimming it would break the match.
  const char* name;
  int32_t type;
  // How the value is edited, apart from how it is stored: Integer and Enumeration rows still have
  // the type FloatValue.
  int32_t kind;
  float def[3];
  // One bound for all three components; the constructor spreads it, so -1 becomes {-1, -1, -1}.
  // Enumeration rows leave both bounds at 0 and get their upper one from kEnums.
  float min;
  float max;
  const char* group;
};

// The range of the three radiance rows. Its lower end lies just above zero, where a logarithm
// still exists; CPtlEmitter::BuildConstants works with logarithms of radiance.
constexpr float kTiny = 1e-8f;
constexpr float kHuge = 1e6f;

// Repeats a scalar in every slot: FX_S(0.25f) gives {0.25f, 0.25f, 0.25f}, where a plain {0.25f}
// would leave the other two at zero.
#define FX_S(v) {v, v, v}
// clang-format off
const SRow kRows[CFxXmlStrings::kTrackParameterCount] = {
    {"Translate", VectorValue, Vector, FX_S(0.0f), 0, 1, "Transform"},
    {"Rotate", VectorValue, Vector, FX_S(0.0f), 0, 1, "Transform"},
    {"Scale", VectorValue, Vector, FX_S(1.0f), 0, 1, "Transform"},
    {"Anim", FloatValue, Scalar, FX_S(0.0f), 0, 1, ""},
    {"Color", VectorValue, Color, FX_S(1.0f), 0, 1, "Shape"},
    {"Alpha", FloatValue, Scalar, FX_S(1.0f), 0, 1, "Shape"},
    {"Size", FloatValue, Scalar, FX_S(1.0f), 0, 1, "Shape"},
    {"Time", FloatValue, Scalar, FX_S(0.0f), 0, 1, ""},
    {"BlendMode", FloatValue, Enumeration, FX_S(779.0f), 0, 0, "Shape"},
    {"Light Range", FloatValue, Scalar, FX_S(6.0f), 0, 50, ""},
    {"Start Color", VectorValue, Color, {1.0f, 1.0f, 0.0f}, 0, 1, "Shape"},
    {"End Color", VectorValue, Color, {0.0f, 0.0f, 1.0f}, 0, 1, "Shape"},
    {"Start Alpha ", FloatValue, Scalar, FX_S(1.0f), 0, 1, "Shape"},
    {"End Alpha", FloatValue, Scalar, FX_S(0.0f), 0, 1, "Shape"},
    {"Start Radiance", FloatValue, Scalar, FX_S(1.0f), kTiny, kHuge, "Shape"},
    {"End Radiance", FloatValue, Scalar, FX_S(1.0f), kTiny, kHuge, "Shape"},
    {"Start Size ", FloatValue, Scalar, FX_S(0.2f), 0, 5, "Shape"},
    {"End Size", FloatValue, Scalar, FX_S(1.0f), 0, 5, "Shape"},
    {"StartEnd Weight", FloatValue, Scalar, FX_S(0.0f), -1, 1, "Shape"},
    {"Random Color", FloatValue, Scalar, FX_S(0.0f), 0, 1, "Shape"},
    {"Random Luminance", FloatValue, Scalar, FX_S(0.0f), 0, 1, "Shape"},
    {"Random Size", FloatValue, Scalar, FX_S(0.0f), 0, 1, "Shape"},
    {"Particle BlendMode", FloatValue, Enumeration, FX_S(1.0f), 0, 0, "Shape"},
    {"Use Lighting", FloatValue, Enumeration, FX_S(0.0f), 0, 0, "Shape"},
    {"Shape", FloatValue, Integer, FX_S(0.0f), 0, 255, "Shape"},
    {"Force", FloatValue, Scalar, FX_S(5.0f), 0, 1, "Transform"},
    {"Force Direction", VectorValue, Vector, FX_S(0.0f), -1, 1, "Transform"},
    {"Force Variance", VectorValue, Vector, FX_S(0.25f), 0, 1, "Transform"},
    {"Force Gravity", VectorValue, Vector, FX_S(0.0f), -1, 1, "Transform"},
    {"Phase Variance", FloatValue, Scalar, FX_S(1.0f), 0, 1, "Transform"},
    {"Phase Start", FloatValue, Scalar, FX_S(0.0f), 0, 1, "Transform"},
    {"Rotation Speed", FloatValue, Scalar, FX_S(0.0f), -10, 10, "Transform"},
    {"Emitter Geometry", VectorValue, Vector, FX_S(0.0f), 0, 10, "Transform"},
    {"Speed Factor", FloatValue, Scalar, FX_S(0.3f), 0, 5, "Transform"},
    {"Playback Mode", FloatValue, Enumeration, FX_S(0.0f), 0, 0, "Shape"},
    {"Random Force Factor", FloatValue, Scalar, FX_S(0.0f), 0, 1, "Transform"},
    {"Particles", FloatValue, Integer, FX_S(100.0f), 1, 2000, "Shape"},
    {"Trail Length", FloatValue, Scalar, FX_S(0.0f), 0, 100, ""},
    {"Use Radiance", FloatValue, Enumeration, FX_S(0.0f), 0, 0, "Shape"},
    {"Rotation Offset", FloatValue, Scalar, FX_S(0.0f), 0, 360, "Transform"},
    {"Radiance", FloatValue, Scalar, FX_S(1.0f), kTiny, kHuge, ""},
    {"Shape2", FloatValue, Integer, FX_S(0.0f), 0, 255, "Shape"},
    {"Shape3", FloatValue, Integer, FX_S(0.0f), 0, 255, "Shape"},
    {"AlignY", FloatValue, Enumeration, FX_S(1.0f), 0, 0, ""},
    {"AlphaTest", FloatValue, Scalar, FX_S(0.0f), 0, 1, ""},
    {"Synchrony", FloatValue, Scalar, FX_S(1.0f), 0, 1, ""},
    {"Radius", FloatValue, Scalar, FX_S(3.0f), 0, 100, ""},
    {"Radius Weight", VectorValue, Vector, FX_S(1.0f), 0, 1, ""},
    {"Phase", VectorValue, Vector, {0.0f, 0.25f, 0.5f}, 0, 1, ""},
    {"Frequency", VectorValue, Vector, FX_S(1.0f), 0, 1, ""},
    {"Height Influence", VectorValue, Vector, FX_S(0.0f), 0, 1, ""},
    {"Sine Size", VectorValue, Vector, FX_S(2.0f), 0, 1, ""},
    {"Particle Texture Division", FloatValue, Enumeration, FX_S(3.0f), 0, 0, "Shape"},
    {"Texture Division U", FloatValue, Enumeration, FX_S(0.0f), 0, 0, "Shape"},
    {"Texture Division V", FloatValue, Enumeration, FX_S(0.0f), 0, 0, "Shape"},
    {"Texture Display", FloatValue, Enumeration, FX_S(0.0f), 0, 0, ""},
    {"Optical Density", FloatValue, Scalar, FX_S(0.0f), 0, 1, "Shape"},
    {"Start Emissive Color", VectorValue, Color, FX_S(0.0f), 0, 1, "Shape"},
    {"End Emissive Color", VectorValue, Color, FX_S(0.0f), 0, 1, "Shape"},
    {"HDR Exponent", FloatValue, Scalar, FX_S(0.25f), 0, 1, "Shape"},
    {"Glow Alpha", FloatValue, Scalar, FX_S(0.0f), 0, 1, "Shape"},
    {"Time Address", FloatValue, Enumeration, FX_S(0.0f), 0, 0, ""},
    {"Shadow Mode", FloatValue, Enumeration, FX_S(0.0f), 0, 0, ""},
    {"Hardness Modifier", FloatValue, Scalar, FX_S(5.0f), 0, 1, "Shape"},
};
// clang-format on
#undef FX_S

// Ties a list of words to the kRows index in id, which must be below kTrackParameterCount because
// it is used unchecked. The values need not start at 0 or be dense, and the row's default is one
// of these values, not a position: 779 in row 8 means "blend". The vectors are filled during
// program start, so the singleton must not be constructed from another file's static initialiser.
struct SEnum {
  int32_t id;
  std::vector<std::pair<const char*, uint32_t>> words;
};

// The words of each enumeration row, with their values.
const SEnum kEnums[] = {
    {8,
     {{"disable", 770},
      {"add", 771},
      {"add soft", 773},
      {"blend", 779},
      {"max", 783},
      {"min", 782},
      {"multiply", 776},
      {"subtract", 774}}},
    {22, {{"add", 1}, {"add soft", 2}, {"blend", 5}, {"max", 7}, {"min", 6}, {"multiply", 4}, {"subtract", 3}}},
    {23, {{"no", 0}, {"yes", 1}}},
    {34,
     {{"Foreward", 0},
      {"Backward", 1},
      {"PingPong", 2},
      {"Sinus", 3},
      {"Parabola", 4},
      {"Curve", 5},
      {"FadeIn", 6},
      {"FadeOut", 7},
      {"SmoothFadeIn", 8},
      {"SmoothFadeOut", 9}}},
    {38, {{"no", 0}, {"yes", 1}}},
    {43, {{"no", 0}, {"yes", 1}}},
    {52, {{"Disabled", 0}, {"2x2", 1}, {"4x4", 2}, {"8x8", 3}, {"16x16", 4}}},
    {53, {{"Disabled", 0}, {"2", 1}, {"4", 2}, {"8", 3}, {"16", 4}}},
    {54, {{"Disabled", 0}, {"2", 1}, {"4", 2}, {"8", 3}, {"16", 4}}},
    {55, {{"default", 0}, {"premultiply", 1}}},
    {61, {{"repeat", 0}, {"clamp", 1}, {"clamp to transparency", 2}}},
    {62, {{"none", 0}, {"cast", 1}, {"receive", 2}, {"cast + receive", 3}}},
};

// Picks the rows whose flagA is 0, by kRows index: 0 to 2 are Translate, Rotate and Scale, 63 is
// Hardness Modifier. An id not listed, such as 4 for Color, gets flagA 1.
bool IsFlagAOff(int32_t id) {
  for (int32_t off : {0, 1, 2, 6, 7, 25, 47, 48, 49, 50, 51, 56, 63}) {
    if (off == id) return true;
  }
  return false;
}

// Taking the array by reference makes the compiler reject a target that does not have exactly
// three components.
void Fill(float (&out)[3], float a, float b, float c) {
  out[0] = a;
  out[1] = b;
  out[2] = c;
}

}  // namespace

// The order of the steps matters: words and descriptions are written into rows that the first loop
// must already have made.
CFxXmlStrings::CFxXmlStrings() {
  m_parameters.reserve(kTrackParameterCount);
  for (int32_t id = 0; id < kTrackParameterCount; ++id) {
    // kRows is sized by the constant, so a forgotten row would still compile and leave a null name
    // here, from which a std::string must not be built. Change the count and the table together.
    const SRow& row = kRows[id];
    SFxParameter p;
    p.name = row.name;
    p.id = id;
    p.valueType = row.type;
    p.editorKind = row.kind;
    Fill(p.defaultValue, row.def[0], row.def[1], row.def[2]);
    Fill(p.minimum, row.min, row.min, row.min);
    Fill(p.maximum, row.max, row.max, row.max);
    p.flagA = IsFlagAOff(id) ? 0 : 1;
    // Set for the three radiance rows (14, 15 and 40) and for Optical Density (56).
    p.flagB = (id == 14 || id == 15 || id == 40 || id == 56) ? 1 : 0;
    p.group = row.group;
    m_parameters.push_back(std::move(p));
  }
  // Nothing is added to m_parameters in this loop, so the reference p stays valid while its word
  // lists grow.
  for (const auto& [id, words] : kEnums) {
    SFxParameter& p = m_parameters[static_cast<size_t>(id)];
    // Words and values stay parallel, entry i of one belonging to entry i of the other. BlendMode
    // has eight words, so its maximum becomes {8, 1, 1} although its values run from 770 to 783.
    for (const auto& [word, value] : words) {
      p.enumWords.emplace_back(word);
      p.enumValues.push_back(value);
    }
    // An enumeration's range ends at its word count, whatever its values.
    Fill(p.maximum, static_cast<float>(p.enumWords.size()), 1.0f, 1.0f);
  }
  // These indexes work as ids because the first loop pushed row k at position k.
  m_parameters[23].description = "Use particle color as albedo for passive lighting.";
  m_parameters[56].description =
      "When optical density is > 0, the alpha channel\nis multiplied with an opacity value calculated\nfrom density "
      "and particle size.";
  m_parameters[57].description = "The emissive color is multiplied with radiance and added to the particle color.";
  m_parameters[58].description = m_parameters[57].description;

  // Appends one static row and returns a pointer to it, for the few fields that only some rows
  // need. The pointer is good until the vector reallocates, which the reserve below prevents for
  // the kStaticParameterCount rows. The minimum is not set and stays at zero.
  auto addStatic = [this](const char* name, int32_t id, int32_t type, int32_t kind, float value, float max,
                          const char* group, int32_t skip, int32_t flagC) {
    SFxStaticParameter s;
    s.name = name;
    s.id = id;
    s.valueType = type;
    s.editorKind = kind;
    // Value and default start out equal, so a copy of the row carries its default until a caller
    // writes another value.
    Fill(s.value, value, value, value);
    Fill(s.defaultValue, value, value, value);
    Fill(s.maximum, max, max, max);
    s.group = group;
    s.skipIfDefault = skip;
    s.flagC = flagC;
    m_statics.push_back(std::move(s));
    return &m_statics.back();
  };
  m_statics.reserve(kStaticParameterCount);
  addStatic("SoundFilename", kFxStaticSoundFilename, StringValue, FileName, 0.0f, 0.0f, "Static", 0, 0)->fileFilter =
      "Sound Description (*.xml)";
  addStatic("SoundDistanceMin", kFxStaticSoundDistanceMin, FloatValue, Scalar, 0.0f, 1.0f, "Static", 1, 0);
  addStatic("SoundDistanceMax", kFxStaticSoundDistanceMax, FloatValue, Scalar, 5.0f, 1.0f, "Static", 1, 0);
  // The order of the calls fixes the positions: swapping this row with the next would change what
  // GetStaticParameter returns for 3 and 4.
  addStatic("SoundVolume", kFxStaticSoundVolume, FloatValue, Scalar, 4.0f, 1.0f, "Static", 1, 0);
  SFxStaticParameter* loop =
      addStatic("SoundLoop", kFxStaticSoundLoop, FloatValue, Enumeration, 1.0f, 4.0f, "Static", 1, 1);
  // The default of 1 given above selects "No Loop".
  loop->enumWords = {"Loop", "No Loop", "Repeat 1x", "Repeat 2x"};
  loop->enumValues = {0, 1, 2, 3};
  // addStatic put 4 into all three components; this brings the last two to 1, the same shape as
  // the maximum of the track enumerations.
  Fill(loop->maximum, 4.0f, 1.0f, 1.0f);
  addStatic("FXVersion", kFxStaticFXVersion, FloatValue, Integer, 1.0f, 1.0f, "Shape", 0, 0);
}
