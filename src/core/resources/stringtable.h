#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The program's string resources, by number. Every text shown to the person comes from here.

// The text of string `id`, or nothing when the table has no such string.
std::optional<QString> FindString(unsigned id);
// The text of string `id`; empty when the table has no such string.
QString LoadString(unsigned id);
// A comma-separated list string ("0,January,February,...") split at its commas.
QStringList LoadStringList(unsigned id);
