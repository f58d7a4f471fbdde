#pragma once

#include <QString>

// A window title that Qt shows as it stands: Qt reads "[*]" in a title as the place of the
// modified mark and drops it, and shows "[*][*]" as "[*]". A list's title carries " [*]" while
// it is filtered, so every window title built from it goes through this.
QString LiteralWindowTitle(const QString& title);
