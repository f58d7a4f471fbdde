#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>

#include <memory>
#include <vector>

class QMenu;

// The icon in the desktop's notification area: a still icon, or a list of icons it steps
// through on a timer (the animation). It does nothing before Create succeeded.
class CTrayNotifyIcon : public QObject {
    Q_OBJECT
public:
    explicit CTrayNotifyIcon(QObject* parent = nullptr);
    ~CTrayNotifyIcon() override;

    // Starts the animation with `icons` every `intervalMs`, then adds the icon with the first of
    // them and the tip. Answers whether the icon was made (it is, also where the desktop has no
    // notification area: it then stays invisible).
    bool Create(const QString& tip, const std::vector<QIcon>& icons, int intervalMs);
    void SetTooltipText(const QString& text);
    // A still icon: stops any animation. Answers true at once when `icon` is the one shown.
    bool SetIcon(const QIcon& icon, qint64 key);
    // Animates through `icons`; answers true at once when it animates already.
    bool SetAnimation(const std::vector<QIcon>& icons, int intervalMs);
    void Hide();
    void Show();

    bool IsCreated() const { return m_created; }
    bool IsHidden() const { return m_hidden; }
    bool IsAnimating() const { return m_animating; }
    QString Tooltip() const { return m_tip; }
    // The index of the animation frame shown, or -1 while still.
    int AnimationFrame() const { return m_animating ? m_frame : -1; }
    qint64 IconKey() const { return m_iconKey; }
    void SetContextMenu(QMenu* menu);
    // Where the desktop offers a notification area.
    static bool IsAvailable();

signals:
    void LeftClicked();

private:
    void NextFrame();
    void StopAnimation();

    std::unique_ptr<QSystemTrayIcon> m_icon;
    QTimer m_timer; // the animation
    std::vector<QIcon> m_frames;
    int m_frame = 0;
    qint64 m_iconKey = 0;
    QString m_tip;
    bool m_created = false;
    bool m_hidden = false;
    bool m_animating = false;
};
