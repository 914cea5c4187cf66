// Tests of the name cache file and of its periodic saving.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "model/Cache.h"
#include "model/Cacher.h"
#include "support/FileSizeLimit.h"

namespace {

// Reads the whole file as bytes, so line ends come back unchanged; a file that cannot be opened
// reads as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets its own QTemporaryDir, which is removed with the fixture, so cache files never
// leak between tests.
class CacheTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const {
        return dir.path().toStdString() + "/" + name;
    }
    // The temporary stream is closed at the end of its statement, so the content is on disk before
    // the path is returned; binary mode keeps "\r\n" as written.
    std::string write(const std::string& name, const std::string& content) {
        std::ofstream(path(name), std::ios::binary) << content;
        return path(name);
    }
    QTemporaryDir dir;
};

}  // namespace

// A second insert on the same table and key replaces the value, so P1 ends as "second"; a failed
// lookup leaves its out-value untouched.
TEST_F(CacheTest, InsertLookupAndSaveRoundTrip) {
    const std::string file = path("p.pth.cache");
    {
        // The inner scope destroys the cache before the file is read.
        Cache c(file);
        EXPECT_FALSE(c.isChanged());
        std::string v = "untouched";
        EXPECT_FALSE(c.lookup("exppos0", "P1", v));
        EXPECT_EQ(v, "untouched");
        EXPECT_TRUE(c.insert("exppos0", "P1", "first"));
        EXPECT_TRUE(c.insert("names", "P2", "n2"));
        EXPECT_TRUE(c.insert("exppos0", "P1", "second"));
        EXPECT_TRUE(c.insert("exppos0", "P3", "x"));
        EXPECT_FALSE(c.lookup("names", "P1", v));
        EXPECT_TRUE(c.isChanged());
        EXPECT_TRUE(c.save());
        EXPECT_FALSE(c.isChanged());
    }
    // Tables in order of creation, keys in insertion order, one triple per key.
    EXPECT_EQ(readFile(file), "exppos0\nP1\nsecond\nexppos0\nP3\nx\nnames\nP2\nn2\n");
    Cache back(file);
    std::string v;
    ASSERT_TRUE(back.lookup("exppos0", "P1", v));
    EXPECT_EQ(v, "second");
    ASSERT_TRUE(back.lookup("names", "P2", v));
    EXPECT_EQ(v, "n2");
}

TEST_F(CacheTest, PartialAndEmptyTriplesAreDropped) {
    // The first three lines form one triple; the lone "d" has no key or value and is dropped.
    // Loading does not mark the cache changed.
    Cache partial(write("four.cache", "a\nb\nc\nd\n"));
    std::string v;
    EXPECT_TRUE(partial.lookup("a", "b", v));
    EXPECT_EQ(v, "c");
    EXPECT_FALSE(partial.lookup("d", "", v));
    EXPECT_FALSE(partial.isChanged());

    // The empty middle line makes its triple vanish; the next triple still reads.
    Cache empty(write("empty.cache", "t\n\nv\nt\nk\nv2\r\n"));
    // The trailing "\r" of "v2\r\n" is stripped, so the value compares equal to "v2".
    EXPECT_FALSE(empty.lookup("t", "", v));
    ASSERT_TRUE(empty.lookup("t", "k", v));
    EXPECT_EQ(v, "v2");

    // A missing file gives an empty cache rather than an error.
    Cache missing(path("none.cache"));
    EXPECT_FALSE(missing.lookup("t", "k", v));
}

TEST_F(CacheTest, EmptyValueIsLostOnReloadAndLineBreaksAreRefused) {
    const std::string file = path("v.cache");
    Cache c(file);
    // An empty value is accepted, but any part holding "\n" or "\r" makes insert fail and store
    // nothing.
    EXPECT_TRUE(c.insert("t", "k", ""));
    EXPECT_FALSE(c.insert("t", "a\nb", "v"));
    EXPECT_FALSE(c.insert("t", "k2", "v\r"));
    EXPECT_FALSE(c.insert("x\ny", "k", "v"));
    std::string v;
    EXPECT_FALSE(c.lookup("t", "a\nb", v));
    EXPECT_TRUE(c.save());
    // The empty value is saved as an empty third line, and reloading drops that triple.
    EXPECT_EQ(readFile(file), "t\nk\n\n");
    Cache back(file);
    EXPECT_FALSE(back.lookup("t", "k", v));
}

// The two trailing empty lines form an incomplete triple. It is dropped on load, but the file
// keeps it until a forced rewrite.
TEST_F(CacheTest, SaveWithoutChangeLeavesFileAlone) {
    const std::string file = write("keep.cache", "a\nb\nc\n\n\n");
    Cache c(file);
    EXPECT_TRUE(c.save());
    EXPECT_EQ(readFile(file), "a\nb\nc\n\n\n");
    c.markChanged();
    EXPECT_TRUE(c.save());
    EXPECT_EQ(readFile(file), "a\nb\nc\n");
}

TEST_F(CacheTest, UnwritableTargetKeepsCacheChangedAndOldFile) {
    const std::string blocked = path("no-such-dir/x.cache");
    Cache c(blocked);
    c.insert("t", "k", "v");
    // Each failure is said once, until a save succeeds or the file changes.
    auto saysOfFailures = [](const std::function<void()>& saves) {
        testing::internal::CaptureStderr();
        saves();
        const std::string said = testing::internal::GetCapturedStderr();
        int count = 0;
        for (size_t at = said.find("could not save"); at != std::string::npos;
             at = said.find("could not save", at + 1)) {
            ++count;
        }
        return count;
    };
    // Two failed saves to the same path print one message; saveAs to a different path prints a
    // second.
    EXPECT_EQ(saysOfFailures([&] {
                  EXPECT_FALSE(c.save());
                  EXPECT_FALSE(c.save());
                  EXPECT_FALSE(c.saveAs(path("other-missing-dir/x.cache")));
              }),
              2);
    EXPECT_TRUE(c.isChanged());
    // Creating the folder lets the next save succeed, which re-arms the message for the failure
    // after it.
    ASSERT_TRUE(QDir(dir.path()).mkdir("no-such-dir"));
    EXPECT_EQ(saysOfFailures([&] {
                  EXPECT_TRUE(c.save());
                  ASSERT_TRUE(QDir(dir.path() + "/no-such-dir").removeRecursively());
                  c.insert("t", "k", "w");
                  EXPECT_FALSE(c.save());
              }),
              1);

    // A read-only folder: the old file stays as it was.
    ASSERT_TRUE(QDir(dir.path()).mkdir("ro"));
    const std::string file = write("ro/y.cache", "a\nb\nc\n");
    QFile::setPermissions(dir.path() + "/ro", QFile::ReadOwner | QFile::ExeOwner);
    Cache r(file);
    r.insert("t", "k", "v");
    const bool saved = r.save();
    QFile::setPermissions(dir.path() + "/ro",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!saved) {  // running as root can write anyway
        EXPECT_TRUE(r.isChanged());
        EXPECT_EQ(readFile(file), "a\nb\nc\n");
    }
}

TEST_F(CacheTest, DiskFillingUpKeepsTheOldFile) {
    const std::string file = write("full.cache", "a\nb\nc\n");
    Cache c(file);
    // The 200-character key makes the saved file larger than the 100-byte limit set below.
    c.insert("table", std::string(200, 'k'), "v");
    // No file may grow beyond 100 bytes for a moment: the write is cut short
    // inside the buffer, where only a flush notices it.
    bool written = true;
    {
        const ScopedFileSizeLimit full(100);
        ASSERT_TRUE(full.active());
        written = c.save();
    }
    EXPECT_FALSE(written);
    EXPECT_TRUE(c.isChanged());
    EXPECT_EQ(readFile(file), "a\nb\nc\n");
}

TEST_F(CacheTest, CacherSavesOnItsTimer) {
    std::unique_ptr<QCoreApplication> app;
    int argc = 1;
    char name[] = "model_tests";
    char* argv[] = {name, nullptr};
    // Only one QCoreApplication may exist per process, so one is created only when none does; the
    // Cacher's timer fires only while events are processed.
    if (!QCoreApplication::instance()) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    const std::string file = path("timer.cache");
    Cacher cacher(file, 20);
    cacher.getCache().insert("t", "k", "v");
    QElapsedTimer clock;
    clock.start();
    // Events are pumped in slices of at most 10 ms until the timed save clears the changed flag,
    // giving up after 5 seconds.
    while (cacher.getCache().isChanged() && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_FALSE(cacher.getCache().isChanged());
    EXPECT_EQ(readFile(file), "t\nk\nv\n");
    EXPECT_TRUE(cacher.save2());
}
