#include "platform/hotrt/ModuleLoader.h"

#include <map>
#include <mutex>
#include <optional>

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

// The module of `size` bytes that `holds` recognises, its types registered again; nothing when
// no module of that size matches.
template <typename Holds>
std::optional<LoadedModule> Reuse(State& state, std::size_t size, const Holds& holds) {
    auto [first, last] = state.modules.equal_range(size);
    for (auto it = first; it != last; ++it) {
        if (!holds(it->second.image)) continue;
        for (const auto& type : it->second.types) TypeRegistry::Register(type);
        return Describe(it->second.types, size, true);
    }
    return std::nullopt;
}

// Opens the image with the system loader, collecting the types it registers, and keeps it.
// `source` names the file the image came from ("" for bytes): the loader's own message names only
// the path it was handed, which for a file loaded in place is its descriptor's "/proc/self/fd/N".
LoadedModule Open(State& state, detail::ImageFile image, std::size_t size, const std::string& source) {
    Module module{std::move(image), nullptr, {}};
    {
        CaptureScope scope(&module.types);
        try {
            module.handle = detail::OpenLibrary(module.image.LoaderPath());
        } catch (const ModuleLoadError& e) {
            if (source.empty()) throw;
            throw ModuleLoadError("The module file " + source + " cannot be loaded: " + e.Message());
        }
    }
    module.image.Unlink();
    auto loaded = Describe(module.types, size, false);
    state.modules.emplace(size, std::move(module));
    return loaded;
}

}  // namespace

LoadedModule ModuleLoader::LoadFromBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) throw ModuleLoadError("The module image is empty.");
    auto& state = Instance();
    std::lock_guard lock(state.mutex);
    if (auto reused = Reuse(state, bytes.size(), [&](const detail::ImageFile& image) { return image.Holds(bytes); }))
        return std::move(*reused);
    return Open(state, detail::ImageFile::Create(bytes, state.privateFileOnly), bytes.size(), {});
}

LoadedModule ModuleLoader::LoadFromFile(ModuleFile file) {
    if (file.Size() == 0) throw ModuleLoadError("The module file " + file.Path() + " is empty.");
    const auto size = static_cast<std::size_t>(file.Size());
    auto& state = Instance();
    std::lock_guard lock(state.mutex);
    if (auto reused = Reuse(state, size, [&](const detail::ImageFile& image) { return image.Holds(file); }))
        return std::move(*reused);
    if (!state.privateFileOnly) {
        if (auto image = detail::ImageFile::Adopt(file)) return Open(state, std::move(*image), size, file.Path());
    }
    return Open(state, detail::ImageFile::Create(file.ReadAll(), true), size, file.Path());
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
