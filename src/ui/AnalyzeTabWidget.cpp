/*
 * Runs the Analyze tab as a QToolBox holding four pages (Protein, Interaction, Filters and
 * Selectors, Visuals), plus an experiments panel kept outside the toolbox when the open pathway's
 * graph has heatmap entries. assemblePages builds the pages from the app's protein names, and
 * tearDownPages or resetForPathway take them down again. The protein and interaction lists are
 * refilled lazily: markListsStale sets two flags, and toolChanged refills a list only when its
 * page becomes current. Info dialogs are parentless windows tracked by QPointer, and key presses
 * drive protein removal, leaving explore mode and the app's Ctrl state.
 */
#include "ui/AnalyzeTabWidget.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextBrowser>
#include <QToolBox>
#include <QVBoxLayout>

#include "app/App.h"
#include "model/ProteinGraph.h"
#include "pathway/PathwayLayoutEntity.h"
#include "pathway/ShapeFinder.h"
#include "ui/AnalyzeLists.h"
#include "ui/ExperimentsPanel.h"
#include "ui/FiltersPage.h"
#include "ui/InteractionPage.h"
#include "ui/ProteinPage.h"
#include "ui/VisualsPage.h"

namespace {

// Takes the widget out of the toolbox when it is a page there, deletes it and
// forgets it.
template <typename T>
void deleteAndNull(QToolBox* toolbox, T*& widget) {
    // A null widget means nothing to do, so a second call on the same member is harmless.
    if (widget == nullptr) {
        return;
    }
    // indexOf gives -1 for a widget that is not a page here; only a real page is removed from the
    // toolbox.
    if (const int index = toolbox->indexOf(widget); index >= 0) {
        toolbox->removeItem(index);
    }
    delete widget;
    // The pointer is taken by reference, so the caller's member becomes null; every `if (page_)`
    // guard in this class relies on that.
    widget = nullptr;
}

}  // namespace

// Only the toolbox is made here; pages appear only once assemblePages runs.
AnalyzeTabWidget::AnalyzeTabWidget(const PageContext& context) : context_(context) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    toolbox_ = new QToolBox;
    layout->addWidget(toolbox_);
    // currentChanged is what triggers the lazy list refill in toolChanged.
    connect(toolbox_, &QToolBox::currentChanged, this, &AnalyzeTabWidget::toolChanged);
}

// Neither the experiments panel nor the info dialogs are children of this widget, so they are
// deleted by hand; a QPointer that was already cleared gives null, and deleting null does nothing.
AnalyzeTabWidget::~AnalyzeTabWidget() {
    delete experimentsPanel_.data();
    for (const QPointer<QDialog>& dialog : infoDialogs_) {
        delete dialog.data();
    }
}

ExperimentsPanel* AnalyzeTabWidget::experimentsPanel() const {
    return experimentsPanel_.data();
}

// ---- assembling and tearing down ----

void AnalyzeTabWidget::assemblePages() {
    // Tearing down first lets this be called again to rebuild every page for a new pathway.
    tearDownPages();
    {
        // Building the pages must not refill the lists they are building.
        const QSignalBlocker blocker(toolbox_);
        Array<std::string> names;
        // The names are fetched once and shared by the protein and interaction pages.
        context_.app.getProteinNames(names);
        const QStringList qnames = analyzelists::toQStrings(names);
        proteinPage_ = new ProteinPage(context_, qnames);
        toolbox_->insertItem(0, proteinPage_, QIcon(), "Protein");
        connect(proteinPage_, &ProteinPage::infoWanted, this, &AnalyzeTabWidget::showInfoDialog);
        interactionPage_ = new InteractionPage(context_, qnames);
        toolbox_->insertItem(1, interactionPage_, QIcon(), "Interaction");
        connect(interactionPage_, &InteractionPage::infoWanted, this,
                &AnalyzeTabWidget::showInfoDialog);
        // Both lists were just filled from the current names, so neither is stale.
        proteinListStale_ = false;
        interactionListStale_ = false;
        const PathwayLayoutEntity* pathway = context_.app.pathway();
        // A panel is made only when the pathway has a heatmap series with at least one entry;
        // otherwise experimentsPanel_ stays null after the teardown above.
        if (pathway && pathway->graph().heatmaps && pathway->graph().heatmaps->entryCount() > 0) {
            experimentsPanel_ = new ExperimentsPanel(context_);
            connect(experimentsPanel_, &ExperimentsPanel::proteinChosen, this,
                    &AnalyzeTabWidget::selectProteinInList);
            connect(experimentsPanel_, &ExperimentsPanel::exploreWanted, this,
                    &AnalyzeTabWidget::exploreFromExperiments);
            // The blocker silences only the toolbox, so this signal still reaches its receivers.
            emit experimentsPanelMade(experimentsPanel_);
        }
        filtersPage_ = new FiltersPage(context_, maximumWidth());
        connect(filtersPage_, &FiltersPage::listsStale, this, &AnalyzeTabWidget::markListsStale);
        toolbox_->insertItem(2, filtersPage_, QIcon(), "Filters and Selectors");
        visualsPage_ = new VisualsPage(context_, maximumWidth());
        toolbox_->insertItem(3, visualsPage_, QIcon(), "Visuals");
        // Under the blocker this does not run toolChanged, which matters because the lists are
        // fresh.
        toolbox_->setCurrentIndex(0);
    }
    // Runs after the blocker has gone out of scope, once all four pages are in place.
    context_.requestRepaint();
    pagesAssembled_ = true;
}

void AnalyzeTabWidget::resetForPathway() {
    tearDownPages();
    context_.app.close();
    // tearDownPages already cleared this flag; it is set again after app.close(), just before
    // pathwayClosed is emitted.
    pagesAssembled_ = false;
    emit pathwayClosed();
}

void AnalyzeTabWidget::tearDownPages() {
    // Removing pages moves the current index, and without the blocker toolChanged would refill
    // pages that are being deleted.
    const QSignalBlocker blocker(toolbox_);
    // The panel and the later pages first: they may still refer to the lists.
    delete experimentsPanel_.data();
    experimentsPanel_ = nullptr;
    deleteAndNull(toolbox_, filtersPage_);
    deleteAndNull(toolbox_, visualsPage_);
    deleteAndNull(toolbox_, proteinPage_);
    deleteAndNull(toolbox_, interactionPage_);
    // Whatever is left (pages a later change may add) goes too.
    while (toolbox_->count() > 0) {
        QWidget* page = toolbox_->widget(0);
        toolbox_->removeItem(0);
        delete page;
    }
    proteinListStale_ = false;
    interactionListStale_ = false;
    pagesAssembled_ = false;
}

// ---- lists ----

void AnalyzeTabWidget::toolChanged(int index) {
    // Index 0 is the protein page and 1 the interaction page, by insertion order. Example: after a
    // filter change both flags are set; opening Interaction refills only that list, and the
    // protein list waits until page 0 is shown.
    if (index == 0 && proteinListStale_ && proteinPage_) {
        proteinPage_->refill();
        proteinListStale_ = false;
    } else if (index == 1 && interactionListStale_ && interactionPage_) {
        interactionPage_->refill();
        interactionListStale_ = false;
    }
}

void AnalyzeTabWidget::markListsStale() {
    proteinListStale_ = true;
    interactionListStale_ = true;
}

void AnalyzeTabWidget::listsChanged() {
    // Calling toolChanged directly for both indexes refills both stale lists at once, whatever
    // page is showing.
    markListsStale();
    toolChanged(0);
    toolChanged(1);
    // Removing the explored protein leaves the view: so does the button, as
    // after Escape.
    if (proteinPage_ && proteinPage_->exploreButton()->isChecked() &&
        !analyzelists::exploring(context_.app)) {
        // Uses the same timer restart and button reset as the Escape key in keyPressEvent.
        context_.window.startTimers(20, 5000);
        exploreLeft();
    }
}

void AnalyzeTabWidget::selectProteinInList(const std::string& name) {
    if (!proteinPage_) {
        return;
    }
    // Switching to page 0 runs toolChanged first, so a stale list is refilled before the name is
    // looked up in it.
    toolbox_->setCurrentIndex(0);
    proteinPage_->showProtein(name);
}

void AnalyzeTabWidget::selectInteractionInLists(const std::string& name1,
                                                const std::string& name2) {
    if (!interactionPage_) {
        return;
    }
    // As with proteins, the page switch refills a stale interaction list before the pair is looked
    // up.
    toolbox_->setCurrentIndex(1);
    interactionPage_->showInteraction(name1, name2);
}

// ---- exploring ----

void AnalyzeTabWidget::exploreSelected() {
    if (proteinPage_) {
        proteinPage_->exploreSelected();
    }
}

void AnalyzeTabWidget::exploreFromExperiments(const std::string& name) {
    if (!proteinPage_) {
        return;
    }
    // An open view is left first: "Explore!" explores only from the pathway.
    if (QPushButton* explore = proteinPage_->exploreButton(); explore->isChecked()) {
        explore->setChecked(false);
        proteinPage_->startExploring();
    }
    // Selecting comes before exploring because exploreSelected acts on whatever the list has
    // selected.
    selectProteinInList(name);
    exploreSelected();
}

void AnalyzeTabWidget::exploreLeft() {
    if (proteinPage_) {
        // setChecked emits no clicked(), so the page's explore slot does not run again.
        proteinPage_->exploreButton()->setChecked(false);
    }
}

// ---- info dialogs ----

void AnalyzeTabWidget::showInfoDialog(const std::string& title, const std::string& html) {
    // Keeps the HTML of the most recent dialog.
    infoDialogHtml_ = html;
    // Parentless, so it is a window of its own; WA_DeleteOnClose deletes it when closed, which
    // clears its QPointer.
    auto* dialog = new QDialog(nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumSize(600, 300);
    auto* layout = new QHBoxLayout(dialog);
    auto* browser = new QTextBrowser;
    browser->setOpenExternalLinks(true);
    browser->setMinimumSize(600, 300);
    browser->setHtml(QString::fromStdString(html));
    layout->addWidget(browser);
    dialog->setWindowTitle(QString::fromStdString(title));
    // Removes the cleared pointers of closed dialogs, so the list does not grow with every dialog
    // opened.
    infoDialogs_.removeAll(nullptr);
    infoDialogs_.append(dialog);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

QDialog* AnalyzeTabWidget::lastInfoDialog() const {
    // Returns null when no dialog was ever shown, and also when the newest one has since been
    // closed.
    return infoDialogs_.isEmpty() ? nullptr : infoDialogs_.last().data();
}

// ---- the rest ----

void AnalyzeTabWidget::setLayoutRunning(bool running) {
    if (visualsPage_) {
        visualsPage_->setLayoutRunning(running);
    }
}

std::string AnalyzeTabWidget::currentExperimentName() const {
    return experimentsPanel_ ? experimentsPanel_->currentExperimentName() : std::string();
}

void AnalyzeTabWidget::updateImageProcessor() {
    // As the window's image timer does; there may be no finder.
    if (ShapeFinder* finder = context_.app.shapeFinder()) {
        finder->tick();
        // Repaints only when a finder exists and has ticked.
        context_.requestRepaint();
    }
}

void AnalyzeTabWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A tab that becomes visible asks for a repaint so its view is current.
    context_.requestRepaint();
}

void AnalyzeTabWidget::keyPressEvent(QKeyEvent* event) {
    App& app = context_.app;
    switch (event->key()) {
        case Qt::Key_Delete:
            // The list's focus within its window, not the X server's focus: a
            // window that is not active yet still knows which child has the keys.
            if (QListWidget* list = proteinPage_ ? proteinPage_->list() : nullptr;
                list && list->window()->focusWidget() == list && list->currentItem()) {
                app.removeProteinByName(list->currentItem()->text().toStdString());
            }
            break;
        case Qt::Key_Escape:
            // Escape does nothing beyond a repaint unless the app is exploring.
            if (analyzelists::exploring(app)) {
                app.leaveExplore();
                context_.window.startTimers(20, 5000);
                exploreLeft();
            }
            context_.requestRepaint();
            break;
        case Qt::Key_Control:
            // Ctrl press and release are tracked in the app and are not passed on to the base
            // class.
            app.setCtrlDown();
            break;
        default:
            QWidget::keyPressEvent(event);
    }
}

void AnalyzeTabWidget::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Control) {
        context_.app.setCtrlUp();
        // Returning here keeps the Ctrl release away from QWidget's handler, matching the press.
        return;
    }
    QWidget::keyReleaseEvent(event);
}
