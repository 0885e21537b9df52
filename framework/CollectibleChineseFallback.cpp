/*
 * Serves built-in collectible texts by exact key from a constant table. The first lookup builds a
 * hash map over that table, and later lookups only read it. TryGet copies a found text into the
 * caller's string, while Entries hands out the rows themselves without touching the map.
 * AdventureModeChineseFallback calls TryGet here after missing in its own table, so a miss in this
 * file is also the final answer there.
 */
#include "framework/CollectibleChineseFallback.h"

#include <array>
#include <unordered_map>

namespace Core {
namespace {

// Keys must be unique, but texts may repeat: the four "@Comskilldesc_" rows share one sentence, so
// a text cannot be traced back to a single key. Keep the size equal to the number of rows. A
// surplus row stops compilation, while a missing one leaves a pair of empty views, and an empty
// key would then be found with an empty text. Placeholders such as "{0}" are plain characters here
// and are returned unfilled; "@collTalent_1004" carries three of them, so its caller needs three
// values.
constexpr std::array<std::pair<std::string_view, std::string_view>, 143> Table = {{
    {"@COLLECTIBLE_FUSE", "融合"},
    {"@COLLECTIBLE_FUSED", "已融合"},
    {"@COLLECTIBLE_FUSION_REQUIREMENT", "下列伙伴技能达到要求后，可进行一次共鸣融合："},
    {"@COLLECTIBLE_LABEL1", "收藏品"},
    {"@COLLECTIBLE_LABEL2", "收藏品共鸣"},
    {"@COLLECTIBLE_TIP", "解锁收藏品可获得属性加成，并通过升级、升星强化。高品质收藏品提供伙伴技能加成；同时拥有指定收藏品可解锁共鸣。"},
    {"@Comskilldesc_1", "同时拥有对应收藏品后解锁共鸣，按两件收藏品的较低星级确定档位。"},
    {"@Comskilldesc_2", "同时拥有对应收藏品后解锁共鸣，按两件收藏品的较低星级确定档位。"},
    {"@Comskilldesc_3", "同时拥有对应收藏品后解锁共鸣，按两件收藏品的较低星级确定档位。"},
    {"@Comskilldesc_4", "同时拥有对应收藏品后解锁共鸣，按两件收藏品的较低星级确定档位。"},
    {"@collTalent_1001", "范围效果体积修正{0}；子弹伤害加成{1}；范围伤害加成{2}"},
    {"@collTalent_1002", "技能冷却修正{0}；子弹伤害加成{1}"},
    {"@collTalent_1003", "技能冷却修正{0}；范围伤害加成{1}"},
    {"@collTalent_1004", "范围效果持续时间增加{0}秒；范围伤害加成{1}；技能持续时间加成{2}"},
    {"@collTalent_1005", "范围效果体积修正{0}；范围伤害加成{1}"},
    {"@collTalent_1006", "范围伤害加成{0}"},
    {"@collTalent_1007", "范围伤害加成{0}"},
    {"@collTalent_1008", "范围伤害加成{0}"},
    {"@collTalent_1009", "范围伤害加成{0}"},
    {"@collTalent_1010", "范围伤害加成{0}；子弹伤害加成{1}"},
    {"@collTalent_1011", "子弹伤害加成{0}"},
    {"@collTalent_1012", "范围伤害加成{0}"},
    {"@collTalent_1013", "范围伤害加成{0}"},
    {"@collTalent_1014", "范围伤害加成{0}"},
    {"@collTalent_1015", "子弹伤害加成{0}"},
    {"@collTalent_1016", "子弹伤害加成{0}"},
    {"@collTalent_1017", "范围伤害加成{0}；子弹伤害加成{1}"},
    {"@collTalent_1018", "范围伤害加成{0}"},
    {"@itemdesc_29001", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29002", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29003", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29004", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29005", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29006", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29007", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29008", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29009", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29010", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29011", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29012", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29013", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29014", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29015", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29016", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29017", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29018", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29019", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29020", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29021", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29022", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29023", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29024", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29025", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29026", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29027", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29028", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29029", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29030", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemdesc_29031", "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
    {"@itemname_29001", "收藏品1"},
    {"@itemname_29002", "收藏品2"},
    {"@itemname_29003", "收藏品3"},
    {"@itemname_29004", "收藏品4"},
    {"@itemname_29005", "收藏品5"},
    {"@itemname_29006", "收藏品6"},
    {"@itemname_29007", "收藏品7"},
    {"@itemname_29008", "收藏品8"},
    {"@itemname_29009", "收藏品9"},
    {"@itemname_29010", "收藏品10"},
    {"@itemname_29011", "收藏品11"},
    {"@itemname_29012", "收藏品12"},
    {"@itemname_29013", "收藏品13"},
    {"@itemname_29014", "收藏品14"},
    {"@itemname_29015", "收藏品15"},
    {"@itemname_29016", "收藏品16"},
    {"@itemname_29017", "收藏品17"},
    {"@itemname_29018", "收藏品18"},
    {"@itemname_29019", "收藏品19"},
    {"@itemname_29020", "收藏品20"},
    {"@itemname_29021", "收藏品21"},
    {"@itemname_29022", "收藏品22"},
    {"@itemname_29023", "收藏品23"},
    {"@itemname_29024", "收藏品24"},
    {"@itemname_29025", "收藏品25"},
    {"@itemname_29026", "收藏品26"},
    {"@itemname_29027", "收藏品27"},
    {"@itemname_29028", "收藏品28"},
    {"@itemname_29029", "收藏品29"},
    {"@itemname_29030", "收藏品30"},
    {"@itemname_29031", "收藏品31"},
    {"@skillrouge_desc_1116", "收藏品强化效果（1星档），进入战斗后自动生效。"},
    {"@skillrouge_desc_1117", "收藏品强化效果（5星档），进入战斗后自动生效。"},
    {"@skillrouge_desc_1118", "收藏品强化效果（10星档），进入战斗后自动生效。"},
    {"@skillrouge_desc_1119", "收藏品强化效果（15星档），进入战斗后自动生效。"},
    {"@skillrouge_desc_1228", "收藏品强化效果（1星档），进入战斗后自动生效。"},
    {"@skillrouge_desc_1229", "收藏品强化效果（5星档），进入战斗后自动生效。"},
    {"@skillrouge_desc_1230", "收藏品强化效果（10星档），进入战斗后自动生效。"},
    {"@skillrouge_desc_1231", "收藏品强化效果（15星档），进入战斗后自动生效。"},
    {"@skillrouge_desc_1232", "收藏品共鸣1（1星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_desc_1233", "收藏品共鸣1（11星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_desc_1234", "收藏品共鸣1（15星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_desc_1235", "收藏品共鸣1（13星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_desc_1428", "收藏品强化效果（1星档），进入战斗后自动生效。"},
    {"@skillrouge_desc_1429", "收藏品强化效果（5星档），进入战斗后自动生效。"},
    {"@skillrouge_desc_1430", "收藏品强化效果（10星档），进入战斗后自动生效。"},
    {"@skillrouge_desc_1431", "收藏品强化效果（15星档），进入战斗后自动生效。"},
    {"@skillrouge_desc_1432", "收藏品共鸣2（1星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_desc_1433", "收藏品共鸣2（3星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_desc_1434", "收藏品共鸣2（5星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_desc_1435", "收藏品共鸣2（7星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_desc_1436", "收藏品共鸣2（9星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_desc_1437", "收藏品共鸣2（11星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_desc_1438", "收藏品共鸣2（13星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_desc_1439", "收藏品共鸣2（15星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_desc_1625", "收藏品强化效果（1星档），进入战斗后自动生效。"},
    {"@skillrouge_desc_1626", "收藏品强化效果（5星档），进入战斗后自动生效。"},
    {"@skillrouge_desc_1627", "收藏品强化效果（10星档），进入战斗后自动生效。"},
    {"@skillrouge_desc_1628", "收藏品强化效果（15星档），进入战斗后自动生效。"},
    {"@skillrouge_desc_1629", "收藏品共鸣3（1星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_desc_1630", "收藏品共鸣3（3星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_desc_1631", "收藏品共鸣3（5星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_desc_1632", "收藏品共鸣3（7星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_desc_1633", "收藏品共鸣3（9星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_desc_1634", "收藏品共鸣3（11星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_desc_1635", "收藏品共鸣3（13星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_desc_1636", "收藏品共鸣3（15星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_desc_1726", "收藏品强化效果（1星档），进入战斗后自动生效。"},
    {"@skillrouge_desc_1727", "收藏品强化效果（5星档），进入战斗后自动生效。"},
    {"@skillrouge_desc_1728", "收藏品强化效果（10星档），进入战斗后自动生效。"},
    {"@skillrouge_desc_1729", "收藏品强化效果（15星档），进入战斗后自动生效。"},
    {"@skillrouge_desc_1730", "收藏品共鸣4（1星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_desc_1731", "收藏品共鸣4（3星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_desc_1732", "收藏品共鸣4（5星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_desc_1733", "收藏品共鸣4（7星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_desc_1734", "收藏品共鸣4（9星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_desc_1735", "收藏品共鸣4（11星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_desc_1736", "收藏品共鸣4（13星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_desc_1737", "收藏品共鸣4（15星档），满足伙伴技能等级要求后可融合一次。"},
    {"@skillrouge_name_1116", "收藏品强化技能"},
    {"@skillrouge_name_1232", "收藏品共鸣1"},
    {"@skillrouge_name_1428", "收藏品共鸣2"},
    {"@skillrouge_name_1629", "收藏品共鸣3"},
    {"@skillrouge_name_1730", "收藏品共鸣4"},
}};

// Returns a pointer rather than a view so that a missing key (null) differs from a row whose text
// is empty. The hash and the comparison use the key's full characters, including the leading "@"
// and the letter case: "@COLLECTIBLE_FUSE" is found, "@collectible_fuse" is not.
const std::string_view* Find(std::string_view key) {
    // Filled at first use, never changed afterwards.
    static const std::unordered_map<std::string_view, std::string_view> values = [] {
        // The map holds views, not copies of the texts. Both the keys and the values point at
        // string literals, which outlive the map. Building it inside a lambda lets the finished
        // map be const, and C++ runs this initializer once even when several threads make the
        // first call together.
        std::unordered_map<std::string_view, std::string_view> map;
        // Makes room for all 143 rows up front, so the table is not rehashed while it fills.
        map.reserve(Table.size());
        // emplace leaves an existing key alone, so if a key were listed twice the first row would
        // win here, while Entries would still show both rows.
        for (const auto& [k, v] : Table) map.emplace(k, v);
        return map;
    }();
    const auto it = values.find(key);
    // The address points into the map's own element. It stays valid after return because the map
    // is static and const, so no element is moved or erased while the program runs.
    return it == values.end() ? nullptr : &it->second;
}

}  // namespace

// A hit replaces the whole content of value; a miss leaves value exactly as the caller passed it.
// Callers must therefore check the result before using the string, since it may still hold the
// text of an earlier lookup.
bool CollectibleChineseFallback::TryGet(std::string_view key, std::string& value) {
    if (const auto* found = Find(key)) {
        // Copies the characters, so the caller may edit the string, for instance to fill in
        // placeholders, without affecting the table or later lookups.
        value.assign(*found);
        return true;
    }
    // No further table is consulted, and no substitute such as the key itself is written; showing
    // something for an unknown key is left to the caller.
    return false;
}

// Rows come in the order written above, unlike the map, whose order is unspecified. The span
// refers to static constant data, so it can be kept for the whole run, and calling this does not
// trigger building the map.
std::span<const std::pair<std::string_view, std::string_view>> CollectibleChineseFallback::Entries() { return Table; }

}  // namespace Core
