#pragma once
// The engine's built-in text resource store: text files under the packaged files folder's
// "Resources/" folder, found by path without extension.
//
//   auto table = Engine::TextResources::Load("config/generated/full_json_runtime/_index");
//   auto all = Engine::TextResources::LoadAll("config/generated/full_json_runtime");
//
// Accepted extensions, in the order a single read tries them: .txt .json .bytes .csv .xml
// .yaml .yml .html .htm .fnt (lower case as written). A folder read returns the text resources
// directly in that folder (no subfolders), ordered by file name (byte order), and for two files
// of the same name by the extension order above.
//
// Paths must be relative, "/" separated, without "." or ".." segments: anything else reads as
// missing, so a path taken from a data file cannot reach outside the store.
// Texts are the files' bytes as stored; the string keeps spare capacity so that the JSON reader
// can parse it in place.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class TextResources final {
public:
    struct Entry {
        std::string name;  // file name without folder and extension
        std::string text;
    };

    TextResources() = delete;

    // One resource, or none when no accepted file exists at `path`.
    static std::optional<Entry> Load(std::string_view path);
    // The resources directly in `folderPath`; empty when the folder is missing.
    static std::vector<Entry> LoadAll(std::string_view folderPath);

    // The store's folder. Default: Application::StreamingAssetsPath() + "/Resources". An empty
    // root returns to the default.
    static void SetRoot(std::string root);
    static std::string Root();
};

}  // namespace Engine
