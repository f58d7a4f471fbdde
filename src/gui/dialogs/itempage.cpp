/*
 * Builds and runs the page on which an item's kind, date, times, priority and description are
 * edited. OnInitPage fills the controls from the sheet's working copy, and a change of kind or
 * date goes back into that copy at once. Times, description and priority stay in the controls
 * until OnOK hands them to ApplyItemPage together with the item and the copy. The end is not
 * handed over: it is shown from start and duration, and an edited end is turned into a new
 * duration. The OK button follows two flags, one for the description and one for the date.
 */
#include "dialogs/itempage.h"

#include "app/todoapp.h"
#include "dialogs/edititempage_p.h"
#include "dialogs/edititemsheet.h"
#include "document/tododoc.h"
#include "model/itemeditrules.h"
#include "model/todoitem.h"
#include "resources/stringtable.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ItemEdit;
using namespace EditItemPages;

CItemPage::CItemPage(CEditItemSheet& sheet) : CEditItemPage(sheet, 115) {
    setupControls();
}

// Only builds and connects the controls; their values come later in OnInitPage.
void CItemPage::setupControls() {
    auto* layout = new QGridLayout(this);

    auto* kindBox = new QGroupBox;
    auto* kindLayout = new QVBoxLayout(kindBox);
    m_kinds = new QButtonGroup(this);
    const QString kindNames[] = {tr("&ToDo Item"), tr("&Appointment"), tr("App&lication"),
                                 tr("&Reminder")};
    // The loop index is both the button's id in the group and the item kind, so kindNames must
    // keep the order of the ITEM_ constants. Id 2 is Application and has the control id 1103.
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
    // The date field keeps one width and the texts after the buttons take what is left, so
    // that the arrows and the calendar button stay in place whatever the texts say.
    const QString widestDate = Intl().FormatShortDate(CTimeStamp(2026, 12, 28, 12, 0, 0));
    // The sample date has two digits for day and month; room for three more digits and the frame
    // on both sides is added.
    m_date->setFixedWidth(
        m_date->fontMetrics().horizontalAdvance(widestDate + QStringLiteral("000")) +
        2 * m_date->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(m_dateLabel);
    dateRow->addWidget(m_date);
    dateRow->addWidget(m_dateArrows);
    dateRow->addWidget(m_calendar);
    auto* dateTexts = new QVBoxLayout;
    dateTexts->addWidget(m_dayName);
    dateTexts->addWidget(m_dateText);
    dateRow->addLayout(dateTexts, 1);
    layout->addLayout(dateRow, 0, 1);
    layout->addWidget(m_pattern, 1, 1);

    // Builds one time row and stores the new fields in the members passed by reference. The ids
    // count up from firstId: for 1151 the caption is 1151, the hours 1152, the colon 1153, the
    // minutes 1154 and the arrows 1155.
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

    // Must come after the three time rows, because the list copies the pointers and they are null
    // until timeRow has set them.
    for (QLineEdit* e : {m_date, m_startH, m_startM, m_endH, m_endM, m_durH, m_durM})
        e->installEventFilter(this);

    // Emitted for clicks but not for setChecked, which is why OnInitPage calls OnKindChange
    // itself.
    connect(m_kinds, &QButtonGroup::idClicked, this, [this](int kind) { OnKindChange(kind); });
    // Also emitted when setText changes the text, so a file chosen in OnBrowse updates the OK
    // button without a further call.
    connect(m_description, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_hasDescription = !text.isEmpty();
        UpdateOkButton();
    });
    connect(m_dateArrows, &CSpinArrows::stepped, this, [this](bool up) { OnDateArrows(up); });
    connect(m_calendar, &QToolButton::clicked, this, [this] { OnCalendar(); });
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    // A new start keeps the duration and moves the end.
    connect(m_startArrows, &CSpinArrows::stepped, this, [this](bool up) {
        StepTimeRow(m_startH, m_startM, up, true);
        UpdateEnd();
    });
    // A new end keeps the start and changes the duration.
    connect(m_endArrows, &CSpinArrows::stepped, this, [this](bool up) {
        StepTimeRow(m_endH, m_endM, up, true);
        UpdateDuration();
    });
    // A new duration keeps the start and moves the end.
    connect(m_durArrows, &CSpinArrows::stepped, this, [this](bool up) {
        StepTimeRow(m_durH, m_durM, up, false);
        UpdateEnd();
    });
}

// Gives null for a kind without a button.
QRadioButton* CItemPage::KindButton(int kind) const {
    return qobject_cast<QRadioButton*>(m_kinds->button(kind));
}

void CItemPage::OnInitPage() {
    CToDoItem& copy = m_sheet.Copy();
    if (QAbstractButton* b = m_kinds->button(copy.m_wType))
        b->setChecked(true);
    // A stored priority beyond the list is shown as the first entry: with three entries, a stored
    // 5 selects index 0.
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
    // Set directly as well, because setText with an empty text on an empty field emits no
    // textChanged.
    m_hasDescription = !copy.m_szDescription.isEmpty();
    m_pattern->setText(Intl().GetDatePattern());
    // Comes last, because it reads the date field filled above, shows the rows that fit the kind
    // and sets the OK button.
    OnKindChange(copy.m_wType);
}

void CItemPage::ShowDueDate(CTimeStamp date) {
    m_date->setText(Intl().FormatShortDate(date));
    m_dayName->setText(Intl().FormatDayName(date));
    m_dateText->setText(Intl().FormatLongDate(date));
}

void CItemPage::OnSetActive() {
    CToDoItem& copy = m_sheet.Copy();
    // The field is refilled from the working copy before ReadDateField runs. In the other order,
    // old text in the field would be read over the date in the copy.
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
    // Takes over a date typed just before the page is left, so the working copy is up to date for
    // the sheet.
    ReadDateField();
}

void CItemPage::OnKindChange(int kind) {
    if (kind < 0 || kind > 3)
        return;
    // The kind must be in the copy before ReadDateField below, since ReadDate is given the copy
    // along with the text.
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

// Sets m_dateValid but leaves the OK button alone, so a caller that needs the button current calls
// UpdateOkButton afterwards.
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
        // The calendar stays usable without a date, so that one can be picked.
        m_calendar->setEnabled(true);
        return;
    case DateState::Recurring:
        m_date->clear();
        m_dayName->clear();
        m_dateText->setText(LoadString(IDS_RECURRING_ITEM));
        break;
    case DateState::Dated:
        // Rewrites the field from the date just read, so typed text changes to the standard short
        // form.
        ShowDueDate(copy.m_DueDate);
        break;
    // The typed text stays in the field so that the user can correct it.
    case DateState::Invalid:
        TheApp().UserInterface().Beep();
        m_dayName->clear();
        m_dateText->setText(LoadString(IDS_INVALID_DATE));
        return;
    }
    // A recurring item turns these controls off, a dated one turns them on again.
    for (QWidget* w : {static_cast<QWidget*>(m_dateLabel), static_cast<QWidget*>(m_date),
                       static_cast<QWidget*>(m_dateArrows), static_cast<QWidget*>(m_calendar),
                       static_cast<QWidget*>(m_pattern)})
        w->setEnabled(dateControls);
}

void CItemPage::UpdateOkButton() {
    // The sheet may have no OK button to offer yet, hence the test.
    if (QPushButton* ok = m_sheet.OkButton())
        ok->setEnabled(m_hasDescription && m_dateValid);
}

// The arguments are days, hours, minutes and seconds: "01" and "30" give one hour and thirty
// minutes.
CTimeInterval CItemPage::FieldTime(const QLineEdit* hours, const QLineEdit* minutes) const {
    return CTimeInterval(0, int(ReadNumber(hours->text())), int(ReadNumber(minutes->text())), 0);
}

CTimeInterval CItemPage::EnteredStart() const {
    return FieldTime(m_startH, m_startM);
}

// Writes the fields with setText, which causes no loss of focus, so UpdateEnd and UpdateDuration
// do not set each other off.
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
    // The hours step only while their field has the focus; in all other cases the minutes step.
    // This relies on the arrows not taking the focus when clicked.
    const bool onHours = hoursField->hasFocus();
    StepTime(hours, minutes, onHours, up, wrapHours);
    hoursField->setText(TwoDigits(hours));
    minutesField->setText(TwoDigits(minutes));
    // Moves the focus to the minutes, so the user sees which field was stepped and can type over
    // it.
    if (!onHours) {
        minutesField->setFocus(Qt::TabFocusReason);
        minutesField->selectAll();
    }
}

void CItemPage::OnDateArrows(bool up) {
    const CToDoItem& copy = m_sheet.Copy();
    // A recurring or undated item has no single date to step from.
    if (copy.m_fRecurring || copy.m_DueDate == CTimeStamp(0))
        return;
    // Steps from the text in the field, not from the date in the copy.
    const CTimeStamp date = Intl().ParseDate(m_date->text());
    m_date->setText(Intl().FormatShortDate(StepDate(date, up)));
    // Setting the text does not trigger the event filter, so the new date is read into the copy
    // here.
    ReadDateField();
    UpdateOkButton();
    m_date->setFocus(Qt::TabFocusReason);
    m_date->selectAll();
}

void CItemPage::OnCalendar() {
    CTimeStamp day = Intl().ParseDate(m_date->text());
    // Text that gives no date passes 0 to the calendar.
    if (day <= CTimeStamp(0))
        day = CTimeStamp(0);
    // Without a confirmed choice, field and copy stay as they are.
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
        // If the typed text names a folder, the dialog starts there. This changes the current
        // directory of the whole process, so later relative paths start from it too.
        if (QFileInfo(absolute).isDir())
            QDir::setCurrent(absolute);
    }
    QStringList filters;
    const QStringList parts = LoadString(IDS_PROGRAM_FILTER).split(u'|');
    // The filter text holds pairs of name and patterns parted by bars: "A|*.x;*.y" becomes "A (*.x
    // *.y)", the form QFileDialog expects. A last part without a partner is dropped.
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
    // Typed dates and times take effect when their field loses the focus, not at each key.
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
    // The event is passed on, so the field still handles its own loss of focus.
    return CEditItemPage::eventFilter(watched, event);
}

void CItemPage::OnOK() {
    // Brings the copy up to date with the date field before ApplyItemPage uses it.
    ReadDateField();
    ItemFields fields;
    // With no button checked the id is -1, which would turn into 65535 as uint16_t; max makes it
    // 0. The priority below is treated the same way.
    fields.kind = static_cast<uint16_t>(std::max(0, m_kinds->checkedId()));
    fields.start = EnteredStart();
    fields.duration = FieldTime(m_durH, m_durM);
    fields.description = m_description->text();
    fields.priority = static_cast<uint16_t>(std::max(0, m_priority->currentIndex()));
    m_dateChanged = ApplyItemPage(m_sheet.Item(), m_sheet.Copy(), fields);
}
