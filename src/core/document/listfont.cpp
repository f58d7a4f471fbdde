/*
 * Converts the font's face name between text and the fixed 32-byte, zero-padded Windows-1252 field
 * of the list file.
 */
#include "document/listfont.h"

#include "document/archive.h"

QByteArray CListFont::DefaultFace() {
    QByteArray face("MS Sans Serif");
    face.resize(kFaceBytes, '\0');
    return face;
}

QString CListFont::FaceName() const {
    const qsizetype end = faceBytes.indexOf('\0');
    return DecodeWindows1252(end < 0 ? faceBytes : faceBytes.left(end));
}

void CListFont::SetFaceName(const QString& face) {
    QByteArray bytes;
    if (!EncodeWindows1252(face, bytes))
        bytes = face.toLatin1();
    // One byte less than the field, so a terminating zero remains.
    bytes.truncate(kFaceBytes - 1);
    bytes.resize(kFaceBytes, '\0');
    faceBytes = bytes;
}
