#include "base/Config.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/BaseConstants.h"
#include "base/DbgLogger.h"
#include "base/FsFile.h"
#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "base/XmlFile.h"
#include "base/XmlHandle.h"

namespace {

// C's atoi as it behaves on this platform: the number at the start of the
// text, 0 when there is none, its low 32 bits when it is larger.
int32_t TextToInt(const std::string& text) {
  return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}
float TextToFloat(const std::string& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); }

std::string FloatToText(float value) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%6.9f", double(value));
  return buf;
}

// Finds the section's element, depth-first from the root element. Only
// elements count: a comment or text that reads like the section's name is no
// section.
bool FindSection(CXmlHandle& handle, const std::string& section) {
  if (!handle.ToRoot()) return false;
  return handle.ToElement(section);
}

}  // namespace

CConfig::CConfig() : m_path(CFsFileSystem::Instance()->GetUserFolder(std::string(kUserFolderName)) + kFileName) {}

void CConfig::EnsureFile(const std::string& path) {
  CFsFileSystem* fs = CFsFileSystem::Instance();
  if (!fs->FileExists(path)) {
    CFsFileTextOutput out(path, false);
    out.Write(std::string(kDeclaration) + "\n");
  }
  if ((fs->GetFileAccess(path) & 6) != 6) fs->SetFileAccess(path, 6);
}

bool CConfig::Read(const std::string& section, const std::string& key, std::string& text) {
  try {
    if (!CFsFileSystem::Instance()->FileExists(m_path)) return false;
    CXmlFile file(m_path);
    if (!file.IsLoaded()) return false;
    // Also once the section is there (written back under its own name):
    // the other spelling stays in the file, unread.
    WarnOtherLetterCaseSection(file, section);
    CXmlHandle handle(file);
    if (!FindSection(handle, StringToLower(section))) return false;
    const std::string lowerKey = StringToLower(key);
    // Also beside the key itself: the other spelling is not read either.
    const bool otherLetters = WarnOtherLetterCase(handle, section, lowerKey);
    if (!handle.GetAttribute(lowerKey, text)) return false;
    // Written back as it is read, which drops the other spelling as the
    // write-back of a key found only in other letters does.
    if (otherLetters) Write(section, key, text, [](const std::string&) { return true; }, SConfigValue());
    return true;
  } catch (const CBaseStreamException&) {
    return false;
  }
}

template <class Equal>
bool CConfig::Write(const std::string& section, const std::string& key, const std::string& text, Equal equal,
                    const SConfigValue& value) {
  CFsFileSystem* fs = CFsFileSystem::Instance();
  const std::string lowerSection = StringToLower(section);
  const std::string lowerKey = StringToLower(key);
  try {
    EnsureFile(m_path);
    auto file = std::make_unique<CXmlFile>(m_path);
    if (!file->IsLoaded()) {
      // Refusing every later write would lose the settings for good: keep the
      // broken file for whoever wants to look at it and start a fresh one.
      const std::string backup = m_path + ".bak";
      fs->RenameFile(m_path, backup);
      CDbgLogger::Instance()->Log(kLogWarn, "BASE", m_path + " could not be read; kept as " + backup);
      EnsureFile(m_path);
      file = std::make_unique<CXmlFile>(m_path);
      if (!file->IsLoaded()) return false;
    }

    CXmlHandle handle(*file);
    if (!FindSection(handle, lowerSection)) {
      if (handle.ToRoot()) {
        handle.AddChild(lowerSection);
      } else {
        handle.CreateRoot(lowerSection);
      }
    }
    std::string stored;
    const bool same = handle.GetAttribute(lowerKey, stored) && equal(stored);
    if (!same && !handle.SetAttribute(lowerKey, text)) return false;
    // The key spelt in other letters was never read (the warning named its
    // value): the key is kept once, under its own name.
    bool removed = false;
    for (const std::string& name : handle.AttributeNames()) {
      if (name != lowerKey && StringToLower(name) == lowerKey) {
        handle.RemoveAttribute(name);
        removed = true;
      }
    }
    if (same && !removed) return true;

    // Written beside the file and checked, then put in its place: a crash or
    // a full disk leaves the previous settings intact.
    const std::string temp = m_path + ".tmp";
    bool written = file->SaveAs(temp);
    if (written) written = CXmlFile(temp).IsLoaded();
    if (!written) {
      fs->DeleteFile(temp);
      WarnNotSaved("Could not save file. Remove write protection ? (" + temp + ")");
      return false;
    }
    fs->RenameFile(temp, m_path);
    // Only the other spelling went: the value is the one listeners know.
    if (same) return true;
  } catch (const CBaseStreamException& e) {
    WarnNotSaved(e.GetMessage());
    return false;
  }

  const std::vector<SListener> copy = m_listeners;
  for (const SListener& l : copy) l.listener->OnConfigChanged(section, key, value);
  return true;
}

bool CConfig::ReadWholeNumber(const std::string& text, uint32_t& value) {
  if (text.empty() || text.size() > 10) return false;
  uint64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  if (n > 0xFFFFFFFFull) return false;
  value = static_cast<uint32_t>(n);
  return true;
}

int32_t CConfig::GetInt(const std::string& section, const std::string& key, int32_t defaultValue) {
  std::string text;
  if (Read(section, key, text)) return TextToInt(text);
  SetInt(section, key, defaultValue);
  return defaultValue;
}

uint32_t CConfig::GetUInt(const std::string& section, const std::string& key, uint32_t defaultValue) {
  std::string text;
  if (Read(section, key, text)) return static_cast<uint32_t>(TextToInt(text));
  SetUInt(section, key, defaultValue);
  return defaultValue;
}

float CConfig::GetFloat(const std::string& section, const std::string& key, float defaultValue) {
  std::string text;
  if (Read(section, key, text)) return TextToFloat(text);
  SetFloat(section, key, defaultValue);
  return defaultValue;
}

std::string CConfig::GetString(const std::string& section, const std::string& key,
                               const std::string& defaultValue) {
  std::string text;
  if (Read(section, key, text)) return text;
  SetString(section, key, defaultValue);
  return defaultValue;
}

bool CConfig::SetInt(const std::string& section, const std::string& key, int32_t value) {
  SConfigValue v;
  v.intValue = value;
  return Write(section, key, std::to_string(value), [&](const std::string& s) { return TextToInt(s) == value; }, v);
}

bool CConfig::SetUInt(const std::string& section, const std::string& key, uint32_t value) {
  SConfigValue v;
  v.uintValue = value;
  return Write(section, key, std::to_string(static_cast<int32_t>(value)),
               [&](const std::string& s) { return static_cast<uint32_t>(TextToInt(s)) == value; }, v);
}

bool CConfig::SetFloat(const std::string& section, const std::string& key, float value) {
  SConfigValue v;
  v.floatValue = value;
  return Write(section, key, FloatToText(value), [&](const std::string& s) { return TextToFloat(s) == value; }, v);
}

bool CConfig::SetString(const std::string& section, const std::string& key, const std::string& value) {
  SConfigValue v;
  v.stringValue = value;
  return Write(section, key, value, [&](const std::string& s) { return s == value; }, v);
}

void CConfig::WarnNotSaved(const std::string& why) {
  if (m_warnedNotSaved) return;
  m_warnedNotSaved = true;
  CDbgLogger::Instance()->Log(kLogWarn, "BASE",
                              "Settings cannot be saved to " + m_path + " (" + why + "); changes are not kept.");
}

bool CConfig::WarnOtherLetterCase(const CXmlHandle& section, const std::string& sectionName,
                                  const std::string& lowerKey) {
  bool found = false;
  for (const std::string& name : section.AttributeNames()) {
    if (name == lowerKey || StringToLower(name) != lowerKey) continue;
    found = true;
    const std::string seen = StringToLower(sectionName) + "/" + name;
    if (!FirstWarning(seen)) continue;
    std::string value;
    section.GetAttribute(name, value);
    CDbgLogger::Instance()->Log(kLogWarn, "BASE",
                                std::string(kFileName) + ": " + name + "=\"" + value + "\" in section " +
                                    StringToLower(sectionName) + " is not read: keys are written in lower case (" +
                                    lowerKey + ")");
  }
  return found;
}

void CConfig::WarnOtherLetterCaseSection(CXmlFile& file, const std::string& sectionName) {
  CXmlHandle root(file);
  if (!root.ToRoot()) return;
  const std::string lowerSection = StringToLower(sectionName);
  for (const std::string& name : root.ElementNames()) {
    if (name == lowerSection || StringToLower(name) != lowerSection || !FirstWarning(name)) continue;
    CDbgLogger::Instance()->Log(kLogWarn, "BASE",
                                std::string(kFileName) + ": section " + name +
                                    " is not read: sections are written in lower case (" + lowerSection + ")");
  }
}

bool CConfig::FirstWarning(const std::string& what) {
  if (std::find(m_warnedLetterCase.begin(), m_warnedLetterCase.end(), what) != m_warnedLetterCase.end()) return false;
  m_warnedLetterCase.push_back(what);
  return true;
}

void CConfig::AddListener(CConfigListener* listener, const char* name) { m_listeners.push_back({listener, name}); }

void CConfig::RemoveListener(CConfigListener* listener) {
  for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
    if (it->listener == listener) {
      m_listeners.erase(it);
      return;
    }
  }
}
