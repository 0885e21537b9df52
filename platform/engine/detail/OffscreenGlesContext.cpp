/*
 * Makes an OpenGL ES 3 context that needs no window and keeps it usable beside a context the
 * caller already has. Make tries the surfaceless platform, then the default display; both lead to
 * OnDisplay, which leaves the new context current or undoes what it created and returns the
 * reason. EGL keeps the current context and the bound API per thread, so a CallerBinding has to be
 * constructed before MakeCurrent or Make changes them.
 */
#include "platform/engine/detail/OffscreenGlesContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstdio>
#include <string_view>

namespace Engine::detail {
namespace {

// eglGetError also resets the thread's error to EGL_SUCCESS, so call this once per failure and
// before any other EGL call. A code without a name here is shown in hex, such as "EGL error
// 0x3100".
std::string EglErrorText() {
    const EGLint code = eglGetError();
    switch (code) {
    case EGL_SUCCESS: return "EGL_SUCCESS";
    case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
    case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
    case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
    case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
    case EGL_BAD_SURFACE: return "EGL_BAD_SURFACE";
    case EGL_CONTEXT_LOST: return "EGL_CONTEXT_LOST";
    default: break;
    }
    char text[32];
    std::snprintf(text, sizeof text, "EGL error 0x%04x", static_cast<unsigned>(code));
    return text;
}

// Whether the space-separated list `extensions` (may be null) names `name` exactly.
bool HasExtension(const char* extensions, std::string_view name) {
    if (!extensions) return false;
    std::string_view list(extensions);
    for (std::size_t start = 0; start < list.size();) {
        auto end = list.find(' ', start);
        if (end == std::string_view::npos) end = list.size();
        // Whole words are compared, since a plain substring search would also accept a longer
        // extension name that merely begins with `name`.
        if (list.substr(start, end - start) == name) return true;
        // After the last word this passes the end and stops the loop: for "a b", start goes 0, 2,
        // 4 against a size of 3.
        start = end + 1;
    }
    return false;
}

std::string GlText(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    // glGetString returns null on an error, and a std::string must not be built from null.
    return text ? text : "?";
}

OffscreenGlesContext::Attempt Failure(std::string why) { return {nullptr, std::move(why)}; }

}  // namespace

OffscreenGlesContext::OffscreenGlesContext(void* display, void* context, void* surface, std::string description)
    : display_(display), context_(context), surface_(surface), description_(std::move(description)) {}

OffscreenGlesContext::~OffscreenGlesContext() {
    // EGL puts off destroying a context while it is current, so it is released first. Another
    // context that is current on this thread is left alone.
    if (eglGetCurrentContext() == context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
    // Not eglReleaseThread: it would also release a context of the caller's that is current.
    eglDestroyContext(display_, context_);
}

void OffscreenGlesContext::MakeCurrent() const {
    // The bound API is checked as well because it is separate thread state: the context can be
    // current while another API is bound.
    if (eglGetCurrentContext() == context_ && eglQueryAPI() == EGL_OPENGL_ES_API) return;
    eglBindAPI(EGL_OPENGL_ES_API);
    eglMakeCurrent(display_, surface_, surface_, context_);
}

OffscreenGlesContext::CallerBinding::CallerBinding()
    : api_(eglQueryAPI()), display_(eglGetCurrentDisplay()), context_(eglGetCurrentContext()),
      draw_(eglGetCurrentSurface(EGL_DRAW)), read_(eglGetCurrentSurface(EGL_READ)) {}

OffscreenGlesContext::CallerBinding::~CallerBinding() {
    // With nothing to restore, the API bound in the meantime stays bound too.
    if (context_ == EGL_NO_CONTEXT) return;
    // The API goes back first because eglGetCurrentContext answers for the API that is bound.
    if (eglQueryAPI() != api_) eglBindAPI(api_);
    if (eglGetCurrentContext() != context_) eglMakeCurrent(display_, draw_, read_, context_);
}

OffscreenGlesContext::Attempt OffscreenGlesContext::OnSurfaceless() {
    // Client extensions are queried on no display; a library without any answers null.
    if (!HasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_MESA_platform_surfaceless"))
        return Failure("the EGL library offers no EGL_MESA_platform_surfaceless");
    // Looked up at run time as an extension function. eglGetProcAddress may return a pointer even
    // for a function that is not supported, so the extension check above has to come first.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return Failure("the EGL library has no eglGetPlatformDisplayEXT");
    return OnDisplay(getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr), "surfaceless",
                     false);
}

OffscreenGlesContext::Attempt OffscreenGlesContext::Make(const ShaderContextOptions& options) {
    std::string failures;
    // Joins the reasons with "; ", so two failed ways read "surfaceless platform: ...; default
    // display: ...".
    auto note = [&failures](const std::string& why) { failures += (failures.empty() ? "" : "; ") + why; };
    if (options.surfaceless) {
        auto attempt = OnSurfaceless();
        if (attempt.context) return attempt;
        note("surfaceless platform: " + attempt.failure);
    }
    if (options.defaultDisplay) {
        auto attempt = OnDisplay(eglGetDisplay(EGL_DEFAULT_DISPLAY), "pbuffer on the default display", true);
        if (attempt.context) return attempt;
        note("default display: " + attempt.failure);
    }
    // Reached with no reasons only when both options are off.
    if (failures.empty()) note("no way of making one is enabled");
    return Failure(failures);
}

// The context on an initialised `display`: without any surface where the display allows it
// (EGL_KHR_surfaceless_context), else on a 1x1 pbuffer.
OffscreenGlesContext::Attempt OffscreenGlesContext::OnDisplay(void* display, const std::string& way, bool wantPbuffer) {
    if (display == EGL_NO_DISPLAY) return Failure("no display (" + EglErrorText() + ")");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) return Failure("eglInitialize failed (" + EglErrorText() + ")");
    // The default display always gets a pbuffer. The surfaceless platform gets one only when its
    // display cannot make a context current without a surface; this can be asked only after
    // eglInitialize.
    const bool pbuffer = wantPbuffer || !HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    // The surface type is given even when it is 0, because EGL's default for a missing entry is
    // EGL_WINDOW_BIT, which would rule out configurations that cannot draw to windows.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE,
                                       pbuffer ? EGL_PBUFFER_BIT : 0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // eglChooseConfig succeeds even when nothing matches, so the count is checked too.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1)
        return Failure("no OpenGL ES 3 configuration (" + EglErrorText() + ")");
    // eglCreateContext makes a context for the bound API, so this has to come before it.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return Failure("eglBindAPI(OpenGL ES) failed (" + EglErrorText() + ")");
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) return Failure("eglCreateContext(OpenGL ES 3) failed (" + EglErrorText() + ")");
    EGLSurface surface = EGL_NO_SURFACE;
    if (pbuffer) {
        const EGLint surfaceAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
        if (surface == EGL_NO_SURFACE) {
            // The error is read before the cleanup, whose own EGL calls would replace it.
            const auto why = EglErrorText();
            eglDestroyContext(display, context);
            return Failure("eglCreatePbufferSurface failed (" + why + ")");
        }
    }
    // `surface` is still EGL_NO_SURFACE here only if the display listed
    // EGL_KHR_surfaceless_context.
    if (!eglMakeCurrent(display, surface, surface, context)) {
        const auto why = EglErrorText();
        if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
        eglDestroyContext(display, context);
        return Failure("eglMakeCurrent failed (" + why + ")");
    }
    // GlText needs a current context, so the description is built after eglMakeCurrent. The suffix
    // marks the fallback only: "surfaceless (1x1 pbuffer): ...", while the default display's text
    // already names its pbuffer.
    const std::string description = way + (pbuffer && !wantPbuffer ? " (1x1 pbuffer)" : "") + ": " +
                                    GlText(GL_VERSION) + ", " + GlText(GL_RENDERER);
    // The constructor is private, which std::make_unique could not reach.
    return {std::unique_ptr<OffscreenGlesContext>(new OffscreenGlesContext(display, context, surface, description)), {}};
}

}  // namespace Engine::detail
