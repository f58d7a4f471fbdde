/*
 * Keeps the program's preferences as plain fields and moves them between memory and the profile
 * file, one section for each group. Load fills in a default for a missing key and brings some
 * values into range; Save writes the fields back. The pager and e-mail switches depend on other
 * fields, so they are worked out after those are known. Settings that exist once for each item
 * kind are reached through a table indexed by kind, and the serial port is held as a number plus
 * an optional device name.
 */
#include "settings/preferences.h"

#include "app/todoapp.h"
#include "app/userinterface.h"
#include "resources/stringtable.h"
#include "settings/profilefile.h"

#include <algorithm>
#include <iterator>

namespace {

// Section names are string resources.
constexpr unsigned IDS_ITEM_PREFERENCES = 32770;
constexpr unsigned IDS_GENERAL_PREFERENCES = 32771;
constexpr unsigned IDS_PAGER_PREFERENCES = 32772;
constexpr unsigned IDS_DESKTOP_PREFERENCES = 32773;

// COM1 to COM8 of the Windows version.
constexpr int kNamedPorts = 8;
constexpr QLatin1StringView kPortDevicePrefix("/dev/ttyS");

// ComPort n (1 to 8) for /dev/ttyS(n-1), else 0.
int NamedPort(const QString& device) {
    if (!device.startsWith(kPortDevicePrefix))
        return 0;
    const QString number = device.mid(kPortDevicePrefix.size());
    bool ok = false;
    const int index = number.toInt(&ok);
    // Turning the number back into text refuses other spellings, such as "03" for 3. "/dev/ttyS3"
    // gives index 3 and so port 4; "/dev/ttyS8" lies past the last named port and gives 0.
    if (!ok || number != QString::number(index) || index < 0 || index >= kNamedPorts)
        return 0;
    return index + 1;
}

// The most reminder windows that may be open at once.
constexpr unsigned kMaxReminderLimit = 20;

// The fields of one item kind's group.
struct KindGroup {
    // Pointers to members rather than values, so one constant table serves the getters and setters
    // of every CPreferences object.
    int CPreferences::*flag;
    int CPreferences::*lead;
    QString CPreferences::*sound;
};

// By item kind: 0 ToDo Item, 1 Appointment, 2 Application, 3 Reminder.
constexpr KindGroup kGroups[] = {
    {&CPreferences::DefaultToDoRemindFlag, &CPreferences::DefaultToDoRemindLead,
     &CPreferences::ToDoSound},
    {&CPreferences::DefaultAppointmentRemindFlag, &CPreferences::DefaultAppointmentRemindLead,
     &CPreferences::AppointmentSound},
    {&CPreferences::DefaultTaskRemindFlag, &CPreferences::DefaultTaskRemindLead,
     &CPreferences::ApplicationSound},
    {&CPreferences::DefaultReminderRemindFlag, &CPreferences::DefaultReminderRemindLead,
     &CPreferences::ReminderSound},
};

// Null for a kind past the end of the table; the callers test for it before they reach through the
// pointer.
const KindGroup* Group(unsigned kind) {
    return kind < std::size(kGroups) ? &kGroups[kind] : nullptr;
}

// A key of the Desktop Preferences: written only while it differs from its default.
void WriteDesktopInt(CProfileFile& settings, const QString& key, int value, int defaultValue) {
    const QString section = LoadString(IDS_DESKTOP_PREFERENCES);
    // Deleting the key makes the next Load fall back to its own default, so `defaultValue` must
    // stay equal to the default that Load passes for the same key.
    if (value == defaultValue)
        settings.DeleteKey(section, key);
    else
        settings.WriteInt(section, key, value);
}

} // namespace

// The order matters in the pager section: the port and both numbers must be read before
// SetPagerEnabled checks them, and the address before UpdateEMailEnabled.
void CPreferences::Load(const CProfileFile& settings) {
    const QString general = LoadString(IDS_GENERAL_PREFERENCES);
    DaysDisplayed = settings.GetInt(general, QStringLiteral("DaysDisplayed"), 7);
    AutoPurgeFlag = settings.GetInt(general, QStringLiteral("AutoPurgeFlag"), 0);
    AutoPurgeDays = settings.GetInt(general, QStringLiteral("AutoPurgeDays"), 60);
    ReminderLimit = settings.GetInt(general, QStringLiteral("ReminderLimit"), 10);
    // The cast turns a negative number into a very large one, so this single test covers both
    // ends: 25 and -1 both become 20, while 0 stays 0.
    if (static_cast<unsigned>(ReminderLimit) > kMaxReminderLimit)
        ReminderLimit = int(kMaxReminderLimit);
    BubbleDetailsFlag = settings.GetInt(general, QStringLiteral("BubbleDetailsFlag"), 1);

    const QString pager = LoadString(IDS_PAGER_PREFERENCES);
    // Held in a local because the stored wish alone does not switch the pager on; SetPagerEnabled
    // decides once the other fields are loaded.
    const int requested = settings.GetInt(pager, QStringLiteral("Enabled"), 0);
    ComPort = settings.GetInt(pager, QStringLiteral("ComPort"), 0);
    ComDevice = settings.GetString(pager, QStringLiteral("ComDevice"), QString());
    BaudRate = settings.GetInt(pager, QStringLiteral("BaudRate"), 1200);
    ModemInit = settings.GetString(pager, QStringLiteral("ModemInit"), QStringLiteral("ATZ~"));
    DialPrefix = settings.GetString(pager, QStringLiteral("DialPrefix"), QStringLiteral("ATDT"));
    AccessNumber = settings.GetString(pager, QStringLiteral("AccessNumber"), QString());
    PagerNumber = settings.GetString(pager, QStringLiteral("PagerNumber"), QString());
    MaxMsgSize = settings.GetInt(pager, QStringLiteral("MaxMsgSize"), 80);
    SetPagerEnabled(requested);
    EMailAddress = settings.GetString(pager, QStringLiteral("EMailAddress"), QString());
    UpdateEMailEnabled();

    const QString item = LoadString(IDS_ITEM_PREFERENCES);
    DefaultToDoPriority = settings.GetInt(item, QStringLiteral("DefaultToDoPriority"), 0);
    DefaultToDoRemindFlag = settings.GetInt(item, QStringLiteral("DefaultToDoRemindFlag"), 0);
    DefaultToDoRemindLead = settings.GetInt(item, QStringLiteral("DefaultToDoRemindLead"), 5);
    ToDoSound = settings.GetString(item, QStringLiteral("ToDoSound"), QStringLiteral("ToDo.WAV"));
    DefaultAppointmentRemindFlag =
        settings.GetInt(item, QStringLiteral("DefaultAppointmentRemindFlag"), 0);
    DefaultAppointmentRemindLead =
        settings.GetInt(item, QStringLiteral("DefaultAppointmentRemindLead"), 15);
    AppointmentSound =
        settings.GetString(item, QStringLiteral("AppointmentSound"), QStringLiteral("Appoint.WAV"));
    DefaultTaskRemindFlag = settings.GetInt(item, QStringLiteral("DefaultTaskRemindFlag"), 0);
    DefaultTaskRemindLead = settings.GetInt(item, QStringLiteral("DefaultTaskRemindLead"), 15);
    ApplicationSound =
        settings.GetString(item, QStringLiteral("ApplicationSound"), QStringLiteral("Task.WAV"));
    DefaultReminderRemindFlag =
        settings.GetInt(item, QStringLiteral("DefaultReminderRemindFlag"), 0);
    DefaultReminderRemindLead =
        settings.GetInt(item, QStringLiteral("DefaultReminderRemindLead"), 5);
    ReminderSound =
        settings.GetString(item, QStringLiteral("ReminderSound"), QStringLiteral("Reminder.WAV"));

    const QString desktop = LoadString(IDS_DESKTOP_PREFERENCES);
    // Any stored number other than 0 counts as on and is brought to 1, so Save compares like with
    // like.
    DesktopNotifications =
        settings.GetInt(desktop, QStringLiteral("Notifications"), 1) != 0 ? 1 : 0;
    EscalateByPage = settings.GetInt(desktop, QStringLiteral("EscalateByPage"), 0) != 0 ? 1 : 0;
    EscalateByMail = settings.GetInt(desktop, QStringLiteral("EscalateByMail"), 0) != 0 ? 1 : 0;
    // An interval outside the limits is moved to the nearer limit instead of being replaced by the
    // default of 10.
    EscalateAfter = std::clamp(settings.GetInt(desktop, QStringLiteral("EscalateAfter"), 10),
                               int(kMinEscalateAfter), int(kMaxEscalateAfter));
}

// EMailEnabled is not stored, since Load derives it from the address. ReminderLimit is not written
// either, so its entry in the file stays as it is.
void CPreferences::Save(CProfileFile& settings) const {
    // Each write stands alone: one that fails does not stop the others.
    const QString general = LoadString(IDS_GENERAL_PREFERENCES);
    settings.WriteInt(general, QStringLiteral("DaysDisplayed"), DaysDisplayed);
    settings.WriteInt(general, QStringLiteral("AutoPurgeFlag"), AutoPurgeFlag);
    settings.WriteInt(general, QStringLiteral("AutoPurgeDays"), AutoPurgeDays);
    settings.WriteInt(general, QStringLiteral("BubbleDetailsFlag"), BubbleDetailsFlag);

    const QString pager = LoadString(IDS_PAGER_PREFERENCES);
    // This is the effective state, not the wish: if Load found Enabled at 1 but no access number,
    // the field is 0 and 0 is what gets written.
    settings.WriteInt(pager, QStringLiteral("Enabled"), Enabled);
    settings.WriteInt(pager, QStringLiteral("ComPort"), ComPort);
    // An old device name left in the file would come back on the next Load and take precedence
    // over the port number in SerialDevice, so an empty name removes the key.
    if (ComDevice.isEmpty())
        settings.DeleteKey(pager, QStringLiteral("ComDevice"));
    else
        settings.WriteString(pager, QStringLiteral("ComDevice"), ComDevice);
    settings.WriteInt(pager, QStringLiteral("BaudRate"), BaudRate);
    settings.WriteString(pager, QStringLiteral("ModemInit"), ModemInit);
    settings.WriteString(pager, QStringLiteral("DialPrefix"), DialPrefix);
    settings.WriteString(pager, QStringLiteral("AccessNumber"), AccessNumber);
    settings.WriteString(pager, QStringLiteral("PagerNumber"), PagerNumber);
    settings.WriteInt(pager, QStringLiteral("MaxMsgSize"), MaxMsgSize);
    settings.WriteString(pager, QStringLiteral("EMailAddress"), EMailAddress);

    const QString item = LoadString(IDS_ITEM_PREFERENCES);
    settings.WriteInt(item, QStringLiteral("DefaultToDoPriority"), DefaultToDoPriority);
    // The remind flags are reduced to 0 or 1 on the way out, because SetRemind stores whatever
    // number it is given.
    settings.WriteInt(item, QStringLiteral("DefaultToDoRemindFlag"), DefaultToDoRemindFlag ? 1 : 0);
    settings.WriteInt(item, QStringLiteral("DefaultToDoRemindLead"), DefaultToDoRemindLead);
    settings.WriteString(item, QStringLiteral("ToDoSound"), ToDoSound);
    settings.WriteInt(item, QStringLiteral("DefaultAppointmentRemindFlag"),
                      DefaultAppointmentRemindFlag ? 1 : 0);
    settings.WriteInt(item, QStringLiteral("DefaultAppointmentRemindLead"),
                      DefaultAppointmentRemindLead);
    settings.WriteString(item, QStringLiteral("AppointmentSound"), AppointmentSound);
    settings.WriteInt(item, QStringLiteral("DefaultTaskRemindFlag"), DefaultTaskRemindFlag ? 1 : 0);
    settings.WriteInt(item, QStringLiteral("DefaultTaskRemindLead"), DefaultTaskRemindLead);
    settings.WriteString(item, QStringLiteral("ApplicationSound"), ApplicationSound);
    settings.WriteInt(item, QStringLiteral("DefaultReminderRemindFlag"),
                      DefaultReminderRemindFlag ? 1 : 0);
    settings.WriteInt(item, QStringLiteral("DefaultReminderRemindLead"), DefaultReminderRemindLead);
    settings.WriteString(item, QStringLiteral("ReminderSound"), ReminderSound);

    // The last argument repeats the default used in Load (1, 0, 0 and 10); change the two
    // together, or a value equal to the old default is lost.
    WriteDesktopInt(settings, QStringLiteral("Notifications"), DesktopNotifications ? 1 : 0, 1);
    WriteDesktopInt(settings, QStringLiteral("EscalateByPage"), EscalateByPage ? 1 : 0, 0);
    WriteDesktopInt(settings, QStringLiteral("EscalateByMail"), EscalateByMail ? 1 : 0, 0);
    WriteDesktopInt(settings, QStringLiteral("EscalateAfter"), EscalateAfter, 10);
}

// Without an application object there is no settings file to read, and the fields keep their
// present values.
void CPreferences::Load() {
    if (CToDoApp::Instance())
        Load(TheApp().Settings());
}

void CPreferences::Save() const {
    if (CToDoApp::Instance())
        Save(TheApp().Settings());
}

// The test for the application comes first, so the answer is false without one and the user
// interface is not touched.
bool CPreferences::EditPreferences() {
    return CToDoApp::Instance() && TheApp().UserInterface().EditPreferences();
}

// A wish to switch on is granted only with a port, an access number and a pager number. The result
// is not recomputed when one of these changes later, so call this after setting them.
void CPreferences::SetPagerEnabled(int requested) {
    Enabled = (requested != 0 && ComPort != 0 && !AccessNumber.isEmpty() && !PagerNumber.isEmpty())
                  ? 1
                  : 0;
}

void CPreferences::UpdateEMailEnabled() {
    EMailEnabled = EMailAddress.isEmpty() ? 0 : 1;
}

// Stores the address alone; EMailEnabled keeps its former value until UpdateEMailEnabled is
// called.
void CPreferences::SetEMailAddress(const QString& address) {
    EMailAddress = address;
}

// Port 0 or below means no device, even if a name is still held. Otherwise the explicit name wins,
// and without one the port number is turned back into a path, the reverse of NamedPort: port 4
// gives "/dev/ttyS3".
QString CPreferences::SerialDevice() const {
    if (ComPort <= 0)
        return {};
    if (!ComDevice.isEmpty())
        return ComDevice;
    return QString(kPortDevicePrefix) + QString::number(ComPort - 1);
}

void CPreferences::SetSerialDevice(const QString& device) {
    if (device.isEmpty()) {
        ComPort = 0;
        ComDevice.clear();
    } else if (const int port = NamedPort(device)) {
        ComPort = port;
        // Cleared because SerialDevice would otherwise prefer the old name to the new port.
        ComDevice.clear();
    } else {
        // A device outside the named ports still needs a port number other than 0, since
        // SerialDevice and SetPagerEnabled read 0 as no port. "/dev/ttyUSB0" turns port 0 into 1,
        // but leaves port 3 at 3.
        if (ComPort == 0)
            ComPort = 1;
        ComDevice = device;
    }
}

int CPreferences::RemindFlag(unsigned kind) const {
    const KindGroup* group = Group(kind);
    // The arrow binds tighter than the member access, so this reads the field of this object that
    // the table entry points at. An unknown kind answers 0, the same as a reminder that is off.
    return group ? this->*group->flag : 0;
}

int CPreferences::RemindLead(unsigned kind) const {
    const KindGroup* group = Group(kind);
    return group ? this->*group->lead : 0;
}

QString CPreferences::Sound(unsigned kind) const {
    const KindGroup* group = Group(kind);
    // An unknown kind gives an empty name.
    return group ? this->*group->sound : QString();
}

void CPreferences::SetRemind(unsigned kind, int flag, int lead) {
    // An unknown kind is ignored, and flag and lead are stored without a range check.
    if (const KindGroup* group = Group(kind)) {
        this->*group->flag = flag;
        this->*group->lead = lead;
    }
}

void CPreferences::SetSound(unsigned kind, const QString& sound) {
    // Only the field in memory changes; the name reaches the file with the next Save.
    if (const KindGroup* group = Group(kind))
        this->*group->sound = sound;
}
