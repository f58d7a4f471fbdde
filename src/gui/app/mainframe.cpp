/*
 * Builds the main window around an MDI area and keeps its menus, toolbars, status bar and tray
 * icon in step with the active list. Every command is one action in a map keyed by id: menus and
 * bars show it, and the Connect methods give it a handler that looks up the active list when
 * triggered and refreshes the command states afterwards. Create must succeed before the window is
 * used, since its steps build on each other. A one-second timer drives the clock pane and the
 * lists' time processing. Closing first stores the settings, then closes the lists, and takes part
 * of that back when a list refuses.
 */
#include "app/mainframe.h"

#include "app/commands.h"
#include "app/contextmenus.h"
#include "app/diagnosticlog.h"
#include "app/helpsystem.h"
#include "app/todoapp.h"
#include "dialogs/filterfiledialog.h"
#include "dialogs/preferencessheet.h"
#include "dialogs/syncsetupdlg.h"
#include "document/export.h"
#include "document/icalendar.h"
#include "document/import1.h"
#include "document/itemclipboard.h"
#include "document/tododoc.h"
#include "listsync.h"
#include "resources/artwork.h"
#include "resources/guistrings.h"
#include "schedule/itemcommands.h"
#include "schedule/scheduler.h"
#include "view/aboutdlg.h"
#include "view/filtercommand.h"
#include "view/listprinter.h"
#include "view/literaltitle.h"
#include "view/todochildframe.h"
#include "view/todoview.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimeZone>
#include <QToolBar>
#include <QWhatsThis>

namespace {

const QString kToolbarsSection = QStringLiteral("Toolbars");
const QString kRecentSection = QStringLiteral("Recent File List");
// Also the number of consecutive command ids from ID_FILE_MRU_FIRST on and of the stored keys
// File1 to File4. Raising it needs as many free ids after the first one.
constexpr int kRecentCount = 4;

QIcon IconOf(const QImage& image) {
    return QIcon(QPixmap::fromImage(image));
}

// Gives the icon a second pixmap for dense screens. The ratio of 2 makes Qt lay it out at half its
// pixel size, so that 32 by 30 pixels fill the bars' 16 by 15.
QIcon ToolbarIcon(int id) {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(Artwork::ToolbarImage(id, 1)));
    QPixmap twice = QPixmap::fromImage(Artwork::ToolbarImage(id, 2));
    twice.setDevicePixelRatio(2);
    icon.addPixmap(twice);
    return icon;
}

QString PendingTip() {
    return QStringLiteral("Kalvory: Items pending");
}
QString NoPendingTip() {
    return QStringLiteral("Kalvory: No pending items");
}

} // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(GuiString(IDS_APP_TITLE));
    setWindowIcon(IconOf(Artwork::ApplicationIcon(64)));
    // The two frames that UpdateTrayState hands to the tray while items are pending; m_stillIcon
    // takes their place otherwise.
    m_animation = {IconOf(Artwork::TrayIcon(2007, 32)), IconOf(Artwork::TrayIcon(2008, 32))};
    m_stillIcon = IconOf(Artwork::TrayIcon(2009, 32));
    m_timer.setInterval(1000);
    // Started once and never reset: OnTimer passes its elapsed time beside the wall clock, so it
    // has to run before the first tick.
    m_monotonic.start();
    connect(&m_timer, &QTimer::timeout, this, &CMainFrame::OnTimer);
    // After a sleep the tick runs at once instead of up to a second later. It is left out while
    // the timer stands still, which is the case before Create has built the clock pane and after
    // UpdateINIFile.
    connect(&m_sleep, &CSleepWatcher::Resumed, this, [this] {
        if (m_timer.isActive())
            OnTimer();
        for (CToDoChildFrame* f : Frames())
            f->Sync()->Resumed();
    });
}

CMainFrame::~CMainFrame() {
    // The list windows close after this object is gone; their activation must not reach it.
    if (m_mdi)
        disconnect(m_mdi, nullptr, this, nullptr);
}

// Runs the set-up in an order that matters: the actions come first because menus, bars and tray
// look them up by id, and the stored states come after the widgets they apply to. False means a
// part could not be created; the window is then only partly built and must not be used.
bool CMainFrame::Create() {
    m_mdi = new QMdiArea(this);
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    // Connected before the panes exist, which is why UpdateSyncPane tests its label for null.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) {
        UpdateMenus();
        UpdateTitle();
        UpdateSyncPane();
    });
    SetupActions();
    // The context menus get a look-up function instead of the actions themselves, so they show the
    // same actions, with the same states, as the menu bar.
    m_contextMenus = new CContextMenus([this](int id) { return Command(id); }, this);
    SetupMenus();
    if (!SetupToolbars())
        return false;
    if (!SetupStatusBar()) {
        WriteLog("Failed to create status bar\n");
        return false;
    }
    if (!SetupTray()) {
        WriteLog("Failed to create tray icon\n");
        return false;
    }
    // Has to follow SetupToolbars and SetupStatusBar: ConnectBarCommands captures the pointers to
    // the bars, which are not set earlier.
    ConnectCommands();
    RestoreToolbarState();
    // Comes after the toolbars are in place, because the first-start size uses the window's size
    // hint, which counts them.
    RestorePlacement();
    LoadRecentFiles();
    TheApp().Preferences().Load();
    // Started last, so that no tick meets a window without its panes or preferences.
    m_timer.start();
    if (!m_timer.isActive()) {
        WriteLog("Unable to grab a timer!\n");
        return false;
    }
    setAcceptDrops(true);
    // Paste follows what the clipboard offers, also when another program changed it.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &CMainFrame::UpdateCommandStates);
    UpdateMenus();
    return true;
}

// ---- Set-up ----

QAction* CMainFrame::AddCommand(int id, const QString& text, const QKeySequence& key,
                                const QString& tip) {
    // Creates the action, makes the window its owner and files it under `id`. The id is also
    // stored as the action's data. An id added twice would replace the first action in the map,
    // while the first one stayed attached to the window.
    auto* action = new QAction(text, this);
    if (!key.isEmpty())
        action->setShortcut(key);
    if (!tip.isEmpty()) {
        action->setStatusTip(tip);
        // The tool tip is the menu text without its mnemonic and key name: "&New\tCtrl+N" becomes
        // "New".
        action->setToolTip(QString(text).remove(u'&').section(u'\t', 0, 0));
    }
    action->setData(id);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action); // shortcuts work while the menu of the moment does not hold the entry
    m_commands[id] = action;
    return action;
}

// Answers null for an id that SetupActions did not add. Most callers use the result unchecked, so
// a new id must be added there before a menu, bar or handler names it.
QAction* CMainFrame::Command(int id) const {
    const auto it = m_commands.find(id);
    return it == m_commands.end() ? nullptr : it->second;
}

// Adds every command once, without handlers; ConnectCommands supplies those later. The text after
// a tab is only what the menu displays, the key sequence is what works, so both must be changed
// together.
void CMainFrame::SetupActions() {
    AddCommand(ID_FILE_NEW, tr("&New\tCtrl+N"), QKeySequence(Qt::CTRL | Qt::Key_N),
               tr("Create a new list"));
    AddCommand(ID_FILE_OPEN, tr("&Open...\tCtrl+O"), QKeySequence(Qt::CTRL | Qt::Key_O),
               tr("Open an existing list"));
    AddCommand(ID_FILE_CLOSE, tr("&Close"), QKeySequence(), tr("Close the active list"));
    AddCommand(ID_FILE_SAVE, tr("&Save\tCtrl+S"), QKeySequence(Qt::CTRL | Qt::Key_S),
               tr("Save the active list"));
    AddCommand(ID_FILE_SAVE_AS, tr("Save &As..."), QKeySequence(),
               tr("Save the active list under a new name or as text"));
    AddCommand(ID_FILE_PRINT, tr("&Print...\tCtrl+P"), QKeySequence(Qt::CTRL | Qt::Key_P),
               tr("Print the active list"));
    AddCommand(ID_FILE_PRINT_PREVIEW, tr("Print Pre&view"), QKeySequence(),
               tr("Show the printed pages"));
    AddCommand(ID_SYNC_SETUP, tr("Calendar S&ync..."), QKeySequence(),
               tr("Set up the calendar on a CalDAV server that the active list syncs with"));
    AddCommand(ID_SYNC_NOW, tr("Sync &now"), QKeySequence(),
               tr("Sync the active list with its calendar now"));
    AddCommand(ID_PREFERENCES, tr("Pre&ferences..."), QKeySequence(), tr("Change the preferences"));
    AddCommand(ID_APP_EXIT, tr("E&xit"), QKeySequence(), tr("Quit the program, saving the lists"));
    // The recent-file entries start without text. UpdateRecentMenu fills them in and hides the
    // unused ones.
    for (int i = 0; i < kRecentCount; ++i)
        AddCommand(ID_FILE_MRU_FIRST + i, QString(), QKeySequence(), tr("Open this list"));

    QAction* cut = AddCommand(ID_EDIT_CUT, tr("Cu&t\tCtrl+X"), QKeySequence(Qt::CTRL | Qt::Key_X),
                              tr("Cut the selected item to the clipboard"));
    // setShortcuts replaces the single key given to AddCommand, so the list has to repeat it
    // beside the second one.
    cut->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
    QAction* copy = AddCommand(ID_EDIT_COPY, tr("&Copy\tCtrl+C"), QKeySequence(),
                               tr("Copy the selected item to the clipboard"));
    copy->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    QAction* paste = AddCommand(ID_EDIT_PASTE, tr("&Paste\tCtrl+V"), QKeySequence(),
                                tr("Paste an item from the clipboard"));
    paste->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    AddCommand(ID_FILTER, tr("&Filter..."), QKeySequence(),
               tr("Choose the days, keywords and text shown"));

    QAction* newTodo = AddCommand(ID_NEW_TODO, tr("New ToDo &Item...\tIns"), QKeySequence(),
                                  tr("Add a ToDo Item"));
    newTodo->setShortcuts({QKeySequence(Qt::Key_Insert), QKeySequence(Qt::SHIFT | Qt::Key_I)});
    AddCommand(ID_NEW_APPOINTMENT, tr("New &Appointment...\tShift+A"),
               QKeySequence(Qt::SHIFT | Qt::Key_A), tr("Add an Appointment"));
    AddCommand(ID_NEW_APPLICATION, tr("New App&lication...\tShift+L"),
               QKeySequence(Qt::SHIFT | Qt::Key_L), tr("Add an Application"));
    AddCommand(ID_NEW_REMINDER, tr("New &Reminder...\tShift+R"),
               QKeySequence(Qt::SHIFT | Qt::Key_R), tr("Add a Reminder"));
    AddCommand(ID_EDIT_ITEM, tr("&Edit...\tEnter"), QKeySequence(Qt::Key_Return),
               tr("Edit the selected item"));
    AddCommand(ID_DONE, tr("Do&ne\tShift+N"), QKeySequence(Qt::SHIFT | Qt::Key_N),
               tr("Mark the selected item done"))
        ->setCheckable(true);
    AddCommand(ID_DELETE, tr("&Delete\tDel"), QKeySequence(Qt::Key_Delete),
               tr("Delete the selected item"));
    AddCommand(ID_CALENDAR, tr("&Calendar...\tShift+C"), QKeySequence(Qt::SHIFT | Qt::Key_C),
               tr("Go to a day in the calendar"));
    AddCommand(ID_VIEW_FONT, tr("&Font..."), QKeySequence(), tr("Choose the list's font"));
    AddCommand(ID_VIEW_EXPAND_ALL, tr("&Expand All"), QKeySequence(), tr("Open all dates"));
    AddCommand(ID_VIEW_COLLAPSE_ALL, tr("C&ollapse All"), QKeySequence(), tr("Close all dates"));
    AddCommand(ID_FILTERED_LIST, tr("Filtered &List"), QKeySequence(),
               tr("Switch between the filtered and the default view"))
        ->setCheckable(true);
    AddCommand(ID_PURGE_NOW, tr("&Purge now..."), QKeySequence(), tr("Remove old done items"));
    // The context menus' own commands.
    AddCommand(ID_EXIT_MENU, tr("E&xit Menu"), QKeySequence(), tr("Close this menu"));
    AddCommand(ID_EXPAND_COLLAPSE, tr("&Expand/Collapse"), QKeySequence(),
               tr("Open or close the selected date"));
    AddCommand(ID_SEND_MAIL, tr("Send &Mail..."), QKeySequence(),
               tr("Send the selected item to your mail address"));
    AddCommand(ID_DATABASE_DUMP, tr("Dump"), QKeySequence(Qt::CTRL | Qt::Key_D));

    AddCommand(ID_VIEW_TOOLBAR, tr("&Main Toolbar"), QKeySequence(),
               tr("Show or hide the main toolbar"))
        ->setCheckable(true);
    AddCommand(ID_VIEW_ITEM_TOOLBAR, tr("&Item Toolbar"), QKeySequence(),
               tr("Show or hide the item toolbar"))
        ->setCheckable(true);
    AddCommand(ID_VIEW_STATUS_BAR, tr("&Status Bar"), QKeySequence(),
               tr("Show or hide the status bar"))
        ->setCheckable(true);

    AddCommand(ID_WINDOW_TILE_HORZ, tr("Tile &Horizontally"), QKeySequence(),
               tr("Arrange the windows one above the other"));
    AddCommand(ID_WINDOW_TILE_VERT, tr("Tile &Vertically"), QKeySequence(),
               tr("Arrange the windows side by side"));
    AddCommand(ID_WINDOW_CASCADE, tr("&Cascade"), QKeySequence(),
               tr("Arrange the windows so that they overlap"));
    AddCommand(ID_WINDOW_ARRANGE, tr("&Arrange Icons"), QKeySequence(),
               tr("Arrange the minimised windows"));

    AddCommand(ID_HELP_INDEX, tr("&Contents..."), QKeySequence(), tr("Show the help contents"));
    AddCommand(ID_HELP_SEARCH, tr("&Search..."), QKeySequence(),
               tr("Search the help for a keyword"));
    AddCommand(ID_CONTEXT_HELP, tr("&On selected command\tShift+F1"),
               QKeySequence(Qt::SHIFT | Qt::Key_F1),
               tr("Click a command or a window for its help"));
    AddCommand(ID_HELP, tr("Help"), QKeySequence(Qt::Key_F1));
    AddCommand(ID_APP_ABOUT, tr("&About Kalvory..."), QKeySequence(),
               tr("Show the program's version"));
    AddCommand(ID_RESTORE, tr("&Restore"));
}

void CMainFrame::SetupMenus() {
    // An id of 0 stands for a separator in these lists.
    const auto addAll = [this](QMenu* menu, std::initializer_list<int> ids) {
        for (int id : ids) {
            if (id == 0)
                menu->addSeparator();
            else
                menu->addAction(Command(id));
        }
    };
    // Builds a new File menu on each call, since the two menu sets differ in length. The entries
    // are the shared actions, so one change of text or state shows in both menus. `recent`
    // receives the menu that holds the recent files.
    const auto fileMenu = [this, &addAll](bool withList, QMenu*& recent) {
        auto* file = new QMenu(tr("&File"), this);
        if (withList)
            addAll(file, {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS,
                          0, ID_SYNC_SETUP, ID_SYNC_NOW, 0, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, 0,
                          ID_PREFERENCES, 0});
        else
            addAll(file, {ID_FILE_NEW, ID_FILE_OPEN, 0, ID_PREFERENCES, 0});
        recent = file;
        for (int i = 0; i < kRecentCount; ++i)
            file->addAction(Command(ID_FILE_MRU_FIRST + i));
        file->addSeparator();
        file->addAction(Command(ID_APP_EXIT));
        return file;
    };
    const auto viewMenu = [this, &addAll](bool withList) {
        auto* view = new QMenu(tr("&View"), this);
        addAll(view, {ID_VIEW_TOOLBAR, ID_VIEW_ITEM_TOOLBAR, ID_VIEW_STATUS_BAR});
        if (withList)
            addAll(view, {0, ID_CALENDAR, ID_VIEW_FONT, 0, ID_VIEW_EXPAND_ALL, ID_VIEW_COLLAPSE_ALL,
                          ID_FILTERED_LIST, 0, ID_PURGE_NOW});
        return view;
    };
    const auto helpMenu = [this, &addAll] {
        auto* help = new QMenu(tr("&Help"), this);
        addAll(help, {ID_HELP_INDEX, ID_HELP_SEARCH, ID_CONTEXT_HELP, 0, ID_APP_ABOUT});
        return help;
    };

    // Menu 2: no list open.
    m_noListMenus = {fileMenu(false, m_recentMenu2), viewMenu(false), helpMenu()};
    // Menu 3: a list is active.
    auto* edit = new QMenu(tr("&Edit"), this);
    addAll(edit, {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_FILTER});
    auto* item = new QMenu(tr("&Item"), this);
    addAll(item, {ID_NEW_TODO, ID_NEW_APPOINTMENT, ID_NEW_APPLICATION, ID_NEW_REMINDER, 0,
                  ID_EDIT_ITEM, ID_DONE, ID_DELETE, 0, ID_SEND_MAIL});
    m_windowMenu = new QMenu(tr("&Window"), this);
    connect(m_windowMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateWindowMenu);
    m_listMenus = {
        fileMenu(true, m_recentMenu3), edit, item, viewMenu(true), m_windowMenu, helpMenu()};
    // A menu that opens shows the states of the moment.
    for (QMenu* menu : m_listMenus)
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
    // With no list open at the start, UpdateMenus compares false with this true and so fills the
    // bar.
    m_listMenusShown = true; // forces the first UpdateMenus to build the bar
    UpdateWindowMenu();
}

bool CMainFrame::SetupToolbars() {
    m_mainBar = new QToolBar(tr("Main"), this);
    // saveState and restoreState recognise a toolbar by its object name. Changing this name would
    // make stored layouts skip the bar.
    m_mainBar->setObjectName(QStringLiteral("Toolbar59392"));
    m_mainBar->setIconSize(QSize(16, 15));
    m_mainBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_mainBar->setFloatable(true);
    m_mainBar->setMovable(true);
    for (int id :
         std::initializer_list<int>{ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_PRINT, 0,
                                    ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_CONTEXT_HELP}) {
        if (id == 0) {
            m_mainBar->addSeparator();
            continue;
        }
        QAction* a = Command(id);
        // The icon is set on the shared action, so it also appears beside the command in the
        // menus.
        a->setIcon(ToolbarIcon(id));
        m_mainBar->addAction(a);
    }

    m_itemBar = new QToolBar(tr("Item"), this);
    // Must stay unique among the bars and unchanged between runs, for the same reason as the main
    // bar's name.
    m_itemBar->setObjectName(QStringLiteral("Toolbar59399"));
    m_itemBar->setIconSize(QSize(16, 15));
    m_itemBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_itemBar->setFloatable(true);
    m_itemBar->setMovable(true);
    for (int id :
         std::initializer_list<int>{ID_NEW_TODO, ID_NEW_APPOINTMENT, ID_NEW_APPLICATION,
                                    ID_NEW_REMINDER, 0, ID_DONE, ID_DELETE, 0, ID_CALENDAR}) {
        if (id == 0) {
            m_itemBar->addSeparator();
            continue;
        }
        QAction* a = Command(id);
        a->setIcon(ToolbarIcon(id));
        m_itemBar->addAction(a);
    }
    addToolBar(Qt::TopToolBarArea, m_mainBar);
    addToolBar(Qt::TopToolBarArea, m_itemBar);

    Command(ID_VIEW_TOOLBAR)->setChecked(true);
    Command(ID_VIEW_ITEM_TOOLBAR)->setChecked(true);
    // Keeps the check mark right when the bar is closed by other means than the menu. isHidden is
    // asked instead of the signal's argument, because a bar also becomes invisible when the whole
    // window does, without having been switched off.
    connect(m_mainBar, &QToolBar::visibilityChanged, this,
            [this] { Command(ID_VIEW_TOOLBAR)->setChecked(!m_mainBar->isHidden()); });
    connect(m_itemBar, &QToolBar::visibilityChanged, this,
            [this] { Command(ID_VIEW_ITEM_TOOLBAR)->setChecked(!m_itemBar->isHidden()); });
    return true;
}

// Creates the three panes: the clock at the left, the message pane taking the spare width, and the
// sync pane at the right, hidden until UpdateSyncPane has a text for it.
bool CMainFrame::SetupStatusBar() {
    QStatusBar* bar = statusBar();
    if (!bar)
        return false;
    // The clock pane first, then the message pane of the command prompts.
    m_clockPane = new QLabel(QStringLiteral("     "), bar);
    m_clockPane->setObjectName(QStringLiteral("ClockPane%1").arg(ID_INDICATOR_CLOCK));
    m_clockPane->setFrameShape(QFrame::Panel);
    m_clockPane->setFrameShadow(QFrame::Sunken);
    m_clockPane->setAlignment(Qt::AlignCenter);
    m_messagePane = new QLabel(bar);
    m_messagePane->setObjectName(QStringLiteral("MessagePane"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A quarter of the primary screen's width, for example 480 of 1920, or 200 when there is no
    // screen to measure.
    m_messagePane->setMinimumWidth(screen ? screen->geometry().width() / 4 : 200);
    m_syncPane = new QLabel(bar);
    m_syncPane->setObjectName(QStringLiteral("SyncPane"));
    m_syncPane->hide();
    bar->addWidget(m_clockPane);
    bar->addWidget(m_messagePane, 1);
    bar->addPermanentWidget(m_syncPane);
    Command(ID_VIEW_STATUS_BAR)->setChecked(true);
    return true;
}

// Creates the tray icon and its menu, but leaves the icon hidden: changeEvent shows it when the
// window is minimised.
bool CMainFrame::SetupTray() {
    if (!m_tray.Create(GuiString(IDS_APP_TITLE), m_animation, 500))
        return false;
    // Create was given the animation, so the still icon and its tip are set at once to match a
    // start without pending items.
    m_tray.SetIcon(m_stillIcon, 2009);
    m_tray.SetTooltipText(NoPendingTip());
    m_tray.Hide();
    // Menu 15.
    m_trayMenu = new QMenu(this);
    QAction* restore = m_trayMenu->addAction(tr("&Restore"));
    connect(restore, &QAction::triggered, this, &CMainFrame::OnRestore);
    m_trayMenu->setDefaultAction(restore);
    m_trayMenu->addSeparator();
    QAction* calendar = m_trayMenu->addAction(tr("&Calendar..."));
    // Triggers the menu bar's own action, so that the tray entry runs the same handler and the
    // refresh after it. A disabled action ignores the trigger.
    connect(calendar, &QAction::triggered, Command(ID_CALENDAR), &QAction::trigger);
    // The tray entry is an action of its own and does not follow the command's state, so it copies
    // it each time the menu opens.
    connect(m_trayMenu, &QMenu::aboutToShow, this,
            [this, calendar] { calendar->setEnabled(Command(ID_CALENDAR)->isEnabled()); });
    connect(m_trayMenu->addAction(tr("&About Kalvory...")), &QAction::triggered, this,
            &CMainFrame::OnAbout);
    m_trayMenu->addSeparator();
    connect(m_trayMenu->addAction(tr("E&xit")), &QAction::triggered, Command(ID_APP_EXIT),
            &QAction::trigger);
    m_tray.SetContextMenu(m_trayMenu);
    connect(&m_tray, &CTrayNotifyIcon::LeftClicked, this, [this] {
        // Queued, so that the window is restored after the tray icon's click handling has
        // returned.
        if (m_inTray || isMinimized())
            QMetaObject::invokeMethod(this, &CMainFrame::OnRestore, Qt::QueuedConnection);
    });
    return true;
}

// Puts the window where UpdateINIFile recorded it. If either the width or the height is missing,
// the stored position is not used either and the first-start placement applies.
void CMainFrame::RestorePlacement() {
    CProfileFile& ini = TheApp().Settings();
    const QString section = GuiString(IDS_MAIN_WINDOW_SECTION);
    const QString width = QStringLiteral("width"), height = QStringLiteral("height");
    if (ini.GetString(section, width, QString()).isEmpty() ||
        ini.GetString(section, height, QString()).isEmpty()) {
        m_normal = FirstStartPlacement();
    } else {
        m_normal = QRect(ini.GetInt(section, QStringLiteral("x"), 0),
                         ini.GetInt(section, QStringLiteral("y"), 0),
                         ini.GetInt(section, width, 264), ini.GetInt(section, height, 288));
    }
    // Size and position are set by resize and move, the counterparts of the size() and pos() that
    // TrackNormalPlacement records. Mixing in geometry(), which leaves out the window frame, would
    // shift the window at each start.
    resize(m_normal.size());
    move(m_normal.topLeft());
}

QRect CMainFrame::FirstStartPlacement() const {
    // No placement stored: two thirds of the screen, centred, and never so small that the
    // toolbars are cut.
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    // The order of the two limits matters: the size hint may enlarge the two thirds, but the
    // screen has the last word. On a free area of 1500 by 900 the start is 1000 by 600; a hint
    // 1100 wide gives 1100 by 600, and one 1600 wide gives 1500.
    const QSize size = (area.size() * 2 / 3).expandedTo(sizeHint()).boundedTo(area.size());
    QRect placement(QPoint(0, 0), size);
    placement.moveCenter(area.center());
    return placement;
}

// Applies the stored bar layout over the one SetupToolbars made, which stays when nothing is
// stored. The status bar has a key of its own because QMainWindow's saved state covers toolbars
// and dock windows only.
void CMainFrame::RestoreToolbarState() {
    CProfileFile& ini = TheApp().Settings();
    const QString state = ini.GetString(kToolbarsSection, QStringLiteral("State"), QString());
    if (!state.isEmpty())
        restoreState(QByteArray::fromBase64(state.toLatin1()));
    const bool statusBarShown = ini.GetInt(kToolbarsSection, QStringLiteral("StatusBar"), 1) != 0;
    statusBar()->setVisible(statusBarShown);
    Command(ID_VIEW_STATUS_BAR)->setChecked(statusBarShown);
    // The window is not shown yet, so isVisible would be false for every bar; isHidden tells
    // whether the bar itself was switched off.
    Command(ID_VIEW_TOOLBAR)->setChecked(!m_mainBar->isHidden());
    Command(ID_VIEW_ITEM_TOOLBAR)->setChecked(!m_itemBar->isHidden());
}

// Writes what RestoreToolbarState reads. The binary state goes through Base64 so that it fits in a
// text value.
void CMainFrame::SaveToolbarState() {
    CProfileFile& ini = TheApp().Settings();
    ini.WriteString(kToolbarsSection, QStringLiteral("State"),
                    QString::fromLatin1(saveState().toBase64()));
    ini.WriteInt(kToolbarsSection, QStringLiteral("StatusBar"), statusBar()->isHidden() ? 0 : 1);
}

// Reads File1 to File4 and closes gaps: with File2 empty, the path in File3 becomes the second
// entry.
void CMainFrame::LoadRecentFiles() {
    m_recent.clear();
    for (int i = 1; i <= kRecentCount; ++i) {
        const QString path = TheApp().Settings().GetString(
            kRecentSection, QStringLiteral("File%1").arg(i), QString());
        if (!path.isEmpty())
            m_recent << path;
    }
    UpdateRecentMenu();
}

void CMainFrame::SaveRecentFiles() {
    CProfileFile& ini = TheApp().Settings();
    // Writes all four keys, empty ones past the end of the list, so that a list that has become
    // shorter leaves no old path behind.
    for (int i = 1; i <= kRecentCount; ++i)
        ini.WriteString(kRecentSection, QStringLiteral("File%1").arg(i),
                        i <= m_recent.size() ? m_recent[i - 1] : QString());
}

// Puts the file at the front, removing an earlier entry first so that a path appears once. From A,
// B, C, D, adding C gives C, A, B, D, and adding E gives E, A, B, C. The path is made absolute so
// that the same file named relatively counts as the same entry. The result is stored at once, not
// at the end of the run.
void CMainFrame::AddToRecentFileList(const QString& path) {
    const QString full = QFileInfo(path).absoluteFilePath();
    m_recent.removeAll(full);
    m_recent.prepend(full);
    while (m_recent.size() > kRecentCount)
        m_recent.removeLast();
    SaveRecentFiles();
    UpdateRecentMenu();
}

void CMainFrame::UpdateRecentMenu() {
    for (int i = 0; i < kRecentCount; ++i) {
        QAction* a = Command(ID_FILE_MRU_FIRST + i);
        if (!a)
            continue;
        const bool used = i < m_recent.size();
        a->setVisible(used);
        // The number is filled in before the path, so that a "%1" within a path is not taken for a
        // place to fill. The digit is the mnemonic: "&1" for the newest file.
        if (used)
            a->setText(
                QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(m_recent[i])));
    }
}

// ---- State of menus and commands ----

void CMainFrame::UpdateMenus() {
    // Exchanges the menu set only when the first list opens or the last one goes; otherwise it
    // just refreshes the states. The menus themselves live on, the bar merely drops them.
    CToDoChildFrame* frame = ActiveFrame();
    const bool withList = frame != nullptr;
    if (withList != m_listMenusShown || menuBar()->actions().isEmpty()) {
        menuBar()->clear();
        for (QMenu* m : withList ? m_listMenus : m_noListMenus)
            menuBar()->addMenu(m);
        m_listMenusShown = withList;
    }
    UpdateCommandStates();
}

// Sets the enabled and checked state of the commands from the active list. It runs after each
// command, on each tick, on a changed selection or clipboard and before a list menu opens, so it
// should stay quick.
void CMainFrame::UpdateCommandStates() {
    CToDoDoc* doc = ActiveDocument();
    const bool withList = doc != nullptr;
    // Commands that need a list and have no rule of their own; the list decides whether they
    // do anything (Save does nothing for a read-only list).
    for (int id : {ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_PRINT,
                   ID_FILE_PRINT_PREVIEW, ID_FILTER, ID_EXPAND_COLLAPSE, ID_VIEW_EXPAND_ALL,
                   ID_VIEW_COLLAPSE_ALL, ID_FILTERED_LIST, ID_DATABASE_DUMP, ID_WINDOW_TILE_HORZ,
                   ID_WINDOW_TILE_VERT, ID_WINDOW_CASCADE, ID_WINDOW_ARRANGE})
        Command(id)->setEnabled(withList);
    Command(ID_FILTERED_LIST)->setChecked(withList && doc->IsFiltered());
    // The item commands by the list's own rules. Asking for Delete also moves the list's
    // current day to the current item's day.
    for (int id :
         {ID_NEW_TODO, ID_NEW_APPOINTMENT, ID_NEW_APPLICATION, ID_NEW_REMINDER, ID_EDIT_ITEM,
          ID_DONE, ID_DELETE, ID_CALENDAR, ID_VIEW_FONT, ID_PURGE_NOW, ID_SEND_MAIL}) {
        // QueryCommand takes a document by reference, so it is asked only when there is one;
        // without a list the default state applies.
        const CCommandState state =
            withList ? QueryCommand(*doc, static_cast<unsigned>(id)) : CCommandState{};
        QAction* action = Command(id);
        action->setEnabled(state.enabled);
        if (action->isCheckable())
            action->setChecked(state.checked);
    }
    CToDoChildFrame* frame = ActiveFrame();
    // Sync set-up needs a list that has a file; a new list gets the command once it is saved.
    Command(ID_SYNC_SETUP)->setEnabled(withList && !doc->GetPathName().isEmpty());
    Command(ID_SYNC_NOW)->setEnabled(frame && frame->Sync()->IsConfigured());
    const bool canCopy = CanCopy(doc);
    Command(ID_EDIT_CUT)->setEnabled(canCopy);
    Command(ID_EDIT_COPY)->setEnabled(canCopy);
    Command(ID_EDIT_PASTE)->setEnabled(withList && ItemClipboard::OffersItem());
}

// Puts the update off until control is back in the event loop, and merges requests: a tree filled
// five times within one operation leads to one update.
void CMainFrame::PostCommandUpdate() {
    if (m_commandUpdatePosted)
        return;
    m_commandUpdatePosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the update, so that a request made during it posts a new one instead
            // of being lost.
            m_commandUpdatePosted = false;
            UpdateCommandStates();
        },
        Qt::QueuedConnection);
}

bool CMainFrame::CanCopy(CToDoDoc* doc) {
    // Cut and Copy take the item that Edit would: a current item that is not a placeholder.
    return doc && QueryCommand(*doc, ItemCommand::Edit).enabled;
}

// Rebuilds the menu each time it opens. clear deletes the window entries, which the menu owns, but
// not the four shared commands, which belong to the main window.
void CMainFrame::UpdateWindowMenu() {
    m_windowMenu->clear();
    for (int id : {ID_WINDOW_TILE_HORZ, ID_WINDOW_TILE_VERT, ID_WINDOW_CASCADE, ID_WINDOW_ARRANGE})
        m_windowMenu->addAction(Command(id));
    const auto frames = Frames();
    if (frames.empty())
        return;
    m_windowMenu->addSeparator();
    CToDoChildFrame* active = ActiveFrame();
    for (size_t i = 0; i < frames.size(); ++i) {
        QAction* a = m_windowMenu->addAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(frames[i]->Document()->GetTitle()));
        a->setCheckable(true);
        a->setChecked(frames[i] == active);
        const int position = static_cast<int>(i) + 1;
        // The entry remembers a position, not a pointer, so it cannot refer to a deleted window.
        // ActivateWindowAt looks the position up again in the same order of creation.
        connect(a, &QAction::triggered, this, [this, position] { ActivateWindowAt(position); });
    }
}

void CMainFrame::UpdateTitle() {
    const QString app = GuiString(IDS_APP_TITLE);
    CToDoChildFrame* frame = ActiveFrame();
    setWindowTitle(frame ? app + QStringLiteral(" - ") +
                               LiteralWindowTitle(frame->Document()->GetTitle())
                         : app);
}

// ---- Lists ----

std::vector<CToDoChildFrame*> CMainFrame::Frames() const {
    // Returns a copy in order of creation, so callers may close windows while they go through it,
    // and a window's number does not change with activation. Empty before Create has made the MDI
    // area; sub-windows of other kinds are left out.
    std::vector<CToDoChildFrame*> frames;
    if (!m_mdi)
        return frames;
    for (QMdiSubWindow* w : m_mdi->subWindowList(QMdiArea::CreationOrder))
        if (auto* f = qobject_cast<CToDoChildFrame*>(w))
            frames.push_back(f);
    return frames;
}

CToDoChildFrame* CMainFrame::ActiveFrame() const {
    if (!m_mdi)
        return nullptr;
    auto* f = qobject_cast<CToDoChildFrame*>(m_mdi->activeSubWindow());
    if (!f) {
        // A window may be active while the main window itself is not.
        f = qobject_cast<CToDoChildFrame*>(m_mdi->currentSubWindow());
    }
    return f;
}

// Null when no list is open; handlers reach it through OnListCommand, which makes that test for
// them.
CToDoDoc* CMainFrame::ActiveDocument() const {
    CToDoChildFrame* f = ActiveFrame();
    return f ? f->Document() : nullptr;
}

// Takes a frame whose document is already opened or created, hands it to the MDI area, which
// becomes its owner, and connects its signals before showing it. Both OpenDocumentFile and
// NewDocument end here, so a frame added in another way would miss the command updates.
CToDoChildFrame* CMainFrame::AddFrame(CToDoChildFrame* frame) {
    m_mdi->addSubWindow(frame);
    connect(frame, &CToDoChildFrame::TitleChanged, this, [this] {
        UpdateTitle();
        UpdateMenus();
    });
    // The person's selection: at once. A rebuild of the tree happens inside the list's own
    // operations: once they returned.
    connect(frame->View(), &CToDoView::CurrentChanged, this, &CMainFrame::UpdateCommandStates);
    // Lists in the background sync as well; the pane shows the active one only. Switching lists
    // updates it through subWindowActivated.
    connect(frame, &CToDoChildFrame::SyncStatusChanged, this, [this, frame] {
        if (frame == ActiveFrame())
            UpdateSyncPane();
    });
    connect(frame->View(), &CToDoView::TreeFilled, this, &CMainFrame::PostCommandUpdate);
    connect(frame->View(), &CToDoView::CommandRequested, this, [this](int id) {
        // Brings the state up to date before testing it, so that a double click or key in the list
        // cannot run a command that no longer applies to the current item.
        UpdateCommandStates();
        if (QAction* action = Command(id); action && action->isEnabled())
            action->trigger();
    });
    connect(frame->View(), &CToDoView::ContextMenuRequested, this,
            [this](int menuId, const QPoint& at) {
                UpdateCommandStates();
                m_contextMenus->Exec(menuId, at);
            });
    // The signal comes from within the frame's destruction, when the window list cannot be relied
    // on. The update is therefore queued until the frame is gone, and then covers menus, title and
    // sync pane.
    connect(frame, &QObject::destroyed, this, [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                UpdateMenus();
                UpdateTitle();
                UpdateSyncPane();
            },
            Qt::QueuedConnection);
    });
    frame->show();
    m_mdi->setActiveSubWindow(frame);
    frame->View()->setFocus();
    UpdateMenus();
    UpdateTitle();
    // A list with a calendar syncs on opening (in the background).
    frame->StartSync();
    return frame;
}

// Opens a list file, or activates its window if it is open already, so that two windows never hold
// the same path. Paths are compared in absolute form. Answers null when the document could not be
// opened.
CToDoChildFrame* CMainFrame::OpenDocumentFile(const QString& path) {
    const QString full = QFileInfo(path).absoluteFilePath();
    for (CToDoChildFrame* f : Frames()) {
        if (QFileInfo(f->Document()->GetPathName()).absoluteFilePath() == full) {
            m_mdi->setActiveSubWindow(f);
            return f;
        }
    }
    auto* frame = new CToDoChildFrame;
    if (!frame->Document()->Open(full)) {
        // The frame has not reached the MDI area, so nothing else owns it and it is deleted here.
        delete frame;
        return nullptr;
    }
    return AddFrame(frame);
}

// Creates an empty list and its window; null when the document refuses. OnFileOpen also uses it
// for the list that receives an import.
CToDoChildFrame* CMainFrame::NewDocument() {
    auto* frame = new CToDoChildFrame;
    CToDoDoc* doc = frame->Document();
    if (doc->GetTitle().isEmpty()) {
        // Counts through the whole run and is not reset when lists close, so the names differ:
        // after "Kalvory Document1" comes "Kalvory Document2". A list that already has a title
        // uses no number.
        static int untitled = 0;
        doc->SetTitle(QStringLiteral("Kalvory Document%1").arg(++untitled));
    }
    if (!doc->OnNewDocument()) {
        delete frame;
        return nullptr;
    }
    doc->RefreshView();
    return AddFrame(frame);
}

// `position` counts from 1, as the window menu shows it. A position outside the present windows
// does nothing.
void CMainFrame::ActivateWindowAt(int position) {
    const auto frames = Frames();
    if (position < 1 || position > static_cast<int>(frames.size()))
        return;
    CToDoChildFrame* f = frames[static_cast<size_t>(position - 1)];
    m_mdi->setActiveSubWindow(f);
    if (f->isMinimized())
        f->showNormal();
}

// Closes the lists in order of creation and stops at the first that refuses. The lists before it
// are closed by then and stay so; false tells closeEvent to keep the program running.
bool CMainFrame::CloseAllLists() {
    for (CToDoChildFrame* f : Frames()) {
        if (!f->CloseList())
            return false;
        f->close();
    }
    return true;
}

void CMainFrame::OnFileOpen() {
    CFilterFileDialog dlg(true, GuiString(IDS_OPEN_FILTER), this);
    dlg.setWindowTitle(GuiString(IDS_OPEN_TITLE));
    dlg.ShowReadOnlyBox(true);
    // The dialog starts in the folder of the active list, if that list has a file.
    if (CToDoDoc* doc = ActiveDocument(); doc && !doc->GetPathName().isEmpty())
        dlg.setDirectory(QFileInfo(doc->GetPathName()).absolutePath());
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    const QString path = dlg.selectedFiles().constFirst();
    CToDoApp& app = TheApp();
    // The suffix alone decides the path, in any case of letters: "tdo" and "ics" are imported into
    // a new list, everything else is opened as a list file. The read-only box matters for opening
    // only.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool version1 = suffix == QStringLiteral("tdo"),
               calendar = suffix == QStringLiteral("ics");
    if (!version1 && !calendar) {
        // The flag lives in the shared state and is set just for this one call; left on, it would
        // also reach the next list opened.
        app.m_bOpenReadOnly = dlg.ReadOnlyChecked();
        OpenDocumentFile(path);
        app.m_bOpenReadOnly = false;
        return;
    }
    // A 1.0 list or a calendar becomes a new list of its own name.
    app.m_strNewListTitle = QFileInfo(path).completeBaseName();
    CToDoChildFrame* frame = NewDocument();
    app.m_strNewListTitle.clear();
    if (!frame)
        return;
    if (version1)
        frame->Document()->ImportVersion1(path);
    else
        ImportICalendar(*frame->Document(), path);
}

void CMainFrame::OnPreferences() {
    // The day processing of every list applies what changed, such as the days shown.
    if (TheApp().Preferences().EditPreferences())
        ProcessTick(ID_TICK_NEWDAY);
}

void CMainFrame::OnSyncSetup() {
    CToDoChildFrame* frame = ActiveFrame();
    if (!frame)
        return;
    CSyncSetupDlg dlg(*frame->Document(), this);
    // The window may close while the dialog is open (the session ends): the pointer tells.
    QPointer<CToDoChildFrame> guard(frame);
    // Syncs only after the dialog was accepted and through the guard, since `frame` may have been
    // deleted while exec ran.
    if (dlg.exec() == QDialog::Accepted && guard)
        guard->StartSync();
}

// Shows the active list's sync text and hides the pane when that is empty or no list is open.
void CMainFrame::UpdateSyncPane() {
    if (!m_syncPane)
        return;
    CToDoChildFrame* frame = ActiveFrame();
    const QString text = frame ? frame->SyncStatusText() : QString();
    m_syncPane->setText(text);
    m_syncPane->setToolTip(frame ? frame->SyncStatusTip() : QString());
    m_syncPane->setVisible(!text.isEmpty());
}

void CMainFrame::OnAbout() {
    CAboutDlg dlg(this);
    dlg.exec();
}

// Divides the area among the windows that are not minimised: one above the other when
// `horizontally`, else side by side. Minimised ones keep their place.
void CMainFrame::TileWindows(bool horizontally) {
    std::vector<CToDoChildFrame*> frames;
    for (CToDoChildFrame* f : Frames())
        if (!f->isMinimized())
            frames.push_back(f);
    if (frames.empty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    const int n = static_cast<int>(frames.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* f = frames[static_cast<size_t>(i)];
        // A maximised window must return to normal before it can take the new geometry.
        f->showNormal();
        // Each size is the difference of two computed edges, so rounding leaves neither gap nor
        // overlap. A height of 100 for three windows gives the edges 0, 33, 66 and 100, thus
        // heights of 33, 33 and 34.
        if (horizontally)
            f->setGeometry(0, area.height() * i / n, area.width(),
                           area.height() * (i + 1) / n - area.height() * i / n);
        else
            f->setGeometry(area.width() * i / n, 0,
                           area.width() * (i + 1) / n - area.width() * i / n, area.height());
    }
}

// Connects a handler and refreshes the command states after it, so handlers need not do it
// themselves. The refresh also corrects checkable commands, whose mark Qt has already flipped when
// the handler runs. The action must exist, so SetupActions comes first.
void CMainFrame::OnCommand(int id, std::function<void()> handler) {
    connect(Command(id), &QAction::triggered, this, [this, handler = std::move(handler)] {
        handler();
        UpdateCommandStates();
    });
}

// Looks the active document up when the command is triggered, not when it is connected, and does
// nothing without one. The handler can therefore take a reference.
void CMainFrame::OnListCommand(int id, std::function<void(CToDoDoc&)> handler) {
    OnCommand(id, [this, handler = std::move(handler)] {
        if (CToDoDoc* doc = ActiveDocument())
            handler(*doc);
    });
}

// The same for handlers that need the window, for example its view or its sync.
void CMainFrame::OnFrameCommand(int id, std::function<void(CToDoChildFrame&)> handler) {
    OnCommand(id, [this, handler = std::move(handler)] {
        if (CToDoChildFrame* frame = ActiveFrame())
            handler(*frame);
    });
}

void CMainFrame::ConnectFileCommands() {
    OnCommand(ID_FILE_NEW, [this] { NewDocument(); });
    OnCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    OnFrameCommand(ID_FILE_CLOSE, [](CToDoChildFrame& frame) { frame.close(); });
    OnListCommand(ID_FILE_SAVE, [](CToDoDoc& doc) { doc.OnFileSave(); });
    OnFrameCommand(ID_FILE_SAVE_AS, [](CToDoChildFrame& frame) {
        frame.Document()->OnFileSaveAs();
        frame.UpdateTitle(); // a list file saved under another name takes that name
    });
    OnFrameCommand(ID_FILE_PRINT, [](CToDoChildFrame& frame) { ListPrinter::Print(frame); });
    OnFrameCommand(ID_FILE_PRINT_PREVIEW,
                   [this](CToDoChildFrame& frame) { ListPrinter::Preview(frame, *this); });
    OnCommand(ID_PREFERENCES, [this] { OnPreferences(); });
    OnCommand(ID_SYNC_SETUP, [this] { OnSyncSetup(); });
    OnFrameCommand(ID_SYNC_NOW, [](CToDoChildFrame& frame) { frame.Sync()->SyncNow(); });
    // Goes through closeEvent like the window's close button, so exit meets the same refusals and
    // stores the same settings.
    OnCommand(ID_APP_EXIT, [this] { close(); });
    for (int i = 0; i < kRecentCount; ++i)
        OnCommand(ID_FILE_MRU_FIRST + i, [this, i] { OpenRecentFile(i); });
}

void CMainFrame::ConnectEditCommands() {
    const auto copy = [](CToDoDoc& doc, bool cut) {
        // Tested again here because the item is dereferenced below; CanCopy is what assures that
        // there is a current one.
        if (!CanCopy(&doc))
            return;
        // The copy is made before the deletion, while the item still exists.
        ItemClipboard::Copy(*doc.GetCurrentItem(), doc);
        if (cut)
            DeleteSelectedItem(doc, nullptr, false, true);
    };
    OnListCommand(ID_EDIT_COPY, [copy](CToDoDoc& doc) { copy(doc, false); });
    OnListCommand(ID_EDIT_CUT, [copy](CToDoDoc& doc) { copy(doc, true); });
    OnListCommand(ID_EDIT_PASTE, [](CToDoDoc& doc) { ItemClipboard::Paste(doc); });
}

void CMainFrame::ConnectListCommands() {
    // Needs no action: choosing any entry closes the menu.
    OnCommand(ID_EXIT_MENU, [] {});
    OnFrameCommand(ID_EXPAND_COLLAPSE,
                   [](CToDoChildFrame& frame) { frame.View()->ToggleCurrentDay(); });
    // The same ids as those UpdateCommandStates passes to QueryCommand. A new item command must be
    // added to both lists, or it stays without a handler or without a state.
    for (int id :
         {ID_NEW_TODO, ID_NEW_APPOINTMENT, ID_NEW_APPLICATION, ID_NEW_REMINDER, ID_EDIT_ITEM,
          ID_DONE, ID_DELETE, ID_CALENDAR, ID_VIEW_FONT, ID_PURGE_NOW, ID_SEND_MAIL})
        OnListCommand(id, [id](CToDoDoc& doc) { RunCommand(doc, static_cast<unsigned>(id)); });
    OnFrameCommand(ID_VIEW_EXPAND_ALL, [](CToDoChildFrame& frame) { frame.View()->ExpandAll(); });
    OnFrameCommand(ID_VIEW_COLLAPSE_ALL,
                   [](CToDoChildFrame& frame) { frame.View()->CollapseAll(); });
    OnListCommand(ID_FILTERED_LIST, [](CToDoDoc& doc) { doc.OnFilteredList(); });
    OnListCommand(ID_FILTER, [](CToDoDoc& doc) { OnFilter(doc); });
    OnListCommand(ID_DATABASE_DUMP, [](CToDoDoc& doc) { doc.OnDatabaseDump(); });
}

void CMainFrame::ConnectBarCommands() {
    // Turns the bar's own hidden flag round, then sets the mark from the result, so the two agree
    // whatever the mark was before.
    const auto toggle = [this](int id, QWidget* bar) {
        OnCommand(id, [this, id, bar] {
            bar->setVisible(bar->isHidden());
            Command(id)->setChecked(!bar->isHidden());
        });
    };
    toggle(ID_VIEW_TOOLBAR, m_mainBar);
    toggle(ID_VIEW_ITEM_TOOLBAR, m_itemBar);
    toggle(ID_VIEW_STATUS_BAR, statusBar());
}

void CMainFrame::ConnectWindowCommands() {
    OnCommand(ID_WINDOW_TILE_HORZ, [this] { TileWindows(true); });
    OnCommand(ID_WINDOW_TILE_VERT, [this] { TileWindows(false); });
    OnCommand(ID_WINDOW_CASCADE, [this] { m_mdi->cascadeSubWindows(); });
    OnCommand(ID_WINDOW_ARRANGE, [this] { ArrangeIcons(); });
}

void CMainFrame::ConnectHelpCommands() {
    OnCommand(ID_HELP_INDEX, [] { Help::ShowContents(); });
    OnCommand(ID_HELP_SEARCH, [] { Help::ShowSearch(); });
    OnCommand(ID_CONTEXT_HELP, [] { QWhatsThis::enterWhatsThisMode(); });
    OnCommand(ID_HELP, [this] {
        // The topic depends on whether a list is active, as the menus do.
        Help::ShowTopic(ActiveFrame() ? Help::kDialogBase + 3 : Help::kDialogBase + 2, this);
    });
    OnCommand(ID_APP_ABOUT, [this] { OnAbout(); });
    OnCommand(ID_RESTORE, [this] { OnRestore(); });
}

// Called once by Create. A second call would connect each handler twice, and a toggled bar would
// then switch back at once.
void CMainFrame::ConnectCommands() {
    ConnectFileCommands();
    ConnectEditCommands();
    ConnectListCommands();
    ConnectBarCommands();
    ConnectWindowCommands();
    ConnectHelpCommands();
}

// Opens the entry if its file can be read; otherwise drops it from the list, the stored keys and
// the menu. An index past the end does nothing.
void CMainFrame::OpenRecentFile(int index) {
    if (index >= m_recent.size())
        return;
    const QString path = m_recent[index];
    if (CToDoDoc::CanOpenForReading(path)) {
        OpenDocumentFile(path);
        return;
    }
    m_recent.removeAt(index);
    SaveRecentFiles();
    UpdateRecentMenu();
}

// Lays the minimised windows out in rows from the lower left corner upwards.
void CMainFrame::ArrangeIcons() {
    const QRect area = m_mdi->viewport()->rect();
    int x = 0;
    // QRect's bottom is the last row inside the area, so one more gives the edge below it.
    int bottom = area.bottom() + 1;
    for (CToDoChildFrame* f : Frames()) {
        if (!f->isMinimized())
            continue;
        const QSize size = f->size();
        // Starts a new row when the window would pass the right edge. In an area 500 wide and 400
        // high, windows of 160 by 30 stand at x 0, 160 and 320 with y 370, and the fourth goes to
        // x 0, y 340. The test for x > 0 keeps a window wider than the area from skipping a row.
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            bottom -= size.height();
        }
        f->move(x, bottom - size.height());
        x += size.width();
    }
}

void CMainFrame::OnEndSession() {
    WriteLog("OnEndSession()\n");
}

// ---- Timer, clock and tray ----

void CMainFrame::OnTimer() {
    // The wall clock is given together with the monotonic one and the time zone, so a clock or
    // zone that was set can be told from time that simply passed. This comes before the tick, so
    // that a time change is handled before the minute and day processing.
    if (m_timeWatch.Observe(QDateTime::currentMSecsSinceEpoch(), m_monotonic.elapsed(),
                            QTimeZone::systemTimeZoneId()))
        OnTimeChange();
    const std::optional<QString> clock = m_tick.OnTimer(CTickDriver::kTimerId);
    // The minute and day processing may have changed the lists' items and current ones.
    UpdateCommandStates();
    // No text means that the pane keeps what it shows.
    if (!clock)
        return;
    // The pane fits the text but its last character: the pane's own margin holds that.
    const QFontMetrics fm(m_clockPane->font());
    const QString& text = *clock;
    // For "10:45:30" this measures "10:45:3" and adds two average characters; the frame on both
    // sides and 4 pixels are added below.
    const int width = fm.horizontalAdvance(text.left(text.size() - 1)) + fm.averageCharWidth() * 2;
    m_clockPane->setFixedWidth(width + m_clockPane->frameWidth() * 2 + 4);
    m_clockPane->setText(text);
}

QString CMainFrame::ClockText() const {
    return m_clockPane ? m_clockPane->text() : QString();
}

// Chooses the tray's icon and tip from the shared pending flag; the caller has to set that flag
// first. It does not show or hide the icon.
void CMainFrame::UpdateTrayState() {
    if (TheApp().m_bItemsPending) {
        m_tray.SetAnimation(m_animation, 500);
        m_tray.SetTooltipText(PendingTip());
    } else {
        m_tray.SetIcon(m_stillIcon, 2009);
        m_tray.SetTooltipText(NoPendingTip());
    }
}

// Brings the window back from the tray or the task bar, maximised if it was so before it was
// minimised.
void CMainFrame::OnRestore() {
    // Cleared first, so that a hide still queued by changeEvent finds it false and leaves the
    // window visible.
    m_inTray = false;
    if (m_restoreMaximized)
        showMaximized();
    else
        showNormal();
    raise();
    activateWindow();
}

// ---- Placement ----

void CMainFrame::TrackNormalPlacement() {
    // Records position and size only while the window is in its normal state, so m_normal keeps
    // the last normal rectangle while the window is minimised, maximised or hidden, and that is
    // what gets stored.
    if (isVisible() && !isMinimized() && !isMaximized() && !isFullScreen())
        m_normal = QRect(pos(), size());
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    TrackNormalPlacement();
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    TrackNormalPlacement();
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        // The regional settings changed: the next tick shows the clock in the new format.
        TheApp().Intl().Load(TheApp().Settings());
        return;
    }
    if (event->type() != QEvent::WindowStateChange)
        return;
    auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if (isMinimized()) {
        // The old state is known only within this event, so it is remembered here for OnRestore.
        m_restoreMaximized = change->oldState() & Qt::WindowMaximized;
        // Where the desktop has a notification area, the window leaves the task bar for it;
        // without one it stays minimised in the task bar, so that it can be reached.
        if (CTrayNotifyIcon::IsAvailable()) {
            m_tray.Show();
            m_inTray = true;
            // The hide waits until the state change has been dealt with and tests m_inTray again,
            // since the window may have been restored in between.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_inTray)
                        hide();
                },
                Qt::QueuedConnection);
        }
        return;
    }
    // Reached by every change to a state other than minimised, so also when the window is restored
    // from the task bar instead of the tray menu.
    m_inTray = false;
    m_tray.Hide();
    TrackNormalPlacement();
    if (CToDoChildFrame* f = ActiveFrame())
        f->View()->setFocus();
}

// Answers status tips itself. Passed on, they would reach the status bar as temporary messages,
// which cover the panes added with addWidget, the clock among them.
bool CMainFrame::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // Command prompts go to the message pane, so that the clock stays in sight.
        if (m_messagePane)
            m_messagePane->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

// ---- Closing ----

void CMainFrame::UpdateINIFile() {
    // Prepares the settings for the end of the run and must be called before the lists close: the
    // active list and the windows' state can only be read while they are there. It stops the
    // timer, so that no tick runs during the closing.
    WriteLog("UpdateINIFile()\n");
    m_timer.stop();
    CToDoApp& app = TheApp();
    CProfileFile& ini = app.Settings();
    // The old record of open lists is removed and its counter set to 0 before recording is
    // switched on, so that entries of the last run do not mix with new ones.
    ini.DeleteSection(GuiString(IDS_LAST_OPEN_FILES));
    app.m_nLastOpenDoc = 0;
    CToDoDoc* active = ActiveDocument();
    app.m_strActiveDocPath = active ? active->GetPathName() : QString();
    app.m_bRecordOpenLists = true;

    const QString section = GuiString(IDS_MAIN_WINDOW_SECTION);
    // Brings m_normal up to date if the window is in its normal state; otherwise the last normal
    // rectangle is written.
    TrackNormalPlacement();
    ini.WriteInt(section, QStringLiteral("x"), m_normal.x());
    ini.WriteInt(section, QStringLiteral("y"), m_normal.y());
    ini.WriteInt(section, QStringLiteral("width"), m_normal.width());
    ini.WriteInt(section, QStringLiteral("height"), m_normal.height());
    SaveToolbarState();
    app.Preferences().Save(ini);
}

// Refuses with a beep while a page call is in progress. Otherwise the settings are written, the
// lists closed, and Closed is emitted only when all of them agreed.
void CMainFrame::closeEvent(QCloseEvent* event) {
    if (TheApp().m_bPaging) {
        QApplication::beep();
        event->ignore();
        return;
    }
    UpdateINIFile();
    if (!CloseAllLists()) {
        // A list refused to close: the program goes on, its timer with it.
        TheApp().m_bRecordOpenLists = false;
        m_timer.start();
        event->ignore();
        return;
    }
    m_closing = true;
    m_tray.Hide();
    event->accept();
    emit Closed();
}

// ---- Files dropped from the desktop ----

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Accepts any drag that carries URLs; which of them are files is sorted out in dropEvent.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const auto urls = event->mimeData()->urls();
    event->acceptProposedAction();
    activateWindow();
    // Opens each dropped local file in its turn as a list file, without the import by suffix that
    // OnFileOpen does. URLs that are not local files are passed over, and a file that fails to
    // open does not stop the rest.
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            OpenDocumentFile(url.toLocalFile());
}
