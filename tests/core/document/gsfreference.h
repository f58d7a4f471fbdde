#pragma once

#include "document/compoundfile.h"

#include <QByteArray>

// The compound-file library that the container was first built on, as the reference of the
// differential tests: what it writes, and what it reads.

// The file the library writes for `streams` (version 3, 512-byte sectors, 64-byte mini
// sectors, "Header" before "Contents"); empty when it fails.
QByteArray GsfWrittenFile(const CCompoundFileStreams& streams);

// Reads both streams of the root storage with the library. Answers false when it cannot open the
// file or read either stream; `complained` tells whether it logged a complaint about the file.
bool GsfReadStreams(const QByteArray& bytes, CCompoundFileStreams& out, bool& complained);
