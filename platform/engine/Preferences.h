#pragma once
// Preferences: small persistent text values that survive restarts (settings, the last recorded
// package version).
//
//   Engine::Preferences::SetString("ResourceUpdate.LastVersion", version);
//   Engine::Preferences::Save();     // throws Engine::InvalidOperationError when it cannot write
//   std::string last = Engine::Preferences::GetString("ResourceUpdate.LastVersion");  // "" if absent
//
// Storage: the file "preferences.json" in Application::PersistentDataPath(), one JSON object whose
// members are the keys and whose values are the texts, in key order, UTF-8:
//
//   {
//     "ResourceUpdate.LastVersion": "1.4.2"
//   }
//
// The file is read on first use, from the data folder set at that moment. Changes stay in memory
// until Save(), which replaces the file atomically (Files::WriteAtomic, flushed): it writes a
// temporary file in the same folder, flushes it to storage, renames it over the old one and
// flushes the folder, so a crash or power cut at any point leaves the old or the new content,
// never a mix. A file that cannot be read as such an object (or is over 64 MiB) is treated as
// empty, with a warning naming it, and replaced by the next Save(). Temporary files of a save cut
// short are removed when the file is next read.
//
// Keys must be non-empty; keys and values must be valid UTF-8 (SetString throws ArgumentError
// otherwise, since JSON could not store them). Safe to call from any thread.

#include <string>

namespace Engine {

class Preferences final {
public:
    // The stored text, or `defaultValue` when the key is absent.
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes every value to the file. Throws Engine::InvalidOperationError, naming the file, when
    // it cannot; the values stay in memory and the old file stays as it was.
    static void Save();

    // The file the values are (or will be) stored in, from the current data folder.
    static std::string FilePath();

    // Forgets the in-memory values without saving; the next use reads the file again from the
    // data folder set then (tests).
    static void Reset();
};

}  // namespace Engine
