// The batch job: experiment files, a network build into the -p pathway, 100
// layout passes and the -o pathway with its .cache file.
#include "app/Batch.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <type_traits>
#include <utility>

#include <QFile>
#include <QSaveFile>

#include "app/App.h"
#include "app/GraphBuilderParameters.h"
#include "datasources/HPRDDataSource.h"
#include "datasources/StringDataSource.h"
#include "model/Cache.h"
#include "model/HeatmapSeries.h"
#include "model/ProteinGraph.h"
#include "model/TextConversions.h"
#include "model/TextFile.h"
#include "model/Trace.h"
#include "pathway/PathwayFile.h"
#include "pathway/PathwayLayoutEntity.h"
#include "pathway/PathwayLayouter.h"

namespace {

constexpr const char* nomenclatureFile = "./data/PROTEIN_NOMENCLATURE.txt";
constexpr const char* interactionFile = "./data/PROTEIN_INTERACTIONS.txt";
constexpr int layoutPasses = 100;

void failure(const char* format, const std::string& what, const std::string& why) {
    std::fprintf(stderr, "corvidane: ");
    std::fprintf(stderr, format, what.c_str(), why.c_str());
    std::fprintf(stderr, "\n");
}

// Why a file cannot be read; "" when it can be opened. Opening is tried only on
// a regular file: a FIFO would block the job until someone writes to it.
std::string unreadableReason(const std::string& path) {
    std::string why;
    if (!isRegularFile(path, &why)) {
        return why;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::strerror(errno);
    }
    std::fclose(file);
    return "";
}

// The folder an output file goes to must exist before hours of building.
std::string unwritableFolderReason(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    std::error_code error;
    if (!std::filesystem::exists(folder, error)) {
        return "the folder " + folder.string() + " does not exist";
    }
    if (!std::filesystem::is_directory(folder, error)) {
        return folder.string() + " is not a folder";
    }
    return "";
}

// The staging folder a signal handler removes: its path and an open handle,
// kept where the handler reaches them without allocating.
char stagingPath[4096];
volatile sig_atomic_t stagingFd = -1;

// Removes what the folder holds, then the folder, with calls safe in a
// signal handler: the entries are read straight from the open handle.
void removeStagingNow() {
    const int fd = stagingFd;
    if (fd < 0) {
        return;
    }
    alignas(8) char entries[4096];
    for (int round = 0; round < 64; ++round) {
        ::lseek(fd, 0, SEEK_SET);
        const long got = ::syscall(SYS_getdents64, fd, entries, sizeof entries);
        bool removed = false;
        for (long at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) {
                removed = ::unlinkat(fd, name, 0) == 0 || removed;
            }
            at += entry->d_reclen;
        }
        if (!removed) {
            break;
        }
    }
    ::rmdir(stagingPath);
}

extern "C" void onStopSignal(int signalNumber) {
    removeStagingNow();
    // Ends the way the signal would have ended it.
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

}  // namespace

StagingFolder::~StagingFolder() {
    if (path_.empty()) {
        return;
    }
    for (const auto& [signalNumber, previous] : previousHandlers_) {
        ::sigaction(signalNumber, &previous, nullptr);
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    stagingFd = -1;
    ::close(fd_);
}

bool StagingFolder::create(const std::string& outputPath) {
    std::filesystem::path folder = std::filesystem::path(outputPath).parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    std::string pattern = (folder / ("." + std::filesystem::path(outputPath).filename().string() +
                                     ".unfinished-XXXXXX"))
                              .string();
    if (pattern.size() >= sizeof stagingPath || ::mkdtemp(pattern.data()) == nullptr) {
        return false;
    }
    path_ = pattern;
    // Ctrl-C, SIGTERM or a closed terminal would otherwise leave the folder behind.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0) {
        std::memcpy(stagingPath, path_.c_str(), path_.size() + 1);
        stagingFd = fd_;
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction previous {};
            if (::sigaction(signalNumber, &action, &previous) == 0) {
                previousHandlers_.emplace_back(signalNumber, previous);
            }
        }
    }
    return true;
}

std::string StagingFolder::at(const std::string& fileName) const {
    return (std::filesystem::path(path_) / fileName).string();
}

namespace {

// Moves a finished file over its destination in one step. A destination on
// another file system (through a link) is written as a QSaveFile, which
// renames its complete copy into place, so even then no reader sees half a file.
bool replaceWith(const std::string& staged, const std::string& destination, std::string& why) {
    std::error_code error;
    std::filesystem::rename(staged, destination, error);
    if (!error) {
        return true;
    }
    if (error != std::errc::cross_device_link) {
        why = error.message();
        return false;
    }
    QFile source(QString::fromStdString(staged));
    QSaveFile copy(QString::fromStdString(destination));
    if (!source.open(QIODevice::ReadOnly)) {
        why = source.errorString().toStdString();
        return false;
    }
    if (!copy.open(QIODevice::WriteOnly)) {
        why = copy.errorString().toStdString();
        return false;
    }
    while (!source.atEnd()) {
        const QByteArray block = source.read(1 << 20);
        errno = 0;
        if (block.isEmpty() || copy.write(block) != block.size()) {
            why =
                block.isEmpty() ? source.errorString().toStdString() : writeFailureOf(copy, errno);
            copy.cancelWriting();
            return false;
        }
    }
    errno = 0;
    if (!commitWhole(copy)) {
        why = writeFailureOf(copy, errno);
        return false;
    }
    return true;
}

std::string valueOf(const Table<std::string, std::string>& table, const std::string& key) {
    auto found = table.find(key);
    return found == table.end() ? std::string() : found->second;
}

void settingNote(const std::string& key, const std::string& value, const std::string& problem,
                 const std::string& used) {
    std::fprintf(stderr, "corvidane: configuration %s = '%s' %s; using %s\n", key.c_str(),
                 value.c_str(), problem.c_str(), used.c_str());
}

void settingRefused(const std::string& key, const std::string& value, const std::string& problem) {
    std::fprintf(stderr, "corvidane: configuration %s = '%s' %s; nothing is built\n", key.c_str(),
                 value.c_str(), problem.c_str());
}

// Decimal digits after an optional sign, of any length.
bool isWholeNumber(const std::string& text) {
    const std::size_t digits = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    return text.size() > digits &&
           std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digits), text.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal number, fixed or with an exponent, read without the C locale; one
// beyond the range of a double still is one, "nan" and "inf" are not.
bool isDecimalNumber(const std::string& text) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-') {
            return false;
        }
    }
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    return first != last && end == last &&
           (error == std::errc::result_out_of_range ||
            (error == std::errc() && std::isfinite(value)));
}

// A number in decimal with an optional sign and nothing else, read without
// the C locale; a decimal one must be finite.
template <class T>
std::optional<T> exactNumber(const std::string& text) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') {
        ++first;
    }
    T value{};
    const auto [end, error] = std::from_chars(first, last, value);
    if (first == last || error != std::errc() || end != last) {
        return std::nullopt;
    }
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
    }
    return value;
}

}  // namespace

int readFilterKey(const Table<std::string, std::string>& configuration, const std::string& key) {
    auto found = configuration.find(key);
    if (found == configuration.end()) {
        return -1;
    }
    if (found->second.empty()) {
        // An empty value is the file's way of saying "off".
        return -1;
    }
    const std::optional<long long> value = exactNumber<long long>(found->second);
    if (!value || *value < 0) {
        settingNote(key, found->second, "is not a whole number of at least 0", "-1 (off)");
        return -1;
    }
    if (*value == 0 && found->second != "0") {
        // Only a plain "0" turns a filter on at 0.
        settingNote(key, found->second, "reads as 0 without being \"0\"", "-1 (off)");
        return -1;
    }
    if (*value > maxFilterValue) {
        settingNote(key, found->second, "is beyond " + std::to_string(maxFilterValue),
                    std::to_string(maxFilterValue));
        return maxFilterValue;
    }
    return static_cast<int>(*value);
}

std::optional<BatchSettings> readBatchSettings(
    const Table<std::string, std::string>& configuration) {
    BatchSettings settings;
    const std::string source = valueOf(configuration, "datasource");
    settings.useString = toLower(source) == "string";
    if (!settings.useString && configuration.count("datasource") != 0 &&
        toLower(source) != "hprd") {
        settingNote("datasource", source, "names no known data source", "the HPRD files");
    }
    // An empty value leaves the build's own default; any other is handed on as
    // it stands, but only when it is a number: the build would read another
    // text as some number the user never asked for.
    if (auto levels = configuration.find("levels");
        levels != configuration.end() && !levels->second.empty()) {
        if (!isWholeNumber(levels->second)) {
            settingRefused("levels", levels->second, "is not a whole number");
            return std::nullopt;
        }
        settings.levels = levels->second;
    }
    if (auto conf = configuration.find("conf");
        conf != configuration.end() && !conf->second.empty()) {
        if (!isDecimalNumber(conf->second)) {
            settingRefused("conf", conf->second, "is not a number");
            return std::nullopt;
        }
        settings.conf = conf->second;
    }
    settings.species = valueOf(configuration, "species");
    auto entire = configuration.find("entire");
    settings.entire = entire == configuration.end() || entire->second != "false";
    if (entire != configuration.end() && entire->second != "false" && entire->second != "true") {
        settingNote("entire", entire->second, "is neither true nor false", "true");
    }
    settings.filterConnectivity = readFilterKey(configuration, "filterConnectivity");
    settings.filterPaths = readFilterKey(configuration, "filterPaths");
    return settings;
}

namespace {

// One job from its checks to its outputs in place, step by step; a step
// answers batchSucceeded to go on, else the job's exit code.
class BatchJob {
public:
    explicit BatchJob(const BatchInputs& inputs)
        : inputs_(inputs),
          outputPath_(inputs.outputPath),
          basePath_(inputs.pathwayPath),
          outputName_(std::filesystem::path(outputPath_).filename().string()) {}

    // Settings first: a job stops before it builds anything on a value it cannot use.
    int readSettings() {
        const std::optional<BatchSettings> read = readBatchSettings(inputs_.configuration);
        if (!read) {
            return batchBadInput;
        }
        settings_ = *read;
        return batchSucceeded;
    }

    // The output is checked before anything is built: a job must not run for
    // nothing, nor replace what is not a regular file.
    int checkOutput() {
        std::string why;
        outputDestination_ = writeTargetOf(outputPath_, why);
        if (outputDestination_.empty()) {
            failure("cannot write the output pathway %s: %s", outputPath_, why);
            return batchFailed;
        }
        if (std::string folderWhy = unwritableFolderReason(outputPath_); !folderWhy.empty()) {
            failure("cannot write the output pathway %s: %s", outputPath_, folderWhy);
            return batchFailed;
        }
        return batchSucceeded;
    }

    int loadExperiments() {
        experiments_ = ensureExperimentCache();
        for (const std::string& file : inputs_.experimentFiles) {
            if (!experiments_->loadExperimentFile(file)) {
                std::string reason = unreadableReason(file);
                failure("cannot read the experiment file %s: %s", file,
                        reason.empty() ? "it is not an experiment file" : reason);
                return batchBadInput;
            }
        }
        return batchSucceeded;
    }

    int createApp() {
        app_ = std::make_unique<App>();
        if (!readConfigFile("config.txt", app_->configuration())) {
            // The batch job uses none of its keys, so a broken file does not stop it.
            std::fprintf(stderr,
                         "corvidane: config.txt is malformed; its later entries are ignored\n");
        }
        return batchSucceeded;
    }

    // The -p pathway becomes the base of the one built in the staging folder.
    int createPathway() {
        if (!staging_.create(outputPath_)) {
            failure("cannot write the output pathway %s: %s", outputPath_, std::strerror(errno));
            return batchFailed;
        }
        stagedPath_ = staging_.at(outputName_);

        if (!app_->createPathwayFromExisting(stagedPath_, basePath_)) {
            std::string reason = unreadableReason(basePath_);
            failure("cannot use %s as the pathway to update: %s", basePath_,
                    reason.empty() ? "it is not a pathway file" : reason);
            return batchBadInput;
        }
        return batchSucceeded;
    }

    // Every side file follows the pathway's own rule for what may be replaced.
    int checkSideFiles() {
        Array<std::string> names{outputName_ + ".cache"};
        const std::string& imageName = app_->pathway()->imageName();
        if (!imageName.empty()) {
            names.push_back(pictureCopyNameOf(outputName_, imageName));
        }
        const std::filesystem::path folder = std::filesystem::path(outputPath_).parent_path();
        for (const std::string& name : names) {
            const std::string path = (folder / name).string();
            std::string why;
            const std::string destination = writeTargetOf(path, why);
            if (destination.empty()) {
                failure("cannot write %s: %s", path, why);
                return batchFailed;
            }
            sideFiles_.emplace_back(name, destination);
        }
        return batchSucceeded;
    }

    int chooseDataSource() {
        std::unique_ptr<DataSource> source;
        std::string sourceName;
        if (settings_.useString) {
            source = std::make_unique<StringDataSource>("postgre");
            sourceName = "String";
        } else {
            for (const char* file : {nomenclatureFile, interactionFile}) {
                if (std::string reason = unreadableReason(file); !reason.empty()) {
                    failure("cannot read the HPRD file %s: %s", file, reason);
                    return batchFailed;
                }
            }
            auto hprd =
                std::make_unique<HPRDDataSource>(nomenclatureFile, interactionFile, "", nullptr);
            if (const std::string unusable = hprd->unusableFile(); !unusable.empty()) {
                failure("cannot read the HPRD file %s: %s", unusable,
                        "nothing in it could be read");
                return batchFailed;
            }
            source = std::move(hprd);
            sourceName = "HPRD";
        }
        app_->pathway()->setDataSourceName(sourceName);
        app_->pathway()->graph().source = std::move(source);
        return batchSucceeded;
    }

    int assignSelectionProteins() {
        app_->assignSelectionProteins();
        return batchSucceeded;
    }

    int readSeedTable() {
        for (const std::string& entry : app_->pathway()->nodeToIdLines()) {
            const std::string id = beforeDelimiter(entry, "#");
            // An empty identifier would become a made-up protein, and "|" is what
            // joins the two names of an interaction.
            if (id.empty() || id.find('|') != std::string::npos) {
                std::fprintf(
                    stderr, "corvidane: %s: seed line '%s' %s; it is left out\n", basePath_.c_str(),
                    entry.c_str(),
                    id.empty() ? "has no protein identifier" : "holds '|' in its identifier");
                continue;
            }
            parameters_.seeds[afterDelimiter(entry, "#")] = id;
        }
        return batchSucceeded;
    }

    int buildNetwork() {
        parameters_.levels = settings_.levels;
        parameters_.conf = settings_.conf;
        parameters_.path = app_->pathwayPath();
        parameters_.species = settings_.species;
        parameters_.experiments = experiments_;
        parameters_.entire = settings_.entire;
        parameters_.filterConnectivity = settings_.filterConnectivity;
        parameters_.filterPaths = settings_.filterPaths;
        if (!app_->buildgraph(parameters_)) {
            // The build said why.
            return batchFailed;
        }
        return batchSucceeded;
    }

    // The staging folder is the job's own, so the picture copy the build's
    // save just made there still holds the pixels decoded from the base.
    int reloadBuiltPathway() {
        if (!app_->reloadPathway(stagedPath_)) {
            failure("cannot read back the built pathway %s: %s", outputPath_, "see above");
            return batchFailed;
        }
        return batchSucceeded;
    }

    // Passes run here, on this thread; the layouter's own thread never starts.
    int layOut() {
        PathwayLayoutEntity& pathway = *app_->pathway();
        PathwayLayouter layouter(&pathway);
        layouter.step = 1.0;
        LayoutForces forces = pathway.layoutForces();
        forces.springForce *= 0.25;
        forces.edgeLength *= 0.25;
        forces.repulsiveForce *= 0.25;
        pathway.setLayoutForces(forces);
        for (int i = 0; i < layoutPasses; ++i) {
            trace("pathwaylayouet %d\n", i);
            layouter.layoutPass();
        }
        return batchSucceeded;
    }

    int savePathway() {
        PathwayLayoutEntity& pathway = *app_->pathway();
        pathway.storePositions();
        if (!pathway.savePathway(stagedPath_)) {
            failure("cannot write the output pathway %s: %s", outputPath_, "see above");
            return batchFailed;
        }
        return batchSucceeded;
    }

    // Made in the staging folder, so it starts empty: entries of an earlier
    // job at the output path belong to another layout.
    int saveNeighbourhoodPositions() {
        Cache cache(stagedPath_ + ".cache");
        app_->pathway()->cacheNeighbourhoodPositions(&cache);
        // Written even without hubs, so the pathway always has its side file.
        cache.markChanged();
        errno = 0;
        if (!cache.save()) {
            const std::string reason = errno != 0 ? std::strerror(errno) : "the write failed";
            failure("cannot write %s: %s", outputPath_ + ".cache", reason);
            return batchFailed;
        }
        return batchSucceeded;
    }

    // Side files first: a pathway in place never names a picture that is not.
    int closeAndReplaceOutputs() {
        app_->close();
        std::string why;
        for (const auto& [name, destination] : sideFiles_) {
            std::error_code error;
            const std::string staged = staging_.at(name);
            if (!std::filesystem::exists(staged, error)) {
                continue;
            }
            if (!replaceWith(staged, destination, why)) {
                failure("cannot write %s: %s", destination, why);
                return batchFailed;
            }
        }
        if (!replaceWith(stagedPath_, outputDestination_, why)) {
            failure("cannot write the output pathway %s: %s", outputPath_, why);
            return batchFailed;
        }
        return batchSucceeded;
    }

private:
    const BatchInputs& inputs_;
    const std::string& outputPath_;
    const std::string& basePath_;
    const std::string outputName_;
    BatchSettings settings_;
    std::string outputDestination_;
    HeatmapSeries* experiments_ = nullptr;
    // Goes after the staging folder, as it was made before it.
    std::unique_ptr<App> app_;
    StagingFolder staging_;
    std::string stagedPath_;
    Array<std::pair<std::string, std::string>> sideFiles_;  // name, destination
    GraphBuilderParameters parameters_;
};

}  // namespace

int runBatch(const BatchInputs& inputs) {
    BatchJob job(inputs);
    for (int (BatchJob::*step)() :
         {&BatchJob::readSettings, &BatchJob::checkOutput, &BatchJob::loadExperiments,
          &BatchJob::createApp, &BatchJob::createPathway, &BatchJob::checkSideFiles,
          &BatchJob::chooseDataSource, &BatchJob::assignSelectionProteins, &BatchJob::readSeedTable,
          &BatchJob::buildNetwork, &BatchJob::reloadBuiltPathway, &BatchJob::layOut,
          &BatchJob::savePathway, &BatchJob::saveNeighbourhoodPositions,
          &BatchJob::closeAndReplaceOutputs}) {
        if (const int code = (job.*step)(); code != batchSucceeded) {
            return code;
        }
    }
    return batchSucceeded;
}
