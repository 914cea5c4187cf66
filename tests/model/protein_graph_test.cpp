// The protein graph: network build from a source, importance, distances, names,
// positions, exploration scores, heatmap texts and its file section.
#include "model/ProteinGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <string>

#include <unistd.h>

#include "model/FakeDataSource.h"
#include "model/TextFile.h"

namespace {

// Collects every node through getNodes, so a test can compare the whole list in a single
// expectation.
Array<std::string> nodesOf(const PropertyGraph& g) {
    Array<std::string> out;
    g.getNodes(out);
    return out;
}

Array<std::string> importantOf(const ProteinGraph& g) {
    Array<std::string> out;
    g.getImportantProteins(out);
    return out;
}

// Returns the stored distance text, or "-" when getDistance reports no entry, so an absent
// distance compares as a plain string.
std::string distanceOf(const ProteinGraph& g, const std::string& a, const std::string& b) {
    std::string d;
    return g.getDistance(a, b, d) ? d : "-";
}

// Installs a fresh FakeDataSource as the graph's source and returns a reference to it. The graph
// holds the only owner, so the reference stays usable only while g keeps that source.
FakeDataSource& fakeOf(ProteinGraph& g) {
    auto fake = std::make_unique<FakeDataSource>();
    FakeDataSource& ref = *fake;
    g.source = std::move(fake);
    return ref;
}

void expectNear(const Vector3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5);
    EXPECT_NEAR(v.y, y, 1e-5);
    EXPECT_NEAR(v.z, z, 1e-5);
}

// Reads the raw stored property rather than the scaled position. A missing property yields (-99,
// -99, -99), a value no test expects, so an absent entry fails the comparison.
Vector3 storedOf(const ProteinGraph& g, const std::string& node, const char* key = "position") {
    const Property* p = g.findNodeProperty(node, key);
    return p ? p->getVector3() : Vector3(-99, -99, -99);
}

class ProteinGraphFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The name joins the process id and the test name, so parallel runs and different tests
        // never share a directory; TearDown removes it with everything in it.
        dir_ = std::filesystem::temp_directory_path() /
               ("corvidane_pgraph2_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string writeFile(const Array<std::string>& lines) {
        // The counter gives each file written within one test its own name, so a second write
        // never overwrites the first.
        const std::string path = (dir_ / ("p" + std::to_string(counter_++) + ".txt")).string();
        // Binary mode stops newline translation, so every line ends in a single "\n" on each
        // platform.
        std::ofstream out(path, std::ios::binary);
        for (const std::string& line : lines) {
            out << line << "\n";
        }
        return path;
    }
    bool loadInto(ProteinGraph& g, const std::string& path) {
        TextFileReader reader;
        reader.open(path);
        const bool ok = g.load(reader);
        reader.close();
        return ok;
    }

    std::filesystem::path dir_;
    int counter_ = 0;
};

TEST(ProteinGraphTest, BuildFromSourceMarksSeedsAndTheirEdges) {
    ProteinGraph g;
    // With no source installed, the build fails even before seeds are considered.
    EXPECT_FALSE(g.buildFromSource(PropertyGraph(), 1, 0, "human"));

    FakeDataSource& fake = fakeOf(g);
    fake.addInteraction("a", "x", 700);
    fake.addInteraction("x", "y", 800);
    fake.addInteraction("b", "z", 100);  // below the confidence
    PropertyGraph seeds;
    // The seeds come from one edge. Only its nodes, in order, reach the source as ids.
    seeds.addEdge("a", "b");

    ASSERT_TRUE(g.buildFromSource(seeds, 2, 500, "human"));
    ASSERT_EQ(fake.callCount("expandNetwork"), 1);
    EXPECT_EQ(fake.calls[0].ids, (Array<std::string>{"a", "b"}));
    EXPECT_EQ(fake.calls[0].confidence, 500);
    EXPECT_EQ(fake.calls[0].levels, 2);
    EXPECT_EQ(fake.calls[0].species, "human");

    // z is absent because its interaction lies below the confidence of 500. y is reached through x
    // within the two levels.
    EXPECT_EQ(nodesOf(g), (Array<std::string>{"a", "x", "y", "b"}));
    EXPECT_TRUE(g.isImportant("a"));
    EXPECT_TRUE(g.isImportant("b"));
    EXPECT_FALSE(g.isImportant("x"));
    // The seed edge a–b becomes an important interaction that can be asked for in either order.
    // Edges brought in by the source are not important.
    EXPECT_TRUE(g.isInteractionImportant("b", "a"));
    EXPECT_FALSE(g.isInteractionImportant("a", "x"));
    // Source edges carry their confidence as text and are found from either end. The seed edge has
    // no confidence property.
    EXPECT_EQ(g.findEdgeProperty("x", "a", "confidence")->getValue(), "700");
    EXPECT_EQ(g.findEdgeProperty("a", "b", "confidence"), nullptr);
}

TEST(ProteinGraphTest, CopiesOfAProteinEachKeepTheirInteractions) {
    ProteinGraph g;
    FakeDataSource& fake = fakeOf(g);
    fake.addInteraction("P1", "X", 900);
    fake.addInteraction("P1_2", "X", 900);
    fake.addInteraction("X", "P1", 900);  // the same pair again
    PropertyGraph seeds;
    seeds.addNode("P1");
    seeds.addNode("P1_2");
    ASSERT_TRUE(g.buildFromSource(seeds, 1, 0, ""));
    Array<std::string> from, to;
    g.getEdges(from, to, false);
    // X–P1 given twice collapses into one edge, so only P1–X and P1_2–X remain.
    EXPECT_EQ(from.size(), 2u);
    EXPECT_TRUE(g.hasEdge("X", "P1"));
    EXPECT_TRUE(g.hasEdge("X", "P1_2"));
    EXPECT_EQ(importantOf(g), (Array<std::string>{"P1", "P1_2"}));
}

TEST(ProteinGraphTest, UniqueDisplayNames) {
    ProteinGraph g;
    for (const char* id : {"p", "q", "r"}) {
        g.addNode(id);
        g.setProteinName(id, "X");
    }
    EXPECT_EQ(g.getProteinName("p"), "X");
    // A repeated display name gets a suffix counting up from _1 in the order the names are set,
    // while lookup by the suffixed name finds the id.
    EXPECT_EQ(g.getProteinName("q"), "X_1");
    EXPECT_EQ(g.getProteinName("r"), "X_2");
    EXPECT_EQ(g.getNodeByName("X_1"), "q");
    // Setting a protein's current name again keeps it unsuffixed rather than treating it as a
    // clash with itself.
    g.setProteinName("p", "X");
    EXPECT_EQ(g.getProteinName("p"), "X");
    g.setProteinName("p", "Y");
    EXPECT_EQ(g.getNodeByName("X"), "");
    // Once p has left "X", r can take it, and r's old "X_2" is released.
    g.setProteinName("r", "X");
    EXPECT_EQ(g.getProteinName("r"), "X");
    EXPECT_EQ(g.getNodeByName("X_2"), "");

    g.addNode("nameless");
    // A node without a name shows its id.
    EXPECT_EQ(g.getProteinName("nameless"), "nameless");
    // Naming a node that does not exist fails.
    EXPECT_FALSE(g.setProteinName("missing", "Z"));
}

TEST(ProteinGraphTest, ImportantCacheFollowsRemovalAndRebuilds) {
    ProteinGraph g;
    g.addEdge("s", "t");
    g.addNode("u");
    g.setImportant("s");
    g.setImportant("u");
    g.setProteinName("u", "U");
    // The flags are set first and the cache is built afterwards. importantOf reads the list the
    // cache gives.
    g.buildImportantCache();
    EXPECT_EQ(importantOf(g), (Array<std::string>{"s", "u"}));

    // Removing a node updates the important list and frees its display name without a rebuild.
    g.removeNode("u");
    EXPECT_EQ(importantOf(g), (Array<std::string>{"s"}));
    EXPECT_FALSE(g.isImportant("u"));
    EXPECT_EQ(g.getNodeByName("U"), "");
    // The name is free again.
    g.addNode("v");
    g.setProteinName("v", "U");
    EXPECT_EQ(g.getProteinName("v"), "U");

    // Dropping the important property by hand is followed by an explicit rebuild before the list
    // is checked.
    g.removeNodeProperty("s", g.findNodeProperty("s", "important"));
    g.buildImportantCache();
    EXPECT_TRUE(importantOf(g).empty());
}

TEST(ProteinGraphTest, BreadthFirstDistancesOnAChainAndADisconnectedPart) {
    ProteinGraph g;
    g.addEdge("seed", "a");
    g.addEdge("a", "b");
    g.addEdge("b", "c");
    g.addEdge("island", "far");
    g.setImportant("seed");
    // A distance entry that belongs to no seed, used to show that a search clears the whole group.
    g.setDistance("old", "entry", "9#x");

    // With 3 levels, seed–a is level 1 and b is level 2. c would be level 3 and is not recorded,
    // so only levels below the limit are stored.
    g.breadthFirstSearch(3);
    EXPECT_EQ(distanceOf(g, "seed", "a"), "1#seed");
    // Entries are text "level#predecessor" and can be asked for with the seed as either argument.
    EXPECT_EQ(distanceOf(g, "b", "seed"), "2#a");
    EXPECT_EQ(distanceOf(g, "seed", "c"), "-");
    EXPECT_EQ(distanceOf(g, "seed", "island"), "-");
    EXPECT_EQ(distanceOf(g, "old", "entry"), "-");  // the group is rebuilt
    // c has no seed within range, so its list holds the single placeholder "1000#none".
    EXPECT_EQ(g.getDistancesToImportant("c"), (Array<std::string>{"1000#none"}));
    EXPECT_EQ(g.getDistancesToImportant("a"), (Array<std::string>{"1#seed"}));

    // A limit of 1 records no level at all, so the earlier entries disappear.
    g.breadthFirstSearch(1);
    EXPECT_EQ(distanceOf(g, "seed", "a"), "-");
    g.breadthFirstSearch(100);  // ends although the island is never reached
    EXPECT_EQ(distanceOf(g, "seed", "c"), "3#b");
}

TEST(ProteinGraphTest, ApplyNamesAfterSeedNamesLeavesEveryProteinNamed) {
    ProteinGraph g;
    FakeDataSource& fake = fakeOf(g);
    fake.addInteraction("s1", "a");
    fake.addInteraction("a", "b");
    fake.addInteraction("s2", "c");
    fake.names["s1"] = "SourceName";
    fake.names["a"] = "Alpha";
    fake.names["b"] = "";  // the source knows no name
    PropertyGraph seeds;
    seeds.addNode("s1");
    seeds.addNode("s2");
    ASSERT_TRUE(g.buildFromSource(seeds, 2, 0, ""));
    g.setProteinName("s1", "Label1");  // s2 has no label

    // With true, an existing label such as s1's stays. A protein with no label and no source name
    // (s2), or with an empty source name (b), falls back to its id.
    ASSERT_TRUE(g.applyNames(true));
    EXPECT_EQ(fake.callCount("getNames"), 1);
    EXPECT_EQ(g.getProteinName("s1"), "Label1");
    EXPECT_EQ(g.getProteinName("s2"), "s2");
    EXPECT_EQ(g.getProteinName("a"), "Alpha");
    EXPECT_EQ(g.getProteinName("b"), "b");
    // After applying names, every node carries a name property, not only those the source knew.
    for (const std::string& id : nodesOf(g)) {
        EXPECT_NE(g.findNodeProperty(id, "name"), nullptr) << id;
    }

    // With false, the source name replaces the label set earlier.
    ASSERT_TRUE(g.applyNames(false));
    EXPECT_EQ(g.getProteinName("s1"), "SourceName");

    ProteinGraph sourceless;
    // Without a source, both applyNames and loadProperties fail.
    EXPECT_FALSE(sourceless.applyNames(true));
    EXPECT_FALSE(sourceless.loadProperties());
}

TEST(ProteinGraphPositionsTest, ScaledPositionsAndMissingOnes) {
    ProteinGraph g;
    g.scaleX = 2;
    g.scaleY = 3;
    g.addNode("n");
    g.setPosition("n", Vector3(1, 1, 5));
    Vector3 p(7, 7, 7);
    // The position is scaled per axis and z is dropped: (1, 1, 5) with scales 2 and 3 gives (2, 3,
    // 0).
    ASSERT_TRUE(g.getProteinPosition("n", p));
    expectNear(p, 2, 3, 0);

    g.addNode("unplaced");
    p = Vector3(7, 7, 7);
    // On failure the output vector is left as it was.
    EXPECT_FALSE(g.getProteinPosition("unplaced", p));
    EXPECT_EQ(p, Vector3(7, 7, 7));
    g.addNodeProperty("n", std::make_unique<Property>("initialPosition", "(9, 9, 0)"));
    g.computePositions(false);  // skips the unplaced protein, keeps n's initial position
    EXPECT_EQ(g.findNodeProperty("unplaced", "position"), nullptr);
    // After computePositions, n's stored position reads (1, 1, 0) and its initialPosition text is
    // untouched.
    expectNear(storedOf(g, "n"), 1, 1, 0);
    EXPECT_EQ(g.findNodeProperty("n", "initialPosition")->getValue(), "(9, 9, 0)");
}

TEST(ProteinGraphPositionsTest, WeightedMeanOfImportantProteins) {
    ProteinGraph g;
    // mid is one level from A and from B; mixed is one from A and two from B.
    g.addEdge("A", "mid");
    g.addEdge("B", "mid");
    g.addEdge("A", "mixed");
    g.addEdge("mixed", "C");
    g.addNode("alone");
    g.addEdge("O1", "origin");
    for (const char* seed : {"A", "B"}) {
        g.setImportant(seed);
    }
    g.setPosition("A", Vector3(0, 0, 0));
    g.setPosition("B", Vector3(2, 0, 0));
    g.breadthFirstSearch(3);
    g.buildImportantCache();

    Vector3 p;
    ASSERT_TRUE(g.approximatePosition("mid", p));
    // mid is one level from both seeds, so the weights are equal and the result is the midpoint of
    // (0, 0, 0) and (2, 0, 0).
    expectNear(p, 1, 0, 0);

    // One level from A and two from B: weights 80 and 16.
    g.addNode("m");
    g.setDistance("A", "m", "1#A");
    g.setDistance("B", "m", "2#x");
    ASSERT_TRUE(g.approximatePosition("m", p));
    // Level 1 weighs 80 and level 2 weighs 16, so x = (0 * 80 + 2 * 16) / 96 = 1/3.
    expectNear(p, 2.0f * 16 / 96, 0, 0);

    // mixed is three steps from B, beyond maxLevels 3: only A counts.
    ASSERT_TRUE(g.approximatePosition("mixed", p));
    expectNear(p, 0, 0, 0);

    // With more levels C is two from A and four from B.
    g.breadthFirstSearch(6);
    ASSERT_TRUE(g.approximatePosition("C", p));
    // The weights follow 100 * 0.8 * 0.2^(level - 1): level 2 gives 16, and level 4 gives 0.64.
    const float wA = 16.0f, wB = 0.8f * 0.2f * 0.2f * 0.2f * 100.0f;
    expectNear(p, 2 * wB / (wA + wB), 0, 0);

    // Proteins with no seed in range (alone, origin) and a seed at the origin (A) are placed at
    // (0.85, -0.85, 0).
    g.computePositions(true);
    expectNear(storedOf(g, "alone"), 0.85f, -0.85f, 0);
    expectNear(storedOf(g, "origin"), 0.85f, -0.85f, 0);
    // A, at the origin, comes first and moves; mid then lies between its new place and B.
    expectNear(storedOf(g, "A"), 0.85f, -0.85f, 0);
    // mid is the mean of A's new place (0.85, -0.85) and B (2, 0), which is (1.425, -0.425).
    expectNear(storedOf(g, "mid"), 1.425f, -0.425f, 0);
    expectNear(storedOf(g, "B", "initialPosition"), 2, 0, 0);
}

// A seed at the origin moves when its turn comes: proteins before it see the
// origin, proteins after it the new place.
TEST(ProteinGraphPositionsTest, ProteinsAfterAnOriginSeedSeeItsNewPlace) {
    ProteinGraph g;
    for (const char* node : {"before", "after"}) {
        g.addEdge(node, "A");
        g.addEdge(node, "B");
    }
    g.setImportant("A");
    g.setImportant("B");
    g.setPosition("A", Vector3(0, 0, 0));
    g.setPosition("B", Vector3(1, 0, 0));
    // Two levels keep both neighbours at level 1 from each seed, so each neighbour takes an
    // unweighted mean.
    g.breadthFirstSearch(2);
    g.buildImportantCache();
    g.computePositions(true);
    expectNear(storedOf(g, "before"), 0.5f, 0, 0);
    expectNear(storedOf(g, "A"), 0.85f, -0.85f, 0);
    expectNear(storedOf(g, "after"), 0.925f, -0.425f, 0);
}

TEST(ProteinGraphPositionsTest, OddDistanceLevelsAndAZeroScaleAreHarmless) {
    ProteinGraph g;  // scales stay 0
    g.addEdge("A", "n");
    g.addNode("B");
    g.setImportant("A");
    g.setImportant("B");
    g.setPosition("A", Vector3(0.25f, -0.5f, 3));
    g.setPosition("B", Vector3(4, 4, 0));
    g.buildImportantCache();
    g.setDistance("A", "n", "0#A");   // a level below 1, as a file may hold
    g.setDistance("B", "n", "12#x");  // beyond the weight table
    Vector3 p(5, 5, 5);
    // The call succeeds, yet p is untouched: a level of 0 and a level of 12 add no weight, so
    // nothing is written.
    ASSERT_TRUE(g.approximatePosition("n", p));
    EXPECT_EQ(p, Vector3(5, 5, 5));

    // A seed's approximate position is its own place with z dropped.
    ASSERT_TRUE(g.approximatePosition("A", p));
    expectNear(p, 0.25f, -0.5f, 0);
    // A, which is not at the origin, keeps its place. n, with no usable weight, gets the (0.85,
    // -0.85) fallback.
    g.computePositions(true);
    expectNear(storedOf(g, "A"), 0.25f, -0.5f, 0);
    expectNear(storedOf(g, "n"), 0.85f, -0.85f, 0);

    // An important protein without a position cannot place its neighbours.
    ProteinGraph h;
    h.addEdge("S", "m");
    h.setImportant("S");
    h.breadthFirstSearch(2);
    p = Vector3(5, 5, 5);
    // The call fails and p keeps its value. computePositions then stores no position for m.
    EXPECT_FALSE(h.approximatePosition("m", p));
    EXPECT_EQ(p, Vector3(5, 5, 5));
    h.computePositions(true);
    EXPECT_EQ(h.findNodeProperty("m", "position"), nullptr);
}

TEST(ProteinGraphPositionsTest, ExplorationScores) {
    ProteinGraph g;
    g.addEdge("n", "b1");
    g.addEdge("n", "b2");
    g.addNode("alone");
    g.addNode("big");
    EXPECT_EQ(g.getExplorationScore("n"), 0.0);
    g.setExplorationScore("n", 4);
    // Adding accumulates onto the set score: 4 + 6 = 10.
    g.addExplorationScore("n", 6);
    g.setExplorationScore("b1", 20);
    g.setExplorationScore("b2", 40);
    g.setExplorationScore("alone", 7);
    g.setExplorationScore("big", 60);

    EXPECT_DOUBLE_EQ(g.getExplorationScore("n"), 10);
    // At depth 1 a node's own score adds half the mean of its neighbours' scores: 10 + 0.5 * (20 +
    // 40) / 2 = 25.
    EXPECT_DOUBLE_EQ(g.neighbourhoodScore("n", 1), 25);
    EXPECT_DOUBLE_EQ(g.neighbourhoodScore("alone", 1), 7);
    for (int depth = 0; depth < 3; ++depth) {
        // 60 is capped at 50 at every depth. A node with no neighbours keeps its own score.
        EXPECT_DOUBLE_EQ(g.neighbourhoodScore("big", depth), 50) << depth;
    }
    g.setExplorationScore("n", std::numeric_limits<double>::quiet_NaN());
    // NaN counts as the cap of 50, and adding neighbours cannot exceed it.
    EXPECT_DOUBLE_EQ(g.neighbourhoodScore("n", 0), 50);
    EXPECT_DOUBLE_EQ(g.neighbourhoodScore("n", 1), 50);
    EXPECT_DOUBLE_EQ(g.neighbourhoodScore("b1", 1), 45);  // 20 + 0.5 * capped 50
}

TEST(ProteinGraphPositionsTest, NeighbourhoodScoresOfManyMatchOneByOne) {
    ProteinGraph g;
    std::mt19937 random(3);
    for (int i = 0; i < 400; ++i) {
        const std::string a = "n" + std::to_string(random() % 300);
        // Every fifth edge ends at one of n0 to n3, which builds hubs with many neighbours.
        const std::string b = "n" + std::to_string(i % 5 == 0 ? random() % 4 : random() % 300);
        g.addEdge(a, b);
        // Roughly one score in seven is NaN, so the cap path is exercised often.
        g.setExplorationScore(a, random() % 7 == 0 ? std::nan("") : random() % 80 * 0.37);
    }
    g.addTag("n7", "hidden");
    Array<std::string> all;
    g.getNodes(all);
    // A part of the list reaches neighbours outside it.
    const Array<std::string> part(all.begin() + 50, all.begin() + 60);
    const Array<std::string>* lists[] = {&all, &part};
    for (const Array<std::string>* nodes : lists) {
        for (int depth = 0; depth < 4; ++depth) {
            const Array<double> scores = g.neighbourhoodScores(*nodes, depth);
            ASSERT_EQ(scores.size(), nodes->size());
            for (std::size_t i = 0; i < nodes->size(); ++i) {
                // Exact equality: the batch result must give the same doubles as the one-at-a-time
                // result, not just close ones.
                EXPECT_EQ(scores[i], g.neighbourhoodScore((*nodes)[i], depth)) << (*nodes)[i];
            }
        }
    }
}

TEST(ProteinGraphTest, WriteHeatmapsAppendsOneTextPerEntry) {
    HeatmapSeries store;
    // The arguments are id, protein, detail, values, file, note and colours.
    store.addEntry("S10", "P1", "pY", "1\t2", "exp.txt", "n1",
                   HeatmapColours{Vector3(1, 0, 0), Vector3(0, 0, 0.5f)});
    store.addEntry("S11", "P1", "pS", "3", "exp.txt", "", HeatmapColours{});
    store.addEntry("S12", "absent", "pT", "3", "exp.txt", "", HeatmapColours{Vector3(1, 1, 1)});
    ProteinGraph g;
    g.addNode("P1");
    // A null store writes nothing.
    g.writeHeatmaps(nullptr);
    EXPECT_EQ(g.findNodeProperty("P1", "heatmap"), nullptr);

    // Each entry for P1 becomes one tab-separated text of file, detail, note, then the colours as
    // RGBA with alpha 1. An entry without colours ends with an empty note and a trailing tab.
    g.writeHeatmaps(&store);
    const Array<std::string> expected{"exp.txt\tpY\tn1\t(1, 0, 0, 1)\t(0, 0, 0.5, 1)",
                                      "exp.txt\tpS\t\t"};
    EXPECT_EQ(g.findNodeProperty("P1", "heatmap")->values, expected);
    // An entry for a protein that is not in the graph creates no node.
    EXPECT_FALSE(g.hasNode("absent"));
    // A second call appends again rather than replacing, giving four texts.
    g.writeHeatmaps(&store);
    EXPECT_EQ(g.findNodeProperty("P1", "heatmap")->values.size(), 4u);
}

TEST_F(ProteinGraphFileTest, SaveLoadKeepsRatingsHeatmapsAndHiddenProteins) {
    ProteinGraph g;
    g.addEdge("P1", "P2");
    g.addEdge("P2", "P3");
    // A self-loop, which does not come back after a load.
    g.addEdge("P3", "P3");
    g.setImportant("P1");
    g.setProteinName("P1", "One");
    g.setProteinName("P2", "Two");
    // Ratings are keyed by property name, not by protein.
    g.setRating("longname", 1);
    g.setRating("link", 2);
    g.addNodeProperty(
        "P2", std::make_unique<Property>("heatmap",
                                         Array<std::string>{"e1\td\tn\t(1, 0, 0, 1)\t(0, 1, 0, 1)",
                                                            "short\tvalue", "e2\t\t\t"}));
    g.addTag("P3", "selector");

    Array<std::string> lines;
    g.save(lines);
    EXPECT_TRUE(g.filteringEnabled);
    // The rating section closes the saved lines.
    EXPECT_EQ(lines.back(), "ENDPROPRATING");

    ProteinGraph back;
    // A name set before loading does not survive: only P1 to P3 are present afterwards.
    back.setProteinName("stale", "x");
    ASSERT_TRUE(loadInto(back, writeFile(lines)));
    EXPECT_EQ(nodesOf(back), (Array<std::string>{"P1", "P2", "P3"}));
    EXPECT_FALSE(back.hasEdge("P3", "P3"));
    EXPECT_TRUE(back.hasEdge("P2", "P3"));
    EXPECT_EQ(back.getNodeByName("Two"), "P2");
    EXPECT_TRUE(back.isImportant("P1"));
    EXPECT_EQ(importantOf(back), (Array<std::string>{"P1"}));
    Array<std::string> rated;
    back.getPropertiesWithRating(2, rated);
    EXPECT_EQ(rated, (Array<std::string>{"link"}));

    // The store is rebuilt from the heatmap properties, giving two entries after the malformed
    // text is dropped. e2 has no colours.
    ASSERT_NE(back.heatmaps, nullptr);
    ASSERT_EQ(back.heatmaps->entryCount(), 2);
    EXPECT_EQ(back.heatmaps->proteinAt(0), "P2");
    EXPECT_EQ(back.heatmaps->experimentAt(0), "e1");
    EXPECT_EQ(back.heatmaps->detailAt(0), "d");
    EXPECT_EQ(back.heatmaps->noteAt(0), "n");
    ASSERT_EQ(back.heatmaps->coloursAt(0).size(), 2u);
    EXPECT_EQ(back.heatmaps->coloursAt(0)[1], Vector3(0, 1, 0));
    EXPECT_EQ(back.heatmaps->experimentAt(1), "e2");
    EXPECT_TRUE(back.heatmaps->coloursAt(1).empty());

    // Once the self-loop is gone, saving, loading and saving again gives identical lines, so the
    // saved form is stable.
    Array<std::string> again;
    back.save(again);
    Array<std::string> firstWithoutLoop;
    ProteinGraph copy;
    ASSERT_TRUE(loadInto(copy, writeFile(again)));
    copy.save(firstWithoutLoop);
    EXPECT_EQ(firstWithoutLoop, again);
}

TEST_F(ProteinGraphFileTest, TabOnlyLinesAreSkippedLikeEmptyOnes) {
    ProteinGraph g;
    g.addEdge("a", "b");
    g.setRating("longname", 1);
    Array<std::string> lines;
    g.save(lines);
    // A tab-only line goes before each section marker and each entry. Loading must skip them the
    // same way it skips empty lines.
    for (const char* before : {"nodes", "a", "}", "edges", "a|b", "node properties",
                               "meta properties", "PROPRATING", "longname=1"}) {
        const auto at = std::find(lines.begin(), lines.end(), before);
        ASSERT_NE(at, lines.end()) << before;
        lines.insert(at, "\t");
    }
    ProteinGraph back;
    ASSERT_TRUE(loadInto(back, writeFile(lines)));
    EXPECT_EQ(nodesOf(back), (Array<std::string>{"a", "b"}));
    Array<std::string> rated;
    // A tab line before "longname=1" must not turn into a rating-0 entry.
    back.getPropertiesWithRating(0, rated);
    EXPECT_TRUE(rated.empty());
}

TEST_F(ProteinGraphFileTest, RatingLinesAndTruncatedSections) {
    ProteinGraph g;
    g.addNode("a");
    Array<std::string> lines;
    g.save(lines);
    // Inserted just before the final ENDPROPRATING line. A rating line without "=" is read with
    // rating 0.
    lines.insert(lines.end() - 1, "noEquals");
    ProteinGraph back;
    ASSERT_TRUE(loadInto(back, writeFile(lines)));
    Array<std::string> zero;
    back.getPropertiesWithRating(0, zero);
    EXPECT_EQ(zero, (Array<std::string>{"noEquals"}));

    // Every prefix that lacks at least the end marker must make the load fail.
    for (size_t cut = 0; cut + 1 < lines.size(); ++cut) {
        ProteinGraph truncated;
        EXPECT_FALSE(
            loadInto(truncated, writeFile(Array<std::string>(lines.begin(), lines.begin() + cut))))
            << cut;
    }
    // Names containing "=" or equal to the end marker are refused, since they would break the
    // rating section.
    EXPECT_FALSE(g.setRating("a=b", 1));
    EXPECT_FALSE(g.setRating("ENDPROPRATING", 1));
}

}  // namespace

TEST(ProteinGraphTest, BreadthFirstDistancesMatchAPlainSearchOnARandomNetwork) {
    ProteinGraph g;
    unsigned state = 12345;
    // A linear congruential step. Dropping the low 8 bits avoids their short cycles.
    auto next = [&](unsigned bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    };
    for (int i = 0; i < 400; ++i) {
        g.addEdge("p" + std::to_string(next(150)), "p" + std::to_string(next(150)));
    }
    g.addEdge("p3", "p4");  // two seeds side by side: the pair keeps its first entry
    for (const char* seed : {"p3", "p4", "p77", "p140"}) {
        g.setImportant(seed);
    }
    g.addTag("p10", "hidden");  // a hidden protein is not passed through
    g.buildImportantCache();
    g.breadthFirstSearch(5);

    // The search as a plain breadth-first walk over display neighbours.
    std::map<std::pair<std::string, std::string>, std::string> expected;
    for (const std::string& seed : importantOf(g)) {
        std::map<std::string, int> level{{seed, 0}};
        Array<std::string> queue{seed}, neighbours;
        for (size_t j = 0; j < queue.size(); ++j) {
            // A node at level 4 is not expanded, which matches the limit of levels below 5.
            if (level[queue[j]] + 1 >= 5) {
                continue;
            }
            g.getNeighbours(queue[j], neighbours);
            for (const std::string& b : neighbours) {
                // emplace succeeds only on the first reach, so each node keeps its shortest level
                // and first predecessor.
                if (level.emplace(b, level[queue[j]] + 1).second) {
                    queue.push_back(b);
                    // A pair already recorded from the other seed's side keeps that first entry.
                    if (!expected.count({b, seed})) {
                        expected[{seed, b}] = std::to_string(level[b]) + "#" + queue[j];
                    }
                }
            }
        }
    }
    Array<std::string> all;
    // With filtering off, the hidden protein is listed too, so its lack of entries is also
    // checked.
    g.filteringEnabled = false;
    g.getNodes(all);
    int found = 0;
    for (const std::string& seed : importantOf(g)) {
        for (const std::string& node : all) {
            std::string d;
            const bool here = g.getDistance(seed, node, d);
            auto it = expected.find({seed, node});
            if (it == expected.end()) {
                // Entries are looked up in either order, as the graph stores each pair only once.
                it = expected.find({node, seed});
            }
            ASSERT_EQ(here, it != expected.end()) << seed << " " << node;
            if (here) {
                EXPECT_EQ(d, it->second) << seed << " " << node;
                ++found;
            }
        }
    }
    // At least 200 matches make sure the comparison was not vacuous.
    EXPECT_GT(found, 200);
    // The adjacent seeds p3 and p4 share one entry, written from p3's search.
    EXPECT_EQ(distanceOf(g, "p4", "p3"), "1#p3");
}
