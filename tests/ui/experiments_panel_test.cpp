// The clustering files and their answer as plain functions, and the
// experiments panel on the built sample pathway with the real k-means program.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBox>

#include "AnalyzeTabFixture.h"
#include "SamplePathway.h"
#include "model/ProteinGraph.h"
#include "model/TextConversions.h"
#include "model/Trace.h"
#include "pathway/ExploreEntity.h"
#include "scene/Glyph.h"
#include "ui/AnalyzeTabWidget.h"
#include "ui/ExperimentsPanel.h"
#include "ui/ProteinPage.h"
#include "ui/VisualsPage.h"

namespace {

const Vector3 kWhite(1, 1, 1);

// A stand-in clustering program written in the working folder.
QString script(const char* name, const std::string& body) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before its permissions are changed on the next line.
    std::ofstream(name) << "#!/bin/sh\n" << body;
    // Adds owner-execute to the existing permissions so the panel can start the file as a program.
    QFile::setPermissions(name, QFile::permissions(name) | QFileDevice::ExeOwner);
    // The panel is given the absolute path, so the script is found whatever folder the program is
    // started from.
    return QDir::current().absoluteFilePath(name);
}

// entryValues maps each colour to a signed value: blue counts negative, red positive, white counts
// as zero. It then scales the values into 0..1 between the lowest and highest value of that one
// entry.
TEST(ClusteringFiles, EntryValuesOnTheEntrysOwnScale) {
    // Blue 0.5 and red 0.8: low -0.5, high 0.8, range 1.3.
    EXPECT_EQ(clustering::entryValues({Vector3(0, 0, 0.5f), Vector3(0.8f, 0.8f, 0)}),
              (std::vector<double>{0.0, 1.0}));
    // Red shades all below 0.25, no blue: marked.
    EXPECT_EQ(clustering::entryValues({Vector3(0.1f, 0.1f, 0), Vector3(0.2f, 0.2f, 0)}),
              (std::vector<double>{100.0, 100.0}));
    // A missing value is no down-regulation: it sits at "no change".
    const std::vector<double> withGap =
        clustering::entryValues({Vector3(0, 0, 0.5f), kWhite, Vector3(0.5f, 0.5f, 0)});
    // The size is asserted first so that a wrong length stops the test before the indexing below.
    ASSERT_EQ(withGap.size(), 3u);
    EXPECT_DOUBLE_EQ(withGap[0], 0.0);
    // Blue 0.5 gives -0.5 and red 0.5 gives 0.5, a range of 1. The white gap at 0 becomes (0 +
    // 0.5) / 1 = 0.5.
    EXPECT_DOUBLE_EQ(withGap[1], 0.5);
    EXPECT_DOUBLE_EQ(withGap[2], 1.0);
    // With only red present the low end is the gap's own 0, so white maps to 0 / 0.9 = 0.
    EXPECT_EQ(clustering::entryValues({Vector3(0.9f, 0.9f, 0), kWhite})[1], 0.0);
    // Nothing measured: marked.
    EXPECT_EQ(clustering::entryValues({kWhite, kWhite}), (std::vector<double>{100.0, 100.0}));
}

// Each data line holds an entry's scaled values, each followed by one space. The third entry
// traces as blue 1 → -1, red 1 → 1, black 0 → range 2, giving 0, 1 and 0.5. dataText writes rows
// of different lengths as they are; the panel's own check for unequal counts is tested further
// down.
TEST(ClusteringFiles, ExactBytes) {
    EXPECT_EQ(clustering::dataText({{Vector3(0, 0, 0.5f), Vector3(0.8f, 0.8f, 0)},
                                    {Vector3(0.1f, 0.1f, 0), Vector3(0, 0, 0)},
                                    {Vector3(0, 0, 1), Vector3(1, 1, 0), Vector3(0, 0, 0)}}),
              "0. 1. \n100. 100. \n0. 1. 0.5 \n");
    // configText takes the dimension, the number of points and the number of centres, in that
    // order, and fills them into the fixed program settings.
    EXPECT_EQ(clustering::configText(3, 12, 4),
              "show_assignments yes\ndim 3\ndata_size 12\nread_data_pts clustering_data.in\n"
              "silent yes\nkcenters 4\nmax_tot_stage 2000 0 0 0\nmin_consec_rdl 0.01\n"
              "run_kmeans EZ-hybrid\n");
}

// regroup returns row indices with -1 as a separator before each cluster 0..k-1. Within a cluster,
// entries run in reverse store order.
TEST(ClusteringAnswer, RegroupingOrders) {
    // Clusters 1, 0, 1: separator, entry 2, separator, entry 3, entry 1, separator.
    EXPECT_EQ(clustering::regroup({1, 0, 1}, 3), (std::vector<int>{-1, 1, -1, 2, 0, -1}));
    // One cluster: the later entry above the earlier.
    EXPECT_EQ(clustering::regroup({0, 0, 0}, 1), (std::vector<int>{-1, 2, 1, 0}));
    // Clusters in reverse store order come out in cluster order.
    EXPECT_EQ(clustering::regroup({2, 1, 0}, 3), (std::vector<int>{-1, 2, -1, 1, -1, 0}));
    // An empty cluster keeps its separator; an entry of cluster -1 is left out.
    EXPECT_EQ(clustering::regroup({0, 2}, 3), (std::vector<int>{-1, 0, -1, -1, 1}));
    // With k = 2, entry 2 forms cluster 0 and entry 0 forms cluster 1. Entry 1, marked -1, appears
    // nowhere.
    EXPECT_EQ(clustering::regroup({1, -1, 0}, 2), (std::vector<int>{-1, 2, -1, 0}));
}

// readAssignments looks for the marker line, skips the two heading lines after it, and then takes
// the second field of each following line as the cluster of that line's entry. Its arguments are
// the output lines, the entry count, k, the result and the reason for a refusal.
TEST(ClusteringAnswer, ReadsTheBlockAndRefusesWhatDoesNotFit) {
    const std::vector<std::string> good = {
        "header",          "  (Cluster assignments:", "  Point  Centre",
        "  -----  ------", "    0  1  0.5",           "    1  0  0.1"};
    std::vector<int> clusters;
    std::string why;
    // Here there are two entries and k = 2. The third field, the distance, is not used.
    ASSERT_TRUE(clustering::readAssignments(good, 2, 2, clusters, why)) << why;
    EXPECT_EQ(clusters, (std::vector<int>{1, 0}));

    // The marker with a trailing space is not recognised, so the reader finds no assignments block
    // at all.
    EXPECT_FALSE(clustering::readAssignments({"  (Cluster assignments: ", "a", "b", "0 0"}, 1, 1,
                                             clusters, why));
    EXPECT_NE(why.find("no cluster assignments"), std::string::npos);
    // A line without a second field leaves its entry out.
    std::vector<std::string> short_ = good;
    // Entry 1's line now carries only its point number.
    short_.back() = "    1";
    ASSERT_TRUE(clustering::readAssignments(short_, 2, 2, clusters, why)) << why;
    // The entry without a cluster number gets -1, which regroup then leaves out.
    EXPECT_EQ(clusters, (std::vector<int>{1, -1}));
    // c = k, a negative number, a field that is no number.
    EXPECT_FALSE(clustering::readAssignments(good, 2, 1, clusters, why));
    // A negative number, letters and a fraction are each refused. Only whole numbers from 0 to k-1
    // are accepted.
    for (const char* line : {"    1  -1  0", "    1  x  0", "    1  1.5  0"}) {
        std::vector<std::string> bad = good;
        bad.back() = line;
        EXPECT_FALSE(clustering::readAssignments(bad, 2, 2, clusters, why)) << line;
    }
    // Fewer lines than entries.
    EXPECT_FALSE(clustering::readAssignments(good, 3, 2, clusters, why));
    EXPECT_NE(why.find("2 of the 3"), std::string::npos) << why;
}

// The fixture builds a panel on the sample pathway's context and reads the heatmap store directly
// to check what the panel lists.
class ExperimentsPanelTest : public SamplePageTest {
protected:
    void makePanel() {
        panel = new ExperimentsPanel(context);
        // Every panel starts with the k-means program the build provides, and a test replaces it
        // to simulate failures.
        panel->setClusteringProgram(CORVIDANE_KMEANS_PROGRAM);
    }
    void TearDown() override {
        // The panel is deleted before the base fixture's teardown. Deleting a null pointer does
        // nothing, which covers tests that never call makePanel.
        delete panel;
        SamplePageTest::TearDown();
    }
    // This dereferences heatmaps without a check, so it is only used when the sample has
    // experiments.
    const HeatmapSeries& store() { return *pathway()->graph().heatmaps; }
    QListWidget* currentList() { return panel->list(panel->tabs()->currentIndex()); }
    QStringList texts(QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // Each comparison adds 1 when the entry belongs to the named experiment.
    int entriesOf(const std::string& experiment) {
        int n = 0;
        for (int i = 0; i < store().entryCount(); ++i)
            n += store().experimentAt(i) == experiment;
        return n;
    }
    // This is the shape of every failed clustering: the last dialog was a warning, the recorded
    // calls are cleared for the next case, and the list is back in plain form. Plain form means no
    // separators, one row per entry of the current experiment, and rows in sorted order.
    void expectWarnedAndUnclustered(const char* what) {
        ASSERT_FALSE(dialogs->calls.empty()) << what;
        // rfind from position 0 only matches at the start, so this checks that the call begins
        // with "warning:".
        EXPECT_EQ(dialogs->calls.back().rfind("warning:", 0), 0u) << what;
        dialogs->calls.clear();
        QStringList sorted = texts(currentList());
        EXPECT_FALSE(sorted.contains(ExperimentsPanel::kSeparator)) << what;
        EXPECT_EQ(sorted.size(), entriesOf(panel->currentExperimentName())) << what;
        QStringList expected = sorted;
        expected.sort();
        EXPECT_EQ(sorted, expected) << what;
    }

    ExperimentsPanel* panel = nullptr;
};

TEST_F(ExperimentsPanelTest, OneTabPerExperimentWithItsEntries) {
    ASSERT_NE(pathway()->graph().heatmaps, nullptr);
    Array<std::string> names;
    store().experimentNames(names);
    ASSERT_GE(names.size(), 2u);
    makePanel();

    // A panel with experiments is capped at 300 pixels wide, whereas an empty one is capped at 10.
    EXPECT_EQ(panel->maximumWidth(), 300);
    ASSERT_EQ(panel->tabs()->count(), static_cast<int>(names.size()));
    // The last experiment's tab is the one selected at start.
    EXPECT_EQ(panel->tabs()->currentIndex(), panel->tabs()->count() - 1);
    for (int t = 0; t < panel->tabs()->count(); ++t) {
        EXPECT_EQ(panel->tabs()->tabText(t).toStdString(), names[t]);
        EXPECT_EQ(panel->list(t)->count(), entriesOf(names[t]));
    }
    EXPECT_EQ(panel->currentExperimentName(), names.back());

    // An entry's text, tool tip and colour strip.
    const int entry = [&] {
        // This finds the first entry in store order that belongs to the selected experiment.
        for (int i = 0; i < store().entryCount(); ++i) {
            if (store().experimentAt(i) == names.back())
                return i;
        }
        return -1;
    }();
    ASSERT_GE(entry, 0);
    // The row text is the protein's name, then " @ ", then the entry's detail up to its first
    // underscore.
    const std::string text = pathway()->graph().getProteinName(store().proteinAt(entry)) + " @ " +
                             beforeDelimiter(store().detailAt(entry), "_");
    const auto found = currentList()->findItems(QString::fromStdString(text), Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << text;
    // The tool tip repeats the row text and adds the entry's note on a second line.
    EXPECT_EQ(found[0]->toolTip().toStdString(), text + "\n" + store().noteAt(entry));
    // Drawn at the size shown: 5 pixels a value, as 25 x 50 scaled into 60 x 10.
    EXPECT_EQ(found[0]->icon().availableSizes().value(0),
              QSize(5 * static_cast<int>(store().coloursAt(entry).size()), 10));
}

TEST_F(ExperimentsPanelTest, AProteinTheFilterHidesIsListedByItsName) {
    ASSERT_TRUE(pathway()->graph().hasNode("00017"));
    const std::string name = pathway()->graph().getProteinName("00017");
    // The name must differ from the id, so the check below can tell a row labelled by name from
    // one labelled by id.
    ASSERT_NE(name, "00017");
    pathway()->graph().addTag("00017", "filter");
    // The "filter" tag hides the node in the graph, but its entries still belong in the list.
    ASSERT_FALSE(pathway()->graph().isNodeVisible("00017"));
    makePanel();
    const QString row = QString::fromStdString(name + " @ pS383");
    // -1 refills the list in plain form and 2 clusters it. The hidden protein must keep its named
    // row both ways.
    for (int k : {-1, 2}) {
        panel->cluster(k);
        const auto found = currentList()->findItems(row, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << k;
        EXPECT_TRUE(currentList()->findItems("00017", Qt::MatchStartsWith).isEmpty()) << k;
    }
}

TEST_F(ExperimentsPanelTest, ClustersTheCurrentExperimentWithTheProgram) {
    makePanel();
    const int n = currentList()->count();
    ASSERT_GE(n, 3);
    // Three clusters means three separators, so the list grows from n to n + 3 rows.
    panel->kBox()->setValue(3);
    QTest::mouseClick(panel->clusterButton(), Qt::LeftButton);
    // A run that succeeds leaves only the progress dialog in the record, with no warning.
    EXPECT_EQ(dialogs->calls, std::vector<std::string>{"progress:Clustering..."});

    const QStringList rows = texts(currentList());
    EXPECT_EQ(rows.size(), n + 3);
    EXPECT_EQ(rows.count(ExperimentsPanel::kSeparator), 3);
    EXPECT_EQ(rows.front(), ExperimentsPanel::kSeparator);
    // The files stay, with one data line per entry.
    std::ifstream data("clustering_data.in");
    // One line per entry shows that the data file holds every entry of the experiment.
    int lines = 0;
    for (std::string line; std::getline(data, line);)
        ++lines;
    EXPECT_EQ(lines, n);
    std::ifstream out("clustering.out");
    std::stringstream answer;
    answer << out.rdbuf();
    EXPECT_NE(answer.str().find("  (Cluster assignments:\n"), std::string::npos);

    // A separator is no protein: choosing or double-clicking it does nothing.
    currentList()->setCurrentRow(0);
    // Row 0 is always a separator after clustering, since regroup puts one before the first
    // cluster.
    panel->experimentDoubleClick(currentList()->item(0));
    EXPECT_FALSE(app().isExploring());
    // Refilling undoes the grouping.
    panel->cluster(-1);
    EXPECT_EQ(currentList()->count(), n);
}

TEST_F(ExperimentsPanelTest, EveryClusteringFailureIsToldAndLeavesTheListUnclustered) {
    makePanel();
    const int n = currentList()->count();
    // A k of 0 and a k above the entry count are both refused before any program runs.
    panel->cluster(0);
    expectWarnedAndUnclustered("k = 0");
    panel->cluster(n + 1);
    expectWarnedAndUnclustered("k > N");

    // This path names a file that does not exist, so the program cannot be started.
    panel->setClusteringProgram(QDir::current().absoluteFilePath("no-such-program"));
    panel->cluster(2);
    expectWarnedAndUnclustered("missing program");

    // The script exits normally but prints no marker, so there is no block to read.
    panel->setClusteringProgram(script("quiet.sh", "echo nothing here\n"));
    panel->cluster(2);
    expectWarnedAndUnclustered("no marker");

    // Every entry is placed in cluster 2, which is out of range when k = 2.
    std::string everyLine;
    for (int i = 0; i < n; ++i)
        everyLine += "echo '  " + std::to_string(i) + "  2  0.1'\n";
    panel->setClusteringProgram(
        script("toolarge.sh", "echo '  (Cluster assignments:'\necho h1\necho h2\n" + everyLine));
    panel->cluster(2);
    expectWarnedAndUnclustered("c = k");

    // A marker is printed but the exit status is 3, so the run counts as failed despite the
    // output.
    panel->setClusteringProgram(script("fails.sh", "echo '  (Cluster assignments:'\nexit 3\n"));
    panel->cluster(2);
    ASSERT_FALSE(dialogs->calls.empty());
    EXPECT_NE(dialogs->calls.back().find("exit status 3"), std::string::npos)
        << dialogs->calls.back();
    expectWarnedAndUnclustered("exit status");

    // Entries with different numbers of values cannot be points of one space.
    HeatmapSeries& series = *pathway()->graph().heatmaps;
    // The added entry has one colour, while the experiment's other entries have more.
    series.addEntry("", series.proteinAt(0), "extra", "", panel->currentExperimentName(), "",
                    HeatmapColours{Vector3(0, 0, 0)});
    // Refilling puts the new entry into the list, so the row count checked by
    // expectWarnedAndUnclustered includes it.
    panel->cluster(-1);
    // The real program is restored, so the failure can only come from the panel's check that all
    // entries have the same number of values.
    panel->setClusteringProgram(CORVIDANE_KMEANS_PROGRAM);
    panel->cluster(2);
    ASSERT_FALSE(dialogs->calls.empty());
    EXPECT_NE(dialogs->calls.back().find("same number of values"), std::string::npos);
    expectWarnedAndUnclustered("unequal colour counts");
}

TEST_F(ExperimentsPanelTest, AnEntryOfManyValuesGetsAStripOfTheShownSize) {
    // At 5 pixels a value this strip would be 500000 pixels wide.
    HeatmapColours many(100000, Vector3(0, 0, 1));
    many.front() = Vector3(1, 0, 0);
    many.back() = Vector3(0, 1, 0);
    // The index works out to 98322, short of the value 98333 that column 59 shows.
    many[99999 * 59 / 60 - 10] = Vector3(std::nanf(""), 2, -1);  // not drawn
    HeatmapSeries& series = *pathway()->graph().heatmaps;
    Array<std::string> names;
    series.experimentNames(names);
    series.addEntry("", series.proteinAt(0), "many", "", names.back(), "", many);
    makePanel();
    const auto found = currentList()->findItems("@ many", Qt::MatchEndsWith);
    ASSERT_EQ(found.size(), 1);
    const QIcon icon = found[0]->icon();
    // The icon has a single size of 60 x 10, whatever the entry's length.
    ASSERT_EQ(icon.availableSizes(), QList<QSize>{QSize(60, 10)});
    const QImage strip = icon.pixmap(QSize(60, 10)).toImage();
    // The first column shows the first value, which is red.
    EXPECT_EQ(strip.pixel(0, 9), qRgb(255, 0, 0));
    EXPECT_EQ(strip.pixel(30, 0), qRgb(0, 0, 255));
    // The last column is blue, not the green of the last value, because it shows value 98333.
    EXPECT_EQ(strip.pixel(59, 5), qRgb(0, 0, 255)) << "column 59 shows value 98333";
}

TEST_F(ExperimentsPanelTest, TheWindowLivesWhileTheProgramRunsAndCancelChangesNothing) {
    makePanel();
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    // The real program is run first, and its grouped list is the state that a cancelled run must
    // leave alone.
    panel->cluster(2);
    const QStringList grouped = texts(currentList());
    ASSERT_EQ(grouped.count(ExperimentsPanel::kSeparator), 2);

    // The real dialog, its Cancel clicked by a timer that fires while the
    // program sleeps: the event loop goes on.
    panel->setClusteringProgram(script("sleeps.sh", "exec sleep 30\n"));
    // With this flag the real QProgressDialog is shown rather than only recorded.
    dialogs->realProgress = true;
    int ticks = 0;
    QTimer ticker;
    // Ticks only arrive if the event loop keeps running during the wait. The fifth tick, about 100
    // ms in, presses Cancel.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (++ticks != 5)
            return;
        auto* progress = panel->findChild<QProgressDialog*>();
        ASSERT_NE(progress, nullptr);
        QPushButton* cancel = progress->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), "Cancel");
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    ticker.start(20);
    QElapsedTimer clock;
    clock.start();
    // The click returns only after the run has ended, either by Cancel or by the 30-second sleep.
    QTest::mouseClick(panel->clusterButton(), Qt::LeftButton);
    EXPECT_LT(clock.elapsed(), 20000) << "the program was not stopped";
    EXPECT_GE(ticks, 5) << "the event loop stood still";
    // After the cancel the dialog no longer exists as a child of the panel.
    EXPECT_EQ(panel->findChild<QProgressDialog*>(), nullptr);
    EXPECT_EQ(texts(currentList()), grouped);
    EXPECT_EQ(dialogs->calls.back(), "progress:Clustering...");

    // Past its time limit the program is stopped, the user told, the list kept.
    dialogs->realProgress = false;
    // The limit is in milliseconds: 200 is reported as 0.2 s in the warning.
    panel->setClusteringTimeLimit(200);
    panel->cluster(3);
    EXPECT_EQ(dialogs->calls.back(),
              "warning:Could not cluster \"" + panel->currentExperimentName() +
                  "\": the clustering program did not finish within 0.2 s; it was stopped.");
    EXPECT_EQ(texts(currentList()), grouped);
    // The flag stays false, so the recorded progress was not left open after the stop.
    EXPECT_FALSE(dialogs->cancelProgress) << "the progress stayed open";
}

TEST_F(ExperimentsPanelTest, ClusteringFilesAreWrittenAfreshAndShortLinesLeaveEntriesOut) {
    makePanel();
    const int n = currentList()->count();
    // FIFOs would block whoever opens them.
    for (const char* name : {"clustering_data.in", "clustering.out"}) {
        // If the panel opened these existing files instead of replacing them, it would block on
        // the FIFOs.
        ASSERT_EQ(::mkfifo(name, 0600), 0) << name;
    }
    // The first point line has no cluster field, so entry 0 gets -1 and is left out.
    std::string lines = "echo '  (Cluster assignments:'\necho h1\necho h2\necho '    0'\n";
    // All the other entries go to cluster 0, which matches k = 1.
    for (int i = 1; i < n; ++i)
        lines += "echo '  " + std::to_string(i) + "  0  0.1'\n";
    panel->setClusteringProgram(script("short.sh", lines));
    testing::internal::CaptureStdout();
    panel->cluster(1);
    // The trace is flushed before capture ends, so everything traced during the run appears in the
    // captured text.
    traceFlush();
    const std::string traced = testing::internal::GetCapturedStdout();
    EXPECT_EQ(dialogs->calls, std::vector<std::string>{"progress:Clustering..."});
    EXPECT_TRUE(std::filesystem::is_regular_file("clustering_data.in"));
    // One colour-count line per entry.
    const std::string dim = std::to_string(store().coloursAt(0).size()) + "\n";
    std::size_t counted = 0;
    for (std::size_t at = traced.find(dim); at != std::string::npos;
         at = traced.find(dim, at + 1)) {
        // A match counts only at the start of a line, so the count cannot come from the middle of
        // a longer number.
        counted += at == 0 || traced[at - 1] == '\n';
    }
    EXPECT_GE(counted, static_cast<std::size_t>(n));
    // n - 1 entries plus one separator gives n rows again.
    EXPECT_EQ(currentList()->count(), n) << "the first entry is left out, a separator added";
}

TEST_F(ExperimentsPanelTest, WithoutExperimentsThePanelStaysCollapsed) {
    // With the heatmap store gone, the panel has no experiments to show.
    pathway()->graph().heatmaps.reset();
    makePanel();
    EXPECT_EQ(panel->tabs()->count(), 0);
    EXPECT_EQ(panel->maximumWidth(), 10);
    EXPECT_EQ(panel->currentExperimentName(), "");
    panel->cluster(3);
    panel->cluster(-1);
    // With no experiment, clustering and refilling do nothing at all, not even warn.
    EXPECT_TRUE(dialogs->calls.empty());
}

}  // namespace

namespace {

// The panel and the Visuals page as the Analyze tab builds and removes them.
class AssembledPanelTest : public SamplePathwayTest {
protected:
    AnalyzeTabWidget& tab() { return *window->analyzeTab(); }
    void assemble() {
        // Capturing stdout keeps the page-building output out of the test log.
        testing::internal::CaptureStdout();
        tab().assemblePages();
        testing::internal::GetCapturedStdout();
        // The program is set only when assembling produced a panel.
        if (ExperimentsPanel* panel = tab().experimentsPanel()) {
            panel->setClusteringProgram(CORVIDANE_KMEANS_PROGRAM);
        }
    }
};

TEST_F(AssembledPanelTest, PlacedBetweenTheTabsAndTheViewAndRemovedWithThePages) {
    assemble();
    // Assembling twice must replace the pages rather than add a second panel.
    assemble();
    ExperimentsPanel* panel = tab().experimentsPanel();
    ASSERT_NE(panel, nullptr);
    // The splitter holds exactly three widgets, with the panel second, between the tabs and the
    // view.
    EXPECT_EQ(window->splitter()->count(), 3);
    EXPECT_EQ(window->splitter()->indexOf(panel), 1);
    ASSERT_NE(tab().visualsPage(), nullptr);
    // Visuals is the fourth tool box item, at index 3.
    EXPECT_EQ(tab().toolBox()->indexOf(tab().visualsPage()), 3);
    EXPECT_EQ(tab().toolBox()->itemText(3), "Visuals");
    EXPECT_EQ(app().currentTabName(), panel->currentExperimentName());

    // Starting the layout must show as the Visuals page's adjust button being checked.
    tab().setLayoutRunning(true);
    EXPECT_TRUE(tab().visualsPage()->adjustButton()->isChecked());
    panel->cluster(2);
    EXPECT_EQ(dialogs->calls, std::vector<std::string>{"progress:Clustering..."});

    // The pages may go while the program runs: the run ends quietly.
    panel->setClusteringProgram(script("sleeps.sh", "exec sleep 30\n"));
    testing::internal::CaptureStdout();
    // After 100 ms, while the sleep is running, the pages and panel are torn down from inside the
    // event loop.
    QTimer::singleShot(100, [&] { tab().resetForPathway(); });
    QElapsedTimer clock;
    clock.start();
    panel->cluster(2);
    testing::internal::GetCapturedStdout();
    // Under 10 seconds against a 30-second sleep shows that the program was stopped when the panel
    // went.
    EXPECT_LT(clock.elapsed(), 10000) << "the program outlived the panel";
    EXPECT_EQ(tab().experimentsPanel(), nullptr);
    EXPECT_EQ(window->splitter()->count(), 2);
    EXPECT_EQ(app().pathway(), nullptr);
}

using PanelOfTheTab = WithAnalyzeTab<SamplePageTest>;

TEST_F(PanelOfTheTab, DoubleClickExploresAndATabChangeRefreshesTheView) {
    ExperimentsPanel* panel = tab->experimentsPanel();
    ASSERT_NE(panel, nullptr);
    QListWidget* list = panel->list(panel->tabs()->currentIndex());
    ASSERT_GT(list->count(), 1);

    QListWidgetItem* first = list->item(0);
    // The protein is the part of the row text before " @ ".
    const QString protein = first->text().section(" @ ", 0, 0);
    // Selecting a row selects the same protein on the protein page.
    list->setCurrentRow(0);
    ASSERT_NE(tab->proteinPage()->list()->currentItem(), nullptr);
    EXPECT_EQ(tab->proteinPage()->list()->currentItem()->text(), protein);

    testing::internal::CaptureStdout();
    panel->experimentDoubleClick(first);
    const bool opened = exploring();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(opened);
    EXPECT_EQ(tab->proteinPage()->list()->currentItem()->text(), protein);

    // The plane takes the transparency at once while the view is open.
    tab->visualsPage()->explorePlaneAlphaSlider()->setValue(40);
    EXPECT_FLOAT_EQ(app().exploreView()->getColor().a, 0.4f);

    // Another tab: the open view now shows that experiment.
    testing::internal::CaptureStdout();
    panel->tabs()->setCurrentIndex(0);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(app().isExploring());
    EXPECT_EQ(app().currentTabName(), panel->tabs()->tabText(0).toStdString());
    int heatmapFactories = 0;
    // Every heatmap glyph factory of the open view must now draw the experiment of tab 0.
    for (GlyphFactory* factory : app().exploreView()->glyphFactories) {
        if (factory->name != "HeatmapGlyph")
            continue;
        ++heatmapFactories;
        EXPECT_EQ(static_cast<HeatmapGlyphFactory*>(factory)->experiment,
                  panel->tabs()->tabText(0).toStdString());
    }
    EXPECT_GT(heatmapFactories, 0);

    // Double-clicking another entry leaves the view and explores from the pathway.
    QListWidget* other = panel->list(0);
    // The last row of the first tab is a different entry from the one being explored.
    QListWidgetItem* last = other->item(other->count() - 1);
    testing::internal::CaptureStdout();
    panel->experimentDoubleClick(last);
    const bool reopened = exploring();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(reopened);
    EXPECT_EQ(tab->proteinPage()->list()->currentItem()->text(), last->text().section(" @ ", 0, 0));
}

}  // namespace
