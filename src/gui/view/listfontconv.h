#pragma once

#include <QFont>

struct CListFont;

// A list's stored font as a widget font, and back. The stored height is in pixels (negative:
// the character height); a face that is not installed falls back to `base`'s family.
QFont ToQFont(const CListFont& font, const QFont& base);
CListFont FromQFont(const QFont& font);
