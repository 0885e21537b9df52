#pragma once
// ShaderCheck: the build's proof that every shader of an assets folder compiles, so that a broken
// shader stops `gameres build` instead of warning at every boot.
//
//   GameRes::ShaderCheck::RunAndReport(assetsDir);   // throws on the first shader that fails
//
// Every file named *.shader under the folder (in path order) is read as a Shader asset, with its
// stage sources beside it, and compiled on the engine's offscreen OpenGL ES context
// (Engine::ShaderCompiler) with no keywords, with each of its keywords alone and with all of them.
// A failure throws std::runtime_error naming the file at fault (the stage's source, or the
// .shader file when the program does not link) and the driver's message. A shader file that does
// not load throws its load error. Where no context can be made, nothing is compiled and the
// report says why; the build goes on.
//
// Runs on the calling thread, which then holds the compiler's context (the tool's main thread).

#include <string>

namespace GameRes {

struct ShaderCheckReport {
    int shaders = 0;      // *.shader files read
    int variants = 0;     // variants compiled and linked
    bool skipped = false;  // no context: nothing was compiled
    std::string context;   // how the context was made, or why it could not be
};

class ShaderCheck final {
public:
    ShaderCheck() = delete;

    static ShaderCheckReport Run(const std::string& assetsDir);
    // Run, then one line: what was checked (standard output), or the notice that the check was
    // skipped (standard error). Prints nothing for a folder without shaders.
    static void RunAndReport(const std::string& assetsDir);
};

}  // namespace GameRes
