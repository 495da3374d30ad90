// The JSON reader to Value against the JSON library's own parse of the same
// text: an all-routes reply listing 2,000 lines, as the operator sends it,
// and a reply at the size cap of 2.6 million empty records (the list's
// values are many and small: what it costs is the memory they take).

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>

#include "net/Json.h"

namespace {

// {"RouteList":[{"RouteID":101,"RouteName":"1路"}, …]} with 2,000 lines.
const std::string& allRoutesReply() {
    static const std::string text = [] {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < 2000; ++i) {
            const int number = i + 1;
            std::string name = std::to_string(number) + "路";
            if (i % 7 == 3) name = "夜" + std::to_string(number) + "路";
            if (i % 11 == 5) name = "旅游" + std::to_string(number) + "线";
            list.push_back({{"RouteID", 100 + number}, {"RouteName", name}});
        }
        return nlohmann::json{{"RouteList", list}}.dump();
    }();
    return text;
}

void BM_JsonReaderToValue(benchmark::State& state) {
    const std::string& text = allRoutesReply();
    for (auto _ : state) {
        auto value = net::parseJson(text);
        if (!value) std::abort();
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_JsonReaderToValue)->Unit(benchmark::kMicrosecond);

void BM_JsonBareNlohmannParse(benchmark::State& state) {
    const std::string& text = allRoutesReply();
    for (auto _ : state) {
        auto value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_JsonBareNlohmannParse)->Unit(benchmark::kMicrosecond);

// [{},{},…]: 2,600,000 empty records, 7.8 MB.
const std::string& emptyRecords() {
    static const std::string text = [] {
        std::string t = "[";
        for (int i = 0; i < 2600000; ++i) t += i ? ",{}" : "{}";
        return t + "]";
    }();
    return text;
}

void BM_JsonReaderEmptyRecords(benchmark::State& state) {
    const std::string& text = emptyRecords();
    for (auto _ : state) {
        auto value = net::parseJson(text);
        if (!value || value->count() != 2600000) std::abort();
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_JsonReaderEmptyRecords)->Unit(benchmark::kMillisecond);

void BM_JsonBareNlohmannEmptyRecords(benchmark::State& state) {
    const std::string& text = emptyRecords();
    for (auto _ : state) {
        auto value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_JsonBareNlohmannEmptyRecords)->Unit(benchmark::kMillisecond);

}  // namespace
