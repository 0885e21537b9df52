#include "apps/gameres/PublishCommands.h"

#include <iostream>
#include <sstream>
#include <stdexcept>

#include "apps/gameres/PackagePruner.h"
#include "apps/gameres/detail/Progress.h"

namespace GameRes {

namespace {

// Both commands read the credentials when they run, and show their step lines and progress
// through the one reporter.
template <typename Options>
void Prepare(Options& options, detail::Progress& progress) {
    options.credentials = PublishCredentials::FromEnvironment();
    options.progress = [&progress](std::string_view line) { progress.Print(line); };
    options.workProgress = progress.Callback();
}

}  // namespace

PublishCommands::PublishCommands(CLI::App& app) {
    auto& publish = publishOptions_;
    publish_ = app.add_subcommand("publish", "Upload the current version of a CDN folder to an origin over HTTP");
    publish_->add_option("cdn-dir", publish.cdnDir, "CDN folder (made by build)")->required()->check(CLI::ExistingDirectory);
    publish_->add_option("url", publish.url, "Origin address (http[s]://[user:password@]host[:port][/path])")->required();
    publish_->add_option("--pub,--trust", publish.publicKeyPath,
                         "The app's public key (gameres.pub) or trust root: the folder must verify against it before "
                         "anything is sent")
        ->required()->check(CLI::ExistingFile);
    publish_->add_option("--package", publish.packageName, "Package name")->capture_default_str();
    publish_->add_option("--verify-url", publish.verifyUrl, "Read the published version back from here (default: the origin)");
    publish_->add_option("--verify-timeout", publish.verifyTimeoutSeconds, "Seconds the read-back may take")
        ->capture_default_str()->check(CLI::PositiveNumber);
    publish_->add_option("--jobs", publish.jobs, "Files in flight at once")->capture_default_str()->check(CLI::Range(1, 64));
    publish_->add_option("--retries", publish.retries, "Retries of a failed request")->capture_default_str()->check(CLI::Range(0, 20));
    publish_->add_flag("--allow-insecure-http", publish.allowInsecureHttp,
                       "Send the password in plain http to a host that is not this machine");

    auto& prune = pruneOptions_;
    prune_ = app.add_subcommand("prune",
                                "Remove old versions: from the CDN folder itself, or with a URL from an origin (keeping "
                                "the newest N, the current and the announced one)");
    prune_->add_option("cdn-dir", prune.cdnDir, "CDN folder (the one that lists the versions)")->required()->check(CLI::ExistingDirectory);
    prune_->add_option("url", prune.url, "Origin address (http[s]://[user:password@]host[:port][/path]); none: the folder itself");
    prune_->add_option("--keep", prune.keep, "Versions to keep")->required()->check(CLI::Range(1, 1000000));
    prune_->add_option("--package", prune.packageName, "Package name")->capture_default_str();
    prune_->add_option("--retries", prune.retries, "Retries of a failed request")->capture_default_str()->check(CLI::Range(0, 20));
    prune_->add_flag("--dry-run", prune.dryRun, "Only say what would be deleted");
    prune_->add_flag("--allow-insecure-http", prune.allowInsecureHttp,
                     "Send the password in plain http to a host that is not this machine");
}

bool PublishCommands::Selected() const { return publish_->parsed() || prune_->parsed(); }

int PublishCommands::Run() { return publish_->parsed() ? RunPublish() : RunPrune(); }

// The step lines and the summary are the command's output (standard output, the summary last);
// the reporter keeps them clear of its bar on standard error.
int PublishCommands::RunPublish() {
    detail::Progress progress("gameres publish");
    Prepare(publishOptions_, progress);
    const auto report = Publisher::Publish(publishOptions_);
    std::ostringstream summary;
    summary << "published " << publishOptions_.packageName << " version " << report.version << ": " << report.uploaded
            << " files uploaded (" << report.uploadedBytes << " bytes), " << report.copied << " copied on the origin, "
            << report.skipped << " already there; " << report.verifiedFiles << " files verified";
    progress.Print(summary.str());
    return 0;
}

// Without an origin address the CDN folder itself is pruned: old version folders and the content
// files no kept version references.
int PublishCommands::RunLocalPrune() {
    if (pruneOptions_.dryRun) throw std::runtime_error("--dry-run is for an origin: give its address");
    PruneOptions options;
    options.cdnDir = pruneOptions_.cdnDir;
    options.keep = pruneOptions_.keep;
    options.packageName = pruneOptions_.packageName;
    const auto report = PackagePruner::Prune(options);
    std::cout << "kept";
    for (const auto& name : report.kept) std::cout << " " << name;
    std::cout << "; removed " << report.removedVersions.size() << " versions";
    for (const auto& name : report.removedVersions) std::cout << " " << name;
    std::cout << " and " << report.removedFiles << " leftover files\n";
    return 0;
}

int PublishCommands::RunPrune() {
    if (pruneOptions_.url.empty()) return RunLocalPrune();
    detail::Progress progress("gameres prune");
    Prepare(pruneOptions_, progress);
    const auto report = OriginPruner::Prune(pruneOptions_);
    std::ostringstream summary;
    summary << (pruneOptions_.dryRun ? "would prune " : "pruned ") << report.deleted.size() << " versions; kept";
    for (const auto& version : report.kept) summary << " " << version;
    summary << (report.announced.empty() ? "" : " (announced: " + report.announced +
                                                     (report.announcedToOlderApps.empty()
                                                          ? std::string()
                                                          : ", to older apps: " + report.announcedToOlderApps) +
                                                     ")");
    progress.Print(summary.str());
    return 0;
}

}  // namespace GameRes
