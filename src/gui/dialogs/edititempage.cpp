/*
 * Turns clicks on a pair of arrows into one `stepped` signal, and starts a page of the item editor
 * when the sheet brings it to the front.
 */
#include "dialogs/edititempage.h"

#include "dialogs/edititempage_p.h"
#include "dialogs/edititemsheet.h"
#include "model/todoitem.h"

#include <QToolButton>
#include <QVBoxLayout>

using namespace EditItemPages;

// ---- CSpinArrows ----

CSpinArrows::CSpinArrows(int id, QWidget* parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this)) {
    SetControlId(this, id);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* b : {m_up, m_down}) {
        // The focus stays in the field beside the arrows while they are clicked. Auto-repeat makes
        // a held arrow emit `stepped` again and again.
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
    // OnInitPage runs once, so returning to a page keeps what was entered there; OnSetActive
    // follows on each activation, the first included. The flag also tells the sheet which pages to
    // write on OK.
    if (!m_shown) {
        m_shown = true;
        OnInitPage();
    }
    OnSetActive();
}
