/*
 * Sets up a reproducible world for the benchmarks and generates their data in it. The application
 * object, its temporary folder and the fixed clock are made once per process and shared by
 * everything that asks for them. Generated lists lie around that clock's day, so list building
 * makes sure of the application first. The iCalendar text uses neither: its dates are literals and
 * loop arithmetic, so each call gives the same bytes.
 */
#include "benchsupport.h"

#include "app/todoapp.h"
#include "document/tododoc.h"
#include "model/clock.h"
#include "schedule/programlauncher.h"

#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>
#include <random>

namespace {
// The folder is created on the first call and removed when the static is destroyed at exit, so
// paths taken from it are good only within this process.
QTemporaryDir& Dir() {
    static QTemporaryDir dir;
    return dir;
}

// The Applications that the minute processing launches are answered as started but not run: a
// benchmark measures the program's own work, not the system starting processes.
class CNoLauncher : public CProgramLauncher {
public:
    int Launch(const QString&) override { return kStarted; }
};
} // namespace

void EnsureBenchApp() {
    // The initializer runs only on the first call. Later calls leave the clock alone, so a caller
    // may fix another day after this one and MakeList, which calls in here again, still builds
    // around that day.
    static CToDoApp* app = [] {
        // The zone is set before the application and the time stamp below are made, so that local
        // times don't depend on the machine's own zone.
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
        auto* a = new CToDoApp(Dir().path() + QStringLiteral("/kalvory3.ini"));
        // Static because the application keeps a pointer to it and is itself never deleted.
        static CNoLauncher launcher;
        a->m_pProgramLauncher = &launcher;
        a->Intl().Load(a->Settings());
        a->Preferences().Load(a->Settings());
        CClock::SetFixed(CTimeStamp(2026, 12, 18, 10, 0, 0).GetTime());
        return a;
    }();
    (void)app;
}

QString BenchDir() { return Dir().path(); }

std::unique_ptr<CToDoDoc> MakeList(int count, unsigned seed) {
    EnsureBenchApp();
    // All choices below draw from this one sequence, and some draws happen only under a condition.
    // Adding, removing or moving a draw changes every item after it.
    std::mt19937 rng(seed);
    const QString keywords[] = {QStringLiteral("Home"), QStringLiteral("Work"), QStringLiteral("Family"), QStringLiteral("Health"), QStringLiteral("Errands")};
    const QString words[] = {QStringLiteral("Call"), QStringLiteral("Meeting with"), QStringLiteral("Buy"), QStringLiteral("Review"), QStringLiteral("Pay")};
    const CTimeStamp today = Today();
    auto doc = std::make_unique<CToDoDoc>();
    for (int i = 0; i < count; ++i) {
        auto item = std::make_unique<CToDoItem>();
        const unsigned kind = rng() % 10;
        // Out of ten values, 0 to 4 give a to-do, 5 to 7 an appointment, 8 a reminder and 9 an
        // application.
        item->m_wType = kind < 5 ? ITEM_TODO : kind < 8 ? ITEM_APPOINTMENT : kind < 9 ? ITEM_REMINDER : ITEM_APPLICATION;
        // From -182 to 182 days: around 18 December 2026 that is 19 June 2026 to 18 June 2027.
        const int offset = int(rng() % 365) - 182;
        item->m_DueDate = DateAtNoon(today + CTimeInterval(offset, 0, 0, 0));
        item->m_DueTime = CTimeInterval(0, 8 + int(rng() % 10), int(rng() % 4) * 15, 0);
        item->m_wPriority = static_cast<uint16_t>(rng() % 5);
        item->m_szDescription = words[rng() % 5] + QStringLiteral(" item number %1").arg(i);
        if (rng() % 3 == 0)
            item->m_szDetails = QStringLiteral("Some notes about this item.\r\nA second line of notes.");
        if (rng() % 2 == 0)
            item->m_Keywords << keywords[rng() % 5];
        if (item->m_wType == ITEM_APPOINTMENT)
            item->m_Duration = CTimeInterval(0, 1, 0, 0);
        if (item->m_wType == ITEM_APPLICATION)
            item->m_szDescription = QStringLiteral("/usr/bin/true --item %1").arg(i);
        // Only past items draw here: three in four are done on their due date, and of the rest
        // only to-dos become overdue.
        if (offset < 0) {
            if (rng() % 4 != 0) {
                item->m_Status = STATUS_DONE;
                item->m_DoneDate = item->m_DueDate;
            } else if (item->m_wType == ITEM_TODO) {
                item->SetOverdue();
            }
        }
        doc->AddItem(std::move(item), false);
    }
    return doc;
}

QByteArray PeersCalendar() {
    QByteArray t =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Peers//Generator//EN\r\n"
        "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\n"
        "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
        "TZNAME:CET\r\nEND:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\n"
        "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
        "TZNAME:CEST\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
    t.reserve(40 * 1024 * 1024);
    for (int i = 0; i < 100000; ++i) {
        // Days up to 28 exist in every month. For i = 401, day is 36, which gives month 2 and dom
        // 9; with hour 09 the event runs on 20270209 from 09:30 to 09:55.
        const int day = i % 365, month = 1 + day / 31 % 12, dom = 1 + day % 28;
        const QByteArray date = "2027" + QByteArray::number(month).rightJustified(2, '0') +
                                QByteArray::number(dom).rightJustified(2, '0');
        const QByteArray hour = QByteArray::number(8 + i % 10).rightJustified(2, '0');
        t += "BEGIN:VEVENT\r\nUID:event-" + QByteArray::number(i) +
             "@peers.example\r\nDTSTAMP:20261201T100000Z\r\n";
        if (i % 50 == 0)
            t += "DTSTART;VALUE=DATE:" + date + "\r\n";
        else
            t += "DTSTART;TZID=Europe/Berlin:" + date + 'T' + hour +
                 "3000\r\nDTEND;TZID=Europe/Berlin:" + date + 'T' + hour + "5500\r\n";
        // The doubled backslashes put iCalendar's own escapes into the text, an escaped comma and
        // an escaped line break, which a reader has to undo.
        t += "SUMMARY:Meeting number " + QByteArray::number(i) +
             " about the quarterly plan\r\n"
             "DESCRIPTION:Agenda: figures\\, plans\\nand the next steps for team " +
             QByteArray::number(i % 40) + "\r\nLOCATION:Room " + QByteArray::number(i % 30) +
             "\r\nCATEGORIES:Work,Team\r\n"
             "ATTENDEE;CN=Someone:mailto:someone@peers.example\r\n";
        if (i % 10 == 0)
            t += "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nDESCRIPTION:"
                 "Reminder\r\nEND:VALARM\r\n";
        t += "END:VEVENT\r\n";
    }
    for (int i = 0; i < 10000; ++i) {
        t += "BEGIN:VTODO\r\nUID:todo-" + QByteArray::number(i) +
             "@peers.example\r\nDTSTAMP:20261201T100000Z\r\n"
             "SUMMARY:Task " +
             QByteArray::number(i) + "\r\nPRIORITY:" + QByteArray::number(i % 10) + "\r\n";
        // Every third to-do has no due date. For i = 5 the date is 20270615.
        if (i % 3)
            t += "DUE;VALUE=DATE:2027" + QByteArray::number(1 + i % 12).rightJustified(2, '0') +
                 "15\r\n";
        t += i % 4 == 0 ? "STATUS:COMPLETED\r\nCOMPLETED:20261130T120000Z\r\n"
                        : "STATUS:NEEDS-ACTION\r\n";
        t += "END:VTODO\r\n";
    }
    return t + "END:VCALENDAR\r\n";
}
