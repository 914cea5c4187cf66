/*
 * Drives the protein search dialog with a stub in place of the data source: the stub records each
 * query, hands back a fixed list of hits and an optional failure text, and the tests act only
 * through the dialog's box, buttons and match list. Each test then reads back what the dialog
 * settled on, namely whether a protein was chosen, its name and identifier, the details text and
 * whether the place button is enabled. Free labels, cancel and close each end the dialog with
 * their own result values. The last two tests turn an Image into the QImage previews used for a
 * whole image and for a selected region.
 */
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "engine/render/Image.h"
#include "pathway/ImageProcessorSelection.h"
#include "ui/ProteinFinder.h"

namespace {

// A finder whose search answers from a list and records what it was asked.
struct FinderFixture : testing::Test {
    // Members are set before a search: answer is what the stub returns, failure is copied into the
    // why text, and asked keeps every query in order.
    std::vector<App::ProteinHit> answer;
    std::string failure;
    std::vector<std::string> asked;
    // Declared after the three members above, so they exist before the stub can touch them.
    ProteinFinder finder{[this](const std::string& text, std::string& why) {
        asked.push_back(text);
        why = failure;
        return answer;
    }};

    // Sets the query and clicks the search button, the same path a user takes, so the stub is
    // called once per search.
    void search(const QString& text) {
        finder.searchBox()->setText(text);
        QTest::mouseClick(finder.searchButton(), Qt::LeftButton);
    }
    // Gathers every row of the match list as shown, hint and failure rows included.
    QStringList listed() const {
        QStringList out;
        for (int i = 0; i < finder.matchList()->count(); ++i) {
            out << finder.matchList()->item(i)->text();
        }
        return out;
    }
};

TEST_F(FinderFixture, FreshDialogHasNoResultAndPlacesNothing) {
    EXPECT_EQ(finder.windowTitle(), "Search proteins");
    EXPECT_TRUE(finder.noMatches());
    EXPECT_FALSE(finder.placeButton()->isEnabled());
    EXPECT_FALSE(finder.chosen());
    EXPECT_EQ(finder.resultName(), "");
    EXPECT_EQ(finder.resultId(), "");
    // Placing with nothing selected must leave the dialog without a choice.
    finder.placeProteinCreate();
    EXPECT_FALSE(finder.chosen());
}

TEST_F(FinderFixture, MatchWithCommasInItsAnnotationIsListedDetailedAndPlaced) {
    // A hit holds identifier, name, interaction count and annotation, as the details text below
    // shows; the commas in the annotation must stay whole in one Annot line.
    answer = {{"1234", "GRB2", 57, "kinase, adaptor"}, {"99", "GRB7", 3, ""}};
    search("Grb");
    ASSERT_EQ(asked, std::vector<std::string>{"Grb"});
    EXPECT_EQ(listed(), (QStringList{"GRB2", "GRB7"}));
    // The place button waits for a row to be selected.
    EXPECT_FALSE(finder.placeButton()->isEnabled());

    finder.matchList()->setCurrentRow(0);
    EXPECT_EQ(finder.detailsBox()->toPlainText(),
              "Id:1234\nName: GRB2\n# Interactions: 57\nAnnot: kinase, adaptor");
    EXPECT_TRUE(finder.placeButton()->isEnabled());

    QTest::mouseClick(finder.placeButton(), Qt::LeftButton);
    EXPECT_TRUE(finder.chosen());
    EXPECT_EQ(finder.resultName(), "GRB2");
    EXPECT_EQ(finder.resultId(), "1234");
    EXPECT_EQ(finder.result(), QDialog::Accepted);
}

TEST_F(FinderFixture, SearchWithoutMatchesAfterOneWithShowsOnlyTheHints) {
    answer = {{"1234", "GRB2", 57, "adaptor"}};
    search("Grb2");
    finder.matchList()->setCurrentRow(0);
    ASSERT_TRUE(finder.placeButton()->isEnabled());

    answer.clear();
    search("Grb2xyz");
    EXPECT_TRUE(finder.noMatches());
    // An empty answer lists two hint rows, not matches; selecting one shows no details and keeps
    // placing off.
    EXPECT_EQ(listed(), (QStringList{"No matches have been found",
                                     "Make your search string more general (Grb2 -> Grb)"}));
    EXPECT_FALSE(finder.placeButton()->isEnabled());
    finder.matchList()->setCurrentRow(1);
    EXPECT_EQ(finder.detailsBox()->toPlainText(), "");
    EXPECT_FALSE(finder.placeButton()->isEnabled());
    finder.placeProteinCreate();
    EXPECT_FALSE(finder.chosen());
}

TEST_F(FinderFixture, JustSomeLabelGivesTheTextAsNameAndId) {
    // The label button takes the typed text as both name and identifier, without searching.
    finder.searchBox()->setText("MyLabel");
    QTest::mouseClick(finder.labelButton(), Qt::LeftButton);
    EXPECT_TRUE(finder.chosen());
    EXPECT_EQ(finder.resultName(), "MyLabel");
    EXPECT_EQ(finder.resultId(), "MyLabel");
}

TEST_F(FinderFixture, OnlyWhatWouldCorruptThePathwayFileIsRefused) {
    // A free label is its own identifier, which ends at "#" and joins interactions with "|".
    for (const QString& text : {QString("a#b"), QString("a|b"), QString("a\tb")}) {
        finder.searchBox()->setText(text);
        QTest::mouseClick(finder.labelButton(), Qt::LeftButton);
        EXPECT_FALSE(finder.chosen()) << text.toStdString();
        EXPECT_EQ(finder.resultName(), "") << text.toStdString();
        // Each refusal explains itself in the details box while leaving the name empty.
        EXPECT_FALSE(finder.detailsBox()->toPlainText().isEmpty()) << text.toStdString();
    }
    // An identifier the seed list could not hold.
    answer = {{"7#8", "A", 1, ""}};
    search("A");
    finder.matchList()->setCurrentRow(0);
    finder.placeProteinCreate();
    EXPECT_FALSE(finder.chosen());

    // The names a STRING source gives are placed as they are.
    answer = {{"9606.ENSP00000269305", "TP53|string", 12, ""}};
    search("TP53");
    finder.matchList()->setCurrentRow(0);
    finder.placeProteinCreate();
    EXPECT_TRUE(finder.chosen());
    EXPECT_EQ(finder.resultName(), "TP53|string");
    EXPECT_EQ(finder.resultId(), "9606.ENSP00000269305");
}

TEST_F(FinderFixture, AnEmptyFreeLabelIsTaken) {
    // With an empty box the free label still counts as a choice, giving empty name and identifier.
    QTest::mouseClick(finder.labelButton(), Qt::LeftButton);
    EXPECT_TRUE(finder.chosen());
    EXPECT_EQ(finder.resultName(), "");
    EXPECT_EQ(finder.resultId(), "");
}

TEST_F(FinderFixture, ASearchTheSourceCouldNotRunSaysWhy) {
    // Matches whose details failed are not offered either.
    answer = {{"7157", "TP53", 0, ""}};
    failure = "species \"Mouse\" has no tables\nsecond line";
    search("TP53");
    // The failure text is split at its newline under a header row, and the hit the stub also
    // returned is not listed.
    EXPECT_EQ(listed(), (QStringList{"The data source could not search:",
                                     "species \"Mouse\" has no tables", "second line"}));
    finder.matchList()->setCurrentRow(1);
    EXPECT_FALSE(finder.placeButton()->isEnabled());
}

TEST_F(FinderFixture, CancelGivesFalseAndNone) {
    finder.searchBox()->setText("MyLabel");
    QTest::mouseClick(finder.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(finder.chosen());
    // Cancel yields the name and identifier "none" and a rejected result, unlike closing below.
    EXPECT_EQ(finder.resultName(), "none");
    EXPECT_EQ(finder.resultId(), "none");
    EXPECT_EQ(finder.result(), QDialog::Rejected);
}

TEST_F(FinderFixture, ClosingLeavesTheResultsEmpty) {
    finder.show();
    finder.close();
    EXPECT_FALSE(finder.chosen());
    // Closing the window, unlike cancel, leaves both strings empty.
    EXPECT_EQ(finder.resultName(), "");
    EXPECT_EQ(finder.resultId(), "");
}

TEST(ProteinFinderPreview, ThreeChannelImageIsReadAsRgb) {
    // A 3 by 2 image of three channels; setPixel is given four values and the fourth is dropped,
    // so each pixel comes out opaque RGB32 and the untouched pixel (1,0) reads black.
    Image image(3, 2, 3);
    image.setPixel(0, 0, {10, 20, 30, 255});
    image.setPixel(2, 1, {200, 100, 50, 255});
    ASSERT_EQ(image.channels(), 3);
    const QImage preview = previewImage(image);
    ASSERT_EQ(preview.size(), QSize(3, 2));
    EXPECT_EQ(preview.format(), QImage::Format_RGB32);
    EXPECT_EQ(preview.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(preview.pixel(2, 1), qRgb(200, 100, 50));
    EXPECT_EQ(preview.pixel(1, 0), qRgb(0, 0, 0));
}

TEST(ProteinFinderPreview, AlphaIsIgnoredAndTheRegionBoxIsCut) {
    Image image(4, 4, 4);
    // Alpha 0 in a four-channel image still previews at 255, so hidden pixels show their colour.
    image.setPixel(1, 2, {5, 6, 7, 0});
    const QImage whole = previewImage(image);
    EXPECT_EQ(qAlpha(whole.pixel(1, 2)), 255);
    EXPECT_EQ(whole.pixel(1, 2), qRgb(5, 6, 7));

    // The region from (1,2) to (2,3), both corners included, gives a 2 by 2 piece whose first
    // pixel is the image's pixel (1,2).
    ImageProcessorSelection region(1, 2, 2, 3, false);
    const QImage piece = regionPreview(image, region);
    ASSERT_EQ(piece.size(), QSize(2, 2));
    EXPECT_EQ(piece.pixel(0, 0), qRgb(5, 6, 7));

    ImageProcessorSelection outside(10, 10, 12, 12, false);
    // A region wholly outside the 4 by 4 image yields a null image.
    EXPECT_TRUE(regionPreview(image, outside).isNull());
}

}  // namespace
