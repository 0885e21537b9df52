// A module that needs a host function no host exports: loading it must fail with the loader's
// message, not later when the function is called.
#include "platform/hotrt/TypeRegistrar.h"

namespace Tests {

void HostFunctionThatDoesNotExist();

namespace {
const HotRuntime::TypeRegistrar registrar(HotRuntime::Type("Tests.Unresolved", "Tests.UnresolvedModule").SetFactory([] {
    HostFunctionThatDoesNotExist();
    return std::shared_ptr<HotRuntime::Object>();
}));
}  // namespace

}  // namespace Tests
