#pragma once
// How the desktop host creates its Java VM. Ignored on Android, where the application's VM is set.

#include <string>
#include <vector>

namespace Java {

struct VmSettings {
    // Class path of the VM: jar files and folders joined with ':'. It must contain the bridge's own
    // jar (the proxy handler of java/) for InterfaceProxy to work.
    std::string classPath;
    // JDK (or JRE) folder holding lib/server/libjvm.so. Empty: JAVA_HOME, else the Debian default.
    std::string javaHome;
    // Further VM options ("-Xmx64m", "-Xcheck:jni", ...).
    std::vector<std::string> options;
};

}  // namespace Java
