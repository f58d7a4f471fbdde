/*
 * Gives the preferences pages their common behaviour: fields are loaded the first time a page is
 * shown, and number fields are held to a range. BindNumber registers a field, and eventFilter
 * corrects it when it loses the focus.
 */
#include "dialogs/preferencespage.h"

#include "dialogs/edititempage.h"

#include <QEvent>
#include <QLineEdit>

using namespace PreferencesEdit;

CPreferencesPage::CPreferencesPage(unsigned templateId, unsigned captionId)
    : CPropertyPageBase(templateId, captionId) {}

void CPreferencesPage::Activate() {
    // Later visits stop here, so edits survive a switch to another tab and back.
    if (m_shown)
        return;
    m_shown = true;
    OnInitPage();
}

void CPreferencesPage::BindNumber(QLineEdit* field, CSpinArrows* arrows, Range range) {
    m_numbers.push_back({field, range});
    field->installEventFilter(this);
    if (!arrows)
        return;
    connect(arrows, &CSpinArrows::stepped, this, [field, range](bool up) {
        field->setText(QString::number(StepNumber(field->text(), up, range)));
        field->setFocus(Qt::TabFocusReason);
        field->selectAll();
    });
}

bool CPreferencesPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        for (const NumberField& n : m_numbers) {
            if (n.field == watched)
                n.field->setText(QString::number(ReadNumber(n.field->text(), n.range)));
        }
    }
    return CPropertyPageBase::eventFilter(watched, event);
}
