#include "notify/mailsystem.h"

#include "app/todoapp.h"
#include "app/userinterface.h"
#include "document/tododoc.h"
#include "model/timestamp.h"
#include "model/todoitem.h"
#include "notify/mailmessage.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>

#include <csignal>
#include <unistd.h>

namespace {

constexpr unsigned kOkStyle = MB_OK | MB_ICONEXCLAMATION;

} // namespace

CMailSystem::CMailSystem()
    : m_candidates{QStringLiteral("/usr/sbin/sendmail"), QStringLiteral("/usr/lib/sendmail")},
      m_searchPath(true) {}

CMailSystem::CMailSystem(QStringList candidates)
    : m_candidates(std::move(candidates)), m_searchPath(false) {}

QString CMailSystem::Program() {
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

CMailSystem::Result CMailSystem::Send(const QString& recipient, const QByteArray& message,
                                      int timeoutMs) {
    const QString program = Program();
    if (program.isEmpty())
        return Result::NoMailSystem;
    if (!IsMailRecipient(recipient))
        return Result::Failed;

    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // A group of its own, so that stopping it also stops what it started.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(program, {QStringLiteral("-i"), QStringLiteral("--"), recipient});
    if (!process.waitForStarted())
        return Result::CannotRun;
    process.write(message);
    process.closeWriteChannel();
    const bool ended = TheApp().UserInterface().WaitForProcess(process, timeoutMs) ||
                       process.state() == QProcess::NotRunning;
    if (!ended) {
        ::kill(-pid_t(process.processId()), SIGKILL);
        process.kill();
        process.waitForFinished();
        return Result::Failed;
    }
    const bool sent = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return sent ? Result::Sent : Result::Failed;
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

CMailSystem::Result SendItemByMail(const CToDoItem& item) {
    CToDoApp& app = TheApp();
    // Send answers a missing transport and refuses a recipient that is not one address.
    const QString to = app.Preferences().EMailAddress;
    return app.MailSystem().Send(to, ComposeMailMessage(item, to, CTimeStamp::Now().GetTime(),
                                                        QSysInfo::machineHostName()));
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
