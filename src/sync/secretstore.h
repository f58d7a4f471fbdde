#pragma once

#include <QString>

#include <functional>

// The password of a calendar account in the desktop's secret store (QtKeychain), never in a
// file. The entry is named by the calendar's address and the user.
namespace SecretStore {

using ReadDone = std::function<void(const QString& password, const QString& error)>;
using WriteDone = std::function<void(const QString& error)>;

// `done` gets the password, or an empty one and why (no secret store, no entry); always from
// the event loop.
void ReadPassword(const QString& url, const QString& user, ReadDone done);
// `done` gets an empty error on success.
void WritePassword(const QString& url, const QString& user, const QString& password,
                   WriteDone done);

// Where the passwords are kept: the desktop's secret store unless another store is set (the
// tests keep theirs in memory, as no secret service runs there). A null store puts the
// desktop's back.
struct CStore {
    std::function<void(const QString& url, const QString& user, ReadDone done)> read;
    std::function<void(const QString& url, const QString& user, const QString& password,
                       WriteDone done)>
        write;
};
void SetStore(const CStore& store);

} // namespace SecretStore
