// gameres: the resource package tool. Builds and signs package versions, verifies them, serves a
// CDN folder on the loopback interface and installs a version as the built-in package.
// Usage errors exit 2, failures exit 1.

#include <signal.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "apps/gameres/BuiltinInstaller.h"
#include "apps/gameres/CdnServer.h"
#include "apps/gameres/KeyFiles.h"
#include "apps/gameres/PackageBuilder.h"
#include "apps/gameres/PackageVerifier.h"
#include "apps/gameres/PublishCommands.h"

namespace {

int Serve(const std::string& dir, int port, const GameRes::CdnFaults& faults) {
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

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"gameres: build, sign, verify, serve and install resource package versions"};
    app.require_subcommand(1);

    std::string keyDir;
    auto* keygen = app.add_subcommand("keygen", "Write a new Ed25519 key pair (gameres.key, gameres.pub)");
    keygen->add_option("--out", keyDir, "Folder for the key files")->required();

    GameRes::BuildOptions build;
    auto* buildCmd = app.add_subcommand("build", "Add a package version built from a folder of assets");
    buildCmd->add_option("assets-dir", build.assetsDir, "Folder of asset files")->required()->check(CLI::ExistingDirectory);
    buildCmd->add_option("--out", build.cdnDir, "CDN folder to add the version to")->required();
    buildCmd->add_option("--version", build.version, "Version text (letters, digits, . _ -)")->required();
    buildCmd->add_option("--key", build.privateKeyPath, "Private key file (gameres.key)")->required()->check(CLI::ExistingFile);
    buildCmd->add_option("--package", build.packageName, "Package name")->capture_default_str();
    buildCmd->add_option("--address-prefix", build.addressPrefix, "Prefix of every asset address")->capture_default_str();

    GameRes::VerifyOptions verify;
    auto* verifyCmd = app.add_subcommand("verify", "Check a version's signature and every file");
    verifyCmd->add_option("cdn-dir", verify.cdnDir, "CDN folder")->required()->check(CLI::ExistingDirectory);
    verifyCmd->add_option("--pub", verify.publicKeyPath, "Public key file (gameres.pub)")->required()->check(CLI::ExistingFile);
    verifyCmd->add_option("--package", verify.packageName, "Package name")->capture_default_str();
    verifyCmd->add_option("--version", verify.version, "Version to check (default: the current one)");

    std::string serveDir;
    int port = 0;
    GameRes::CdnFaults faults;
    auto* serve = app.add_subcommand("serve", "Serve a folder on 127.0.0.1 (prints the port first)");
    serve->add_option("dir", serveDir, "Folder to serve")->required()->check(CLI::ExistingDirectory);
    serve->add_option("--port", port, "Port (0: a free one)")->required()->check(CLI::Range(0, 65535));
    serve->add_option("--delay", faults.delaySeconds, "Seconds to wait before answering")->check(CLI::NonNegativeNumber);
    serve->add_option("--fail-share", faults.failShare, "Share of requests answered with 500")->check(CLI::Range(0.0, 1.0));
    serve->add_option("--cut-after", faults.cutAfterBytes, "Close the connection after this many body bytes")
        ->check(CLI::NonNegativeNumber);
    serve->add_flag("--corrupt", faults.corruptByte, "Flip one byte in the middle of every file");
    serve->add_option("--fault-limit", faults.faultLimit, "Faults for the first N matching requests only");
    serve->add_option("--fault-path", faults.faultPattern, "Faults only for paths containing this text");
    serve->add_option("--seed", faults.seed, "Random seed for --fail-share");

    GameRes::InstallOptions install;
    auto* installCmd = app.add_subcommand("install", "Install a version as the built-in package of a packaged files folder");
    installCmd->add_option("cdn-dir", install.cdnDir, "CDN folder")->required()->check(CLI::ExistingDirectory);
    installCmd->add_option("--streaming-assets", install.streamingAssetsDir, "Packaged files folder")->required();
    installCmd->add_option("--pub", install.publicKeyPath, "Public key file (gameres.pub)")->required()->check(CLI::ExistingFile);
    installCmd->add_option("--package", install.packageName, "Package name")->capture_default_str();
    installCmd->add_option("--version", install.version, "Version to install (default: the current one)");

    GameRes::PublishCommands publishing(app);

    auto known = app.get_subcommands([&](CLI::App* sub) { return argc > 1 && sub->get_name() == argv[1]; });
    if (argc > 1 && argv[1][0] != '-' && known.empty()) {
        std::cerr << "gameres: unknown command '" << argv[1] << "' (commands: keygen, build, verify, serve, install, publish, prune)\n"
                  << "Run 'gameres --help' for usage.\n";
        return 2;
    }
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
        if (*keygen) {
            GameRes::KeyFiles::Generate(keyDir);
            std::cout << "wrote " << keyDir << "/" << GameRes::KeyFiles::PrivateKeyName << " and " << keyDir << "/"
                      << GameRes::KeyFiles::PublicKeyName << "\n";
        } else if (*buildCmd) {
            auto result = GameRes::PackageBuilder::Build(build);
            std::cout << "built " << build.packageName << " version " << build.version << ": "
                      << result.manifest.Entries().size() << " assets, " << result.manifest.TotalBytes() << " bytes ("
                      << result.copiedFiles << " new files, " << result.linkedFiles << " shared with earlier versions)\n";
        } else if (*verifyCmd) {
            auto report = GameRes::PackageVerifier::Verify(verify);
            for (const auto& problem : report.problems) std::cerr << "gameres: " << problem << "\n";
            if (!report.Ok()) return 1;
            std::cout << "ok: " << verify.packageName << " version " << report.version << ", " << report.files
                      << " assets, " << report.bytes << " bytes\n";
        } else if (*serve) {
            return Serve(serveDir, port, faults);
        } else if (publishing.Selected()) {
            return publishing.Run();
        } else if (*installCmd) {
            auto version = GameRes::BuiltinInstaller::Install(install);
            std::cout << "installed " << install.packageName << " version " << version << " into "
                      << install.streamingAssetsDir << "/" << install.packageName << "\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "gameres: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
