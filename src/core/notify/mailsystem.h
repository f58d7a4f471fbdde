#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class CToDoDoc;
class CToDoItem;
class QObject;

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

    // How a message fared, told once when its transport is done with it.
    using Done = std::function<void(Result)>;

    // How long a transport may take before it is stopped.
    static constexpr int kTimeoutMs = 60000;

    // The places looked at, in order: the two usual paths, then `sendmail` in each folder of
    // PATH.
    CMailSystem();
    // Looks only at `candidates` (for tests, and for a machine with its transport elsewhere).
    explicit CMailSystem(QStringList candidates);
    // Replacing or destroying the object stops the deliveries under way without a word to
    // their `done`.
    CMailSystem(CMailSystem&&) noexcept;
    CMailSystem& operator=(CMailSystem&&) noexcept;
    ~CMailSystem();

    // Whether a transport was found; looked for once, on the first question.
    bool IsAvailable();
    // The transport's path, empty when there is none.
    QString Program();

    // Hands `message` to the transport for `recipient` (which must pass IsMailRecipient) and
    // waits, through the user interface, at most `timeoutMs` for its answer; a transport that
    // has not answered by then is stopped. Its output is thrown away.
    Result Send(const QString& recipient, const QByteArray& message, int timeoutMs = kTimeoutMs);

    // Hands `message` to the transport for `recipient` as Send does, without waiting: `done`
    // hears how it fared when the transport ends, or when `timeoutMs` passed and the transport
    // was stopped (both from the event loop), or before Deliver returns when nothing could be
    // started.
    void Deliver(const QString& recipient, const QByteArray& message, Done done,
                 int timeoutMs = kTimeoutMs);
    // The deliveries under way.
    int Underway() const;
    // For the program's end: waits at most `waitMs` in all for the deliveries under way, then
    // stops the rest (their `done` hears Failed).
    void FinishDeliveries(int waitMs);

    // The message number of a failure (0 for Sent).
    static unsigned MessageId(Result result);

private:
    // Why a message to `recipient` cannot go out, if it cannot.
    std::optional<Result> Refusal(const QString& recipient);

    QStringList m_candidates;
    bool m_searchPath;
    std::optional<QString> m_program;
    std::unique_ptr<QObject> m_underway; // the parent of the deliveries under way
};

// `item` as a message to the preferences' EMailAddress, without a word to the person: answers
// how it fared (the caller tells of a failure).
CMailSystem::Result SendItemByMail(const CToDoItem& item);
// The same message handed over without waiting (CMailSystem::Deliver); `done` must not rely on
// `item`, which may be gone by then.
void DeliverItemByMail(const CToDoItem& item, CMailSystem::Done done,
                       int timeoutMs = CMailSystem::kTimeoutMs);

// The Send Mail command (57612) on `list`'s current item: the wait cursor, the message to the
// preferences' EMailAddress, and the message box of a failure. Answers how it fared.
CMailSystem::Result SendCurrentItemByMail(CToDoDoc& list);

// Whether Send Mail is enabled for `list`: a transport was found, the current item is not a
// Pseudo Item, and the preferences' EMailEnabled is 1.
bool CanSendMail(CToDoDoc& list);
