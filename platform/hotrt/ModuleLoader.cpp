#include "platform/hotrt/ModuleLoader.h"

#include <mutex>
#include <map>

#include "platform/hotrt/ModuleLoadError.h"
#include "platform/hotrt/TypeRegistry.h"
#include "platform/hotrt/detail/ImageFile.h"
#include "platform/hotrt/detail/RegistrationCapture.h"

namespace HotRuntime {

namespace {

struct Module {
    detail::ImageFile image;
    void* handle = nullptr;
    std::vector<Type> types;  // as registered while it loaded
};

struct State {
    std::recursive_mutex mutex;  // a module's constructors may, in theory, load another module
    // Keyed by size: bytes of a size never loaded need no comparison at all, and a comparison
    // with a module of the same size stops at the first differing byte.
    std::multimap<std::size_t, Module> modules;
    bool privateFileOnly = false;
};

State& Instance() {
    static State state;
    return state;
}

LoadedModule Describe(const std::vector<Type>& types, std::size_t byteCount, bool reused) {
    LoadedModule loaded{byteCount, reused, {}};
    for (const auto& type : types) loaded.typeNames.push_back(type.QualifiedName());
    return loaded;
}

// Restores the previous collector even when the load throws.
class CaptureScope {
public:
    explicit CaptureScope(std::vector<Type>* capture) : previous_(detail::CurrentRegistrationCapture()) {
        detail::CurrentRegistrationCapture() = capture;
    }
    ~CaptureScope() { detail::CurrentRegistrationCapture() = previous_; }
    CaptureScope(const CaptureScope&) = delete;
    CaptureScope& operator=(const CaptureScope&) = delete;

private:
    std::vector<Type>* previous_;
};

}  // namespace

LoadedModule ModuleLoader::LoadFromBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) throw ModuleLoadError("The module image is empty.");
    auto& state = Instance();
    std::lock_guard lock(state.mutex);

    auto [first, last] = state.modules.equal_range(bytes.size());
    for (auto it = first; it != last; ++it) {
        if (!it->second.image.Holds(bytes)) continue;
        for (const auto& type : it->second.types) TypeRegistry::Register(type);
        return Describe(it->second.types, bytes.size(), true);
    }

    Module module{detail::ImageFile::Create(bytes, state.privateFileOnly), nullptr, {}};
    {
        CaptureScope scope(&module.types);
        module.handle = detail::OpenLibrary(module.image.LoaderPath());
    }
    module.image.Unlink();
    auto loaded = Describe(module.types, bytes.size(), false);
    state.modules.emplace(bytes.size(), std::move(module));
    return loaded;
}

std::size_t ModuleLoader::LoadedCount() {
    auto& state = Instance();
    std::lock_guard lock(state.mutex);
    return state.modules.size();
}

void ModuleLoader::SetUsePrivateFileOnly(bool privateFileOnly) {
    auto& state = Instance();
    std::lock_guard lock(state.mutex);
    state.privateFileOnly = privateFileOnly;
}

}  // namespace HotRuntime
