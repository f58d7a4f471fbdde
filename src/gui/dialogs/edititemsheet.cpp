/*
 * Runs the item editor, whose four pages read from a copy of the item and write to the original on
 * OK. A tab change first tells the old page that it is being left, then activates the new one,
 * which fills its fields on its first showing. On OK, accept goes through the shown pages in tab
 * order, with the past-date check ahead of each write. A page that was never opened has no filled
 * fields and is skipped.
 */
#include "dialogs/edititemsheet.h"

#include "app/userinterface.h"
#include "dialogs/edititempage_p.h"
#include "document/tododoc.h"
#include "model/itemeditrules.h"
#include "model/todoitem.h"

#include <QDialogButtonBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace ItemEdit;
using namespace EditItemPages;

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
    // Connected only after the pages are added, so adding them activates none. The first page is
    // already in front and sends no change signal, hence the direct call below that fills it.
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
    // m_current starts at -1, so the first call leaves no page. It is updated before Activate, so
    // the new page already counts as current while it sets itself up.
    if (m_current >= 0 && m_current != index)
        if (auto* page = qobject_cast<CEditItemPage*>(Tabs()->widget(m_current)))
            page->OnKillActive();
    m_current = index;
    if (auto* page = qobject_cast<CEditItemPage*>(Tabs()->widget(index)))
        page->Activate();
}

void CEditItemSheet::showEvent(QShowEvent* event) {
    CPropertySheetBase::showEvent(event);
    // Only the first showing moves the focus; a later one leaves it where it was.
    if (m_focusPlaced)
        return;
    m_focusPlaced = true;
    // What is typed as soon as the sheet opens goes into the description (for an Application,
    // its command line).
    if (Tabs()->currentWidget() == m_itemPage)
        m_itemPage->Description()->setFocus(Qt::OtherFocusReason);
}

bool CEditItemSheet::PastDateCheck() {
    if (m_bPastDateAccepted)
        return true;
    // Tests the start as now entered on the Item page, against the working copy. A Yes is
    // remembered for the life of the sheet; a No is not, so the next OK asks again.
    if (!IsInPast(*m_copy, m_itemPage->EnteredStart()))
        return true;
    if (ShowMessageId(IDS_PAST_DATE, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    m_bPastDateAccepted = true;
    return true;
}

void CEditItemSheet::accept() {
    // This slot can be called without the button, so a disabled OK is respected here too.
    if (QPushButton* ok = OkButton(); ok && !ok->isEnabled())
        return;
    // OK causes no tab change, so the front page must be told here that it is being left, before
    // any page writes.
    if (auto* page = qobject_cast<CEditItemPage*>(Tabs()->currentWidget()))
        page->OnKillActive();
    for (CEditItemPage* page : std::initializer_list<CEditItemPage*>{
             m_itemPage, m_detailsPage, m_remindPage, m_recurringPage}) {
        if (!page->WasShown())
            continue;
        // After a No the sheet stays open, because the base class's accept below is not reached.
        if (!PastDateCheck())
            return;
        page->OnOK();
    }
    CPropertySheetBase::accept();
}
