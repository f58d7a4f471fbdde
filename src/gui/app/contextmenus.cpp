/*
 * Builds the two context menus from fixed tables on first use and keeps them for later openings.
 * Each command entry carries only a command id; the action behind it is looked up through
 * m_command when states are refreshed and again when the entry is triggered. Menu refreshes the
 * states on every call, so Exec opens a menu that matches the actions at that moment.
 */
#include "app/contextmenus.h"

#include "app/commands.h"

#include <QAction>
#include <QMenu>

#include <initializer_list>
#include <utility>

namespace {

// One table row; the text stays untranslated here and goes through tr() when the menu is built.
struct Entry {
    int id; // 0: a separator
    const char* text;
};

// Exit Menu (60009) only closes the menu.
constexpr int kNoCommand = ID_EXIT_MENU;

} // namespace

CContextMenus::CContextMenus(std::function<QAction*(int)> command, QWidget* owner)
    : QObject(owner), m_command(std::move(command)), m_owner(owner) {}

QMenu* CContextMenus::Build(int menuId) {
    // QT_TR_NOOP only marks the texts for the translation tools. The part after the tab is drawn
    // in the shortcut column and binds no key.
    static const std::initializer_list<Entry> itemMenu = {
        {ID_EXIT_MENU, QT_TR_NOOP("E&xit Menu\tEsc")},
        {0, nullptr},
        {ID_NEW_TODO, QT_TR_NOOP("New ToDo &Item...\tShift+I")},
        {ID_NEW_APPOINTMENT, QT_TR_NOOP("New &Appointment...\tShift+A")},
        {ID_NEW_APPLICATION, QT_TR_NOOP("New App&lication...\tShift+L")},
        {ID_NEW_REMINDER, QT_TR_NOOP("New &Reminder...\tShift+R")},
        {0, nullptr},
        {ID_EDIT_ITEM, QT_TR_NOOP("&Edit...\tEnter")},
        {ID_DONE, QT_TR_NOOP("Do&ne\tShift+N")},
        {ID_DELETE, QT_TR_NOOP("&Delete\tDel")},
        {ID_SEND_MAIL, QT_TR_NOOP("Send &Mail...")},
        {0, nullptr},
        {ID_EDIT_CUT, QT_TR_NOOP("Cu&t\tCtrl+X")},
        {ID_EDIT_COPY, QT_TR_NOOP("&Copy\tCtrl+C")},
        {ID_EDIT_PASTE, QT_TR_NOOP("&Paste\tCtrl+V")},
        {0, nullptr},
        {ID_CALENDAR, QT_TR_NOOP("&Calendar...\tShift+C")},
    };
    static const std::initializer_list<Entry> dateMenu = {
        {ID_EXIT_MENU, QT_TR_NOOP("E&xit Menu\tEsc")},
        {0, nullptr},
        {ID_EXPAND_COLLAPSE, QT_TR_NOOP("&Expand/Collapse")},
        {0, nullptr},
        {ID_NEW_TODO, QT_TR_NOOP("New ToDo &Item...")},
        {ID_NEW_APPOINTMENT, QT_TR_NOOP("New &Appointment...")},
        {ID_NEW_APPLICATION, QT_TR_NOOP("New App&lication...")},
        {ID_NEW_REMINDER, QT_TR_NOOP("New &Reminder...")},
        {0, nullptr},
        {ID_EDIT_PASTE, QT_TR_NOOP("&Paste\tCtrl+V")},
        {0, nullptr},
        {ID_CALENDAR, QT_TR_NOOP("&Calendar...")},
    };
    if (menuId != kItemMenu && menuId != kDateMenu)
        return nullptr;
    // The menu is a child of m_owner, which deletes it; m_menus holds plain pointers only.
    auto* menu = new QMenu(m_owner);
    for (const Entry& e : menuId == kItemMenu ? itemMenu : dateMenu) {
        if (e.id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* entry = menu->addAction(tr(e.text));
        // UpdateStates reads the id back from here to find the command of the entry.
        entry->setData(e.id);
        const int id = e.id;
        // With this object as context the connection ends when it is destroyed, even if the menu
        // lives on under its owner. The action is looked up and tested again at the click; a null
        // or disabled one makes the entry do nothing.
        connect(entry, &QAction::triggered, this, [this, id] {
            if (QAction* action = m_command(id); action && action->isEnabled())
                action->trigger();
        });
    }
    return menu;
}

void CContextMenus::UpdateStates(QMenu* menu) {
    for (QAction* entry : menu->actions()) {
        if (entry->isSeparator())
            continue;
        const int id = entry->data().toInt();
        // This entry has no state to mirror, so it stays enabled whatever m_command would answer
        // for its id.
        if (id == kNoCommand) {
            entry->setEnabled(true);
            continue;
        }
        const QAction* action = m_command(id);
        // A command without an action shows as disabled, not checkable and unchecked.
        entry->setEnabled(action && action->isEnabled());
        // Checkable is set before checked, since only a checkable entry can show a mark. A click
        // also toggles the entry's own mark, so the mark is taken from the command's action again
        // here.
        entry->setCheckable(action && action->isCheckable());
        entry->setChecked(action && action->isChecked());
    }
}

QMenu* CContextMenus::Menu(int menuId) {
    auto it = m_menus.find(menuId);
    if (it == m_menus.end()) {
        QMenu* built = Build(menuId);
        // An unknown number is not stored, so the map holds no null menu for UpdateStates to run
        // into.
        if (!built)
            return nullptr;
        it = m_menus.emplace(menuId, built).first;
    }
    UpdateStates(it->second);
    return it->second;
}

void CContextMenus::Exec(int menuId, const QPoint& globalPos) {
    if (QMenu* menu = Menu(menuId))
        menu->exec(globalPos);
}
