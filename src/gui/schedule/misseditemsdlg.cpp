/*
 * Builds a window that lists missed items, one row each, and shows it without blocking the
 * program. The constructor first fills the controls and then lays them out; that order matters
 * because the layout measures the finished rows and columns. The items are read only during
 * construction, so the caller's vector need not outlive it.
 */
#include "schedule/misseditemsdlg.h"

#include "model/todoitem.h"
#include "resources/artwork.h"

#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

namespace {

constexpr unsigned kTemplateId = 105;
constexpr int kIconBase = 2003; // the kind icons 2003 (ToDo Item) to 2006 (Reminder)

} // namespace

CMissedItemsDlg::CMissedItemsDlg(const std::vector<CMissedItem>& items)
    : CDialogBase(kTemplateId, nullptr) {
    // Having no parent makes this a top-level window; the current flags are handed over so that
    // they survive the change.
    setParent(nullptr, windowFlags());
    setModal(false);
    // The window must be created with new, as Open does, and the pointer Open answers is good only
    // until the window closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Kalvory - Missed Items"));
    setupControls(items);
    setupLayout();
}

CMissedItemsDlg* CMissedItemsDlg::Open(const std::vector<CMissedItem>& items) {
    auto* dlg = new CMissedItemsDlg(items);
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
    return dlg;
}

void CMissedItemsDlg::setupControls(const std::vector<CMissedItem>& items) {
    m_heading = new QLabel(MissedItemsText(items.size()), this);
    m_heading->setTextFormat(Qt::PlainText);

    m_list = new QTreeWidget(this);
    SetControlId(m_list, 2150);
    m_list->setColumnCount(ColumnCount);
    m_list->setHeaderLabels({tr("Item"), tr("List"), tr("Time"), tr("Missed")});
    m_list->setRootIsDecorated(false);
    // Lets the tree take one row's height for all, which keeps long lists quick.
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // One drawing of each kind's icon, shared by its rows: a start can miss thousands of items.
    std::map<uint16_t, QIcon> icons;
    const auto iconOf = [&icons](uint16_t kind) {
        // Only the first row of a kind draws; later ones find the icon in the map. Kind 1, for
        // example, uses picture 2004.
        auto [at, made] = icons.try_emplace(kind);
        if (made)
            at->second = QIcon(QPixmap::fromImage(Artwork::KindIcon(kIconBase + kind, 16)));
        return at->second;
    };
    for (const CMissedItem& item : items) {
        // The row adds itself to the tree, which then owns it.
        auto* row = new QTreeWidgetItem(m_list);
        row->setText(ItemColumn, item.description);
        row->setIcon(ItemColumn, iconOf(item.kind));
        row->setText(ListColumn, item.list);
        row->setText(TimeColumn, MissedItemTime(item));
        row->setText(MissedColumn,
                     item.kind == ITEM_APPLICATION ? tr("Not launched") : tr("Reminder not shown"));
    }
    // Done after the rows are in, so that the widths fit their texts.
    for (int column = 0; column < ColumnCount; ++column)
        m_list->resizeColumnToContents(column);

    m_close = new QPushButton(tr("Close"), this);
    SetControlId(m_close, 1);
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
}

void CMissedItemsDlg::setupLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_heading);
    layout->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    // Up to ten rows count towards the height; longer lists scroll. Three rows of 20 pixels give
    // the header plus 20 * 4 + 100, that is 180 pixels more.
    const int rows = std::min(m_list->topLevelItemCount(), 10);
    // An empty list has no row to measure, so 20 pixels stand in.
    const int rowHeight = m_list->sizeHintForRow(0) > 0 ? m_list->sizeHintForRow(0) : 20;
    int width = m_list->frameWidth() * 2;
    for (int column = 0; column < ColumnCount; ++column)
        width += m_list->columnWidth(column);
    // Columns and frame of 300 pixels would give 340, which is raised to 420; 500 give 540.
    resize(std::max(width + 40, 420),
           m_list->header()->sizeHint().height() + rowHeight * (rows + 1) + 100);
}
