#pragma once

#include <QObject>
#include <QPoint>

#include <functional>
#include <map>

class QAction;
class QMenu;
class QWidget;

// The list window's context menus: 8 over an item node, 9 over a date node. Each entry has the
// menu's own text and runs the main window's action of its command (menu, toolbar and keys
// share that action), whose state it shows.
class CContextMenus : public QObject {
    Q_OBJECT
public:
    enum : int { kItemMenu = 8, kDateMenu = 9 };

    // `command` answers the main window's action of a command id. The menus belong to `owner`.
    CContextMenus(std::function<QAction*(int)> command, QWidget* owner);

    // Menu 8 or 9 with the states of its commands as they are now; null for another number.
    QMenu* Menu(int menuId);
    // Opens the menu at `globalPos` and returns when it closed (its entry has run then).
    void Exec(int menuId, const QPoint& globalPos);

private:
    QMenu* Build(int menuId);
    void UpdateStates(QMenu* menu);

    std::function<QAction*(int)> m_command;
    QWidget* m_owner;
    std::map<int, QMenu*> m_menus;
};
