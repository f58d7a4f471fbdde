// The window of missed items: the count, and a row per item with its text and kind icon, its
// list, its time and what was missed.
#include "guitestsupport.h"
#include "testenv.h"

#include "model/todoitem.h"
#include "resources/artwork.h"
#include "schedule/misseditemsdlg.h"

#include <QImage>
#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Builds the dialog from four made-up items, without showing it, and compares each row with the
// item at the same index. Icons cannot be compared directly, so they are drawn at 16 by 16 and
// brought to one pixel format, which makes the comparison one of pixels.
QImage IconImage(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(MissedItemsDlg, EveryRowShowsItsItemWithTheIconOfItsKind) {
    TestEnv::SetLocalNow(2026, 12, 18, 10, 0, 0);
    const CTimeStamp due(2026, 12, 17, 9, 30, 0);
    // Kinds and list names change from row to row and the texts are in no sorted order, so a
    // mixed-up or sorted row would fail.
    const std::vector<CMissedItem> items = {
        {1, ITEM_APPOINTMENT, QStringLiteral("Dentist"), QStringLiteral("home"), due},
        {2, ITEM_APPLICATION, QStringLiteral("/usr/bin/backup"), QStringLiteral("work"), due},
        {3, ITEM_APPOINTMENT, QStringLiteral("Standup"), QStringLiteral("work"), due},
        {4, ITEM_APPLICATION, QStringLiteral("/usr/bin/sync"), QStringLiteral("home"), due},
    };
    CMissedItemsDlg dlg(items);
    EXPECT_EQ(dlg.Heading()->text(), MissedItemsText(items.size()));
    QTreeWidget* list = dlg.List();
    ASSERT_EQ(list->topLevelItemCount(), int(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].description.toStdString());
        const QTreeWidgetItem* row = list->topLevelItem(int(i));
        EXPECT_EQ(row->text(CMissedItemsDlg::ItemColumn), items[i].description);
        EXPECT_EQ(row->text(CMissedItemsDlg::ListColumn), items[i].list);
        EXPECT_EQ(row->text(CMissedItemsDlg::TimeColumn), MissedItemTime(items[i]));
        // Only the kind decides this text: rows 1 and 3 hold applications, rows 0 and 2
        // appointments.
        EXPECT_EQ(row->text(CMissedItemsDlg::MissedColumn),
                  items[i].kind == ITEM_APPLICATION ? QStringLiteral("Not launched")
                                                    : QStringLiteral("Reminder not shown"));
        // The expected picture passes through a pixmap and the same format as in IconImage, so a
        // difference can only come from the icon itself.
        const QImage kindIcon = QPixmap::fromImage(Artwork::KindIcon(2003 + items[i].kind, 16))
                                    .toImage()
                                    .convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(IconImage(row->icon(CMissedItemsDlg::ItemColumn)), kindIcon);
    }
    // The two kinds look different.
    EXPECT_NE(IconImage(list->topLevelItem(0)->icon(0)), IconImage(list->topLevelItem(1)->icon(0)));
}

} // namespace
