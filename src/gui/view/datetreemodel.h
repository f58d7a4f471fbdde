#pragma once

// moc cannot read the C++20 standard headers behind the core's time values.
#ifndef Q_MOC_RUN
#include "model/timestamp.h"
#include "view/datetree.h"
#endif

#include <QAbstractItemModel>
#include <QFont>
#include <QPixmap>

#include <cstdint>
#include <vector>

class CToDoItem;

// The model behind CToDoView: it shows the core's date tree as it was built. It is rebuilt whole
// (a model reset); only a date node's picture changes in place. Every index is checked (hasIndex).
class CDateTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        PictureRole = Qt::UserRole + 1, // int: the node's picture
        StateRole,                      // int: the state mark (0 for a date node)
        DayRole,                        // int: a date node's noon timestamp, 0 for an item node
    };

    explicit CDateTreeModel(QObject* parent = nullptr);

    // Replaces all nodes.
    void Reset(CDateTree tree);
    const CDateTree& Tree() const { return m_tree; }
    const std::vector<CDateNode>& Nodes() const { return m_tree.days; }

    bool IsDateNode(const QModelIndex& index) const {
        return index.isValid() && index.internalId() == 0;
    }
    bool IsItemNode(const QModelIndex& index) const {
        return index.isValid() && index.internalId() != 0;
    }
    // The item of an item node; none for a date node or an invalid index.
    CToDoItem* NodeItem(const QModelIndex& index) const;
    // The day of a date node; 0 for an item node or an invalid index.
    CTimeStamp NodeDate(const QModelIndex& index) const;
    QModelIndex DateIndex(int row) const { return index(row, 0); }
    QModelIndex ItemIndex(int dateRow, int itemRow) const {
        return index(itemRow, 0, DateIndex(dateRow));
    }

    int Picture(int dateRow) const;
    void SetPicture(int dateRow, int picture);

    // The font of bold nodes follows the tree's font.
    void SetBaseFont(const QFont& font);

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const CItemNode* ItemNodeAt(const QModelIndex& index) const;
    QPixmap Decoration(int picture, int state) const;

    CDateTree m_tree;
    QFont m_boldFont;
    mutable std::vector<QPixmap> m_decorations; // by picture * 9 + state
};
