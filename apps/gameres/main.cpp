// gameres: the resource package tool. Builds and signs package versions, verifies them, serves a
// CDN folder on the loopback interface, installs a version as the built-in package, and publishes
// versions to an origin server and prunes old ones there (PublishCommands). Usage errors exit 2,
// failures exit 1.
//
// Each subcommand is one function that declares its options on the parser and returns what runs
// it once the command line was parsed; a new subcommand is one more such function and one more
// line in Subcommands().

#include <signal.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/gameres/BuiltinInstaller.h"
#include "apps/gameres/CdnServer.h"
#include "apps/gameres/KeyFiles.h"
#include "apps/gameres/PackageBuilder.h"
#include "apps/gameres/PackageVerifier.h"
#include "apps/gameres/ShaderCheck.h"
#include "apps/gameres/PublishCommands.h"

namespace {

// A declared subcommand: its parser, and the code that runs it (returns the exit code; may throw).
struct Subcommand {
    CLI::App* parser;
    std::function<int()> run;
};

Subcommand Keygen(CLI::App& app) {
    auto dir = std::make_shared<std::string>();
    auto* cmd = app.add_subcommand("keygen", "Write a new Ed25519 key pair (gameres.key, gameres.pub)");
    cmd->add_option("--out", *dir, "Folder for the key files")->required();
    return {cmd, [dir] {
                GameRes::KeyFiles::Generate(*dir);
                std::cout << "wrote " << *dir << "/" << GameRes::KeyFiles::PrivateKeyName << " and " << *dir << "/"
                          << GameRes::KeyFiles::PublicKeyName << "\n";
                return 0;
            }};
}

Subcommand Build(CLI::App& app) {
    auto options = std::make_shared<GameRes::BuildOptions>();
    auto* cmd = app.add_subcommand("build", "Add a package version built from a folder of assets");
    cmd->add_option("assets-dir", options->assetsDir, "Folder of asset files")->required()->check(CLI::ExistingDirectory);
    cmd->add_option("--out", options->cdnDir, "CDN folder to add the version to")->required();
    cmd->add_option("--version", options->version, "Version text (letters, digits, . _ -)")->required();
    cmd->add_option("--key", options->privateKeyPath, "Private key file (gameres.key)")->required()->check(CLI::ExistingFile);
    cmd->add_option("--package", options->packageName, "Package name")->capture_default_str();
    cmd->add_option("--address-prefix", options->addressPrefix, "Prefix of every asset address")->capture_default_str();
    return {cmd, [options] {
                GameRes::ShaderCheck::RunAndReport(options->assetsDir);
                auto result = GameRes::PackageBuilder::Build(*options);
                std::cout << "built " << options->packageName << " version " << options->version << ": "
                          << result.manifest.Entries().size() << " assets, " << result.manifest.TotalBytes()
                          << " bytes (" << result.copiedFiles << " new files, " << result.linkedFiles
                          << " shared with earlier versions)\n";
                return 0;
            }};
}

Subcommand Verify(CLI::App& app) {
    auto options = std::make_shared<GameRes::VerifyOptions>();
    auto* cmd = app.add_subcommand("verify", "Check a version's signature and every file");
    cmd->add_option("cdn-dir", options->cdnDir, "CDN folder")->required()->check(CLI::ExistingDirectory);
    cmd->add_option("--pub", options->publicKeyPath, "Public key file (gameres.pub)")->required()->check(CLI::ExistingFile);
    cmd->add_option("--package", options->packageName, "Package name")->capture_default_str();
    cmd->add_option("--version", options->version, "Version to check (default: the current one)");
    return {cmd, [options] {
                auto report = GameRes::PackageVerifier::Verify(*options);
                for (const auto& problem : report.problems) std::cerr << "gameres: " << problem << "\n";
                if (!report.Ok()) return 1;
                std::cout << "ok: " << options->packageName << " version " << report.version << ", " << report.files
                          << " assets, " << report.bytes << " bytes\n";
                return 0;
            }};
}

// Serves until SIGINT or SIGTERM.
int RunServer(const std::string& dir, int port, const GameRes::CdnFaults& faults) {
    // Block the stop signals before the server's threads start, so they all inherit the mask and
    // the main thread alone takes them with sigwait.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    GameRes::CdnServer server(dir, faults);
    const int bound = server.Start(port);
    std::printf("%d\n", bound);
    std::printf("serving %s on http://127.0.0.1:%d/\n", dir.c_str(), bound);
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    server.Stop();
    return 0;
}

Subcommand Serve(CLI::App& app) {
    struct Options {
        std::string dir;
        int port = 0;
        GameRes::CdnFaults faults;
    };
    auto o = std::make_shared<Options>();
    auto* cmd = app.add_subcommand("serve", "Serve a folder on 127.0.0.1 (prints the port first)");
    cmd->add_option("dir", o->dir, "Folder to serve")->required()->check(CLI::ExistingDirectory);
    cmd->add_option("--port", o->port, "Port (0: a free one)")->required()->check(CLI::Range(0, 65535));
    cmd->add_option("--delay", o->faults.delaySeconds, "Seconds to wait before answering")->check(CLI::NonNegativeNumber);
    cmd->add_option("--fail-share", o->faults.failShare, "Share of requests answered with 500")->check(CLI::Range(0.0, 1.0));
    cmd->add_option("--cut-after", o->faults.cutAfterBytes, "Close the connection after this many body bytes")
        ->check(CLI::NonNegativeNumber);
    cmd->add_flag("--corrupt", o->faults.corruptByte, "Flip one byte in the middle of every file");
    cmd->add_option("--fault-limit", o->faults.faultLimit, "Faults for the first N matching requests only");
    cmd->add_option("--fault-path", o->faults.faultPattern, "Faults only for paths containing this text");
    cmd->add_option("--seed", o->faults.seed, "Random seed for --fail-share");
    return {cmd, [o] { return RunServer(o->dir, o->port, o->faults); }};
}

Subcommand Install(CLI::App& app) {
    auto options = std::make_shared<GameRes::InstallOptions>();
    auto* cmd = app.add_subcommand("install", "Install a version as the built-in package of a packaged files folder");
    cmd->add_option("cdn-dir", options->cdnDir, "CDN folder")->required()->check(CLI::ExistingDirectory);
    cmd->add_option("--streaming-assets", options->streamingAssetsDir, "Packaged files folder")->required();
    cmd->add_option("--pub", options->publicKeyPath, "Public key file (gameres.pub)")->required()->check(CLI::ExistingFile);
    cmd->add_option("--package", options->packageName, "Package name")->capture_default_str();
    cmd->add_option("--version", options->version, "Version to install (default: the current one)");
    return {cmd, [options] {
                auto version = GameRes::BuiltinInstaller::Install(*options);
                std::cout << "installed " << options->packageName << " version " << version << " into "
                          << options->streamingAssetsDir << "/" << options->packageName << "\n";
                return 0;
            }};
}

std::vector<Subcommand> Subcommands(CLI::App& app) {
    return {Keygen(app), Build(app), Verify(app), Serve(app), Install(app)};
}

// Exit code 2 with a hint when the first argument names no subcommand; nothing otherwise.
std::optional<int> RefuseUnknownCommand(CLI::App& app, int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-') return std::nullopt;
    std::string names;
    for (const CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
        if (command->get_name() == argv[1]) return std::nullopt;
        names += (names.empty() ? "" : ", ") + command->get_name();
    }
    std::cerr << "gameres: unknown command '" << argv[1] << "' (commands: " << names << ")\n"
              << "Run 'gameres --help' for usage.\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"gameres: build, sign, verify, serve and install resource package versions"};
    app.require_subcommand(1);
    const std::vector<Subcommand> commands = Subcommands(app);
    GameRes::PublishCommands publishing(app);
    if (auto refused = RefuseUnknownCommand(app, argc, argv)) return *refused;
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "gameres: " << e.what() << "\n" << "Run 'gameres --help' for usage.\n";
        return 2;
    }
    try {
        for (const auto& command : commands)
            if (*command.parser) return command.run();
        if (publishing.Selected()) return publishing.Run();
    } catch (const std::exception& e) {
        std::cerr << "gameres: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
