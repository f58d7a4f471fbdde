#pragma once

#include "document/listview.h"
#include "model/timestamp.h"
#include "view/datetree.h"

#include <QString>

#include <cstdint>
#include <set>
#include <vector>

// The list's window without a window: it keeps the date tree the core built, expands its days
// as the desktop program's tree does (the days expanded before a rebuild, the day of the node to
// select, Expand All), and keeps what was posted to it so that the caller runs it once the
// operation returns. A posted Save is never run: this view belongs to a list that is only read.
class CAgendaView : public CListView {
public:
    void ShowTree(CDateTree tree) override;
    bool SetTreeFont(const CListFont* font) override { return font != nullptr; }
    void PostSave() override { ++m_savesPosted; }
    void PostExpandAll() override { m_expandAllPosted = true; }

    // Runs the posted Expand All (once); drops posted saves.
    void RunPosted();
    void ExpandAll();

    const std::vector<CDateNode>& Nodes() const { return m_tree.days; }
    const CDateTree& Tree() const { return m_tree; }
    bool IsExpanded(const CDateNode& node) const {
        return m_expandedDays.count(node.day.GetTime());
    }
    int SavesPosted() const { return m_savesPosted; }

private:
    void Expand(CDateNode& node);

    CDateTree m_tree;
    std::set<int32_t> m_expandedDays; // noon stamps of the date nodes expanded
    bool m_expandAllPosted = false;
    int m_savesPosted = 0;
};

// The word of a state mark ("done", "upcoming", "overdue", "urgent", "high", "medium", "low"),
// empty for none.
QString StateMarkWord(int stateMark);
