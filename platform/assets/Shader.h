#pragma once
// Shader: a shader asset with real sources. The file names the shader, its two GLSL ES stage
// sources (package files beside it, by path relative to its folder) and the keywords its variants
// may define:
//
//   {"type": "Shader", "name": "Sample/Lit", "vertex": "Lit.vert", "fragment": "Lit.frag",
//    "keywords": ["FOG_ON"]}
//
// Loading the shader loads both sources with it, so a Shader in hand always has its text. A
// variant is the shader plus a set of its keywords; Engine::ShaderCompiler turns each keyword
// into a "#define" line after the "#version" line (Engine::ShaderVariantSource).
//
// Limits (a file beyond them does not load, with the reason): name 1..256 bytes; a source path is
// a safe relative path (no "..", no root) of at most MaxSourcePathBytes; each source at most
// MaxSourceBytes without NUL bytes; at most MaxKeywords keywords, each a GLSL name.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/Asset.h"
#include "platform/engine/ShaderCompiler.h"

namespace Assets {

// One stage's source: the package address it was read from and its GLSL ES text.
struct ShaderStageSource {
    std::string address;
    std::string text;
};

class Shader final : public Asset {
public:
    static constexpr AssetKind StaticKind = AssetKind::Shader;
    static constexpr std::size_t MaxNameBytes = 256;
    static constexpr std::size_t MaxSourcePathBytes = 255;
    static constexpr std::size_t MaxSourceBytes = 256 * 1024;
    static constexpr std::size_t MaxKeywords = 64;

    // Reads a file's bytes by address; none when there is no such file.
    using FileReader = std::function<std::optional<std::string>(const std::string& address)>;

    Shader(std::string address, std::string name, ShaderStageSource vertex, ShaderStageSource fragment,
           std::vector<std::string> keywords)
        : Asset(std::move(address)), name_(std::move(name)), vertex_(std::move(vertex)), fragment_(std::move(fragment)),
          keywords_(std::move(keywords)) {}

    AssetKind Kind() const override { return StaticKind; }
    const std::string& Name() const { return name_; }
    const std::string& VertexSource() const { return vertex_.text; }
    const std::string& FragmentSource() const { return fragment_.text; }
    // Where the sources were read from (the shader's folder plus the paths in its file).
    const std::string& VertexSourceAddress() const { return vertex_.address; }
    const std::string& FragmentSourceAddress() const { return fragment_.address; }
    // The keywords the shader declares, as written.
    const std::vector<std::string>& Keywords() const { return keywords_; }
    bool DeclaresKeyword(std::string_view keyword) const;
    // The sources as the engine's compiler takes them (borrowing this shader's text).
    Engine::ShaderProgramSource ProgramSource() const { return {name_, vertex_.text, fragment_.text}; }

    // Reads a shader file outside a package (the resource build checks shaders with it): `bytes`
    // is the file at `address`, `readFile` gives its sources by address (the file's folder plus
    // the relative path). Throws std::runtime_error "<address>: <reason>" for a file that does not
    // load, as a package load would report it.
    static std::shared_ptr<const Shader> FromFile(const std::string& address, std::string_view bytes,
                                                  const FileReader& readFile);

private:
    std::string name_;
    ShaderStageSource vertex_;
    ShaderStageSource fragment_;
    std::vector<std::string> keywords_;
};

}  // namespace Assets
