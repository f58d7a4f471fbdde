/*
 * Builds the preferences sheet and decides when its pages read and write. OnPageChange activates
 * the page whose tab comes to the front, which loads its fields the first time. On OK, accept has
 * the shown pages store their fields; a page that was not shown has loaded nothing, and storing
 * its blank controls would overwrite the preferences.
 */
#include "dialogs/preferencessheet.h"

#include "dialogs/generalpage.h"
#include "dialogs/itemdefaultspage.h"
#include "dialogs/keywordspage.h"
#include "dialogs/pagerpage.h"
#include "resources/stringtable.h"

#include <QDialogButtonBox>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>

namespace {

constexpr unsigned IDS_KIND_CAPTION_FIRST = 35200; // "ToDo Item:" .. "Reminder:"

} // namespace

CPreferencesSheet::CPreferencesSheet(QWidget* parent)
    : CPropertySheetBase(tr("Preferences"), parent), m_general(new CGeneralPage),
      m_pager(new CPagerPage), m_keywords(new CKeywordsPage),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel)) {
    SetControlId(m_buttons->button(QDialogButtonBox::Ok), 1);
    SetControlId(m_buttons->button(QDialogButtonBox::Cancel), 2);
    layout()->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CPreferencesSheet::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CPreferencesSheet::reject);

    AddPage(m_general, tr("General"));
    AddPage(m_pager, tr("Pager"));
    AddPage(m_keywords, tr("Keywords"));
    for (unsigned kind = 0; kind < m_defaults.size(); ++kind) {
        // The captions have consecutive string ids: kind 2 takes 35202.
        m_defaults[kind] = new CItemDefaultsPage(kind);
        AddPage(m_defaults[kind], LoadString(IDS_KIND_CAPTION_FIRST + kind));
    }
    Tabs()->setUsesScrollButtons(false); // all seven tabs in view
    Tabs()->setCurrentIndex(0);
    // Connected after the pages are added, because QTabWidget already reports a change when it
    // gets its first page. Page 0 is therefore activated by hand below.
    connect(Tabs(), &QTabWidget::currentChanged, this, &CPreferencesSheet::OnPageChange);
    OnPageChange(0);
}

QPushButton* CPreferencesSheet::OkButton() const {
    return m_buttons->button(QDialogButtonBox::Ok);
}

QPushButton* CPreferencesSheet::CancelButton() const {
    return m_buttons->button(QDialogButtonBox::Cancel);
}

void CPreferencesSheet::ShowPage(int index) {
    Tabs()->setCurrentIndex(index);
}

CPreferencesPage* CPreferencesSheet::Page(int index) const {
    // Null when there is no widget at `index` or it is not a preferences page; both callers check
    // for it.
    return qobject_cast<CPreferencesPage*>(Tabs()->widget(index));
}

void CPreferencesSheet::OnPageChange(int index) {
    if (CPreferencesPage* page = Page(index))
        page->Activate();
}

void CPreferencesSheet::accept() {
    for (int i = 0; i < Tabs()->count(); ++i) {
        CPreferencesPage* page = Page(i);
        if (page && page->WasShown())
            page->OnOK();
    }
    // Comes last, so the pages have stored their fields before the sheet closes.
    CPropertySheetBase::accept();
}

bool EditPreferences(QWidget* parent) {
    CPreferencesSheet sheet(parent);
    return sheet.exec() == QDialog::Accepted;
}
