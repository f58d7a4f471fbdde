#pragma once

#include "app/todoapp.h"
#include "dialogs/dialogbase.h"
#include "model/intlsettings.h"
#include "resources/stringtable.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QToolButton>

// What the item editor's pages share: resource numbers, the regional formatter and small
// control builders.
namespace EditItemPages {

enum : unsigned {
    IDS_PROGRAM_FILTER = 35100,
    IDS_PRIORITIES = 35004,
    IDS_ORDINALS = 35005,
    IDS_NO_SET_DATE = 35150,
    IDS_INVALID_DATE = 35151,
    IDS_RECURRING_ITEM = 35152,
    IDS_DESCRIPTION = 35153,
    IDS_COMMAND_LINE = 35154,
    IDS_MINUTES = 35155,
    IDS_DAYS = 35156,
    IDS_BEFOREHAND = 35157,
    IDS_PAST_DATE = 62222,
    IDS_OUT_OF_RANGE = 62250,
};

inline CIntlSettings& Intl() {
    return TheApp().Intl();
}

// Ids, captions and simple controls.
template <class W> W* Control(W* w, int id) {
    SetControlId(w, id);
    return w;
}

// A field for numbers of up to `width` digits, wide enough to show the largest of them whole
// however its row is squeezed.
inline QLineEdit* NumberEdit(int id, int width = 3) {
    auto* e = Control(new QLineEdit, id);
    e->setMaxLength(width);
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (width + 3));
    return e;
}

// Entries 1.. of a comma list string.
inline QStringList ListEntries(unsigned id) {
    QStringList entries = LoadStringList(id);
    if (!entries.isEmpty())
        entries.removeFirst();
    return entries;
}

inline QComboBox* ListBox(int id, const QStringList& entries) {
    auto* box = Control(new QComboBox, id);
    box->addItems(entries);
    return box;
}

inline QStringList WeekdayNames() {
    QStringList names;
    for (int i = 1; i <= 7; ++i)
        names.append(Intl().GetDayName(i));
    return names;
}

inline QStringList MonthNames() {
    QStringList names;
    for (int i = 1; i <= 12; ++i)
        names.append(Intl().GetMonthName(i));
    return names;
}

// Hidden means disabled and invisible; shown means enabled and visible.
inline void Show(QWidget* w, bool shown) {
    w->setVisible(shown);
    w->setEnabled(shown);
}

inline QToolButton* CalendarButton(int id) {
    auto* b = Control(new QToolButton, id);
    b->setText(QStringLiteral("..."));
    b->setAccessibleName(QStringLiteral("CALEND"));
    return b;
}

} // namespace EditItemPages
