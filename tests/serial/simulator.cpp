/*
 * Runs the simulator script as a child process tied to the object's life. The constructor blocks
 * until the child prints its device name; accepted pages come back through a log file.
 */
#include "simulator.h"

#include "testenv.h"

#include <QFile>
#include <QUuid>

QString CSimulator::Program() {
    return QStringLiteral(KALVORY_TAPSIM);
}

// The random file name keeps the records of successive simulators apart.
CSimulator::CSimulator(const QStringList& arguments)
    : m_log(TestEnv::TempDir() + u'/' + QUuid::createUuid().toString(QUuid::Id128) +
            QStringLiteral(".pages")) {
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    QStringList{Program(), QStringLiteral("--log"), m_log} + arguments);
    if (!m_process.waitForStarted(5000))
        return;
    // Output may arrive in pieces, so this waits for a full line, up to 5 seconds per piece.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(5000)) {
    }
    m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
}

CSimulator::~CSimulator() {
    m_process.closeWriteChannel(); // the simulator ends when its input closes
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QStringList CSimulator::Accepted() const {
    QFile file(m_log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}
