#pragma once
// Tree model files (".spt"): a flat little-endian sequence of tokens and their
// values in sections. The reader fills a CTreeRT; the writer makes such files
// token by token (test fixtures, the dev content and the fuzz seeds).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class CTreeRT;

// A malformed tree file. The full text is the message followed by " []".
class TreeFileError : public std::runtime_error {
 public:
  explicit TreeFileError(const std::string& message) : std::runtime_error(message + " []"), m_message(message) {}
  const std::string& Message() const { return m_message; }

 private:
  std::string m_message;
};

class CTreeFileReader {
 public:
  CTreeFileReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  // Throws TreeFileError; values read before a failure stay in the tree.
  void Read(CTreeRT& tree);

 private:
  int32_t Token() { return Int(); }
  int32_t Int();
  float Float();
  bool Bool() { return Byte() != 0; }
  uint8_t Byte();
  std::string String();
  std::string FileName();
  std::array<float, 3> Vec3();
  void Need(size_t bytes);
  size_t Left() const { return m_size - m_at; }
  bool AtEnd() const { return m_at >= m_size; }
  [[noreturn]] void Fail(const std::string& message) const { throw TreeFileError(message); }
  // A stored count that must fit the bytes left at `bytesEach` bytes an entry.
  int32_t Count(size_t bytesEach, const char* malformed);
  void CheckLeft(const char* section);

  void ReadGeneralTree(CTreeRT& tree);
  void ReadBranchData(CTreeRT& tree);
  void ReadGeneralLeaf(CTreeRT& tree);
  void ReadGeneralWind(CTreeRT& tree);
  void ReadLeafLods(CTreeRT& tree);
  void ReadLighting(CTreeRT& tree);
  void ReadLod(CTreeRT& tree);
  void ReadEngineLod(CTreeRT& tree);
  void ReadTexCoords(CTreeRT& tree);
  void ReadNewWind(CTreeRT& tree);
  void ReadCollision(CTreeRT& tree);
  void ReadFronds(CTreeRT& tree);
  void ReadTextureControls(CTreeRT& tree);
  void ReadFlares(CTreeRT& tree);
  void ReadShadow(CTreeRT& tree);
  void ReadUserText(CTreeRT& tree);
  void ReadTexCoordExtension(CTreeRT& tree);
  std::vector<std::array<float, 8>> ReadCoordTable();

  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
  // Named in the error when the data ends inside a section.
  const char* m_section = "SPT tree file";
};

// Writes a tree file value by value. Describe() below writes whole files.
class CTreeFileWriter {
 public:
  CTreeFileWriter& Token(int32_t token) { return Int(token); }
  CTreeFileWriter& Int(int32_t value);
  CTreeFileWriter& Float(float value);
  CTreeFileWriter& Bool(bool value) { return Byte(value ? 1 : 0); }
  CTreeFileWriter& Byte(uint8_t value) {
    m_bytes.push_back(value);
    return *this;
  }
  CTreeFileWriter& String(const std::string& text);
  CTreeFileWriter& Vec3(float a, float b, float c) { return Float(a).Float(b).Float(c); }
  CTreeFileWriter& WideInt(int32_t value) { return Int(value).Int(0); }
  CTreeFileWriter& Header();
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }
  size_t Size() const { return m_bytes.size(); }

 private:
  std::vector<uint8_t> m_bytes;
};

// A whole tree file: every section the reader knows, each written when set.
struct STreeFileBranchLevel {
  int crossSectionVertices = 6;
  int segments = 3;
  float childStart = 0.3f, childEnd = 1.0f, childFrequency = 0.3f;
  float sRepeat = 1.0f, tRepeat = 1.0f;
  bool sRepeatAbsolute = true, tRepeatAbsolute = false;
  // Spline texts in the slot order bend, gravity strength, flexibility scale,
  // flexibility, length, radius, radius profile, start angle, gravity
  // profile; empty ones are not written.
  std::array<std::string, 9> splines;
  bool randomTextureOffset = false;
  float textureTwist = 0.0f;
  // segment exponent, flare count (as a float), spacing, half-width and its
  // variance, angular exponent, scale and its variance, length and its
  // variance, length exponent
  std::array<float, 11> flares{1.0f, 0.0f, 1.0f, 30.0f, 10.0f, 1.0f, 0.5f, 0.25f, 0.3f, 0.1f, 1.0f};
};

struct STreeFileLeafTexture {
  bool flagged = false;
  std::array<float, 3> colour{0.8f, 0.8f, 0.8f};
  float colourVariation = 0.2f;
  std::string fileName;
  std::array<float, 3> origin{0.5f, 1.0f, 0.0f};
  std::array<float, 3> relativeSize{0.12f, 0.12f, 0.0f};
  std::array<float, 3> size{10.0f, 10.0f, 0.0f};
};

struct STreeFileLeaf {
  uint32_t color = 0xFFFFFFFFu;
  uint8_t rockingGroup = 0, brightness = 255, cardType = 0, windWeight = 0;
  int32_t windMatrix = 0;
  std::array<float, 3> normal{0, 0, 1};
  std::array<float, 3> position{0, 0, 0};
};

struct STreeFileFrondTexture {
  std::string fileName;
  float sizeFactor = 0.5f, sizeScale = 1.0f, minAngle = 0.0f, maxAngle = 0.0f;
};

struct STreeFileCollisionObject {
  int32_t kindToken = 12002;  // 12002 sphere, 12003 cylinder, 12004 box
  std::array<float, 3> position{0, 0, 0};  // as stored (a, b, c)
  std::array<float, 3> dimensions{1, 1, 1};
};

struct STreeFileDescription {
  // 1002
  std::string branchTexture = "bark.dds";
  float lodFar = 25.0f, lodNear = 10.0f;
  int32_t seed = 1;
  float size = 10.0f, sizeVariance = 0.0f;
  std::vector<STreeFileBranchLevel> levels;
  // 1004
  float flaggedThreshold = 0.75f, flaggedProbability = 0.8f, collisionScale = 0.5f, dimmingStrength = 1.0f;
  int32_t ancestorLevels = 1, collisionMode = 2;
  bool dimming = true;
  std::vector<STreeFileLeafTexture> leafTextures;
  // 1011
  std::array<float, 3> rockingParameters{0.5f, 0.5f, 0.0f};
  float windStrength = 0.25f;
  // 7000: stored leaf levels under an announced count
  std::optional<int32_t> leafLodCount;
  std::vector<std::vector<STreeFileLeaf>> leafLods;
  // 8000: methods branch, leaf, frond; materials in the same order
  std::optional<std::array<int32_t, 3>> lightingMethods;
  std::array<std::array<float, 13>, 3> materials{};
  float leafLightingAdjustment = 0.5f;
  // 9000
  bool lod = true;
  int32_t transitionKind = 1;
  float transitionBand = 0.07f, transitionExponent = 0.7f, leafSizeIncrease = 0.5f;
  int32_t branchLods = 6, leafLods9011 = 4;
  float lastBranchFraction = 0.5f, leafReduction = 0.3f, firstBranchFraction = 1.0f, blendingLimit = 0.0f,
        keepMargin = 0.05f;
  // 10000
  bool texCoords = false;
  std::vector<std::array<float, 8>> leafCoords, billboardCoords, frondCoords;
  std::string compositeTexture;
  bool horizontalBillboard = false, billboards360 = false;
  // 11000
  std::optional<int32_t> windLevel;
  // 12000
  std::vector<STreeFileCollisionObject> collisionObjects;
  // 13000
  bool fronds = false;
  int32_t frondLevel = 1, frondType = 1, bladeCount = 2, profileSegments = 4, frondLodCount = 4;
  std::string frondProfile;
  bool frondsEnabled = true;
  std::vector<STreeFileFrondTexture> frondTextures;
  float firstLodFraction = 1.0f, lastLodFraction = 0.0f, priorityVariance = 0.0f, largeFrondMargin = 0.05f;
  int32_t minLengthSegments = 2, minProfileSegments = 1;
  // 15000, 16000 from the levels
  bool textureControls = true, flares = true;
  std::optional<int32_t> flareSeed;
  std::optional<float> transitionShift, rockingScale1, rockingScale2;
  std::optional<bool> branchWindSwitch;
  // 18000: axes as stored
  std::optional<std::array<std::array<float, 3>, 3>> shadowAxes;
  std::string shadowTexture;
  // 19000
  std::optional<std::string> userText;
  // 20000 (read only after 10000)
  bool texCoordExtension = false;
  std::array<float, 8> shadowRect{1, 1, 0, 1, 0, 0, 1, 0};
};

// `topLevelEnds` (optional) receives the offsets where the reading may stop
// cleanly: after the main sections and after each later top-level section.
std::vector<uint8_t> WriteTreeFile(const STreeFileDescription& tree, std::vector<size_t>* topLevelEnds = nullptr);
