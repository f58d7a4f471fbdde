// The desktop program's tree and the command line's agenda draw the one tree the core builds:
// for the same list, the same date nodes, item nodes, texts, pictures, marks and selection.
#include "guitestsupport.h"
#include "testenv.h"

#include "agendaview.h"
#include "document/tododoc.h"
#include "model/todoitem.h"
#include "view/todoview.h"

#include <QFont>

#include <gtest/gtest.h>

using GuiTest::MakeItem;

namespace {

// One line per node: text, picture, state mark (date nodes: bold), selection.
QStringList RenderModel(const CToDoView& view) {
    // The line format here and in RenderAgenda must stay identical to the character, since the
    // test compares the two lists whole. A selected appointment comes out as "  4:05 PM - Dentist
    // |4|3 <": picture 4, mark 3, chosen.
    const CDateTreeModel& m = *view.Model();
    QStringList out;
    for (int row = 0; row < m.rowCount(); ++row) {
        const QModelIndex day = m.DateIndex(row);
        out << QStringLiteral("%1 |%2|%3%4")
                   .arg(m.data(day).toString())
                   .arg(m.data(day, CDateTreeModel::PictureRole).toInt())
                   .arg(m.data(day, Qt::FontRole).value<QFont>().bold() ? 1 : 0)
                   .arg(view.currentIndex() == day ? QStringLiteral(" <") : QString());
        // With a day as parent rowCount() counts that day's items; without one, as in the outer
        // loop, it counts days.
        for (int r = 0; r < m.rowCount(day); ++r) {
            const QModelIndex node = m.index(r, 0, day);
            out << QStringLiteral("  %1 |%2|%3%4")
                       .arg(m.data(node).toString())
                       .arg(m.data(node, CDateTreeModel::PictureRole).toInt())
                       .arg(m.data(node, CDateTreeModel::StateRole).toInt())
                       .arg(view.currentIndex() == node ? QStringLiteral(" <") : QString());
        }
    }
    return out;
}

// Reads the tree's plain structures instead of model roles, so a difference between the two lists
// comes from how a view holds the tree.
QStringList RenderAgenda(const CAgendaView& view) {
    const CDateTree& tree = view.Tree();
    QStringList out;
    for (size_t row = 0; row < tree.days.size(); ++row) {
        const CDateNode& day = tree.days[row];
        // selectRow also names the day when one of its items is selected, so the day itself is
        // chosen only while selectItem is negative.
        const bool dayChosen = tree.selectRow == int(row) && tree.selectItem < 0;
        out << QStringLiteral("%1 |%2|%3%4")
                   .arg(day.text)
                   .arg(day.picture)
                   .arg(day.bold ? 1 : 0)
                   .arg(dayChosen ? QStringLiteral(" <") : QString());
        for (size_t i = 0; i < day.items.size(); ++i) {
            const CItemNode& node = day.items[i];
            const bool chosen = tree.selectRow == int(row) && tree.selectItem == int(i);
            out << QStringLiteral("  %1 |%2|%3%4")
                       .arg(node.text)
                       .arg(node.picture)
                       .arg(node.stateMark)
                       .arg(chosen ? QStringLiteral(" <") : QString());
        }
    }
    return out;
}

TEST(SameTreeTest, TheDesktopTreeAndTheAgendaDrawTheSameTree) {
    // Mid-afternoon lets the items marked done at this moment count as done after today's noon,
    // and leaves the 16:05 appointment still ahead.
    TestEnv::SetLocalNow(2026, 12, 18, 15, 0, 0);
    // iTime=0 asks for the 12-hour clock and iTLZero=0 for no leading zero, so 16:05 is drawn as
    // "4:05 PM".
    TestEnv::WriteSettings("[intl]\niTime=0\niTLZero=0\nsTime=:\ns1159=AM\ns2359=PM\n");
    CToDoDoc doc;
    // The document takes the item over, and the returned pointer lets the test go on setting
    // fields of the stored item.
    auto add = [&doc](std::unique_ptr<CToDoItem> item) {
        CToDoItem* raw = item.get();
        doc.AppendStoredItem(std::move(item));
        return raw;
    };
    CToDoItem* overdue = add(MakeItem(ITEM_TODO, -3, QStringLiteral("Tax papers")));
    overdue->SetOverdue();
    overdue->m_wOverdueDays = 3;
    CToDoItem* late = add(MakeItem(ITEM_TODO, -2, QStringLiteral("Late but done")));
    late->MarkDone();
    CToDoItem* undated = add(MakeItem(ITEM_TODO, -2, QStringLiteral("Undated and done")));
    undated->MarkDone();
    undated->SetUndated(1);
    CToDoItem* urgent = add(MakeItem(ITEM_TODO, 0, QStringLiteral("Call the garage")));
    urgent->m_wPriority = 4;
    urgent->m_szDetails = QStringLiteral("brakes");
    CToDoItem* dentist = add(MakeItem(ITEM_APPOINTMENT, 0, QStringLiteral("Dentist")));
    dentist->m_DueTime = CTimeInterval(0, 16, 5, 0);
    dentist->SetUpcoming();
    add(MakeItem(ITEM_APPLICATION, 1, QStringLiteral("/usr/bin/backup")))->m_DueTime =
        CTimeInterval(0, 9, 30, 0);
    add(MakeItem(ITEM_REMINDER, 2, QStringLiteral("Birthday")))->m_wPriority = 4;
    add(MakeItem(ITEM_TODO, 4, QStringLiteral("Passport")))->m_wPriority = 2;
    // Priorities and times were set after the items had been appended, so an order worked out
    // before that must not be reused.
    doc.InvalidateOrder();
    doc.SetCurrentItem(dentist);

    CToDoView desktop;
    desktop.SetDocument(&doc);
    doc.RefreshView();
    const QStringList drawn = RenderModel(desktop);
    // Noted before the second view is attached, to show below that refreshing through the agenda
    // leaves the current item alone.
    CToDoItem* desktopCurrent = doc.GetCurrentItem();

    CAgendaView agenda;
    doc.AttachView(&agenda);
    doc.RefreshView();
    const QStringList listed = RenderAgenda(agenda);

    // Two empty lists would also be equal; the minimum length keeps the comparison from passing on
    // nothing.
    ASSERT_GE(drawn.size(), 8) << drawn.join(u'\n').toStdString();
    EXPECT_EQ(drawn, listed);
    EXPECT_EQ(doc.GetCurrentItem(), desktopCurrent);
    EXPECT_EQ(desktopCurrent, dentist);
    // Due two days ago and done today: the days late stand in brackets, and the mark is 1.
    EXPECT_TRUE(drawn.contains(QStringLiteral("  [2] Late but done |3|1")));
    EXPECT_FALSE(drawn.join(u'\n').contains(QStringLiteral("Undated and done")));
    EXPECT_TRUE(drawn.contains(QStringLiteral("  4:05 PM - Dentist |4|3 <")));
    // `agenda` is declared after `doc` and so is destroyed before it; detaching first leaves the
    // document no view that is about to go.
    doc.AttachView(nullptr);
    TestEnv::WriteSettings("");
}

} // namespace
