// Framework benchmarks; each measures its reference in the same run and reports `ratio`.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/framework/FloorBuilds.h"
#include "framework/ConfigManager.h"
#include "framework/Lang.h"
#include "framework/rows/ItemConfig.h"
#include "platform/engine/Log.h"
#include "platform/engine/TextResources.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Data(const std::string& name) { return std::string(TARMAC_BENCH_DATA) + "/" + name; }

// Reads in binary mode so that the bytes arrive unchanged. A file that cannot be opened gives an
// empty string rather than an error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Wall and thread CPU time of one stretch of work. On a busy machine the thread now and then
// waits for a core; its CPU time leaves that out, so both are reported.
struct Span {
    double wall = 0;
    double cpu = 0;
};

// Starts on construction and can be read more than once. Both ends read the wall clock first and
// the CPU clock second (members initialise in declaration order, braces evaluate left to right),
// so each interval takes in about the same clock-reading cost. Swapping the members would break
// that symmetry.
class Stopwatch {
public:
    Span Elapsed() const { return {Seconds(Clock::now() - wall_), Bench::ThreadCpuSeconds() - cpu_}; }

private:
    Clock::time_point wall_ = Clock::now();
    double cpu_ = Bench::ThreadCpuSeconds();
};

// Takes a copy, so sorting leaves the caller's order alone. For an even count it returns the upper
// of the two middle values: with 10 ratios, the sixth smallest.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The reference and the subject of each iteration, reported as the medians of the per-iteration
// ratios (wall: `ratio`, CPU: `cpu_ratio`) and the mean times of both (`unit` per `perItem`).
class Pairs {
public:
    // The two spans must come from the same iteration, since the ratios are formed index by index.
    void Add(Span reference, Span subject) {
        references_.push_back(reference);
        subjects_.push_back(subject);
    }
    // Times are in seconds; `scale` turns them into the reported unit and `perItem` divides by the
    // work items in one iteration. Ten pairs whose reference times add up to 0.5 s, with scale 1e3
    // and perItem 1, report 50 ms. The ratios are medians, so one disturbed iteration hardly moves
    // them, while it does shift the mean times.
    void Report(benchmark::State& state, const std::string& referenceName, const std::string& subjectName,
                double scale, double perItem = 1) const {
        std::vector<double> wall, cpu;
        double referenceSum = 0, subjectSum = 0;
        for (size_t i = 0; i < references_.size(); ++i) {
            wall.push_back(subjects_[i].wall / references_[i].wall);
            cpu.push_back(subjects_[i].cpu / references_[i].cpu);
            referenceSum += references_[i].wall;
            subjectSum += subjects_[i].wall;
        }
        const double n = static_cast<double>(references_.size()) * perItem;
        state.counters[referenceName] = referenceSum * scale / n;
        state.counters[subjectName] = subjectSum * scale / n;
        state.counters["ratio"] = Median(wall);
        state.counters["cpu_ratio"] = Median(cpu);
    }
    // The median of the per-iteration wall-time ratios alone, under `name`.
    void ReportRatio(benchmark::State& state, const std::string& name) const {
        std::vector<double> wall;
        for (size_t i = 0; i < references_.size(); ++i) wall.push_back(subjects_[i].wall / references_[i].wall);
        state.counters[name] = Median(wall);
    }

private:
    std::vector<Span> references_, subjects_;
};

// Used as a difference between two readings, so whatever is freed in between lowers the result.
// mallinfo2 is a glibc function.
size_t HeapInUse() { return mallinfo2().uordblks; }

const std::string& TablePath() {
    static const std::string path = Data("Resources/config/generated/full_json_runtime/ItemConfig.json");
    return path;
}

// Does its work on the first call only. A benchmark that loads another language text therefore
// leaves it in place for those that run later, unless it restores the item texts itself.
void Setup() {
    static bool done = false;
    if (done) return;
    done = true;
    Engine::Log::SetSinks({});
    Engine::TextResources::SetRoot(Data("Resources"));
    Core::Lang::LoadFromText(ReadAll(Data("Resources/item_lang.txt")));
}

// Fills `rows` by the floor from `file` and compares them with the manager's table of the same
// file, row by row.
bool FloorRowsMatch(simdjson::dom::parser& parser, const simdjson::padded_string& file, FloorBuilds::ItemRows& rows) {
    simdjson::dom::element root;
    simdjson::dom::array array;
    // simdjson error codes convert to true on failure, and the short circuit keeps `root` from
    // being indexed after a failed parse.
    if (parser.parse(file).get(root) || root["rows"].get_array().get(array)) return false;
    FloorBuilds::ItemRows::CheckShape(array);
    rows.Fill(array);
    auto& configs = Core::ConfigManager::Instance();
    // Comparing the counts first catches rows missing on either side; the loop below only looks up
    // ids that the floor produced. The rows stay filled on return, so the caller must clear them
    // before the next Fill.
    if (rows.Count() != configs.GetCount<ItemConfig>()) return false;
    for (size_t i = 0; i < rows.Count(); ++i) {
        const auto built = configs.TryGetConfig<ItemConfig>(rows.At(i).id);
        if (!built || !FloorBuilds::SameRow(*built, rows.At(i))) return false;
    }
    return true;
}

// Each iteration times three stretches: a bare parse, the manager's table build, and the floor's
// parse plus fill. Build and floor are both divided by that same parse, so ratio and floor_ratio
// can be compared directly; a floor_ratio of 1.5 would mean that half a parse time goes into
// filling rows. The iteration count is fixed at 10, which is also the number of ratios behind each
// median.
void TableBuild(benchmark::State& state) {
    Setup();
    const simdjson::padded_string file = simdjson::padded_string(ReadAll(TablePath()));
    simdjson::dom::parser parser;
    auto& configs = Core::ConfigManager::Instance();
    configs.Clear();
    // Both warm: the folder scan and the parser buffers of the build, and the reference parser's
    // (its first parse allocates and faults in its buffers, several times a warm parse).
    benchmark::DoNotOptimize(configs.GetCount<ItemConfig>());
    if (simdjson::dom::element warm; parser.parse(file).get(warm)) state.SkipWithError("parse failed");
    // The floor (FloorBuilds.h): its own warm parser, checked once against the built rows.
    simdjson::dom::parser floorParser;
    FloorBuilds::ItemRows floorRows;
    if (!FloorRowsMatch(floorParser, file, floorRows)) state.SkipWithError("the floor's rows differ from the build's");
    Pairs pairs, floors;
    size_t tableBytes = 0;
    for (auto _ : state) {
        const Stopwatch parseWatch;
        simdjson::dom::element root;
        if (parser.parse(file).get(root)) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(root);
        const Span reference = parseWatch.Elapsed();

        // Stays outside the build timing. The GetCount call below is what gets timed as the build,
        // so this reload must come before it in every iteration.
        configs.ReloadLanguage();
        const size_t before = HeapInUse();
        const Stopwatch buildWatch;
        const size_t count = configs.GetCount<ItemConfig>();
        // The stopwatch is read before HeapInUse, which keeps the cost of the heap statistics out
        // of the build time.
        pairs.Add(reference, buildWatch.Elapsed());
        tableBytes = HeapInUse() - before;
        if (count != 50000) state.SkipWithError("unexpected row count");

        // Destroying the previous rows is kept out of the floor's time; it also resets the count
        // and the blocks, which Fill would otherwise append to.
        floorRows.Clear();
        const Stopwatch floorWatch;
        simdjson::dom::element floorRoot;
        if (floorParser.parse(file).get(floorRoot)) state.SkipWithError("parse failed");
        floorRows.Fill(floorRoot["rows"].get_array().value_unsafe());
        floors.Add(reference, floorWatch.Elapsed());
    }
    pairs.Report(state, "reference_ms", "build_ms", 1e3);
    floors.ReportRatio(state, "floor_ratio");
    // Table bytes from the last iteration over the size of the JSON text: 30 MB of rows from a 20
    // MB file would give 1.5.
    state.counters["memory_ratio"] = static_cast<double>(tableBytes) / static_cast<double>(file.size());
}
BENCHMARK(TableBuild)->Unit(benchmark::kMillisecond)->Iterations(10);

// Compares lookups by id with an unordered_map that holds the same rows by address. Both sides use
// the same fixed-seed ids in the same order. The clock is read around a whole batch of 65536
// lookups, 16 passes over the 4096 ids, so its own cost is spread thin.
void GetConfig(benchmark::State& state) {
    Setup();
    auto& configs = Core::ConfigManager::Instance();
    const size_t count = configs.GetCount<ItemConfig>();
    std::vector<int64_t> ids(4096);
    std::mt19937_64 rng(7);
    // Assumes ids that run without gaps from 100000, and a table that is not empty, since count is
    // the divisor. The reference loop dereferences find() directly, so each id drawn here must
    // exist.
    for (auto& id : ids) id = 100000 + static_cast<int64_t>(rng() % count);
    std::unordered_map<int64_t, const void*> reference;
    for (const auto& row : configs.GetConfigs<ItemConfig>()) reference.emplace(row->id, row.get());

    constexpr int Batch = 1 << 16;
    double referenceTime = 0, subjectTime = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        // The mask wraps the index without a division and works because 4096 is a power of two;
        // change it together with the size of `ids`.
        for (int i = 0; i < Batch; ++i) benchmark::DoNotOptimize(reference.find(ids[i & 4095])->second);
        referenceTime += Seconds(Clock::now() - start);
        start = Clock::now();
        for (int i = 0; i < Batch; ++i) benchmark::DoNotOptimize(configs.GetConfig<ItemConfig>(ids[i & 4095]));
        subjectTime += Seconds(Clock::now() - start);
    }
    const double n = static_cast<double>(state.iterations()) * Batch;
    state.counters["reference_ns"] = referenceTime * 1e9 / n;
    state.counters["get_ns"] = subjectTime * 1e9 / n;
    state.counters["ratio"] = subjectTime / referenceTime;
}
BENCHMARK(GetConfig);

// Times Lang's load of the entries file against a bare parse of the same text, and the
// hand-written floor against that same parse. The floor's time includes its own parse, as the load
// must read the raw text too.
void LangLoad(benchmark::State& state) {
    Setup();
    // Padded like the texts the engine's resource store hands out.
    std::string text = ReadAll(Data("lang_entries.json"));
    // Adds capacity, not length: the text stays the same while simdjson's padding fits behind it.
    // The padded_string below is a separate copy for the two reference parsers.
    text.reserve(text.size() + simdjson::SIMDJSON_PADDING);
    const simdjson::padded_string file(text);
    simdjson::dom::parser parser;
    // Both warm (first parses allocate the parsers' buffers), as a reload in a running game is.
    if (simdjson::dom::element warm; parser.parse(file).get(warm)) state.SkipWithError("parse failed");
    Core::Lang::LoadFromText(text);
    // The floor (FloorBuilds.h): its own warm parser; it must find what Lang finds.
    simdjson::dom::parser floorParser;
    // The whole file's size is a safe upper bound for the texts, because unescaping JSON never
    // makes a string longer. The second argument must be at least the number of distinct keys.
    FloorBuilds::MinimalLangTable floor(file.size(), 100000);
    Pairs pairs, floors;
    for (auto _ : state) {
        const Stopwatch parseWatch;
        simdjson::dom::element root;
        if (parser.parse(file).get(root)) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(root);
        const Span reference = parseWatch.Elapsed();
        const Stopwatch loadWatch;
        Core::Lang::LoadFromText(text);
        pairs.Add(reference, loadWatch.Elapsed());

        const Stopwatch floorWatch;
        simdjson::dom::element floorRoot;
        if (floorParser.parse(file).get(floorRoot)) state.SkipWithError("parse failed");
        floor.Load(floorRoot["entries"].get_array().value_unsafe());
        floors.Add(reference, floorWatch.Elapsed());
    }
    // Get handing back the key itself is taken as a sign that the entry is missing. The last key
    // is tested, so a load that stopped early shows up.
    if (Core::Lang::Get("@lang_key_99999") == "@lang_key_99999") state.SkipWithError("entries not loaded");
    // Samples the first, a middle and the last key after the timing; the size test covers the
    // number of entries as a whole.
    for (const char* key : {"@lang_key_0", "@lang_key_4711", "@lang_key_99999"}) {
        const auto found = floor.Find(key);
        if (floor.Size() != 100000 || !found || *found != Core::Lang::Get(key)) state.SkipWithError("the floor differs from Lang");
    }
    pairs.Report(state, "reference_ms", "load_ms", 1e3);
    floors.ReportRatio(state, "floor_ratio");
}
BENCHMARK(LangLoad)->Unit(benchmark::kMillisecond)->Iterations(10);

// Compares Get with a find in an unordered_map filled from Get itself, so both sides deliver the
// same texts. The reference also copies the string it finds, to match a subject that ends with a
// std::string of its own. One batch of 32768 calls goes 8 times over the 4096 keys.
void LangGet(benchmark::State& state) {
    Setup();
    Core::Lang::LoadFromText(ReadAll(Data("lang_entries.json")));
    std::vector<std::string> keys;
    std::unordered_map<std::string, std::string> reference;
    std::mt19937 rng(3);
    for (int i = 0; i < 4096; ++i) keys.push_back("@lang_key_" + std::to_string(rng() % 100000));
    for (int i = 0; i < 100000; ++i) {
        const std::string key = "@lang_key_" + std::to_string(i);
        reference.emplace(key, Core::Lang::Get(key));
    }
    constexpr int Batch = 1 << 15;
    Pairs pairs;
    double subjectCpu = 0;
    for (auto _ : state) {
        const Stopwatch referenceWatch;
        for (int i = 0; i < Batch; ++i) {
            std::string copy = reference.find(keys[i & 4095])->second;
            benchmark::DoNotOptimize(copy);
        }
        const Span referenceSpan = referenceWatch.Elapsed();
        const Stopwatch subjectWatch;
        for (int i = 0; i < Batch; ++i) {
            std::string text = Core::Lang::Get(keys[i & 4095]);
            benchmark::DoNotOptimize(text);
        }
        const Span subject = subjectWatch.Elapsed();
        // Pairs reports CPU time only as a ratio, so the sum for the absolute figure is kept here.
        subjectCpu += subject.cpu;
        pairs.Add(referenceSpan, subject);
    }
    pairs.Report(state, "reference_ns", "get_ns", 1e9, Batch);
    state.counters["get_cpu_ns"] = subjectCpu * 1e9 / (static_cast<double>(state.iterations()) * Batch);
}
BENCHMARK(LangGet);

// ItemConfig rows in the shape of the generated table (same fields, same value ranges) and the
// language lines for their "@" texts, made here so that any row count can be measured.
struct GeneratedTable {
    std::string json;
    std::string language;
};

// Builds the JSON and the language text together, so each "@" text in a row has its line pair in
// `language`. The seed depends on the row count: tables of different sizes differ in content,
// while a rerun with the same count repeats its table.
GeneratedTable GenerateItemTable(size_t rows) {
    std::mt19937_64 rng(20261223 + rows);
    // Both ends are included: pick(1, 6) takes a remainder from 0 to 5 and adds 1.
    const auto pick = [&](int low, int high) { return low + static_cast<int>(rng() % static_cast<uint64_t>(high - low + 1)); };
    const auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
    static const std::string han[] = {"的", "一", "是", "在", "不", "了", "有", "和", "人", "这", "中", "大", "为", "上"};
    // The length counts characters, not bytes; each of these takes 3 bytes in UTF-8, so a name of
    // 2 to 6 characters has 6 to 18 bytes.
    const auto text = [&](int length) {
        std::string out;
        for (int i = 0; i < length; ++i) out += han[rng() % std::size(han)];
        return out;
    };
    // Gives an empty array, or with the given percentage a single pair: pairs(40, 2, 2, 50) yields
    // something like [[2,17]] in about 40 of 100 rows, the first number fixed because low equals
    // high.
    const auto pairs = [&](int percent, int low, int high, int countHigh) {
        if (!chance(percent)) return std::string("[]");
        return "[[" + std::to_string(pick(low, high)) + "," + std::to_string(pick(1, countHigh)) + "]]";
    };
    GeneratedTable table;
    table.json.reserve(rows * 520 + 64);
    table.json += "{\"rows\":[";
    for (size_t i = 0; i < rows; ++i) {
        const std::string id = std::to_string(100000 + i);
        // A key line followed by its text line. The names must match the "@" values written into
        // the row below.
        table.language += "@item_name_" + id + "\n" + text(pick(2, 6)) + "\n@item_desc_" + id + "\n" + text(pick(10, 30)) + "\n";
        if (i > 0) table.json += ',';
        table.json += "{\"id\":" + id + ",\"name\":\"@item_name_" + id + "\",\"isShow\":" + (chance(80) ? "true" : "false") +
                      ",\"type\":" + std::to_string(pick(1, 20)) + ",\"quality\":" + std::to_string(pick(1, 6)) +
                      ",\"useRoleLevel\":" + std::to_string(pick(0, 80)) +
                      ",\"synthesizeConsume\":" + pairs(30, 100000, 149999, 10) +
                      ",\"sellObtain\":[[1," + std::to_string(pick(1, 5000)) + "]],\"sellObtain2\":[]" +
                      ",\"decomposeObtain\":" + pairs(40, 2, 2, 50) + ",\"useOption\":[]" +
                      ",\"expireTime\":\"" + (chance(10) ? "2027-01-01 00:00:00" : "") + "\",\"param1\":\"" +
                      std::to_string(pick(0, 1000)) + "\",\"param2\":\"\",\"param3\":\"\",\"bagType\":" +
                      std::to_string(pick(1, 5)) + ",\"showType\":" + std::to_string(pick(0, 3)) +
                      ",\"describe\":\"@item_desc_" + id + "\",\"minorDesc\":\"\",\"icon\":\"icon_item_" + id +
                      "\",\"smallIcon\":\"icon_item_s_" + id + "\",\"getWay\":[" + std::to_string(pick(1, 300)) +
                      "],\"sort\":" + std::to_string(pick(0, 100000)) + ",\"useGains\":" + pairs(20, 100000, 149999, 3) +
                      ",\"randomBox\":[],\"useSkip\":" + std::to_string(pick(0, 50)) +
                      ",\"redpoint\":" + std::to_string(pick(0, 1)) + "}";
    }
    table.json += "]}";
    // The scaling benchmark parses this buffer in place, and simdjson may read up to
    // SIMDJSON_PADDING bytes past the end. It must come after the last append, as that is when the
    // final length is known.
    table.json.reserve(table.json.size() + simdjson::SIMDJSON_PADDING);
    return table;
}

// Cost per row at 5,000, 50,000 and 500,000 rows: it must not grow faster than linearly. The
// reference is the bare parse of the same text, in the same run.
void TableBuildScaling(benchmark::State& state) {
    Setup();
    const size_t rows = static_cast<size_t>(state.range(0));
    const GeneratedTable table = GenerateItemTable(rows);
    // Must come before the table is built, since the "@" texts are resolved through Lang.
    Core::Lang::LoadFromText(table.language);
    auto& configs = Core::ConfigManager::Instance();
    configs.Clear();
    configs.SetRuntimeJson<ItemConfig>(table.json);  // the text the rebuilds below read (and a warm build)
    simdjson::dom::parser parser;
    // The `false` tells simdjson not to copy the text into a padded buffer of its own; that is
    // allowed because GenerateItemTable reserved the padding, and it keeps a copy out of the
    // reference time.
    if (simdjson::dom::element warm; parser.parse(table.json.data(), table.json.size(), false).get(warm))
        state.SkipWithError("parse failed");
    Pairs pairs;
    for (auto _ : state) {
        const Stopwatch parseWatch;
        simdjson::dom::element root;
        if (parser.parse(table.json.data(), table.json.size(), false).get(root)) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(root);
        const Span reference = parseWatch.Elapsed();
        configs.ReloadLanguage();
        const Stopwatch buildWatch;
        const size_t count = configs.GetCount<ItemConfig>();
        pairs.Add(reference, buildWatch.Elapsed());
        if (count != rows) state.SkipWithError("unexpected row count");
    }
    // Dividing by the rows makes the three sizes comparable: 0.01 s for 5000 rows is 2
    // microseconds per row, and linear growth keeps that figure level at 500000.
    pairs.Report(state, "reference_us_per_row", "build_us_per_row", 1e6, static_cast<double>(rows));
    // Drops the generated table, so that it does not stay loaded after this benchmark.
    configs.Clear();
    Core::Lang::LoadFromText(ReadAll(Data("Resources/item_lang.txt")));  // as Setup left it
}
BENCHMARK(TableBuildScaling)->Arg(5000)->Arg(50000)->Arg(500000)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
