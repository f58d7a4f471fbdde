#pragma once

#include <QString>

#include <functional>

// The password of a calendar account in the desktop's secret store (QtKeychain), never in a
// file. The entry is named by the calendar's address and the user.
namespace SecretStore {

// `done` gets the password, or an empty one and why (no secret store, no entry).
void ReadPassword(const QString& url, const QString& user,
                  std::function<void(const QString& password, const QString& error)> done);
// `done` gets an empty error on success.
void WritePassword(const QString& url, const QString& user, const QString& password,
                   std::function<void(const QString& error)> done);

} // namespace SecretStore
