/*
 * Cuts a calendar text into one standalone VCALENDAR per UID, each with a digest that tells
 * changed content from content merely exported again. One pass over the lines sorts them into
 * calendar properties, time zones and components; the components are then grouped by UID, and text
 * and digest are built together.
 */
#include "calendarresources.h"

#include "document/icalendar.h"

#include <QCryptographicHash>
#include <QList>

namespace {

struct CComponent {
    QByteArray uid;
    QList<QByteArray> lines;
};

} // namespace

std::map<QByteArray, CCalendarResource> SplitCalendar(const QByteArray& text) {
    QList<QByteArray> head; // the calendar's own properties
    QList<QByteArray> zones;
    std::vector<CComponent> components;
    int depth = 0;
    CComponent current;
    bool inZone = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
        if (line.isEmpty())
            continue;
        const bool begin = line.startsWith("BEGIN:");
        const bool end = line.startsWith("END:");
        if (begin)
            ++depth;
        // BEGIN has already raised the depth and END lowers it only at the bottom of the loop, so
        // both lines count at their own component's level: VCALENDAR at 1, VEVENT at 2, a VALARM
        // inside it at 3.
        if (depth == 1) {
            if (!begin && !end)
                head.append(line);
        } else if (depth >= 2) {
            if (begin && depth == 2) {
                inZone = line == "BEGIN:VTIMEZONE";
                current = {};
            }
            if (inZone)
                zones.append(line);
            else {
                current.lines.append(line);
                // Only depth 2 counts, so a UID inside a nested alarm does not replace the
                // component's own.
                if (depth == 2 && line.startsWith("UID:"))
                    current.uid = line.mid(4);
            }
            if (end && depth == 2 && !inZone)
                components.push_back(std::move(current));
        }
        if (end)
            --depth;
    }

    std::map<QByteArray, QList<QByteArray>> byUid;
    // Components of one UID are joined in text order, which keeps a series and its overrides
    // together.
    for (const CComponent& c : components)
        byUid[c.uid] += c.lines;
    std::map<QByteArray, CCalendarResource> out;
    for (const auto& [uid, lines] : byUid) {
        CCalendarResource r;
        r.uid = uid;
        QCryptographicHash digest(QCryptographicHash::Sha256);
        QByteArray body;
        for (const QByteArray& line : lines) {
            body += line + "\r\n";
            // Calendar properties and zones stay out of the digest too, so a change there alone
            // leaves it equal.
            if (!line.startsWith("DTSTAMP"))
                digest.addData(line + "\r\n");
        }
        r.text = "BEGIN:VCALENDAR\r\n" + head.join("\r\n") + "\r\n";
        if (!zones.isEmpty())
            r.text += zones.join("\r\n") + "\r\n";
        r.text += body + "END:VCALENDAR\r\n";
        r.digest = digest.result().toHex();
        out.emplace(uid, std::move(r));
    }
    return out;
}

std::map<QByteArray, CCalendarResource> ResourcesOf(const std::vector<const CToDoItem*>& items,
                                                    const QString& seed) {
    return SplitCalendar(BuildICalendar(items, seed));
}

QByteArray CombinedDigest(const std::map<QByteArray, CCalendarResource>& resources) {
    QCryptographicHash digest(QCryptographicHash::Sha256);
    // The map iterates by UID, so equal resources give an equal digest.
    for (const auto& [uid, r] : resources)
        digest.addData(r.digest);
    return digest.result().toHex();
}
