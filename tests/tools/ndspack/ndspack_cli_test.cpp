// The packer as a build runs it: a good run writes the file; bad input gets one line on stderr,
// exit status 2 and no file at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

// Runs the packer on small made-up program images in a directory named after the running test, so
// tests of this class do not disturb each other's files.
class PackerRun : public ::testing::Test {
  protected:
    void SetUp() override {
        directory = fs::temp_directory_path() /
                    ("ndspack_test_" +
                     std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted run may have left; an old out.nds would spoil the checks that
        // no file was written.
        fs::remove_all(directory);
        fs::create_directories(directory);
        // Both images fill whole 0x200 blocks, 8 and 1, so neither needs padding and the expected
        // file size is a plain sum: 0x8000 + 0x1000 + 0x200 + 0xA00 = 0x9C00.
        writeFile("arm9.bin", 4096);
        writeFile("arm7.bin", 512);
    }
    void TearDown() override { fs::remove_all(directory); }

    void writeFile(const std::string& name, std::size_t size) {
        std::ofstream(directory / name, std::ios::binary) << std::string(size, '\x5A');
    }
    std::string path(const std::string& name) const { return (directory / name).string(); }

    // Options and values alternate, so values sit at odd indexes. The tests replace entries by
    // number (1, 3, 7, 9 and 10) and drop the last ones, so the order here must not change without
    // them.
    std::vector<std::string> arguments() const {
        return {"--arm9", path("arm9.bin"), "--arm9-address", "0x02000000",
                "--arm7", path("arm7.bin"), "--arm7-address", "0x037F8000",
                "--icon", ZQ_ICON_PNG,      "--output",       path("out.nds")};
    }

    fs::path directory;
};

TEST_F(PackerRun, WritesTheWholeFile) {
    test::ProgramResult result = test::runProgram(ZQ_NDSPACK, arguments());
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    ASSERT_TRUE(fs::exists(path("out.nds")));
    // Past the secure area, the ARM9 program, the ARM7's and the banner, each on a 0x200 block.
    EXPECT_EQ(fs::file_size(path("out.nds")), 0x8000u + 4096 + 512 + 0xA00);
    EXPECT_FALSE(fs::exists(path("out.nds.partial")));
}

TEST_F(PackerRun, BadInputGetsOneLineAndNoFile) {
    struct Case {
        const char* what;
        std::size_t index; // which argument to replace
        std::string value;
    };
    const Case cases[] = {
        {"missing ARM9 image", 1, "/nonexistent/arm9.bin"},
        {"address that is no number", 3, "0x02zz"},
        {"ARM7 loaded outside its RAM", 7, "0x06000000"},
        {"icon that is not a PNG", 9, "/dev/null"},
        {"missing icon", 9, "/nonexistent/icon.png"},
        {"unknown option", 10, "--out"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = arguments();
        // Only one argument differs from the good run, so the refusal can be put down to it. Index
        // 10 is an option name and not a value.
        args[c.index] = c.value;
        test::ProgramResult result = test::runProgram(ZQ_NDSPACK, args);
        EXPECT_EQ(result.status, 2) << c.what;
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1)
            << c.what << ": " << result.errors;
        // rfind with position 0 can match only at the start, which makes it a test for a prefix.
        EXPECT_EQ(result.errors.rfind("ndspack: ", 0), 0u) << c.what;
        EXPECT_FALSE(fs::exists(path("out.nds"))) << c.what;
        EXPECT_FALSE(fs::exists(path("out.nds.partial"))) << c.what;
    }
}

TEST_F(PackerRun, OversizeIconIsRefused) {
    // The ending picture: an indexed PNG of 256 x 200.
    std::vector<std::string> args = arguments();
    args[9] = ZQ_ENDING_PNG;
    test::ProgramResult result = test::runProgram(ZQ_NDSPACK, args);
    EXPECT_EQ(result.status, 2);
    // The message has to state the size that is required, not just that the icon was refused.
    EXPECT_NE(result.errors.find("32 x 32"), std::string::npos) << result.errors;
    EXPECT_FALSE(fs::exists(path("out.nds")));
}

TEST_F(PackerRun, MissingOptionAndOddCountAreRefused) {
    std::vector<std::string> args = arguments();
    // Leaves 11 arguments, so --output stands without its value. The second pop_back removes the
    // option too: the remaining 10 pair up properly, but a required one is missing.
    args.pop_back();
    test::ProgramResult odd = test::runProgram(ZQ_NDSPACK, args);
    EXPECT_EQ(odd.status, 2);
    args.pop_back();
    test::ProgramResult missing = test::runProgram(ZQ_NDSPACK, args);
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.errors.find("--output"), std::string::npos) << missing.errors;
}

} // namespace
