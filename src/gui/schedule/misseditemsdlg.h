#pragma once

#include "dialogs/dialogbase.h"

// moc cannot read the C++20 standard headers behind the core's time values.
#ifndef Q_MOC_RUN
#include "schedule/misseditems.h"
#endif

#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

// The window of what passed while the program was not running or the machine slept (dialog
// template 105): the count, then one row per item with its description (and kind icon), its
// list, its due time and what was missed. Modeless and a top-level window of its own, so that
// it shows while the main window lives in the tray; it deletes itself when closed.
class CMissedItemsDlg : public CDialogBase {
    Q_OBJECT
public:
    explicit CMissedItemsDlg(const std::vector<CMissedItem>& items);

    // Opens a window for `items` in front of the others and answers it.
    static CMissedItemsDlg* Open(const std::vector<CMissedItem>& items);

    QLabel* Heading() const { return m_heading; }
    QTreeWidget* List() const { return m_list; }
    QPushButton* CloseButton() const { return m_close; }

    // The columns of the list.
    enum Column { ItemColumn, ListColumn, TimeColumn, MissedColumn, ColumnCount };

private:
    void setupControls(const std::vector<CMissedItem>& items);
    void setupLayout();

    QLabel* m_heading = nullptr;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_close = nullptr;
};
