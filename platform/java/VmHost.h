#pragma once
// Where the bridge's Java VM comes from. One VM per process, created at most once and never
// destroyed (the JNI cannot create a second VM after one was destroyed).
//
//   Android:  Java::VmHost::SetJavaVM(vm);                  // from JNI_OnLoad
//   desktop:  Java::VmHost::Configure({.classPath = "tarmac-java.jar:sdk.jar"});
//             JavaVM* vm = Java::VmHost::Get();             // created here on first use
//
// A desktop VM is only created once Configure was called: a process that never configures the
// bridge (a test of the boot sequence, a tool) never loads a VM, and every bridge call fails with
// "Java VM unavailable: none was set ... or configured ...". Configure before the first use: once
// a VM runs, its class path cannot change. When creation fails, Get throws VmUnavailableError
// with the reason and keeps failing with it (without retrying) until Configure or SetJavaVM is
// called again.

#include <jni.h>

#include "platform/java/VmSettings.h"

namespace Java {

class VmHost final {
public:
    // Uses an existing VM (the application's on Android). Thread-safe.
    static void SetJavaVM(JavaVM* vm);
    // Settings for a desktop VM created later. Ignored once a VM runs. Thread-safe.
    static void Configure(VmSettings settings);
    // The VM, created on first use from the settings once configured. Throws VmUnavailableError.
    // Thread-safe.
    static JavaVM* Get();
    // True when Get would succeed now (it may create the VM to find out).
    static bool IsAvailable() noexcept;
};

}  // namespace Java
