/*
 * Loads a list of mesh and material pairs and draws them in file order. Reading takes a header and
 * box, then alternates sub-mesh and material records; the first failure stops it, and the pairs
 * already complete remain drawable. Both stream constructors set the default box first, so bounds
 * exist even if the header cannot be read.
 */
#include "dsp/DspMeshFile.h"

#include <cmath>
#include <cstdio>

#include "base/BaseStream.h"
#include "base/DbgLogger.h"
#include "base/FsFile.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspMaterial.h"
#include "dsp/DspMesh.h"
#include "dsp/DspView.h"

namespace {

// Vertex and triangle counts, stream count, box; then a material code.
constexpr uint32_t kSmallestPair = 4 + 4 + 1 + 24 + 2;

}  // namespace

CDspMeshFile::CDspMeshFile() { SetBox(m_box); }

CDspMeshFile::CDspMeshFile(CBaseStreamInputSeekable& stream) {
  SetBox(m_box);
  Read(stream);
}

CDspMeshFile::CDspMeshFile(const std::string& path) {
  SetBox(m_box);
  CFsFileInput file(path);
  StreamRead<uint32_t>(file);
  Read(file);
}

CDspMeshFile::~CDspMeshFile() = default;

// The radius is half the box diagonal: the default unit box gives sqrt(3) / 2, about 0.866.
void CDspMeshFile::SetBox(const float box[6]) {
  float d2 = 0.0f;
  for (int i = 0; i < 3; ++i) {
    m_box[i] = box[i];
    m_box[i + 3] = box[i + 3];
    m_centre[i] = (box[i] + box[i + 3]) * 0.5f;
    const float d = box[i + 3] - box[i];
    d2 += d * d;
  }
  m_radius = std::sqrt(d2) * 0.5f;
}

void CDspMeshFile::Read(CBaseStreamInputSeekable& in) {
  int32_t version = -1;
  uint32_t count = 0;
  try {
    uint32_t a = StreamRead<uint32_t>(in);
    // Without the magic, the first word is itself the count and version stays -1.
    if (a == kMagic) {
      version = StreamRead<int32_t>(in);
      a = StreamRead<uint32_t>(in);
    }
    count = a;
    float box[6];
    for (float& f : box) f = StreamRead<float>(in);
    SetBox(box);
    // Each pair takes at least 35 bytes, so a count of 1000 needs 35000 left; checked before the
    // reserve below.
    StreamCheckRemaining(in, uint64_t{count} * kSmallestPair);
    m_pairs.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      SPair pair;
      pair.mesh = std::make_unique<CDspStaticMesh>(in);
      // The factory consumes the code even when it refuses it, so the position is kept to read it
      // again for the message.
      const uint32_t at = in.Tell();
      pair.material = CDspMaterial::CreateFromStream(in);
      if (!pair.material) {
        in.Seek(at);
        char text[64];
        std::snprintf(text, sizeof text, "unknown material code 0x%04X", StreamRead<uint16_t>(in));
        m_error = text;
        break;
      }
      const float* b = pair.mesh->box;
      const float centre[3] = {(b[0] + b[3]) * 0.5f, (b[1] + b[4]) * 0.5f, (b[2] + b[5]) * 0.5f};
      const float half[3] = {(b[3] - b[0]) * 0.5f, (b[4] - b[1]) * 0.5f, (b[5] - b[2]) * 0.5f};
      pair.material->SetMeshBounds(centre, half);
      m_pairs.push_back(std::move(pair));
    }
    // Only bodies with a version carry these records, and after an early stop the stream is not
    // positioned at them.
    if (m_error.empty() && version >= 0) {
      for (auto& record : m_records) {
        for (float& f : record) f = StreamRead<float>(in);
      }
    }
  } catch (const std::exception& e) {
    m_error = e.what();
  }
  if (!m_error.empty()) {
    CDbgLogger::Instance()->Log(kLogError, "DSP", "CDspMeshFile: the mesh body ends after " +
                                                      std::to_string(m_pairs.size()) + " of " +
                                                      std::to_string(count) + " sub-meshes: " + m_error);
  }
}

void CDspMeshFile::Render(CDspView* view, const CGeoTransform& world, uint32_t* statistics,
                          CDspMaterial* replacement, const SDspDrawParams* params, uint32_t passIndex) {
  view->SetWorldTransform(world);
  if (statistics) {
    statistics[0] = 0;
    statistics[2] = 0;
  }
  SDspDrawParams defaults;
  if (!params) params = &defaults;
  for (SPair& pair : m_pairs) {
    if (!pair.mesh) continue;
    // Null instance data makes each mesh use its own primitive count.
    pair.mesh->Render(view, params, replacement ? replacement : pair.material.get(), nullptr, passIndex);
  }
}
