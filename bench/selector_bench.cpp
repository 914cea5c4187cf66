// Selectors on full-size networks: the path selector with its automatic length on a
// network grown from synthetic full-size HPRD files, and the connectivity,
// annotation and already-explored selectors on 20,000 proteins.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "QuietStdout.h"

#include "../tools/HprdGenerator.h"
#include "datasources/HPRDDataSource.h"
#include "model/Property.h"
#include "model/PropertyGraph.h"
#include "model/ProteinGraph.h"
#include "model/SelectorKinds.h"

namespace {

// The folder holds the synthetic HPRD files; its name carries the process id, so two runs at once
// write separate files, and the function-local static fixes the path on the first call.
std::filesystem::path scratch() {
    static const auto folder = std::filesystem::temp_directory_path() /
                               ("corvidane_selector_bench_" + std::to_string(::getpid()));
    return folder;
}

struct Network {
    std::unique_ptr<PropertyGraph> graph;
    Array<std::string> seeds;
};

// Ten seeds expanded two levels through the HPRD source, as the network build does.
const Network& hprdNetwork() {
    // Built once, on the first call. Both path benchmarks call this before their timing loop, so
    // generating, parsing and expanding never count in a measured round.
    static const Network network = [] {
        std::filesystem::create_directories(scratch());
        const std::string nomenclature = (scratch() / "PROTEIN_NOMENCLATURE.txt").string();
        const std::string interactions = (scratch() / "PROTEIN_INTERACTIONS.txt").string();
        std::string error;
        // Without the generated files there is nothing to measure, so a write failure ends the
        // process with its reason on standard error.
        if (!writeSyntheticHprd(nomenclature, interactions, HprdGeneratorOptions{}, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        QuietStdout quiet;
        HPRDDataSource source(nomenclature, interactions, "", nullptr);
        Network n;
        for (int k = 0; k < 10; ++k) {
            // Seed k is generated protein k * 2999: 0, 2999, 5998 and so on up to 26991, spread
            // over the file rather than bunched at its start.
            n.seeds.push_back(hprdgen::proteinId(k * 2999));
        }
        Array<std::string> from, to;
        Array<int> scores;
        source.expandNetwork(n.seeds, from, to, scores, 0, 2, "");
        n.graph = std::make_unique<PropertyGraph>();
        // from and to are parallel arrays, edge i joining from[i] and to[i]; the scores the
        // expansion returned are not used.
        for (size_t i = 0; i < from.size(); ++i) {
            n.graph->addEdge(from[i], to[i]);
        }
        // Added after the edges, so a seed the expansion gave no interaction still stands in the
        // graph.
        for (const std::string& s : n.seeds) {
            n.graph->addNode(s);
        }
        return n;
    }();
    return network;
}

void pathSelectorAutomaticLength(benchmark::State& state) {
    const Network& n = hprdNetwork();
    PathSelectorFactory factory;
    factory.setProteins(n.seeds);
    int onPaths = 0;
    for (auto _ : state) {
        // Made inside the loop, so each round times the factory choosing its path length as well
        // as the selection.
        std::unique_ptr<Selector> s = factory.create("p", n.graph.get(), false);
        Array<std::string> out;
        // The highest threshold less one; onPaths keeps the size of the last round's result for
        // the counter below.
        s->select(s->getMaxThreshold() - 1, out);
        onPaths = static_cast<int>(out.size());
        benchmark::DoNotOptimize(out.data());
    }
    Array<std::string> nodes;
    n.graph->getNodes(nodes);
    // Reported once, after timing: the network's size, the length the factory picks for it and the
    // size of the last selection.
    state.counters["proteins"] = static_cast<double>(nodes.size());
    state.counters["length"] = factory.pathLengthFor(n.graph.get());
    state.counters["selected"] = onPaths;
}
BENCHMARK(pathSelectorAutomaticLength)->Unit(benchmark::kMillisecond);

// The same network with a length chosen by hand (the network build uses 3).
void pathSelectorFixedLength(benchmark::State& state) {
    const Network& n = hprdNetwork();
    const int length = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Only construction is timed; reading a threshold from the object keeps the compiler from
        // dropping it.
        PathSelector s("p", n.graph.get(), length, n.seeds, false);
        benchmark::DoNotOptimize(s.getMinThreshold());
    }
}
BENCHMARK(pathSelectorFixedLength)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

// 20,000 proteins, 60,000 interactions with a few hubs, a long name on each and
// an exploration score on every tenth.
const ProteinGraph& largeGraph() {
    static const std::unique_ptr<ProteinGraph> graph = [] {
        QuietStdout quiet;
        auto g = std::make_unique<ProteinGraph>();
        // A fixed seed, so every run builds the same graph and results compare across runs.
        std::mt19937 rng(7);
        const char* words[] = {"Protein kinase", "Receptor",         "Binding protein",
                               "Cyclin",         "Scaffold protein", "Tyrosine kinase"};
        const int proteins = 20000;
        for (int i = 0; i < proteins; ++i) {
            const std::string id = "P" + std::to_string(i);
            g->addNode(id);
            g->addNodeProperty(
                id, std::make_unique<Property>(
                        "longname", std::string(words[rng() % 6]) + " " + std::to_string(i)));
            // i = 0, 10, 20 and so on: 2,000 proteins get a score drawn from 0 to 59.
            if (i % 10 == 0) {
                g->setExplorationScore(id, static_cast<double>(rng() % 60));
            }
        }
        for (int e = 0; e < 60000; ++e) {
            // One draw in ten takes its first end from P0 to P39, the hubs: about 6,000 draws,
            // some 150 per hub, against about 6 ends for an ordinary protein. Draws with a equal
            // to b are skipped.
            const int a = rng() % 10 == 0 ? static_cast<int>(rng() % 40) : rng() % proteins;
            const int b = rng() % proteins;
            if (a != b) {
                g->addEdge("P" + std::to_string(a), "P" + std::to_string(b));
            }
        }
        return g;
    }();
    return *graph;
}

// One selector of a kind made and asked once per round, on the large graph.
template <class Kind>
void selectOnLargeGraph(benchmark::State& state, int threshold) {
    // The graph is built const but the selectors take a mutable pointer, hence the cast; all four
    // large-graph benchmarks share this one graph.
    ProteinGraph& g = const_cast<ProteinGraph&>(largeGraph());
    for (auto _ : state) {
        // Construction sits inside the loop, so each round times making the selector and one
        // select call at the given threshold.
        Kind s("s", &g, false);
        Array<std::string> out;
        s.select(threshold, out);
        benchmark::DoNotOptimize(out.data());
    }
}

void connectivitySelector(benchmark::State& state) {
    selectOnLargeGraph<ProteinConnectivitySelector>(state, 5);
}
BENCHMARK(connectivitySelector)->Unit(benchmark::kMillisecond);

void annotationSelector(benchmark::State& state) {
    selectOnLargeGraph<AnnotationSelector>(state, 1);
}
BENCHMARK(annotationSelector)->Unit(benchmark::kMillisecond);

void exploredSelector(benchmark::State& state) {
    selectOnLargeGraph<ExploredSelector>(state, 10);
}
BENCHMARK(exploredSelector)->Unit(benchmark::kMillisecond);

// Marking and unmarking the large graph, as a filter slider does.
void connectivityMarking(benchmark::State& state) {
    ProteinGraph& g = const_cast<ProteinGraph&>(largeGraph());
    for (auto _ : state) {
        // The third argument is true here, unlike the select benchmarks; destroying the selector
        // inside the round puts its teardown in the measured time too.
        auto s = std::make_unique<ProteinConnectivitySelector>("m", &g, true);
        s->markGraph(5);
        s.reset();
    }
}
BENCHMARK(connectivityMarking)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after every benchmark; when no path benchmark ran, the folder was never created and
    // remove_all removes nothing.
    std::filesystem::remove_all(scratch());
    return 0;
}
