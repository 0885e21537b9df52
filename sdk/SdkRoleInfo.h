#pragma once
// A role report as game code makes it (SdkBridge::UpRole). RoleId, RoleName and ServerId are
// required (absent or empty refuses the report). Every text starts absent except FriendList.

#include <optional>
#include <string>

namespace SDKModule {

struct SdkRoleInfo {
    std::optional<std::string> RoleId;
    std::optional<std::string> RoleName;
    std::optional<std::string> ServerId;
    std::optional<std::string> ServerName;
    std::optional<std::string> RoleLevel;
    std::optional<std::string> Balance;
    std::optional<std::string> CreateTime;
    std::optional<std::string> PartyId;
    std::optional<std::string> PartyName;
    std::optional<std::string> VipLevel;
    std::optional<std::string> RolePower;
    std::optional<std::string> Profession;
    std::optional<std::string> ProfessionId;  // carried, not sent
    // The name of a constant of the SDK's gender enumeration, passed through unchanged.
    std::optional<std::string> Gender;
    std::optional<std::string> FriendList = std::string("[]");  // carried, not sent
};

}  // namespace SDKModule
