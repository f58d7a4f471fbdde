/*
 * Presents a CDateTree to Qt's views as two levels, days on top and their items below. Reset swaps
 * in a new tree, and index, parent, rowCount and data then read straight from it, telling the
 * level of a node by the index's internal id. SetPicture changes one day in place and announces it
 * to the views. The composed pixmaps are cached apart from the tree, so they survive a reset.
 */
#include "view/datetreemodel.h"

#include "resources/artwork.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

#include <cmath>

// Index scheme: a date node's internal id is 0; an item node's is its date node's row plus 1,
// so its parent is found without a search.

CDateTreeModel::CDateTreeModel(QObject* parent) : QAbstractItemModel(parent) {
    // Nine slots per picture, for the states 0 to 8. The size stays fixed afterwards, and
    // Decoration relies on it when it indexes the cache.
    m_decorations.resize(Artwork::kPictureCount * 9);
    SetBaseFont(QFont());
}

// The swap has to happen between the begin and end calls: views drop their old indexes there, and
// those would otherwise be used against the new tree.
void CDateTreeModel::Reset(CDateTree tree) {
    beginResetModel();
    m_tree = std::move(tree);
    endResetModel();
}

// Turns an index back into its node, checking both the day and the row against the current tree.
// An index with id 3 and row 1 is days[2].items[1]. The pointer points into m_tree and is good
// only until the next Reset.
const CItemNode* CDateTreeModel::ItemNodeAt(const QModelIndex& index) const {
    if (!IsItemNode(index))
        return nullptr;
    const size_t dateRow = index.internalId() - 1;
    if (dateRow >= m_tree.days.size())
        return nullptr;
    const auto& items = m_tree.days[dateRow].items;
    if (index.row() < 0 || static_cast<size_t>(index.row()) >= items.size())
        return nullptr;
    return &items[static_cast<size_t>(index.row())];
}

CToDoItem* CDateTreeModel::NodeItem(const QModelIndex& index) const {
    const CItemNode* node = ItemNodeAt(index);
    return node ? node->item : nullptr;
}

CTimeStamp CDateTreeModel::NodeDate(const QModelIndex& index) const {
    if (!IsDateNode(index) || static_cast<size_t>(index.row()) >= m_tree.days.size())
        return CTimeStamp(0);
    return m_tree.days[static_cast<size_t>(index.row())].day;
}

int CDateTreeModel::Picture(int dateRow) const {
    if (dateRow < 0 || static_cast<size_t>(dateRow) >= m_tree.days.size())
        return 0;
    return m_tree.days[static_cast<size_t>(dateRow)].picture;
}

void CDateTreeModel::SetPicture(int dateRow, int picture) {
    if (dateRow < 0 || static_cast<size_t>(dateRow) >= m_tree.days.size())
        return;
    CDateNode& node = m_tree.days[static_cast<size_t>(dateRow)];
    // An unchanged picture sends no signal, which spares the views a repaint.
    if (node.picture == picture)
        return;
    // The node keeps its picture in one byte, so callers must stay within 0 to 255.
    node.picture = static_cast<uint8_t>(picture);
    const QModelIndex i = DateIndex(dateRow);
    emit dataChanged(i, i, {Qt::DecorationRole, PictureRole});
}

// Sends no signal; the new font shows when a view next asks for Qt::FontRole.
void CDateTreeModel::SetBaseFont(const QFont& font) {
    m_boldFont = font;
    m_boldFont.setBold(true);
}

// hasIndex checks the row and column through rowCount and columnCount, so only nodes that exist
// get an index. Items below the day in row 2 get the id 3; the added 1 keeps the items of the
// first day from getting 0, the mark of a date node.
QModelIndex CDateTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    if (!parent.isValid())
        return createIndex(row, column, quintptr(0));
    if (!IsDateNode(parent))
        return QModelIndex();
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

// Reverses the numbering of index: id 3 leads back to the day in row 2. A date node has no parent
// and yields an invalid index.
QModelIndex CDateTreeModel::parent(const QModelIndex& child) const {
    if (!IsItemNode(child))
        return QModelIndex();
    const quintptr dateRow = child.internalId() - 1;
    if (dateRow >= m_tree.days.size())
        return QModelIndex();
    return createIndex(int(dateRow), 0, quintptr(0));
}

int CDateTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return static_cast<int>(m_tree.days.size());
    // Items have no children, and by Qt's convention only column 0 of a node may have any.
    if (parent.column() != 0 || !IsDateNode(parent) ||
        static_cast<size_t>(parent.row()) >= m_tree.days.size())
        return 0;
    return static_cast<int>(m_tree.days[static_cast<size_t>(parent.row())].items.size());
}

int CDateTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

Qt::ItemFlags CDateTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Item nodes can be dragged; a date node cannot.
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return IsItemNode(index) ? flags | Qt::ItemIsDragEnabled : flags;
}

QPixmap CDateTreeModel::Decoration(int picture, int state) const {
    // Both values are clamped so that the slot always lies inside the cache: picture 2 with state
    // 3 uses slot 21.
    picture = std::clamp(picture, 0, Artwork::kPictureCount - 1);
    state = std::clamp(state, 0, 8);
    QPixmap& cached = m_decorations[static_cast<size_t>(picture * 9 + state)];
    if (!cached.isNull())
        return cached;
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    // A fractional ratio is rounded up, so 1.25 draws at scale 2. The pixmap is tagged with the
    // same scale below and therefore keeps its logical size.
    const int scale = std::max(1, int(std::ceil(dpr)));
    // Item nodes show their state mark (or its empty cell) before the picture; date nodes have
    // none.
    const bool withState = state != 0;
    const int width = Artwork::kCellWidth * (withState ? 2 : 1);
    QImage img(width * scale, Artwork::kCellHeight * scale, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is converted to a pixmap.
        QPainter p(&img);
        int x = 0;
        if (withState) {
            // A state without a mark of its own still takes up the first cell, which keeps the
            // pictures of such items in line with the others.
            if (state < Artwork::kStateMarkCount)
                p.drawImage(0, 0, Artwork::StateMark(state, scale));
            x = Artwork::kCellWidth * scale;
        }
        p.drawImage(x, 0, Artwork::TreePicture(picture, scale));
    }
    cached = QPixmap::fromImage(img);
    cached.setDevicePixelRatio(scale);
    return cached;
}

QVariant CDateTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() != 0)
        return QVariant();
    if (IsDateNode(index)) {
        if (static_cast<size_t>(index.row()) >= m_tree.days.size())
            return QVariant();
        const CDateNode& node = m_tree.days[static_cast<size_t>(index.row())];
        switch (role) {
        case Qt::DisplayRole:
            return node.text;
        case Qt::DecorationRole:
            return Decoration(node.picture, 0);
        case Qt::FontRole:
            // An empty QVariant leaves the view to use its own font.
            return node.bold ? QVariant(m_boldFont) : QVariant();
        case PictureRole:
            return int(node.picture);
        case StateRole:
            return 0;
        case DayRole:
            return node.day.GetTime();
        default:
            return QVariant();
        }
    }
    // Anything that is not a date node is looked up as an item; an index that no longer fits the
    // tree gives no data.
    const CItemNode* node = ItemNodeAt(index);
    if (!node)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return node->text;
    case Qt::DecorationRole:
        return Decoration(node->picture, node->stateMark);
    case PictureRole:
        return int(node->picture);
    case StateRole:
        return int(node->stateMark);
    case DayRole:
        return 0;
    default:
        return QVariant();
    }
}
