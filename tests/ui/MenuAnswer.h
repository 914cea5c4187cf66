// Answers popup menus for window tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

// Answers the next popup menu from inside its event loop: records its entries
// (those of the "Interaction" sub-menu apart) and triggers the entry `choose`
// of the menu or, failing that, of the sub-menu; closes it in any case.
class MenuAnswer {
public:
    explicit MenuAnswer(QString choose = {}) : choose_(std::move(choose)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(5);
    }
    bool seen = false;
    std::vector<std::string> entries;
    std::vector<std::string> subEntries;
    std::string subTitle;

private:
    void poll() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer_.stop();
        seen = true;
        QAction* chosen = nullptr;
        QAction* chosenInSub = nullptr;
        for (QAction* action : menu->actions()) {
            if (QMenu* sub = action->menu()) {
                subTitle = sub->title().toStdString();
                for (QAction* inner : sub->actions()) {
                    subEntries.push_back(inner->text().toStdString());
                    if (!chosenInSub && inner->text() == choose_)
                        chosenInSub = inner;
                }
            } else {
                entries.push_back(action->text().toStdString());
                if (!chosen && action->text() == choose_)
                    chosen = action;
            }
        }
        if (!chosen)
            chosen = chosenInSub;
        if (chosen)
            chosen->trigger();
        menu->close();
    }
    QString choose_;
    QTimer timer_;
};
