#pragma once
// The names under which a program serves its automation class on the
// session bus, all derived from the type-library name and the class name:
//   bus name (the ProgID)  "Qen.AutoQen"
//   class object           "/AutoQen", interface "Qen.AutoQenFactory"
//   objects                "/AutoQen/<n>", interface "Qen.IAutoQen"
//   activation file        "Qen.AutoQen.service"
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

struct AutomationClass {
  std::string_view library;    // type-library name
  std::string_view className;  // class name
  std::string_view lockName;   // single-instance name
  int sinkLimit;               // event sinks one object takes; 0 = any number

  std::string BusName() const { return Join({library, ".", className}); }
  std::string ClassPath() const { return Join({"/", className}); }
  std::string FactoryInterface() const { return Join({library, ".", className, "Factory"}); }
  std::string ObjectInterface() const { return Join({library, ".I", className}); }

 private:
  static std::string Join(std::initializer_list<std::string_view> parts) {
    std::string joined;
    for (const std::string_view part : parts) joined.append(part);
    return joined;
  }
};

// The station program's class, whose events reach every connected sink.
inline constexpr AutomationClass kAutoQen{"Qen", "AutoQen", "CltQen", 0};
// The comparison program's class, whose objects take one sink each.
inline constexpr AutomationClass kAutoZelbo{"Zelbo", "AutoZelbo", "Zelbo", 1};
// The outside programs the station program is a client of: the prover
// program and the mimic-diagram program. Their single-instance rule and
// sinks are their own.
inline constexpr AutomationClass kAutoVdr{"Vdr", "AutoVdr", "", 0};
inline constexpr AutomationClass kAutoDerva{"Derva", "AutoDerva", "", 0};

}  // namespace platform
