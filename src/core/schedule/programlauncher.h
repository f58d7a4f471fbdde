#pragma once

#include <QString>

// Starts the command lines of Applications. The result codes are those the scheduler notes in
// an item's details: above 32 the program was started; below, why it was not.
class CProgramLauncher {
public:
    enum : int {
        kOutOfResources = 0,
        kFileNotFound = 2,
        kPathNotFound = 3,
        kAccessDenied = 5,
        kBadFormat = 11,
        kStarted = 33,
    };

    virtual ~CProgramLauncher() = default;
    // Starts `commandLine` (a program and its arguments) and does not wait for it.
    virtual int Launch(const QString& commandLine) = 0;
};

// The platform's launcher: the command line is split into the program and its arguments as a
// shell would quote them, but no shell runs; the program is looked up in PATH when it names no
// folder, starts detached with its input from the null device, and its output is not read.
// Starting costs the same however large the program's memory is (the child does not copy it),
// and a program that ends leaves no zombie.
class CProcessLauncher : public CProgramLauncher {
public:
    int Launch(const QString& commandLine) override;
};

// The application's launcher: the one set on it, or else a process-wide CProcessLauncher.
CProgramLauncher& ProgramLauncher();
