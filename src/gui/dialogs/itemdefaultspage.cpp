/*
 * Edits the defaults for new items of one kind, the kind being fixed when the page is created. The
 * constructor builds the same controls for all kinds, then picks the unit text and hides the
 * priority where it does not apply. OnInitPage fills the controls from the preferences of that
 * kind, and OnOK gathers them for ApplyItemDefaultsPage. The sound buttons work on the text now in
 * the field, so a sound can be heard before it is stored.
 */
#include "dialogs/itemdefaultspage.h"

#include "app/soundfile.h"
#include "app/soundplayer.h"
#include "app/todoapp.h"
#include "dialogs/edititempage.h"
#include "dialogs/edititempage_p.h"
#include "dialogs/filterfiledialog.h"
#include "model/todoitem.h"
#include "resources/stringtable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>

using namespace PreferencesEdit;
using namespace EditItemPages;

namespace {

constexpr unsigned IDS_SOUND_FILTER = 35101;

// The name serves only as the accessible name; the picture comes from the widget style's standard
// icons.
QToolButton* ImageButton(int id, const char* name, QStyle::StandardPixmap image) {
    auto* b = Control(new QToolButton, id);
    b->setAccessibleName(QString::fromLatin1(name));
    b->setIcon(b->style()->standardIcon(image));
    b->setIconSize(QSize(16, 16));
    b->setFixedSize(24, 24);
    return b;
}

} // namespace

// The kind is also added to the second base class argument, so kind 1 passes 35201.
CItemDefaultsPage::CItemDefaultsPage(unsigned kind)
    : CPreferencesPage(141, 35200 + kind), m_kind(kind),
      m_remind(Control(new QCheckBox(tr("R&emind")), 1720)), m_lead(NumberEdit(1721, 3)),
      m_leadArrows(new CSpinArrows(1722)), m_unit(Control(new QLabel, 1723)),
      m_priorityLabel(Control(new QLabel(tr("&Priority:")), 1701)),
      m_priority(ListBox(1702, ListEntries(IDS_PRIORITIES))), m_sound(Control(new QLineEdit, 1711)),
      m_browse(Control(new QToolButton, 1712)),
      m_play(ImageButton(1713, "PLAYSND", QStyle::SP_MediaPlay)),
      m_stop(ImageButton(1714, "STOPSND", QStyle::SP_MediaStop)) {
    m_browse->setText(QStringLiteral("..."));
    m_play->setToolTip(tr("Play the sound"));
    m_stop->setToolTip(tr("Stop the sound"));
    m_play->setAccessibleDescription(m_play->toolTip());
    m_stop->setAccessibleDescription(m_stop->toolTip());
    m_browse->setToolTip(tr("Choose a sound file"));
    const bool inDays = kind == ITEM_TODO || kind == ITEM_REMINDER;
    m_unit->setText(LoadString(inDays ? IDS_DAYS : IDS_MINUTES) + LoadString(IDS_BEFOREHAND));
    setupLayout();
    BindNumber(m_lead, m_leadArrows, kRemindLead);
    connect(m_browse, &QToolButton::clicked, this, &CItemDefaultsPage::OnBrowse);
    // An empty field plays nothing.
    connect(m_play, &QToolButton::clicked, this, [this] {
        if (!m_sound->text().isEmpty())
            CSoundPlayer::Play(m_sound->text());
    });
    connect(m_stop, &QToolButton::clicked, this, [] { CSoundPlayer::Stop(); });
}

void CItemDefaultsPage::setupLayout() {
    auto* layout = new QGridLayout(this);
    auto* remindRow = new QHBoxLayout;
    remindRow->addWidget(m_remind);
    remindRow->addWidget(m_lead);
    remindRow->addWidget(m_leadArrows);
    remindRow->addWidget(m_unit);
    remindRow->addStretch();
    // The reminder row spans both columns, so its width does not push the sound fields to the
    // right.
    layout->addLayout(remindRow, 0, 0, 1, 2);

    m_priorityLabel->setBuddy(m_priority);
    layout->addWidget(m_priorityLabel, 1, 0);
    layout->addWidget(m_priority, 1, 1, Qt::AlignLeft);
    // Label and list are hidden together for the other kinds; they still exist, so the accessors
    // and OnOK can use them.
    const bool todo = m_kind == ITEM_TODO;
    m_priorityLabel->setVisible(todo);
    Show(m_priority, todo);

    auto* soundLabel = Control(new QLabel(tr("Reminder &Sound:")), 1710);
    soundLabel->setBuddy(m_sound);
    layout->addWidget(soundLabel, 2, 0);
    auto* soundRow = new QHBoxLayout;
    soundRow->addWidget(m_sound, 1);
    soundRow->addWidget(m_browse);
    soundRow->addWidget(m_play);
    soundRow->addWidget(m_stop);
    layout->addLayout(soundRow, 2, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(3, 1);
}

void CItemDefaultsPage::OnInitPage() {
    const CPreferences& prefs = TheApp().Preferences();
    // An index outside the list leaves the combo box at -1, which OnOK recognises and answers by
    // keeping the stored priority.
    if (m_kind == ITEM_TODO)
        m_priority->setCurrentIndex(prefs.DefaultToDoPriority);
    m_remind->setChecked(prefs.RemindFlag(m_kind) != 0);
    m_lead->setText(QString::number(prefs.RemindLead(m_kind)));
    m_sound->setText(prefs.Sound(m_kind));
}

// Tries four places in order: the folder of the sound file if it is found, the text itself if it
// is an absolute folder, the user's own sound folder, and at last the home folder. If
// FindSoundFile gives /a/b/bell.wav, the result is /a/b.
QString CItemDefaultsPage::BrowseFolder(const QString& sound) {
    if (const QString found = FindSoundFile(sound); !found.isEmpty())
        return QFileInfo(found).absolutePath();
    // A relative folder name is passed over, since it would depend on the current directory of the
    // process.
    if (!sound.isEmpty() && QFileInfo(sound).isAbsolute() && QFileInfo(sound).isDir())
        return sound;
    const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QStringLiteral("/kalvory/sounds");
    // The own folder is not created here; it counts only if it already exists.
    return QFileInfo(own).isDir() ? own : QDir::homePath();
}

void CItemDefaultsPage::OnBrowse() {
    QFileDialog dlg(this);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilters(CFilterFileDialog::NameFilters(LoadString(IDS_SOUND_FILTER)));
    dlg.setDirectory(BrowseFolder(m_sound->text()));
    // Cancelling leaves the field as it was. The list is checked too, because constFirst must not
    // be called on an empty list. The choice only changes the field and reaches the preferences in
    // OnOK.
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
        m_sound->setText(dlg.selectedFiles().constFirst());
}

void CItemDefaultsPage::OnOK() {
    ItemDefaultsFields fields;
    fields.kind = m_kind;
    // A stored priority the list does not offer stays as it is.
    fields.priority = m_priority->currentIndex() >= 0 ? m_priority->currentIndex()
                                                      : TheApp().Preferences().DefaultToDoPriority;
    fields.remind = m_remind->isChecked();
    // The lead goes on as typed text, without conversion here.
    fields.lead = m_lead->text();
    fields.sound = m_sound->text();
    ApplyItemDefaultsPage(TheApp().Preferences(), fields);
}
