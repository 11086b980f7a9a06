#pragma once
// The registry that maps the element names of dialog files to widget
// classes. The in-game interface derives its own factory that adds its
// classes; the toolkit start-up copies that list into the desktop's.

#include <string>
#include <vector>

class CUIWidget;
class CXmlHandle;

using UIWidgetCreator = CUIWidget* (*)(CUIWidget* parent, CXmlHandle& element);

class CUIFactory {
 public:
  struct SRegistration {
    std::string name;
    UIWidgetCreator creator = nullptr;
  };

  // Registers the toolkit's own classes.
  CUIFactory();
  virtual ~CUIFactory();

  // A name registered twice keeps both; the first one wins.
  void RegisterClass(const std::string& name, UIWidgetCreator creator);
  // Exact, case-sensitive match; null when no class has the name.
  const SRegistration* FindClass(const std::string& name) const;
  CUIWidget* CreateWidget(const std::string& name, CUIWidget* parent, CXmlHandle& element) const;
  const std::vector<SRegistration>& GetClasses() const { return m_classes; }
  void CopyClasses(const CUIFactory& other) { m_classes = other.m_classes; }

 private:
  std::vector<SRegistration> m_classes;
};
