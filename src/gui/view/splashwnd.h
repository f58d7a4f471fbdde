#pragma once

#include <QWidget>

// The window shown while the program starts: the application icon at about twice its size in a
// black frame with a shadow, the product line and a short notice. It goes at the first idle
// moment 5000 ms after start-up, or at once on the first key or mouse press anywhere.
class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    explicit CSplashWnd(QWidget* mainWindow);
    // Creates it over `mainWindow`, not shown yet.
    static CSplashWnd* Create(QWidget* mainWindow);
    // Shows and paints it centred over the main window and above it; call once the main window
    // is shown, or the splash would open under it.
    void ShowAboveMainWindow();
    // Whether a splash shown at `startedMs` is due to go at `nowMs` (one millisecond clock).
    static bool IsDue(qint64 startedMs, qint64 nowMs) { return nowMs - startedMs > 5000; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The button-like picture of the splash: never erases its background.
class CSplashIconButton : public QWidget {
    Q_OBJECT
public:
    explicit CSplashIconButton(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
