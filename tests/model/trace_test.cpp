// The trace on standard output: each line is written when it is traced, a
// burst's lines when the burst ends, and a message on standard error comes
// after every trace line written before it, also when both share one file.
#include "model/Trace.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Standard output and error sent to one temporary file while it lives.
class BothToAFile {
public:
    BothToAFile() {
        file_ = ::mkstemp(path_);
        std::fflush(stdout);
        std::fflush(stderr);
        savedOut_ = ::dup(STDOUT_FILENO);
        savedErr_ = ::dup(STDERR_FILENO);
        ::dup2(file_, STDOUT_FILENO);
        ::dup2(file_, STDERR_FILENO);
    }
    ~BothToAFile() {
        traceFlush();
        ::dup2(savedOut_, STDOUT_FILENO);
        ::dup2(savedErr_, STDERR_FILENO);
        ::close(savedOut_);
        ::close(savedErr_);
        ::close(file_);
        ::unlink(path_);
    }
    bool ok() const { return file_ >= 0; }
    // What has reached the file, without flushing anything.
    std::string written() const {
        std::stringstream text;
        text << std::ifstream(path_).rdbuf();
        return text.str();
    }

private:
    char path_[32] = "/tmp/corvidane_trace_XXXXXX";
    int file_ = -1;
    int savedOut_ = -1;
    int savedErr_ = -1;
};

TEST(TraceTest, LinesAreWrittenWhenTracedAndABurstsWhenItEnds) {
    BothToAFile file;
    ASSERT_TRUE(file.ok());
    trace("first %d\n", 1);
    EXPECT_EQ(file.written(), "first 1\n");
    traceLine("second");
    EXPECT_EQ(file.written(), "first 1\nsecond\n");
    {
        const TraceBurst burst;
        const TraceBurst inner;
        traceText("third\n");
        trace("fourth\n");
    }
    EXPECT_EQ(file.written(), "first 1\nsecond\nthird\nfourth\n");
}

TEST(TraceTest, StandardErrorFollowsTheLinesTracedBeforeIt) {
    BothToAFile file;
    ASSERT_TRUE(file.ok());
    const TraceBurst burst;
    trace("first %d\n", 1);
    traceText("second\n");
    std::fprintf(stderr, "error\n");
    trace("third\n");
    traceFlush();
    EXPECT_EQ(file.written(), "first 1\nsecond\nerror\nthird\n");
}

}  // namespace
