/*
 * Drives the process-wide ConfigManager against JSON tables held in memory. A test puts text into
 * the fixture's resource map, and the first lookup for a row type finds that text, builds the rows
 * and keeps the table for later lookups. The tests then check what was built, which warnings were
 * logged and how often each path was read. The manager and the loaded language texts are shared
 * state, so the fixture clears both around each test. Changing a source after its table is built
 * shows only after a reload, a clear or a runtime hand-in.
 */
#include "framework/ConfigManager.h"

#include <gtest/gtest.h>

#include "Fixtures.h"
#include "framework/Lang.h"
#include "framework/rows/BattleIntervalEffectConfig.h"
#include "framework/rows/BattleMapEventConfig.h"
#include "framework/rows/BattleSummonEffectConfig.h"
#include "framework/rows/GlobalConfig.h"
#include "framework/rows/ItemConfig.h"
#include "framework/rows/RechargeExchangeConfig.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "platform/engine/TextResources.h"
#include "platform/text/JsonError.h"
#include "tests/support/EngineTest.h"

// A row class of the tests' own, with an enumeration column.
enum class TestRarity { Common = 0, Rare = 1, Epic = 2, Legendary = 3 };

// The column list is written once and handed both to the member declarations and to the row
// description, so a column added here reaches both.
#define TARMAC_TESTENUMROW_FIELDS(F) F(TestRarity, rarity) F(std::vector<std::string>, tags) F(float, ratio)
class TestEnumRow final : public Core::Config {
public:
    TARMAC_TESTENUMROW_FIELDS(TARMAC_DECLARE_FIELD)
};
TARMAC_DESCRIBE_ROW(TestEnumRow, TARMAC_TESTENUMROW_FIELDS)

namespace {

using Core::ConfigManager;
// Prefix of the in-memory table paths. It has to match the folder the manager reads, or the tables
// stored here would not be found.
constexpr const char* Folder = "config/generated/full_json_runtime";

// The resources member is constructed before SetUp() runs and destroyed after TearDown(), so the
// in-memory loaders are in place whenever the manager is used.
class ConfigManagerTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ConfigManager::Instance().Clear();
        // The text alternates a key line with its translation line. Localised columns are resolved
        // while a table is built, so these must be loaded before the first lookup.
        Core::Lang::LoadFromText("@item_name_1002\n高级道具\n@tag_a\n标签甲");
    }
    void TearDown() override {
        ConfigManager::Instance().Clear();
        Core::Lang::Clear();
        EngineTest::TearDown();
    }
    // Only stores the text; nothing is built until a lookup. A name with a slash, such as
    // "Items/ItemConfig", lands in a subfolder that the folder scan does not list, so only an
    // index entry leads to it.
    void Table(const std::string& name, const std::string& json) { resources.files[std::string(Folder) + "/" + name] = json; }
    ConfigManager& configs() { return ConfigManager::Instance(); }

    FrameworkTest::MemoryResources resources;
};

TEST_F(ConfigManagerTest, LookupsByIdAndInIdOrder) {
    // The bare 5 is not an object and is skipped, so four entries give three rows. The ids are
    // stored as 30, 10, 20 to show that iteration sorts them.
    Table("ItemConfig", R"({"rows":[{"id":30,"name":"c"},{"id":10,"name":"a"},5,{"id":20,"name":"b"}]})");
    auto& m = configs();
    EXPECT_EQ(m.GetConfig<ItemConfig>(10)->name, "a");
    EXPECT_EQ(m.GetT<ItemConfig>(20)->name, "b");
    EXPECT_EQ(m.TryGetConfig<ItemConfig>(99), nullptr);
    EXPECT_TRUE(m.Contains<ItemConfig>(30));
    EXPECT_FALSE(m.Contains<ItemConfig>(31));
    EXPECT_EQ(m.GetCount<ItemConfig>(), 3u);
    std::vector<int64_t> ids;
    for (const auto& row : m.GetConfigs<ItemConfig>()) ids.push_back(row->Id());
    EXPECT_EQ(ids, (std::vector<int64_t>{10, 20, 30}));
    try {
        m.GetConfig<ItemConfig>(1001);
        // Reached only when the lookup did not throw; without it a missing exception would pass
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const Engine::KeyNotFoundError& e) {
        EXPECT_EQ(e.Message(), "ItemConfig id 1001 not found");
    }
    // The same shared row for every caller.
    EXPECT_EQ(m.GetConfig<ItemConfig>(10), m.GetConfig<ItemConfig>(10));
}

TEST_F(ConfigManagerTest, RowsAreBuiltFieldByField) {
    Table("ItemConfig", R"({"rows":[
        {"id":1,"name":"first","quality":1},
        {"id":1,"name":"second"},
        {"Id":2,"name":"@item_name_1002","isShow":true,"getWay":[],"sellObtain":5,"useGains":[[1,2],[],[3]]},
        {"name":"no id","describe":"@nowhere","icon":"@TOWER_DAY1","type":null,"id":null},
        {"id":3,"name":7,"quality":"4","useRoleLevel":2.0}
    ]})");
    auto& m = configs();
    // Five entries make four rows: the two with id 1 collapse into one, "Id" supplies 2, the null
    // id becomes 0, and the last one is 3.
    EXPECT_EQ(m.GetCount<ItemConfig>(), 4u);
    const auto one = m.GetConfig<ItemConfig>(1);
    EXPECT_EQ(one->name, "second");  // the later row with the same id wins
    EXPECT_EQ(one->quality, 0);      // a missing column stays zero
    const auto two = m.GetConfig<ItemConfig>(2);
    EXPECT_EQ(two->name, "高级道具");
    EXPECT_TRUE(two->isShow);
    EXPECT_TRUE(two->getWay.empty());      // [] is none
    EXPECT_TRUE(two->sellObtain.empty());  // not an array: none
    EXPECT_EQ(two->useGains, (std::vector<std::vector<int32_t>>{{1, 2}, {}, {3}}));
    const auto zero = m.GetConfig<ItemConfig>(0);  // neither id nor Id
    EXPECT_EQ(zero->describe, "@nowhere");         // no text anywhere: the key itself
    EXPECT_EQ(zero->icon, "星期一");                // built-in fallback
    // Scalars are converted to the field's type: the number 7 becomes the text "7", the text "4"
    // becomes 4, and 2.0 becomes the integer 2.
    const auto three = m.GetConfig<ItemConfig>(3);
    EXPECT_EQ(three->name, "7");
    EXPECT_EQ(three->quality, 4);
    EXPECT_EQ(three->useRoleLevel, 2);
}

TEST_F(ConfigManagerTest, EnumerationsTextArraysAndFloats) {
    // The enumeration is given by its number, 3 for Legendary, and each array element is localised
    // separately, so "plain" passes through unchanged. 0.25 is exact in binary.
    Table("TestEnumRow", R"({"rows":[{"id":1,"rarity":3,"tags":["@tag_a","plain"],"ratio":0.25}]})");
    const auto row = configs().GetConfig<TestEnumRow>(1);
    EXPECT_EQ(row->rarity, TestRarity::Legendary);
    EXPECT_EQ(row->tags, (std::vector<std::string>{"标签甲", "plain"}));
    EXPECT_FLOAT_EQ(row->ratio, 0.25f);
}

TEST_F(ConfigManagerTest, ColumnNamesAreCaseSensitive) {
    // "Desc" and "desc" are two different columns, and only the first fills the field. The
    // lower-case "value" does not reach Value, which keeps its default.
    Table("GlobalConfig", R"({"rows":[{"id":1,"Desc":"大写","desc":"小写","value":"x"}]})");
    const auto row = configs().GetConfig<GlobalConfig>(1);
    EXPECT_EQ(row->Desc, "大写");
    EXPECT_EQ(row->Value, "");
}

TEST_F(ConfigManagerTest, MissingTableWarnsOnceAndStaysEmpty) {
    auto& m = configs();
    EXPECT_EQ(m.TryGetConfig<ItemConfig>(1), nullptr);
    EXPECT_EQ(m.GetCount<ItemConfig>(), 0u);
    EXPECT_TRUE(m.GetConfigs<ItemConfig>().empty());
    // The missing table counts as an empty one after the first attempt, so this fourth lookup
    // fails like any unknown id and adds neither a warning nor a scan.
    EXPECT_THROW(m.GetConfig<ItemConfig>(1), Engine::KeyNotFoundError);
    EXPECT_EQ(log->Count("Config JSON not found: ItemConfig"), 1u);
    EXPECT_TRUE(log->Has(Engine::LogLevel::Warning, "Config JSON not found: ItemConfig"));
    EXPECT_EQ(resources.reads[std::string(Folder) + "/*"], 1);  // one folder scan in all
}

TEST_F(ConfigManagerTest, BadTablesFailAndAreNotCached) {
    auto& m = configs();
    Table("ItemConfig", R"({"items":[]})");
    Table("GlobalConfig", "{\"rows\":[\n{\"id\":1}\n{\"id\":2}]}");
    Table("TestEnumRow", R"({"rows":[{"id":1,"rarity":"epic"}]})");
    try {
        m.GetCount<ItemConfig>();
        ADD_FAILURE() << "no error";
    } catch (const Engine::InvalidOperationError& e) {
        EXPECT_EQ(e.Message(), "Configuration JSON has no rows array: ItemConfig");
    }
    try {
        m.GetCount<GlobalConfig>();
        ADD_FAILURE() << "no error";
    } catch (const Text::JsonError& e) {
        EXPECT_EQ(e.Line(), 3);  // where the missing comma is
    }
    // An enumeration column does not accept the text "epic". The value error arrives as the same
    // exception type as a syntax error.
    EXPECT_THROW(m.GetCount<TestEnumRow>(), Text::JsonError);
    // Nothing was cached: once the text is fixed (here handed in at run time) the next lookup builds.
    m.SetRuntimeJson<ItemConfig>(R"({"rows":[{"id":5}]})");
    EXPECT_EQ(m.GetCount<ItemConfig>(), 1u);
    // The broken table throws again instead of turning into an empty one, and repairing ItemConfig
    // has not affected it.
    EXPECT_THROW(m.GetCount<GlobalConfig>(), Text::JsonError);
}

TEST_F(ConfigManagerTest, IndexEntriesReplaceTheFolderScan) {
    Table("ItemConfig", R"({"rows":[{"id":1,"name":"folder"}]})");
    Table("Items/ItemConfig", R"({"rows":[{"id":1,"name":"index"}]})");
    // Entry names match regardless of case, and the ".JSON" ending is dropped before reading, so
    // the first entry leads to "Items/ItemConfig". The last three entries lack a usable name or
    // are not objects; they are passed over without a warning.
    Table("_index", R"({"files":[{"configName":"ITEMCONFIG","output":"Items/ItemConfig.JSON"},
                                {"configName":"GlobalConfig","output":"Missing"},
                                {"configName":"","output":"Items/ItemConfig"},{"output":"x"},3]})");
    Table("GlobalConfig", R"({"rows":[{"id":9}]})");
    EXPECT_EQ(configs().GetConfig<ItemConfig>(1)->name, "index");
    EXPECT_TRUE(configs().Contains<GlobalConfig>(9));  // an index entry whose file is missing changes nothing
    EXPECT_EQ(resources.reads[std::string(Folder) + "/Items/ItemConfig"], 1);
    EXPECT_TRUE(log->Messages(Engine::LogLevel::Warning).empty());
}

TEST_F(ConfigManagerTest, MalformedIndexWarnsAndKeepsTheFolderScan) {
    Table("ItemConfig", R"({"rows":[{"id":1,"name":"folder"}]})");
    // The comma between the two members is missing, so the whole index fails to parse and its
    // entry has no effect.
    Table("_index", R"({"files":[{"configName":"ItemConfig" "output":"x"}]})");
    EXPECT_EQ(configs().GetConfig<ItemConfig>(1)->name, "folder");
    const auto warnings = log->Messages(Engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    // Finding the prefix at position 0 is a starts-with test; the rest of the message comes from
    // the parser.
    EXPECT_EQ(warnings[0].rfind("Config JSON index load failed: ", 0), 0u) << warnings[0];
    EXPECT_NE(warnings[0].find("line 1"), std::string::npos) << warnings[0];
}

TEST_F(ConfigManagerTest, RuntimeJsonWinsUntilClear) {
    Table("ItemConfig", R"({"rows":[{"id":1,"name":"file"}]})");
    auto& m = configs();
    EXPECT_EQ(m.GetConfig<ItemConfig>(1)->name, "file");
    // Replaces the table already built from the file at once, with no Clear() in between.
    m.SetRuntimeJson<ItemConfig>(R"({"rows":[{"id":1,"name":"runtime"}]})");
    EXPECT_EQ(m.GetConfig<ItemConfig>(1)->name, "runtime");
    EXPECT_THROW(m.SetRuntimeJson<ItemConfig>("{broken"), Text::JsonError);
    EXPECT_EQ(m.GetConfig<ItemConfig>(1)->name, "runtime");  // a failed hand-in changes nothing
    // The rebuild uses the runtime text again, not the file. Only Clear() below drops that text
    // and lets the file back in.
    m.ReloadLanguage();
    EXPECT_EQ(m.GetConfig<ItemConfig>(1)->name, "runtime");
    m.Clear();
    EXPECT_EQ(m.GetConfig<ItemConfig>(1)->name, "file");
}

TEST_F(ConfigManagerTest, ReloadLanguageRebuildsLocalisedFieldsAndOldRowsStayValid) {
    Table("ItemConfig", R"({"rows":[{"id":2,"name":"@item_name_1002"}]})");
    auto& m = configs();
    const auto before = m.GetConfig<ItemConfig>(2);
    EXPECT_EQ(before->name, "高级道具");
    // New texts alone do not touch built rows, because the translation was copied into the field
    // at build time.
    Core::Lang::LoadFromText("@item_name_1002\nSuperior item");
    EXPECT_EQ(m.GetConfig<ItemConfig>(2)->name, "高级道具");  // still the built table
    m.ReloadLanguage();
    EXPECT_EQ(m.GetConfig<ItemConfig>(2)->name, "Superior item");
    EXPECT_EQ(before->name, "高级道具");  // a held row keeps its table alive
}

TEST_F(ConfigManagerTest, SearchConfigMatchesFieldsIgnoringCase) {
    // Ids 3 and 2 both have quality 5. The search walks in id order, so 2 is the answer although 3
    // is stored first.
    Table("ItemConfig", R"({"rows":[{"id":3,"quality":5},{"id":1,"quality":2},{"id":2,"quality":5,"getWay":[4]}]})");
    auto& m = configs();
    // The cast must name the field's exact type: int32_t here, int64_t for the id further down.
    // std::any_cast throws on any other type.
    const auto qualityIs5 = [](int64_t, const Core::Object& v) { return std::any_cast<int32_t>(v) == 5; };
    EXPECT_EQ(m.SearchConfig<ItemConfig>("QUALITY", qualityIs5), 2);
    EXPECT_EQ(m.SearchConfig<ItemConfig>("quality", [](int64_t, const Core::Object& v) {
        return std::any_cast<int32_t>(v) == 9;
    }), -1);
    int calls = 0;
    // An unknown field is not an error: the predicate still runs for each of the three rows, with
    // an empty value, so predicates must cope with that.
    EXPECT_EQ(m.SearchConfig<ItemConfig>("noSuchField", [&](int64_t, const Core::Object& v) {
        ++calls;
        EXPECT_FALSE(v.has_value());
        return false;
    }), -1);
    EXPECT_EQ(calls, 3);
    // An absent list reaches the predicate as an empty value, not as an empty vector, so only row
    // 2 matches.
    EXPECT_EQ(m.SearchConfig<ItemConfig>("getWay", [](int64_t, const Core::Object& v) { return v.has_value(); }), 2);
    EXPECT_EQ(m.SearchConfig<ItemConfig>("id", [](int64_t, const Core::Object& v) {
        return std::any_cast<int64_t>(v) == 3;
    }), 3);
    EXPECT_EQ(m.SearchConfig<ItemConfig>("", qualityIs5), -1);
    EXPECT_EQ(m.SearchConfig<ItemConfig>("quality", nullptr), -1);
}

TEST_F(ConfigManagerTest, ImportRequiredChecksBeforeBuilding) {
    auto& m = configs();
    try {
        m.ImportRequired(nullptr, "x");
        ADD_FAILURE() << "no error";
    } catch (const Engine::ArgumentError& e) {
        EXPECT_EQ(e.ParamName(), "type");
        EXPECT_EQ(e.Message().rfind("The imported type must be a configuration row.", 0), 0u);
    }
    try {
        // The second argument does not help find the table; it shows up in the error message, in
        // parentheses.
        m.ImportRequired(&Core::RowType::Of<ItemConfig>(), "tables/items");
        ADD_FAILURE() << "no error";
    } catch (const Engine::InvalidOperationError& e) {
        EXPECT_EQ(e.Message(), "Required configuration JSON not found: ItemConfig (tables/items).");
    }
    // Text handed in at run time satisfies the requirement although no such file exists.
    m.SetRuntimeJson<GlobalConfig>(R"({"rows":[{"id":4}]})");
    m.ImportRequired(&Core::RowType::Of<GlobalConfig>(), "unused");
    Table("ItemConfig", R"({"rows":[{"id":1}]})");
    // The manager has already looked for ItemConfig and missed it. Clear() makes it look again and
    // find the table just added.
    m.Clear();
    m.ImportRequired(&Core::RowType::Of<ItemConfig>(), "unused");
    EXPECT_TRUE(m.Contains<ItemConfig>(1));
}

TEST_F(ConfigManagerTest, DerivedBattleRowsFillInheritedColumns) {
    // The audio id is 2^53 + 1, which a double cannot hold; read through one it would end in 992,
    // so the check below proves that integers keep all their digits.
    Table("BattleIntervalEffectConfig",
          R"({"rows":[{"id":7,"hurtValue":1.5,"effectName":"@tag_a","duration":2.0,"hitAudioId":[9007199254740993],"isHit":true}]})");
    Table("BattleSummonEffectConfig", R"({"rows":[{"id":8,"summonIds":[1,2],"type":4,"createPosParam":[[0.5,1]]}]})");
    const auto interval = configs().GetConfig<BattleSystem::BattleIntervalEffectConfig>(7);
    EXPECT_DOUBLE_EQ(interval->hurtValue, 1.5);
    EXPECT_TRUE(interval->isHit);
    EXPECT_EQ(interval->effectName, "标签甲");
    EXPECT_DOUBLE_EQ(interval->duration, 2.0);
    EXPECT_EQ(interval->hitAudioId, (std::vector<int64_t>{9007199254740993}));
    const auto summon = configs().GetConfig<BattleSystem::BattleSummonEffectConfig>(8);
    EXPECT_EQ(summon->summonIds, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(summon->type, 4);
    EXPECT_EQ(summon->createPosParam, (std::vector<std::vector<float>>{{0.5f, 1.0f}}));
}

TEST_F(ConfigManagerTest, TableFolderWithIndexFromTheEngineStore) {
    // The real store and the fixture folder, through the default loaders.
    resources.files.clear();
    // The fixture has replaced the loaders with its in-memory ones, so this test puts in adapters
    // to the engine's store. The destructor of resources puts the earlier loaders back.
    Core::ResourceAccessor::TextLoader() = [](const std::string& path) -> Core::TextResourcePtr {
        auto entry = Engine::TextResources::Load(path);
        if (!entry) return nullptr;
        return std::make_shared<Core::TextResource>(Core::TextResource{std::move(entry->name), std::move(entry->text)});
    };
    Core::ResourceAccessor::TextLoaderAll() = [](const std::string& folder) {
        std::vector<Core::TextResourcePtr> out;
        for (auto& entry : Engine::TextResources::LoadAll(folder))
            out.push_back(std::make_shared<Core::TextResource>(Core::TextResource{entry.name, entry.text}));
        // The list is wrapped even when it is empty, so a folder without entries is reported as
        // found but empty.
        return std::optional<std::vector<Core::TextResourcePtr>>(std::move(out));
    };
    Engine::TextResources::SetRoot(FrameworkTest::FixturePath("tables"));
    auto& m = configs();
    EXPECT_EQ(m.GetConfig<ItemConfig>(1001)->name, "普通道具");
    EXPECT_EQ(m.GetConfig<ItemConfig>(1002)->name, "高级道具");
    EXPECT_EQ(m.GetConfig<ItemConfig>(1001)->sellObtain, (std::vector<std::vector<int32_t>>{{1, 100}}));
    EXPECT_FALSE(m.Contains<ItemConfig>(1));  // the folder's decoy lost to the index entry
    EXPECT_EQ(m.GetConfig<GlobalConfig>(1)->Desc, "大写列");
    Engine::TextResources::SetRoot("");
}

}  // namespace
