#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

class CToDoDoc;
class CToDoItem;

// Support for the desktop program's tests.
namespace GuiTest {

// Help pages and links opened during the tests (nothing reaches a browser).
std::vector<QUrl>& OpenedUrls();
QStringList& ShownPopups();

// Answers the program's message boxes while it is alive: every CMessageDlg that opens is
// recorded and closed with `button` (IDOK, IDYES, IDNO; IDOK for a box that only has OK).
class MessageAnswerer {
public:
    explicit MessageAnswerer(int button = 1);
    ~MessageAnswerer();
    QStringList texts;

private:
    struct Impl;
    Impl* m_impl;
};

// Processes events until `done` holds or `ms` pass; answers whether it holds.
bool WaitFor(const std::function<bool()>& done, int ms = 10000);

// Acts once on the first visible dialog of type `Dialog` that opens while it is alive.
template <class Dialog> class DialogDriver {
public:
    explicit DialogDriver(std::function<void(Dialog&)> act) {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this, act] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dlg = qobject_cast<Dialog*>(w);
                if (!dlg || !dlg->isVisible() || m_done)
                    continue;
                m_done = true;
                act(*dlg);
            }
        });
        m_timer.start();
    }
    bool Done() const { return m_done; }

private:
    QTimer m_timer;
    bool m_done = false;
};

// A small item for a list, due `dayOffset` days from today.
std::unique_ptr<CToDoItem> MakeItem(uint16_t type, int dayOffset, const QString& text);

// The lines of a text file without their line ends.
QStringList ReadLines(const QString& path);
// The log lines without their time stamps.
QStringList LogLines(const QString& path);

} // namespace GuiTest

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{';
    for (const QString& s : l)
        *os << '"' << s.toStdString() << "\" ";
    *os << '}';
}
