// The one routine every program writes the user's files through, at the level where its
// choices can be forced: the temporary's name, a link planted there, a folder renamed while
// the file is open. The programs themselves are driven against every kind of target by
// output_targets.py.
#include "support/output_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/message_text.h"
#include "support/temporary_files.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so tests that must tell missing from empty
// also call exists.
std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class OutputFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zq-output-file-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        support::temporary::nameSource = support::temporary::randomName;
        fs::remove_all(folder);
    }
    // Everything in the folder, dot files included, by name.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path folder;
};

// The names handed out, in turn: a test plants links at them before they are used.
std::vector<std::string> plannedNames;
std::size_t nextPlanned = 0;
// Wraps round at the end of the list, so a list of one name offers that same name on every try.
// The list must not be empty, or the remainder would divide by zero.
std::string plannedName() {
    return plannedNames[nextPlanned++ % plannedNames.size()];
}

TEST_F(OutputFileTest, NeverWritesThroughALinkPlantedAtTheTemporaryName) {
    std::ofstream(folder / "victim") << "precious";
    plannedNames = {".planted1", ".planted2", ".free"};
    nextPlanned = 0;
    support::temporary::nameSource = plannedName;
    fs::create_symlink(folder / "victim", folder / ".planted1");
    fs::create_symlink(folder / "no-such-file", folder / ".planted2"); // dangling: O_CREAT bait
    support::Result<void> written = support::writeOutputFile((folder / "out").string(), "new");
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(readFile(folder / "victim"), "precious");
    EXPECT_FALSE(fs::exists(folder / "no-such-file"));
    EXPECT_EQ(readFile(folder / "out"), "new");
    EXPECT_EQ(entries(), (std::vector<std::string>{".planted1", ".planted2", "out", "victim"}));

    // Every name taken: a refusal with the reason, nothing written anywhere.
    plannedNames = {".planted1"};
    written = support::writeOutputFile((folder / "out2").string(), "x");
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find("no free name for a temporary file"), std::string::npos)
        << written.error();
    EXPECT_EQ(readFile(folder / "victim"), "precious");
    EXPECT_FALSE(fs::exists(folder / "out2"));
}

TEST_F(OutputFileTest, ARenamedFolderKeepsItsFileAndLosesNoTemporary) {
    fs::create_directory(folder / "a");
    support::Result<support::OutputFile> kept =
        support::OutputFile::open((folder / "a" / "kept").string());
    std::optional<support::Result<support::OutputFile>> dropped =
        support::OutputFile::open((folder / "a" / "dropped").string());
    ASSERT_TRUE(kept) << kept.error();
    ASSERT_TRUE(*dropped) << dropped->error();
    fs::rename(folder / "a", folder / "b");
    support::Result<void> written = kept->write(std::string_view("whole"));
    ASSERT_TRUE(written) << written.error();
    written = kept->commit();
    ASSERT_TRUE(written) << written.error();
    dropped.reset(); // given up: its temporary goes, from the folder's new name
    EXPECT_EQ(readFile(folder / "b" / "kept"), "whole");
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / "b"))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"kept"});
}

// What a writer killed outright left beside the file goes with the next write there; what a
// running writer has, another program's file of the same look, and other names stay.
TEST_F(OutputFileTest, TemporariesOfKilledWritersAreRemovedByTheNextWrite) {
    pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    std::string ours = support::temporary::randomName();
    ASSERT_EQ(ours.rfind(".zovrantequimbles-" + std::to_string(::getpid()) + "-", 0), 0u) << ours;
    ASSERT_EQ(ours.substr(ours.size() - 4), ".tmp");
    const std::string left = ".zovrantequimbles-" + std::to_string(gone) + "-k3v9q0xa.tmp";
    const std::string running =
        ".zovrantequimbles-" + std::to_string(::getppid()) + "-abcdefgh.tmp";
    const std::string other = ".zovrantequimbles-notapid-abcdefgh.tmp";
    for (const std::string& name : {left, running, other, std::string(".hidden")})
        std::ofstream(folder / name) << "partial";
    fs::create_directory(folder / (".zovrantequimbles-" + std::to_string(gone) + "-folder0.tmp"));
    support::Result<void> written = support::writeOutputFile((folder / "out").string(), "new");
    ASSERT_TRUE(written) << written.error();
    std::vector<std::string> kept = {".hidden", running, other, "out",
                                     ".zovrantequimbles-" + std::to_string(gone) + "-folder0.tmp"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(entries(), kept);
}

TEST_F(OutputFileTest, ModesAreTheReplacedFilesOrTheUmasks) {
    const struct {
        mode_t existing; // 0: no file yet
        mode_t umask;
        mode_t expected;
    } cases[] = {
        {0, 022, 0644}, {0, 077, 0600}, {0, 027, 0640}, {0600, 022, 0600}, {0755, 077, 0755},
    };
    for (const auto& each : cases) {
        fs::path path = folder / "file";
        fs::remove(path);
        if (each.existing != 0) {
            std::ofstream(path) << "old";
            ::chmod(path.c_str(), each.existing);
        }
        mode_t before = ::umask(each.umask);
        support::Result<void> written = support::writeOutputFile(path.string(), "new");
        ::umask(before);
        ASSERT_TRUE(written) << written.error();
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, each.expected)
            << std::oct << "existing " << each.existing << ", umask " << each.umask;
    }
}

TEST_F(OutputFileTest, KeepingAnExistingFileFailsWithEexistAndLeavesIt) {
    std::ofstream(folder / "taken") << "first";
    support::Result<support::OutputFile> file =
        support::OutputFile::open((folder / "taken").string(), {.keepExisting = true});
    ASSERT_TRUE(file) << file.error();
    EXPECT_TRUE(file->write(std::string_view("second")));
    EXPECT_FALSE(file->commit());
    EXPECT_EQ(file->lastErrorNumber(), EEXIST);
    EXPECT_EQ(readFile(folder / "taken"), "first");
    EXPECT_EQ(entries(), std::vector<std::string>{"taken"});
}

TEST_F(OutputFileTest, MessagesNameThePathOnOneShortLineWithTheReason) {
    std::string path = (folder / "no-folder" / "x\ny").string();
    support::Result<void> written = support::writeOutputFile(path, "x", {.what = "PNG"});
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(),
              "cannot write PNG " + support::quotedArgument(path) + ": No such file or directory");
    EXPECT_EQ(written.error().find('\n'), std::string::npos);

    std::string longName = (folder / std::string(5000, 'n')).string();
    written = support::writeOutputFile(longName, "x");
    ASSERT_FALSE(written);
    EXPECT_LT(written.error().size(), 200u) << written.error();
    EXPECT_NE(written.error().find("...': File name too long"), std::string::npos)
        << written.error();

    // The longest name the file system takes still works: the temporary's is short.
    std::string longest = (folder / std::string(255, 'l')).string();
    written = support::writeOutputFile(longest, "x");
    EXPECT_TRUE(written) << written.error();
}

} // namespace
