#include "dialogs/edititemsheet.h"

#include "app/todoapp.h"
#include "app/userinterface.h"
#include "document/tododoc.h"
#include "model/intlsettings.h"
#include "model/itemeditrules.h"
#include "model/todoitem.h"
#include "resources/stringtable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ItemEdit;

namespace {

enum : unsigned {
    IDS_PROGRAM_FILTER = 35100,
    IDS_PRIORITIES = 35004,
    IDS_ORDINALS = 35005,
    IDS_NO_SET_DATE = 35150,
    IDS_INVALID_DATE = 35151,
    IDS_RECURRING_ITEM = 35152,
    IDS_DESCRIPTION = 35153,
    IDS_COMMAND_LINE = 35154,
    IDS_MINUTES = 35155,
    IDS_DAYS = 35156,
    IDS_BEFOREHAND = 35157,
    IDS_PAST_DATE = 62222,
    IDS_OUT_OF_RANGE = 62250,
};

CIntlSettings& Intl() {
    return TheApp().Intl();
}

// Ids, captions and simple controls.
template <class W> W* Control(W* w, int id) {
    SetControlId(w, id);
    return w;
}

QLineEdit* NumberEdit(int id, int width = 3) {
    auto* e = Control(new QLineEdit, id);
    e->setMaxLength(width);
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (width + 3));
    return e;
}

// Entries 1.. of a comma list string.
QStringList ListEntries(unsigned id) {
    QStringList entries = LoadStringList(id);
    if (!entries.isEmpty())
        entries.removeFirst();
    return entries;
}

QComboBox* ListBox(int id, const QStringList& entries) {
    auto* box = Control(new QComboBox, id);
    box->addItems(entries);
    return box;
}

QStringList WeekdayNames() {
    QStringList names;
    for (int i = 1; i <= 7; ++i)
        names.append(Intl().GetDayName(i));
    return names;
}

QStringList MonthNames() {
    QStringList names;
    for (int i = 1; i <= 12; ++i)
        names.append(Intl().GetMonthName(i));
    return names;
}

// Hidden means disabled and invisible; shown means enabled and visible.
void Show(QWidget* w, bool shown) {
    w->setVisible(shown);
    w->setEnabled(shown);
}

QToolButton* CalendarButton(int id) {
    auto* b = Control(new QToolButton, id);
    b->setText(QStringLiteral("..."));
    b->setAccessibleName(QStringLiteral("CALEND"));
    return b;
}

} // namespace

// ---- CSpinArrows ----

CSpinArrows::CSpinArrows(int id, QWidget* parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this)) {
    SetControlId(this, id);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* b : {m_up, m_down}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setFixedSize(16, 11);
        layout->addWidget(b);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    connect(m_up, &QToolButton::clicked, this, [this] { emit stepped(true); });
    connect(m_down, &QToolButton::clicked, this, [this] { emit stepped(false); });
}

// ---- CEditItemPage ----

CEditItemPage::CEditItemPage(CEditItemSheet& sheet, unsigned templateId)
    : CPropertyPageBase(templateId), m_sheet(sheet) {}

void CEditItemPage::Activate() {
    if (!m_shown) {
        m_shown = true;
        OnInitPage();
    }
    OnSetActive();
}

// ---- CItemPage ----

CItemPage::CItemPage(CEditItemSheet& sheet) : CEditItemPage(sheet, 115) {
    setupControls();
}

void CItemPage::setupControls() {
    auto* layout = new QGridLayout(this);

    auto* kindBox = new QGroupBox;
    auto* kindLayout = new QVBoxLayout(kindBox);
    m_kinds = new QButtonGroup(this);
    const QString kindNames[] = {tr("&ToDo Item"), tr("&Appointment"), tr("App&lication"),
                                 tr("&Reminder")};
    for (int kind = 0; kind < 4; ++kind) {
        auto* radio = Control(new QRadioButton(kindNames[kind]), 1101 + kind);
        m_kinds->addButton(radio, kind);
        kindLayout->addWidget(radio);
    }
    layout->addWidget(kindBox, 0, 0, 4, 1);

    m_dateLabel = Control(new QLabel(tr("&Date:")), 1111);
    m_date = Control(new QLineEdit, 1112);
    m_dateLabel->setBuddy(m_date);
    m_dateArrows = new CSpinArrows(1113);
    m_calendar = CalendarButton(1114);
    m_dayName = Control(new QLabel, 1116);
    m_dateText = Control(new QLabel(tr("date not set")), 1117);
    m_pattern = Control(new QLabel, 1118);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(m_dateLabel);
    dateRow->addWidget(m_date);
    dateRow->addWidget(m_dateArrows);
    dateRow->addWidget(m_calendar);
    auto* dateTexts = new QVBoxLayout;
    dateTexts->addWidget(m_dayName);
    dateTexts->addWidget(m_dateText);
    dateRow->addLayout(dateTexts);
    layout->addLayout(dateRow, 0, 1);
    layout->addWidget(m_pattern, 1, 1);

    auto timeRow = [](const QString& label, int firstId, QLineEdit*& hours, QLineEdit*& minutes,
                      CSpinArrows*& arrows) {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* caption = Control(new QLabel(label), firstId);
        hours = NumberEdit(firstId + 1, 2);
        minutes = NumberEdit(firstId + 3, 2);
        caption->setBuddy(hours);
        arrows = new CSpinArrows(firstId + 4);
        h->addWidget(caption);
        h->addWidget(hours);
        h->addWidget(Control(new QLabel(QStringLiteral(":")), firstId + 2));
        h->addWidget(minutes);
        h->addWidget(arrows);
        h->addStretch();
        return row;
    };
    m_startRow = timeRow(tr("&Start:"), 1151, m_startH, m_startM, m_startArrows);
    m_endRow = timeRow(tr("&End:"), 1171, m_endH, m_endM, m_endArrows);
    m_durRow = timeRow(tr("D&uration:"), 1161, m_durH, m_durM, m_durArrows);
    layout->addWidget(m_startRow, 2, 1);
    layout->addWidget(m_endRow, 3, 1);
    layout->addWidget(m_durRow, 4, 1);

    m_priorityRow = new QWidget;
    auto* priorityLayout = new QHBoxLayout(m_priorityRow);
    priorityLayout->setContentsMargins(0, 0, 0, 0);
    auto* priorityLabel = Control(new QLabel(tr("&Priority:")), 1141);
    m_priority = ListBox(1142, ListEntries(IDS_PRIORITIES));
    priorityLabel->setBuddy(m_priority);
    priorityLayout->addWidget(priorityLabel);
    priorityLayout->addWidget(m_priority);
    priorityLayout->addStretch();
    layout->addWidget(m_priorityRow, 5, 1);

    m_descriptionLabel = Control(new QLabel(LoadString(IDS_DESCRIPTION)), 1131);
    m_description = Control(new QLineEdit, 1132);
    m_descriptionLabel->setBuddy(m_description);
    m_browse = Control(new QPushButton(tr("&Browse...")), 1191);
    layout->addWidget(m_descriptionLabel, 6, 0);
    auto* descriptionRow = new QHBoxLayout;
    descriptionRow->addWidget(m_description);
    descriptionRow->addWidget(m_browse);
    layout->addLayout(descriptionRow, 6, 1);
    layout->setRowStretch(7, 1);

    for (QLineEdit* e : {m_date, m_startH, m_startM, m_endH, m_endM, m_durH, m_durM})
        e->installEventFilter(this);

    connect(m_kinds, &QButtonGroup::idClicked, this, [this](int kind) { OnKindChange(kind); });
    connect(m_description, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_hasDescription = !text.isEmpty();
        UpdateOkButton();
    });
    connect(m_dateArrows, &CSpinArrows::stepped, this, [this](bool up) { OnDateArrows(up); });
    connect(m_calendar, &QToolButton::clicked, this, [this] { OnCalendar(); });
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_startArrows, &CSpinArrows::stepped, this, [this](bool up) {
        StepTimeRow(m_startH, m_startM, up, true);
        UpdateEnd();
    });
    connect(m_endArrows, &CSpinArrows::stepped, this, [this](bool up) {
        StepTimeRow(m_endH, m_endM, up, true);
        UpdateDuration();
    });
    connect(m_durArrows, &CSpinArrows::stepped, this, [this](bool up) {
        StepTimeRow(m_durH, m_durM, up, false);
        UpdateEnd();
    });
}

QRadioButton* CItemPage::KindButton(int kind) const {
    return qobject_cast<QRadioButton*>(m_kinds->button(kind));
}

void CItemPage::OnInitPage() {
    CToDoItem& copy = m_sheet.Copy();
    if (QAbstractButton* b = m_kinds->button(copy.m_wType))
        b->setChecked(true);
    m_priority->setCurrentIndex(copy.m_wPriority < m_priority->count() ? copy.m_wPriority : 0);

    if (copy.m_wType == ITEM_TODO && copy.IsUndated()) {
        copy.m_DueDate = CTimeStamp(0);
        m_date->clear();
        m_dayName->clear();
        m_dateText->setText(LoadString(IDS_NO_SET_DATE));
        m_dateValid = true;
    } else if (copy.m_DueDate > CTimeStamp(0)) {
        ShowDueDate(copy.m_DueDate);
        m_dateValid = true;
    } else {
        m_dateValid = false;
    }

    const CTimeInterval start = copy.m_DueTime;
    m_startH->setText(TwoDigits(unsigned(start.GetHours())));
    m_startM->setText(TwoDigits(unsigned(start.GetMinutes())));
    const CTimeInterval end = EndOf(start, copy.m_Duration);
    m_endH->setText(TwoDigits(unsigned(end.GetHours())));
    m_endM->setText(TwoDigits(unsigned(end.GetMinutes())));
    m_durH->setText(TwoDigits(unsigned(copy.m_Duration.GetHours())));
    m_durM->setText(TwoDigits(unsigned(copy.m_Duration.GetMinutes())));

    m_description->setText(copy.m_szDescription);
    m_hasDescription = !copy.m_szDescription.isEmpty();
    m_pattern->setText(Intl().GetDatePattern());
    OnKindChange(copy.m_wType);
}

void CItemPage::ShowDueDate(CTimeStamp date) {
    m_date->setText(Intl().FormatShortDate(date));
    m_dayName->setText(Intl().FormatDayName(date));
    m_dateText->setText(Intl().FormatLongDate(date));
}

void CItemPage::OnSetActive() {
    CToDoItem& copy = m_sheet.Copy();
    if (copy.m_wType == ITEM_TODO && copy.m_DueDate == CTimeStamp(0)) {
        m_date->clear();
        m_dayName->clear();
        m_dateText->setText(LoadString(IDS_NO_SET_DATE));
    } else {
        ShowDueDate(copy.m_DueDate);
    }
    ReadDateField();
    UpdateOkButton();
}

void CItemPage::OnKillActive() {
    ReadDateField();
}

void CItemPage::OnKindChange(int kind) {
    if (kind < 0 || kind > 3)
        return;
    m_sheet.Copy().m_wType = static_cast<uint16_t>(kind);
    const bool withStart = kind == ITEM_APPOINTMENT || kind == ITEM_APPLICATION;
    Show(m_startRow, withStart);
    Show(m_endRow, kind == ITEM_APPOINTMENT);
    Show(m_durRow, kind == ITEM_APPOINTMENT);
    Show(m_browse, kind == ITEM_APPLICATION);
    Show(m_priorityRow, kind == ITEM_TODO);
    m_descriptionLabel->setText(
        LoadString(kind == ITEM_APPLICATION ? IDS_COMMAND_LINE : IDS_DESCRIPTION));
    ReadDateField();
    UpdateOkButton();
}

void CItemPage::ReadDateField() {
    CToDoItem& copy = m_sheet.Copy();
    const DateState state = ReadDate(copy, m_date->text(), Intl());
    m_dateValid = IsValid(state);
    const bool dateControls = state != DateState::Recurring;
    switch (state) {
    case DateState::Undated:
        m_dayName->clear();
        m_date->clear();
        m_dateText->setText(LoadString(IDS_NO_SET_DATE));
        m_calendar->setEnabled(true);
        return;
    case DateState::Recurring:
        m_date->clear();
        m_dayName->clear();
        m_dateText->setText(LoadString(IDS_RECURRING_ITEM));
        break;
    case DateState::Dated:
        ShowDueDate(copy.m_DueDate);
        break;
    case DateState::Invalid:
        TheApp().UserInterface().Beep();
        m_dayName->clear();
        m_dateText->setText(LoadString(IDS_INVALID_DATE));
        return;
    }
    for (QWidget* w : {static_cast<QWidget*>(m_dateLabel), static_cast<QWidget*>(m_date),
                       static_cast<QWidget*>(m_dateArrows), static_cast<QWidget*>(m_calendar),
                       static_cast<QWidget*>(m_pattern)})
        w->setEnabled(dateControls);
}

void CItemPage::UpdateOkButton() {
    if (QPushButton* ok = m_sheet.OkButton())
        ok->setEnabled(m_hasDescription && m_dateValid);
}

CTimeInterval CItemPage::FieldTime(const QLineEdit* hours, const QLineEdit* minutes) const {
    return CTimeInterval(0, int(ReadNumber(hours->text())), int(ReadNumber(minutes->text())), 0);
}

CTimeInterval CItemPage::EnteredStart() const {
    return FieldTime(m_startH, m_startM);
}

void CItemPage::UpdateEnd() {
    const CTimeInterval end = EndOf(EnteredStart(), FieldTime(m_durH, m_durM));
    m_endH->setText(TwoDigits(unsigned(end.GetHours())));
    m_endM->setText(TwoDigits(unsigned(end.GetMinutes())));
}

void CItemPage::UpdateDuration() {
    const CTimeInterval duration = DurationOf(EnteredStart(), FieldTime(m_endH, m_endM));
    m_durH->setText(TwoDigits(unsigned(duration.GetTotalHours())));
    m_durM->setText(TwoDigits(unsigned(duration.GetMinutes())));
}

void CItemPage::StepTimeRow(QLineEdit* hoursField, QLineEdit* minutesField, bool up,
                            bool wrapHours) {
    unsigned hours = ReadNumber(hoursField->text());
    unsigned minutes = ReadNumber(minutesField->text());
    const bool onHours = hoursField->hasFocus();
    StepTime(hours, minutes, onHours, up, wrapHours);
    hoursField->setText(TwoDigits(hours));
    minutesField->setText(TwoDigits(minutes));
    if (!onHours) {
        minutesField->setFocus(Qt::TabFocusReason);
        minutesField->selectAll();
    }
}

void CItemPage::OnDateArrows(bool up) {
    const CToDoItem& copy = m_sheet.Copy();
    if (copy.m_fRecurring || copy.m_DueDate == CTimeStamp(0))
        return;
    const CTimeStamp date = Intl().ParseDate(m_date->text());
    m_date->setText(Intl().FormatShortDate(StepDate(date, up)));
    ReadDateField();
    UpdateOkButton();
    m_date->setFocus(Qt::TabFocusReason);
    m_date->selectAll();
}

void CItemPage::OnCalendar() {
    CTimeStamp day = Intl().ParseDate(m_date->text());
    if (day <= CTimeStamp(0))
        day = CTimeStamp(0);
    if (!TheApp().UserInterface().RunCalendarDialog(m_sheet.List(), day))
        return;
    m_date->setText(Intl().FormatShortDate(day));
    ReadDateField();
    UpdateOkButton();
}

void CItemPage::OnBrowse() {
    const QString typed = m_description->text().trimmed();
    if (!typed.isEmpty()) {
        const QString absolute = QFileInfo(typed).absoluteFilePath();
        if (QFileInfo(absolute).isDir())
            QDir::setCurrent(absolute);
    }
    QStringList filters;
    const QStringList parts = LoadString(IDS_PROGRAM_FILTER).split(u'|');
    for (int i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].isEmpty())
            filters.append(parts[i] + QStringLiteral(" (") +
                           QString(parts[i + 1]).replace(u';', u' ') + u')');
    QFileDialog dlg(this);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setOption(QFileDialog::ReadOnly, false);
    dlg.setNameFilters(filters);
    dlg.setDirectory(QDir::currentPath());
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
        m_description->setText(QDir::toNativeSeparators(dlg.selectedFiles().constFirst()));
}

bool CItemPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_date) {
            ReadDateField();
            UpdateOkButton();
        } else if (watched == m_startH || watched == m_startM || watched == m_durH ||
                   watched == m_durM) {
            UpdateEnd();
        } else if (watched == m_endH || watched == m_endM) {
            UpdateDuration();
        }
    }
    return CEditItemPage::eventFilter(watched, event);
}

void CItemPage::OnOK() {
    ReadDateField();
    ItemFields fields;
    fields.kind = static_cast<uint16_t>(std::max(0, m_kinds->checkedId()));
    fields.start = EnteredStart();
    fields.duration = FieldTime(m_durH, m_durM);
    fields.description = m_description->text();
    fields.priority = static_cast<uint16_t>(std::max(0, m_priority->currentIndex()));
    m_dateChanged = ApplyItemPage(m_sheet.Item(), m_sheet.Copy(), fields);
}

// ---- CNotesEdit ----

void CNotesEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (QDialog* sheet = qobject_cast<QDialog*>(window()))
            QMetaObject::invokeMethod(sheet, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// ---- CDetailsPage ----

CDetailsPage::CDetailsPage(CEditItemSheet& sheet)
    : CEditItemPage(sheet, 116), m_notes(Control(new CNotesEdit, 1202)),
      m_keywords(Control(new QListWidget, 1210)) {
    auto* layout = new QGridLayout(this);
    auto* notesLabel = new QLabel(tr("&Notes:"));
    notesLabel->setBuddy(m_notes);
    auto* keywordsLabel = new QLabel(tr("&Keywords"));
    keywordsLabel->setBuddy(m_keywords);
    layout->addWidget(notesLabel, 0, 0);
    layout->addWidget(m_notes, 1, 0);
    layout->addWidget(keywordsLabel, 0, 1);
    layout->addWidget(m_keywords, 1, 1);
    m_notes->setTabChangesFocus(true);
}

void CDetailsPage::OnInitPage() {
    const CToDoItem& copy = m_sheet.Copy();
    m_notes->setPlainText(copy.m_szDetails);
    QStringList offered;
    for (const QString& keyword : TheApp().m_Keywords)
        if (!keyword.isEmpty())
            offered.append(keyword);
    offered.sort(Qt::CaseInsensitive);
    const QStringList checked = CheckedKeywords(offered, copy.m_Keywords);
    for (const QString& keyword : offered) {
        auto* entry = new QListWidgetItem(keyword, m_keywords);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(checked.contains(keyword) ? Qt::Checked : Qt::Unchecked);
    }
}

void CDetailsPage::OnOK() {
    CToDoItem& item = m_sheet.Item();
    item.m_szDetails = m_notes->toPlainText();
    item.m_Keywords.clear();
    for (int row = 0; row < m_keywords->count(); ++row) {
        const QListWidgetItem* entry = m_keywords->item(row);
        if (entry->checkState() == Qt::Checked && !entry->text().isEmpty())
            item.m_Keywords.append(entry->text());
    }
}

// ---- CRemindPage ----

CRemindPage::CRemindPage(CEditItemSheet& sheet)
    : CEditItemPage(sheet, 117), m_remind(Control(new QCheckBox(tr("Popup &Reminder")), 1250)),
      m_lead(NumberEdit(1251, 3)), m_leadArrows(new CSpinArrows(1252)),
      m_unit(Control(new QLabel, 1253)),
      m_byPage(Control(new QCheckBox(tr("Send to &Pager")), 1254)),
      m_defaultPager(Control(new QCheckBox(tr("&Default or:")), 1255)),
      m_pagerId(Control(new QLineEdit, 1257)) {
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_remind, 0, 0, 1, 3);
    auto* leadRow = new QHBoxLayout;
    leadRow->addWidget(m_lead);
    leadRow->addWidget(m_leadArrows);
    leadRow->addWidget(m_unit);
    leadRow->addStretch();
    layout->addLayout(leadRow, 1, 0, 1, 3);
    layout->addWidget(m_byPage, 2, 0, 1, 3);
    layout->addWidget(m_defaultPager, 3, 0);
    auto* idLabel = new QLabel(tr("Pager &ID:"));
    idLabel->setBuddy(m_pagerId);
    layout->addWidget(idLabel, 3, 1);
    layout->addWidget(m_pagerId, 3, 2);
    layout->setRowStretch(4, 1);

    for (QCheckBox* box : {m_remind, m_byPage, m_defaultPager})
        connect(box, &QCheckBox::clicked, this, [this] { UpdateEnabling(); });
    m_lead->installEventFilter(this);
    connect(m_leadArrows, &CSpinArrows::stepped, this, [this](bool up) {
        unsigned lead = ClampLead(m_lead->text());
        if (up && lead < 365)
            ++lead;
        else if (!up && lead > 0)
            --lead;
        m_lead->setText(QString::number(lead));
        m_lead->setFocus(Qt::TabFocusReason);
        m_lead->selectAll();
    });
}

void CRemindPage::OnInitPage() {
    CToDoItem& copy = m_sheet.Copy();
    unsigned lead = 0;
    m_remind->setChecked(copy.GetReminder(lead) != 0);
    m_lead->setText(QString::number(lead));
    m_byPage->setChecked(copy.m_fRemindByPage != 0);
    m_pagerId->setText(copy.m_szPagerID);
}

void CRemindPage::OnSetActive() {
    m_defaultPager->setChecked(m_pagerId->text().isEmpty());
    const uint16_t kind = m_sheet.Copy().m_wType;
    const bool inDays = kind == ITEM_TODO || kind == ITEM_REMINDER;
    m_unit->setText(LoadString(inDays ? IDS_DAYS : IDS_MINUTES) + LoadString(IDS_BEFOREHAND));
    UpdateEnabling();
}

void CRemindPage::UpdateEnabling() {
    const bool remind = m_remind->isChecked();
    m_lead->setEnabled(remind);
    m_leadArrows->setEnabled(remind);
    m_byPage->setEnabled(remind && TheApp().Preferences().Enabled != 0);
    m_defaultPager->setEnabled(m_byPage->isEnabled() && m_byPage->isChecked());
    m_pagerId->setEnabled(m_defaultPager->isEnabled() && !m_defaultPager->isChecked());
}

bool CRemindPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_lead && event->type() == QEvent::FocusOut)
        m_lead->setText(QString::number(ClampLead(m_lead->text())));
    return CEditItemPage::eventFilter(watched, event);
}

void CRemindPage::OnOK() {
    RemindFields fields;
    fields.remind = m_remind->isChecked();
    fields.lead = ClampLead(m_lead->text());
    fields.byPage = m_byPage->isChecked();
    fields.defaultPager = m_defaultPager->isChecked();
    fields.pagerId = m_pagerId->text();
    ApplyRemindPage(m_sheet.Item(), fields);
}

// ---- CRecurringPage ----

CRecurringPage::CRecurringPage(CEditItemSheet& sheet)
    : CEditItemPage(sheet, 118), m_frequency(new QButtonGroup(this)) {
    auto* layout = new QHBoxLayout(this);
    auto* occurs = new QGroupBox(tr("This occurs"));
    auto* occursLayout = new QVBoxLayout(occurs);
    const QString names[] = {tr("&Once"), tr("&Daily"), tr("&Weekly"), tr("&Monthly"),
                             tr("&Yearly")};
    for (int f = 0; f < 5; ++f) {
        auto* radio = Control(new QRadioButton(names[f]), 1302 + f);
        m_frequency->addButton(radio, f);
        occursLayout->addWidget(radio);
    }
    occursLayout->addStretch();
    layout->addWidget(occurs);

    auto* right = new QVBoxLayout;
    layout->addLayout(right, 1);
    m_noSetDate = Control(new QCheckBox(tr("No Set Date")), 1311);
    right->addWidget(m_noSetDate);

    CSpinArrows* arrows = nullptr;
    // Daily
    m_daily = new QWidget;
    {
        auto* h = new QHBoxLayout(m_daily);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(Control(new QLabel(tr("Every")), 1321));
        m_dailyCount = AddNumber(m_daily, 1322, 1323, MaxDays, &arrows);
        h->addWidget(m_dailyCount);
        h->addWidget(arrows);
        h->addWidget(Control(new QLabel(tr("day(s)")), 1324));
        h->addStretch();
    }
    right->addWidget(m_daily);
    // Weekly
    m_weekly = new QWidget;
    {
        auto* g = new QGridLayout(m_weekly);
        g->setContentsMargins(0, 0, 0, 0);
        auto* h = new QHBoxLayout;
        h->addWidget(Control(new QLabel(tr("Every")), 1331));
        m_weeklyCount = AddNumber(m_weekly, 1332, 1333, MaxWeeks, &arrows);
        h->addWidget(m_weeklyCount);
        h->addWidget(arrows);
        h->addWidget(Control(new QLabel(tr("week(s) on")), 1334));
        h->addStretch();
        g->addLayout(h, 0, 0, 1, 7);
        const QStringList days = WeekdayNames();
        for (int d = 0; d < 7; ++d) {
            m_weekdays[d] = Control(new QCheckBox(days.value(d)), 1336 + d);
            g->addWidget(m_weekdays[d], 1 + d / 4, d % 4);
        }
    }
    right->addWidget(m_weekly);
    // Monthly
    m_monthly = new QWidget;
    {
        auto* g = new QGridLayout(m_monthly);
        g->setContentsMargins(0, 0, 0, 0);
        auto* group = new QButtonGroup(m_monthly);
        m_monthlyOnDay = Control(new QRadioButton(tr("On day")), 1351);
        m_monthlyOnThe = Control(new QRadioButton(tr("On the")), 1352);
        group->addButton(m_monthlyOnDay);
        group->addButton(m_monthlyOnThe);
        auto* first = new QHBoxLayout;
        first->addWidget(m_monthlyOnDay);
        m_monthlyDay = AddNumber(m_monthly, 1353, 1354, MaxDayOfMonth, &arrows);
        first->addWidget(m_monthlyDay);
        first->addWidget(arrows);
        first->addWidget(Control(new QLabel(tr("of every")), 1355));
        m_monthlyMonths1 = AddNumber(m_monthly, 1356, 1357, MaxMonths, &arrows);
        first->addWidget(m_monthlyMonths1);
        first->addWidget(arrows);
        first->addWidget(Control(new QLabel(tr("month(s)")), 1358));
        first->addStretch();
        g->addLayout(first, 0, 0);
        auto* second = new QHBoxLayout;
        second->addWidget(m_monthlyOnThe);
        m_monthlyOrdinal = ListBox(1361, ListEntries(IDS_ORDINALS));
        m_monthlyWeekday = ListBox(1362, WeekdayNames());
        second->addWidget(m_monthlyOrdinal);
        second->addWidget(m_monthlyWeekday);
        second->addWidget(Control(new QLabel(tr("of every")), 1363));
        m_monthlyMonths2 = AddNumber(m_monthly, 1364, 1365, MaxMonths, &arrows);
        second->addWidget(m_monthlyMonths2);
        second->addWidget(arrows);
        second->addWidget(Control(new QLabel(tr("month(s)")), 1366));
        second->addStretch();
        g->addLayout(second, 1, 0);
    }
    right->addWidget(m_monthly);
    // Yearly
    m_yearly = new QWidget;
    {
        auto* g = new QGridLayout(m_yearly);
        g->setContentsMargins(0, 0, 0, 0);
        auto* group = new QButtonGroup(m_yearly);
        m_yearlyOn = Control(new QRadioButton(tr("On")), 1371);
        m_yearlyOnThe = Control(new QRadioButton(tr("On the")), 1372);
        group->addButton(m_yearlyOn);
        group->addButton(m_yearlyOnThe);
        auto* first = new QHBoxLayout;
        first->addWidget(m_yearlyOn);
        m_yearlyMonth1 = ListBox(1373, MonthNames());
        first->addWidget(m_yearlyMonth1);
        m_yearlyDay = AddNumber(m_yearly, 1374, 1375, MaxDayOfMonth, &arrows);
        first->addWidget(m_yearlyDay);
        first->addWidget(arrows);
        first->addStretch();
        g->addLayout(first, 0, 0);
        auto* second = new QHBoxLayout;
        second->addWidget(m_yearlyOnThe);
        m_yearlyOrdinal = ListBox(1381, ListEntries(IDS_ORDINALS));
        m_yearlyWeekday = ListBox(1382, WeekdayNames());
        m_yearlyMonth2 = ListBox(1384, MonthNames());
        second->addWidget(m_yearlyOrdinal);
        second->addWidget(m_yearlyWeekday);
        second->addWidget(Control(new QLabel(tr("of")), 1383));
        second->addWidget(m_yearlyMonth2);
        second->addStretch();
        g->addLayout(second, 1, 0);
    }
    right->addWidget(m_yearly);

    auto* duration = Control(new QGroupBox(tr("Duration")), 1391);
    auto* d = new QHBoxLayout(duration);
    auto* startLabel = Control(new QLabel(tr("&Effective")), 1392);
    m_start = Control(new QLineEdit, 1393);
    startLabel->setBuddy(m_start);
    auto* startCalendar = CalendarButton(1394);
    auto* endLabel = Control(new QLabel(tr("&until")), 1395);
    m_end = Control(new QLineEdit, 1396);
    endLabel->setBuddy(m_end);
    auto* endCalendar = CalendarButton(1397);
    for (QWidget* w : {static_cast<QWidget*>(startLabel), static_cast<QWidget*>(m_start),
                       static_cast<QWidget*>(startCalendar), static_cast<QWidget*>(endLabel),
                       static_cast<QWidget*>(m_end), static_cast<QWidget*>(endCalendar)})
        d->addWidget(w);
    right->addStretch();
    right->addWidget(duration);

    connect(m_frequency, &QButtonGroup::idClicked, this, [this] { OnFrequency(); });
    connect(startCalendar, &QToolButton::clicked, this, [this] { OnCalendar(m_start); });
    connect(endCalendar, &QToolButton::clicked, this, [this] { OnCalendar(m_end); });
}

QLineEdit* CRecurringPage::AddNumber(QWidget* parent, int id, int arrowsId, unsigned max,
                                     CSpinArrows** arrows) {
    QLineEdit* field = NumberEdit(id, 3);
    field->setParent(parent);
    field->installEventFilter(this);
    *arrows = new CSpinArrows(arrowsId, parent);
    connect(*arrows, &CSpinArrows::stepped, this, [field, max](bool up) {
        field->setText(QString::number(StepWrapped(ReadNumber(field->text()), max, up)));
        field->setFocus(Qt::TabFocusReason);
        field->selectAll();
    });
    m_numbers.push_back({field, max});
    return field;
}

QRadioButton* CRecurringPage::FrequencyButton(int frequency) const {
    return qobject_cast<QRadioButton*>(m_frequency->button(frequency));
}

int CRecurringPage::Frequency() const {
    return std::max(0, m_frequency->checkedId());
}

void CRecurringPage::OnInitPage() {
    const CToDoItem& copy = m_sheet.Copy();
    const RecurringDefaults d = RecurringOpening(copy);
    m_dailyCount->setText(QString::number(d.daily.count));
    m_weeklyCount->setText(QString::number(d.weekly.count));
    for (int k = 0; k < 7; ++k)
        m_weekdays[k]->setChecked((d.weekly.weekdays >> k) & 1);
    m_monthlyDay->setText(QString::number(d.monthlyDay.day));
    m_monthlyMonths1->setText(QString::number(d.monthlyDay.count));
    m_monthlyOrdinal->setCurrentIndex(int(d.monthlyWeekday.ordinal));
    m_monthlyWeekday->setCurrentIndex(int(d.monthlyWeekday.weekday));
    m_monthlyMonths2->setText(QString::number(d.monthlyWeekday.count));
    (d.monthlyOnWeekday ? m_monthlyOnThe : m_monthlyOnDay)->setChecked(true);
    m_yearlyMonth1->setCurrentIndex(int(d.yearlyDay.month));
    m_yearlyDay->setText(QString::number(d.yearlyDay.day));
    m_yearlyOrdinal->setCurrentIndex(int(d.yearlyWeekday.ordinal));
    m_yearlyWeekday->setCurrentIndex(int(d.yearlyWeekday.weekday));
    m_yearlyMonth2->setCurrentIndex(int(d.yearlyWeekday.month));
    (d.yearlyOnWeekday ? m_yearlyOnThe : m_yearlyOn)->setChecked(true);
    m_start->setText(Intl().FormatShortDate(d.start));
    m_end->setText(Intl().FormatShortDate(d.end));
    m_noSetDate->setChecked(d.noSetDate);
    m_frequency->button(d.frequency)->setChecked(true);
    OnFrequency();
}

void CRecurringPage::OnFrequency() {
    const int f = Frequency();
    Show(m_noSetDate, f == Once && m_sheet.Copy().m_wType == ITEM_TODO);
    Show(m_daily, f == Daily);
    Show(m_weekly, f == Weekly);
    Show(m_monthly, f == Monthly);
    Show(m_yearly, f == Yearly);
}

void CRecurringPage::OnCalendar(QLineEdit* field) {
    CTimeStamp day = Intl().ParseDate(field->text());
    if (day <= CTimeStamp(0))
        day = CTimeStamp(0);
    if (TheApp().UserInterface().RunCalendarDialog(m_sheet.List(), day))
        field->setText(Intl().FormatShortDate(day));
}

bool CRecurringPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        for (const NumberField& n : m_numbers) {
            if (n.field != watched || !n.field->isEnabled())
                continue;
            if (!InRange(n.field->text(), n.max)) {
                QLineEdit* field = n.field;
                QMetaObject::invokeMethod(
                    this,
                    [field, max = n.max] {
                        ShowMessage(LoadString(IDS_OUT_OF_RANGE).arg(max),
                                    MB_OK | MB_ICONEXCLAMATION);
                        field->setFocus(Qt::OtherFocusReason);
                    },
                    Qt::QueuedConnection);
            }
        }
    }
    return CEditItemPage::eventFilter(watched, event);
}

void CRecurringPage::OnKillActive() {
    RecurringFields fields;
    fields.frequency = static_cast<ItemEdit::Frequency>(Frequency());
    fields.noSetDate = m_noSetDate->isChecked();
    fields.startText = m_start->text();
    fields.endText = m_end->text();
    CRecurrenceRule& rule = fields.rule;
    const auto number = [](const QLineEdit* e) { return ReadNumber(e->text()) & 0xFFFF; };
    switch (fields.frequency) {
    case Once:
        break;
    case Daily:
        rule.frequency = CRecurrenceRule::Daily;
        rule.count = number(m_dailyCount);
        break;
    case Weekly:
        rule.frequency = CRecurrenceRule::Weekly;
        rule.count = number(m_weeklyCount);
        for (int k = 0; k < 7; ++k)
            if (m_weekdays[k]->isChecked())
                rule.weekdays |= 1u << k;
        break;
    case Monthly:
        rule.frequency = CRecurrenceRule::Monthly;
        rule.onWeekday = m_monthlyOnThe->isChecked();
        if (rule.onWeekday) {
            rule.ordinal = unsigned(m_monthlyOrdinal->currentIndex());
            rule.weekday = unsigned(m_monthlyWeekday->currentIndex());
            rule.count = number(m_monthlyMonths2);
        } else {
            rule.day = number(m_monthlyDay);
            rule.count = number(m_monthlyMonths1);
        }
        break;
    case Yearly:
        rule.frequency = CRecurrenceRule::Yearly;
        rule.onWeekday = m_yearlyOnThe->isChecked();
        if (rule.onWeekday) {
            rule.ordinal = unsigned(m_yearlyOrdinal->currentIndex());
            rule.weekday = unsigned(m_yearlyWeekday->currentIndex());
            rule.month = unsigned(m_yearlyMonth2->currentIndex());
        } else {
            rule.month = unsigned(m_yearlyMonth1->currentIndex());
            rule.day = number(m_yearlyDay);
        }
        break;
    }
    CTimeStamp start, end;
    ApplyRecurringToCopy(m_sheet.Copy(), m_sheet.Item().m_DueDate, fields, Intl(), Today(), start,
                         end);
    if (fields.frequency != Once) {
        m_start->setText(Intl().FormatShortDate(start));
        m_end->setText(Intl().FormatShortDate(end));
    }
}

void CRecurringPage::OnOK() {
    ApplyRecurringPage(m_sheet.Item(), m_sheet.Copy());
}

// ---- CEditItemSheet ----

CEditItemSheet::CEditItemSheet(CToDoItem& item, CToDoDoc& list, QWidget* parent)
    : CPropertySheetBase(tr("Edit Item"), parent), m_item(item),
      m_copy(std::make_unique<CToDoItem>(item)), m_list(list),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel)) {
    SetControlId(m_buttons->button(QDialogButtonBox::Ok), 1);
    SetControlId(m_buttons->button(QDialogButtonBox::Cancel), 2);
    layout()->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CEditItemSheet::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CEditItemSheet::reject);

    m_itemPage = new CItemPage(*this);
    m_detailsPage = new CDetailsPage(*this);
    m_remindPage = new CRemindPage(*this);
    m_recurringPage = new CRecurringPage(*this);
    AddPage(m_itemPage, tr("Item"));
    AddPage(m_detailsPage, tr("Details"));
    AddPage(m_remindPage, tr("Remind"));
    AddPage(m_recurringPage, tr("Recurring"));
    Tabs()->setCurrentIndex(0);
    connect(Tabs(), &QTabWidget::currentChanged, this, &CEditItemSheet::OnPageChange);
    OnPageChange(0);
}

CEditItemSheet::~CEditItemSheet() = default;

QPushButton* CEditItemSheet::OkButton() const {
    return m_buttons ? m_buttons->button(QDialogButtonBox::Ok) : nullptr;
}

QPushButton* CEditItemSheet::CancelButton() const {
    return m_buttons->button(QDialogButtonBox::Cancel);
}

bool CEditItemSheet::DateChanged() const {
    return m_itemPage->WasShown() && m_itemPage->DateChanged();
}

void CEditItemSheet::ShowPage(int index) {
    Tabs()->setCurrentIndex(index);
}

void CEditItemSheet::OnPageChange(int index) {
    if (m_current >= 0 && m_current != index)
        if (auto* page = qobject_cast<CEditItemPage*>(Tabs()->widget(m_current)))
            page->OnKillActive();
    m_current = index;
    if (auto* page = qobject_cast<CEditItemPage*>(Tabs()->widget(index)))
        page->Activate();
}

bool CEditItemSheet::PastDateCheck() {
    if (m_bPastDateAccepted)
        return true;
    if (!IsInPast(*m_copy, m_itemPage->EnteredStart()))
        return true;
    if (ShowMessageId(IDS_PAST_DATE, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    m_bPastDateAccepted = true;
    return true;
}

void CEditItemSheet::accept() {
    if (QPushButton* ok = OkButton(); ok && !ok->isEnabled())
        return;
    if (auto* page = qobject_cast<CEditItemPage*>(Tabs()->currentWidget()))
        page->OnKillActive();
    for (CEditItemPage* page : std::initializer_list<CEditItemPage*>{
             m_itemPage, m_detailsPage, m_remindPage, m_recurringPage}) {
        if (!page->WasShown())
            continue;
        if (!PastDateCheck())
            return;
        page->OnOK();
    }
    CPropertySheetBase::accept();
}
