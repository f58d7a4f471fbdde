/*
 * Turns the XML of a WebDAV multistatus answer into plain structs in one forward pass.
 * ParseMultistatus walks the children of the root and hands each response to ReadResponse, which
 * hands its propstats to ReadPropstat and so on down to single properties. The helpers share one
 * reader and one rule: a helper that is given an element leaves the reader at that element's end,
 * so the caller's loop goes on with the next sibling. Elements that nobody asks for are skipped
 * whole.
 */
#include "multistatus.h"

#include <QXmlStreamReader>

namespace {

const QString kDav = QStringLiteral("DAV:");
const QString kCalDav = QStringLiteral("urn:ietf:params:xml:ns:caldav");

// Compares the namespace URI and not the prefix, since a server may write D:href, d:href or a bare
// href for the same element.
bool Is(const QXmlStreamReader& x, const QString& ns, const char* name) {
    return x.namespaceUri() == ns && x.name() == QLatin1String(name);
}

int StatusCode(const QString& line) {
    // "HTTP/1.1 200 OK"
    const QStringList words = line.simplified().split(QLatin1Char(' '));
    // "HTTP/1.1 404 Not Found" gives 404. A line of fewer than two words, or one whose second word
    // is no number, gives 0, which no caller takes for success.
    return words.size() >= 2 ? words[1].toInt() : 0;
}

// The text of the first DAV:href inside the current element; leaves the reader at its end.
QString InnerHref(QXmlStreamReader& x) {
    QString href;
    while (x.readNextStartElement()) {
        if (Is(x, kDav, "href") && href.isEmpty())
            href = x.readElementText().trimmed();
        else
            x.skipCurrentElement();
    }
    return href;
}

void ReadResourceType(QXmlStreamReader& x, CDavResponse& r) {
    while (x.readNextStartElement()) {
        if (Is(x, kDav, "collection"))
            r.isCollection = true;
        else if (Is(x, kCalDav, "calendar"))
            r.isCalendar = true;
        // The reader still stands at the child's start here. Without the skip the loop would step
        // into the child instead of on to its sibling.
        x.skipCurrentElement();
    }
}

void ReadProp(QXmlStreamReader& x, CDavResponse& r) {
    while (x.readNextStartElement()) {
        if (Is(x, kDav, "getetag"))
            r.etag = x.readElementText().trimmed();
        else if (Is(x, kDav, "resourcetype"))
            ReadResourceType(x, r);
        else if (Is(x, kDav, "current-user-principal"))
            r.principal = InnerHref(x);
        else if (Is(x, kCalDav, "calendar-home-set"))
            r.calendarHome = InnerHref(x);
        else if (Is(x, kDav, "displayname"))
            r.displayName = x.readElementText().trimmed();
        else if (Is(x, kCalDav, "calendar-data"))
            r.calendarData = x.readElementText().toUtf8();
        else
            x.skipCurrentElement();
    }
}

void ReadPropstat(QXmlStreamReader& x, CDavResponse& r) {
    // The status usually follows the properties it applies to, so they are gathered aside and
    // reach `r` only once the status is known.
    CDavResponse found;
    int status = 0;
    while (x.readNextStartElement()) {
        if (Is(x, kDav, "prop"))
            ReadProp(x, found);
        else if (Is(x, kDav, "status"))
            status = StatusCode(x.readElementText());
        else
            x.skipCurrentElement();
    }
    // Integer division accepts 200 to 299. A propstat of 404 lists properties the server does not
    // have, and one without a status counts as 0; both are dropped.
    if (status / 100 != 2)
        return;
    // A response may have several propstats. Values are added one by one so that a later propstat
    // without a property does not wipe what an earlier one gave.
    if (!found.etag.isEmpty())
        r.etag = found.etag;
    r.isCollection = r.isCollection || found.isCollection;
    r.isCalendar = r.isCalendar || found.isCalendar;
    if (!found.principal.isEmpty())
        r.principal = found.principal;
    if (!found.calendarHome.isEmpty())
        r.calendarHome = found.calendarHome;
    if (!found.displayName.isEmpty())
        r.displayName = found.displayName;
    if (!found.calendarData.isEmpty())
        r.calendarData = found.calendarData;
}

CDavResponse ReadResponse(QXmlStreamReader& x) {
    CDavResponse r;
    while (x.readNextStartElement()) {
        if (Is(x, kDav, "href") && r.href.isEmpty())
            r.href = x.readElementText().trimmed();
        else if (Is(x, kDav, "status"))
            r.status = StatusCode(x.readElementText());
        else if (Is(x, kDav, "propstat"))
            ReadPropstat(x, r);
        else
            x.skipCurrentElement();
    }
    return r;
}

} // namespace

bool ParseMultistatus(const QByteArray& xml, CMultistatus& out, QString& error) {
    out = {};
    QXmlStreamReader x(xml);
    if (!x.readNextStartElement() || !Is(x, kDav, "multistatus")) {
        error = x.hasError() ? x.errorString() : QStringLiteral("the answer is not a multistatus");
        return false;
    }
    while (x.readNextStartElement()) {
        if (Is(x, kDav, "response"))
            out.responses.push_back(ReadResponse(x));
        else if (Is(x, kDav, "sync-token"))
            out.syncToken = x.readElementText().trimmed();
        else
            x.skipCurrentElement();
    }
    // The loop ends in the same way at the root's end and at broken XML, so only this check tells
    // a cut-off answer. The responses read so far are dropped, because a caller could take a
    // partial list for a complete one.
    if (x.hasError()) {
        error = x.errorString();
        out = {};
        return false;
    }
    return true;
}
