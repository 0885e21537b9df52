// A test module for the runtime: a creatable type with static fields, a type that inherits them,
// a type whose constructor throws and a plain type without a factory. PROBE_VERSION tells the
// builds apart.
#include <stdexcept>

#include "platform/hotrt/TypeRegistrar.h"

#ifndef PROBE_VERSION
#error "PROBE_VERSION names the build of the probe module"
#endif

namespace Tests {

class Probe : public HotRuntime::Object {
public:
    // An inline variable on purpose: each build of the module must keep its own.
    static inline int created = 0;
    Probe() { ++created; }
    virtual const char* Version() const { return PROBE_VERSION; }
};

class Thrower final : public HotRuntime::Object {
public:
    Thrower() { throw std::runtime_error("probe constructor failed"); }
};

namespace {

const HotRuntime::TypeRegistrar probe(HotRuntime::Type::Of<Probe>("Tests.Probe", "Tests.ProbeModule")
                                          .AddStaticField("Version", [] { return HotRuntime::Value(PROBE_VERSION); })
                                          .AddStaticField("Created", [] { return HotRuntime::Value(std::int64_t{Probe::created}); })
                                          .AddStaticField("Names", [] {
                                              return HotRuntime::Value(std::vector<HotRuntime::Value>{
                                                  HotRuntime::Value("a"), HotRuntime::Value(std::int64_t{7}),
                                                  HotRuntime::Value(""), HotRuntime::Value("b")});
                                          }));
const HotRuntime::TypeRegistrar derived(
    HotRuntime::Type::Of<Probe>("Tests.Derived", "Tests.ProbeModule").SetBaseType("Tests.Probe, Tests.ProbeModule"));
const HotRuntime::TypeRegistrar thrower(HotRuntime::Type::Of<Thrower>("Tests.Thrower", "Tests.ProbeModule"));
const HotRuntime::TypeRegistrar plain(HotRuntime::Type("Tests.Plain", "Tests.ProbeModule"));

}  // namespace

}  // namespace Tests
