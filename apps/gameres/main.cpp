// gameres: the resource package tool. Builds and signs package versions, re-signs, rolls back and
// rotates keys, verifies, shows and prunes a CDN folder, serves it on the loopback interface,
// installs a version as the built-in package, and publishes versions to an origin server and
// prunes old ones there (PublishCommands). Usage errors exit 2, failures exit 1; a usage error
// names the help of the subcommand it is about. Long work shows its progress on standard error
// (detail/Progress), so each command's summary on standard output stays one line that scripts
// may read.
//
// Each subcommand is one function that declares its options on the parser and returns what runs
// it once the command line was parsed; a new subcommand is one more such function and one more
// line in Subcommands().

#include <signal.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/gameres/BuiltinInstaller.h"
#include "apps/gameres/CdnServer.h"
#include "apps/gameres/KeyFiles.h"
#include "apps/gameres/KeyRotation.h"
#include "apps/gameres/PackageBuilder.h"
#include "apps/gameres/PackageStatus.h"
#include "apps/gameres/PackageVerifier.h"
#include "apps/gameres/RecordSigner.h"
#include "apps/gameres/ShaderCheck.h"
#include "apps/gameres/PublishCommands.h"
#include "apps/gameres/detail/Progress.h"
#include "platform/assets/VersionRecord.h"

namespace {

// A declared subcommand: its parser, and the code that runs it (returns the exit code; may throw).
struct Subcommand {
    // Owned by the CLI::App it was added to, so it is valid only as long as that app lives.
    CLI::App* parser;
    // Call it only after the command line was parsed, since the options it captured hold their
    // defaults until then.
    std::function<int()> run;
};

// CLI11 keeps a reference to the bound string and fills it during parsing, after this function has
// returned. The shared_ptr copied into the lambda keeps that string alive until then and through
// the run; a plain local would dangle. The other subcommands hold their options the same way.
Subcommand Keygen(CLI::App& app) {
    auto dir = std::make_shared<std::string>();
    auto* cmd = app.add_subcommand("keygen", "Write a new Ed25519 key pair (gameres.key, gameres.pub)");
    cmd->add_option("--out", *dir, "Folder for the key files")->required();
    return {cmd, [dir] {
                const std::string id = GameRes::KeyFiles::Generate(*dir);
                std::cout << "wrote " << *dir << "/" << GameRes::KeyFiles::PrivateKeyName << " and " << *dir << "/"
                          << GameRes::KeyFiles::PublicKeyName << " (key " << id << ")\n";
                return 0;
            }};
}

// What `build` made of patches, for its summary line ("" when it looked at no earlier version).
std::string PatchSummary(const GameRes::VersionPatchesResult& patches) {
    // The text starts with "; " because Build appends it to its summary. With versions 1.1 and
    // 1.0, 3 patches made of 4096 bytes and 1 dropped, it reads "; patches from 1.1, 1.0: 3 made
    // (4096 bytes), 1 dropped as too large to be worth it".
    if (patches.fromVersions.empty()) return {};
    std::string from;
    for (const auto& version : patches.fromVersions) from += (from.empty() ? "" : ", ") + version;
    return "; patches from " + from + ": " + std::to_string(patches.made) + " made (" +
           std::to_string(patches.patchBytes) + " bytes), " + std::to_string(patches.dropped) +
           " dropped as too large to be worth it";
}

// What `gameres build --help` says after the options: the folder the boot can use.
constexpr const char* kAssetsFolderHelp = R"(The assets folder: every regular file under it becomes one asset. Its address is the address
prefix followed by its path under the folder ("/" separators, case-sensitive), so with the
default prefix assets/shaders/Lit.shader is "Assets/GameRes/shaders/Lit.shader".

What the boot reads from the package "GameRes" (keep --package and --address-prefix as they are):
  hotfix/hotfix_list.txt        the module list: one module file name per line, in load order
                                (missing: the app's packaged Hotfix/hotfix_list.txt)
  hotfix/<each listed name>     the hot-update modules, e.g. hotfix/Game.Hotfix.so
                                (missing: the app's packaged copy of that module)
  shaders/ShaderPreload.asset   the shader warm-up list; the shaders and variant collections it
                                names are assets too (missing: shaders compile on first use)
Tables and language files, read from the package when the game's loader asks it first
(the sample's module does; .json or .txt):
  config/generated/full_json_runtime/<row class name>, and its index _index
  config/configbytes/game/language/LanguageJson and UILanguageJson
  config/generated/full_json/game/language/Rec_LanguagePackage_Zh
  config/generated/full_json/game/language/extendhotfix/Rec_HotFix_LanguagePackage_Zh
Everything else (engine bundles, textures, audio) is for the game to load by its address.
A complete example: samples/game/assets/v2; the layout in full: docs/packaging.md.
)";
// Unlike keygen, this needs no private key: it reads the files given with --pub and prints the ids
// that WriteTrustRoot returns for them.
Subcommand Trust(CLI::App& app) {
    struct Options {
        std::vector<std::string> keys;
        std::string out;
    };
    auto o = std::make_shared<Options>();
    auto* cmd = app.add_subcommand("trust", "Write an app's trust root (GameRes.trust) from public keys");
    // Binding to a vector is what lets the option be repeated; the values are collected in command
    // line order, and the file check applies to each of them.
    cmd->add_option("--pub", o->keys, "Public key file (gameres.pub) or trust root; repeat for more keys")
        ->required()->check(CLI::ExistingFile);
    cmd->add_option("--out", o->out, "Trust root file to write")->required();
    return {cmd, [o] {
                const auto ids = GameRes::KeyFiles::WriteTrustRoot(o->keys, o->out);
                std::cout << "wrote " << o->out << ":";
                for (const auto& id : ids) std::cout << " " << id;
                std::cout << "\n";
                return 0;
            }};
}

// The options every command that signs a version record shares.
void AddRecordOptions(CLI::App* cmd, std::string& expires, bool& noExpiry, std::string& trust) {
    // The three targets are bound by reference and written during parsing, so callers pass fields
    // of their shared options object, never locals.
    cmd->add_option("--expires", expires, "Record valid for this long (14d, 36h; default: as the current record)");
    cmd->add_flag("--no-expiry", noExpiry, "Record that never expires");
    cmd->add_option("--trust", trust, "The app's trust root or public key, to check the result with")
        ->check(CLI::ExistingFile);
}

// A record without an expiry yields an empty string, so the summary line simply ends after the
// sequence number.
std::string ExpiryText(const Assets::VersionRecord& record) {
    return record.expires ? ", expires " + Assets::VersionRecord::FormatUtc(*record.expires) : std::string();
}

// The parser writes straight into the BuildOptions that PackageBuilder::Build receives, so
// defaults set in that struct are also the command's defaults.
Subcommand Build(CLI::App& app) {
    auto options = std::make_shared<GameRes::BuildOptions>();
    auto* cmd = app.add_subcommand("build", "Add a package version built from a folder of assets");
    // The existence check runs while parsing, so a wrong folder is a usage error with exit code 2,
    // before any work starts. The --out folder has no such check and may be absent as far as the
    // parser is concerned.
    cmd->add_option("assets-dir", options->assetsDir, "Folder of asset files (below)")->required()->check(CLI::ExistingDirectory);
    cmd->add_option("--out", options->cdnDir, "CDN folder to add the version to")->required();
    cmd->add_option("--version", options->version, "Version text (letters, digits, . _ -)")->required();
    cmd->add_option("--key", options->privateKeyPath, "Private key file (gameres.key)")->required()->check(CLI::ExistingFile);
    // capture_default_str copies the field's present value into the help text, so a default has to
    // be in place before this call.
    cmd->add_option("--package", options->packageName, "Package name (the boot opens GameRes)")->capture_default_str();
    cmd->add_option("--address-prefix", options->addressPrefix,
                    "Added before each file's path under assets-dir to make its address")
        ->capture_default_str();
    // Both ends of the range are allowed: 0 and 16 pass, while 17 is refused during parsing.
    cmd->add_option("--patch-from", options->patchFrom,
                    "Patch changed files from the contents of this many previous versions (0: no patches)")
        ->capture_default_str()
        ->check(CLI::Range(0, 16));
    cmd->footer(kAssetsFolderHelp);
    cmd->add_flag("--allow-empty", options->allowEmpty, "Publish a version without assets");
    AddRecordOptions(cmd, options->expires, options->noExpiry, options->trustPath);
    return {cmd, [options] {
                // A wrong key file stops the build before the shader check takes its time.
                GameRes::KeyFiles::ReadPrivate(options->privateKeyPath);
                // This comes before Build, so an exception here ends the command before anything
                // is packaged.
                GameRes::ShaderCheck::RunAndReport(options->assetsDir);
                // If Build throws, this object is destroyed during unwinding, before the handler
                // in main prints. Its destructor ends a bar left on screen, so the error starts on
                // its own line.
                GameRes::detail::Progress progress("gameres build");
                // The options outlive the reporter, but the callback is valid only while the
                // reporter lives. It must not be called once this lambda has returned.
                options->workProgress = progress.Callback();
                auto result = GameRes::PackageBuilder::Build(*options);
                // Any bar must be ended before the notes below, because they go to standard error
                // too, where the bar is drawn.
                progress.Finish();
                // The older contents no patch could be made from.
                for (const auto& note : result.patches.notes) std::cerr << "gameres: note: " << note << "\n";
                // Goes to standard output as a single line, while the notes above went to standard
                // error, so a script reading the output sees only this summary.
                std::cout << "built " << options->packageName << " version " << options->version << ": "
                          << result.manifest.Entries().size() << " assets, " << result.manifest.TotalBytes()
                          << " bytes (" << result.copiedFiles << " new files, " << result.linkedFiles
                          << " shared with earlier versions), sequence " << result.sequence
                          << PatchSummary(result.patches) << "\n";
                return 0;
            }};
}

// Verification trouble comes back in the report rather than as one exception, so the command can
// print a line for each problem and then choose its exit code.
Subcommand Verify(CLI::App& app) {
    auto options = std::make_shared<GameRes::VerifyOptions>();
    auto* cmd = app.add_subcommand("verify", "Check a version's signature and every file");
    cmd->add_option("cdn-dir", options->cdnDir, "CDN folder")->required()->check(CLI::ExistingDirectory);
    // Two names for one option: either satisfies the requirement, and both fill the same path.
    cmd->add_option("--pub,--trust", options->publicKeyPath, "The app's public key (gameres.pub) or trust root")
        ->required()->check(CLI::ExistingFile);
    cmd->add_option("--package", options->packageName, "Package name")->capture_default_str();
    cmd->add_option("--version", options->version, "Version to check (default: the current one)");
    return {cmd, [options] {
                GameRes::detail::Progress progress("gameres verify");
                options->workProgress = progress.Callback();
                auto report = GameRes::PackageVerifier::Verify(*options);
                // Ended here rather than by the destructor, because the problems and notes are
                // written to standard error while the reporter is still alive.
                progress.Finish();
                for (const auto& problem : report.problems) std::cerr << "gameres: " << problem << "\n";
                for (const auto& note : report.notes) std::cerr << "gameres: note: " << note << "\n";
                // Problems alone decide the exit code; notes are printed but do not fail the
                // command. On failure nothing reaches standard output, so an "ok:" line there
                // means the check passed.
                if (!report.Ok()) return 1;
                std::cout << "ok: " << options->packageName << " version " << report.version << ", " << report.files
                          << " assets, " << report.bytes << " bytes, " << report.patches << " patches ("
                          << report.patchesApplied << " applied to their old content)";
                // CheckRecord fills sequence and signer from the same record, so one test covers
                // both. A sequence of zero leaves the clause out.
                if (report.sequence) std::cout << ", sequence " << report.sequence << ", signed by " << report.signer;
                std::cout << "\n";
                return 0;
            }};
}

// Serves until SIGINT or SIGTERM.
int RunServer(const std::string& dir, int port, const GameRes::CdnFaults& faults) {
    // Block the stop signals before the server's threads start, so they all inherit the mask and
    // the main thread alone takes them with sigwait.
    sigset_t signals;
    // The set is uninitialised until this call, and sigaddset needs an initialised one.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    GameRes::CdnServer server(dir, faults);
    // The port actually bound may differ from the one asked for: with 0 a free one is chosen, so
    // the lines below print the returned number.
    const int bound = server.Start(port);
    // The bare number stands alone on the first line, so a script that started the server can read
    // the port without parsing the sentence after it.
    std::printf("%d\n", bound);
    std::printf("serving %s on http://127.0.0.1:%d/\n", dir.c_str(), bound);
    // Standard output is fully buffered when it is a pipe. Without the flush, a script waiting for
    // the port would see nothing, since the process now sits in sigwait.
    std::fflush(stdout);
    int received = 0;
    // A signal that arrived after the mask was set is still pending and is taken here at once, so
    // a stop request during startup is not lost. Which of the two came makes no difference.
    sigwait(&signals, &received);
    server.Stop();
    return 0;
}

// The fault options go straight into the CdnFaults handed to the server, which lets a client's
// retries and checks be tried against delays, errors, cut connections and damaged bytes.
Subcommand Serve(CLI::App& app) {
    struct Options {
        std::string dir;
        int port = 0;
        GameRes::CdnFaults faults;
    };
    auto o = std::make_shared<Options>();
    auto* cmd = app.add_subcommand("serve", "Serve a folder on 127.0.0.1 (prints the port first)");
    cmd->add_option("dir", o->dir, "Folder to serve")->required()->check(CLI::ExistingDirectory);
    cmd->add_option("--port", o->port, "Port (default, or 0: a free one)")->check(CLI::Range(0, 65535));
    cmd->add_option("--delay", o->faults.delaySeconds, "Seconds to wait before answering")->check(CLI::NonNegativeNumber);
    // A share, not a percentage: a quarter of the requests is 0.25, and 25 is refused by the range
    // check.
    cmd->add_option("--fail-share", o->faults.failShare, "Share of requests answered with 500")->check(CLI::Range(0.0, 1.0));
    cmd->add_option("--cut-after", o->faults.cutAfterBytes, "Close the connection after this many body bytes")
        ->check(CLI::NonNegativeNumber);
    cmd->add_flag("--corrupt", o->faults.corruptByte, "Flip one byte in the middle of every file");
    cmd->add_option("--fault-limit", o->faults.faultLimit, "Faults for the first N matching requests only");
    cmd->add_option("--fault-path", o->faults.faultPattern,
                    "Faults only for paths containing this text, or one of its |-separated texts (one ending in $ "
                    "must end the path)");
    cmd->add_option("--seed", o->faults.seed, "Random seed for --fail-share");
    // Blocks until a stop signal arrives, then passes on RunServer's exit code of 0.
    return {cmd, [o] { return RunServer(o->dir, o->port, o->faults); }};
}

// The source folder and the key file must exist at parse time, but the target folder is not
// checked by the parser.
Subcommand Install(CLI::App& app) {
    auto options = std::make_shared<GameRes::InstallOptions>();
    auto* cmd = app.add_subcommand("install", "Install a version as the built-in package of a packaged files folder");
    cmd->add_option("cdn-dir", options->cdnDir, "CDN folder")->required()->check(CLI::ExistingDirectory);
    cmd->add_option("--streaming-assets", options->streamingAssetsDir, "Packaged files folder")->required();
    cmd->add_option("--pub,--trust", options->publicKeyPath, "The app's public key (gameres.pub) or trust root")
        ->required()->check(CLI::ExistingFile);
    cmd->add_option("--package", options->packageName, "Package name")->capture_default_str();
    cmd->add_option("--version", options->version, "Version to install (default: the current one)");
    return {cmd, [options] {
                // Install returns the version it used. The summary needs that value, because
                // --version may have been left out.
                auto version = GameRes::BuiltinInstaller::Install(*options);
                std::cout << "installed " << options->packageName << " version " << version << " into "
                          << options->streamingAssetsDir << "/" << options->packageName << "\n";
                return 0;
            }};
}

// Takes no version option, since it works on the current one; the version to print therefore comes
// from the returned record.
Subcommand Refresh(CLI::App& app) {
    auto options = std::make_shared<GameRes::RecordOptions>();
    auto* cmd = app.add_subcommand("refresh", "Re-sign the current version's record (new sequence, new expiry)");
    cmd->add_option("cdn-dir", options->cdnDir, "CDN folder")->required()->check(CLI::ExistingDirectory);
    cmd->add_option("--key", options->privateKeyPath, "Private key file (gameres.key)")->required()->check(CLI::ExistingFile);
    cmd->add_option("--package", options->packageName, "Package name")->capture_default_str();
    AddRecordOptions(cmd, options->expires, options->noExpiry, options->trustPath);
    return {cmd, [options] {
                // The summary is built from the returned record rather than from the options, so
                // it shows the sequence and expiry the record really carries, including an expiry
                // the user did not give.
                const auto record = GameRes::RecordSigner::Refresh(*options);
                std::cout << "refreshed " << record.package << " version " << record.version << ": sequence "
                          << record.sequence << ExpiryText(record) << "\n";
                return 0;
            }};
}

// Shares RecordOptions with refresh, which has no target version, so the --to text lives in an
// object of its own and the lambda keeps both alive.
Subcommand Rollback(CLI::App& app) {
    auto options = std::make_shared<GameRes::RecordOptions>();
    auto version = std::make_shared<std::string>();
    auto* cmd = app.add_subcommand("rollback", "Make an earlier version current again, under a new sequence");
    cmd->add_option("cdn-dir", options->cdnDir, "CDN folder")->required()->check(CLI::ExistingDirectory);
    cmd->add_option("--to", *version, "The version to go back to")->required();
    cmd->add_option("--key", options->privateKeyPath, "Private key file (gameres.key)")->required()->check(CLI::ExistingFile);
    cmd->add_option("--package", options->packageName, "Package name")->capture_default_str();
    AddRecordOptions(cmd, options->expires, options->noExpiry, options->trustPath);
    return {cmd, [options, version] {
                const auto record = GameRes::RecordSigner::Rollback(*options, *version);
                std::cout << "rolled " << record.package << " back to version " << record.version << ": sequence "
                          << record.sequence << ExpiryText(record) << "\n";
                return 0;
            }};
}

// Needs both private keys: the old one signs the rotation, and the new one is the key that takes
// over. Both files must exist when the command line is parsed.
Subcommand Rotate(CLI::App& app) {
    auto options = std::make_shared<GameRes::RotateOptions>();
    auto* cmd = app.add_subcommand("rotate", "Retire the signing key for a new one (a rotation signed by the old key)");
    cmd->add_option("cdn-dir", options->cdnDir, "CDN folder")->required()->check(CLI::ExistingDirectory);
    cmd->add_option("--from", options->fromKeyPath, "The current private key")->required()->check(CLI::ExistingFile);
    cmd->add_option("--to", options->toKeyPath, "The new private key")->required()->check(CLI::ExistingFile);
    cmd->add_option("--package", options->packageName, "Package name")->capture_default_str();
    AddRecordOptions(cmd, options->expires, options->noExpiry, options->trustPath);
    return {cmd, [options] {
                const auto result = GameRes::KeyRotation::Rotate(*options);
                std::cout << "rotated from key " << result.fromId << " to " << result.toId << " (rotation "
                          << result.rotations << ")";
                // The record is optional, so the line has two forms. With one for version 1.2 at
                // sequence 8 that never expires, it ends in "(rotation 1); version 1.2 re-signed:
                // sequence 8"; without one it stops after the rotation count.
                if (result.record)
                    std::cout << "; version " << result.record->version << " re-signed: sequence " << result.record->sequence
                              << ExpiryText(*result.record);
                std::cout << "\n";
                return 0;
            }};
}

Subcommand Status(CLI::App& app) {
    struct Options {
        std::string cdnDir;
        std::string packageName = "GameRes";
    };
    auto o = std::make_shared<Options>();
    auto* cmd = app.add_subcommand("status", "Show the current version, sequence, expiry, signer and versions present");
    cmd->add_option("cdn-dir", o->cdnDir, "CDN folder")->required()->check(CLI::ExistingDirectory);
    cmd->add_option("--package", o->packageName, "Package name")->capture_default_str();
    return {cmd, [o] {
                // Describe's text is printed exactly as returned, so line breaks, the last one
                // included, have to come from there.
                std::cout << GameRes::PackageStatus::Describe(o->cdnDir, o->packageName);
                return 0;
            }};
}


// A braced list is evaluated from left to right, so the subcommands are added to the app in this
// order, which is also the order that listings of them follow.
std::vector<Subcommand> Subcommands(CLI::App& app) {
    return {Keygen(app),  Trust(app),   Build(app),  Verify(app),  Install(app), Serve(app),
            Refresh(app), Rollback(app), Rotate(app), Status(app)};
}

// Exit code 2 with a hint when the first argument names no subcommand; nothing otherwise.
std::optional<int> RefuseUnknownCommand(CLI::App& app, int argc, char** argv) {
    // With no argument, or with an option such as --help first, the decision is left to the
    // parser.
    if (argc < 2 || argv[1][0] == '-') return std::nullopt;
    std::string names;
    // Without a filter, get_subcommands returns only the parsed ones, and nothing is parsed yet.
    // The filter that accepts everything yields all declared commands, so main must declare them
    // before calling this.
    for (const CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
        if (command->get_name() == argv[1]) return std::nullopt;
        names += (names.empty() ? "" : ", ") + command->get_name();
    }
    std::cerr << "gameres: unknown command '" << argv[1] << "' (commands: " << names << ")\n"
              << "Run 'gameres --help'.\n";
    return 2;
}

// Exit code 2, with the message and the help to read: the subcommand's when the command line
// named one ("gameres build: --key is required. Run 'gameres build --help'."), else the tool's.
int RefuseUsage(CLI::App& app, const CLI::ParseError& error) {
    // Grows to "gameres build" when the parser had reached that subcommand before the error, and
    // stays "gameres" otherwise. It serves both as the message's prefix and in the help hint.
    std::string name = "gameres";
    for (const CLI::App* command : app.get_subcommands([](CLI::App*) { return true; }))
        if (command->parsed()) name += " " + command->get_name();
    std::string message = error.what();
    // The hint follows on the same line, so a message without a full stop gets one: "--key is
    // required" becomes "--key is required.", while one that already ends in a full stop is
    // unchanged.
    if (!message.empty() && message.back() != '.') message += '.';
    std::cerr << name << ": " << message << " Run '" << name << " --help'.\n";
    return 2;
}

}  // namespace

// The order matters: declare the commands, refuse an unknown name, parse, then run. Parsing and
// running have separate try blocks because they fail with different exit codes, 2 for usage and 1
// for the work itself.
int main(int argc, char** argv) {
    CLI::App app{"gameres: build, sign, verify, publish, serve and install resource package versions"};
    // Exactly one subcommand is needed, so a bare "gameres" becomes a parse error with exit code
    // 2.
    app.require_subcommand(1);
    // These entries point into app, which is declared first and therefore destroyed after them.
    const std::vector<Subcommand> commands = Subcommands(app);
    GameRes::PublishCommands publishing(app);
    // Must come before parsing, so that a mistyped command gets the list of known names instead of
    // the parser's general message.
    if (auto refused = RefuseUnknownCommand(app, argc, argv)) return *refused;
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // Help requests are exceptions derived from ParseError, so they have to be caught ahead of
        // it; otherwise --help would be refused as a usage error. exit prints the help and returns
        // 0.
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return RefuseUsage(app, e);
    }
    try {
        // A CLI::App converts to true once it was parsed. As only one subcommand is accepted, the
        // first match is the only one, and its exit code becomes the program's.
        for (const auto& command : commands)
            if (*command.parser) return command.run();
        // Publishing commands are kept outside the list above, so they are asked separately once
        // none of its entries matched.
        if (publishing.Selected()) return publishing.Run();
    } catch (const std::filesystem::filesystem_error& e) {
        // The library's own text ("filesystem error: cannot create directories: File exists
        // [out]") said plainly: the path (both, for a copy or a rename) first, then what went
        // wrong with it.
        std::string paths = e.path1().string();
        // The second path is set only for operations on two. A failed rename of a to b prints
        // "gameres: a -> b: Permission denied"; with a single path the arrow is left out, and with
        // none just the reason follows the prefix.
        if (!e.path2().empty()) paths += (paths.empty() ? "" : " -> ") + e.path2().string();
        std::cerr << "gameres: " << (paths.empty() ? std::string() : paths + ": ") << e.code().message() << "\n";
        return 1;
    } catch (const std::exception& e) {
        // filesystem_error also derives from std::exception, so this general handler has to stay
        // after the one above, or the plainer wording would never be used.
        std::cerr << "gameres: " << e.what() << "\n";
        return 1;
    }
    // Reached only if neither group reports a selected command, since the branches above return.
    return 0;
}
