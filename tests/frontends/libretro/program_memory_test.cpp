// The program's memory the core puts back at power-on, and copies whole in a save state, is
// every writable global the game's and the services' objects define, as their symbol tables
// say; the model's are its state, which it copies itself, but for what a game never changes. A
// global added to any of them without its place here fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "libretro/program_memory.h"

namespace {

// Writable data objects (in .data or .bss; not .data.rel.ro, which is written only as the
// program loads) and their sizes, from objdump's symbol table.
std::map<std::string, std::size_t> writableGlobals(const std::string& archives) {
    std::map<std::string, std::size_t> globals;
    std::string command = "objdump -t -C " + archives;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    EXPECT_TRUE(pipe) << command;
    if (!pipe)
        return globals;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe.get())) {
        std::istringstream words(line);
        std::string address, flags, kind, section, size;
        words >> address >> flags;
        // Flags are a fixed-width column: a space in it splits it into words.
        while (words >> kind && kind != "O" && kind.size() == 1)
            ;
        if (kind != "O" || !(words >> section >> size))
            continue;
        bool writable = (section.starts_with(".data") || section.starts_with(".bss")) &&
                        !section.starts_with(".data.rel.ro");
        if (!writable)
            continue;
        std::string name;
        std::getline(words >> std::ws, name);
        if (name.starts_with(".hidden "))
            name = name.substr(8);
        if (name.starts_with("__odr_asan") || name.starts_with("DW.ref."))
            continue; // AddressSanitizer's marker of a global; the unwinder's personality
        globals[name] = std::stoul(size, nullptr, 16);
    }
    return globals;
}

TEST(ProgramMemory, IsEveryWritableGlobalOfTheGameAndTheServices) {
    std::map<std::string, std::size_t> defined = writableGlobals(ZQ_PROGRAM_ARCHIVES);
    ASSERT_FALSE(defined.empty());
    std::map<std::string, std::size_t> listed;
    for (const libretro::MemoryRegion& region : libretro::programMemory())
        listed[std::string(region.symbol)] = region.size;
    for (const auto& [name, size] : defined) {
        auto found = listed.find(name);
        if (found == listed.end())
            ADD_FAILURE() << name << " is not in the program's memory";
        else
            EXPECT_EQ(found->second, size) << name;
    }
    for (const auto& [name, size] : listed)
        EXPECT_TRUE(defined.count(name)) << name << " is listed but no object defines it";
}

TEST(ProgramMemory, TheModelsGlobalsAreItsStateOrFixedForAGame) {
    // In the model's own copy (host::copyModelState), and not copied with the reason.
    const std::map<std::string, std::string> known{
        {"host::model", "copied"},
        {"host::timeInLine", "copied"},
        {"host::hooks", "the frontend's callbacks, set as a game starts"},
        {"(anonymous namespace)::setPixels(unsigned char)::counts", "a table made once"},
        {"(anonymous namespace)::setPixels(unsigned char)::counted", "a table made once"},
    };
    std::map<std::string, std::size_t> defined = writableGlobals(ZQ_MODEL_ARCHIVE);
    ASSERT_TRUE(defined.count("host::model"));
    for (const auto& [name, size] : defined)
        EXPECT_TRUE(known.count(name)) << name << " is neither in the model's copy nor known";
}

} // namespace
