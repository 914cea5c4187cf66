/*
 * Implements the Create tab's choice helpers, which map stored names to choices and back, build
 * the seed table and network parameters, and guess the species.
 */
#include "ui/CreateTabChoices.h"

SourceChoice sourceFromName(const std::string& dataSourceName) {
    // Exact and case-sensitive, so "STRING" or "string" also gives HPRD.
    return dataSourceName == "String" ? SourceChoice::String : SourceChoice::HPRD;
}

std::string sourceName(SourceChoice source) {
    return source == SourceChoice::String ? "String" : "HPRD";
}

// Only the exact texts match; an empty or unknown mode is Standard.
BuildModeChoice buildModeFromName(const std::string& buildMode) {
    if (buildMode == "From Image")
        return BuildModeChoice::PaintOnImage;
    if (buildMode == "From Existing")
        return BuildModeChoice::FromExisting;
    return BuildModeChoice::Standard;
}

// A copied pathway keeps painting on its image only if the copy came with a shape finder.
PainterKind painterKind(BuildModeChoice mode, bool hasShapeFinder) {
    switch (mode) {
        case BuildModeChoice::Standard:
            return PainterKind::Tools;
        case BuildModeChoice::PaintOnImage:
            return PainterKind::PaintNote;
        case BuildModeChoice::FromExisting:
            break;
    }
    return hasShapeFinder ? PainterKind::PaintNote : PainterKind::Tools;
}

std::string painterBuildMode(PainterKind kind) {
    // Only "Standard" or "From Image" is ever recorded, so buildModeFromName never reads back
    // FromExisting from this.
    return kind == PainterKind::Tools ? "Standard" : "From Image";
}

Table<std::string, std::string> seedTable(const Array<std::string>& nodeToIdLines) {
    Table<std::string, std::string> seeds;
    for (const std::string& line : nodeToIdLines) {
        // The first '#' splits the line. Example: "P1#A#B" gives label "A#B" with identifier "P1".
        const std::size_t hash = line.find('#');
        if (hash == std::string::npos) {
            continue;
        }
        // Assignment overwrites, so a repeated label keeps the later identifier.
        seeds[line.substr(hash + 1)] = line.substr(0, hash);
    }
    return seeds;
}

GraphBuilderParameters networkParameters(const NetworkChoices& choices,
                                         const Array<std::string>& nodeToIdLines,
                                         const std::string& path, const std::string& species,
                                         HeatmapSeries* experiments) {
    GraphBuilderParameters parameters;
    parameters.seeds = seedTable(nodeToIdLines);
    parameters.levels = choices.levels.toStdString();
    // For HPRD the conf string stays empty.
    parameters.conf =
        choices.source == SourceChoice::String ? std::to_string(choices.confidence) : "";
    parameters.path = path;
    parameters.species = species;
    parameters.experiments = experiments;
    parameters.entire = choices.allExperimentalProteins;
    parameters.filterConnectivity = choices.filterConnectivity;
    parameters.filterPaths = choices.filterPaths;
    return parameters;
}

QStringList speciesChoices() {
    return {"Mouse", "Human"};
}

int speciesOfSeeds(const Array<std::string>& nodeToIdLines) {
    for (const std::string& line : nodeToIdLines) {
        // With no '#', find gives npos and the whole line is the identifier. Example:
        // "9606.ENSP1#TP53" gives taxon "9606", which returns 1, Human in speciesChoices.
        const std::string id = line.substr(0, line.find('#'));
        const std::size_t dot = id.find('.');
        if (dot == std::string::npos)
            continue;
        const std::string taxon = id.substr(0, dot);
        if (taxon == "10090")
            return 0;
        if (taxon == "9606")
            return 1;
    }
    // The first line with a known taxon decides; lines with other taxons or no dot are skipped.
    return 0;
}

QString experimentLabel(const QString& fileName) {
    // Example: "a/b/c.txt" is listed as "b/c.txt".
    const qsizetype slash = fileName.indexOf('/');
    return slash < 0 ? fileName : fileName.mid(slash + 1);
}
