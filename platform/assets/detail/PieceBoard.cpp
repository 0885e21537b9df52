#include "platform/assets/detail/PieceBoard.h"

#include <algorithm>
#include <chrono>

#include "platform/assets/detail/HashBehind.h"

namespace Assets::detail {
namespace {

// Waits are polled at this pace, so that a cancel is seen while nothing else happens.
constexpr auto WaitStep = std::chrono::milliseconds(50);

}  // namespace

Received PieceBoard::Write(CurlEasy& easy, const std::string& url, const TransferSettings& settings, int fd,
                           uint64_t size, uint64_t have, Sha256& hasher, TryCredit& credit) {
    auto file = std::make_shared<File>();
    file->url = url;
    file->size = size;
    file->from = have;
    // The first piece comes straight into the file; it also shows whether the server answers
    // ranges (a 200 brings the whole file instead, and that is all).
    Received first = TransferToFile(easy, url, settings, fd, size, have, Ask::FirstPiece, file->End(0), hasher, credit);
    if (!first.error.empty() || first.bytes == size) return first;
    file->written = first.bytes;
    {
        std::lock_guard lock(mutex_);
        files_.push_back(file);
    }
    changed_.notify_all();
    // Closed on every way out (also an exception), so helpers drop what they bring for it.
    struct Closer {
        PieceBoard& board;
        const std::shared_ptr<File>& file;
        ~Closer() { board.Close(file); }
    } closer{*this, file};
    return WriteRest(*file, easy, settings, fd, hasher, credit);
}

Received PieceBoard::WriteRest(File& file, CurlEasy& easy, const TransferSettings& settings, int fd,
                               Sha256& hasher, TryCredit& credit) {
    // Declared before the lock, so that on every way out the lock goes first: the hashing thread
    // gives buffers back under it while it stops.
    HashBehind hashing(hasher, [this](std::unique_ptr<char[]> buffer) { GiveBack(std::move(buffer)); });
    std::unique_lock lock(mutex_);
    while (file.written < file.size) {
        const uint64_t index = file.IndexAt(file.written);
        const auto taken = file.taken.find(index);
        if (taken != file.taken.end() && !taken->second.ready && !taken->second.failed) {  // a helper is at it
            if (settings.Cancelled()) return {file.written, file.url + ": cancelled"};
            changed_.wait_for(lock, WaitStep);
            continue;
        }
        if (taken != file.taken.end() && taken->second.ready) {
            std::unique_ptr<char[]> buffer = std::move(taken->second.buffer);
            file.taken.erase(taken);
            const uint64_t bytes = file.End(index) - file.written;
            lock.unlock();
            const std::string error = WriteAt(fd, buffer.get(), bytes, file.written);
            if (error.empty()) credit.Add(static_cast<int64_t>(bytes));
            hashing.Add(std::move(buffer), bytes);  // hashed behind the next writes; the buffer then goes back
            lock.lock();
            if (!error.empty()) return {file.written, file.url + ": " + error};
            file.written += bytes;
            continue;
        }
        // Nobody took it, or its helper failed: the writer fetches it straight into the file,
        // hashing as it comes once the hashing thread has caught up.
        if (taken != file.taken.end()) file.taken.erase(taken);
        file.next = std::max(file.next, index + 1);
        lock.unlock();
        hashing.Drain();
        const Received got = TransferToFile(easy, file.url, settings, fd, file.size, file.written, Ask::Piece,
                                            file.End(index), hasher, credit);
        lock.lock();
        if (!got.error.empty()) return got;
        file.written = got.bytes;
    }
    lock.unlock();
    hashing.Drain();
    return {file.written, {}};
}

void PieceBoard::GiveBack(std::unique_ptr<char[]> buffer) {
    {
        std::lock_guard lock(mutex_);
        ReturnBuffer(std::move(buffer));
    }
    changed_.notify_all();  // a buffer is free for the next piece
}

void PieceBoard::FileDone() {
    {
        std::lock_guard lock(mutex_);
        --largeLeft_;
    }
    changed_.notify_all();
}

void PieceBoard::Help(CurlEasy& easy, const TransferSettings& settings) {
    std::unique_lock lock(mutex_);
    while (largeLeft_ > 0 && !settings.Cancelled()) {
        Offer offer = TakeOffer();
        if (!offer.file) {
            changed_.wait_for(lock, WaitStep);
            continue;
        }
        const File& file = *offer.file;  // its url and sizes never change
        lock.unlock();
        std::string error;
        try {
            error = FetchPiece(easy, file.url, settings, file.size, file.Start(offer.index), file.End(offer.index),
                               offer.buffer.get());
        } catch (const std::exception& e) {  // out of memory for a header or a message
            error = e.what();
        }
        lock.lock();
        Deliver(offer, error);
        changed_.notify_all();
    }
}

PieceBoard::Offer PieceBoard::TakeOffer() {
    for (const auto& file : files_) {
        if (!file->open || file->helperFailures >= MaxHelperFailures || file->next >= file->Count()) continue;
        if (buffersOut_ >= MaxBuffers) return {};
        Offer offer{file, file->next++, nullptr};
        if (buffers_.empty()) {
            offer.buffer = std::make_unique_for_overwrite<char[]>(PieceBytes);
        } else {
            offer.buffer = std::move(buffers_.back());
            buffers_.pop_back();
        }
        ++buffersOut_;
        file->taken[offer.index] = Piece{};
        return offer;
    }
    return {};
}

void PieceBoard::Deliver(Offer& offer, const std::string& error) {
    File& file = *offer.file;
    const auto taken = file.taken.find(offer.index);
    if (!file.open || taken == file.taken.end()) {
        ReturnBuffer(std::move(offer.buffer));
        return;
    }
    if (error.empty()) {
        taken->second.ready = true;
        taken->second.buffer = std::move(offer.buffer);
        return;
    }
    taken->second.failed = true;
    ++file.helperFailures;
    ReturnBuffer(std::move(offer.buffer));
}

void PieceBoard::Close(const std::shared_ptr<File>& file) {
    {
        std::lock_guard lock(mutex_);
        file->open = false;
        for (auto& [index, piece] : file->taken)
            if (piece.buffer) ReturnBuffer(std::move(piece.buffer));
        file->taken.clear();
        files_.erase(std::remove(files_.begin(), files_.end(), file), files_.end());
    }
    changed_.notify_all();
}

void PieceBoard::ReturnBuffer(std::unique_ptr<char[]> buffer) {
    --buffersOut_;
    buffers_.push_back(std::move(buffer));
}

}  // namespace Assets::detail
