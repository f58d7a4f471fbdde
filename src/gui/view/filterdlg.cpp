/*
 * Edits a CViewFilter through a form: a date range or the entire database, a text, and a list of
 * keywords. The constructor builds the controls in three steps and ShowRecord copies the filter
 * into them; on OK, accept collects the controls into a CFilterAnswers and passes it to
 * StoreFilterAnswers. The filter is held by reference and is also written while the dialog is
 * open, by the default range, the calendar buttons and Reset. Callers must therefore not expect it
 * to be untouched after Cancel.
 */
#include "view/filterdlg.h"

#include "app/todoapp.h"
#include "app/userinterface.h"
#include "dialogs/imagebutton.h"
#include "model/intlsettings.h"
#include "view/filtercommand.h"
#include "view/viewfilter.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr unsigned kTemplateId = 130;

// Hands the control back with its own type, so that creating, numbering and storing it fit in one
// expression.
template <typename T> T* WithId(T* control, int id) {
    SetControlId(control, id);
    return control;
}

// The short date form of a day; an empty field for no day.
QString DayText(CTimeStamp day) {
    return day > CTimeStamp(0) ? TheApp().Intl().FormatShortDate(day) : QString();
}

} // namespace

CFilterDlg::CFilterDlg(CViewFilter& filter, CToDoDoc& list, const QString& caption, QWidget* parent)
    : CDialogBase(kTemplateId, parent), m_filter(filter), m_list(list) {
    setWindowTitle(caption);
    // Must exist before the Setup methods run, since each of them adds its part to layout(); the
    // order of those calls is the order on screen.
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    SetupRange();
    SetupContent();
    SetupButtons();
    // Comes last because it fills controls from both SetupRange and SetupContent.
    ShowRecord();
}

void CFilterDlg::SetupRange() {
    auto* group = new QGroupBox(tr("Range"), this);
    // The controls are created without a parent and get the group box as parent when its layout
    // takes them. Sharing that parent is what makes the two radio buttons exclude each other.
    m_dateRange = WithId(new QRadioButton(tr("Date &Range:")), 1402);
    m_default = WithId(new QCheckBox(tr("&Default, or")), 1404);
    m_fromLabel = WithId(new QLabel(tr("&From")), 1405);
    m_from = WithId(new QLineEdit, 1406);
    m_fromCalendar = new CImageButton(QStringLiteral("CALEND"), 1407);
    m_toLabel = WithId(new QLabel(tr("&to")), 1408);
    m_to = WithId(new QLineEdit, 1409);
    m_toCalendar = new CImageButton(QStringLiteral("CALEND"), 1410);
    m_entire = WithId(new QRadioButton(tr("&Entire Database")), 1403);
    m_fromLabel->setBuddy(m_from);
    m_toLabel->setBuddy(m_to);
    // Room for a ten-character date in the current font, plus 16 pixels for the field's border and
    // margins.
    for (QLineEdit* field : {m_from, m_to})
        field->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 16);

    auto* grid = new QGridLayout(group);
    grid->addWidget(m_dateRange, 0, 0);
    grid->addWidget(m_default, 0, 1, 1, 6);
    auto* days = new QHBoxLayout;
    days->addSpacing(20);
    for (QWidget* w : {static_cast<QWidget*>(m_fromLabel), static_cast<QWidget*>(m_from),
                       static_cast<QWidget*>(m_fromCalendar), static_cast<QWidget*>(m_toLabel),
                       static_cast<QWidget*>(m_to), static_cast<QWidget*>(m_toCalendar)})
        days->addWidget(w);
    days->addStretch();
    grid->addLayout(days, 1, 0, 1, 7);
    grid->addWidget(m_entire, 2, 0, 1, 7);
    layout()->addWidget(group);

    // `clicked` fires for the user's clicks but not for setChecked, so code that sets these
    // buttons has to call ApplyEnabling itself, as ShowRecord and OnCalendar do.
    connect(m_dateRange, &QRadioButton::clicked, this, &CFilterDlg::ApplyEnabling);
    connect(m_entire, &QRadioButton::clicked, this, &CFilterDlg::ApplyEnabling);
    connect(m_default, &QCheckBox::clicked, this, &CFilterDlg::ApplyDefaultRule);
    connect(m_fromCalendar, &QAbstractButton::clicked, this, [this] { OnCalendar(m_from, true); });
    connect(m_toCalendar, &QAbstractButton::clicked, this, [this] { OnCalendar(m_to, false); });
}

void CFilterDlg::SetupContent() {
    m_reset = WithId(new QPushButton(tr("Rese&t")), 1401);
    m_byString = WithId(new QCheckBox(tr("Filter by &String:")), 1411);
    m_string = WithId(new QLineEdit, 1412);
    m_byKeywords = WithId(new QCheckBox(tr("Filter by &Keywords")), 1413);
    m_keywords = WithId(new QListWidget, 1414);
    // Sorting means that an entry's row is not the order in which it was added; ShowRecord
    // therefore reads the texts back before it looks up rows.
    m_keywords->setSortingEnabled(true);
    m_keywords->setMinimumHeight(fontMetrics().height() * 6);

    auto* resetRow = new QHBoxLayout;
    resetRow->addStretch();
    resetRow->addWidget(m_reset);
    auto* stringRow = new QHBoxLayout;
    stringRow->addWidget(m_byString);
    stringRow->addWidget(m_string, 1);
    // The cast is needed because QLayout itself has no addLayout; it relies on the constructor
    // having installed a QVBoxLayout.
    auto* box = qobject_cast<QVBoxLayout*>(layout());
    box->addLayout(resetRow);
    box->addLayout(stringRow);
    box->addWidget(m_byKeywords);
    box->addWidget(m_keywords);

    // Reset goes through ShowRecord, so the controls always show the filter as it stands after the
    // reset.
    connect(m_reset, &QPushButton::clicked, this, &CFilterDlg::OnReset);
    // Typing decides whether the text filter is on.
    connect(m_string, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_byString->setChecked(!text.isEmpty()); });
}

void CFilterDlg::SetupButtons() {
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    SetControlId(ok, 1);
    SetControlId(cancel, 2);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CFilterDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout()->addWidget(buttons);
}

// Searches nested children too, since many controls sit inside the group box. The first match
// wins, and an unknown number gives nullptr.
QWidget* CFilterDlg::Control(int id) const {
    for (QWidget* w : findChildren<QWidget*>())
        if (ControlId(w) == id)
            return w;
    return nullptr;
}

void CFilterDlg::ShowRecord() {
    (m_filter.m_fEntireDatabase ? m_entire : m_dateRange)->setChecked(true);
    // A default range is worked out anew each time the filter is shown, so the dates stored with
    // it do not matter.
    if (m_filter.m_fDefaultRange)
        m_filter.SetDefaultRange();
    m_default->setChecked(m_filter.m_fDefaultRange != 0);
    // Runs after the radio buttons and the Default box are set, because it reads both, and before
    // the dates are filled in, because it may recompute them.
    ApplyEnabling();
    m_from->setText(DayText(m_filter.m_FromDate));
    m_to->setText(DayText(m_filter.m_ToDate));
    m_byString->setChecked(m_filter.m_fByString != 0);
    m_string->setText(m_filter.m_szString);

    m_keywords->clear();
    for (const QString& keyword : TheApp().m_Keywords) {
        if (keyword.isEmpty())
            continue;
        auto* entry = new QListWidgetItem(keyword, m_keywords);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
    }
    // Collected in row order, so the position that FindKeywordEntry returns is also the row in the
    // list.
    QStringList entries;
    for (int i = 0; i < m_keywords->count(); ++i)
        entries << m_keywords->item(i)->text();
    bool anyChecked = false;
    for (const QString& keyword : m_filter.m_Keywords) {
        const int row = FindKeywordEntry(entries, keyword);
        // A keyword of the filter that the program's list no longer holds is passed over.
        if (row >= 0) {
            m_keywords->item(row)->setCheckState(Qt::Checked);
            anyChecked = true;
        }
    }
    // Needs at least one ticked entry: if the filter is set to keywords but none of them is in the
    // list any more, the box starts cleared.
    m_byKeywords->setChecked(m_filter.m_fByKeywords == 1 && anyChecked);
}

// The entire database makes all range controls meaningless, the Default box included. Otherwise
// that box is enabled first and its rule decides about the date fields.
void CFilterDlg::ApplyEnabling() {
    if (m_entire->isChecked()) {
        for (QWidget* w : {static_cast<QWidget*>(m_default), static_cast<QWidget*>(m_fromLabel),
                           static_cast<QWidget*>(m_from), static_cast<QWidget*>(m_fromCalendar),
                           static_cast<QWidget*>(m_toLabel), static_cast<QWidget*>(m_to),
                           static_cast<QWidget*>(m_toCalendar)})
            w->setEnabled(false);
        return;
    }
    m_default->setEnabled(true);
    ApplyDefaultRule();
}

// Ticking Default overwrites the filter's dates and the text in both fields. Clearing it leaves
// those dates in place, now open to editing.
void CFilterDlg::ApplyDefaultRule() {
    const bool byDefault = m_default->isChecked();
    if (byDefault) {
        m_filter.SetDefaultRange();
        m_from->setText(DayText(m_filter.m_FromDate));
        m_to->setText(DayText(m_filter.m_ToDate));
    }
    for (QWidget* w : {static_cast<QWidget*>(m_fromLabel), static_cast<QWidget*>(m_from),
                       static_cast<QWidget*>(m_fromCalendar), static_cast<QWidget*>(m_toLabel),
                       static_cast<QWidget*>(m_to), static_cast<QWidget*>(m_toCalendar)})
        w->setEnabled(!byDefault);
}

void CFilterDlg::OnCalendar(QLineEdit* field, bool first) {
    CTimeStamp& day = first ? m_filter.m_FromDate : m_filter.m_ToDate;
    // The typed text goes into the filter before the calendar opens, and it stays there if the
    // calendar returns false.
    day = TheApp().Intl().ParseDate(field->text());
    // A field without a day opens the calendar on today.
    CTimeStamp start = day > CTimeStamp(0) ? day : CTimeStamp(0);
    // `start` carries the day in both directions: the calendar opens on it and leaves the chosen
    // day in it.
    if (!TheApp().UserInterface().RunCalendarDialog(m_list, start))
        return;
    day = start;
    field->setText(DayText(day));
    // Picking a day implies the date range. setChecked does not emit `clicked`, so the enabling is
    // applied by hand.
    m_dateRange->setChecked(true);
    ApplyEnabling();
}

void CFilterDlg::OnReset() {
    m_filter.Reset();
    ShowRecord();
}

// Reads every control as it stands, disabled ones included: the date texts are parsed even for the
// entire database, and ticked keywords are listed even when their box is clear. StoreFilterAnswers
// receives the flags along with them.
void CFilterDlg::accept() {
    CFilterAnswers answers;
    answers.entireDatabase = m_entire->isChecked();
    answers.defaultRange = m_default->isChecked();
    answers.byKeywords = m_byKeywords->isChecked();
    answers.from = TheApp().Intl().ParseDate(m_from->text());
    answers.to = TheApp().Intl().ParseDate(m_to->text());
    answers.byString = m_byString->isChecked();
    answers.string = m_string->text();
    for (int i = 0; i < m_keywords->count(); ++i)
        if (m_keywords->item(i)->checkState() == Qt::Checked)
            answers.checkedKeywords << m_keywords->item(i)->text();
    StoreFilterAnswers(m_filter, answers);
    // Closes the dialog only after the filter has been stored, so whoever waits for the result
    // finds it up to date.
    QDialog::accept();
}
