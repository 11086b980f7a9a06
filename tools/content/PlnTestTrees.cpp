/*
 * Describes small synthetic trees for the tree file writer. Each curve of a branch level is stored
 * as spline text: PlnConst and PlnRamp feed PlnTestSplineText, and PlnLevel gathers nine such
 * texts into one level. The species functions put levels, textures and coordinates together and
 * return a fresh description per call. The full tree starts from the broadleaf and borrows parts
 * of the bush, so edits to either reach it too.
 */
#include "content/PlnTestTrees.h"

#include <cmath>
#include <cstdio>

#include "pln/TreeRT/FrondEngine.h"

// Writes the range, the variance, the point count and then five numbers per point: position, unit
// tangent and a fixed 0.1. The tangent runs from the previous point to the next, and at the ends
// from or to the point itself. For the points (0, 0) and (1, 0.6) the difference is (1, 0.6) with
// length 1.166, so both get about (0.857, 0.514).
std::string PlnTestSplineText(float min, float max, float variance, const std::vector<std::pair<float, float>>& points) {
  std::string text;
  char buf[128];
  std::snprintf(buf, sizeof(buf), "BezierSpline %g %g %g { %zu ", min, max, variance, points.size());
  text += buf;
  for (size_t i = 0; i < points.size(); ++i) {
    const auto& a = points[i > 0 ? i - 1 : 0];
    const auto& b = points[i + 1 < points.size() ? i + 1 : i];
    float tx = b.first - a.first, ty = b.second - a.second;
    const float l = std::sqrt(tx * tx + ty * ty);
    // A lone point is its own neighbour on both sides, so its length is 0; it keeps a zero tangent
    // instead of dividing by zero.
    if (l > 0.0f) {
      tx /= l;
      ty /= l;
    }
    std::snprintf(buf, sizeof(buf), "%g %g %g %g %g ", points[i].first, points[i].second, tx, ty, 0.1f);
    text += buf;
  }
  return text + "}";
}

namespace {
// The point heights are fractions of the range from min to max. With the range 0 to `value` and
// both heights at 1, the curve stays at `value`.
std::string PlnConst(float value, float variance = 0.0f) {
  return PlnTestSplineText(0.0f, value, variance, {{0.0f, 1.0f}, {1.0f, 1.0f}});
}

// The range is 0 to 1, so the heights are the values themselves, and `from` and `to` should lie
// within it.
std::string PlnRamp(float from, float to, float variance = 0.0f) {
  return PlnTestSplineText(0.0f, 1.0f, variance, {{0.0f, from}, {1.0f, to}});
}

// The trunk's start angle: straight up from the ground's reference axis.
std::string PlnUpright() { return PlnTestSplineText(-90.0f, 0.0f, 0.0f, {{0.0f, 0.0f}, {1.0f, 0.0f}}); }

// Lengths and radii shrink along the parent: a length of 0.3 falls to 0.12 at its end, and a
// radius of 0.008 to 0.004.
STreeFileBranchLevel PlnLevel(int ring, int segments, float childStart, float frequency, float length, float radius,
                              float startAngle) {
  STreeFileBranchLevel l;
  l.crossSectionVertices = ring;
  l.segments = segments;
  l.childStart = childStart;
  l.childEnd = 1.0f;
  l.childFrequency = frequency;
  l.splines[0] = PlnConst(4.0f, 0.5f);                    // bend
  l.splines[1] = PlnConst(0.3f);                          // gravity strength
  l.splines[2] = PlnConst(1.0f);                          // flexibility scale
  l.splines[3] = PlnRamp(0.0f, 0.6f);                     // flexibility
  l.splines[4] = PlnRamp(length, length * 0.4f, 0.02f);   // length by position on the parent
  l.splines[5] = PlnRamp(radius, radius * 0.5f);          // radius by position on the parent
  l.splines[6] = PlnRamp(1.0f, 0.2f);                     // radius profile
  // The angle falls to 0.8 of its start, so 40 becomes 32, with a variance of 2.
  l.splines[7] = PlnTestSplineText(0.0f, startAngle, 2.0f, {{0.0f, 1.0f}, {1.0f, 0.8f}});
  l.splines[8] = PlnRamp(0.5f, 0.7f);                     // gravity profile
  return l;
}

STreeFileLeafTexture PlnLeafTexture(const char* name, bool flagged, std::array<float, 3> colour) {
  STreeFileLeafTexture t;
  t.fileName = std::string("maps\\trees\\") + name;
  t.flagged = flagged;
  t.colour = colour;
  t.colourVariation = 0.1f;
  t.origin = {0.5f, 0.0f, 0.0f};
  t.relativeSize = {0.04f, 0.04f, 0.0f};
  return t;
}
}  // namespace

STreeFileDescription PlnTestConifer() {
  STreeFileDescription d;
  d.branchTexture = "conifer_bark.dds";
  d.seed = 17;
  d.size = 12.0f;
  d.sizeVariance = 1.0f;
  d.levels = {PlnLevel(8, 8, 0.15f, 28.0f, 1.0f, 0.03f, 70.0f), PlnLevel(5, 4, 0.1f, 20.0f, 0.3f, 0.008f, 40.0f),
              PlnLevel(4, 4, 0.2f, 40.0f, 0.12f, 0.003f, 50.0f), PlnLevel(4, 1, 0.3f, 10.0f, 0.05f, 0.001f, 40.0f)};
  // Replaces the angle curve that PlnLevel made from its last argument, so the 70 given for the
  // trunk has no effect. It must follow the assignment of the levels, which would overwrite it.
  d.levels[0].splines[7] = PlnUpright();
  d.leafTextures = {PlnLeafTexture("conifer_needles.dds", false, {0.35f, 0.5f, 0.3f})};
  d.fronds = true;
  d.frondLevel = 2;
  d.frondType = 0;
  d.bladeCount = 2;
  d.frondTextures = {{"conifer_frond.dds", 0.6f, 1.0f, 0.0f, 20.0f}};
  d.windLevel = 1;
  d.compositeTexture = "conifer_composite.dds";
  d.texCoords = true;
  // The eight numbers are four coordinate pairs, (1,0), (0,0), (0,1) and (1,1), the corners of the
  // whole texture.
  d.leafCoords = {{1, 0, 0, 0, 0, 1, 1, 1}};
  d.frondCoords = {{1, 0, 0, 0, 0, 1, 1, 1}};
  d.billboardCoords = {{1, 0, 0, 0, 0, 1, 1, 1}};
  return d;
}

STreeFileDescription PlnTestBroadleaf() {
  STreeFileDescription d;
  d.branchTexture = "broadleaf_bark.dds";
  d.seed = 29;
  d.size = 10.0f;
  d.sizeVariance = 1.5f;
  d.levels = {PlnLevel(10, 6, 0.4f, 9.0f, 0.7f, 0.04f, 40.0f), PlnLevel(6, 5, 0.2f, 22.0f, 0.45f, 0.015f, 45.0f),
              PlnLevel(4, 3, 0.2f, 110.0f, 0.15f, 0.004f, 45.0f), PlnLevel(4, 1, 0.2f, 14.0f, 0.04f, 0.001f, 30.0f)};
  d.levels[0].splines[7] = PlnUpright();
  d.collisionScale = 0.2f;
  d.levels[0].flares = {1.0f, 4.0f, 0.7f, 30.0f, 10.0f, 1.0f, 0.5f, 0.2f, 0.25f, 0.05f, 1.0f};
  d.leafTextures = {PlnLeafTexture("broadleaf_leaf.dds", false, {0.4f, 0.6f, 0.25f}),
                    PlnLeafTexture("broadleaf_leaf_sun.dds", true, {0.55f, 0.65f, 0.3f})};
  d.flaggedThreshold = 0.6f;
  d.collisionMode = 1;
  d.texCoords = true;
  // One entry for each of the two leaf textures, in the same order; a further leaf texture needs a
  // further entry.
  d.leafCoords = {{1, 0, 0, 0, 0, 1, 1, 1}, {1, 0, 0, 0, 0, 1, 1, 1}};
  d.billboardCoords = {{1, 0, 0, 0, 0, 1, 1, 1}};
  d.compositeTexture = "broadleaf_composite.dds";
  return d;
}

STreeFileDescription PlnTestBush() {
  STreeFileDescription d;
  d.branchTexture = "bush_bark.dds";
  d.seed = 41;
  d.size = 3.0f;
  d.levels = {PlnLevel(6, 3, 0.05f, 30.0f, 0.3f, 0.02f, 50.0f), PlnLevel(5, 4, 0.05f, 30.0f, 0.8f, 0.01f, 60.0f),
              PlnLevel(4, 1, 0.3f, 20.0f, 0.1f, 0.002f, 45.0f)};
  d.levels[0].splines[7] = PlnUpright();
  d.leafTextures = {PlnLeafTexture("bush_leaf.dds", false, {0.3f, 0.5f, 0.2f})};
  // The last three numbers of the objects have one, two and three non-zero values in turn, so a
  // reader that drops a component shows up.
  d.collisionObjects = {{12002, {0.0f, 0.0f, 1.2f}, {1.0f, 0, 0}},
                        {12003, {0.0f, 0.0f, 0.5f}, {0.2f, 1.0f, 0}},
                        {12004, {0.3f, 0.2f, 0.4f}, {0.4f, 0.4f, 0.8f}}};
  d.shadowAxes = std::array<std::array<float, 3>, 3>{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  d.shadowTexture = "maps/bush_shadow.dds";
  d.compositeTexture = "bush_composite.dds";
  d.texCoords = true;
  d.leafCoords = {{1, 0, 0, 0, 0, 1, 1, 1}};
  d.billboardCoords = {{1, 0, 0, 0, 0, 1, 1, 1}};
  return d;
}

STreeFileDescription PlnTestFullTree() {
  STreeFileDescription d = PlnTestBroadleaf();
  // Drops the finest of the four broadleaf levels; the three kept still carry their splines, and
  // the trunk its flares.
  d.levels.resize(3);
  d.levels[0].segments = 3;
  d.fronds = true;
  d.frondLevel = 1;
  d.frondType = 1;
  d.frondsEnabled = false;
  d.frondProfile = CFrondEngine::kDefaultProfile;
  d.frondTextures = {{"frond_a.dds", 0.5f, 1.0f, 10.0f, 20.0f}, {"frond_b.dds", 0.4f, 1.2f, 0.0f, 5.0f}};
  d.leafLodCount = 2;
  STreeFileLeaf leaf;
  leaf.position = {1, 2, 3};
  d.leafLods = {{leaf, leaf}};
  d.lightingMethods = std::array<int32_t, 3>{0, 0, 0};
  d.frondCoords = {{1, 0, 0, 0, 0, 1, 1, 1}};
  d.horizontalBillboard = true;
  d.billboards360 = true;
  d.windLevel = 2;
  // PlnTestBush returns by value, so this takes the objects of a temporary bush and shares nothing
  // with other callers.
  d.collisionObjects = PlnTestBush().collisionObjects;
  d.flareSeed = 77;
  d.transitionShift = 0.25f;
  d.shadowAxes = PlnTestBush().shadowAxes;
  d.shadowTexture = "shadow.dds";
  d.userText = "a full tree";
  d.texCoordExtension = true;
  d.rockingScale1 = 0.5f;
  d.rockingScale2 = 2.0f;
  d.branchWindSwitch = true;
  return d;
}

// The list is built on the first call and lives until the program ends, so the reference may be
// kept. It holds function pointers, so a description is only made when `make` is called. The full
// tree is not in it, and PlnDevVegetationFiles therefore writes no file for it.
const std::vector<SPlnTestSpecies>& PlnTestSpecies() {
  static const std::vector<SPlnTestSpecies> kSpecies = {
      {"conifer.spt", &PlnTestConifer}, {"broadleaf.spt", &PlnTestBroadleaf}, {"bush.spt", &PlnTestBush}};
  return kSpecies;
}
