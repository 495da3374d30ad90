// make-mapdata [--stations FILE] [--city FILE] OUTDIR
//
// Writes the demo city's offline map files, base.pvf and jiangsu.pvf, into
// OUTDIR, made from the demo's stops (demo/data/stations.json unless given)
// and the rest of the map (tools/make-mapdata/city.json unless given).
// scripts/make-mapdata puts them where the demo server and the map kit take
// them from.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "CityMapBuilder.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw mapdata::BuildError("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    const std::filesystem::path part = path.string() + ".part";
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out) throw mapdata::BuildError("cannot write " + part.string());
    std::filesystem::rename(part, path);
}

int usage() {
    std::cerr << "usage: make-mapdata [--stations FILE] [--city FILE] OUTDIR\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string stations = std::string(KELAN_SOURCE_DIR) + "/demo/data/stations.json";
    std::string city = KELAN_CITY_MAP_FILE;
    std::string outDir;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "--stations" || args[i] == "--city") && i + 1 < args.size()) {
            (args[i] == "--stations" ? stations : city) = args[++i];
        } else if (outDir.empty() && !args[i].starts_with("--")) {
            outDir = args[i];
        } else {
            return usage();
        }
    }
    if (outDir.empty()) return usage();
    try {
        const auto files = mapdata::buildCityMap(readFile(stations), readFile(city));
        std::filesystem::create_directories(outDir);
        writeFile(std::filesystem::path(outDir) / "base.pvf", files.base);
        writeFile(std::filesystem::path(outDir) / "jiangsu.pvf", files.province);
        std::cout << "base.pvf " << files.base.size() << " bytes, jiangsu.pvf " << files.province.size()
                  << " bytes in " << outDir << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "make-mapdata: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
