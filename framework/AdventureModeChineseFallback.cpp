/*
 * Looks up built-in adventure texts by key and passes a miss on to CollectibleChineseFallback, so
 * one TryGet call covers both tables. The constant table feeds a lookup index built on the first
 * call, while Entries exposes the same rows directly, without the second table.
 */
#include "framework/AdventureModeChineseFallback.h"

#include <array>

#include "framework/detail/FallbackIndex.h"

#include "framework/CollectibleChineseFallback.h"

namespace Core {
namespace {

// The size must match the rows: a surplus row fails to compile, and a missing one leaves a pair
// with an empty key and text.
constexpr std::array<std::pair<std::string_view, std::string_view>, 39> Table = {{
    {"@shop_name_rescue", "救赎商店"},
    {"@LOSTCITY_CONGRATULATIONS", "本次探索收获：{0}"},
    {"@LOSTCITY_PORTAL", "前往下一层"},
    {"@LOSTCITY_ENTERNEXTLEVEL", "确认进入下一层？"},
    {"@LOSTCITY_PORTALTIME", "下一层尚未开放，请稍后再来"},
    {"@LOST_CITY_EVENT_SELECT_DRONE", "无人机奖励已更新"},
    {"@LOSTCITY_PASS_NOT_OPEN", "迷失之城通行证暂未开放"},
    {"@LOSTCITY_SETTLEMENT_RANK", "本期排名："},
    {"@LOSTCITY_MAX_SCORE", "本轮积分：{0}"},
    {"@LostCityInitialCount", "初始补给：{0}"},
    {"@LOSTCITY_RECET", "重置消耗：{0}。是否重置当前地图？"},
    {"@TOWER_CHANGEDLEVEL", "{0}层"},
    {"@TOWER_GAINCOMNEVER", "永久生效"},
    {"@TOWER_GAINCOMTIME", "剩余时间：{0}"},
    {"@TOWER_RANKAWARD_EFFECT2", "排行榜第{0}～{1}名加成"},
    {"@TOWER_RANKAWARD_EFFECT1", "排行榜第{0}名加成"},
    {"@TOWER_CHANGEDLEVEL_SHOW", "第{0}层"},
    {"@TOWER_HOOK_SHOW", "通关指定主塔层数后开启挂机奖励"},
    {"@TOWER_NO_SWEEP_COUNT", "今日奖励次数已用完"},
    {"@TOWER_NO_CHALLENGE_COUNT", "今日挑战次数已用完"},
    {"@TOWER_NO_JUMP_FLOOR", "当前没有可跳过的楼层"},
    {"@TOWER_OVERTIME", "重置倒计时：{0}"},
    {"@TOWER_AWARDCONT", "今日奖励次数：{0}/{1}"},
    {"@TOWER_RISECOUNT", "今日挑战次数：{0}/{1}"},
    {"@TOWER_SWEEP_REWARD_FLOOR", "第{0}层扫荡"},
    {"@TOWER_SWEEP_REWARD", "扫荡奖励"},
    {"@TOWER_SWEEP_ONCE", "扫荡1次"},
    {"@TOWER_SWEEP_MULTIPLE", "扫荡{0}次"},
    {"@TOWER_NOTYETAVAILABLE", "当前塔暂未开放"},
    {"@TOWEROPEN_TIME", "{0}、{1}、{2}开放"},
    {"@TOWER_DAY1", "星期一"},
    {"@TOWER_DAY2", "星期二"},
    {"@TOWER_DAY3", "星期三"},
    {"@TOWER_DAY4", "星期四"},
    {"@TOWER_DAY5", "星期五"},
    {"@TOWER_DAY6", "星期六"},
    {"@TOWER_DAY7", "星期日"},
    {"@LOSTCITU_SETTLEMENT_TIME", "结算用时：{0}"},
    {"@MAINTOWEROPEN_TIME", "主塔全天开放"},
}};

const std::string_view* Find(std::string_view key) {
    static const detail::FallbackIndex index(Table);  // filled at first use, never changed afterwards
    return index.Find(key);
}

}  // namespace

bool AdventureModeChineseFallback::TryGet(std::string_view key, std::string& value) {
    // Testing the own table first means its text wins if both tables hold the same key.
    if (const auto* found = Find(key)) {
        value.assign(*found);
        return true;
    }
    // The result is the second table's own: on a miss there, this returns false too.
    return CollectibleChineseFallback::TryGet(key, value);
}

// The span refers to static storage, so it stays valid for the whole run.
std::span<const std::pair<std::string_view, std::string_view>> AdventureModeChineseFallback::Entries() { return Table; }

}  // namespace Core
