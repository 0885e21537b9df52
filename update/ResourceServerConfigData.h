#pragma once
// ResourceServerConfigData: the launch and update policy of the game, as one plain record.
//
// It is filled from the built-in launch file and changed in four fields by the remote policy file
// (ResourceServerConfig); both files use exactly these field names as JSON members. A new record
// holds the values below: every list and text empty, every flag false except
// `allowRemoteOverride`, and `remoteConfigFileName` "app_config.json".
//
// Read it through ResourceServerConfig::Current(); only that class writes it.

#include <string>
#include <vector>

namespace Game::AOT {

struct ResourceServerConfigData {
    // CDN roots in order of preference; the first is the primary root.
    std::vector<std::string> cdnUrls;
    // Lowest app version allowed to run; empty means no limit.
    std::string minAppVersion;
    // When the app is too old, the user may not skip the update.
    bool forceUpdate = false;
    // Text of the version-too-low dialog; empty selects the built-in text.
    std::string updateNotice;
    // Store page opened when the user chooses to update the app.
    std::string appStoreUrl;
    // The download prompt lets the user postpone the download (ignored for an empty package).
    bool allowSkipResourceUpdate = false;
    // The installed app carries no resources; all of them come from the CDN.
    bool emptyPackage = false;
    // Whether the remote policy file is fetched at all.
    bool allowRemoteOverride = true;
    // File name of the remote policy file under the primary root.
    std::string remoteConfigFileName = "app_config.json";
    // Carried for game code; the start-up layer never reads them.
    std::string channel;
    std::string apiBaseUrl;
};

}  // namespace Game::AOT
