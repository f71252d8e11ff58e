// Key script files that once were read for ever or taken as empty scripts.
#include <gtest/gtest.h>

#include <string>

#include "options.h"

namespace {

frontend::ParsedOptions parseKeysFile(const std::string& path) {
    // The "@" makes the parser read the script from the file at this path.
    return frontend::parseHeadlessOptions({"--keys", "@" + path});
}

TEST(KeyScriptFile, AnEndlessFileIsRefusedAfterItsFirstMebibyte) {
    // This device never reaches an end of file, so only a size limit lets the parse return.
    frontend::ParsedOptions parsed = parseKeysFile("/dev/zero");
    ASSERT_EQ(parsed.outcome, frontend::ParseOutcome::error);
    EXPECT_EQ(parsed.error, "key script file '/dev/zero' is larger than 1 MiB");
}

TEST(KeyScriptFile, ADirectoryIsAnErrorNotAnEmptyScript) {
    std::string directory = testing::TempDir();
    // Opening a directory for reading can succeed on Linux; the read then fails with EISDIR.
    frontend::ParsedOptions parsed = parseKeysFile(directory);
    ASSERT_EQ(parsed.outcome, frontend::ParseOutcome::error);
    EXPECT_EQ(parsed.error, "cannot read key script file '" + directory + "': Is a directory");
}

} // namespace
