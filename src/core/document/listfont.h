#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The list's tree font as the list file stores it (a logical-font description). The face name
// is kept as its 32 stored bytes, so a font that did not change is written back byte for byte.
struct CListFont {
    QByteArray faceBytes = DefaultFace(); // exactly 32 bytes, zero-terminated 8-bit text
    int32_t height = -13;
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 400;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 0;
    uint8_t outPrecision = 1;
    uint8_t clipPrecision = 2;
    uint8_t quality = 1;
    uint8_t pitchAndFamily = 0x22;

    static constexpr int kFaceBytes = 32;
    static constexpr int kStoredSize = 50;

    // The face name up to its first zero byte, from Windows-1252.
    QString FaceName() const;
    // Sets the face name (cut to 31 bytes, zero-padded).
    void SetFaceName(const QString& face);

    bool operator==(const CListFont&) const = default;

private:
    static QByteArray DefaultFace();
};
