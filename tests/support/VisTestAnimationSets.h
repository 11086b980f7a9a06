#pragma once
// Animation-set files (".ams") for tests and the unit content builder: an
// attachment block of links, then the root's other children in the order
// they are added (animation groups, facial clips, emotes, raw elements).

#include <string>
#include <utility>
#include <vector>

struct STestAmsVariant {
  std::string file;
  // The "weight" attribute as written; empty: absent (100).
  std::string weight;
};

using TestAmsAttributes = std::vector<std::pair<std::string, std::string>>;

class CTestAmsWriter {
 public:
  // A link child named `name` whose "link" element gives bone and offset.
  CTestAmsWriter& Link(const std::string& name, const std::string& bone, float x = 0.0f, float y = 0.0f,
                       float z = 0.0f);
  // An "animation" group with its attributes ("job", "weapon", "spell",
  // "attitude", "distance") and variants.
  CTestAmsWriter& Animation(const TestAmsAttributes& attributes, const std::vector<STestAmsVariant>& variants);
  // "mouthAnimation", "eyebrowAnimation" or "eyeblinkAnimation".
  CTestAmsWriter& Facial(const std::string& element, const std::string& file);
  CTestAmsWriter& Emote(const std::string& name, const std::string& file);
  // Any element text, as a child of the root.
  CTestAmsWriter& Raw(const std::string& xml);
  std::string Build() const;

 private:
  std::string m_links;
  std::string m_children;
};

// Text with &, <, > and " escaped for XML.
std::string TestXmlEscape(const std::string& text);
