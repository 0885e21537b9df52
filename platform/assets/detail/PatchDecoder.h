#pragma once
// PatchDecoder: decodes one patch (see PatchFormat) piece by piece, with every limit taken from
// the sizes the signed manifest gives, never from the patch: the frame must declare exactly the
// expected new size, ask for no larger window than PatchFormat::WindowLog of the two sizes, use
// no dictionary id, and be the only thing in the patch. Output beyond the expected size, data
// after the frame and a frame that ends early are refused. Memory: the zstd context with a
// history of at most the new size (see PatchFormat), and one 256 KiB output buffer.
//
//   detail::PatchDecoder decoder(oldBytes, entry.size);
//   error = decoder.Feed(chunk.data(), chunk.size(), [&](const char* p, size_t n) { ...; return ""; });
//   if (error.empty()) error = decoder.Finish();
//
// The first refusal sticks: every later call returns it again. One thread at a time. Internal to
// platform/assets (and its fuzz target).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct ZSTD_DCtx_s;  // zstd's decompression context, kept out of this header

namespace Assets::detail {

class PatchDecoder final {
public:
    // Receives each piece of decoded output in order: "" to go on, or the reason to stop.
    using Sink = std::function<std::string(const char* data, size_t size)>;

    // `old` is the old content; it must stay valid and unchanged while the decoder lives.
    // Throws std::bad_alloc when zstd has no memory for its context.
    PatchDecoder(std::string_view old, uint64_t newSize);
    ~PatchDecoder();
    PatchDecoder(const PatchDecoder&) = delete;
    PatchDecoder& operator=(const PatchDecoder&) = delete;

    // Decodes the next `size` bytes of the patch: "" or why the patch is refused.
    std::string Feed(const char* data, size_t size, const Sink& sink);
    // After the last piece: "" when the frame ended with exactly the new size produced.
    std::string Finish();
    // Bytes produced so far.
    uint64_t Produced() const { return produced_; }

private:
    std::string CheckHeader();
    std::string Decode(const char* data, size_t size, const Sink& sink);
    std::string Refuse(std::string reason);

    struct ContextFree {
        void operator()(ZSTD_DCtx_s* context) const;
    };
    std::unique_ptr<ZSTD_DCtx_s, ContextFree> context_;
    std::string_view old_;
    uint64_t newSize_;
    int windowLog_;
    std::string header_;  // the frame header while it is incomplete
    bool headerChecked_ = false;
    bool frameDone_ = false;
    uint64_t produced_ = 0;
    std::vector<char> output_;
    std::string error_;
};

}  // namespace Assets::detail
