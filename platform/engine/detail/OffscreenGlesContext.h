#pragma once
// Internal to ShaderCompiler: one offscreen OpenGL ES 3 context, current on the thread that made
// it, with nothing drawn to any screen.
//
// Displays are initialised and never terminated. EGL initialises a display once however often
// eglInitialize is called, and eglTerminate unloads the driver: loading it again costs tens of
// milliseconds (the software driver brings a code generator), and Mesa loses a small block in
// that path. So a second context (after ShaderCompiler::Reset) reuses the loaded driver.

#include <memory>
#include <string>

#include "platform/engine/ShaderCompiler.h"

namespace Engine::detail {

class OffscreenGlesContext final {
public:
    struct Attempt {
        std::unique_ptr<OffscreenGlesContext> context;  // null when none could be made
        std::string failure;                            // why, one part per way tried
    };

    // Tries the ways `options` allow, in order; the first context made is current on this thread.
    static Attempt Make(const ShaderContextOptions& options);

    OffscreenGlesContext(const OffscreenGlesContext&) = delete;
    OffscreenGlesContext& operator=(const OffscreenGlesContext&) = delete;
    // Releases the context from this thread (when current) and destroys it and its surface.
    ~OffscreenGlesContext();

    // "surfaceless: OpenGL ES 3.2 Mesa 22.3.6, llvmpipe (...)".
    const std::string& Description() const { return description_; }
    // Makes this context current on the calling thread (OpenGL ES bound) unless it is already.
    void MakeCurrent() const;

    // The calling thread's current EGL context, API and surfaces, saved when made and put back
    // when destroyed, so that the compiler leaves a context the caller had (a presenter's) current
    // again. With no context current before, the compiler's stays current.
    class CallerBinding final {
    public:
        CallerBinding();
        ~CallerBinding();
        CallerBinding(const CallerBinding&) = delete;
        CallerBinding& operator=(const CallerBinding&) = delete;

    private:
        unsigned api_;
        void* display_;
        void* context_;
        void* draw_;
        void* read_;
    };

private:
    OffscreenGlesContext(void* display, void* context, void* surface, std::string description);
    static Attempt OnSurfaceless();
    static Attempt OnDisplay(void* display, const std::string& way, bool wantPbuffer);

    void* display_;
    void* context_;
    void* surface_;
    std::string description_;
};

}  // namespace Engine::detail
