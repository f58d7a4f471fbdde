#pragma once

#include <QString>

class CProfileFile;

// A list's calendar account in the settings file: section "Sync FULL-PATH-OF-THE-LIST" with the
// keys URL, User and Certificate. The password is never here (see SecretStore).
struct CSyncSettings {
    QString url;
    QString user;
    // The SHA-256 (hex) of the one server certificate accepted although it does not verify,
    // pinned by the person in the setup dialog; empty: every certificate must verify.
    QString certificate;

    static CSyncSettings Read(const CProfileFile& settings, const QString& listPath);
    // Answers false when the settings could not be written (also for a path that a section name
    // cannot hold).
    bool Write(CProfileFile& settings, const QString& listPath) const;
};
