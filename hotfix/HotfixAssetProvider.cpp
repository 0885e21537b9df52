#include "hotfix/HotfixAssetProvider.h"

#include <algorithm>
#include <array>
#include <vector>

#include <unicode/uchar.h>

#include "platform/assets/RawBytesAsset.h"
#include "platform/assets/ResourcePackage.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/Errors.h"
#include "platform/text/Utf8.h"

namespace Game::AOT {

namespace {

std::string ToLowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}

// Culture-independent lower-casing: the simple (one to one) lower-case mapping of every code
// point. Text that is not valid UTF-8 has only its ASCII letters lowered, so no byte is replaced.
std::string ToLowerInvariant(const std::string& text) {
    if (!Text::Utf8::IsValid(text)) return ToLowerAscii(text);
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        const char32_t c = Text::Utf8::Next(text, pos);
        Text::Utf8::Append(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
    }
    return out;
}

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    return ToLowerAscii(std::string(text.substr(text.size() - suffix.size()))) == ToLowerAscii(std::string(suffix));
}

// True when candidates[i] is not a repeat of an earlier candidate (repeats are tried, not logged).
bool IsFirstTry(const std::array<std::string, 4>& candidates, size_t i) {
    return std::find(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(i), candidates[i]) ==
           candidates.begin() + static_cast<std::ptrdiff_t>(i);
}

std::string CheckFailedLine(const std::string& candidate, const std::string& reason) {
    return "[HotfixAssetProvider] " + candidate + " 校验失败，不使用: " + reason;
}

std::string CandidateHitLine(const std::string& fileName, const std::string& candidate) {
    return "[HotfixAssetProvider] 地址 " + fileName + " 未命中，由候选 \"" + candidate + "\" 取到。";
}

}  // namespace

HotfixAssetProvider::HotfixAssetProvider(std::shared_ptr<Assets::ResourcePackage> package) : package(std::move(package)) {}

std::optional<std::string> HotfixAssetProvider::ServedFileName(const std::string& relativePath) const {
    if (relativePath.empty() || !relativePath.starts_with(HotfixAssetPrefix)) return std::nullopt;
    // The module list names these files, and it is outside input: a path that could climb out of
    // the hot-update folder is never looked up.
    if (!Engine::Paths::IsSafeRelative(relativePath)) return std::nullopt;
    if (!package || !package->IsValid()) return std::nullopt;
    return relativePath.substr(HotfixAssetPrefix.size());
}

std::optional<HotfixAssetProvider::Bytes> HotfixAssetProvider::Read(const std::string& relativePath) const {
    const auto fileName = ServedFileName(relativePath);
    if (!fileName) return std::nullopt;
    const auto asset = LoadBytesAssetByCandidates(*package, *fileName);
    if (!asset) return std::nullopt;
    return Bytes(asset->Bytes().begin(), asset->Bytes().end());
}

std::optional<HotRuntime::ModuleFile> HotfixAssetProvider::OpenFile(const std::string& relativePath) const {
    const auto fileName = ServedFileName(relativePath);
    if (!fileName) return std::nullopt;
    const auto candidates = Candidates(*fileName);
    const auto manifest = package->ActiveManifest();
    // The lines a hit logs: those of Read for the same walk. When no candidate gives a file, Read
    // comes next (the reader asks it) and logs for itself, so nothing is said here.
    std::vector<std::string> failures;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const std::string& candidate = candidates[i];
        if (candidate.empty()) continue;
        std::string error;
        std::optional<Assets::ResourcePackage::CheckedFile> checked;
        try {
            checked = package->OpenCheckedFile(candidate, &error);
        } catch (...) {
            return std::nullopt;  // a fault of the package: Read meets it too, and says why
        }
        if (!checked) {
            if (manifest && manifest->Find(candidate) && IsFirstTry(candidates, i))
                failures.push_back(CheckFailedLine(candidate, error));
            continue;
        }
        // A checked file that cannot be loaded in place (others may write it) is left to Read,
        // whose copy in memory cannot change after its check.
        auto file = HotRuntime::ModuleFile::Adopt(std::move(checked->descriptor), checked->path);
        if (!file) return std::nullopt;
        for (const auto& line : failures) Engine::Log::Warning(line);
        if (i > 0) Engine::Log::Info(CandidateHitLine(*fileName, candidate));
        return file;
    }
    return std::nullopt;
}

std::array<std::string, 4> HotfixAssetProvider::Candidates(const std::string& fileName) {
    // The lower-case forms lower the file name only: every package address starts with the
    // prefix as written, so "Hotfix/hotfix_list.txt" repeats one address four times and
    // "Hotfix/Game.Hotfix.dll.bytes" ends with "Assets/GameRes/hotfix/game.hotfix.dll".
    const std::string prefix(HotfixAssetPathPrefix);
    const std::string a = prefix + fileName;
    return {a, StripBytesSuffix(a), prefix + ToLowerInvariant(fileName), prefix + ToLowerInvariant(StripBytesSuffix(fileName))};
}

std::shared_ptr<const Assets::RawBytesAsset> HotfixAssetProvider::LoadBytesAssetByCandidates(
    Assets::ResourcePackage& package, const std::string& fileName) {
    const auto candidates = Candidates(fileName);
    for (size_t i = 0; i < candidates.size(); ++i) {
        const std::string& candidate = candidates[i];
        if (candidate.empty()) continue;
        try {
            const auto handle = package.LoadAssetSync<Assets::RawBytesAsset>(candidate);
            if (!handle || handle->Status() != Assets::OperationStatus::Succeeded) {
                // Listed in the manifest but not loadable (its bytes failed the size or SHA-256
                // check): not an absent file, and the reason must show. The package has dropped
                // the copy, so the next resource stage downloads it again.
                const auto manifest = package.ActiveManifest();
                if (handle && manifest && manifest->Find(candidate) && IsFirstTry(candidates, i))
                    Engine::Log::Warning(CheckFailedLine(candidate, handle->Error()));
                continue;
            }
            auto asset = handle->GetAssetObject<Assets::RawBytesAsset>();
            if (!asset) continue;
            if (i > 0) Engine::Log::Info(CandidateHitLine(fileName, candidate));
            return asset;
        } catch (...) {
            // A load that throws counts as a miss and the next candidate is tried, but a throw is a
            // fault (a package without a manifest, an unreadable cache), not an absent file: say
            // why, once per address (repeated candidates are tried again, not logged again).
            if (IsFirstTry(candidates, i))
                Engine::Log::Warning("[HotfixAssetProvider] 加载 " + candidate + " 失败: " +
                                     Engine::ErrorText(std::current_exception()));
        }
    }
    Engine::Log::Info("[HotfixAssetProvider] 资源包内未找到 " + fileName + "，将回落包内 baseline。");
    return nullptr;
}

std::string HotfixAssetProvider::StripBytesSuffix(const std::string& fileName) {
    if (EndsWithIgnoreCase(fileName, BytesSuffix)) return fileName.substr(0, fileName.size() - BytesSuffix.size());
    return fileName;
}

}  // namespace Game::AOT
