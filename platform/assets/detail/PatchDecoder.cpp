#include "platform/assets/detail/PatchDecoder.h"

#define ZSTD_STATIC_LINKING_ONLY  // ZSTD_getFrameHeader, ZSTD_DCtx_refPrefix_advanced
#include <zstd.h>

#include <algorithm>
#include <new>

#include "platform/assets/PatchFormat.h"

namespace Assets::detail {
namespace {

constexpr size_t OutputBytes = 256 * 1024;

std::string ZstdError(size_t code) { return std::string("zstd: ") + ZSTD_getErrorName(code); }

}  // namespace

void PatchDecoder::ContextFree::operator()(ZSTD_DCtx_s* context) const { ZSTD_freeDCtx(context); }

PatchDecoder::PatchDecoder(std::string_view old, uint64_t newSize)
    : context_(ZSTD_createDCtx()), old_(old), newSize_(newSize), windowLog_(PatchFormat::WindowLog(old.size(), newSize)) {
    if (!context_) throw std::bad_alloc();
    if (windowLog_ == 0) {
        error_ = "the old or the new content is larger than " + std::to_string(PatchFormat::MaxPatchedFileBytes) +
                 " bytes, the largest a patch is applied to";
        return;
    }
    size_t r = ZSTD_DCtx_setParameter(context_.get(), ZSTD_d_windowLogMax, windowLog_);
    // Raw content explicitly: an old file that happens to start like a zstd dictionary must still
    // be taken byte for byte, as the tool took it.
    if (!ZSTD_isError(r)) r = ZSTD_DCtx_refPrefix_advanced(context_.get(), old_.data(), old_.size(), ZSTD_dct_rawContent);
    if (ZSTD_isError(r)) error_ = ZstdError(r);
    output_.resize(OutputBytes);
}

PatchDecoder::~PatchDecoder() = default;

std::string PatchDecoder::Refuse(std::string reason) {
    if (error_.empty()) error_ = std::move(reason);
    return error_;
}

// The frame's own claims, checked against the sizes from the manifest before zstd allocates
// anything for the frame.
std::string PatchDecoder::CheckHeader() {
    ZSTD_frameHeader header{};
    const size_t r = ZSTD_getFrameHeader(&header, header_.data(), header_.size());
    if (ZSTD_isError(r)) return Refuse("not a patch (" + ZstdError(r) + ")");
    if (r > 0) return {};  // more header bytes needed
    if (header.frameType != ZSTD_frame) return Refuse("not a patch (a skippable frame)");
    if (header.frameContentSize != newSize_)
        return Refuse(header.frameContentSize == ZSTD_CONTENTSIZE_UNKNOWN
                          ? "the patch does not declare the size of its result"
                          : "the patch makes " + std::to_string(header.frameContentSize) + " bytes, the manifest says " +
                                std::to_string(newSize_));
    if (header.windowSize > (uint64_t{1} << windowLog_))
        return Refuse("the patch asks for a window of " + std::to_string(header.windowSize) + " bytes, more than the " +
                      std::to_string(uint64_t{1} << windowLog_) + " its sizes need");
    if (header.dictID != 0) return Refuse("the patch names a dictionary");
    headerChecked_ = true;
    return {};
}

std::string PatchDecoder::Feed(const char* data, size_t size, const Sink& sink) {
    if (!error_.empty()) return error_;
    if (!headerChecked_) {
        // Only as many bytes as the header can still need, so `header_` stays tiny.
        const size_t take = std::min(size, ZSTD_FRAMEHEADERSIZE_MAX - header_.size());
        header_.append(data, take);
        data += take;
        size -= take;
        if (std::string error = CheckHeader(); !error.empty()) return error;
        if (!headerChecked_) {
            if (header_.size() == ZSTD_FRAMEHEADERSIZE_MAX) return Refuse("not a patch (no frame header)");
            return {};
        }
        const std::string header = std::move(header_);
        if (std::string error = Decode(header.data(), header.size(), sink); !error.empty()) return error;
    }
    return Decode(data, size, sink);
}

std::string PatchDecoder::Decode(const char* data, size_t size, const Sink& sink) {
    ZSTD_inBuffer input{data, size, 0};
    bool outputFull = false;
    // Until the input is used up and zstd holds nothing back (a full output buffer may mean more
    // is waiting). Every call consumes input or produces output, else zstd waits for more input.
    for (;;) {
        if (frameDone_) {
            if (input.pos < input.size) return Refuse("data after the end of the patch");
            return {};
        }
        if (input.pos == input.size && !outputFull) return {};
        ZSTD_outBuffer output{output_.data(), output_.size(), 0};
        const size_t consumedBefore = input.pos;
        const size_t r = ZSTD_decompressStream(context_.get(), &output, &input);
        if (ZSTD_isError(r)) return Refuse("bad patch (" + ZstdError(r) + ")");
        if (output.pos > newSize_ - produced_)
            return Refuse("the patch makes more than the manifest's " + std::to_string(newSize_) + " bytes");
        produced_ += output.pos;
        if (output.pos > 0)
            if (std::string error = sink(output_.data(), output.pos); !error.empty()) return Refuse(std::move(error));
        frameDone_ = r == 0;
        outputFull = output.pos == output.size;
        if (input.pos == consumedBefore && output.pos == 0)
            return input.pos < input.size ? Refuse("bad patch (the decoder made no progress)") : std::string();
    }
}

std::string PatchDecoder::Finish() {
    if (!error_.empty()) return error_;
    if (!headerChecked_) return Refuse(header_.empty() ? "the patch is empty" : "the patch is truncated (frame header)");
    if (!frameDone_) return Refuse("the patch is truncated");
    if (produced_ != newSize_)
        return Refuse("the patch made " + std::to_string(produced_) + " bytes, the manifest says " +
                      std::to_string(newSize_));
    return {};
}

}  // namespace Assets::detail
