/*
 * Runs the Python table generator into a temporary directory and compares the result byte for byte
 * with the tables in the source tree. A table edited by hand, or a generator changed without
 * renewing its output, therefore fails here.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Binary mode, so that line endings count in the comparison.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(GeneratedTables, RegenerateIdentically) {
    if (std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3-numpy is not installed";
    }
    const std::string root = std::string(TTS_TEST_DATA_DIR) + "/..";
    const std::string out = testing::TempDir() + "voc_tables";
    const std::string cmd = "/usr/bin/python3 " + root + "/tools/gen/vocoder/gen_vocoder_tables.py " + out;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (const char* name : {"aperiodicity_tables.cpp", "noise_table.cpp", "dcep_tables.cpp"}) {
        EXPECT_EQ(slurp(out + "/" + name), slurp(root + "/src/vocoder/" + name)) << name;
    }
}

}  // namespace
