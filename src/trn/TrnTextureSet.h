#pragma once
// The terrain's textures by index (0-31) with the mean colour of each, which
// tints objects and grass without touching texels, and the transition
// textures. Names of the world resolve below "/gfx/terrain/" of the data
// roots "base", "addon1", "addon2" and "mod", first root first.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDspTexture;
class CTrnMain;

class CTrnTextureSet {
 public:
  static constexpr uint32_t kTextureCount = 32;

  struct STexture {
    std::unique_ptr<CDspTexture> texture;
    float mean[3] = {1.0f, 0.0f, 1.0f};  // red, green, blue in 0..1
  };
  struct STransition {
    std::unique_ptr<CDspTexture> texture;
    float values[3] = {0.0f, 0.0f, 0.0f};
  };

  explicit CTrnTextureSet(CTrnMain* owner);
  ~CTrnTextureSet();
  CTrnTextureSet(const CTrnTextureSet&) = delete;
  CTrnTextureSet& operator=(const CTrnTextureSet&) = delete;

  // Loads the texture of the index (a failed load still leaves an entry) and
  // computes its mean colour.
  void SetTexture(uint32_t index, const std::string& name);
  void SetTransitionTexture(uint32_t index, const std::string& name);
  // The anisotropy setting to every terrain texture.
  void ApplySamplerSettings();
  void SetAnisotropy(uint32_t anisotropy) { m_anisotropy = anisotropy; }

  // Null for an index without texture (the entry is made).
  CDspTexture* GetTexture(uint32_t index);
  CDspTexture* GetTransitionTexture(uint32_t index);
  // (1, 0, 1) for an index never set.
  const float* GetMeanColor(uint32_t index) const;

  // The file of a world texture name: below "<root>/gfx/terrain/" of the data
  // folder for each root in order, or unchanged below the data folder when
  // the name holds a "gfx" folder, with ".tga", ".dds" and ".jpg". `folder`
  // gets the folder searched, `file` the name with its extension; `tried`,
  // when given, every path looked at in order.
  static bool FindWorldTexture(const std::string& dataFolder, const std::string& name, std::string& folder,
                               std::string& file, std::vector<std::string>* tried = nullptr);
  // Every index from the world's names. A name found nowhere is shown in a
  // message box "Texture not found" and the index takes the previous index's
  // name (index 0 index 1's); `names` gets the names used.
  void SetWorldTextures(const std::string& dataFolder, std::string (&names)[kTextureCount]);

  // Root mean square of every fourth texel over the first half of rows and
  // columns, read from an A8R8G8B8 copy (compressed texels decoded); false
  // when the texels cannot be read.
  static bool ComputeMeanColor(CDspTexture& texture, float (&mean)[3]);

 private:
  CTrnMain* m_owner;
  uint32_t m_anisotropy = 0;
  std::map<uint32_t, STexture> m_textures;
  std::map<uint32_t, STransition> m_transitions;
};
