/*
 * Asks for an age in days and shows how many items of the list are older, recounting whenever the
 * age changes. The field's value goes through CountOlder into the label, and the same count
 * decides whether Purge can be pressed. The dialog removes nothing itself: the caller reads Days()
 * after acceptance. It holds the list by reference, so the list must outlive it.
 */
#include "view/purgedlg.h"

#include "document/tododoc.h"
#include "resources/stringtable.h"
#include "schedule/purge.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr unsigned kTemplateId = 150;
constexpr unsigned IDS_ITEMS_OLDER = 35158; // "%u items older than"
constexpr int kMinDays = 1;
constexpr int kMaxDays = 365;

// The age field: any number may be typed; on leaving the field it is brought into 1..365
// (no number at all counts as 0, and so becomes 1).
class CDaysSpinBox : public QSpinBox {
public:
    explicit CDaysSpinBox(QWidget* parent) : QSpinBox(parent) {}

protected:
    QValidator::State validate(QString& text, int& pos) const override {
        (void)pos;
        if (text.isEmpty())
            return QValidator::Intermediate;
        // Nine digits at most, so toInt() cannot overflow: 999999999 still fits an int. The range
        // is not tested here, so 500 may be typed and valueFromText then makes it 365.
        if (text.size() > 9)
            return QValidator::Invalid;
        for (QChar c : text)
            if (!c.isDigit())
                return QValidator::Invalid;
        return QValidator::Acceptable;
    }
    int valueFromText(const QString& text) const override {
        return std::clamp(text.toInt(), minimum(), maximum());
    }
    // Supplies the minimum when the field is left empty, since validate reports that as
    // unfinished.
    void fixup(QString& input) const override {
        if (input.isEmpty())
            input = QString::number(minimum());
    }
};

} // namespace

CPurgeDlg::CPurgeDlg(int days, CToDoDoc& list, QWidget* parent)
    : CDialogBase(kTemplateId, parent), m_list(list) {
    setWindowTitle(list.GetTitle());
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    m_count = new QLabel(this);
    SetControlId(m_count, 2001);
    m_days = new CDaysSpinBox(this);
    SetControlId(m_days, 2002);
    m_days->setRange(kMinDays, kMaxDays);
    m_days->setValue(std::clamp(days, kMinDays, kMaxDays));
    // The count follows the field when it is left and at each step of the arrows.
    m_days->setKeyboardTracking(false);
    // Connected after the starting value is set, because UpdateCount uses m_purge, which is
    // created further down; nothing may change the value in between.
    connect(m_days, &QSpinBox::valueChanged, this, &CPurgeDlg::UpdateCount);

    auto* buttons = new QDialogButtonBox(this);
    m_purge = buttons->addButton(tr("Purge"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    SetControlId(m_purge, 1);
    SetControlId(cancel, 2);
    m_purge->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(m_count);
    row->addWidget(m_days);
    row->addWidget(new QLabel(tr("days"), this));
    row->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The starting value sent no signal to UpdateCount, so the label and the Purge button are
    // first filled in here.
    UpdateCount();
}

int CPurgeDlg::Days() const {
    return m_days->value();
}

// The number replaces the "%u" of the loaded string, so a count of 3 reads "3 items older than".
// At 0 the button is disabled, which also keeps Enter from accepting the dialog.
void CPurgeDlg::UpdateCount() {
    const int count = CountOlder(m_list, Days());
    m_count->setText(
        LoadString(IDS_ITEMS_OLDER).replace(QStringLiteral("%u"), QString::number(count)));
    m_purge->setEnabled(count != 0);
}

void CPurgeDlg::showEvent(QShowEvent* event) {
    CDialogBase::showEvent(event);
    // Sounds at the first showing only, even if the dialog is hidden and shown again.
    if (!m_sounded) {
        // The question sound: the desktop has one sound.
        m_sounded = true;
        QApplication::beep();
    }
}
