#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class CToDoDoc;

// The application object (temporary settings folder, no log) and a fixed clock.
void EnsureBenchApp();
// A folder for files written by the benchmarks, removed at exit.
QString BenchDir();
// A list of `count` items over a year around today: a realistic mix of kinds, priorities,
// notes and keywords, some done, some overdue.
std::unique_ptr<CToDoDoc> MakeList(int count, unsigned seed = 1);
// The peers' data set: one calendar of 100,000 events (timed in a zone with its VTIMEZONE, a
// tenth with an alarm, a fiftieth all-day, places and attendees that no item holds) and 10,000
// to-dos, as another program writes them.
QByteArray PeersCalendar();
