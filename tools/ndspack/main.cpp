// ndspack: makes the .nds file from the two programs' raw images and the icon picture.
//   ndspack --arm9 FILE --arm9-address ADDRESS --arm7 FILE --arm7-address ADDRESS
//           --icon PNG --output FILE
// Bad input gets one line on stderr and exit status 2; the output appears whole or not at all.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "icon.h"
#include "nds_file.h"
#include "pack_error.h"
#include "png_reader.h"
#include "rom_identity.h"

namespace {

using ndspack::PackError;

const char* const usage = "usage: ndspack --arm9 FILE --arm9-address ADDRESS --arm7 FILE "
                          "--arm7-address ADDRESS --icon PNG --output FILE";

std::map<std::string, std::string> parseArguments(int argc, char** argv) {
    const char* const names[] = {"--arm9",         "--arm9-address", "--arm7",
                                 "--arm7-address", "--icon",         "--output"};
    std::map<std::string, std::string> values;
    for (int i = 1; i < argc; i += 2) {
        std::string name = argv[i];
        if (std::find(std::begin(names), std::end(names), name) == std::end(names))
            throw PackError("unknown option " + name + "; " + usage);
        if (i + 1 >= argc)
            throw PackError(name + " needs a value");
        if (!values.emplace(name, argv[i + 1]).second)
            throw PackError(name + " given twice");
    }
    for (const char* name : names)
        if (!values.count(name))
            throw PackError(std::string("missing ") + name + "; " + usage);
    return values;
}

std::uint32_t parseAddress(const std::string& text) {
    std::size_t used = 0;
    unsigned long value = 0;
    try {
        value = std::stoul(text, &used, 0);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || value > 0xFFFFFFFFul)
        throw PackError("\"" + text + "\" is not an address");
    return std::uint32_t(value);
}

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw PackError("cannot open " + path);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                    std::istreambuf_iterator<char>());
    if (file.bad())
        throw PackError("cannot read " + path);
    return bytes;
}

// Written beside the target and renamed over it, so a reader never sees half a file.
void writeFileWhole(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::string partial = path + ".partial";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        file.close();
        if (!file) {
            std::remove(partial.c_str());
            throw PackError("cannot write " + path);
        }
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        throw PackError("cannot write " + path);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::puts(usage);
        return 0;
    }
    try {
        std::map<std::string, std::string> options = parseArguments(argc, argv);
        ndspack::RomContents contents;
        ndspack::setGameIdentity(contents);
        contents.arm9 = {readFile(options["--arm9"]), parseAddress(options["--arm9-address"])};
        contents.arm7 = {readFile(options["--arm7"]), parseAddress(options["--arm7-address"])};
        contents.icon = ndspack::makeIcon(ndspack::readIndexedPng(options["--icon"]));
        writeFileWhole(options["--output"], ndspack::buildRom(contents));
        return 0;
    } catch (const PackError& error) {
        std::fprintf(stderr, "ndspack: %s\n", error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ndspack: %s\n", error.what());
        return 2;
    }
}
