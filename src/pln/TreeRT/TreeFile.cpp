/*
 * Reads a tree from a stream of 4-byte integer tokens, each followed by its values, and writes
 * such a stream from a plain description. Read checks the header and hands each section to a
 * method that consumes values up to that section's end token; the cursor m_at is shared, so a
 * value that is not wanted must still be read. m_section names the current section for error
 * messages. Sections stored per branch level carry no count and depend on the levels read earlier.
 * The writer emits the same tokens in an order the reader accepts.
 */
#include "pln/TreeRT/TreeFile.h"

#include <cstring>

#include "base/BaseStream.h"
#include "pln/TreeRT/TreeRT.h"

namespace {
// Twelve characters without a closing zero, so it is compared by memcmp and copied with an
// explicit length.
constexpr char kSptHeader[12] = {'_', '_', 'I', 'd', 'v', 'S', 'p', 't', '_', '0', '2', '_'};

// Cuts at the last slash of either kind, so "a\b/c.tga" gives "c.tga"; a name without one is
// returned whole, and one that ends in a slash becomes empty.
std::string SptStripPath(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Negates the first axis and swaps the other two: (1, 2, 3) becomes (-1, 3, 2). Collision
// positions and shadow axes go through this, while leaf data goes through SptVec unchanged.
STreeVec3 SptSwizzle(const std::array<float, 3>& v) { return {-v[0], v[2], v[1]}; }
STreeVec3 SptVec(const std::array<float, 3>& v) { return {v[0], v[1], v[2]}; }
}  // namespace

// ---------------------------------------------------------------------------
// Values

void CTreeFileReader::Need(size_t bytes) {
  // Compares with what is left instead of adding to m_at, so a huge request cannot overflow. The
  // callers decode straight after this, so they rely on Fail not returning.
  if (bytes > Left()) Fail(std::string("premature end of file reached parsing ") + m_section);
}

int32_t CTreeFileReader::Int() {
  Need(4);
  // Strings and single bytes can leave the cursor at any offset, so the value is decoded from
  // bytes instead of being read through an int pointer.
  const int32_t v = stream_detail::Decode<int32_t>(m_data + m_at);
  m_at += 4;
  return v;
}

float CTreeFileReader::Float() {
  Need(4);
  const float v = stream_detail::Decode<float>(m_data + m_at);
  m_at += 4;
  return v;
}

uint8_t CTreeFileReader::Byte() {
  Need(1);
  return m_data[m_at++];
}

// A length followed by that many bytes, with no terminator; zero bytes inside are kept. The sign
// is tested before the cast, which would turn -1 into an enormous size.
std::string CTreeFileReader::String() {
  const int32_t n = Int();
  if (n < 0) Fail(std::string("premature end of file reached parsing ") + m_section);
  Need(static_cast<size_t>(n));
  std::string s(reinterpret_cast<const char*>(m_data + m_at), static_cast<size_t>(n));
  m_at += static_cast<size_t>(n);
  return s;
}

std::string CTreeFileReader::FileName() { return SptStripPath(String()); }

std::array<float, 3> CTreeFileReader::Vec3() {
  std::array<float, 3> v;
  for (float& f : v) f = Float();
  return v;
}

// Reads an element count and checks it before the caller allocates: bytesEach is the least an
// element can take, so 24 bytes left at 8 each admit 3 elements and reject 4. The product is
// formed in 64 bits so it cannot wrap. Zero is accepted; a negative count fails with the caller's
// own message.
int32_t CTreeFileReader::Count(size_t bytesEach, const char* malformed) {
  const int32_t n = Int();
  if (n < 0) Fail(malformed);
  if (static_cast<uint64_t>(n) * bytesEach > Left()) Fail(std::string("premature end of file reached parsing ") + m_section);
  return n;
}

// Called after a value inside sections that still owe an end token, so that running out there is
// reported under the section's name.
void CTreeFileReader::CheckLeft(const char* section) {
  if (AtEnd()) Fail(std::string("premature end of file reached parsing ") + section);
}

// ---------------------------------------------------------------------------
// Sections

void CTreeFileReader::Read(CTreeRT& tree) {
  // The size is tested first, so an empty or very short file gets this message and not the one
  // about a premature end.
  if (Left() < 4 || Int() != 1000) Fail("missing begin_file token");
  const int32_t headerLength = Int();
  // The length is checked before memcmp, which would otherwise read past the data.
  if (headerLength != 12 || Left() < 12 || std::memcmp(m_data + m_at, kSptHeader, 12) != 0) {
    Fail("not a valid SPT tree file");
  }
  m_at += 12;
  // The three general sections may come in any order and more than once, but the closing 1001 has
  // to appear; any other token fails.
  for (int32_t token = Token(); token != 1001; token = Token()) {
    switch (token) {
      case 1002: ReadGeneralTree(tree); break;
      case 1004: ReadGeneralLeaf(tree); break;
      case 1011: ReadGeneralWind(tree); break;
      default: Fail("malformed SPT tree file");
    }
    // The section readers leave their own name behind, so it is set back before the next token is
    // read.
    m_section = "SPT tree file";
  }
  // Looks at the next token without consuming it: anything but 7000 belongs to the loop below.
  // This is the one place where leaf levels are accepted; in the loop 7000 would count as unknown
  // and end the reading.
  if (Left() >= 4 && stream_detail::Decode<int32_t>(m_data + m_at) == 7000) {
    m_at += 4;
    ReadLeafLods(tree);
    m_section = "SPT tree file";
  }
  CTreeRT::SShared& t = *tree.m_shared;
  // From here on there is no closing token. A file may end between two sections, which is why the
  // optional ones can be missing.
  while (!AtEnd()) {
    const int32_t token = Token();
    switch (token) {
      case 8000: ReadLighting(tree); break;
      case 9000: ReadLod(tree); break;
      case 10000: ReadTexCoords(tree); break;
      case 11000: ReadNewWind(tree); break;
      case 12000: ReadCollision(tree); break;
      case 13000: ReadFronds(tree); break;
      case 15000: ReadTextureControls(tree); break;
      case 16000: ReadFlares(tree); break;
      // This token and the other single-value ones, such as 16014 and 21000, carry their value
      // directly and have no end token.
      case 16013: t.model->flareSeed = Int(); break;
      case 16014: t.transitionShift = Float(); break;
      case 18000: ReadShadow(tree); break;
      case 19000: ReadUserText(tree); break;
      // Without the record of section 10000 the extension is not entered: its
      // first inner token then ends the reading.
      case 20000:
        if (t.texCoords) ReadTexCoordExtension(tree);
        break;
      case 21000: t.wind->rockingScale1 = Float(); break;
      case 21001: t.wind->rockingScale2 = Float(); break;
      case 22000: t.model->branchWindSwitch = Bool(); break;
      default: return;  // an unknown top-level token ends the file
    }
    m_section = "SPT tree file";
  }
}

// Each token sets one field, in any order, until 1003; fields without a token keep their value.
// 2002 and 2004 are read and dropped to keep the cursor in step.
void CTreeFileReader::ReadGeneralTree(CTreeRT& tree) {
  m_section = "general tree information";
  CTreeModel& model = *tree.m_shared->model;
  for (int32_t token = Token(); token != 1003; token = Token()) {
    switch (token) {
      case 2000: model.branchTexture = FileName(); break;
      case 2001: model.lodFar = Float(); break;
      case 2002: Byte(); break;
      case 2003: model.lodNear = Float(); break;
      case 2004: Int(); break;
      case 2005: model.SetSeed(tree.Context(), Int()); break;
      case 2006: model.size = Float(); break;
      case 2007: model.sizeVariance = Float(); break;
      case 1014:
        ReadBranchData(tree);
        // ReadBranchData has changed the name, and this loop goes on with its own tokens.
        m_section = "general tree information";
        break;
      default: Fail("malformed general tree information");
    }
  }
}

void CTreeFileReader::ReadBranchData(CTreeRT& tree) {
  m_section = "branch data";
  CTreeModel& model = *tree.m_shared->model;
  CBezierSplineCache& cache = tree.Context().SplineCache();
  model.branchLevels.clear();
  // A level is at least its two tokens.
  const int32_t count = Count(8, "malformed branch data");
  // The vector gets its final size here, and each level is then filled in place between its tokens
  // 1016 and 1017. ReadTextureControls and ReadFlares later walk the same levels, so their number
  // also decides how much those two consume.
  model.branchLevels.resize(static_cast<size_t>(count));
  for (CBranchLevel& level : model.branchLevels) {
    if (Token() != 1016) Fail("malformed branch data");
    for (int32_t token = Token(); token != 1017; token = Token()) {
      // Stays -1 for plain values. The spline tokens pick a slot instead and share the reading
      // below: 6003 gives slot 3, and 6017, outside the run of 6000 to 6007, is mapped by name.
      int slot = -1;
      switch (token) {
        case 6008: level.crossSectionVertices = Int(); break;
        case 6009: level.segments = Int(); break;
        case 6010: level.childStart = Float(); break;
        case 6011: level.childEnd = Float(); break;
        case 6012: level.childFrequency = Float(); break;
        case 6013: level.sRepeat = Float(); break;
        case 6014: level.tRepeat = Float(); break;
        case 6015: level.sRepeatAbsolute = Bool(); break;
        case 6016: level.tRepeatAbsolute = Bool(); break;
        case 6017: slot = CBranchLevel::kGravityProfile; break;
        default:
          if (token >= 6000 && token <= 6007) {
            slot = token - 6000;
          } else {
            Fail("malformed general branch information");
          }
      }
      if (slot >= 0) {
        bool complete = false;
        level.splines[static_cast<size_t>(slot)] = CBezierSpline::CreateFromText(cache, String(), &complete);
        // A null or partial result is not judged here; the complete flag alone decides whether the
        // text was accepted.
        if (!complete) Fail("malformed spline");
      }
    }
  }
  if (Token() != 1015) Fail("malformed branch data");
}

// Settings until 1005, with the texture table nested under 1009. Tokens 3003 to 3006 have values
// that are read and not kept.
void CTreeFileReader::ReadGeneralLeaf(CTreeRT& tree) {
  m_section = "general leaf information";
  CLeafSettings& leaf = tree.m_shared->model->leafSettings;
  for (int32_t token = Token(); token != 1005; token = Token()) {
    switch (token) {
      case 3000: leaf.flaggedThreshold = Float(); break;
      case 3001: leaf.ancestorLevels = Int(); break;
      case 3002: leaf.flaggedProbability = Float(); break;
      case 3003: Byte(); break;
      case 3004: Float(); break;
      case 3005: Float(); break;
      case 3006: Byte(); break;
      case 3007: leaf.collisionScale = Float(); break;
      case 3008: leaf.collisionMode = Int(); break;
      case 3009: leaf.dimming = Bool(); break;
      case 3010: leaf.dimmingStrength = Float(); break;
      case 1009: {
        // The table is framed by ints that are not used: one before the count, one at the head of
        // each entry and one after the last. Skipping any of them would make the next token read
        // come from the wrong place.
        Int();
        // An entry is at least its int and its end token.
        const int32_t count = Count(8, "malformed general leaf information");
        // Cleared first so that a second table starts from default entries instead of resizing
        // over the old ones.
        leaf.textures.clear();
        leaf.textures.resize(static_cast<size_t>(count));
        for (CLeafTexture& texture : leaf.textures) {
          Int();
          for (int32_t t = Token(); t != 1008; t = Token()) {
            switch (t) {
              case 4000: texture.flagged = Bool(); break;
              case 4001: texture.colour = SptVec(Vec3()); break;
              case 4002: texture.colourVariation = Float(); break;
              case 4003: texture.fileName = FileName(); break;
              case 4004: texture.origin = SptVec(Vec3()); break;
              case 4005: texture.relativeSize = SptVec(Vec3()); break;
              case 4006: texture.size = SptVec(Vec3()); break;
              case 4007: Float(); break;
              default: Fail("malformed single leaf information");
            }
          }
        }
        Int();
        break;
      }
      default: Fail("malformed general leaf information");
    }
  }
}

void CTreeFileReader::ReadGeneralWind(CTreeRT& tree) {
  m_section = "general wind information";
  CWindSettings& wind = tree.m_shared->model->windSettings;
  for (int32_t token = Token(); token != 1012; token = Token()) {
    switch (token) {
      case 5000:
      case 5001:
      // Three vectors of the section are consumed without being stored.
      case 5003: Vec3(); break;
      case 5002: wind.rockingRange = Vec3(); break;
      case 5004: wind.rockingParameters = Vec3(); break;
      case 5005: wind.strength = Float(); break;
      case 5006: Byte(); break;
      default: Fail("malformed general wind information");
    }
  }
}

// Reads ready-made leaf levels, each a list of leaves between 7002 and 7003, with every leaf
// between 7004 and 7005. Levels announced but not supplied stay as empty lists.
void CTreeFileReader::ReadLeafLods(CTreeRT& tree) {
  m_section = "leaf lod data";
  CLeafSettings& leaf = tree.m_shared->model->leafSettings;
  // Fewer levels than announced are allowed, so a level cannot be charged its
  // smallest size; one byte each still bounds the allocation by the file.
  const int32_t count = Count(1, "malformed leaf lod data");
  leaf.leafLods.clear();
  leaf.leafLods.resize(static_cast<size_t>(count));
  // Token 9011 of the engine lod data writes the same field, and as that section comes later in
  // the file its value wins.
  leaf.leafLodCount = count;
  int32_t levels = 0;
  for (;;) {
    const int32_t token = Token();
    if (token == 7001) break;
    // Tested before the level is opened, since levels is about to be used as an index into a
    // vector of count entries.
    if (levels == count) Fail("too many leaf lod levels");
    if (token != 7002) Fail("malformed leaf lod data");
    CLeafList& list = leaf.leafLods[static_cast<size_t>(levels)];
    for (int32_t t = Token(); t != 7003; t = Token()) {
      if (t != 7004) Fail("malformed leaf lod data");
      auto record = std::make_unique<CBillboardLeaf>();
      for (int32_t f = Token(); f != 7005; f = Token()) {
        switch (f) {
          case 7006:
            record->color = static_cast<uint32_t>(Int());
            // A colour occupies two ints in the file; the first holds it and the second is passed
            // over.
            Int();
            break;
          case 7007: record->rockingGroup = Byte(); break;
          case 7008: record->brightness = Byte(); break;
          case 7010: record->normal = SptVec(Vec3()); break;
          case 7011: record->cardType = Byte(); break;
          // The weight is stored as a byte and spread over 0 to 1: 255 gives 1 and 51 gives 0.2.
          case 7012: record->windWeight = Byte() / 255.0f; break;
          case 7013: record->windMatrix = Int(); break;
          case 7015: record->position = SptVec(Vec3()); break;
          case 7016: Float(); break;
          default: Fail("malformed billboard leaf");
        }
      }
      list.push_back(std::move(record));
    }
    ++levels;
  }
  // Set after the closing token, so a read that fails midway does not mark the levels as ready.
  leaf.precomputedLeafLods = true;
}

void CTreeFileReader::ReadLighting(CTreeRT& tree) {
  m_section = "lighting information";
  CLightingSettings& l = *tree.m_shared->lighting;
  // A material is 13 floats in a row without tokens of their own, so a short one shows up as a
  // wrong token or a premature end.
  auto material = [this](std::array<float, 13>& m) {
    for (float& f : m) f = Float();
  };
  for (int32_t token = Token(); token != 8001; token = Token()) {
    switch (token) {
      case 8002: l.branchMethod = Int(); break;
      case 8003: material(l.branchMaterial); break;
      case 8004: l.leafMethod = Int(); break;
      case 8005: material(l.leafMaterial); break;
      case 8006: l.leafAdjustment = Float(); break;
      case 8007: l.leafOptions = Int(); break;
      case 8008: l.frondMethod = Int(); break;
      case 8009: material(l.frondMaterial); break;
      default: Fail("malformed lighting information");
    }
  }
}

// Transition settings until 9001, with the engine's own values nested under 9005. transitionShift
// lies outside this section, under the top-level token 16014.
void CTreeFileReader::ReadLod(CTreeRT& tree) {
  m_section = "new lod info";
  CTreeRT::SShared& t = *tree.m_shared;
  for (int32_t token = Token(); token != 9001; token = Token()) {
    switch (token) {
      case 9002: t.transitionKind = Int(); break;
      case 9003: t.transitionBand = Float(); break;
      case 9004: t.transitionExponent = Float(); break;
      case 9005:
        ReadEngineLod(tree);
        m_section = "new lod info";
        break;
      case 9009: t.leafSizeIncrease = Float(); break;
      default: Fail("malformed lod info");
    }
    CheckLeft("new lod info");
  }
}

// Writes to the model and to its leaf settings, while the surrounding section writes to the shared
// tree data.
void CTreeFileReader::ReadEngineLod(CTreeRT& tree) {
  m_section = "engine lod data";
  CTreeModel& m = *tree.m_shared->model;
  for (int32_t token = Token(); token != 9006; token = Token()) {
    switch (token) {
      case 9007: m.branchLodCount = Int(); break;
      case 9008: m.lastBranchFraction = Float(); break;
      case 9010: m.leafReduction = Float(); break;
      case 9011: m.leafSettings.leafLodCount = Int(); break;
      case 9012: m.firstBranchFraction = Float(); break;
      case 9013: m.branchBlendingLimit = Float(); break;
      case 9014: m.branchKeepMargin = Float(); break;
      default: Fail("malformed engine lod data");
    }
  }
}

std::vector<std::array<float, 8>> CTreeFileReader::ReadCoordTable() {
  const int32_t n = Int();
  std::vector<std::array<float, 8>> table;
  // Zero and negative counts both give an empty table, where Count would fail on a negative one.
  if (n < 1) return table;
  // A set is eight floats, hence 32 bytes; the check comes before the allocation.
  if (static_cast<uint64_t>(n) * 32 > Left()) Fail("premature end of file reached parsing texture coordinate info");
  table.resize(static_cast<size_t>(n));
  for (auto& set : table) {
    for (float& f : set) f = Float();
  }
  return table;
}

void CTreeFileReader::ReadTexCoords(CTreeRT& tree) {
  m_section = "texture coordinate info";
  CTreeRT::SShared& t = *tree.m_shared;
  // A fresh set replaces any earlier one, so tables missing from this section end up empty. Its
  // existence also lets Read enter section 20000.
  t.texCoords = std::make_unique<CTextureCoordSet>();
  CTextureCoordSet& c = *t.texCoords;
  for (int32_t token = Token(); token != 10001; token = Token()) {
    switch (token) {
      case 10002: c.leafCoords = ReadCoordTable(); break;
      case 10003:
        c.billboardCoords = ReadCoordTable();
        // The v values sit at the odd places 1, 3, 5 and 7 of a set. They are negated here for
        // billboards, while the leaf and frond tables are kept as read.
        if (tree.Context().invertTextureT) {
          for (auto& set : c.billboardCoords) {
            for (int k = 1; k < 8; k += 2) set[static_cast<size_t>(k)] = -set[static_cast<size_t>(k)];
          }
        }
        break;
      case 10004: c.frondCoords = ReadCoordTable(); break;
      case 10005: c.compositeName = FileName(); break;
      case 10006: t.horizontalBillboard = Bool(); break;
      case 10007: t.billboards360 = Bool(); break;
      default: Fail("malformed texture coord info");
    }
    CheckLeft("texture coordinate info");
  }
}

// Expects at least one 11002 and accepts more, each overwriting the last: 11002 0 11002 2 11001
// leaves a level of 2.
void CTreeFileReader::ReadNewWind(CTreeRT& tree) {
  m_section = "new wind info";
  if (Token() != 11002) Fail("malformed new wind info");
  for (;;) {
    tree.m_shared->model->windLevel = Int();
    CheckLeft("new wind info");
    const int32_t token = Token();
    if (token == 11001) return;
    if (token != 11002) Fail("malformed new wind info");
  }
}

// Takes one or more objects. The first token goes straight into the switch, so a section that
// closes at once with 12001 is malformed. Objects of a repeated section are added to the existing
// list.
void CTreeFileReader::ReadCollision(CTreeRT& tree) {
  m_section = "collision object info";
  CTreeRT::SShared& t = *tree.m_shared;
  if (!t.collision) t.collision = std::make_unique<std::vector<SCollisionObject>>();
  int32_t token = Token();
  do {
    SCollisionObject o;
    int dims = 0;
    switch (token) {
      // The token fixes the kind and how many dimensions follow the position: one, two or three.
      case 12002: o.kind = 0; dims = 1; break;
      case 12003: o.kind = 1; dims = 2; break;
      case 12004: o.kind = 2; dims = 3; break;
      default: Fail("malformed collision object info");
    }
    // The position changes axes; the dimensions are stored in file order.
    const STreeVec3 p = SptSwizzle(Vec3());
    o.position[0] = p.x;
    o.position[1] = p.y;
    o.position[2] = p.z;
    for (int i = 0; i < dims; ++i) o.dimensions[i] = Float();
    t.collision->push_back(o);
    CheckLeft("collision object info");
    token = Token();
  } while (token != 12001);
}

// Changes the existing frond settings in place, so a value without a token keeps what it had.
// 14007 and 14008 belong to this level of the section, although the tokens 14001 to 14006 are
// those of a single texture.
void CTreeFileReader::ReadFronds(CTreeRT& tree) {
  m_section = "frond info";
  CFrondEngine& f = *tree.m_shared->fronds;
  for (int32_t token = Token(); token != 13001; token = Token()) {
    switch (token) {
      case 13002: f.level = Int(); break;
      case 13003: f.type = Int(); break;
      case 13004: f.bladeCount = Int(); break;
      case 13005: {
        bool complete = false;
        f.profile = CBezierSpline::CreateFromText(tree.Context().SplineCache(), String(), &complete);
        if (!complete) Fail("malformed spline");
        break;
      }
      case 13006: f.profileSegments = Int(); break;
      case 13007: f.enabled = Bool(); break;
      case 13008: {
        f.textures.clear();
        // Each texture takes at least an int and its end token, which is 8 bytes.
        const int32_t count = Count(8, "malformed frond info (token 13008)");
        for (int32_t i = 0; i < count; ++i) {
          // An int heads each texture and is not used; the textures are kept in file order.
          Int();
          CFrondTexture texture;
          for (int32_t t = Token(); t != 14001; t = Token()) {
            switch (t) {
              case 14002: texture.fileName = FileName(); break;
              case 14003: texture.sizeFactor = Float(); break;
              case 14004: texture.sizeScale = Float(); break;
              case 14005: texture.minAngle = Float(); break;
              case 14006: texture.maxAngle = Float(); break;
              default: Fail("malformed frond texture information (token " + std::to_string(t) + ")");
            }
          }
          f.textures.push_back(std::move(texture));
        }
        break;
      }
      case 13009: f.lodCount = Int(); break;
      case 13010: f.firstLodFraction = Float(); break;
      case 13011: f.lastLodFraction = Float(); break;
      case 13012: f.priorityVariance = Float(); break;
      case 13013: f.largeFrondMargin = Float(); break;
      case 14007: f.minLengthSegments = Int(); break;
      case 14008: f.minProfileSegments = Int(); break;
      default: Fail("malformed frond info (token " + std::to_string(token) + ")");
    }
  }
}

// The section holds no count: it is one pair of 15002 and 15003 per branch level, in that order.
// With three levels it must contain six tokens with values before 15001, so the levels have to be
// read first, and a file with other numbers fails.
void CTreeFileReader::ReadTextureControls(CTreeRT& tree) {
  m_section = "texture controls";
  for (CBranchLevel& level : tree.m_shared->model->branchLevels) {
    if (Token() != 15002) Fail("malformed texture controls");
    level.randomTextureOffset = Bool();
    if (Token() != 15003) Fail("malformed texture controls");
    level.textureTwist = Float();
  }
  if (Token() != 15001) Fail("malformed texture controls");
}

void CTreeFileReader::ReadFlares(CTreeRT& tree) {
  m_section = "flare info";
  for (CBranchLevel& level : tree.m_shared->model->branchLevels) {
    // Ordered by token, so that token 16002 + i fills entry i. The null entry at 1 marks token
    // 16003, whose value is an int and goes to flareCount. The pointers lead into the current
    // level and are rebuilt for the next.
    float* fields[] = {&level.segmentExponent, nullptr, &level.flareSpacing, &level.flareHalfWidth,
                       &level.flareHalfWidthVariance, &level.flareAngularExponent, &level.flareScale,
                       &level.flareScaleVariance, &level.flareLength, &level.flareLengthVariance,
                       &level.flareLengthExponent};
    // The eleven tokens 16002 to 16012 must all be there and in order; 16013 is already a
    // top-level token.
    for (int32_t i = 0; i < 11; ++i) {
      if (Token() != 16002 + i) Fail("malformed flare info");
      if (fields[i]) {
        *fields[i] = Float();
      } else {
        level.flareCount = Int();
      }
    }
  }
  if (Token() != 16001) Fail("malformed flare info");
}

void CTreeFileReader::ReadShadow(CTreeRT& tree) {
  m_section = "shadow projection";
  CTreeRT::SShared& t = *tree.m_shared;
  // Replaces the projection of an earlier section, so axes not given again are lost.
  t.shadow = std::make_unique<CShadowProjection>();
  for (int32_t token = Token(); token != 18001; token = Token()) {
    switch (token) {
      case 18002:
      case 18003:
      // The token picks the axis: 18002 is axes[0] and 18004 is axes[2]. Each is turned to the
      // tree's axes on the way in.
      case 18004: t.shadow->axes[token - 18002] = SptSwizzle(Vec3()); break;
      case 18005: t.shadow->textureName = FileName(); break;
      default: Fail("malformed frond info (token " + std::to_string(token) + ")");
    }
  }
}

// Unlike the other sections, an unknown token is passed over here, four bytes at a time, until
// 19001. With several texts the last one is kept.
void CTreeFileReader::ReadUserText(CTreeRT& tree) {
  m_section = "user text";
  for (int32_t token = Token(); token != 19001; token = Token()) {
    if (token == 19002) {
      std::string text = String();
      // Stored zero-terminated: the text ends at its first zero byte.
      text.resize(std::strlen(text.c_str()));
      tree.m_shared->userText = std::move(text);
    }
  }
}

// Uses t.texCoords without testing it; Read enters here only when section 10000 has created it.
// The name and the two flags overwrite what that section set.
void CTreeFileReader::ReadTexCoordExtension(CTreeRT& tree) {
  m_section = "texture coordinate info";
  CTreeRT::SShared& t = *tree.m_shared;
  for (int32_t token = Token(); token != 20001; token = Token()) {
    switch (token) {
      case 20002: t.texCoords->compositeName = FileName(); break;
      case 20003: t.horizontalBillboard = Bool(); break;
      case 20004: t.billboards360 = Bool(); break;
      case 20005:
        // The rectangle follows its token as bare floats, as many as shadowRect holds.
        for (float& f : t.texCoords->shadowRect) f = Float();
        break;
      default: Fail("malformed texture coord info");
    }
    CheckLeft("texture coordinate info");
  }
}

// ---------------------------------------------------------------------------
// Writer

CTreeFileWriter& CTreeFileWriter::Int(int32_t value) {
  // Values are encoded to bytes and appended without padding, matching the reader's cursor.
  // Returning the writer is what allows tokens and values to be chained.
  uint8_t b[4];
  stream_detail::Encode(value, b);
  m_bytes.insert(m_bytes.end(), b, b + 4);
  return *this;
}

CTreeFileWriter& CTreeFileWriter::Float(float value) {
  uint8_t b[4];
  stream_detail::Encode(value, b);
  m_bytes.insert(m_bytes.end(), b, b + 4);
  return *this;
}

// Length, then the bytes, as the reader's String expects; no zero is added.
CTreeFileWriter& CTreeFileWriter::String(const std::string& text) {
  Int(static_cast<int32_t>(text.size()));
  m_bytes.insert(m_bytes.end(), text.begin(), text.end());
  return *this;
}

// Writing the magic as a string puts the length 12 in front of it, which Read checks. The explicit
// length is needed because the array has no closing zero.
CTreeFileWriter& CTreeFileWriter::Header() { return Token(1000).String(std::string(kSptHeader, 12)); }

namespace {
// Writes one level between 1016 and 1017 with the tokens ReadBranchData knows; the flare and
// texture control values of a level go into sections of their own.
void SptWriteLevel(CTreeFileWriter& w, const STreeFileBranchLevel& l) {
  w.Token(1016);
  w.Token(6008).Int(l.crossSectionVertices).Token(6009).Int(l.segments);
  w.Token(6010).Float(l.childStart).Token(6011).Float(l.childEnd).Token(6012).Float(l.childFrequency);
  w.Token(6013).Float(l.sRepeat).Token(6014).Float(l.tRepeat);
  w.Token(6015).Bool(l.sRepeatAbsolute).Token(6016).Bool(l.tRepeatAbsolute);
  // The first eight tokens run on from 6000 but the ninth is 6017, so they are listed instead of
  // computed.
  static constexpr int32_t kSplineTokens[9] = {6000, 6001, 6002, 6003, 6004, 6005, 6006, 6007, 6017};
  for (size_t i = 0; i < 9; ++i) {
    // An empty spline is left out, and the reader then leaves that slot as it was created.
    if (!l.splines[i].empty()) w.Token(kSplineTokens[i]).String(l.splines[i]);
  }
  w.Token(1017);
}

void SptWriteMaterial(CTreeFileWriter& w, const std::array<float, 13>& m) {
  for (float f : m) w.Float(f);
}

// The count is written even for an empty table; ReadCoordTable turns a 0 into an empty one.
void SptWriteCoords(CTreeFileWriter& w, int32_t token, const std::vector<std::array<float, 8>>& table) {
  w.Token(token).Int(static_cast<int32_t>(table.size()));
  for (const auto& set : table) {
    for (float f : set) w.Float(f);
  }
}
}  // namespace

// Writes the three general sections and then each optional section the description asks for. The
// order matters in places: leaf levels must directly follow 1001, sections stored per level need
// the levels first, and the extension 20000 needs section 10000 before it. When given,
// topLevelEnds collects the byte offsets at which a top-level part ends, so a file cut there stops
// between parts.
std::vector<uint8_t> WriteTreeFile(const STreeFileDescription& d, std::vector<size_t>* topLevelEnds) {
  CTreeFileWriter w;
  auto mark = [&] {
    // A section that was left out adds no bytes, so its offset equals the last one and is not
    // recorded again. That is why mark can be called after each optional part without a condition.
    if (topLevelEnds && (topLevelEnds->empty() || topLevelEnds->back() != w.Size())) topLevelEnds->push_back(w.Size());
  };
  w.Header();
  w.Token(1002);
  // Tokens 2002 and 2004 get zeros here, as the reader drops their values.
  w.Token(2000).String(d.branchTexture).Token(2001).Float(d.lodFar).Token(2002).Byte(0);
  w.Token(2003).Float(d.lodNear).Token(2004).Int(0).Token(2005).Int(d.seed);
  w.Token(2006).Float(d.size).Token(2007).Float(d.sizeVariance);
  w.Token(1014).Int(static_cast<int32_t>(d.levels.size()));
  for (const auto& l : d.levels) SptWriteLevel(w, l);
  w.Token(1015).Token(1003);

  w.Token(1004);
  w.Token(3000).Float(d.flaggedThreshold).Token(3001).Int(d.ancestorLevels).Token(3002).Float(d.flaggedProbability);
  w.Token(3003).Byte(0).Token(3004).Float(0).Token(3005).Float(0).Token(3006).Byte(0);
  w.Token(3007).Float(d.collisionScale).Token(3008).Int(d.collisionMode);
  w.Token(3009).Bool(d.dimming).Token(3010).Float(d.dimmingStrength);
  // The first int is the unused one; the second is the count the reader checks.
  w.Token(1009).Int(0).Int(static_cast<int32_t>(d.leafTextures.size()));
  for (const auto& t : d.leafTextures) {
    w.Int(0);
    w.Token(4000).Bool(t.flagged).Token(4001).Vec3(t.colour[0], t.colour[1], t.colour[2]);
    w.Token(4002).Float(t.colourVariation).Token(4003).String(t.fileName);
    w.Token(4004).Vec3(t.origin[0], t.origin[1], t.origin[2]);
    w.Token(4005).Vec3(t.relativeSize[0], t.relativeSize[1], t.relativeSize[2]);
    w.Token(4006).Vec3(t.size[0], t.size[1], t.size[2]).Token(4007).Float(0);
    w.Token(1008);
  }
  // Closes the texture table with the int that ReadGeneralLeaf skips after the last entry.
  w.Int(0);
  w.Token(1005);

  w.Token(1011);
  w.Token(5000).Vec3(0, 0, 0).Token(5001).Vec3(0, 0, 0);
  // The range is derived from the parameters: with 0.5 and 3 as the first two it becomes -22.5,
  // 22.5 and 6.
  w.Token(5002).Vec3(-45.0f * d.rockingParameters[0], 45.0f * d.rockingParameters[0], 2.0f * d.rockingParameters[1]);
  w.Token(5003).Vec3(0, 0, 0);
  w.Token(5004).Vec3(d.rockingParameters[0], d.rockingParameters[1], d.rockingParameters[2]);
  w.Token(5005).Float(d.windStrength).Token(5006).Byte(0);
  w.Token(1012);
  w.Token(1001);
  mark();

  mark();
  if (d.leafLodCount) {
    // The announced count is taken from the description, not from leafLods. It may exceed the
    // levels written, but a smaller one makes ReadLeafLods fail with too many levels.
    w.Token(7000).Int(*d.leafLodCount);
    for (const auto& level : d.leafLods) {
      w.Token(7002);
      for (const auto& leaf : level) {
        w.Token(7004);
        w.Token(7006).WideInt(static_cast<int32_t>(leaf.color)).Token(7007).Byte(leaf.rockingGroup);
        w.Token(7008).Byte(leaf.brightness).Token(7010).Vec3(leaf.normal[0], leaf.normal[1], leaf.normal[2]);
        // windWeight is the raw byte here; the reader divides it by 255.
        w.Token(7011).Byte(leaf.cardType).Token(7012).Byte(leaf.windWeight).Token(7013).Int(leaf.windMatrix);
        w.Token(7015).Vec3(leaf.position[0], leaf.position[1], leaf.position[2]).Token(7016).Float(0);
        w.Token(7005);
      }
      w.Token(7003);
    }
    w.Token(7001);
  }
  mark();
  if (d.lightingMethods) {
    w.Token(8000);
    // The three methods and materials go in the order branch, leaf, frond.
    w.Token(8002).Int((*d.lightingMethods)[0]).Token(8003);
    SptWriteMaterial(w, d.materials[0]);
    w.Token(8004).Int((*d.lightingMethods)[1]).Token(8005);
    SptWriteMaterial(w, d.materials[1]);
    w.Token(8006).Float(d.leafLightingAdjustment).Token(8007).Int(0);
    w.Token(8008).Int((*d.lightingMethods)[2]).Token(8009);
    SptWriteMaterial(w, d.materials[2]);
    w.Token(8001);
  }
  mark();
  if (d.lod) {
    w.Token(9000);
    w.Token(9002).Int(d.transitionKind).Token(9003).Float(d.transitionBand).Token(9004).Float(d.transitionExponent);
    w.Token(9005);
    w.Token(9007).Int(d.branchLods).Token(9008).Float(d.lastBranchFraction).Token(9010).Float(d.leafReduction);
    // Written after the leaf levels, so on reading this count replaces the one from token 7000.
    w.Token(9011).Int(d.leafLods9011).Token(9012).Float(d.firstBranchFraction);
    w.Token(9013).Float(d.blendingLimit).Token(9014).Float(d.keepMargin);
    w.Token(9006);
    w.Token(9009).Float(d.leafSizeIncrease);
    w.Token(9001);
  }
  mark();
  if (d.texCoords) {
    w.Token(10000);
    SptWriteCoords(w, 10002, d.leafCoords);
    SptWriteCoords(w, 10003, d.billboardCoords);
    SptWriteCoords(w, 10004, d.frondCoords);
    w.Token(10005).String(d.compositeTexture).Token(10006).Bool(d.horizontalBillboard);
    w.Token(10007).Bool(d.billboards360);
    w.Token(10001);
  }
  mark();
  if (d.windLevel) w.Token(11000).Token(11002).Int(*d.windLevel).Token(11001);
  mark();
  // Without objects the section is left out entirely, because the reader rejects an empty one.
  if (!d.collisionObjects.empty()) {
    w.Token(12000);
    for (const auto& o : d.collisionObjects) {
      w.Token(o.kindToken).Vec3(o.position[0], o.position[1], o.position[2]);
      // Must agree with the dimensions ReadCollision expects per token, or the bytes that follow
      // are taken for a token.
      const int dims = o.kindToken == 12002 ? 1 : o.kindToken == 12003 ? 2 : 3;
      for (int i = 0; i < dims; ++i) w.Float(o.dimensions[static_cast<size_t>(i)]);
    }
    w.Token(12001);
  }
  mark();
  if (d.fronds) {
    w.Token(13000);
    w.Token(13002).Int(d.frondLevel).Token(13003).Int(d.frondType).Token(13004).Int(d.bladeCount);
    // Left out when empty, so the reader keeps the profile it already has.
    if (!d.frondProfile.empty()) w.Token(13005).String(d.frondProfile);
    w.Token(13006).Int(d.profileSegments).Token(13007).Bool(d.frondsEnabled);
    w.Token(13008).Int(static_cast<int32_t>(d.frondTextures.size()));
    for (const auto& t : d.frondTextures) {
      w.Int(0).Token(14002).String(t.fileName).Token(14003).Float(t.sizeFactor).Token(14004).Float(t.sizeScale);
      w.Token(14005).Float(t.minAngle).Token(14006).Float(t.maxAngle).Token(14001);
    }
    w.Token(13009).Int(d.frondLodCount).Token(13010).Float(d.firstLodFraction).Token(13011).Float(d.lastLodFraction);
    w.Token(13012).Float(d.priorityVariance).Token(13013).Float(d.largeFrondMargin);
    w.Token(14007).Int(d.minLengthSegments).Token(14008).Int(d.minProfileSegments);
    w.Token(13001);
  }
  mark();
  if (d.textureControls) {
    w.Token(15000);
    // Runs over the same levels written under 1014, which keeps the number of pairs equal to what
    // the reader expects.
    for (const auto& l : d.levels) w.Token(15002).Bool(l.randomTextureOffset).Token(15003).Float(l.textureTwist);
    w.Token(15001);
  }
  mark();
  if (d.flares) {
    w.Token(16000);
    for (const auto& l : d.levels) {
      for (int32_t i = 0; i < 11; ++i) {
        w.Token(16002 + i);
        if (i == 1) {
          // flares holds floats throughout, but token 16003 is read as an int, so entry 1 is
          // truncated: 3.7 is written as 3.
          w.Int(static_cast<int32_t>(l.flares[1]));
        } else {
          w.Float(l.flares[static_cast<size_t>(i)]);
        }
      }
    }
    w.Token(16001);
  }
  mark();
  // A value of its own at top level, written outside the flare section and independent of it.
  if (d.flareSeed) w.Token(16013).Int(*d.flareSeed);
  mark();
  if (d.transitionShift) w.Token(16014).Float(*d.transitionShift);
  mark();
  if (d.shadowAxes) {
    w.Token(18000);
    for (int32_t i = 0; i < 3; ++i) {
      const auto& a = (*d.shadowAxes)[static_cast<size_t>(i)];
      // The axes are written as described, and ReadShadow changes them on loading: (1, 2, 3) comes
      // back as (-1, 3, 2).
      w.Token(18002 + i).Vec3(a[0], a[1], a[2]);
    }
    w.Token(18005).String(d.shadowTexture).Token(18001);
  }
  mark();
  if (d.userText) w.Token(19000).Token(19002).String(*d.userText).Token(19001);
  mark();
  // Repeats the name and flags of section 10000 and adds the shadow rectangle. If texCoords is
  // off, the reader does not enter this section and stops at its first inner token, so nothing
  // written after it is read.
  if (d.texCoordExtension) {
    w.Token(20000).Token(20002).String(d.compositeTexture).Token(20003).Bool(d.horizontalBillboard);
    w.Token(20004).Bool(d.billboards360).Token(20005);
    for (float f : d.shadowRect) w.Float(f);
    w.Token(20001);
  }
  mark();
  if (d.rockingScale1) w.Token(21000).Float(*d.rockingScale1);
  mark();
  if (d.rockingScale2) w.Token(21001).Float(*d.rockingScale2);
  mark();
  if (d.branchWindSwitch) w.Token(22000).Bool(*d.branchWindSwitch);
  mark();
  return w.Bytes();
}
