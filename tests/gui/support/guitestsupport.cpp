/*
 * Gathers what the GUI tests share: recorders, waiting, item building and file reading. The
 * recorders are function-local statics, so entries last through the whole test program unless a
 * caller clears them. Message boxes are answered by a zero-interval timer that fires inside
 * whichever event loop runs, so a test can block in a modal call and still have its box closed.
 * That needs the MessageAnswerer to exist before the call.
 */
#include "guitestsupport.h"

#include "app/userinterface.h"
#include "model/todoitem.h"
#include "view/messagedlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace GuiTest {

std::vector<QUrl>& OpenedUrls() {
    static std::vector<QUrl> urls;
    return urls;
}

QStringList& ShownPopups() {
    static QStringList popups;
    return popups;
}

struct MessageAnswerer::Impl {
    QTimer timer;
};

MessageAnswerer::MessageAnswerer(int button) : m_impl(new Impl) {
    m_impl->timer.setInterval(0);
    QObject::connect(&m_impl->timer, &QTimer::timeout, [this, button] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dlg = qobject_cast<CMessageDlg*>(w);
            if (!dlg || !dlg->isVisible() || !dlg->IsModalBox())
                continue;
            texts << dlg->Text();
            QPushButton* b = button == IDYES  ? dlg->YesButton()
                             : button == IDNO ? dlg->NoButton()
                                              : dlg->OkButton();
            // A box without the wanted button still has to close, or the test would hang. IDOK on
            // a yes/no box finds OK hidden and clicks No.
            if (!b->isVisible())
                b = dlg->IsQuestion() ? dlg->NoButton() : dlg->OkButton();
            b->click();
        }
    });
    m_impl->timer.start();
}

MessageAnswerer::~MessageAnswerer() {
    delete m_impl;
}

bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        // The limit is checked after `done` fails, so `done` runs at least once even with `ms` at
        // 0.
        if (t.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

std::unique_ptr<CToDoItem> MakeItem(uint16_t type, int dayOffset, const QString& text) {
    auto item = std::make_unique<CToDoItem>();
    item->m_wType = type;
    item->m_DueDate = DateAtNoon(Today() + CTimeInterval(dayOffset, 0, 0, 0));
    item->m_szDescription = text;
    item->m_wPriority = 0;
    item->m_fRemind = 0;
    item->ClearStatus();
    return item;
}

QStringList ReadLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray& line : f.readAll().split('\n')) {
        QString s = QString::fromUtf8(line);
        if (s.endsWith(u'\r'))
            s.chop(1);
        lines << s;
    }
    // A final newline makes split() yield one extra empty piece: "a\nb\n" gives a, b and "". Only
    // that one is dropped, so real blank lines before it stay.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList LogLines(const QString& path) {
    QStringList out;
    for (const QString& line : ReadLines(path)) {
        const qsizetype sep = line.indexOf(QStringLiteral(" : "));
        // Only the first " : " ends the stamp; later ones belong to the message.
        out << (sep >= 0 ? line.mid(sep + 3) : line);
    }
    return out;
}

} // namespace GuiTest
