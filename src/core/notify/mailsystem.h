#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class CToDoDoc;
class CToDoItem;

// The system's mail transport: the `sendmail` program that the mail system installs, run with
// its arguments (never through a shell), the message on its standard input.
class CMailSystem {
public:
    // How a message fared; each failure has its message.
    enum class Result {
        Sent,
        NoMailSystem, // 61840: no transport found
        CannotRun,    // 61841: the transport found cannot be started
        Failed,       // 61842: it ran and failed, was stopped, or the recipient was refused
    };

    // The places looked at, in order: the two usual paths, then `sendmail` in each folder of
    // PATH.
    CMailSystem();
    // Looks only at `candidates` (for tests, and for a machine with its transport elsewhere).
    explicit CMailSystem(QStringList candidates);

    // Whether a transport was found; looked for once, on the first question.
    bool IsAvailable();
    // The transport's path, empty when there is none.
    QString Program();

    // Hands `message` to the transport for `recipient` (which must pass IsMailRecipient) and
    // waits, through the user interface, at most `timeoutMs` for its answer; a transport that
    // has not answered by then is stopped. Its output is thrown away.
    Result Send(const QString& recipient, const QByteArray& message, int timeoutMs = 60000);

    // The message number of a failure (0 for Sent).
    static unsigned MessageId(Result result);

private:
    QStringList m_candidates;
    bool m_searchPath;
    std::optional<QString> m_program;
};

// `item` as a message to the preferences' EMailAddress, without a word to the person: answers
// how it fared (the caller tells of a failure).
CMailSystem::Result SendItemByMail(const CToDoItem& item);

// The Send Mail command (57612) on `list`'s current item: the wait cursor, the message to the
// preferences' EMailAddress, and the message box of a failure. Answers how it fared.
CMailSystem::Result SendCurrentItemByMail(CToDoDoc& list);

// Whether Send Mail is enabled for `list`: a transport was found, the current item is not a
// Pseudo Item, and the preferences' EMailEnabled is 1.
bool CanSendMail(CToDoDoc& list);
