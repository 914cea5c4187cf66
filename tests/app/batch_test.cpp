// The batch job's reading of the -c keys, its exit codes and its layout trace.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "BatchFixture.h"
#include "engine/render/Image.h"
#include "support/FileSizeLimit.h"

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // Notes whether the variable was set, and its old value, before overwriting it.
    ScopedEnv(const char* name, const std::string& value) : name(name) {
        if (const char* old = std::getenv(name)) {
            previous = old;
            had = true;
        }
        ::setenv(name, value.c_str(), 1);
    }
    // Puts back the old value, or removes the variable if it was not set before.
    ~ScopedEnv() {
        if (had) {
            ::setenv(name, previous.c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

private:
    // Only the pointer is kept, so the name passed in has to outlive the object; string literals
    // do.
    const char* name;
    std::string previous;
    bool had = false;
};

// The whole file, byte for byte; an empty string if it cannot be opened.
std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// If a key appears twice, the later value replaces the earlier one.
Table<std::string, std::string> table(
    std::initializer_list<std::pair<std::string, std::string>> entries) {
    Table<std::string, std::string> out;
    for (const auto& [key, value] : entries) {
        out[key] = value;
    }
    return out;
}

// -1 means the filter is off. Only a plain count written in its shortest form is read, so "00" is
// refused although it reads as 0. An empty value or a missing key is also off.
TEST(BatchSettings, FilterKeysAreOffUnlessAWholeNumber) {
    EXPECT_EQ(readFilterKey(table({{"filterPaths", "0"}}), "filterPaths"), 0);
    EXPECT_EQ(readFilterKey(table({{"filterPaths", "3"}}), "filterPaths"), 3);
    EXPECT_EQ(readFilterKey(table({{"filterPaths", "abc"}}), "filterPaths"), -1);
    // Reads as 0 but is not exactly "0".
    EXPECT_EQ(readFilterKey(table({{"filterPaths", "00"}}), "filterPaths"), -1);
    EXPECT_EQ(readFilterKey(table({{"filterPaths", ""}}), "filterPaths"), -1);
    EXPECT_EQ(readFilterKey(table({}), "filterPaths"), -1);

    // Each key is read on its own: a bad filterPaths does not affect filterConnectivity.
    const auto s = readBatchSettings(table({{"filterConnectivity", "0"}, {"filterPaths", "abc"}}));
    EXPECT_EQ(s->filterConnectivity, 0);
    EXPECT_EQ(s->filterPaths, -1);
}

// Matches "string" in any letter case but nothing longer. Any other source, or none, means the
// HPRD files.
TEST(BatchSettings, SourceEntireAndPassedTexts) {
    EXPECT_TRUE(readBatchSettings(table({{"datasource", "STRING"}}))->useString);
    EXPECT_TRUE(readBatchSettings(table({{"datasource", "string"}}))->useString);
    EXPECT_FALSE(readBatchSettings(table({{"datasource", "strings"}}))->useString);
    EXPECT_FALSE(readBatchSettings(table({{"datasource", "hprd"}}))->useString);
    EXPECT_FALSE(readBatchSettings(table({}))->useString);

    // Only the exact text "false" switches it off.
    EXPECT_TRUE(readBatchSettings(table({{"entire", "False"}}))->entire);
    EXPECT_TRUE(readBatchSettings(table({{"entire", ""}}))->entire);
    EXPECT_TRUE(readBatchSettings(table({}))->entire);
    EXPECT_FALSE(readBatchSettings(table({{"entire", "false"}}))->entire);

    // These three are passed on as text, unchanged, and empty stays empty.
    const auto given =
        readBatchSettings(table({{"levels", "3"}, {"conf", "700.5"}, {"species", "human"}}));
    EXPECT_EQ(given->levels, "3");
    EXPECT_EQ(given->conf, "700.5");
    EXPECT_EQ(given->species, "human");
    const auto empty = readBatchSettings(table({{"levels", ""}, {"conf", ""}}));
    EXPECT_EQ(empty->levels, "");
    EXPECT_EQ(empty->conf, "");
    EXPECT_EQ(empty->species, "");
}

// readBatchSettings with what it said on standard error.
std::optional<BatchSettings> settingsOf(const Table<std::string, std::string>& configuration,
                                        std::string& said) {
    // Standard error is captured around just this call, so `said` holds only this call's output
    // and replaces whatever it held before.
    testing::internal::CaptureStderr();
    std::optional<BatchSettings> settings = readBatchSettings(configuration);
    said = testing::internal::GetCapturedStderr();
    return settings;
}

// Numbers go on as written, however large; what is no number stops the job.
TEST(BatchSettings, LevelsAndConfidenceAreNumbersHandedOnAsWritten) {
    std::string said;
    // Very large, negative and plus-signed whole numbers pass unchanged. `said` ends up holding
    // only the last call's output, which must be empty.
    for (const char* levels : {"11", "2147483647", "99999999999999999999", "-5", "+3"}) {
        EXPECT_EQ(settingsOf(table({{"levels", levels}}), said)->levels, levels);
    }
    for (const char* conf : {"1e9", "-1", "700.5", "1e400", ".5"}) {
        EXPECT_EQ(settingsOf(table({{"conf", conf}}), said)->conf, conf);
    }
    EXPECT_EQ(said, "");

    // Spaces, fractions, hex and double signs each refuse the whole job. `said` holds only the
    // last call's message, the one for "-".
    for (const char* levels : {"two", "3.5", "0x10", " 3", "+-3", "-"}) {
        EXPECT_FALSE(settingsOf(table({{"levels", levels}}), said)) << levels;
    }
    EXPECT_EQ(said,
              "corvidane: configuration levels = '-' is not a whole number; nothing is built\n");
    // Values that would parse as floating point but are not finite numbers ("nan", "inf") are
    // refused as well.
    for (const char* conf : {"nan", "inf", "0x10", "9OO", "1e", "+-1"}) {
        EXPECT_FALSE(settingsOf(table({{"conf", conf}}), said)) << conf;
    }
    EXPECT_EQ(said, "corvidane: configuration conf = '+-1' is not a number; nothing is built\n");
}

TEST(BatchSettings, OtherValuesNotUnderstoodAreSaidWithWhatIsUsed) {
    std::string said;
    // A filter value not understood falls back to off and names the key and value. The overflowing
    // count also falls back; its message is not checked.
    EXPECT_EQ(settingsOf(table({{"filterPaths", "0x10"}}), said)->filterPaths, -1);
    EXPECT_NE(said.find("filterPaths = '0x10'"), std::string::npos);
    EXPECT_EQ(settingsOf(table({{"filterConnectivity", "-5"}}), said)->filterConnectivity, -1);
    EXPECT_NE(said.find("filterConnectivity = '-5'"), std::string::npos);
    EXPECT_EQ(settingsOf(table({{"filterPaths", "99999999999999999999"}}), said)->filterPaths, -1);

    // An unknown source or a non-boolean entire keeps working with a default and says which
    // default it used.
    EXPECT_FALSE(settingsOf(table({{"datasource", "oracle"}}), said)->useString);
    EXPECT_NE(said.find("datasource = 'oracle' names no known data source; using the HPRD files"),
              std::string::npos);
    EXPECT_TRUE(settingsOf(table({{"entire", "yes"}}), said)->entire);
    EXPECT_NE(said.find("entire = 'yes' is neither true nor false; using true"), std::string::npos);
    // Well-formed values write nothing to standard error.
    settingsOf(table({{"datasource", "HPRD"}, {"entire", "false"}, {"filterPaths", "3"}}), said);
    EXPECT_EQ(said, "");
}

using BatchRun = BatchFixture;

// Three kinds of bad input (a missing pathway, a missing experiment file, a confidence that is no
// number) each return the bad-input code and write no output.
TEST_F(BatchRun, BadInputEndsWithOneAndWritesNothing) {
    sampleJob("out.pth");
    inputs.pathwayPath = (folder / "missing.pth").string();
    EXPECT_EQ(runQuietly(), batchBadInput);
    EXPECT_FALSE(std::filesystem::exists(folder / "out.pth"));

    sampleJob("out.pth");
    inputs.experimentFiles.push_back((folder / "missing_experiment.txt").string());
    EXPECT_EQ(runQuietly(), batchBadInput);
    EXPECT_FALSE(std::filesystem::exists(folder / "out.pth"));

    sampleJob("out.pth");
    inputs.configuration["conf"] = "high";
    EXPECT_EQ(runQuietly(), batchBadInput);
    EXPECT_FALSE(std::filesystem::exists(folder / "out.pth"));
}

// Jobs read only the inputs passed to runBatch: the fixture's inputs are emptied, a failed job
// runs before a good one, and batchCleanup runs between them. Standard output is captured only to
// keep it quiet.
TEST_F(BatchRun, EachJobWorksOnTheInputsItIsHanded) {
    sampleJob("first.pth");
    const BatchInputs first = inputs;
    BatchInputs broken = inputs;
    broken.outputPath = (folder / "broken.pth").string();
    broken.pathwayPath = (folder / "missing.pth").string();
    inputs = BatchInputs{};  // nothing is left behind for a job to find

    testing::internal::CaptureStdout();
    EXPECT_EQ(runBatch(broken), batchBadInput);
    batchCleanup();
    EXPECT_EQ(runBatch(first), batchSucceeded);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(std::filesystem::exists(folder / "first.pth"));
    EXPECT_FALSE(std::filesystem::exists(folder / "broken.pth"));
}

// A missing folder, a folder that is a file, and an output path that is a folder all fail. For the
// last case, the absence of any layout trace line shows the job stopped before layout, and the
// folder stays.
TEST_F(BatchRun, UnwritableOutputEndsWithTwo) {
    sampleJob("no_such_folder/out.pth");
    EXPECT_EQ(runQuietly(), batchFailed);

    // The output's folder is a file.
    std::filesystem::path blocker = folder / "blocker";
    { std::ofstream(blocker) << "x"; }
    sampleJob("blocker/out.pth");
    EXPECT_EQ(runQuietly(), batchFailed);

    // The output path is a folder: refused before anything is built.
    std::filesystem::create_directory(folder / "taken.pth");
    sampleJob("taken.pth");
    std::string out;
    EXPECT_EQ(runQuietly(&out), batchFailed);
    EXPECT_EQ(out.find("pathwaylayouet"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.pth"));
}

// Every file of the folder, by name, with its bytes.
std::map<std::string, std::string> snapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[entry.path().filename().string()] = contents(entry.path());
        }
    }
    return files;
}

// A FIFO at the output, or at its .cache side file, is refused and left as it is. In the second
// case the output is not created either.
TEST_F(BatchRun, OnlyRegularFilesAreReplaced) {
    // A FIFO at the output, or at one of its side files, stays as it is.
    ASSERT_EQ(::mkfifo((folder / "pipe.pth").c_str(), 0600), 0);
    sampleJob("pipe.pth");
    EXPECT_EQ(runQuietly(), batchFailed);
    EXPECT_EQ(std::filesystem::status(folder / "pipe.pth").type(),
              std::filesystem::file_type::fifo);

    ASSERT_EQ(::mkfifo((folder / "side.pth.cache").c_str(), 0600), 0);
    sampleJob("side.pth");
    EXPECT_EQ(runQuietly(), batchFailed);
    EXPECT_FALSE(std::filesystem::exists(folder / "side.pth"));
    EXPECT_EQ(std::filesystem::status(folder / "side.pth.cache").type(),
              std::filesystem::file_type::fifo);

    // A link to a device or to nothing is not written through.
    std::filesystem::create_symlink("/dev/null", folder / "null.pth");
    sampleJob("null.pth");
    EXPECT_EQ(runQuietly(), batchFailed);
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "null.pth"));
    std::filesystem::create_symlink(folder / "nowhere", folder / "dangling.pth");
    sampleJob("dangling.pth");
    EXPECT_EQ(runQuietly(), batchFailed);
    EXPECT_FALSE(std::filesystem::exists(folder / "nowhere"));

    // Nothing of the refused jobs is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().filename().string().find(".unfinished"), std::string::npos)
            << entry.path();
    }
}

// Each link stays a link while its target gets new contents. The last check reads the output
// through the link and through its target and compares the first 8 bytes.
TEST_F(BatchRun, LinksToRegularFilesAreWrittenThrough) {
    std::filesystem::create_directory(folder / "real");
    for (const char* name : {"out.pth", "out.pth.cache", "out_img.png"}) {
        { std::ofstream(folder / "real" / name) << "old"; }
        std::filesystem::create_symlink(folder / "real" / name, folder / name);
    }
    sampleJob("out.pth");
    ASSERT_EQ(runQuietly(), batchSucceeded);
    for (const char* name : {"out.pth", "out.pth.cache", "out_img.png"}) {
        EXPECT_TRUE(std::filesystem::is_symlink(folder / name)) << name;
        EXPECT_NE(contents(folder / "real" / name), "old") << name;
    }
    EXPECT_EQ(contents(folder / "out.pth").substr(0, 8),
              contents(folder / "real/out.pth").substr(0, 8));
}

// Skipped unless /dev/shm is a different, writable device. Afterwards the far folder must hold
// exactly its three files; it is removed at the end, because EXPECT failures do not stop the test.
TEST_F(BatchRun, LinksToAnotherFileSystemAreWrittenWhole) {
    struct stat here {
    }, there{};
    const std::filesystem::path shm = "/dev/shm";
    if (::stat(folder.c_str(), &here) != 0 || ::stat(shm.c_str(), &there) != 0 ||
        here.st_dev == there.st_dev || ::access(shm.c_str(), W_OK) != 0) {
        GTEST_SKIP() << "no second writable file system at /dev/shm";
    }
    const std::filesystem::path real = shm / ("corvidane_batch_" + std::to_string(::getpid()));
    std::filesystem::create_directories(real);
    for (const char* name : {"out.pth", "out.pth.cache", "out_img.png"}) {
        { std::ofstream(real / name) << "old"; }
        std::filesystem::create_symlink(real / name, folder / name);
    }
    sampleJob("out.pth");
    EXPECT_EQ(runQuietly(), batchSucceeded);
    for (const char* name : {"out.pth", "out.pth.cache", "out_img.png"}) {
        EXPECT_TRUE(std::filesystem::is_symlink(folder / name)) << name;
        EXPECT_NE(contents(real / name), "old") << name;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(real),
                            std::filesystem::directory_iterator()),
              3)
        << "no partial copy is left beside the files";
    std::filesystem::remove_all(real);
}

// A cache file that already holds an unknown entry is replaced, and the stale entry is gone.
TEST_F(BatchRun, StaleCacheEntriesAreNotCarriedOver) {
    { std::ofstream(folder / "out.pth.cache") << "exppos0\nSTALE\n(1, 2, 3)\n"; }
    sampleJob("out.pth");
    ASSERT_EQ(runQuietly(), batchSucceeded);
    EXPECT_EQ(contents(folder / "out.pth.cache").find("STALE"), std::string::npos);
}

// Runs the job in a child process whose files may not grow past `limit`
// bytes, as on a full disk; answers its exit code.
int runWithFileSizeLimit(const BatchInputs& inputs, rlim_t limit) {
    // The job runs in a child with its standard output sent to /dev/null.
    return runUnderFileSizeLimit(limit, [&] {
        std::freopen("/dev/null", "w", stdout);
        return runBatch(inputs);
    });
}

// Ends a job by `signal` during its layout; true when the layout was reached
// and the job ended by that signal.
bool killedDuringLayout(const BatchInputs& inputs, int signal = SIGKILL) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return false;
    }
    // The job traces unbuffered into a one-page pipe that is read in small
    // pieces: once the reading stops, it blocks within a few dozen passes, so
    // that it is still laying out when the signal comes, however slow this
    // side is.
    ::fcntl(fds[1], F_SETPIPE_SZ, 4096);
    // Flushed before fork, so text still buffered in this process is not written a second time by
    // the child.
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], STDOUT_FILENO);
        // Unbuffered, so each trace line reaches the pipe as soon as it is printed.
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        ::_exit(runBatch(inputs));
    }
    ::close(fds[1]);
    std::string seen;
    char buffer[64];
    bool reached = false;
    ssize_t n = 0;
    // Searches everything read so far, so a marker split across two 64-byte reads is still found.
    // The loop also stops at end of file.
    while (!reached && (n = ::read(fds[0], buffer, sizeof buffer)) > 0) {
        seen.append(buffer, static_cast<std::size_t>(n));
        reached = seen.find("pathwaylayouet 10\n") != std::string::npos;
    }
    ::kill(child, signal);
    // Closed only once the job is gone: a write to a pipe without a reader
    // would end it first, by SIGPIPE.
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(fds[0]);
    // True only if the marker was seen and the child died by this signal. For example, a child
    // that exited before the kill gives false.
    return reached && WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

// The first run's picture is over 4096 bytes, so a 4096-byte limit makes the second run fail. The
// snapshots prove that every earlier file is unchanged.
TEST_F(BatchRun, AFailedJobKeepsThePreviousOutputByteForByte) {
    sampleJob("out.pth");
    ASSERT_EQ(runQuietly(), batchSucceeded);
    const auto before = snapshot(folder);
    ASSERT_EQ(before.count("out_img.png"), 1u);
    ASSERT_GT(before.at("out_img.png").size(), 4096u);

    // The picture no longer fits: the job fails and every file stays.
    sampleJob("out.pth");
    EXPECT_EQ(runWithFileSizeLimit(inputs, 4096), batchFailed);
    EXPECT_EQ(snapshot(folder), before);

    // Updating a pathway in place, killed during the layout: the input stays whole.
    std::filesystem::copy_file(sample("egfr.pth"), folder / "in.pth");
    std::filesystem::copy_file(sample("egfr_background.png"), folder / "egfr_background.png");
    const auto input = snapshot(folder);
    sampleJob("in.pth");
    inputs.pathwayPath = (folder / "in.pth").string();
    EXPECT_TRUE(killedDuringLayout(inputs));
    EXPECT_EQ(snapshot(folder), input);
}

// Run once for SIGINT and once for SIGTERM. No ".unfinished-" entry may remain after either.
TEST_F(BatchRun, InterruptedJobLeavesNoUnfinishedFolder) {
    for (const int signal : {SIGINT, SIGTERM}) {
        sampleJob("out.pth");
        EXPECT_TRUE(killedDuringLayout(inputs, signal)) << signal;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            EXPECT_EQ(entry.path().filename().string().find(".unfinished-"), std::string::npos)
                << signal;
        }
    }
}

// A folder, a FIFO, two devices, a picture and a pathway file are each refused as experiment
// files, and the message names the path.
TEST_F(BatchRun, WhatIsNoExperimentFileEndsWithOneAndIsNamed) {
    const std::filesystem::path pipe = folder / "pipe.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& bad :
         {folder.string(), pipe.string(), std::string("/dev/null"), std::string("/dev/zero"),
          sample("egfr_background.png"), sample("egfr.pth")}) {
        sampleJob("out.pth");
        inputs.experimentFiles.push_back(bad);
        testing::internal::CaptureStderr();
        EXPECT_EQ(runQuietly(), batchBadInput) << bad;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("experiment file " + bad), std::string::npos) << said;
        EXPECT_FALSE(std::filesystem::exists(folder / "out.pth")) << bad;
    }
}

// A FIFO given as the pathway returns bad input instead of waiting on the pipe.
TEST_F(BatchRun, InputsThatAreNoRegularFilesDoNotHang) {
    const std::filesystem::path pipe = folder / "pipe.pth";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    sampleJob("out.pth");
    inputs.pathwayPath = pipe.string();
    EXPECT_EQ(runQuietly(), batchBadInput);

    // A data file that is a FIFO, or of random bytes, is unreadable.
    std::filesystem::remove(folder / "data");
    std::filesystem::create_directory(folder / "data");
    std::filesystem::copy_file(source("data/PROTEIN_INTERACTIONS.txt"),
                               folder / "data/PROTEIN_INTERACTIONS.txt");
    ASSERT_EQ(::mkfifo((folder / "data/PROTEIN_NOMENCLATURE.txt").c_str(), 0600), 0);
    sampleJob("out.pth");
    EXPECT_EQ(runQuietly(), batchFailed);

    std::filesystem::remove(folder / "data/PROTEIN_NOMENCLATURE.txt");
    {
        std::ofstream noise(folder / "data/PROTEIN_NOMENCLATURE.txt", std::ios::binary);
        // A fixed-seed linear congruential sequence, x = x * 1664525 + 1013904223 modulo 2^32. The
        // top byte of each step is written, giving the same 200,000 bytes on every run.
        std::uint32_t x = 12345;
        for (int i = 0; i < 200000; ++i) {
            x = x * 1664525u + 1013904223u;
            noise.put(static_cast<char>(x >> 24));
        }
    }
    sampleJob("out.pth");
    testing::internal::CaptureStderr();
    EXPECT_EQ(runQuietly(), batchFailed);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("PROTEIN_NOMENCLATURE.txt"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder / "out.pth"));
}

// Two seed lines are removed and two bad ones are put in their place: one without an identifier
// and one holding '|'. Each is reported, and the proteins are kept under placeholder identifiers
// _0 and _1.
TEST_F(BatchRun, SeedsWithoutAUsableIdentifierAreReportedAndKeptWithoutPartners) {
    std::string text = contents(sample("egfr.pth"));
    const std::string from = "NODE_TO_ID\n";
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    // 11 is the length of each removed line, for example 5 digits, '#', 4 letters and the line
    // break.
    text.replace(text.find("00005#GRB2\n"), 11, "");
    text.replace(text.find("00006#SOS1\n"), 11, "");
    // Inserted right after the NODE_TO_ID line, at the start of the seed block.
    text.insert(at + from.size(), "#GRB2\n00005|00006#SOS1\n");
    { std::ofstream(folder / "seeds.pth", std::ios::binary) << text; }

    sampleJob("out.pth");
    inputs.pathwayPath = (folder / "seeds.pth").string();
    testing::internal::CaptureStderr();
    ASSERT_EQ(runQuietly(), batchSucceeded);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("seed line '#GRB2' has no protein identifier"), std::string::npos) << said;
    EXPECT_NE(said.find("seed line '00005|00006#SOS1' holds '|'"), std::string::npos) << said;
    EXPECT_NE(said.find("the protein GRB2 has no identifier; it is kept as _"), std::string::npos)
        << said;
    const std::string out = contents(folder / "out.pth");
    EXPECT_NE(out.find("\n_0\n"), std::string::npos);
    EXPECT_NE(out.find("\n_1\n"), std::string::npos);
}

// Without the data folder the job fails. With both files present but empty, it fails the same way
// and still writes no output.
TEST_F(BatchRun, MissingHprdFilesEndWithTwo) {
    std::filesystem::remove(folder / "data");
    sampleJob("out.pth");
    EXPECT_EQ(runQuietly(), batchFailed);
    EXPECT_FALSE(std::filesystem::exists(folder / "out.pth"));

    // Present but empty files load nothing: the build refuses them too.
    std::filesystem::create_directory(folder / "data");
    { std::ofstream(folder / "data" / "PROTEIN_NOMENCLATURE.txt"); }
    { std::ofstream(folder / "data" / "PROTEIN_INTERACTIONS.txt"); }
    EXPECT_EQ(runQuietly(), batchFailed);
    EXPECT_FALSE(std::filesystem::exists(folder / "out.pth"));
}

// Trace lines must be numbered 0, 1, 2 … with no gap; `next` counts them, and there must be
// exactly 100.
TEST_F(BatchRun, TracesOneHundredPassesAndBuildsWithoutExperiments) {
    sampleJob("out.pth");
    inputs.experimentFiles.clear();
    std::string out;
    ASSERT_EQ(runQuietly(&out), batchSucceeded);

    std::istringstream lines(out);
    std::string line;
    int next = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("pathwaylayouet ", 0) == 0) {
            EXPECT_EQ(line, "pathwaylayouet " + std::to_string(next));
            ++next;
        }
    }
    EXPECT_EQ(next, 100);
    EXPECT_TRUE(std::filesystem::exists(folder / "out.pth"));
    EXPECT_TRUE(std::filesystem::exists(folder / "out.pth.cache"));
}

// A pathway painted on the sample picture with two protein regions and one
// seed entry, written to `path`.
void writePaintedPathway(const std::filesystem::path& path, const std::string& picture,
                         const std::string& base) {
    // Copies the first 33 lines of the base pathway and replaces fields 0, 2 and 30. The mask is 2
    // × 16 × 16 = 512 'p' characters.
    std::ifstream in(base);
    std::string line;
    Array<std::string> header;
    while (header.size() < 33 && std::getline(in, line)) {
        header.push_back(line);
    }
    ASSERT_EQ(header.size(), 33u);
    header[0] = "painted";
    header[2] = "1";  // created on an image
    header[30] = picture;
    const std::string mask(2 * 16 * 16, 'p');
    std::ofstream out(path);
    for (const std::string& h : header) {
        out << h << "\n";
    }
    out << "NODES\nENDNODES\nCONTROLPOINTS\nENDCONTROLPOINTS\nEDGES\nENDEDGES\nnone\n"
        << "NODE_TO_ID\n00001#EGFR\nEND_NODE_TO_ID\n"
        << "IMPROC\n512\n512\nIMPROCSEL\n"
        << "0 240 100 255 115 " << mask << "\n"
        << "0 240 300 255 315 " << mask << "\n"
        << "ENDIMPROC\nNODESTOSELECTIONS\nENDNODESTOSELECTIONS\n"
        << "EDGESTOSELECTIONS\nENDEDGESTOSELECTIONS\n";
}

// The second region would need the protein finder, and there is no window.
TEST_F(BatchRun, PaintedRegionWithoutSeedCountsAsCancelled) {
    // The region without a seed adds no label and no seed entry: the NODE_TO_ID block still holds
    // only the original line, and that identifier still appears in the output.
    writePaintedPathway(folder / "painted.pth", sample("egfr_background.png"), sample("egfr.pth"));
    sampleJob("out.pth");
    inputs.pathwayPath = (folder / "painted.pth").string();
    ASSERT_EQ(runQuietly(), batchSucceeded);

    std::ifstream written(folder / "out.pth");
    const std::string text((std::istreambuf_iterator<char>(written)),
                           std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("just_some_label"), std::string::npos);
    // The seed entry stays the only one: the cancelled region added none.
    const std::size_t from = text.find("NODE_TO_ID\n");
    const std::size_t to = text.find("END_NODE_TO_ID");
    ASSERT_NE(from, std::string::npos);
    EXPECT_EQ(text.substr(from, to - from), "NODE_TO_ID\n00001#EGFR\n");
    EXPECT_NE(text.find("\n00001\n"), std::string::npos);
}

// The read-back of the built pathway takes over the picture decoded from the
// base, whether the regions or the background asked for it first.
TEST_F(BatchRun, ThePictureIsDecodedOncePerJob) {
    // Tried with a plain base and a painted one. Each job decodes the picture exactly once and
    // writes it back byte for byte.
    const std::string original = contents(sample("egfr_background.png"));
    writePaintedPathway(folder / "painted.pth", sample("egfr_background.png"), sample("egfr.pth"));
    for (const std::string& base : {sample("egfr.pth"), (folder / "painted.pth").string()}) {
        SCOPED_TRACE(base);
        sampleJob("out.pth");
        inputs.pathwayPath = base;
        const long long before = Image::filesDecoded();
        ASSERT_EQ(runQuietly(), batchSucceeded);
        EXPECT_EQ(Image::filesDecoded() - before, 1);
        EXPECT_EQ(contents(folder / "out_img.png"), original);
    }
}

// The empty ODBC files, named through the environment, make the STRING source fail. The error
// mentions STRING, no output is written, and ScopedEnv restores both variables when the test ends.
TEST_F(BatchRun, StringSourceIsAskedAndItsFailureEndsWithTwo) {
    // An ODBC set-up without the data source "postgre", whatever the machine has.
    { std::ofstream(folder / "odbc.ini") << ""; }
    { std::ofstream(folder / "odbcinst.ini") << ""; }
    ScopedEnv ini("ODBCINI", (folder / "odbc.ini").string());
    ScopedEnv sysIni("ODBCSYSINI", folder.string());
    sampleJob("out.pth");
    inputs.configuration["datasource"] = "STRING";
    testing::internal::CaptureStderr();
    EXPECT_EQ(runQuietly(), batchFailed);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("STRING"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.pth"));
}

}  // namespace
