#pragma once

#include "dialogs/dialogbase.h"
#include "settings/preferencesedit.h"

#include <vector>

class CSpinArrows;
class QLineEdit;

// A page of the preferences sheet. The first time it comes to the front it reads its fields
// from the preferences; the sheet runs its OK step only when it was shown.
class CPreferencesPage : public CPropertyPageBase {
    Q_OBJECT
public:
    explicit CPreferencesPage(unsigned templateId, unsigned captionId = 0);
    bool WasShown() const { return m_shown; }
    // The page comes to the front.
    void Activate();
    // Writes the page's fields into the preferences (or the keyword list).
    virtual void OnOK() = 0;

protected:
    virtual void OnInitPage() = 0;
    // A number field with its spin arrows (or none): the arrows step it within `range` and move
    // the focus into it; a number typed out of the range is held to it when the field loses the
    // focus.
    void BindNumber(QLineEdit* field, CSpinArrows* arrows, PreferencesEdit::Range range);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct NumberField {
        QLineEdit* field;
        PreferencesEdit::Range range;
    };
    std::vector<NumberField> m_numbers;
    bool m_shown = false;
};
