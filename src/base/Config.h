#pragma once
// The user's settings in "config.xml" in the user folder. A section is an
// element, a key one of its attributes, both named in lower case. Every read
// and write goes to the file: a missing key is written with the caller's
// default at once, and changes are saved at once and told to the listeners.

#include <cstdint>
#include <string>
#include <vector>

#include "base/BaseSingleton.h"

// The new value of a change; only the member of the setter's type is filled.
struct SConfigValue {
  float floatValue = 0.0f;
  int32_t intValue = 0;
  uint32_t uintValue = 0;
  std::string stringValue;
};

class CXmlFile;
class CXmlHandle;

class CConfigListener {
 public:
  virtual ~CConfigListener() = default;
  // Section and key as the setter's caller wrote them.
  virtual void OnConfigChanged(const std::string& section, const std::string& key, const SConfigValue& value) {
    (void)section;
    (void)key;
    (void)value;
  }
};

class CConfig : public CBaseSingletonT<CConfig> {
 public:
  static constexpr const char* kFileName = "config.xml";
  static constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";

  // A key that is missing or empty is written with the default, which is
  // returned. Numbers are read as C's atoi and atof read them ("12abc" is 12).
  int32_t GetInt(const std::string& section, const std::string& key, int32_t defaultValue);
  uint32_t GetUInt(const std::string& section, const std::string& key, uint32_t defaultValue);
  float GetFloat(const std::string& section, const std::string& key, float defaultValue);
  std::string GetString(const std::string& section, const std::string& key, const std::string& defaultValue);

  // True when the file holds the value afterwards. An equal value is not
  // told, and saved only to drop the key spelt in other letters. Unsigned
  // values are stored as the signed number of the same bits, floats with
  // nine decimals.
  bool SetInt(const std::string& section, const std::string& key, int32_t value);
  bool SetUInt(const std::string& section, const std::string& key, uint32_t value);
  bool SetFloat(const std::string& section, const std::string& key, float value);
  bool SetString(const std::string& section, const std::string& key, const std::string& value);

  // The same listener may be added more than once; Remove takes the first.
  void AddListener(CConfigListener* listener, const char* name);
  void RemoveListener(CConfigListener* listener);

  // A whole number as a person writes one in the file: decimal digits only,
  // at most 4294967295. False for anything else ("-1", "wide", "nan", "12abc"),
  // which a setting with bounds refuses rather than reading as atoi would.
  static bool ReadWholeNumber(const std::string& text, uint32_t& value);

  // Creates the file with the declaration when missing; makes it readable
  // and writable.
  static void EnsureFile(const std::string& path);

  const std::string& GetPath() const { return m_path; }

 private:
  friend class CBaseSingletonT<CConfig>;
  CConfig();

  struct SListener {
    CConfigListener* listener;
    const char* name;
  };

  // The stored text of a key, or false when missing, empty or unreadable.
  // A key found beside its other spelling is written back without it.
  bool Read(const std::string& section, const std::string& key, std::string& text);
  // Writes `text` unless `equal` says the stored text already means the value.
  template <class Equal>
  bool Write(const std::string& section, const std::string& key, const std::string& text, Equal equal,
             const SConfigValue& value);

  // A file that cannot be saved is told once per cycle, not at every setting.
  void WarnNotSaved(const std::string& why);
  // Attributes of the section's element that spell the key in other letters
  // are not the key (keys are stored in lower case): told once each. True
  // when there is one.
  bool WarnOtherLetterCase(const CXmlHandle& section, const std::string& sectionName, const std::string& lowerKey);
  // Elements that spell a missing section in other letters, told once each.
  void WarnOtherLetterCaseSection(CXmlFile& file, const std::string& sectionName);
  // True the first time `what` (section/attribute, or an element name) is told.
  bool FirstWarning(const std::string& what);

  std::string m_path;
  std::vector<SListener> m_listeners;
  bool m_warnedNotSaved = false;
  std::vector<std::string> m_warnedLetterCase;  // section/attribute, or an element name
};
