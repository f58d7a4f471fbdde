#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <vector>

class CToDoItem;

// A calendar resource as a CalDAV server stores it: one VCALENDAR whose components share one
// UID (a single item, or a series with its overrides).
struct CCalendarResource {
    QByteArray uid;
    QByteArray text;   // the whole VCALENDAR
    QByteArray digest; // of its components without DTSTAMP (which changes with every export)
};

// The resources of `items` in their iCalendar form (BuildICalendar with `seed` for the UIDs),
// by UID.
std::map<QByteArray, CCalendarResource> ResourcesOf(const std::vector<const CToDoItem*>& items,
                                                    const QString& seed);

// The resources of the calendar `text`, split by UID: the zones go with every resource. Lines
// are CRLF-separated, as BuildICalendar writes them.
std::map<QByteArray, CCalendarResource> SplitCalendar(const QByteArray& text);

// One digest of several resources (in UID order).
QByteArray CombinedDigest(const std::map<QByteArray, CCalendarResource>& resources);
