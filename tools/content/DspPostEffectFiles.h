#pragma once
// The display's post-effect files for the game folder and for fixtures: an
// XML effect of named texture, float and bool parameters and techniques whose
// passes carry render states and GLSL 330 programs. Attribute values are
// written as given, so that malformed files can be written too.

#include <string>
#include <utility>
#include <vector>

using TestPostEffectAttributes = std::vector<std::pair<std::string, std::string>>;

// One element with its attributes: a parameter ("Texture", "Float", "Bool")
// or a pass state ("Blend", "Depth", "Cull", "AlphaTest", "ColorWrite",
// "SrgbWrite", "Sampler").
struct STestPostEffectElement {
  std::string name;
  TestPostEffectAttributes attributes;
};

struct STestPostEffectPass {
  std::string name;
  std::vector<STestPostEffectElement> states;
  std::string vertexProgram;
  std::string pixelProgram;
};

struct STestPostEffectTechnique {
  std::string name;
  std::vector<STestPostEffectPass> passes;
};

struct STestPostEffect {
  std::vector<STestPostEffectElement> parameters;
  std::vector<STestPostEffectTechnique> techniques;
};

std::string TestWritePostEffect(const STestPostEffect& effect);

// The nine effects the display main loads, by their game paths
// ("shader/dof.fx" ...), in the display main's order.
std::vector<std::pair<std::string, STestPostEffect>> TestStandardPostEffects();
std::vector<std::pair<std::string, std::string>> TestStandardPostEffectFiles();

// Writes the nine files below `folder`, each replaced at once (written aside
// and renamed), so that processes sharing the folder never read half a file.
void TestStagePostEffects(const std::string& folder);
