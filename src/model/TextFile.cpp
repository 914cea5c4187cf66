// Text file reader and writer.
#include "model/TextFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <QSaveFile>

#include "engine/RegularFile.h"
#include "model/TextConversions.h"
#include "model/Trace.h"

// Uses the shared size cap, so every reader here refuses files over maxTextFileBytes as well as
// ones that are not regular.
bool isRegularFile(const std::string& path, std::string* why) {
    return isRegularFileOfAtMost(path, maxTextFileBytes, why);
}

TextFileReader::~TextFileReader() {
    close();
}

bool TextFileReader::open(std::string fileName) {
    fileName_ = std::move(fileName);
    lineNumber_ = 0;
    // Resetting stream_ when the file is refused makes isOpen and atEnd answer as for a closed
    // file, so every read method then yields nothing; lineNumber_ is already 0 either way.
    if (!isRegularFile(fileName_)) {
        stream_.reset();
        return false;
    }
    // Binary mode: the CR of a CR LF line end is removed by hand on every platform.
    stream_ = std::make_unique<std::ifstream>(fileName_, std::ios::in | std::ios::binary);
    return stream_->is_open();
}

bool TextFileReader::isOpen() const {
    return stream_ && stream_->is_open();
}

bool TextFileReader::atEnd() const {
    // good() is false once eofbit, failbit or badbit is set, so reaching the end and a failed read
    // both stop reading.
    return !isOpen() || !stream_->good();
}

bool TextFileReader::readLine(std::string& out) {
    // The end shows only once a read has found nothing, as with a plain getline loop:
    // that is what gives a file ending in a line break its final empty line.
    if (atEnd()) {
        return false;
    }
    // For "a\n", the first call returns "a"; the second reads nothing, sets eof and fail, leaves
    // out empty and still returns true, which is the final empty line; the third sees atEnd. For
    // "a" without a break, getline sets eof while returning "a", so the next call ends.
    std::getline(*stream_, out);
    // Counts blank lines too, so the number matches the line's place in the file.
    ++lineNumber_;
    stripCarriageReturn(out);
    return true;
}

std::string TextFileReader::readLine() {
    std::string line;
    // Blank lines are consumed and counted; at the end lastLine_ keeps the last non-blank line.
    while (readLine(line)) {
        if (!isBlankLine(line)) {
            lastLine_ = line;
            return line;
        }
    }
    return "";
}

void TextFileReader::readAllLines(Array<std::string>& out) {
    std::string line;
    while (readLine(line)) {
        out.push_back(line);
    }
}

void TextFileReader::readTable(Array<Array<std::string>>& rows, const std::string& delimiter) {
    std::string line;
    while (readLine(line)) {
        // A file ending in a line break adds one last row, made from the empty line.
        rows.push_back(split(line, delimiter));
    }
    trace("done tabular\n");
}

void TextFileReader::close() {
    if (stream_ && stream_->is_open()) {
        stream_->close();
    }
}

TextFileWriter::~TextFileWriter() {
    close();
}

bool TextFileWriter::open(std::string fileName, bool append) {
    std::ios::openmode mode = std::ios::out | std::ios::binary;
    // Opening never both appends and truncates: an existing file either keeps its bytes or loses
    // them.
    mode |= append ? std::ios::app : std::ios::trunc;
    stream_ = std::make_unique<std::ofstream>(fileName, mode);
    return stream_->is_open();
}

bool TextFileWriter::isOpen() const {
    return stream_ && stream_->is_open();
}

bool TextFileWriter::writeLine(const std::string& line) {
    if (!isOpen() || !stream_->good()) {
        return false;
    }
    stream_->write(line.data(), static_cast<std::streamsize>(line.size()));
    stream_->put('\n');
    // Flushing each line lets the return value report this line's failure, at the cost of a system
    // call per line.
    stream_->flush();
    return stream_->good();
}

bool TextFileWriter::writeLines(const Array<std::string>& lines) {
    if (!isOpen()) {
        return false;
    }
    // One flush for the whole batch: flushing per line made large saves slow.
    for (const std::string& line : lines) {
        if (!stream_->good()) {
            return false;
        }
        stream_->write(line.data(), static_cast<std::streamsize>(line.size()));
        stream_->put('\n');
    }
    stream_->flush();
    return stream_->good();
}

void TextFileWriter::addLine(std::string_view line) {
    if (isOpen()) {
        // Failures are not checked here; they stay in the stream state and show when close() reads
        // fail().
        stream_->write(line.data(), static_cast<std::streamsize>(line.size()));
        stream_->put('\n');
    }
}

void TextFileWriter::addLine(std::string_view a, std::string_view b, std::string_view c) {
    if (isOpen()) {
        stream_->write(a.data(), static_cast<std::streamsize>(a.size()));
        stream_->write(b.data(), static_cast<std::streamsize>(b.size()));
        stream_->write(c.data(), static_cast<std::streamsize>(c.size()));
        stream_->put('\n');
    }
}

bool TextFileWriter::close() {
    if (!isOpen()) {
        return true;
    }
    stream_->close();
    // fail() is also true when badbit was set by an earlier unflushed write, so failures from
    // addLine surface here.
    return !stream_->fail();
}

bool commitWhole(QSaveFile& file) {
    // QSaveFile's own flush reports the failed last write, so it goes first.
    if (!file.flush() || file.error() != QFileDevice::NoError || !file.commit()) {
        file.cancelWriting();
        return false;
    }
    return true;
}

std::string writeTargetOf(const std::string& path, std::string& why) {
    namespace fs = std::filesystem;
    std::error_code error;
    // symlink_status looks at a link itself rather than its target. A missing path is tested
    // before error because it is a valid place for a new file.
    const fs::file_status own = fs::symlink_status(path, error);
    if (own.type() == fs::file_type::not_found) {
        return path;
    }
    if (error) {
        why = error.message();
        return "";
    }
    if (own.type() == fs::file_type::regular) {
        return path;
    }
    if (own.type() == fs::file_type::directory) {
        why = "it is a folder";
        return "";
    }
    if (own.type() == fs::file_type::symlink) {
        // canonical resolves every link in the chain; a dangling link fails here and falls to the
        // message below.
        const fs::path target = fs::canonical(path, error);
        if (!error && fs::is_regular_file(fs::status(target, error)) && !error) {
            return target.string();
        }
        why = "it is a symbolic link to something that is not a regular file";
        return "";
    }
    why = "it exists and is not a regular file";
    return "";
}

std::string writeFailureOf(const QFileDevice& file, int errnoAfter) {
    // QSaveFile reports a short write as "Unknown error", or not at all.
    const std::string own = file.errorString().toStdString();
    if (file.error() != QFileDevice::NoError && own != "Unknown error") {
        return own;
    }
    return errnoAfter != 0 ? std::strerror(errnoAfter) : "the write failed";
}

bool writeWhole(std::string_view bytes, const std::string& path, std::string* error) {
    std::string why;
    const std::string target = writeTargetOf(path, why);
    if (target.empty()) {
        if (error != nullptr) {
            *error = why;
        }
        return false;
    }
    QSaveFile file(QString::fromStdString(target));
    const auto size = static_cast<qint64>(bytes.size());
    // Cleared so that writeFailureOf sees only an errno set during this open, write or commit.
    errno = 0;
    // A short write counts as failure just as a failed open or commit does.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes.data(), size) == size &&
        commitWhole(file)) {
        return true;
    }
    if (error != nullptr) {
        *error = writeFailureOf(file, errno);
    }
    file.cancelWriting();
    return false;
}

bool clearForNewFile(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    // A missing path counts as cleared; any other error to read its status is a failure.
    if (error || status.type() == std::filesystem::file_type::not_found) {
        return !error || error == std::errc::no_such_file_or_directory;
    }
    return status.type() != std::filesystem::file_type::directory &&
           std::filesystem::remove(path, error);
}

bool replaceWhole(std::string_view bytes, const std::string& path, std::string* error) {
    if (!clearForNewFile(path)) {
        if (error != nullptr) {
            *error = "what stands under that name cannot be replaced";
        }
        return false;
    }
    // With the path cleared, writeTargetOf finds nothing there and writes at the path itself.
    return writeWhole(bytes, path, error);
}
