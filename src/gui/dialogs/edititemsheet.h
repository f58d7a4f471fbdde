#pragma once

#include "dialogs/detailspage.h"
#include "dialogs/edititempage.h"
#include "dialogs/itempage.h"
#include "dialogs/recurringpage.h"
#include "dialogs/remindpage.h"

#include <memory>

class CToDoItem;
class CToDoDoc;
class QDialogButtonBox;
class QPushButton;

// The item editor: one modal sheet of four pages on an item of a list. The pages read from a
// working copy and write into the item only on OK.
class CEditItemSheet : public CPropertySheetBase {
    Q_OBJECT
public:
    // `item` and `list` are the caller's and must outlive the sheet.
    CEditItemSheet(CToDoItem& item, CToDoDoc& list, QWidget* parent = nullptr);
    ~CEditItemSheet() override;

    CToDoItem& Item() { return m_item; }
    CToDoItem& Copy() { return *m_copy; }
    CToDoDoc& List() { return m_list; }
    bool DateChanged() const;

    CItemPage* ItemPage() const { return m_itemPage; }
    CDetailsPage* DetailsPage() const { return m_detailsPage; }
    CRemindPage* RemindPage() const { return m_remindPage; }
    CRecurringPage* RecurringPage() const { return m_recurringPage; }
    QPushButton* OkButton() const;
    QPushButton* CancelButton() const;

    // Brings page `index` (0 Item .. 3 Recurring) to the front.
    void ShowPage(int index);

    // The past-date check before a page's OK step: answers false when the person said No.
    bool PastDateCheck();

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnPageChange(int index);

    CToDoItem& m_item;
    std::unique_ptr<CToDoItem> m_copy;
    CToDoDoc& m_list;
    bool m_bPastDateAccepted = false;
    CItemPage* m_itemPage;
    CDetailsPage* m_detailsPage;
    CRemindPage* m_remindPage;
    CRecurringPage* m_recurringPage;
    QDialogButtonBox* m_buttons;
    int m_current = -1;
    bool m_focusPlaced = false;
};
