#pragma once

#include <QAbstractButton>
#include <QString>

// A button that shows one of four pictures named after its caption: the caption with U (normal),
// D (pressed), F (focused) or X (disabled) appended, e.g. CALENDU .. CALENDX for "CALEND".
class CImageButton : public QAbstractButton {
    Q_OBJECT
public:
    CImageButton(const QString& imageName, int id, QWidget* parent = nullptr);

    QString ImageName() const { return m_name; }
    // The letter of the picture shown now: 'X' disabled, 'D' pressed, 'F' focused, else 'U'.
    char State() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
};
