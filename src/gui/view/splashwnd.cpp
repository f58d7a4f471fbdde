/*
 * Builds and paints the start-up window: a framed icon picture, a bold product line, a thin rule
 * and a notice, stacked in one column. Create makes the window hidden and gives it its size;
 * ShowAboveMainWindow later centres, shows and paints it, so Create has to come first. Closing the
 * window deletes it, so a plain pointer kept to it is dead from then on.
 */
#include "view/splashwnd.h"

#include "dialogs/dialogbase.h"
#include "resources/artwork.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kIconSize = 32; // the platform's standard icon size
}

CSplashIconButton::CSplashIconButton(QWidget* parent) : QWidget(parent) {
    setEnabled(false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // 2 * 32 + 8 = 72 pixels a side: the icon gets 72 - 8 = 64 at offset 2, and the last 4 pixels
    // at the right and bottom hold the shadow.
    setFixedSize(2 * kIconSize + 8, 2 * kIconSize + 8);
}

void CSplashIconButton::paintEvent(QPaintEvent*) {
    const int w = width(), h = height();
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The icon at about twice its size, a black frame and a dark grey shadow to the right and
    // below.
    p.drawImage(QRect(2, 2, w - 8, h - 8), Artwork::ApplicationIcon(2 * kIconSize));
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(0, 0, w - 4, h - 4));
    p.fillRect(QRect(w - 4, 4, 4, h - 4), Qt::darkGray);
    p.fillRect(QRect(4, h - 4, w - 4, 4), Qt::darkGray);
}

CSplashWnd::CSplashWnd(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_DeleteOnClose, true);
    setAutoFillBackground(true);
    auto* button = new CSplashIconButton(this);
    SetControlId(button, 2501);
    auto* product = new QLabel(tr("Kalvory 3.0"), this);
    QFont f = product->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.6);
    product->setFont(f);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFixedHeight(1);
    QPalette pal = rule->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    rule->setPalette(pal);
    auto* notice = new QLabel(tr("A personal information manager for the desktop.\n"
                                 "Copyright the Kalvory authors.\n"
                                 "This program is free software: you may share and change it\n"
                                 "under the terms of its licence.\n"
                                 "It comes with no warranty of any kind.\n"
                                 "See the About box for the version of this program."),
                              this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addWidget(product, 0, Qt::AlignHCenter);
    layout->addWidget(rule);
    layout->addWidget(notice);
    // Ties the window to the layout's size hint: it cannot be resized, and a longer translated
    // notice makes it larger.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CSplashWnd::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter p(this);
    p.setPen(Qt::black);
    // With a one-pixel pen drawRect covers one pixel more than the given width and height, so the
    // full rect would lose its right and bottom lines.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

CSplashWnd* CSplashWnd::Create(QWidget* mainWindow) {
    auto* splash = new CSplashWnd(mainWindow);
    splash->adjustSize();
    return splash;
}

void CSplashWnd::ShowAboveMainWindow() {
    // Made now, the window has the shown main window as its owner, which keeps it above.
    CenterOverMainWindow(this, nullptr);
    show();
    raise();
    // Paints at once instead of waiting for the event loop, which start-up work may hold up.
    repaint();
}
