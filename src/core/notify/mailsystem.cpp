#include "notify/mailsystem.h"

#include "app/todoapp.h"
#include "app/userinterface.h"
#include "document/tododoc.h"
#include "model/timestamp.h"
#include "model/todoitem.h"
#include "notify/mailmessage.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSysInfo>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace {

constexpr unsigned kOkStyle = MB_OK | MB_ICONEXCLAMATION;

using Result = CMailSystem::Result;

// One run of the transport: started with the message on its standard input and watched until
// it ends or its time is up; `done` hears how it fared, once. A run with a parent deletes
// itself once the event loop is back after that. Destroyed while it runs, it stops the
// transport without a word to `done`.
class CTransportRun : public QObject {
public:
    CTransportRun(QObject* parent, CMailSystem::Done done)
        : QObject(parent), m_done(std::move(done)) {
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        // A group of its own, so that stopping it also stops what it started.
        m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
        connect(
            &m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
                End(status == QProcess::NormalExit && code == 0 ? Result::Sent : Result::Failed);
            });
        connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                End(Result::CannotRun);
        });
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { Stop(); });
    }
    ~CTransportRun() override {
        m_done = nullptr;
        Stop();
    }

    void Start(const QString& program, const QString& recipient, const QByteArray& message,
               int timeoutMs) {
        m_process.start(program, {QStringLiteral("-i"), QStringLiteral("--"), recipient});
        if (!m_process.waitForStarted()) {
            End(Result::CannotRun);
            return;
        }
        m_process.write(message);
        m_process.closeWriteChannel();
        m_timer.start(timeoutMs);
    }
    // Stops the transport and what it started; unless it had ended, it failed.
    void Stop() {
        if (m_process.state() != QProcess::NotRunning) {
            if (m_process.processId() > 0)
                ::kill(-pid_t(m_process.processId()), SIGKILL);
            m_process.kill();
            m_process.waitForFinished();
        }
        End(Result::Failed);
    }

    QProcess& Process() { return m_process; }
    bool IsUnderway() const { return bool(m_done); }

private:
    void End(Result result) {
        m_timer.stop();
        if (!m_done)
            return;
        const CMailSystem::Done done = std::move(m_done);
        m_done = nullptr;
        done(result);
        if (parent())
            deleteLater();
    }

    QProcess m_process;
    QTimer m_timer;
    CMailSystem::Done m_done;
};

// The runs of `parent` (the parent of runs only) that are under way.
QList<QPointer<CTransportRun>> RunsUnderway(const QObject* parent) {
    QList<QPointer<CTransportRun>> runs;
    if (parent)
        for (QObject* child : parent->children())
            if (static_cast<CTransportRun*>(child)->IsUnderway())
                runs << static_cast<CTransportRun*>(child);
    return runs;
}

} // namespace

CMailSystem::CMailSystem()
    : m_candidates{QStringLiteral("/usr/sbin/sendmail"), QStringLiteral("/usr/lib/sendmail")},
      m_searchPath(true) {}

CMailSystem::CMailSystem(QStringList candidates)
    : m_candidates(std::move(candidates)), m_searchPath(false) {}

CMailSystem::CMailSystem(CMailSystem&&) noexcept = default;
CMailSystem& CMailSystem::operator=(CMailSystem&&) noexcept = default;
CMailSystem::~CMailSystem() = default;

QString CMailSystem::Program() {
    // An unset m_program means not looked yet, an empty string means looked and found nothing. The
    // miss is kept too, so this object does not notice a transport installed later.
    if (!m_program) {
        QStringList places = m_candidates;
        if (m_searchPath) {
            const QString path = qEnvironmentVariable("PATH");
            for (const QString& dir : path.split(u':', Qt::SkipEmptyParts))
                places << QDir(dir).filePath(QStringLiteral("sendmail"));
        }
        m_program = QString();
        for (const QString& place : places) {
            const QFileInfo info(place);
            // A relative PATH entry such as "." gives a relative path and is skipped. Execute
            // permission is not tested here; a file that cannot be run shows up in Send as
            // CannotRun.
            if (info.isAbsolute() && info.exists() && !info.isDir()) {
                m_program = info.absoluteFilePath();
                break;
            }
        }
    }
    return *m_program;
}

bool CMailSystem::IsAvailable() {
    return !Program().isEmpty();
}

std::optional<CMailSystem::Result> CMailSystem::Refusal(const QString& recipient) {
    if (!IsAvailable())
        return Result::NoMailSystem;
    if (!IsMailRecipient(recipient))
        return Result::Failed;
    return std::nullopt;
}

CMailSystem::Result CMailSystem::Send(const QString& recipient, const QByteArray& message,
                                      int timeoutMs) {
    if (const std::optional<Result> refusal = Refusal(recipient))
        return *refusal;
    std::optional<Result> result;
    CTransportRun run(nullptr, [&result](Result r) { result = r; });
    run.Start(Program(), recipient, message, timeoutMs);
    if (!result)
        TheApp().UserInterface().WaitForProcess(run.Process(), timeoutMs);
    if (!result)
        run.Stop();
    return *result;
}

void CMailSystem::Deliver(const QString& recipient, const QByteArray& message, Done done,
                          int timeoutMs) {
    if (const std::optional<Result> refusal = Refusal(recipient)) {
        done(*refusal);
        return;
    }
    if (!m_underway)
        m_underway = std::make_unique<QObject>();
    auto* run = new CTransportRun(m_underway.get(), std::move(done));
    run->Start(Program(), recipient, message, timeoutMs);
}

int CMailSystem::Underway() const {
    return int(RunsUnderway(m_underway.get()).size());
}

void CMailSystem::FinishDeliveries(int waitMs) {
    // Without the event loop: each transport in turn is given a moment to end (and to take its
    // message), until all have ended or the time is up.
    constexpr int kSliceMs = 10;
    const QDeadlineTimer deadline(waitMs);
    for (auto runs = RunsUnderway(m_underway.get()); !runs.isEmpty() && !deadline.hasExpired();
         runs = RunsUnderway(m_underway.get()))
        for (const QPointer<CTransportRun>& run : runs)
            if (run)
                run->Process().waitForFinished(kSliceMs);
    for (const QPointer<CTransportRun>& run : RunsUnderway(m_underway.get()))
        if (run)
            run->Stop();
}

unsigned CMailSystem::MessageId(Result result) {
    switch (result) {
    case Result::Sent:
        return 0;
    case Result::NoMailSystem:
        return 61840; // "Unable to load mail system support."
    case Result::CannotRun:
        return 61841; // "Mail system DLL is invalid."
    case Result::Failed:
        break;
    }
    return 61842; // "Send Mail failed to send message."
}

bool CanSendMail(CToDoDoc& list) {
    CToDoApp& app = TheApp();
    const CToDoItem* current = list.GetCurrentItem();
    return app.MailSystem().IsAvailable() && current && !current->IsPseudo() &&
           app.Preferences().EMailEnabled == 1;
}

namespace {

// `item` as a message to `to`, composed now.
QByteArray ItemMessage(const CToDoItem& item, const QString& to) {
    return ComposeMailMessage(item, to, CTimeStamp::Now().GetTime(), QSysInfo::machineHostName());
}

} // namespace

// Send and Deliver answer a missing transport and refuse a recipient that is not one address.
CMailSystem::Result SendItemByMail(const CToDoItem& item) {
    CToDoApp& app = TheApp();
    const QString to = app.Preferences().EMailAddress;
    return app.MailSystem().Send(to, ItemMessage(item, to));
}

void DeliverItemByMail(const CToDoItem& item, CMailSystem::Done done, int timeoutMs) {
    CToDoApp& app = TheApp();
    const QString to = app.Preferences().EMailAddress;
    app.MailSystem().Deliver(to, ItemMessage(item, to), std::move(done), timeoutMs);
}

CMailSystem::Result SendCurrentItemByMail(CToDoDoc& list) {
    CWaitCursor wait;
    const CToDoItem* current = list.GetCurrentItem();
    if (!current)
        return CMailSystem::Result::Failed;
    const CMailSystem::Result result = SendItemByMail(*current);
    if (result != CMailSystem::Result::Sent)
        ShowMessageId(CMailSystem::MessageId(result), kOkStyle);
    return result;
}
