/*
 * Draws the stars and the textured sky bodies with one shared material. SetBody and SetStars load
 * textures and fixed settings, SetBodyLight then supplies direction and light, and Draw renders
 * the star points first and one reused quad per body after them. The material only borrows the
 * textures, so its pointer is cleared before a texture it may hold is replaced. Draw rewrites the
 * material's block between meshes, which makes the order of its steps matter.
 */
#include "trn/TrnSkyDome.h"

#include <algorithm>
#include <cmath>

#include "base/FastRandom.h"
#include "base/GeoTransform.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspDynamicMesh.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspRenderStateDX9.h"

namespace {

constexpr float kHalfDegree = 0.008726646f;
constexpr float kDegree = 0.017453292f;
constexpr uint32_t kStarPass = 8;  // the further view: stars only

// A body texture with its own sampling; null without a name or a manager.
std::unique_ptr<CDspTexture> LoadBodyTexture(const std::string& file, bool clampU) {
  // Only an empty name gives null. A texture that is not valid is still returned, just without the
  // sampler settings.
  if (file.empty()) return nullptr;
  auto texture = std::make_unique<CDspStdTexture>(file, 4.0f, 0u);
  if (CDspBaseTextures* manager = CDspBaseTextures::Get(); manager && texture->IsValid()) {
    manager->SetUseOwnSamplerStates(texture->GetHandle(), true);
    if (clampU) manager->SetSamplerState(texture->GetHandle(), kDspSamplerAddress, 0x502);
    manager->SetSamplerState(texture->GetHandle(), kDspSamplerFilters, 0x603);
  }
  return texture;
}

CGeoVector3 Sqrt(const CGeoVector3& v) {
  return {std::sqrt(std::max(v.x, 0.0f)), std::sqrt(std::max(v.y, 0.0f)), std::sqrt(std::max(v.z, 0.0f))};
}

}  // namespace

CTrnSkyDome::CTrnSkyDome()
    : m_bodyQuad(std::make_unique<CDspStreamMesh<STrnBodyVertex>>()),
      m_starMesh(std::make_unique<CDspStreamMesh<STrnStarVertex>>()),
      m_material(std::make_unique<CDspTexturedMaterial>(nullptr)) {
  m_bodyQuad->vertices.Resize(4);
  // Same corner order as the signs in BodyCorners, so corner i always takes texture coordinate i.
  // The indices split the quad along the diagonal from 0 to 3.
  const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (uint32_t i = 0; i < 4; ++i) {
    m_bodyQuad->vertices[i] = STrnBodyVertex();
    m_bodyQuad->vertices[i].uv[0] = uv[i][0];
    m_bodyQuad->vertices[i].uv[1] = uv[i][1];
  }
  for (uint16_t index : {0, 2, 3, 3, 1, 0}) m_bodyQuad->indices.Add(index);
  m_bodyQuad->primitiveType = kDspTriangleList;

  // A fixed seed: the same sky on every run.
  CFastRandom random(1, CFastRandom::kMultiplier);
  m_starMesh->vertices.Resize(kStarCount);
  for (STrnStarVertex& star : m_starMesh->vertices) {
    star = STrnStarVertex();
    // The draws follow one random sequence, so adding, removing or reordering a call changes the
    // stars after it. The smaller vertical range gathers them around a plane.
    star.position[0] = static_cast<int16_t>(random.NextInt(-10000, 10000));
    star.position[1] = static_cast<int16_t>(random.NextInt(-3000, 3000));
    star.position[2] = static_cast<int16_t>(random.NextInt(-10000, 10000));
    const float u = random.NextFloat();
    // The exponential makes bright stars rare: u = 0 gives 255, but u = 0.5 already gives 255 *
    // e^-4, cut to 4.
    const auto grey = static_cast<uint8_t>(255.0f * std::exp(-8.0f * u));
    star.color[0] = star.color[1] = star.color[2] = grey;
    star.color[3] = 255;
  }
  m_starMesh->primitiveType = kDspPointList;

  m_material->SetBlendMode(773);  // and so the blended priority 5120
  // The sky is tested against the depth buffer but leaves no depth of its own, so it cannot hide
  // what is drawn later.
  m_material->block.disableDepthWrite = 1;
  m_material->block.noDepthTest = 0;
  m_material->block.useVertexColor = 1;
  m_material->block.byte1 = 1;
  m_material->block.factor = 1.0f;
  m_material->block.glow = 0.0f;
}

CTrnSkyDome::~CTrnSkyDome() {
  m_material->block.texture = nullptr;  // the textures are the entries', not the material's
}

const STrnStarVertex* CTrnSkyDome::GetStarVertices() const { return m_starMesh->vertices.GetData(); }

void CTrnSkyDome::SetBody(uint32_t index, float diameter, float modifier, const std::string& textureFile) {
  if (index >= m_bodies.size()) return;
  STrnSkyBody& body = m_bodies[index];
  body.halfAngleTan = std::tan(diameter * kHalfDegree);
  // The diameter is in degrees, and a cone of this half angle covers 2 pi (1 - cos) steradians.
  // Half a degree gives about 0.00006, an inverse of roughly 16,700. A diameter so small that the
  // cosine rounds to 1 ends at 0 too.
  const float cone = 1.0f - std::cos(diameter * kHalfDegree);
  body.inverseSolidAngle = cone > 0.0f ? 1.0f / (cone * 6.2831855f) : 0.0f;  // a point has no radiance of its own
  body.modifier = modifier;
  // The assignment below destroys the old texture, which would leave the material with a dangling
  // pointer.
  if (m_material->block.texture == body.bodyTexture.get()) m_material->block.texture = nullptr;
  body.bodyTexture = LoadBodyTexture(textureFile, true);
  body.diameter = diameter;
  body.modifierSetting = modifier;
  body.textureName = textureFile;
  // The old radiance was computed with the old solid angle, so SetBodyLight must be called again
  // after every SetBody.
  body.direction = {};
  body.radiance = {};
}

void CTrnSkyDome::SetStars(float radiance, float azimuthOffset, float elevationOffset, const std::string& textureFile) {
  SGeoEulerAngles angles;
  angles.a0 = elevationOffset * kDegree;
  // Both offsets arrive in degrees. The rotation is built once here, and StarTransform combines it
  // with the moon's direction for each drawing.
  angles.a1 = azimuthOffset * kDegree;
  angles.a2 = 0.0f;
  m_stars.starRotation = MatrixFromEuler(angles);
  if (m_material->block.texture == m_stars.starsTexture.get()) m_material->block.texture = nullptr;
  m_stars.starsTexture = LoadBodyTexture(textureFile, false);
  m_stars.starsRadiance = radiance;
  m_stars.starsAzimuthOffset = azimuthOffset;
  m_stars.starsElevationOffset = elevationOffset;
  m_stars.textureName = textureFile;
}

void CTrnSkyDome::SetBodyLight(uint32_t index, const CGeoVector3& direction, const CGeoVector3& light) {
  if (index >= m_bodies.size()) return;
  m_bodies[index].direction = direction;
  // Spreads the light over the body's disc: for the same light, a smaller body gets a higher
  // radiance. This uses the solid angle from SetBody, which therefore has to come first.
  m_bodies[index].radiance = light * m_bodies[index].inverseSolidAngle;
}

bool CTrnSkyDome::BodyCorners(const CGeoVector3& d, float a, CGeoVector3 (&corners)[4]) {
  // Also rejects NaN. On false the corners stay unwritten, so the caller must skip the body.
  if (!(a > 0.0f)) return false;
  const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
  const CGeoVector3 side = horizontal > 0.0f ? CGeoVector3(-d.z / horizontal, 0.0f, d.x / horizontal)
                                             : CGeoVector3(1.0f, 0.0f, 0.0f);  // at the zenith any side will do
  const CGeoVector3 other = VectorNormalize(d.Cross(side));
  const float signs[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    // The corner lies on the plane touching the unit sphere at d, which is why the size is given
    // as the tangent of the half angle.
    CGeoVector3 c = d + side * (signs[i][0] * a) + other * (signs[i][1] * a);
    // Lifts corners near the horizon and hardly moves high ones: y = 0 becomes 0.031 and y = 1
    // becomes 1.002. Heights down to about -0.042 still end at or above 0, so a body sinks below
    // the horizon later than its direction does.
    c.y = (std::sqrt(c.y * c.y + 0.02f) + 3.5f * c.y) / 4.5f;
    corners[i] = c;
  }
  return true;
}

CGeoVector3 CTrnSkyDome::BodyColor(const STrnSkyBody& body, float scale) {
  // The material takes the square root of the radiance, so 0.25 becomes 0.5; negative parts count
  // as 0 because their root would be NaN. Draw treats the star brightness the same way.
  return Sqrt(body.radiance * (scale * body.modifier));
}

bool CTrnSkyDome::ViewGlows(const CDspView& view) { return view.alphaOutput; }

float CTrnSkyDome::BodyGlow(const STrnSkyBody& body, float scale, const CDspView& view) {
  if (!ViewGlows(view)) return 0.0f;
  // Glow uses the linear radiance, not the root that BodyColor returns. The weighted sum is capped
  // at 1, and a view without alpha output gets 0.
  const CGeoVector3 r = body.radiance * (scale * body.modifier);
  const CGeoVector3 plane(view.alphaWeights[0], view.alphaWeights[1], view.alphaWeights[2]);
  return std::min(1.0f, r.Dot(plane) * view.alphaScale);
}

CGeoMatrix33 CTrnSkyDome::StarTransform() const {
  const CGeoVector3& m = m_bodies[kMoon].direction;
  // Before the first light the moon has no direction: the stars stand still.
  const CGeoMatrix33 basis = m.LengthSquared() > 0.0f ? MatrixFromDirection(m, {0.0f, 1.0f, 0.0f}) : CGeoMatrix33();
  // The stars hang on the moon's direction, so a SetBodyLight call for the moon also turns the
  // star field.
  return basis * m_stars.starRotation;
}

void CTrnSkyDome::Draw(CDspView& view, float scale) {
  if (!view.IsActive()) return;
  SDspDrawParams params;
  SDspTexturedBlock& block = m_material->block;

  view.SetWorldTransform(CGeoTransform(StarTransform(), {}));
  const float c = std::sqrt(std::max(scale * m_stars.starsRadiance, 0.0f));
  block.texture = m_stars.starsTexture.get();
  block.displayMode = 8;  // stars take the sky's transmittance at their elevation
  block.useVertexColor = 1;
  // One brightness for the whole field; the differences between stars come from their vertex
  // colours.
  std::fill(std::begin(block.color1), std::end(block.color1), c);
  block.glow = 0.0f;
  CDspRenderStateDX9* state = CDspRenderStateDX9::Get();
  // Switched on just for the star points and off again straight after, since the render state is
  // shared with later drawing.
  if (state) state->SetPointSprites(true);
  m_starMesh->needsUpdate = 1;
  m_starMesh->Render(&view, &params, m_material.get(), nullptr, 0);
  if (state) state->SetPointSprites(false);
  // Leaves before the bodies. useVertexColor is still 1 here, as it is after a full drawing.
  if (view.GetPass() == kStarPass) {
    block.texture = nullptr;
    return;
  }

  view.SetWorldTransform(CGeoTransform());
  block.displayMode = 0;
  block.useVertexColor = 0;  // the body's colour comes from the material
  for (const STrnSkyBody& body : m_bodies) {
    CGeoVector3 corners[4];
    // A body without a texture or a positive size is skipped; the others are drawn in array order.
    if (!body.bodyTexture || !BodyCorners(body.direction, body.halfAngleTan, corners)) continue;
    for (int i = 0; i < 4; ++i) {
      float* p = m_bodyQuad->vertices[uint32_t(i)].position;
      p[0] = corners[i].x;
      p[1] = corners[i].y;
      p[2] = corners[i].z;
      p[3] = 1.0f;
    }
    const CGeoVector3 color = BodyColor(body, scale);
    block.texture = body.bodyTexture.get();
    block.color1[0] = color.x;
    block.color1[1] = color.y;
    block.color1[2] = color.z;
    block.glow = BodyGlow(body, scale, view);
    // The quad is shared, so its new corners must be marked for update before each Render, or the
    // body would appear at the previous one's place.
    m_bodyQuad->needsUpdate = 1;
    m_bodyQuad->Render(&view, &params, m_material.get(), nullptr, 0);
  }
  // Drops the borrowed pointer, so no entry's texture stays referenced between drawings.
  block.texture = nullptr;
  block.useVertexColor = 1;
}
