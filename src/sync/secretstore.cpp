/*
 * Reads and writes one password entry through QtKeychain jobs. Both functions return at once, and
 * `done` is called later, when the job reports that it has finished.
 */
#include "secretstore.h"

#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("kalvory-sync");

QString KeyOf(const QString& url, const QString& user) {
    return user + QLatin1Char('@') + url;
}

} // namespace

namespace SecretStore {

void ReadPassword(const QString& url, const QString& user,
                  std::function<void(const QString&, const QString&)> done) {
    auto* job = new QKeychain::ReadPasswordJob(kService);
    // The job deletes itself after `finished`, so nothing may keep the pointer beyond the
    // callback.
    job->setAutoDelete(true);
    job->setKey(KeyOf(url, user));
    QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* j) {
        auto* read = static_cast<QKeychain::ReadPasswordJob*>(j);
        if (read->error() == QKeychain::NoError)
            done(read->textData(), QString());
        else
            done(QString(), read->errorString());
    });
    job->start();
}

void WritePassword(const QString& url, const QString& user, const QString& password,
                   std::function<void(const QString&)> done) {
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setAutoDelete(true);
    job->setKey(KeyOf(url, user));
    job->setTextData(password);
    QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* j) {
        done(j->error() == QKeychain::NoError ? QString() : j->errorString());
    });
    job->start();
}

} // namespace SecretStore
