// Batch command line: option walking, the -c file syntax and its error messages.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test gets its own directory under the system temporary folder, named from the process id
// and the test's name. Two tests running at once therefore never share configuration files.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("corvidane_cmdline_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The directory must exist before config() writes into it, because config() opens a stream
        // directly on a path inside dir_.
        std::filesystem::create_directories(dir_);
        // This is the first config() call, so the default file is named c0. Its one entry gives
        // "levels" the value "3".
        config_ = config("levels = 3;\n");
    }
    void TearDown() override {
        // batchCleanup runs before the directory goes, and remove_all then deletes every file that
        // config() wrote.
        batchCleanup();
        std::filesystem::remove_all(dir_);
    }

    std::string config(const std::string& text) {
        // Files are numbered from count_ per test: SetUp writes c0, and the first config() call
        // inside a test writes c1.
        std::string path = (dir_ / ("c" + std::to_string(count_++))).string();
        // The unnamed ofstream is flushed and closed at the end of this statement, so the file is
        // complete before any parse reads it.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // What went to stdout lands in out_.
    bool parse(std::vector<std::string> args) {
        // A program name goes in argv[0] so the options start at argv[1], as they would from a
        // real shell.
        args.insert(args.begin(), "corvidane");
        // argv points into the strings of the by-value args, which outlive the parseArguments call
        // below.
        std::vector<const char*> argv;
        for (const std::string& a : args) {
            argv.push_back(a.c_str());
        }
        testing::internal::CaptureStdout();
        // parsed_ is reused from one call to the next. The tests below check that each parse still
        // starts from empty inputs.
        bool ok = parseArguments(static_cast<int>(argv.size()), argv.data(), parsed_);
        out_ = testing::internal::GetCapturedStdout();
        return ok;
    }
    bool parseConfig(const std::string& text) {
        // The options are fixed and valid, with -c last, so only the configuration text decides
        // the result and the printed messages.
        return parse({"-p", "a.pth", "-o", "b.pth", "-e", "e1", "-c", config(text)});
    }

    std::filesystem::path dir_;
    std::string config_, out_;
    BatchInputs parsed_;
    int count_ = 0;
};

}  // namespace

TEST_F(CommandLineTest, AcceptedCommandLines) {
    // All three names after one -e are collected until the next option.
    ASSERT_TRUE(parse({"-p", "a.pth", "-o", "b.pth", "-e", "e1", "e2", "e3", "-c", config_}));
    EXPECT_EQ(out_, "");
    EXPECT_EQ(parsed_.pathwayPath, "a.pth");
    EXPECT_EQ(parsed_.outputPath, "b.pth");
    EXPECT_EQ(parsed_.experimentFiles, (Array<std::string>{"e1", "e2", "e3"}));
    // The value is stored as the bare text "3", without the ';'.
    EXPECT_EQ(parsed_.configuration.at("levels"), "3");

    // A repeated -e adds its files to the earlier ones.
    ASSERT_TRUE(
        parse({"-pathway", "x.pth", "-e", "e1", "-o", "b", "-e", "e2", "e3", "-c", config_}));
    EXPECT_EQ(parsed_.pathwayPath, "x.pth");
    EXPECT_EQ(parsed_.experimentFiles, (Array<std::string>{"e1", "e2", "e3"}));

    // -e directly followed by another option: no experiments.
    ASSERT_TRUE(parse({"-p", "a", "-o", "b", "-e", "-c", config_}));
    EXPECT_TRUE(parsed_.experimentFiles.empty());
    ASSERT_TRUE(parse({"-p", "a", "-o", "b", "-e", "e", "-e", "-c", config_}));
    EXPECT_EQ(parsed_.experimentFiles, (Array<std::string>{"e"}));

    // Each parse starts from empty inputs.
    ASSERT_TRUE(parse({"-p", "y.pth", "-o", "b", "-e", "e4", "-c", config_}));
    EXPECT_EQ(parsed_.experimentFiles, (Array<std::string>{"e4"}));

    // A later -c starts from an empty table.
    ASSERT_TRUE(parse({"-p", "a", "-o", "b", "-e", "e", "-c", config("a = 1;"), "-c", config_}));
    EXPECT_EQ(parsed_.configuration.size(), 1u);
}

TEST_F(CommandLineTest, RejectedCommandLines) {
    // Each of these lines fails without printing anything to stdout. This includes "-x" alone,
    // which fails before it is reported as unrecognized.
    for (std::vector<std::string> args :
         std::vector<std::vector<std::string>>{{"-p", "a.pth"},
                                               {"-p"},
                                               {"-x"},
                                               {"a", "b"},
                                               // An option last on the line has no value.
                                               {"-p", "a", "-o", "b", "-c", config_, "-e"}}) {
        EXPECT_FALSE(parse(args));
        EXPECT_EQ(out_, "");
    }
    EXPECT_FALSE(parse({"-x", "y"}));
    // An unknown option that is followed by a value is reported with this exact text and no
    // newline.
    EXPECT_EQ(out_, "Unrecognized argument given: -x");

    testing::internal::CaptureStderr();
    EXPECT_FALSE(parse({"-p", "a", "-o", "b", "-e", "e", "-c", (dir_ / "absent.txt").string()}));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("absent.txt"), std::string::npos);
}

TEST_F(CommandLineTest, ConfigurationEntries) {
    // Both comment styles are skipped, and a ';' inside quotes stays part of the value. A repeated
    // key keeps its last value ("levels" ends as "4"), and a key with no value maps to "".
    ASSERT_TRUE(
        parseConfig("// batch settings\n"
                    "levels = 3; datasource = string; /* the database */\n"
                    "species = \"9606\"; conf = -1; note = 'a;b'; levels = 4;\n"
                    "filterPaths = ;\n"));
    EXPECT_EQ(out_, "");
    const auto& table = parsed_.configuration;
    EXPECT_EQ(table, (Table<std::string, std::string>{{"levels", "4"},
                                                      {"datasource", "string"},
                                                      {"species", "9606"},
                                                      {"conf", "-1"},
                                                      {"note", "a;b"},
                                                      {"filterPaths", ""}}));

    // A missing ";" is reported, and the entry is kept.
    ASSERT_TRUE(parseConfig("levels = 3"));
    // At end of file, the expected token is reported as ''. The parse still succeeds.
    EXPECT_EQ(out_, "Bad configuration file format.\nExpected ';' but given ''");
    EXPECT_EQ(parsed_.configuration.at("levels"), "3");

    // ... without taking the next key with it.
    ASSERT_TRUE(parseConfig("levels = 3\ndatasource = string;\nconf = 700 species = human;"));
    EXPECT_EQ(out_,
              "Bad configuration file format.\nExpected ';' but given 'datasource'"
              "Bad configuration file format.\nExpected ';' but given 'species'");
    EXPECT_EQ(
        parsed_.configuration,
        (Table<std::string, std::string>{
            {"levels", "3"}, {"datasource", "string"}, {"conf", "700"}, {"species", "human"}}));
}

TEST_F(CommandLineTest, OnlyARegularConfigurationFileIsRead) {
    const std::string fifo = (dir_ / "fifo.cfg").string();
    // Opening a FIFO for reading waits until a writer appears. The parse must reject the file
    // instead of opening it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(parse({"-p", "a", "-o", "b", "-e", "e", "-c", fifo}));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not a regular file"), std::string::npos);
}

TEST_F(CommandLineTest, MalformedConfigurationStopsTheParse) {
    const std::pair<const char*, const char*> cases[] = {
        {"levels : 3;", "Expected '=' but given ':'"},
        {"levels \"=\" 3;", "Expected '=' but given '='"},
        {"levels", "Expected '=' but given ''"}};
    for (auto [text, message] : cases) {
        EXPECT_FALSE(parseConfig(text)) << text;
        EXPECT_EQ(out_, std::string("Bad configuration file format.\n") + message);
    }
    // Faults beyond the file's own two messages are ours: standard error, with the place.
    for (auto [text, message] :
         {std::pair{"5 = 3;", "line 1, column 1: expected a key but given '5'"},
          std::pair{"\"levels\" = 3;", "expected a key but given 'levels'"},
          std::pair{"a = 1;\nspecies = \"9606;\n", "line 2, column 11"}}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(parseConfig(text)) << text;
        EXPECT_NE(testing::internal::GetCapturedStderr().find(message), std::string::npos) << text;
        EXPECT_EQ(out_, "") << text;
    }

    // The parse ends at once: the later option is never looked at.
    EXPECT_FALSE(parse({"-p", "a", "-o", "b", "-e", "e", "-c", config("a : 1;"), "-x", "y"}));
    // The config fails at -c, so -x is never reported.
    EXPECT_EQ(out_.find("Unrecognized"), std::string::npos);
}
