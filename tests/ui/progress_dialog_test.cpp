// Progress dialogs of the main window: opening, stepping, closing at the maximum.
#include <memory>

#include <QGuiApplication>
#include <QImage>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "ui/ProgressDialogService.h"

namespace {

// The window is declared before the service, so it is built first and destroyed last, and the
// service always has a live parent while the fixture lasts.
class ProgressDialogTest : public testing::Test {
protected:
    QWidget window;
    ProgressDialogService service{&window};
};

// The dialog must appear at once and block only its window: minimum duration 0 skips Qt's usual
// delay, and with no push button among its children the work cannot be cancelled.
TEST_F(ProgressDialogTest, OpensModalWithoutCancelButtonAndShowsAtOnce) {
    window.show();
    service.createProgressDialog(0, 16, "Building network...");
    QProgressDialog* dialog = service.dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_EQ(dialog->labelText(), "Building network...");
    EXPECT_EQ(dialog->minimum(), 0);
    EXPECT_EQ(dialog->maximum(), 16);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->minimumDuration(), 0);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->findChildren<QPushButton*>().isEmpty());
}

TEST_F(ProgressDialogTest, IsOnTheScreenWithItsLabelBeforeTheWorkStarts) {
    window.resize(500, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    service.createProgressDialog(0, 102, "Loading HPRD...");
    // Long work would run now, processing nothing: read what the screen shows.
    const QProgressDialog* dialog = service.dialog();
    ASSERT_NE(dialog, nullptr);
    const QPoint at = dialog->mapToGlobal(QPoint(0, 0));
    // Reads the screen pixels where the dialog lies instead of asking the widget to paint, so only
    // what was already painted, with no event loop run since creation, is counted.
    const QImage seen = QGuiApplication::primaryScreen()
                            ->grabWindow(0, at.x(), at.y(), dialog->width(), dialog->height())
                            .toImage();
    ASSERT_FALSE(seen.isNull());
    // The dialog's light face, and the dark strokes of its label.
    int light = 0;
    int dark = 0;
    for (int y = 0; y < seen.height(); ++y) {
        for (int x = 0; x < seen.width(); ++x) {
            const int grey = qGray(seen.pixel(x, y));
            light += grey > 200;
            dark += grey < 100;
        }
    }
    // For a 300 by 100 dialog, more than 15000 of its 30000 pixels must be light, and more than 20
    // dark pixels must come from the label's text.
    EXPECT_GT(light, seen.width() * seen.height() / 2) << "the dialog is not painted";
    EXPECT_GT(dark, 20) << "its label is not drawn";
}

TEST_F(ProgressDialogTest, StepsToTheMaximumCloseAndDeleteTheDialog) {
    service.createProgressDialog(0, 16, "Building network...");
    // QPointer turns null when the dialog object is deleted, which is how the closing is seen from
    // outside.
    QPointer<QProgressDialog> dialog = service.dialog();
    for (int value = 2; value < 16; ++value) {
        service.stepProgress(value);
        ASSERT_FALSE(dialog.isNull());
        EXPECT_EQ(dialog->value(), value);
    }
    service.stepProgress(16);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(service.dialog(), nullptr);
}

TEST_F(ProgressDialogTest, StepAboveTheMaximumAlsoCloses) {
    service.createProgressDialog(0, 4, "Looking for proteins");
    QPointer<QProgressDialog> dialog = service.dialog();
    // A value past the maximum closes the dialog just as reaching it does, here 7 against 4.
    service.stepProgress(7);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(ProgressDialogTest, StepBelowTheMaximumProcessesPendingEvents) {
    service.createProgressDialog(0, 102, "Loading HPRD...");
    bool fired = false;
    // A zero-delay single shot fires only once events are processed, so fired being true shows
    // that stepProgress below the maximum runs pending events.
    QTimer::singleShot(0, [&fired] { fired = true; });
    service.stepProgress(50);
    EXPECT_TRUE(fired);
    ASSERT_NE(service.dialog(), nullptr);
    EXPECT_EQ(service.dialog()->value(), 50);
}

TEST_F(ProgressDialogTest, StepWithoutDialogDoesNothing) {
    service.stepProgress(3);
    EXPECT_EQ(service.dialog(), nullptr);
    EXPECT_TRUE(window.findChildren<QProgressDialog*>().isEmpty());
}

// Creating a second dialog deletes the first, so the window never holds more than one.
TEST_F(ProgressDialogTest, NewDialogReplacesAnOpenOne) {
    service.createProgressDialog(0, 16, "Building network...");
    QPointer<QProgressDialog> first = service.dialog();
    service.createProgressDialog(0, 4, "Looking for proteins");
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(service.dialog(), nullptr);
    EXPECT_EQ(service.dialog()->labelText(), "Looking for proteins");
    EXPECT_EQ(window.findChildren<QProgressDialog*>().size(), 1);
}

// Destroying the window takes its child dialog with it; the service must then report null, and the
// later steps, including one at the maximum, must touch nothing.
TEST(ProgressDialogLifetime, WindowDeletedFirstLeavesNoDanglingDialog) {
    auto window = std::make_unique<QWidget>();
    ProgressDialogService service(window.get());
    service.createProgressDialog(0, 10, "Finding shape...");
    window.reset();
    EXPECT_EQ(service.dialog(), nullptr);
    service.stepProgress(5);
    service.stepProgress(10);
}

}  // namespace
