#pragma once

#include <QString>

// The status codes of a page call (the README lists them with their texts). Negative codes are
// errors.
enum EPagerStatus : int {
    PAGER_CALLING = 205,
    PAGER_INITIALIZING = 210,
    PAGER_DIALING = 220,
    PAGER_CONNECTED = 225,
    PAGER_LOGGING_ON = 230,
    PAGER_LOGGED_ON = 235,
    PAGER_SENDING = 240,
    PAGER_ACCEPTED = 245,
    PAGER_SERVICE_LINE = 250,
    PAGER_SENT_AGAIN = 255,
    PAGER_LOGGING_OFF = 260,
    PAGER_HANGING_UP = 265,
    PAGER_CALL_ENDED = 270,

    PAGER_NO_PORT = -100,
    PAGER_NO_DEVICE = -101,
    PAGER_NO_PERMISSION = -102,
    PAGER_DEVICE_BUSY = -103,
    PAGER_OPEN_FAILED = -104,
    PAGER_LINE_FAILED = -105,
    PAGER_MODEM_SILENT = -110,
    PAGER_MODEM_REFUSED = -111,
    PAGER_BUSY = -120,
    PAGER_NO_CARRIER = -121,
    PAGER_NO_DIALTONE = -122,
    PAGER_NO_ANSWER = -123,
    PAGER_DIAL_FAILED = -124,
    PAGER_NO_CONNECTION = -125,
    PAGER_SERVICE_SILENT = -130,
    PAGER_LOGON_REFUSED = -131,
    PAGER_NO_GO_AHEAD = -132,
    PAGER_PAGE_REFUSED = -140,
    PAGER_CHECKSUM_ERRORS = -141,
    PAGER_PAGE_UNANSWERED = -142,
    PAGER_LINE_DROPPED = -150,
    PAGER_ABORTED = -160,
    PAGER_SERVICE_ENDED = -203,
};

// The text of status `code` from the string table, %1 and %2 replaced by the arguments.
QString PagerStatusText(int code, const QString& arg1 = QString(), const QString& arg2 = QString());
