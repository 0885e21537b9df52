#pragma once
// PublishCommands: the `publish` and `prune` subcommands of the gameres tool, registered on its
// command line in one call so that the tool's main stays a list of commands.
//
//   CLI::App app{"gameres"};
//   GameRes::PublishCommands publishing(app);   // adds "publish" and "prune"
//   app.parse(argc, argv);
//   if (publishing.Selected()) return publishing.Run();
//
// The credentials come from the address or from TARMAC_PUBLISH_USER / TARMAC_PUBLISH_PASSWORD,
// read when the command runs; no option takes a password and nothing printed contains one.

#include <CLI/CLI.hpp>

#include "apps/gameres/OriginPruner.h"
#include "apps/gameres/Publisher.h"

namespace GameRes {

class PublishCommands final {
public:
    explicit PublishCommands(CLI::App& app);
    PublishCommands(const PublishCommands&) = delete;
    PublishCommands& operator=(const PublishCommands&) = delete;

    // True when the parsed command line chose one of these commands.
    bool Selected() const;
    // Runs it and returns the exit code (0). Failures throw std::runtime_error, for the tool's
    // main to print and exit 1.
    int Run();

private:
    CLI::App* publish_;
    CLI::App* prune_;
    PublishOptions publishOptions_;
    PruneOptions pruneOptions_;
};

}  // namespace GameRes
