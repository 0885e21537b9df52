#include "apps/gameres/BuiltinInstaller.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "apps/gameres/PackageVerifier.h"
#include "apps/gameres/detail/SigningKey.h"
#include "apps/gameres/detail/ToolFiles.h"
#include "platform/assets/TrustRoot.h"
#include "platform/assets/VersionFile.h"

namespace GameRes {

namespace fs = std::filesystem;

std::string BuiltinInstaller::Install(const InstallOptions& options) {
    auto report = PackageVerifier::Verify({options.cdnDir, options.publicKeyPath, options.packageName, options.version, {}});
    if (!report.Ok()) throw std::runtime_error("refusing to install: " + report.problems.front());

    const fs::path target = fs::path(options.streamingAssetsDir) / options.packageName;
    const fs::path stage = fs::path(options.streamingAssetsDir) /
                           ("." + options.packageName + ".installing." + std::to_string(::getpid()));
    const fs::path old = fs::path(options.streamingAssetsDir) /
                         ("." + options.packageName + ".old." + std::to_string(::getpid()));
    // Whatever fails, the packaged files folder keeps its package folder as it was and no staged
    // copy: a hidden folder left there would ship with the app.
    bool moved = false;
    try {
        fs::remove_all(stage);
        fs::create_directories(stage);
        fs::copy(fs::path(options.cdnDir) / report.version, stage / report.version, fs::copy_options::recursive);
        detail::WriteFileAtomic((stage / Assets::TrustRoot::FileName(options.packageName)).string(),
                                detail::ReadTrustFile(options.publicKeyPath).ToJson());
        detail::WriteFileAtomic((stage / Assets::VersionFile::FileName(options.packageName)).string(),
                                report.version + "\n");
        if (fs::exists(target)) {
            // One step where the file system can swap two names: a kill then leaves the old
            // package or the new one in place, never none. The old one is then at the staged name.
            if (::renameat2(AT_FDCWD, stage.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
                std::error_code ec;
                fs::remove_all(stage, ec);
                return report.version;
            }
            fs::rename(target, old);
            moved = true;
        }
        fs::rename(stage, target);
    } catch (const std::exception& e) {
        std::error_code ec;
        if (moved) fs::rename(old, target, ec);
        fs::remove_all(stage, ec);
        throw std::runtime_error(std::string("cannot install into ") + target.string() + ": " + e.what());
    }
    std::error_code ec;
    fs::remove_all(old, ec);
    return report.version;
}

}  // namespace GameRes
