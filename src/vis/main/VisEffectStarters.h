#pragma once
// How the running game's visuals start their effects: the figure visuals'
// requests (on a visual, from one visual to another, at a world position,
// a spell's buff) become the effect layer's nodes, and a script's effect
// under a tag starts on the tagged entity's visual. The visual main installs
// both for its lifetime.

#include <string>

class CDrwNode;
class CVisFxNode;
struct SVisFigureEffect;

// The node when it hangs below a visual (the visual going takes it along),
// else null.
CDrwNode* VisFxStartFigureEffect(const SVisFigureEffect& effect);
// The effect on the visual of the entity bearing the tag; null for a tag no
// entity with a visual bears.
CVisFxNode* VisFxStartScriptEffect(const std::string& tag, const std::string& file);
