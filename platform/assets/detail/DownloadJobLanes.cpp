// A worker's loop over its lanes (see DownloadJob.h). The worker holds at most one file per lane;
// each goes try by try, address by address, with the pause before a retry. A small file that
// needs no part file to resume arrives whole in memory and is stored (hashed, written, linked)
// once the next requests are out, so the servers work while the worker does the file work; the
// others stream into their part files as they arrive. The worker sleeps only when no lane can go
// on. A file for the blocking steps (a patch, a large file) waits until the lanes are idle.

#include <algorithm>
#include <chrono>
#include <deque>
#include <unistd.h>
#include <thread>
#include <utility>

#include "platform/assets/detail/DownloadJob.h"

namespace Assets::detail {
namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t NoFile = SIZE_MAX;
// A retry waits this long for each round of tries made before it; a part file another writer
// holds is tried again after LockRetry.
constexpr auto RetryPause = std::chrono::milliseconds(100);
constexpr auto LockRetry = std::chrono::milliseconds(20);
// The longest sleep while nothing runs, so that a cancel is seen at once.
constexpr auto IdleStep = std::chrono::milliseconds(50);

// Helpers wait for pieces while a large file is not done: a large file a worker took is done on
// every way out, from the moment it is taken.
class LargeDone {
public:
    LargeDone() = default;
    explicit LargeDone(PieceBoard* board) : board_(board) {}
    LargeDone(const LargeDone&) = delete;
    LargeDone& operator=(LargeDone&& other) noexcept {
        Done();
        board_ = std::exchange(other.board_, nullptr);
        return *this;
    }
    ~LargeDone() { Done(); }
    void Done() noexcept {
        if (board_) std::exchange(board_, nullptr)->FileDone();
    }

private:
    PieceBoard* board_ = nullptr;
};

}  // namespace

struct DownloadJob::LaneFile {
    size_t file = NoFile;  // index in files_
    int attempt = 0;       // rounds of tries (every address once) made before this one
    size_t url = 0;        // the address of the next try
    Clock::time_point notBefore{};
    TryResult last;  // the latest try's failure
};

struct DownloadJob::Lane {
    std::optional<LaneFile> job;            // the file whose transfer runs
    std::unique_ptr<TryState> current;      // streaming into a part file
    std::unique_ptr<char[]> memory;         // or arriving whole (a small file),
    std::unique_ptr<TryCredit> credit;      // its bytes credited as they come
    std::optional<FileTransfer> inMemory;   // the transfer into `memory`
};

struct DownloadJob::Arrived {
    LaneFile job;
    std::unique_ptr<char[]> memory;  // the whole file, as long as the manifest says
    std::unique_ptr<TryCredit> credit;
};

struct DownloadJob::LaneWork {
    LaneWork(TransferLanes& l, WorkerFiles& o) : lanes(l), own(o), state(static_cast<size_t>(l.Count())) {}
    // Before `state` goes, no transfer may still write through it (only an exception leaves the
    // loop with transfers running).
    ~LaneWork() {
        for (int i = 0; i < lanes.Count(); ++i) lanes.Abandon(i);
    }
    TransferLanes& lanes;
    WorkerFiles& own;
    std::vector<Lane> state;
    std::deque<LaneFile> waiting;                        // taken, between tries or not begun
    std::vector<Arrived> arrived;                        // stored once the next requests are out
    std::vector<std::unique_ptr<char[]>> spareMemory;    // of UnnamedMaxBytes each, for reuse

    // Whether the worker takes another file from the list: one per lane, waiting or in transfer
    // (a lane whose file arrived takes the next while that one is stored), and no more files in
    // memory than lanes.
    bool HasRoom() const {
        size_t n = waiting.size();
        for (const Lane& lane : state) n += lane.job ? 1 : 0;
        return n < state.size() && arrived.size() < state.size();
    }
    std::unique_ptr<char[]> TakeMemory() {
        if (spareMemory.empty()) return std::make_unique_for_overwrite<char[]>(UnnamedMaxBytes);
        auto memory = std::move(spareMemory.back());
        spareMemory.pop_back();
        return memory;
    }
    void GiveBack(std::unique_ptr<char[]> memory) {
        if (memory) spareMemory.push_back(std::move(memory));
    }
    // The lane's try is over: its transfer and part file go, its memory back to the spares.
    void Vacate(Lane& lane) {
        lane.inMemory.reset();
        lane.credit.reset();  // takes back what a failed try credited
        GiveBack(std::move(lane.memory));
        lane.current.reset();
    }
};

bool DownloadJob::OnLanes(const DownloadFile& file) const { return !file.patch && !IsLarge(file.entry); }

void DownloadJob::TakeFiles(TransferLanes& lanes, WorkerFiles& own) {
    LaneWork work(lanes, own);
    std::vector<TransferLanes::Ended> ended;
    ended.reserve(work.state.size());
    size_t blocking = NoFile;  // taken from the list, for the blocking steps once the lanes are idle
    LargeDone blockingDone;
    bool listDone = false;
    for (;;) {
        const bool cancelled = settings_.Cancelled();
        while (!cancelled && !listDone && blocking == NoFile && work.HasRoom()) {
            const size_t index = next_.fetch_add(1);
            if (index >= files_.size()) {
                listDone = true;
            } else if (!OnLanes(files_[index])) {
                blocking = index;
                blockingDone = LargeDone(IsLarge(files_[index].entry) ? &board_ : nullptr);
            } else {
                work.waiting.emplace_back().file = index;
            }
        }
        if (cancelled) work.waiting.clear();  // a cancelled download reports no failures
        // Tries that are due start on the idle lanes.
        const auto now = Clock::now();
        for (int i = 0; i < lanes.Count() && !work.waiting.empty(); ++i) {
            if (work.state[static_cast<size_t>(i)].job) continue;
            const auto due = std::find_if(work.waiting.begin(), work.waiting.end(),
                                          [now](const LaneFile& job) { return job.notBefore <= now; });
            if (due == work.waiting.end()) break;
            LaneFile job = std::move(*due);
            work.waiting.erase(due);
            StartOnLane(work, i, std::move(job));
        }
        if (!work.arrived.empty()) {
            // The requests just started go out first; transfers that ended meanwhile are taken in
            // (their lanes start again next round, before the next file is stored).
            lanes.Run(0, ended);
            for (const auto& end : ended) FinishOnLane(work, end.lane, end.code);
            Arrived item = std::move(work.arrived.front());
            work.arrived.erase(work.arrived.begin());
            TryResult result;
            try {
                result = Store(item.job, item.memory.get(), *item.credit, own);
            } catch (const std::exception& e) {
                result = {Outcome::Failed, e.what()};
            }
            work.GiveBack(std::move(item.memory));
            item.credit.reset();  // kept when stored, else taken back
            Conclude(work, std::move(item.job), std::move(result));
            continue;
        }
        WhileWaiting(own);  // the requests are out
        auto due = Clock::time_point::max();
        for (const LaneFile& job : work.waiting) due = std::min(due, job.notBefore);
        if (lanes.Running() == 0) {
            if (due != Clock::time_point::max()) {
                std::this_thread::sleep_for(std::min<Clock::duration>(IdleStep, due - Clock::now()));
                continue;
            }
            if (blocking != NoFile && !cancelled) {
                FetchBlocking(lanes.Easy(0), files_[blocking], own);
                blocking = NoFile;
                blockingDone.Done();
                continue;
            }
            if (listDone || cancelled) break;
            continue;
        }
        const long long untilDue =
            due == Clock::time_point::max()
                ? 1000
                : std::clamp<long long>(std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count(), 0, 1000);
        lanes.Run(static_cast<int>(untilDue), ended);
        for (const auto& end : ended) FinishOnLane(work, end.lane, end.code);
    }
}

void DownloadJob::StartOnLane(LaneWork& work, int index, LaneFile job) {
    const DownloadFile& file = files_[job.file];
    if (file.urls.empty()) {
        job.attempt = retryCount_;  // no try can be made: the failure is final
        job.url = 0;
        Conclude(work, std::move(job), {Outcome::Failed, "no remote address"});
        return;
    }
    Lane& lane = work.state[static_cast<size_t>(index)];
    std::optional<TryResult> done;  // how the try ended without a transfer
    try {
        done = SetUpLane(work, index, job);
        if (!done) {
            if (const CURLcode code = work.lanes.Start(index); code != CURLE_OK)
                done = TryResult{Outcome::Failed, work.lanes.Easy(index).Describe(code, file.urls[job.url], settings_)};
        }
    } catch (const std::exception& e) {
        done = TryResult{Outcome::Failed, e.what()};
    }
    if (!done) {
        lane.job = std::move(job);
        return;
    }
    work.Vacate(lane);
    Conclude(work, std::move(job), std::move(*done));
}

std::optional<DownloadJob::TryResult> DownloadJob::SetUpLane(LaneWork& work, int index, const LaneFile& job) {
    const DownloadFile& file = files_[job.file];
    const ManifestEntry& entry = file.entry;
    const std::string& url = file.urls[job.url];
    Lane& lane = work.state[static_cast<size_t>(index)];
    CurlEasy& easy = work.lanes.Easy(index);
    const std::string key = entry.CacheKey();
    if (cache_->Has(key)) return TryResult{Outcome::Cached, {}};  // another downloader got it meanwhile
    if (unnamed_ != PartFile::LinkWay::None && entry.size <= UnnamedMaxBytes && !cache_->HadPartial(key)) {
        lane.credit = std::make_unique<TryCredit>([this](int64_t delta) { Credit(delta); });
        if (entry.size == 0) return Store(job, "", *lane.credit, work.own);  // nothing to fetch
        lane.memory = work.TakeMemory();
        lane.inMemory.emplace(url, settings_, lane.memory.get(), entry.size, *lane.credit);
        lane.inMemory->SetUp(easy);
        return std::nullopt;
    }
    Begun begun = BeginTry(file, url, work.own, nullptr, false);
    if (begun.done) return begun.done;
    TryState& t = *begun.state;
    if (t.resumed == entry.size) return EndTry(t, Received{t.resumed, {}}, work.own);
    t.transfer.emplace(url, settings_, t.part.fd(), entry.size, t.resumed, Ask::Rest, entry.size, t.hasher, t.credit);
    t.transfer->SetUp(easy);
    lane.current = std::move(begun.state);
    return std::nullopt;
}

void DownloadJob::FinishOnLane(LaneWork& work, int index, CURLcode code) {
    Lane& lane = work.state[static_cast<size_t>(index)];
    LaneFile job = std::move(*lane.job);
    lane.job.reset();
    const DownloadFile& file = files_[job.file];
    TryResult result;
    try {
        if (lane.inMemory) {
            const Received received = lane.inMemory->Finish(work.lanes.Easy(index), code);
            lane.inMemory.reset();
            if (received.error.empty() && received.bytes == file.entry.size) {
                work.arrived.push_back({std::move(job), std::move(lane.memory), std::move(lane.credit)});
                return;
            }
            result = {Outcome::Failed, !received.error.empty()
                                           ? received.error
                                           : Incomplete(file.urls[job.url], received.bytes, file.entry.size)};
        } else {
            std::unique_ptr<TryState> state = std::move(lane.current);
            result = EndTry(*state, state->transfer->Finish(work.lanes.Easy(index), code), work.own);
            // `state` goes here: the part file closes, the credit of a failed try is taken back
        }
    } catch (const std::exception& e) {
        result = {Outcome::Failed, e.what()};
    }
    work.Vacate(lane);
    Conclude(work, std::move(job), std::move(result));
}

DownloadJob::TryResult DownloadJob::Store(const LaneFile& job, const char* data, TryCredit& credit, WorkerFiles& own) {
    const DownloadFile& file = files_[job.file];
    const ManifestEntry& entry = file.entry;
    const std::string& url = file.urls[job.url];
    const auto done = [&credit](TryResult result) {
        if (MadeIt(result.outcome)) credit.Keep();  // whoever committed it
        return result;
    };
    const std::string key = entry.CacheKey();
    if (cache_->Has(key)) return done({Outcome::Cached, {}});
    // An unnamed file (the worker's spare when it has one), else the locked named one.
    OpenedPart opened = OpenPart(entry, key, url, true, own, false);
    if (opened.done) return done(*opened.done);
    PartFile& part = opened.part;
    if (part.IsNamed() && ::ftruncate(part.fd(), 0) != 0)
        return {Outcome::Failed, SystemError(part.Describe() + ": cannot truncate")};
    Sha256 hasher;
    hasher.Update(data, static_cast<size_t>(entry.size));
    if (std::string error = WriteAt(part.fd(), data, static_cast<size_t>(entry.size), 0); !error.empty())
        return {Outcome::Failed, url + ": " + error};
    return done(VerifyAndCommit(part, file, url, entry.size, hasher, own, nullptr));
}

void DownloadJob::Conclude(LaneWork& work, LaneFile job, TryResult result) {
    const DownloadFile& file = files_[job.file];
    if (result.outcome == Outcome::Busy) {  // the same try, once the other writer may be done
        job.notBefore = Clock::now() + LockRetry;
        work.waiting.push_back(std::move(job));
        return;
    }
    if (result.outcome == Outcome::Failed) {
        if (settings_.Cancelled()) return;  // a cancelled download reports no failures
        job.last = std::move(result);
        if (++job.url >= file.urls.size()) {
            job.url = 0;
            ++job.attempt;
            job.notBefore = Clock::now() + RetryPause * job.attempt;
        }
        if (job.attempt <= retryCount_) {  // the next address at once, or the next round after a pause
            work.waiting.push_back(std::move(job));
            return;
        }
        result = std::move(job.last);
    }
    Count(file, result, work.own);
}

void DownloadJob::FetchBlocking(CurlEasy& easy, const DownloadFile& file, WorkerFiles& own) {
    TryResult result;
    try {
        result = Fetch(easy, file, own);
    } catch (const std::exception& e) {
        result = {Outcome::Failed, e.what()};
    }
    if (settings_.Cancelled() && result.outcome == Outcome::Failed) return;  // reports no failures
    Count(file, result, own);
}

}  // namespace Assets::detail
