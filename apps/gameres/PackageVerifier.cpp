#include "apps/gameres/PackageVerifier.h"

#include "apps/gameres/detail/CdnFolder.h"
#include "apps/gameres/detail/SigningKey.h"
#include "apps/gameres/detail/VersionCheck.h"
#include "platform/assets/VersionFile.h"

namespace GameRes {

VerifyReport PackageVerifier::Verify(const VerifyOptions& options) {
    VerifyReport report;
    const Assets::TrustRoot trust = detail::ReadTrustFile(options.publicKeyPath);
    const detail::CdnFolder folder(options.cdnDir, options.packageName);
    try {
        const auto keys = detail::KeysFor(folder, trust, folder.Chain());
        report.version = options.version;
        std::optional<Assets::VersionRecord> record;
        if (report.version.empty()) {
            record = folder.Record();
            if (record) detail::CheckRecord(folder, *record, keys, report);
            const auto text = folder.VersionText();
            if (!record && !text) {
                report.problems.push_back(folder.Root() + ": no current version (neither " +
                                          Assets::VersionRecord::FileName(options.packageName) + " nor " +
                                          Assets::VersionFile::FileName(options.packageName) + ")");
                return report;
            }
            if (!record) report.version = *text;
            if (record && text != record->version)
                report.notes.push_back(folder.PathOf(Assets::VersionFile::FileName(options.packageName)) + " names " +
                                       text.value_or("nothing") + ", the version record " + record->version +
                                       ": clients that read only the version file follow it (gameres refresh rewrites both)");
        } else if (!Assets::VersionFile::IsValidVersion(report.version)) {
            report.problems.push_back("invalid version \"" + report.version + "\"");
            return report;
        } else if (auto current = folder.Record(); current && current->version == report.version) {
            record = current;  // the current version is checked as clients get it: by its record
            detail::CheckRecord(folder, *record, keys, report);
        }
        detail::CheckVersion(folder, record ? &*record : nullptr, keys, report, options.workProgress);
    } catch (const std::exception& e) {
        report.problems.push_back(e.what());
    }
    return report;
}

}  // namespace GameRes
