#pragma once

#include <QString>

class CProfileFile;

// All user preferences: one record, owned by the application. Each field is named after its
// key in kalvory3.ini.
class CPreferences {
public:
    CPreferences() = default;

    void Load(const CProfileFile& settings);
    // Write failures are ignored; the record stays as it is.
    void Save(CProfileFile& settings) const;
    // Load and Save on the application's settings file (kalvory3.ini); nothing without an
    // application object.
    void Load();
    void Save() const;
    // The preferences sheet on this record, through the user interface: true when the person
    // left it with OK (headless: false, nothing shown).
    bool EditPreferences();

    // Enabled := 1 only when `requested` and ComPort and AccessNumber and PagerNumber are set.
    void SetPagerEnabled(int requested);
    void UpdateEMailEnabled();
    // The default recipient of mailed items. EMailEnabled keeps the value Load gave it: a new
    // address takes effect at the next start.
    void SetEMailAddress(const QString& address);

    // The modem's serial device: ComDevice when it is set, else /dev/ttyS(n-1) for a ComPort n
    // above 0; empty when ComPort is 0 or below (no port chosen).
    QString SerialDevice() const;
    // Chooses the modem's device. /dev/ttyS0 to /dev/ttyS7 are ComPort 1 to 8 with no
    // ComDevice, so that the file stays what the Windows version reads; any other path goes into
    // ComDevice and keeps a nonzero ComPort as it is (0 becomes 1: "a port is chosen"); an empty
    // path is no port (ComPort 0).
    void SetSerialDevice(const QString& device);

    // The per-kind groups, by item kind (0 ToDo Item, 1 Appointment, 2 Application,
    // 3 Reminder); other kinds answer 0 / an empty sound.
    int RemindFlag(unsigned kind) const;
    int RemindLead(unsigned kind) const;
    QString Sound(unsigned kind) const;
    void SetRemind(unsigned kind, int flag, int lead);
    void SetSound(unsigned kind, const QString& sound);

    // General Preferences
    int DaysDisplayed = 0;
    int AutoPurgeFlag = 0;
    int AutoPurgeDays = 0;
    int ReminderLimit = 0;
    int BubbleDetailsFlag = 0;
    // Pager Preferences
    int Enabled = 0;
    int ComPort = 0;
    QString ComDevice; // written only while it is set
    int BaudRate = 0;
    QString ModemInit;
    QString DialPrefix;
    QString AccessNumber;
    QString PagerNumber;
    int MaxMsgSize = 0;
    QString EMailAddress;
    int EMailEnabled = 0;
    // Item Preferences
    int DefaultToDoPriority = 0;
    int DefaultToDoRemindFlag = 0;
    int DefaultToDoRemindLead = 0;
    QString ToDoSound;
    int DefaultAppointmentRemindFlag = 0;
    int DefaultAppointmentRemindLead = 0;
    QString AppointmentSound;
    int DefaultTaskRemindFlag = 0;
    int DefaultTaskRemindLead = 0;
    QString ApplicationSound;
    int DefaultReminderRemindFlag = 0;
    int DefaultReminderRemindLead = 0;
    QString ReminderSound;
    // Desktop Preferences: keys the Windows version does not know, written only while they
    // differ from their defaults so that its files save unchanged.
    int DesktopNotifications = 1; // a desktop notification beside every reminder window
    // Escalation of a reminder window left unanswered for EscalateAfter minutes: its item's page
    // (while paging is enabled) and a mail of it to EMailAddress (while mail is available).
    int EscalateByPage = 0;
    int EscalateByMail = 0;
    int EscalateAfter = 10; // minutes (a value out of the range loads as its nearest end)
    static constexpr int kMinEscalateAfter = 1;
    static constexpr int kMaxEscalateAfter = 1440;
};
