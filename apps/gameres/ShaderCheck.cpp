#include "apps/gameres/ShaderCheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/assets/Shader.h"
#include "platform/engine/Log.h"
#include "platform/engine/ShaderCompiler.h"

namespace GameRes {
namespace {

namespace fs = std::filesystem;

// At most `limit` + 1 bytes of a regular file, so that the shader reader's own size limits
// report a file that is too large; none when there is no such file.
std::optional<std::string> ReadAtMost(const std::string& path, std::size_t limit) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    std::string bytes(limit + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

std::vector<std::string> ShaderFiles(const std::string& assetsDir) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(assetsDir))
        if (entry.is_regular_file() && entry.path().extension() == ".shader") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// No keywords, each keyword alone, all of them: every line of the source is compiled at least
// once with and once without each define.
std::vector<std::vector<std::string>> KeywordSets(const std::vector<std::string>& keywords) {
    std::vector<std::vector<std::string>> sets = {{}};
    for (const auto& keyword : keywords) sets.push_back({keyword});
    if (keywords.size() > 1) sets.push_back(keywords);
    return sets;
}

std::string FileAtFault(const Assets::Shader& shader, Engine::ShaderStage stage) {
    if (stage == Engine::ShaderStage::Vertex) return shader.VertexSourceAddress();
    if (stage == Engine::ShaderStage::Fragment) return shader.FragmentSourceAddress();
    return shader.Address();
}

// Compiles the variants of one shader file; false when there is no context to compile on.
bool CheckShader(const std::string& path, ShaderCheckReport& report) {
    auto bytes = ReadAtMost(path, Assets::MaxTypedAssetFileBytes);
    if (!bytes) throw std::runtime_error(path + ": cannot be read");
    auto shader = Assets::Shader::FromFile(path, *bytes, [](const std::string& source) {
        return ReadAtMost(source, Assets::Shader::MaxSourceBytes);
    });
    ++report.shaders;
    for (const auto& keywords : KeywordSets(shader->Keywords())) {
        auto result = Engine::ShaderCompiler::Compile(shader->ProgramSource(), keywords);
        if (result.status == Engine::ShaderCompileStatus::Unavailable) return false;
        if (result.status == Engine::ShaderCompileStatus::Failed)
            throw std::runtime_error(FileAtFault(*shader, result.stage) + ": " + result.message);
        if (result.status == Engine::ShaderCompileStatus::Compiled) ++report.variants;
    }
    return true;
}

// The compiler's own log lines would repeat what the report and the error say; the tool's log is
// the console again afterwards.
struct QuietLog {
    QuietLog() { Engine::Log::SetSinks({}); }
    ~QuietLog() { Engine::Log::SetSinks({std::make_shared<Engine::ConsoleSink>()}); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;
};

}  // namespace

ShaderCheckReport ShaderCheck::Run(const std::string& assetsDir) {
    ShaderCheckReport report;
    for (const auto& path : ShaderFiles(assetsDir)) {
        if (CheckShader(path, report)) continue;
        report.skipped = true;
        break;
    }
    report.context = Engine::ShaderCompiler::ContextDescription();
    return report;
}

void ShaderCheck::RunAndReport(const std::string& assetsDir) {
    ShaderCheckReport report;
    {
        const QuietLog quiet;
        report = Run(assetsDir);
    }
    if (report.shaders == 0) return;
    if (report.skipped)
        std::cerr << "gameres: shader check skipped: " << report.context << "\n";
    else
        std::cout << "checked " << report.shaders << " shaders: " << report.variants << " variants compile and link ("
                  << report.context << ")\n";
}

}  // namespace GameRes
