#pragma once

#include <QString>

class CProfileFile;

// A list's calendar account in the settings file: section "Sync FULL-PATH-OF-THE-LIST" with the
// keys URL and User. The password is never here (see SecretStore).
struct CSyncSettings {
    QString url;
    QString user;

    static CSyncSettings Read(const CProfileFile& settings, const QString& listPath);
    // Answers false when the settings could not be written (also for a path that a section name
    // cannot hold).
    bool Write(CProfileFile& settings, const QString& listPath) const;
};
