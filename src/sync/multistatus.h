#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// One response of a WebDAV multistatus (RFC 4918), with the properties that sync reads from
// its propstat of status 200.
struct CDavResponse {
    QString href;   // as the server wrote it (percent-encoded path or URL)
    int status = 0; // the response's own status, 0 when it has only propstats
    QString etag;   // getetag
    bool isCollection = false;
    bool isCalendar = false; // resourcetype holds the CalDAV calendar
    QString principal;       // current-user-principal's href
    QString calendarHome;    // calendar-home-set's href
    QString displayName;
    QByteArray calendarData; // calendar-data, in UTF-8
};

struct CMultistatus {
    std::vector<CDavResponse> responses;
    QString syncToken; // sync-token of a sync-collection report
};

// Reads the multistatus document `xml`. Answers false with `error` for a document that is not
// well-formed XML or whose root is not DAV:multistatus.
bool ParseMultistatus(const QByteArray& xml, CMultistatus& out, QString& error);
