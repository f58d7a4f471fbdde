/*
 * Doubles each "[*]" in a copy of the title.
 */
#include "view/literaltitle.h"

QString LiteralWindowTitle(const QString& title) {
    return QString(title).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}
