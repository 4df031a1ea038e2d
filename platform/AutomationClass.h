#pragma once
// The names under which a program serves its automation class on the
// session bus, all derived from the type-library name and the class name:
//   bus name (the ProgID)  "Qen.AutoQen"
//   class object           "/AutoQen", interface "Qen.AutoQenFactory"
//   objects                "/AutoQen/<n>", interface "Qen.IAutoQen"
//   activation file        "Qen.AutoQen.service"
#include <string>
#include <string_view>

namespace platform {

struct AutomationClass {
  std::string_view library;    // type-library name
  std::string_view className;  // class name
  std::string_view lockName;   // single-instance name
  int sinkLimit;               // event sinks one object takes; 0 = any number

  std::string BusName() const { return std::string(library) + "." + std::string(className); }
  std::string ClassPath() const { return "/" + std::string(className); }
  std::string FactoryInterface() const { return BusName() + "Factory"; }
  std::string ObjectInterface() const { return std::string(library) + ".I" + std::string(className); }
};

// The station program's class, whose events reach every connected sink.
inline constexpr AutomationClass kAutoQen{"Qen", "AutoQen", "CltQen", 0};
// The comparison program's class, whose objects take one sink each.
inline constexpr AutomationClass kAutoZelbo{"Zelbo", "AutoZelbo", "Zelbo", 1};

}  // namespace platform
