/*
 * Shows one tray icon that is either still or steps through frames on a timer. Create makes the
 * icon and starts it animating; after that SetIcon switches to still and SetAnimation switches
 * back, with m_animating telling which of the two holds. Hiding is tracked apart from this, so the
 * frames go on stepping while the icon is hidden.
 */
#include "app/traynotifyicon.h"

#include <QMenu>

CTrayNotifyIcon::CTrayNotifyIcon(QObject* parent) : QObject(parent) {
    connect(&m_timer, &QTimer::timeout, this, &CTrayNotifyIcon::NextFrame);
}

CTrayNotifyIcon::~CTrayNotifyIcon() {
    m_timer.stop();
    if (m_created && m_icon)
        m_icon->hide();
}

bool CTrayNotifyIcon::IsAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool CTrayNotifyIcon::Create(const QString& tip, const std::vector<QIcon>& icons, int intervalMs) {
    if (icons.empty() || intervalMs <= 0)
        return false;
    m_frames = icons;
    m_frame = 0;
    m_timer.start(intervalMs);
    m_animating = true;
    m_icon = std::make_unique<QSystemTrayIcon>(m_frames.front());
    m_tip = tip.left(63);
    m_icon->setToolTip(m_tip);
    connect(m_icon.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    emit LeftClicked();
            });
    m_icon->show();
    m_created = true;
    m_hidden = false;
    return true;
}

void CTrayNotifyIcon::SetTooltipText(const QString& text) {
    if (!m_created)
        return;
    m_tip = text.left(63);
    m_icon->setToolTip(m_tip);
}

void CTrayNotifyIcon::StopAnimation() {
    m_timer.stop();
    m_animating = false;
}

bool CTrayNotifyIcon::SetIcon(const QIcon& icon, qint64 key) {
    if (!m_created)
        return false;
    // The key stands for the picture, as icons are not compared. Key 0 never matches, so such an
    // icon is set each time.
    if (!m_animating && key != 0 && key == m_iconKey)
        return true;
    StopAnimation();
    m_iconKey = key;
    m_icon->setIcon(icon);
    return true;
}

bool CTrayNotifyIcon::SetAnimation(const std::vector<QIcon>& icons, int intervalMs) {
    if (icons.empty())
        return false;
    // A running animation goes on with its old frames and interval; the new ones are not taken
    // over.
    if (m_animating)
        return true;
    // This fails before Create, and then neither the frames nor the timer are touched.
    if (!SetIcon(icons.front(), 0))
        return false;
    m_frames = icons;
    m_frame = 0;
    m_iconKey = 0;
    m_timer.start(intervalMs);
    m_animating = true;
    return true;
}

void CTrayNotifyIcon::NextFrame() {
    if (!m_created || m_frames.empty())
        return;
    // The index wraps round: with two frames it goes 0, 1, 0.
    m_frame = (m_frame + 1) % static_cast<int>(m_frames.size());
    m_icon->setIcon(m_frames[static_cast<size_t>(m_frame)]);
}

void CTrayNotifyIcon::Hide() {
    if (!m_created || m_hidden)
        return;
    m_icon->hide();
    m_hidden = true;
}

void CTrayNotifyIcon::Show() {
    if (!m_created || !m_hidden)
        return;
    m_icon->show();
    m_hidden = false;
}

void CTrayNotifyIcon::SetContextMenu(QMenu* menu) {
    if (m_created)
        m_icon->setContextMenu(menu);
}
