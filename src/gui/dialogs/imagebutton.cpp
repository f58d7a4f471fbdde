/*
 * Paints a square picture button, choosing the picture from the button's current state at each
 * paint.
 */
#include "dialogs/imagebutton.h"

#include "dialogs/dialogbase.h"
#include "resources/artwork.h"

#include <QPainter>

#include <cmath>

CImageButton::CImageButton(const QString& imageName, int id, QWidget* parent)
    : QAbstractButton(parent), m_name(imageName) {
    SetControlId(this, id);
    setAccessibleName(imageName);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

char CImageButton::State() const {
    // The first match wins: a pressed button that also has the focus gives 'D'.
    if (!isEnabled())
        return 'X';
    if (isDown())
        return 'D';
    if (hasFocus())
        return 'F';
    return 'U';
}

QSize CImageButton::sizeHint() const {
    return QSize(Artwork::kButtonImageSize, Artwork::kButtonImageSize);
}

void CImageButton::paintEvent(QPaintEvent*) {
    // Rounded up to a whole number: a ratio of 1.25 asks for scale 2.
    const int scale = std::max(1, static_cast<int>(std::ceil(devicePixelRatioF())));
    QImage image = Artwork::ButtonImage(m_name, State(), scale);
    image.setDevicePixelRatio(scale);
    QPainter p(this);
    p.drawImage(QPoint(0, 0), image);
}
