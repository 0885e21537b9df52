/*
 * Downloads a package's version record, picks the key rotations to check it with, and hands it
 * back only once its signature, expiry and sequence have passed. RequestVersion runs these steps
 * in order and leaves the freshness file alone; RecordAccepted is the separate step that writes
 * it. LoadAccepted reads that file back, so what one load accepted becomes the lower bound and the
 * starting rotations of the next request.
 */
#include "platform/assets/detail/VersionRequest.h"

#include <chrono>
#include <mutex>

#include "platform/assets/TrustError.h"

namespace Assets::detail {

namespace {

using Clock = std::chrono::steady_clock;

// Seconds left of a limit that started at `started` (0: no limit); throws once it is used up.
double Remaining(double limit, Clock::time_point started, const std::string& fileName) {
    // Fetch is given 0 for "no limit", so a limit that has run out must throw below; passing on a
    // remainder of 0 would lift the limit instead.
    if (limit <= 0) return 0;
    const double left = limit - std::chrono::duration<double>(Clock::now() - started).count();
    if (left <= 0) throw std::runtime_error("cannot download " + fileName + ": timed out");
    return left;
}

// Turns a failed result into an exception, so callers can use the body and url without testing ok.
FetchResult Fetch(const std::vector<std::string>& urls, uint64_t maxBytes, double timeout,
                  const TransferSettings& transfer, const std::string& fileName) {
    auto fetched = FetchFirst(urls, maxBytes, timeout, transfer);
    if (!fetched.ok) throw std::runtime_error("cannot download " + fileName + ": " + fetched.error);
    return fetched;
}

// The rotations to check `record` with: those accepted before, or (when the record counts more)
// the CDN's rotation file, which must extend them.
RotationChain ChainFor(const VersionRequest& request, const VersionRecord& record, const RotationChain& accepted,
                       Clock::time_point started, std::string& source) {
    // Tells the caller where the returned rotations came from: the freshness file, or the download
    // address once that is replaced below.
    source = request.freshnessPath;
    // With 2 rotations accepted, a record counting 1 or 2 needs no download and gets the whole
    // accepted chain; a record counting 3 fetches the rotation file.
    if (record.rotations <= accepted.Size()) return accepted;
    const std::string fileName = RotationChain::FileName(request.name);
    auto fetched = Fetch(request.rotationUrls, RotationChain::MaxFileBytes,
                         Remaining(request.timeoutSeconds, started, fileName), request.transfer, fileName);
    source = fetched.url;
    auto chain = RotationChain::Parse(fetched.body, fetched.url);
    if (chain.PackageName() != request.name)
        throw TrustError(fetched.url + ": the rotations of package " + chain.PackageName() + ", expected " + request.name);
    // A downloaded chain may only add steps after the accepted ones, so a server cannot swap out
    // rotations this device already follows.
    if (!chain.Extends(accepted))
        throw TrustError(fetched.url + ": the rotations do not continue the " + std::to_string(accepted.Size()) +
                         " accepted before");
    if (chain.Size() < record.rotations)
        throw TrustError(fetched.url + ": " + std::to_string(chain.Size()) + " rotations, but the version record counts " +
                         std::to_string(record.rotations));
    // The file may already hold later steps than the record counts: with 5 in the file and a count
    // of 4, only the first 4 are used.
    return chain.Prefix(record.rotations);
}

// Refuses a record older than what the device accepted or shipped with.
void CheckSequence(const VersionRecord& record, const std::optional<FreshnessState>& state,
                   const BuiltinPackage& builtin, const std::string& source) {
    auto refuse = [&](uint64_t floor, const std::string& floorVersion, const std::string& whose) {
        // With a floor of 7 for version 1.4, sequence 6 is refused, 7 passes only as version 1.4,
        // and 8 passes with any version.
        if (record.sequence < floor)
            throw TrustError(source + ": version " + record.version + " has sequence " + std::to_string(record.sequence) +
                             ", lower than " + whose + " " + std::to_string(floor) + " (version " + floorVersion +
                             "): refusing to go back");
        if (record.sequence == floor && record.version != floorVersion)
            throw TrustError(source + ": sequence " + std::to_string(record.sequence) + " names version " +
                             record.version + ", but " + whose + " " + std::to_string(floor) + " is version " +
                             floorVersion);
    };
    if (state) refuse(state->sequence, state->version, "the highest accepted sequence");
    // Applies in addition to the accepted state, so the higher floor decides. A built-in manifest
    // with sequence 0 sets no floor; one with a higher sequence needs builtin.version to be set.
    if (builtin.manifest && builtin.manifest->Sequence() > 0)
        refuse(builtin.manifest->Sequence(), *builtin.version, "the built-in package's sequence");
}

// One lock for the whole process, created on first use; it does not hold off other processes.
std::mutex& FreshnessWrites() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

AcceptedTrust LoadAccepted(const TrustRoot& root, const std::string& freshnessPath, const std::string& name) {
    AcceptedTrust accepted;
    accepted.state = FreshnessState::Read(freshnessPath, name);
    if (accepted.state) {
        auto keys = TrustedKeys::Follow(root, accepted.state->chain, freshnessPath);
        // A state whose signer this app's keys never reach was accepted under another trust root
        // (an app update replaced a leaked key): it does not bind this app.
        if (keys.Knows(accepted.state->signer)) {
            accepted.keys = std::make_shared<const TrustedKeys>(std::move(keys));
            return accepted;
        }
        // Dropping the state also drops its rotations and sequence, so the request starts from the
        // trust root alone, with only the built-in package as a floor.
        accepted.state.reset();
    }
    accepted.keys = std::make_shared<const TrustedKeys>(root);
    return accepted;
}

std::shared_ptr<const VerifiedRecord> RequestVersion(const VersionRequest& request) {
    // Taken before the first download so both share one limit: with 10 seconds allowed and 4 spent
    // on the record, the rotation file gets 6.
    const auto started = Clock::now();
    const std::string fileName = VersionRecord::FileName(request.name);
    auto fetched = Fetch(request.recordUrls, VersionRecord::MaxFileBytes, request.timeoutSeconds, request.transfer, fileName);
    auto record = VersionRecord::Parse(fetched.body, fetched.url);
    if (record.package != request.name)
        throw TrustError(fetched.url + ": the version record of package " + record.package + ", expected " + request.name);

    // The request must carry a built-in package with a trust root; neither is tested here.
    const TrustRoot& root = *request.builtin->trust;
    auto accepted = LoadAccepted(root, request.freshnessPath, request.name);
    // Stands in when no accepted state applies: it has no steps, so a record counting even one
    // rotation triggers the download.
    const RotationChain none(request.name, {});
    std::string chainSource;
    auto chain = ChainFor(request, record, accepted.state ? accepted.state->chain : none, started, chainSource);
    auto keys = std::make_shared<const TrustedKeys>(TrustedKeys::Follow(root, chain, chainSource));
    // The signature comes first, so the expiry and sequence checks judge fields that are known to
    // be signed.
    record.Verify(*keys, fetched.url);
    record.CheckNotExpired(VersionRecord::UtcNow(), fetched.url);
    CheckSequence(record, accepted.state, *request.builtin, fetched.url);
    return std::make_shared<const VerifiedRecord>(VerifiedRecord{std::move(record), std::move(chain), std::move(keys), fetched.url});
}

void RecordAccepted(const std::string& freshnessPath, const VerifiedRecord& verified) {
    // Held from the read to the write. Otherwise two loads could both read sequence 5, and the one
    // writing 6 could land after the one writing 7.
    std::lock_guard lock(FreshnessWrites());
    auto current = FreshnessState::Read(freshnessPath, verified.record.package);
    // A higher sequence is kept only if its signer is among the keys this record was verified
    // with; otherwise it is overwritten. An equal sequence is written again, which stores the
    // current chain.
    if (current && current->sequence > verified.record.sequence && verified.keys->Knows(current->signer)) return;
    FreshnessState state;
    state.package = verified.record.package;
    state.sequence = verified.record.sequence;
    state.version = verified.record.version;
    state.signer = verified.record.signer;
    state.chain = verified.chain;
    state.Write(freshnessPath);
}

}  // namespace Assets::detail
