#include "apps/gameres/PublishCommands.h"

#include <iostream>

namespace GameRes {

namespace {

void PrintLine(std::string_view line) { std::cout << line << "\n" << std::flush; }

}  // namespace

PublishCommands::PublishCommands(CLI::App& app) {
    auto& publish = publishOptions_;
    publish_ = app.add_subcommand("publish", "Upload the current version of a CDN folder to an origin over HTTP");
    publish_->add_option("cdn-dir", publish.cdnDir, "CDN folder (made by build)")->required()->check(CLI::ExistingDirectory);
    publish_->add_option("url", publish.url, "Origin address (http[s]://[user:password@]host[:port][/path])")->required();
    publish_->add_option("--pub", publish.publicKeyPath, "Public key file: the folder must verify before anything is sent")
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
    prune_ = app.add_subcommand("prune", "Delete old versions from an origin, keeping the newest N and the announced one");
    prune_->add_option("cdn-dir", prune.cdnDir, "CDN folder that lists the versions")->required()->check(CLI::ExistingDirectory);
    prune_->add_option("url", prune.url, "Origin address (http[s]://[user:password@]host[:port][/path])")->required();
    prune_->add_option("--keep", prune.keep, "Versions to keep")->required()->check(CLI::Range(1, 1000000));
    prune_->add_option("--package", prune.packageName, "Package name")->capture_default_str();
    prune_->add_option("--retries", prune.retries, "Retries of a failed request")->capture_default_str()->check(CLI::Range(0, 20));
    prune_->add_flag("--dry-run", prune.dryRun, "Only say what would be deleted");
    prune_->add_flag("--allow-insecure-http", prune.allowInsecureHttp,
                     "Send the password in plain http to a host that is not this machine");
}

bool PublishCommands::Selected() const { return publish_->parsed() || prune_->parsed(); }

int PublishCommands::Run() {
    if (publish_->parsed()) {
        publishOptions_.credentials = PublishCredentials::FromEnvironment();
        publishOptions_.progress = &PrintLine;
        const auto report = Publisher::Publish(publishOptions_);
        std::cout << "published " << publishOptions_.packageName << " version " << report.version << ": "
                  << report.uploaded << " files uploaded (" << report.uploadedBytes << " bytes), " << report.copied
                  << " copied on the origin, " << report.skipped << " already there; " << report.verifiedFiles
                  << " files verified\n";
        return 0;
    }
    pruneOptions_.credentials = PublishCredentials::FromEnvironment();
    pruneOptions_.progress = &PrintLine;
    const auto report = OriginPruner::Prune(pruneOptions_);
    std::cout << (pruneOptions_.dryRun ? "would prune " : "pruned ") << report.deleted.size() << " versions; kept";
    for (const auto& version : report.kept) std::cout << " " << version;
    std::cout << (report.announced.empty() ? "" : " (announced: " + report.announced + ")") << "\n";
    return 0;
}

}  // namespace GameRes
