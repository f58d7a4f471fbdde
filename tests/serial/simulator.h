#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The simulated modem and paging terminal (tests/tools/tapsim.py), running while this lives.
class CSimulator {
public:
    // Starts the simulator with `arguments`; Device() is empty when it did not start.
    explicit CSimulator(const QStringList& arguments = {});
    ~CSimulator();
    CSimulator(const CSimulator&) = delete;
    CSimulator& operator=(const CSimulator&) = delete;

    // The pseudo-terminal the engine opens in place of the modem.
    const QString& Device() const { return m_device; }
    // The pages the terminal accepted, as "PAGERID|MESSAGE".
    QStringList Accepted() const;

    // The path of the simulator's program.
    static QString Program();

private:
    QProcess m_process;
    QString m_device;
    QString m_log;
};
