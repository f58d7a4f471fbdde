/*
 * Forwards password reads and writes to a replaceable pair of functions, which by default start
 * asynchronous QtKeychain jobs. The result comes back through the caller's callback, so both calls
 * return before the outcome is known.
 */
#include "secretstore.h"

#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("kalvory-sync");

// User ann with url U gives "ann@U". Entries already stored are found only while this form and
// kService stay the same.
QString KeyOf(const QString& url, const QString& user) {
    return user + QLatin1Char('@') + url;
}

void ReadFromKeychain(const QString& url, const QString& user, SecretStore::ReadDone done) {
    auto* job = new QKeychain::ReadPasswordJob(kService);
    // The job deletes itself after finished, so no one here owns the pointer.
    job->setAutoDelete(true);
    job->setKey(KeyOf(url, user));
    QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* j) {
        // The cast holds because finished passes the very job it is connected to.
        auto* read = static_cast<QKeychain::ReadPasswordJob*>(j);
        if (read->error() == QKeychain::NoError)
            done(read->textData(), QString());
        else
            done(QString(), read->errorString());
    });
    job->start();
}

void WriteToKeychain(const QString& url, const QString& user, const QString& password,
                     SecretStore::WriteDone done) {
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setAutoDelete(true);
    job->setKey(KeyOf(url, user));
    job->setTextData(password);
    QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* j) {
        done(j->error() == QKeychain::NoError ? QString() : j->errorString());
    });
    job->start();
}

// Returns a reference so that SetStore can replace the store in place; it is built on first use.
SecretStore::CStore& Current() {
    static SecretStore::CStore store{ReadFromKeychain, WriteToKeychain};
    return store;
}

} // namespace

namespace SecretStore {

void ReadPassword(const QString& url, const QString& user, ReadDone done) {
    Current().read(url, user, std::move(done));
}

void WritePassword(const QString& url, const QString& user, const QString& password,
                   WriteDone done) {
    Current().write(url, user, password, std::move(done));
}

void SetStore(const CStore& store) {
    // A store with only one of the two functions counts as null, as calling an empty std::function
    // throws.
    Current() = store.read && store.write ? store : CStore{ReadFromKeychain, WriteToKeychain};
}

} // namespace SecretStore
