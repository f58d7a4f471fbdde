#pragma once

#include "dialogs/dialogbase.h"

#include <QWidget>

class CEditItemSheet;
class QToolButton;

// The small up and down arrows beside a numeric field. They never take the focus.
class CSpinArrows : public QWidget {
    Q_OBJECT
public:
    explicit CSpinArrows(int id, QWidget* parent = nullptr);
    QToolButton* Up() const { return m_up; }
    QToolButton* Down() const { return m_down; }
signals:
    void stepped(bool up);

private:
    QToolButton* m_up;
    QToolButton* m_down;
};

// A page of the item editor. The sheet calls the steps below; a page that was never shown
// writes nothing on OK.
class CEditItemPage : public CPropertyPageBase {
    Q_OBJECT
public:
    CEditItemPage(CEditItemSheet& sheet, unsigned templateId);
    bool WasShown() const { return m_shown; }
    // The page comes to the front; the first time, it reads its fields from the working copy.
    void Activate();
    virtual void OnKillActive() {}
    // Writes the page's fields into the edited item.
    virtual void OnOK() = 0;

protected:
    virtual void OnInitPage() = 0;
    virtual void OnSetActive() {}
    CEditItemSheet& m_sheet;

private:
    bool m_shown = false;
};
